// PickRegion: the few pixels about the mouse that a press picks in, and what of a shape shows in them.
#pragma once

#include "math/Vector3.h"

#include <optional>

namespace kestrune {

// A rectangle of pixels centred on a window point (OpenGL's window
// coordinates, y up) seen through a projection and model-view: the volume a
// pick matrix selects. Shapes are clipped against it on the processor as the
// selection mode clips them, near and far planes included; it keeps no
// memory of its own.
class PickRegion {
public:
    // The matrices in OpenGL's column order, the viewport as OpenGL reads it.
    PickRegion(const double projection[16], const double modelview[16], const int viewport[4], double x,
               double y, double width, double height);

    // The point lies inside, between the near and far planes.
    bool contains(const Vector3& p) const;

    // The least window depth (0 on the near plane, 1 on the far) of the part
    // of a flat convex polygon inside the region; nothing when none is.
    std::optional<double> polygonDepth(const Vector3* corners, int count) const;

    // The part of a line segment inside the region: its least window depth
    // and where its middle lies along the segment (0 at a, 1 at b).
    struct SegmentHit {
        double depth;
        double along;
    };
    std::optional<SegmentHit> segmentHit(const Vector3& a, const Vector3& b) const;

private:
    struct Clip {
        double c[4];
    };
    Clip toClip(const Vector3& p) const;
    static double windowDepth(const Clip& p) { return 0.5 * p.c[2] / p.c[3] + 0.5; }

    double m_[16];
};

}  // namespace kestrune
