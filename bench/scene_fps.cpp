// Frames drawn per second by the scene view while a clip plays, with the
// drawing thread's processor time per frame, on all cores and on two (CPUs 0
// and 1, as `taskset -c 0,1` would pin it):
// - cmu_131_01 at the main window's 855 x 715 and at a maximised 1920 x 1080,
//   with the default switches and with 15 strobes;
// - the same figure in a 1,000-frame and a 100,000-frame clip side by side,
//   with "Show Actual Path" on and off;
// - a figure of 100,000 joints: the longest time the event loop is kept from
//   answering while its picture is drawn, and the time to the whole picture;
// - the same figure in a 400,000-frame clip: the load, then the longest frame
//   while it plays with the free camera and with a following one, and while a
//   control point is dragged, and the re-lay at the release.
// Each measurement runs in a process of its own, so that the renderer starts
// its threads for the cores it is given (two rasteriser threads on two). Each frame is what the toolkit does
// on a redraw: draw(), then the buffer swap. Needs a display (scripts/bench
// runs under xvfb-run).
#include "BenchScene.h"
#include "view/GSceneWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Value_Slider.H>
#include <GL/gl.h>
#include <GL/glu.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace kestrune;

extern char** environ;

namespace fs = std::filesystem;

namespace {
constexpr double kSecondsPerFigure = 3.0;
constexpr int kManyJoints = 100000;
constexpr int kLongClipFrames = 400000;
constexpr int kDragSteps = 60;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

fs::path capture() {
    return fs::path(KESTRUNE_SHARED_DIR) / "data" / "bvh" / "cmu_131_01.bvh";
}

fs::path scratchFile(const std::string& name) {
    return fs::temp_directory_path() / ("kestrune-scene-fps-" + std::to_string(getppid()) + "-" + name);
}

// The capture's hierarchy with its frame lines repeated to `frames` frames.
fs::path repeatedCapture(int frames) {
    const fs::path file = scratchFile(std::to_string(frames) + ".bvh");
    if (fs::exists(file)) return file;
    std::ifstream in(capture());
    std::string line, hierarchy;
    std::vector<std::string> motion;
    bool inMotion = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (inMotion && line.find_first_not_of(" \t") != std::string::npos &&
            line.rfind("Frame", 0) != 0)
            motion.push_back(line);
        else if (!inMotion)
            hierarchy += line + "\n";
        if (line.rfind("MOTION", 0) == 0) inMotion = true;
    }
    std::ofstream out(file);
    out << hierarchy << "Frames: " << frames << "\nFrame Time: .0083333\n";
    for (int f = 0; f < frames && !motion.empty(); ++f) out << motion[f % motion.size()] << "\n";
    return file;
}

// A root with 1,000 chains of 99 joints fanned out around it, three frames.
fs::path manyJointClip() {
    const fs::path file = scratchFile("joints.bvh");
    if (fs::exists(file)) return file;
    constexpr int kChains = 1000, kChainLength = (kManyJoints - 1) / kChains;
    std::FILE* out = std::fopen(file.c_str(), "wb");
    std::fputs("HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\n"
               "CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n", out);
    for (int c = 0; c < kChains; ++c) {
        const double a = 2 * M_PI * c / kChains;
        for (int j = 0; j < kChainLength; ++j)
            std::fprintf(out, "JOINT J%d_%d\n{\nOFFSET %.3f 1 %.3f\nCHANNELS 3 Zrotation Xrotation Yrotation\n",
                         c, j, std::cos(a), std::sin(a));
        std::fputs("End Site\n{\nOFFSET 0 1 0\n}\n", out);
        for (int j = 0; j < kChainLength; ++j) std::fputs("}\n", out);
    }
    std::fputs("}\nMOTION\nFrames: 3\nFrame Time: 0.0333333\n", out);
    for (int f = 0; f < 3; ++f) {
        std::fprintf(out, "0 0 %d 0 0 0", f);
        for (int v = 0; v < 3 * kChains * kChainLength; ++v) std::fprintf(out, " %d", (v + f) % 7);
        std::fputc('\n', out);
    }
    std::fclose(out);
    return file;
}

struct View {
    Fl_Value_Slider slider{0, 0, 100, 20};
    GSceneWindow scene;

    View(int width, int height) : scene(0, 0, width, height) {
        scene.end();
        scene.setFrameSlider(&slider);
        scene.show();
        while (!scene.shown()) Fl::wait(0.01);
        Fl::check();
    }

