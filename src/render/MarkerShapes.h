// The shapes the markers are drawn with, the control point's cube and the light's sphere, for drawing and picking.
#pragma once

namespace kestrune {

class SolidSphere;

struct CubeFace {
    float normal[3];
    float corners[4][3];
};

// Corner signs per face; each is scaled by half the edge length.
inline constexpr CubeFace kCubeFaces[6] = {
    {{0, 0, 1}, {{+1, +1, +1}, {-1, +1, +1}, {-1, -1, +1}, {+1, -1, +1}}},
    {{0, 0, -1}, {{+1, +1, -1}, {-1, +1, -1}, {-1, -1, -1}, {+1, -1, -1}}},
    {{0, 1, 0}, {{+1, +1, +1}, {-1, +1, +1}, {-1, +1, -1}, {+1, +1, -1}}},
    {{0, -1, 0}, {{+1, -1, +1}, {-1, -1, +1}, {-1, -1, -1}, {+1, -1, -1}}},
    {{1, 0, 0}, {{+1, +1, +1}, {+1, -1, +1}, {+1, -1, -1}, {+1, +1, -1}}},
    {{-1, 0, 0}, {{-1, +1, +1}, {-1, -1, +1}, {-1, -1, -1}, {-1, +1, -1}}},
};

// The light marker's sphere of this radius (built on first use and kept).
const SolidSphere& lightSphere(double radius);

}  // namespace kestrune
