// Chords cut into cells by several threads give the same lines, in the same order, as by one.
#include "WobblyLoop.h"
#include "render/lines/ChordCells.h"
#include "render/lines/LineHierarchy.h"
#include "render/lines/WindowMatrix.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kestrune;

namespace {
// A view of 200 x 150 pixels that scales x and y by `scale` and shifts them.
WindowMatrix flatView(double scale, double shiftX, double shiftY) {
    WindowMatrix view{{scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1, 0, shiftX, shiftY, 0, 1}, {0, 0, 200, 150}};
    return view;
}

// The loop with a small jitter in every vertex, as a captured root's path has.
std::vector<double> jitteryLoop(int laps, int perLap) {
    std::vector<double> xyz = wobblyLoop(laps, perLap);
    auto jitter = jitterOf(2e-3);
    for (double& v : xyz) v += jitter();
    return xyz;
}
}  // namespace

// Cut by several threads, the chords give the same lines in the same order
// as cut by one: seen whole, partly outside the view (several runs of
// chords) and close up.
TEST(ChordCells, SeveralThreadsCutTheSameLinesAsOne) {
    const std::vector<double> xyz = jitteryLoop(400, 1000);
    LineHierarchy hierarchy;
    hierarchy.build(xyz);
    struct Case {
        const char* name;
        double scale, shiftX, shiftY;
    } cases[] = {{"whole", 1.2, 0, 0}, {"partly outside", 3, 0.9, 0.2}, {"close up", 12, -6.5, 1.5}};
    for (const Case& c : cases) {
        const WindowMatrix view = flatView(c.scale, c.shiftX, c.shiftY);
        LineHierarchy::Selection selection;
        hierarchy.select(view, 0.07, selection);
        ASSERT_GT(selection.vertices.size(), 2 * ChordCells::kShareVertices) << c.name;
        std::vector<std::uint32_t> one, several;
        EXPECT_EQ(ChordCells(1).cut(xyz.data(), selection, view, 3.3, 1e9, one), ChordCells::Outcome::Cut) << c.name;
        EXPECT_EQ(ChordCells(8).cut(xyz.data(), selection, view, 3.3, 1e9, several), ChordCells::Outcome::Cut) << c.name;
        EXPECT_GT(one.size(), 100u) << c.name;
        EXPECT_EQ(one, several) << c.name;
    }
}
