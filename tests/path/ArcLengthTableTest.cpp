// Arc-length distances against exact and Simpson references, their inverse, clamping and still segments.
#include "path/ArcLengthTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace kestrune;

namespace {

// Coefficients run from the highest power down: a3 multiplies t cubed and a0 is the point at t =
// 0.
CubicSegment cubic(Vector3 a3, Vector3 a2, Vector3 a1, Vector3 a0) { return {{a3, a2, a1, a0}}; }

// The distance from the start to (segment, t) by composite Simpson's rule on
// a fine grid: a reference independent of the table's quadrature.
double simpsonDistance(const std::vector<CubicSegment>& segments, CurveParameter u) {
    // Simpson's rule pairs up the intervals, so n must stay even.
    const int n = 20000;
    auto integrate = [&](const CubicSegment& s, double t1) {
        const double h = t1 / n;
        double sum = s.speed(0) + s.speed(t1);
        // Interior samples weigh 4 at odd and 2 at even positions, and the two ends weigh 1; the
        // factor h / 3 follows on return.
        for (int i = 1; i < n; ++i) sum += (i % 2 ? 4 : 2) * s.speed(i * h);
        return sum * h / 3;
    };
    double total = 0;
    // Segments before the one asked for count in full, up to t = 1.
    for (int i = 0; i < u.segment; ++i) total += integrate(segments[i], 1.0);
    return total + integrate(segments[u.segment], u.t);
}

struct CurveCase {
    const char* name;
    std::vector<CubicSegment> segments;
    // The exact distance to a parameter, or null to use the Simpson reference.
    std::function<double(CurveParameter)> exact;
};

std::vector<CurveCase> curveCases() {
    // The velocity (3, 0, 4) has length 5 throughout, hence the exact distance 5 * (segment + t).
    // The second piece starts where the first ends: (1, 2, 3) + (3, 0, 4) = (4, 2, 7).
    const std::vector<CubicSegment> line = {cubic({}, {}, {3, 0, 4}, {1, 2, 3}), cubic({}, {}, {3, 0, 4}, {4, 2, 7})};
    // Along +X at uneven speed: x(t) = 2t + t^2 - 0.5 t^3 grows on [0, 1].
    const std::vector<CubicSegment> uneven = {cubic({-0.5, 0, 0}, {1, 0, 0}, {2, 0, 0}, {}),
                                              cubic({-0.5, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2.5, 0, 0})};
    // Speed varies here with no simple closed form. The reference integrates speed alone, so the
    // start points a0 have no effect on it.
    const std::vector<CubicSegment> curved = {cubic({1, 0, 2}, {-3, 1, 0}, {4, 0, 1}, {}),
                                              cubic({-2, 0.5, 1}, {5, 0, -4}, {1, 0, 6}, {2, 1, 3}),
                                              cubic({0, 0, -1}, {30, 0, 20}, {-40, 2, 5}, {10, 0, 10})};
    return {
        {"StraightLine", line, [](CurveParameter u) { return 5.0 * (u.segment + u.t); }},
        {"UnevenSpeedOnALine", uneven,
         [](CurveParameter u) {
             const double t = u.t;
             // A whole segment measures 2 + 1 - 0.5 = 2.5, which is the factor on the segment
             // number.
             return 2.5 * u.segment + 2 * t + t * t - 0.5 * t * t * t;
         }},
        {"CurvedChain", curved, nullptr},
    };
}

TEST(ArcLengthTable, DistancesMatchTheCurveAndInvertBackToTheirParameters) {
    for (const CurveCase& c : curveCases()) {
        SCOPED_TRACE(c.name);
        const ArcLengthTable table(c.segments);
        // An empty std::function tests false, so the curved case falls back to Simpson.
        auto reference = [&](CurveParameter u) { return c.exact ? c.exact(u) : simpsonDistance(c.segments, u); };
        const int last = static_cast<int>(c.segments.size()) - 1;
        const double length = reference({last, 1.0});
        EXPECT_NEAR(table.length(), length, 1e-9 * length);
        for (int segment = 0; segment <= last; ++segment) {
            // Includes both ends, where two parameters name one place: (0, 1.0) and (1, 0.0) share
            // a distance. The way back is therefore compared as segment + t, which accepts either
            // form.
            for (double t : {0.0, 0.013, 0.25, 0.5, 0.61803, 0.97, 1.0}) {
                const CurveParameter u{segment, t};
                const double s = table.distanceAt(u);
                EXPECT_NEAR(s, reference(u), 1e-8 * length) << segment << " " << t;
                const CurveParameter back = table.parameterAt(s);
                EXPECT_NEAR(back.segment + back.t, segment + t, 1e-12) << segment << " " << t;
            }
        }
    }
}

TEST(ArcLengthTable, DistancesOutsideTheCurveClampToItsEnds) {
    const ArcLengthTable table(curveCases()[0].segments);
    // NaN compares false with everything, so it could slip past a plain range check; it must land
    // on the start like the negative distance.
    for (double s : {-1.0, 0.0, std::nan("")}) {
        const CurveParameter u = table.parameterAt(s);
        EXPECT_EQ(u.segment, 0);
        EXPECT_EQ(u.t, 0.0);
    }
    // Past the end the answer is the last segment at t = 1, not a segment number one beyond it.
    const CurveParameter end = table.parameterAt(table.length() + 3);
    EXPECT_EQ(end.segment, 1);
    EXPECT_EQ(end.t, 1.0);
}

// Coincident control points make segments that do not move at all.
TEST(ArcLengthTable, ResolvesStandingSegmentsAndEmptyChains) {
    // The first segment has zero speed and so no length to invert; the second is a straight piece
    // 2 long.
    const std::vector<CubicSegment> standing = {cubic({}, {}, {}, {1, 1, 1}), cubic({}, {}, {2, 0, 0}, {1, 1, 1})};
    const ArcLengthTable table(standing);
    EXPECT_EQ(table.length(), 2.0);
    EXPECT_EQ(table.distanceAt({0, 0.7}), 0.0);
    // Distance 1 must skip the still segment and fall halfway along the 2 units of the next, at t
    // = 0.5.
    const CurveParameter u = table.parameterAt(1.0);
    EXPECT_EQ(u.segment, 1);
    EXPECT_NEAR(u.t, 0.5, 1e-15);

    // With no segments every query still has an answer, zero, even for a segment number that does
    // not exist.
    const ArcLengthTable empty({});
    EXPECT_EQ(empty.length(), 0.0);
    EXPECT_EQ(empty.distanceAt({0, 0.5}), 0.0);
    EXPECT_EQ(empty.parameterAt(1.0).segment, 0);
}

}  // namespace
