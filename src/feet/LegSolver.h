// solveLeg(): the analytic two-bone turns of hip and knee that put the ankle on its target.
#pragma once

#include "math/Rotation3.h"

namespace kestrune {

// Where the three joints of a leg stand, in one frame of reference.
struct LegPoints {
    Vec3 hip;
    Vec3 knee;
    Vec3 ankle;
};

// The turns that put the ankle on its target: `hip` turns the whole leg about
// the hip, then `knee` turns the shin about the moved knee. Both are in the
// frame of reference of the points.
struct LegTurns {
    Rotation3 hip;
    Rotation3 knee;
};

// The analytic two-bone solution: the knee angle from the triangle of thigh,
// shin and hip-to-target distance (law of cosines), the knee kept on the side
// of the hip-target axis where it was, so that it keeps pointing the same way.
// Bone lengths never change; a target out of reach is pulled back onto the
// hip-target line just inside reach (or to where the leg already reaches, if
// that is further), so the knee never snaps straight.
LegTurns solveLeg(const LegPoints& leg, const Vec3& target);

}  // namespace kestrune
