// Clipping of polygons and segments against the pick volume, in clip coordinates.
#include "view/PickRegion.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kestrune {

namespace {
// A quad clipped by six planes has at most ten corners.
constexpr int kMostClippedCorners = 16;

// Signed distance inside plane k of the clip volume: w + c or w - c for
// x, y and z in turn.
template <class Point>
double inside(const Point& p, int plane) {
    const double c = p.c[plane / 2];
    return plane % 2 == 0 ? p.c[3] + c : p.c[3] - c;
}
}  // namespace

PickRegion::PickRegion(const double projection[16], const double modelview[16], const int viewport[4], double x,
                       double y, double width, double height) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += projection[k * 4 + r] * modelview[c * 4 + k];
            m_[c * 4 + r] = sum;
        }
    // The pick matrix: the rectangle blown up to fill the clip volume's x and y.
    const double scaleX = viewport[2] / width, scaleY = viewport[3] / height;
    const double shiftX = (viewport[2] - 2 * (x - viewport[0])) / width;
    const double shiftY = (viewport[3] - 2 * (y - viewport[1])) / height;
    for (int c = 0; c < 4; ++c) {
        m_[c * 4 + 0] = scaleX * m_[c * 4 + 0] + shiftX * m_[c * 4 + 3];
        m_[c * 4 + 1] = scaleY * m_[c * 4 + 1] + shiftY * m_[c * 4 + 3];
    }
}

PickRegion::Clip PickRegion::toClip(const Vector3& p) const {
    Clip out{};
    for (int r = 0; r < 4; ++r) out.c[r] = m_[r] * p.x + m_[4 + r] * p.y + m_[8 + r] * p.z + m_[12 + r];
    return out;
}

bool PickRegion::contains(const Vector3& p) const {
    const Clip c = toClip(p);
    for (int plane = 0; plane < 6; ++plane)
        if (inside(c, plane) < 0) return false;
    return c.c[3] > 0;
}

// Sutherland-Hodgman, one plane of the clip volume after another.
std::optional<double> PickRegion::polygonDepth(const Vector3* corners, int count) const {
    if (count < 3 || count > 4) return std::nullopt;
    std::array<Clip, kMostClippedCorners> polygon, next;
    int n = count;
    for (int i = 0; i < count; ++i) polygon[i] = toClip(corners[i]);
    for (int plane = 0; plane < 6 && n > 0; ++plane) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const Clip& a = polygon[i];
            const Clip& b = polygon[(i + 1) % n];
            const double da = inside(a, plane), db = inside(b, plane);
            if (da >= 0) next[m++] = a;
            if ((da >= 0) != (db >= 0)) {
                const double t = da / (da - db);
                Clip cut{};
                for (int k = 0; k < 4; ++k) cut.c[k] = a.c[k] + t * (b.c[k] - a.c[k]);
                next[m++] = cut;
            }
        }
        std::copy(next.begin(), next.begin() + m, polygon.begin());
        n = m;
    }
    if (n == 0) return std::nullopt;
    double depth = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) depth = std::min(depth, windowDepth(polygon[i]));
    return depth;
}

// Liang-Barsky in clip coordinates: the parameter range inside every plane.
std::optional<PickRegion::SegmentHit> PickRegion::segmentHit(const Vector3& a, const Vector3& b) const {
    const Clip ca = toClip(a), cb = toClip(b);
    double enter = 0, leave = 1;
    for (int plane = 0; plane < 6; ++plane) {
        const double da = inside(ca, plane), db = inside(cb, plane);
        if (da < 0 && db < 0) return std::nullopt;
        if (da < 0) enter = std::max(enter, da / (da - db));
        if (db < 0) leave = std::min(leave, da / (da - db));
    }
    if (enter > leave) return std::nullopt;
    auto at = [&](double t) {
        Clip p{};
        for (int k = 0; k < 4; ++k) p.c[k] = ca.c[k] + t * (cb.c[k] - ca.c[k]);
        return p;
    };
    return SegmentHit{std::min(windowDepth(at(enter)), windowDepth(at(leave))), 0.5 * (enter + leave)};
}

}  // namespace kestrune
