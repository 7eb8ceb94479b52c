// The floor's drawing cost: the floor under a 100,000-frame walk (the scene
// view's floor, tiles capped and drawn as one batch) in the first view of
// that walk, beside the fixed floor of 10 x 10 tiles drawn quad by quad in
// immediate mode, as the view drew it before it followed the path, in the
// start view (where it fills as much of the picture). Both in the same run,
// in the same window, each timed over many draws finished with glFinish.
// Needs a display.
#include "BenchTiming.h"
#include "view/GSceneWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Value_Slider.H>
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace kestrune;
namespace fs = std::filesystem;

namespace {
constexpr int kFrames = 100000;
constexpr int kDraws = 2000;

// A two-bone figure walking 1.2 units a frame along a slow curve.
fs::path walkClip() {
    const fs::path file = fs::temp_directory_path() / ("kestrune-floor-" + std::to_string(getpid()) + ".bvh");
    std::ofstream out(file);
    out << "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n"
        << "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
        << "  JOINT Chest\n  {\n    OFFSET 0 85 0\n    CHANNELS 3 Zrotation Xrotation Yrotation\n"
        << "    End Site\n    {\n      OFFSET 0 85 0\n    }\n  }\n}\n"
        << "MOTION\nFrames: " << kFrames << "\nFrame Time: 0.0083333\n";
    for (int f = 0; f < kFrames; ++f)
        out << 1.2 * f << " 90 " << 4000 * std::sin(f * 1e-4) << " 0 0 0 0 0 0\n";
    return file;
}

// The floor as it was drawn before: 10 x 10 tiles of 30, one quad at a time.
void drawFixedFloor() {
    const GLfloat odd[4] = {0.0f, 0.5f, 0.1f, 0.7f}, even[4] = {0.0f, 0.7f, 0.1f, 0.7f};
    glBegin(GL_QUADS);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            const double x = -150 + 30 * i, z = -150 + 30 * j;
            glColor4fv((i + j) % 2 ? odd : even);
            glNormal3f(0, 1, 0);
            glVertex3d(x, 0, z);
            glVertex3d(x, 0, z + 30);
            glVertex3d(x + 30, 0, z + 30);
            glVertex3d(x + 30, 0, z);
        }
    glEnd();
}

template <class Draw>
void report(const char* what, Draw draw) {
    const Times t = timesMs(
        [&] {
            for (int k = 0; k < kDraws; ++k) draw();
            glFinish();
        },
        7);
    std::printf("BENCH|floor draw, %s|%.4f|ms per draw (%.4f to %.4f)\n", what, t.median / kDraws,
                t.fastest / kDraws, t.slowest / kDraws);
}
}  // namespace

int main() {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "floor_drawing needs a display\n");
        return 1;
    }
    Fl_Group::current(nullptr);
    Fl_Value_Slider slider(0, 0, 100, 20);
    GSceneWindow scene(0, 0, 855, 715);
    scene.end();
    scene.setFrameSlider(&slider);
    scene.show();
    while (!scene.shown()) Fl::wait(0.01);
    scene.make_current();
    scene.draw();
    report("10 x 10 tiles one quad at a time, start view (before)", drawFixedFloor);
    report("10 x 10 tiles of the start scene, one batch, start view", [&] { scene.draw_floor(false); });

    const fs::path clip = walkClip();
    scene.loadBVHFile(clip.string());
    fs::remove(clip);
    scene.make_current();
    scene.draw();
    const FloorTiles& floor = scene.document().layout().floor();
    std::printf("BENCH|floor tiles under a %d-frame walk|%d|tiles (%d x %d)\n", kFrames,
                floor.columns * floor.rows, floor.columns, floor.rows);
    report("under the 100,000-frame walk, one batch, its first view", [&] { scene.draw_floor(false); });
    return 0;
}
