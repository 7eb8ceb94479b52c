// The scene view's Load, Save As and Save Range As commands (plain and with
// "Blend loop ends", over the whole clip) and the re-lay at a mouse release,
// on a long clip: 100,000 frames of a 31-joint skeleton (about
// 79 MB), in the main window's 855 x 715 view. Needs a display (scripts/bench
// runs under xvfb-run).
#include "BenchScene.h"
#include "LongClip.h"
#include "QuietConsole.h"
#include "view/GSceneWindow.h"

#include <FL/Fl.H>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

using namespace kestrune;

namespace {
constexpr int kFrames = 100000;

template <class Run>
double elapsedMs(Run run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

int main() {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_scene_commands needs a display\n");
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / "kestrune-bench-commands";
    fs::create_directories(dir);
    const std::string clip = (dir / "long.bvh").string();
    const std::string saved = (dir / "saved.bvh").string();
    writeLongClip(clip, kFrames);
    const double clipMB = static_cast<double>(fs::file_size(clip)) / 1e6;

    BenchScene scene("scene commands");
    GSceneWindow& view = scene.view;

    std::string answer = clip;
    view.setFileChooser([&answer](const char*, const char*, const char*) { return answer.c_str(); });
    double load = 0, release = 0, draw = 0, save = 0, range = 0, blended = 0;
    {
        QuietConsole quiet;  // the commands' reports are not part of the figures
        load = elapsedMs([&] { view.readBVHFile(); });
        release = elapsedMs([&] { view.document().commitPointMoves(); });
        draw = elapsedMs([&] {
            view.redraw();
            Fl::flush();
        });
        answer = saved;
        save = elapsedMs([&] { view.saveBVHFileAs(); });
        range = elapsedMs([&] { view.document().saveRangeAs((dir / "range.bvh").string()); });
        view.document().setBlendLoopEnds(true);
        blended = elapsedMs([&] { view.document().saveRangeAs((dir / "looped.bvh").string()); });
    }
    printFigure("clip size", clipMB, "MB");
    printFigure("Load command, 100,000 frames x 31 joints", load, "ms");
    printFigure("Load command throughput", clipMB / (load / 1000), "MB/s");
    printFigure("re-lay at the release of a point", release, "ms");
    printFigure("first draw after the load", draw, "ms");
    printFigure("Save As command", save, "ms");
    printFigure("Save Range As command, whole clip", range, "ms");
    printFigure("Save Range As command with Blend loop ends, whole clip", blended, "ms");
    fs::remove_all(dir);
    return 0;
}
