// Frames drawn per second by the scene view at its real size (855 x 715)
// while a capture plays: with the default settings and with 15 strobes. Each
// frame is what the toolkit does on a redraw: draw(), then the buffer swap.
// Needs a display (scripts/bench runs under xvfb-run).
#include "scene/GSceneWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Value_Slider.H>
#include <GL/gl.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace {
constexpr double kSecondsPerFigure = 3.0;

std::string captureToPlay() {
    const std::filesystem::path shared =
        std::filesystem::path(KESTRUNE_SHARED_DIR) / "data" / "bvh" / "cmu_131_01.bvh";
    if (std::filesystem::exists(shared)) return shared.string();
    std::fprintf(stderr, "%s not found; playing the project's sample walk\n", shared.c_str());
    return (std::filesystem::path(KESTRUNE_SOURCE_DIR) / "samples" / "walk_curve.bvh").string();
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

struct Playback {
    double framesPerSecond;
    // Processor time of the drawing thread per frame: the frame rate's bound on
    // an otherwise idle machine (the rasteriser's own threads come on top).
    double cpuMillisecondsPerFrame;
};

// Plays frame after frame for a while.
Playback play(GSceneWindow& view, Fl_Value_Slider& slider, int frames) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const double cpuStart = threadCpuSeconds();
    int drawn = 0;
    double elapsed = 0;
    while (elapsed < kSecondsPerFigure) {
        slider.value(drawn % frames);
        view.damage(FL_DAMAGE_ALL);
        view.flush();
        ++drawn;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    view.make_current();
    glFinish();
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    return {drawn / elapsed, (threadCpuSeconds() - cpuStart) * 1000 / drawn};
}

void print(const char* setting, const Playback& playback) {
    std::printf("BENCH|scene fps, %s|%.1f|frames/s\n", setting, playback.framesPerSecond);
    std::printf("BENCH|scene drawing thread CPU per frame, %s|%.2f|ms\n", setting,
                playback.cpuMillisecondsPerFrame);
}
}  // namespace

int main() {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "scene_fps needs a display\n");
        return 1;
    }
    Fl_Group::current(nullptr);
    Fl_Value_Slider slider(0, 0, 100, 20);
    GSceneWindow view(5, 5, 855, 715);
    view.end();
    view.setFrameSlider(&slider);
    view.show();
    while (!view.shown()) Fl::wait(0.01);
    Fl::check();

    const std::string path = captureToPlay();
    view.setFileChooser([&path](const char*, const char*, const char*) { return path.c_str(); });
    {
        // Keep the load's report off the figures.
        std::ostringstream quiet;
        std::streambuf* saved = std::cout.rdbuf(quiet.rdbuf());
        view.readBVHFile();
        std::cout.rdbuf(saved);
    }
    if (!view.figure.root) {
        std::fprintf(stderr, "could not load %s\n", path.c_str());
        return 1;
    }
    const int frames = view.figure.numFrames;
    std::fprintf(stderr, "playing %s (%d frames)\n", path.c_str(), frames);

    print("defaults", play(view, slider, frames));
    view.setStrobing(true);
    view.setNumStrobes(15);
    print("15 strobes", play(view, slider, frames));
    return 0;
}
