// Memory over a long session in the scene view: heap in use and resident size after 1,000 left presses on
// empty floor, 500 drags of a control point on a 100,000-frame clip, and a large clip replaced by a small one.
// Needs a display (scripts/bench runs under xvfb-run).
#include "BenchScene.h"
#include "LongClip.h"
#include "QuietConsole.h"
#include "view/GSceneWindow.h"

#include <FL/Fl.H>

#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

using namespace kestrune;

namespace {
constexpr int kPresses = 1000;
constexpr int kDrags = 500;
constexpr int kLongFrames = 100000;
constexpr int kShortFrames = 100;

// Measured by the C library and the kernel, not by the code under test.
double heapMB() { return static_cast<double>(mallinfo2().uordblks) / 1e6; }
double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

void send(GSceneWindow& view, int event, int x, int y) {
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    Fl::e_state = event == FL_RELEASE ? 0 : FL_BUTTON1;
    view.handle(event);
}

// Where the view draws a control point, after a draw.
void screenOf(GSceneWindow& view, const ControlPoint& point, int& x, int& y) {
    view.redraw();
    Fl::flush();
    view.make_current();
    eventPointOf(point, x, y);
}
}  // namespace

int main() {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_soak needs a display\n");
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / "kestrune-bench-soak";
    fs::create_directories(dir);
    const std::string longClip = (dir / "long.bvh").string();
    const std::string shortClip = (dir / "short.bvh").string();
    writeLongClip(longClip, kLongFrames);
    writeLongClip(shortClip, kShortFrames);

    BenchScene scene("soak");
    GSceneWindow& view = scene.view;

    double pressHeap = 0, pressResident = 0, dragHeap = 0, dragResident = 0;
    double residentLarge = 0, residentSmall = 0, residentFirstSmall = 0;
    {
        QuietConsole quiet;  // the commands' reports are not part of the figures
        view.loadBVHFile(shortClip);
        view.redraw();
        Fl::flush();
        residentFirstSmall = residentMB();
        double heap = heapMB(), resident = residentMB();
        for (int i = 0; i < kPresses; ++i) {  // the bottom left corner: floor, no point
            send(view, FL_PUSH, 20, 700);
            send(view, FL_RELEASE, 20, 700);
        }
        pressHeap = heapMB() - heap;
        pressResident = residentMB() - resident;

        view.loadBVHFile(longClip);
        int x = 0, y = 0;
        screenOf(view, *std::next(view.document().controlPoints().begin(), 4), x, y);
        heap = heapMB();
        resident = residentMB();
        for (int i = 0; i < kDrags; ++i) {
            const int step = i % 2 == 0 ? 4 : -4;  // there and back, so the point stays in view
            send(view, FL_PUSH, x, y);
            for (int s = 1; s <= 5; ++s) send(view, FL_DRAG, x + step * s, y);
            send(view, FL_RELEASE, x + 5 * step, y);
            x += 5 * step;
        }
        dragHeap = heapMB() - heap;
        dragResident = residentMB() - resident;
        residentLarge = residentMB();
        view.loadBVHFile(shortClip);
        residentSmall = residentMB();
    }
    printFigure("heap growth over 1,000 left presses on the floor", pressHeap, "MB");
    printFigure("resident growth over 1,000 left presses on the floor", pressResident, "MB");
    printFigure("heap growth over 500 drags, 100,000-frame clip", dragHeap, "MB");
    printFigure("resident growth over 500 drags, 100,000-frame clip", dragResident, "MB");
    printFigure("resident with the 100,000-frame clip after the drags", residentLarge, "MB");
    printFigure("resident with a 100-frame clip, before the large one", residentFirstSmall, "MB");
    printFigure("resident after a 100-frame clip replaced it", residentSmall, "MB");
    fs::remove_all(dir);
    return 0;
}