    bool load(const fs::path& path) {
        const std::string name = path.string();
        scene.setFileChooser([&name](const char*, const char*, const char*) { return name.c_str(); });
        std::ostringstream quiet;
        std::streambuf* saved = std::cout.rdbuf(quiet.rdbuf());
        scene.readBVHFile();
        std::cout.rdbuf(saved);
        if (!scene.document().figure().root) std::fprintf(stderr, "could not load %s\n", name.c_str());
        return scene.document().figure().root != nullptr;
    }
};

// Plays frame after frame for a while; prints the frame rate and the drawing
// thread's processor time per frame (the rasteriser's own threads come on top).
void play(View& view, const std::string& label) {
    const int frames = std::max(view.scene.document().figure().numFrames, 1);
    const auto start = Clock::now();
    const double cpuStart = threadCpuSeconds();
    int drawn = 0;
    while (secondsSince(start) < kSecondsPerFigure) {
        view.scene.showFrame(drawn % frames);
        view.scene.damage(FL_DAMAGE_ALL);
        view.scene.flush();
        ++drawn;
    }
    view.scene.make_current();
    glFinish();
    const double elapsed = secondsSince(start);
    std::printf("BENCH|scene fps, %s|%.1f|frames/s\n", label.c_str(), drawn / elapsed);
    std::printf("BENCH|scene drawing thread CPU per frame, %s|%.2f|ms\n", label.c_str(),
                (threadCpuSeconds() - cpuStart) * 1000 / drawn);
}

// Asks for one picture and turns the event loop until it is drawn: the
// longest single turn is how long a click waits at most.
void drawManyJoints(View& view, const std::string& cores) {
    const auto start = Clock::now();
    double longest = 0;
    view.scene.redraw();
    do {
        const auto turn = Clock::now();
        Fl::wait(0);
        longest = std::max(longest, secondsSince(turn));
    } while (view.scene.damage());
    view.scene.make_current();
    glFinish();
    const std::string label = std::to_string(kManyJoints) + " joints, " + cores;
    std::printf("BENCH|scene longest wait for a click, %s|%.0f|ms\n", label.c_str(), longest * 1000);
    std::printf("BENCH|scene time to the whole picture, %s|%.0f|ms\n", label.c_str(),
                secondsSince(start) * 1000);
}

double redrawSeconds(View& view) {
    const auto start = Clock::now();
    view.scene.damage(FL_DAMAGE_ALL);
    view.scene.flush();
    view.scene.make_current();
    glFinish();
    return secondsSince(start);
}

// Plays for a while; the longest frame.
double longestFrame(View& view) {
    const int frames = std::max(view.scene.document().figure().numFrames, 1);
    const auto start = Clock::now();
    double longest = 0;
    for (int drawn = 0; secondsSince(start) < kSecondsPerFigure; ++drawn) {
        view.scene.showFrame((drawn * 7) % frames);
        longest = std::max(longest, redrawSeconds(view));
    }
    return longest;
}

// Where a path point of the middle of the clip is seen, in event coordinates.
ControlPoint& middlePathPoint(View& view, int& x, int& y) {
    std::vector<ControlPoint*> points;
    for (ControlPoint& p : view.scene.document().controlPoints())
        if (p.getKind() == ControlPoint::PathPoint) points.push_back(&p);
    ControlPoint& point = *points[points.size() / 2];
    view.scene.make_current();
    view.scene.setupView(true);
    eventPointOf(point, x, y);
    return point;
}

void sendMouse(View& view, int event, int x, int y) {
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    Fl::e_state = event == FL_RELEASE ? 0 : FL_BUTTON1;
    view.scene.handle(event);
}

// Drags a control point step by step, each step handled and drawn as the
// toolkit does; the longest step and the release (which re-lays the clip).
void dragPoint(View& view, const std::string& label) {
    int x = 0, y = 0;
    const ControlPoint& point = middlePathPoint(view, x, y);
    const Vector3 before = point.getPosition();
    sendMouse(view, FL_PUSH, x, y);
    redrawSeconds(view);
    double longest = 0;
    for (int step = 1; step <= kDragSteps; ++step) {
        const auto start = Clock::now();
        sendMouse(view, FL_DRAG, x + step, y + step / 2);
        redrawSeconds(view);
        longest = std::max(longest, secondsSince(start));
    }
    const auto release = Clock::now();
    sendMouse(view, FL_RELEASE, x + kDragSteps, y + kDragSteps / 2);
    redrawSeconds(view);
    const double releaseSeconds = secondsSince(release);
    if (point.getPosition().equals(before)) std::fprintf(stderr, "the drag moved no point\n");
    std::printf("BENCH|scene longest drag step, %s|%.0f|ms\n", label.c_str(), longest * 1000);
    std::printf("BENCH|scene drag release (re-lay and picture), %s|%.0f|ms\n", label.c_str(),
                releaseSeconds * 1000);
}

