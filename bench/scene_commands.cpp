// The scene view's Load and Save As commands and the re-lay at a mouse
// release, on a long clip: 100,000 frames of a 31-joint skeleton (about
// 79 MB), in the main window's 855 x 715 view. Needs a display (scripts/bench
// runs under xvfb-run).
#include "scene/GSceneWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {
constexpr int kFrames = 100000;
constexpr int kChains = 5;
constexpr int kChainLength = 6;  // 1 + 5 x 6 = 31 joints

void writeClip(const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fputs("HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\n"
               "CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n", out);
    for (int c = 0; c < kChains; ++c) {
        for (int j = 0; j < kChainLength; ++j)
            std::fprintf(out, "JOINT C%dJ%d\n{\nOFFSET %d 4 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n",
                         c, j, c - 2);
        std::fputs("End Site\n{\nOFFSET 0 2 0\n}\n", out);
        for (int j = 0; j < kChainLength; ++j) std::fputs("}\n", out);
    }
    std::fprintf(out, "}\nMOTION\nFrames: %d\nFrame Time: 0.0083333\n", kFrames);
    for (int f = 0; f < kFrames; ++f) {
        std::fprintf(out, "%.4f 90.0000 %.4f", 300 * std::sin(f / 9000.0), 0.05 * f);
        for (int v = 0; v < 3 + 3 * kChains * kChainLength; ++v)
            std::fprintf(out, " %.4f", 20 * std::sin(0.001 * f * (v + 1) + v));
        std::fputc('\n', out);
    }
    std::fclose(out);
}

template <class Run>
double elapsedMs(Run run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Sends standard output to /dev/null while it lives.
class QuietConsole {
public:
    QuietConsole() : saved_(dup(1)) {
        std::fflush(stdout);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        close(devNull);
    }
    ~QuietConsole() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_;
};

void print(const char* figure, double value, const char* unit) {
    std::printf("BENCH|%s|%.1f|%s\n", figure, value, unit);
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
    writeClip(clip);
    const double clipMB = static_cast<double>(fs::file_size(clip)) / 1e6;

    Fl_Window window(1082, 774, "scene commands");
    GSceneWindow view(5, 5, 855, 715);
    Fl_Value_Slider frameSlider(5, 735, 755, 25);
    window.end();
    view.setFrameSlider(&frameSlider);
    window.show();
    view.wait_for_expose();
    Fl::check();

    std::string answer = clip;
    view.setFileChooser([&answer](const char*, const char*, const char*) { return answer.c_str(); });
    double load = 0, release = 0, draw = 0, save = 0;
    {
        QuietConsole quiet;  // the commands' reports are not part of the figures
        load = elapsedMs([&] { view.readBVHFile(); });
        view.pointPressed = true;
        release = elapsedMs([&] { view.handle(FL_RELEASE); });
        draw = elapsedMs([&] {
            view.redraw();
            Fl::flush();
        });
        answer = saved;
        save = elapsedMs([&] { view.saveBVHFileAs(); });
    }
    print("clip size", clipMB, "MB");
    print("Load command, 100,000 frames x 31 joints", load, "ms");
    print("Load command throughput", clipMB / (load / 1000), "MB/s");
    print("re-lay at the release of a point", release, "ms");
    print("first draw after the load", draw, "ms");
    print("Save As command", save, "ms");
    fs::remove_all(dir);
    return 0;
}
