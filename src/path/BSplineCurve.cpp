// De Boor's evaluation and Boehm's knot insertion for a cubic B-spline.
#include "path/BSplineCurve.h"

#include <algorithm>

namespace kestrune {

namespace {
Vector3 blend(const Vector3& a, const Vector3& b, double alpha) {
    return {a.x + alpha * (b.x - a.x), a.y + alpha * (b.y - a.y), a.z + alpha * (b.z - a.z)};
}
}  // namespace

// The phantom ends read the two points at either end, so a shorter list would be indexed out of
// range.
BSplineCurve BSplineCurve::ofPath(const std::vector<Vector3>& points) {
    BSplineCurve curve;
    const std::size_t n = points.size();
    curve.points_.push_back(points[0].plus(points[0].minus(points[1])));
    curve.points_.insert(curve.points_.end(), points.begin(), points.end());
    curve.points_.push_back(points[n - 1].plus(points[n - 1].minus(points[n - 2])));
    // Four points make six control points and ten knots, -3 to 6, so the curve runs from knot 3
    // (0) to knot 6 (3).
    for (std::size_t i = 0; i < curve.points_.size() + 4; ++i) curve.knots_.push_back(static_cast<double>(i) - 3.0);
    return curve;
}

int BSplineCurve::spanOf(double u) const {
    const int last = static_cast<int>(points_.size()) - 1;
    // Only knots 3 to last are searched, so u at or past the end falls in the last piece and u
    // before the start in the first.
    const auto above = std::upper_bound(knots_.begin() + 3, knots_.begin() + last + 1, u);
    return std::clamp(static_cast<int>(above - knots_.begin()) - 1, 3, last);
}

Vector3 BSplineCurve::pointAt(double u) const {
    const int s = spanOf(u);
    Vector3 d[4];
    for (int j = 0; j < 4; ++j) d[j] = points_[s - 3 + j];
    for (int r = 1; r <= 3; ++r) {
        // j runs downwards because d[j] needs d[j - 1] from the round before, which an upward loop
        // would already have overwritten.
        for (int j = 3; j >= r; --j) {
            const int i = s - 3 + j;
            const double alpha = (u - knots_[i]) / (knots_[i + 4 - r] - knots_[i]);
            d[j] = blend(d[j - 1], d[j], alpha);
        }
    }
    return d[3];
}

void BSplineCurve::insertKnot(double u) {
    const int s = spanOf(u);
    std::vector<Vector3> inserted;
    inserted.reserve(points_.size() + 1);
    inserted.insert(inserted.end(), points_.begin(), points_.begin() + (s - 2));
    // Three blends take the place of points s - 2 and s - 1, while point s is both blended and
    // kept, hence one point more.
    for (int i = s - 2; i <= s; ++i) {
        const double alpha = (u - knots_[i]) / (knots_[i + 3] - knots_[i]);
        inserted.push_back(blend(points_[i - 1], points_[i], alpha));
    }
    inserted.insert(inserted.end(), points_.begin() + s, points_.end());
    points_ = std::move(inserted);
    // The knots change last because the blends above read the old ones; position s + 1 keeps them
    // sorted.
    knots_.insert(knots_.begin() + s + 1, u);
}

std::vector<double> BSplineCurve::breakpoints() const {
    return {knots_.begin() + 3, knots_.end() - 3};
}

}  // namespace kestrune