void measureLongClip(View& view, const std::string& cores) {
    const std::string label = std::to_string(kLongClipFrames) + " frames, " + cores;
    const fs::path file = repeatedCapture(kLongClipFrames);
    const auto start = Clock::now();
    if (!view.load(file)) return;
    const double load = secondsSince(start);
    const double first = redrawSeconds(view);
    std::printf("BENCH|scene load, %s|%.0f|ms\n", label.c_str(), load * 1000);
    std::printf("BENCH|scene first picture after the load, %s|%.0f|ms\n", label.c_str(), first * 1000);
    std::printf("BENCH|scene longest frame playing, free camera, %s|%.0f|ms\n", label.c_str(),
                longestFrame(view) * 1000);
    view.scene.changeCameraMode(kFollowRoot);
    std::printf("BENCH|scene longest frame playing, following the root, %s|%.0f|ms\n", label.c_str(),
                longestFrame(view) * 1000);
    view.scene.changeCameraMode(kRotationRoot);
    std::printf("BENCH|scene longest frame playing, turning about the root, %s|%.0f|ms\n",
                label.c_str(), longestFrame(view) * 1000);
    view.scene.changeCameraMode(kFreeCamera);
    view.scene.showFrame(kLongClipFrames / 2);
    dragPoint(view, label);
}

int measure(const std::string& what, const std::string& cores) {
    if (what == "long clip") {
        View view(855, 715);
        measureLongClip(view, cores);
        return 0;
    }
    if (what == "joints") {
        View view(855, 715);
        if (!view.load(manyJointClip())) return 1;
        drawManyJoints(view, cores);
        return 0;
    }
    const bool large = what.find("1920") != std::string::npos;
    View view(large ? 1920 : 855, large ? 1080 : 715);
    if (what.rfind("frames", 0) == 0) {  // "frames <count> <path on|off>"
        std::istringstream words(what);
        std::string word, path;
        int frames = 0;
        words >> word >> frames >> path;
        if (!view.load(repeatedCapture(frames))) return 1;
        view.scene.setShowActualPath(path == "on");
        play(view, std::to_string(frames) + " frames, actual path " + path + ", " + cores);
        return 0;
    }
    if (!view.load(capture())) return 1;
    if (what.find("strobes") != std::string::npos) {
        view.scene.setStrobing(true);
        view.scene.setNumStrobes(15);
    }
    play(view, what + ", " + cores);
    return 0;
}

// Runs this program again for one measurement, on the first two CPUs when
// `twoCores` is set, the software renderer then starting two rasteriser
// threads (LP_NUM_THREADS) unless told otherwise.
int runChild(const char* self, const std::string& what, bool twoCores) {
    cpu_set_t saved, pinned;
    sched_getaffinity(0, sizeof saved, &saved);
    const bool setThreads = twoCores && !std::getenv("LP_NUM_THREADS");
    if (twoCores) {
        CPU_ZERO(&pinned);
        CPU_SET(0, &pinned);
        CPU_SET(1, &pinned);
        sched_setaffinity(0, sizeof pinned, &pinned);
    }
    if (setThreads) setenv("LP_NUM_THREADS", "2", 1);
    const std::string cores = twoCores ? "2 cores" : std::to_string(CPU_COUNT(&saved)) + " cores";
    std::vector<std::string> args = {self, "--measure", what, cores};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ);
    sched_setaffinity(0, sizeof saved, &saved);
    if (setThreads) unsetenv("LP_NUM_THREADS");
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) < 0) return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "scene_fps needs a display\n");
        return 1;
    }
    Fl_Group::current(nullptr);
    if (argc == 4 && std::string(argv[1]) == "--measure") return measure(argv[2], argv[3]);
    if (!fs::exists(capture())) {
        std::fprintf(stderr, "%s not found\n", capture().c_str());
        return 1;
    }
    // argv[1], when given, picks the measurements whose names contain it.
    const std::string only = argc > 1 ? argv[1] : "";
    const std::vector<std::string> measurements = {
        "defaults 855x715", "15 strobes 855x715", "defaults 1920x1080",
        "frames 1000 on",   "frames 100000 on",   "frames 1000 off",
        "frames 100000 off", "joints", "long clip"};
    int failures = 0;
    for (bool twoCores : {false, true})
        for (const std::string& what : measurements)
            if (what.find(only) != std::string::npos) failures += runChild(argv[0], what, twoCores) != 0;
    for (const char* name : {"1000.bvh", "100000.bvh", "400000.bvh", "joints.bvh"}) {
        std::error_code ignored;
        fs::remove(fs::temp_directory_path() / ("kestrune-scene-fps-" + std::to_string(getpid()) + "-" + name), ignored);
    }
    return failures == 0 ? 0 : 1;
}
