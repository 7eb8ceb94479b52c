// The store pass, the apply pass (on the reference curve, after one point was
// moved, after every point was moved; plain and keeping speed, side by side)
// and one draw walk of the root path on a
// 100,000-frame clip, with the path sampled as a load samples it, for 10 and
// 15 control points.
// The draw walk needs a display (scripts/bench runs under xvfb-run); without
// one only the store and apply figures are printed.
#include "SampledPath.h"
#include "WanderingRoot.h"
#include "BenchTiming.h"
#include "motion/BVHFigure.h"
#include "path/ControlPoint.h"
#include "path/PathEdit.h"

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <list>

using namespace kestrune;

namespace {
constexpr int kFrames = 100000;
constexpr int kRepeats = 15;

class BenchWindow : public Fl_Gl_Window {
public:
    BenchWindow() : Fl_Gl_Window(0, 0, 640, 480, "path walk") { mode(FL_RGB | FL_DOUBLE | FL_DEPTH | FL_STENCIL); }
    void draw() override {}
};

BenchWindow* openContext() {
    if (!std::getenv("DISPLAY")) return nullptr;
    auto* window = new BenchWindow();
    window->end();
    window->show();
    Fl::check();
    window->make_current();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-400, 400, -400, 400, -6000, 6000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return window;
}

// The apply pass plain and keeping speed, alternating, so that both see the
// same load on the machine.
void applyBothWays(PathEdit& path, const char* figure, int n) {
    for (bool keep : {false, true}) {
        path.setKeepSpeed(keep);
        std::printf("BENCH|%s%s_%d_points|%.3f|ms\n", figure, keep ? "_keep_speed" : "", n,
                    medianMs([&] { path.applyToFigure(); }, kRepeats));
    }
    path.setKeepSpeed(false);
}

void benchmark(BVHFigure& figure, int numControlPoints, BenchWindow* window) {
    std::list<ControlPoint> points;
    PathEdit path(figure);
    path.setCurveKind(2);
    samplePath(figure, numControlPoints, points, path);
    const int n = numControlPoints;
    std::printf("BENCH|path_store_%d_points|%.3f|ms\n", n, medianMs([&] { path.storeFigureOffsets(); }, kRepeats));
    // Right after a store (a load or a save) the curve is the reference one.
    applyBothWays(path, "path_apply", n);
    // A drag release: one point in the middle moved.
    ControlPoint& middle = *std::next(points.begin(), n / 2);
    middle.setPosition(middle.getX() + 40, middle.getY(), middle.getZ() - 30);
    applyBothWays(path, "path_apply_one_moved", n);
    // The worst case: every tangent differs from its reference.
    for (ControlPoint& p : points) p.setPosition(p.getX() + 0.3 * p.getZ(), p.getY(), p.getZ() - 0.2 * p.getX());
    applyBothWays(path, "path_apply_all_moved", n);
    if (!window) return;
    window->make_current();
    std::printf("BENCH|path_draw_walk_%d_points|%.3f|ms\n", n, medianMs([&] {
                    path.draw(false);
                    glFinish();
                }, kRepeats));
}
}  // namespace

int main() {
    BVHFigure figure;
    makeWanderingRoot(figure, kFrames, true);
    BenchWindow* window = openContext();
    if (!window) std::fprintf(stderr, "no DISPLAY: the draw walk is not measured\n");
    for (int n : {10, 15}) benchmark(figure, n, window);
    return 0;
}
