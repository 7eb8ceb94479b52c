// Measures a sphere's radius on screen and picks the coarsest detail that keeps its outline.
#include "render/DetailedSphere.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

namespace kestrune {

namespace {
// Radii of a sphere of radius r under the current modelview, in pixels: the
// largest across its z axis and the largest of all. Unknown (a singular or
// eye-enclosing view) gives infinity, so the finest detail is drawn.
void screenRadii(double r, double& across, double& overall) {
    GLdouble m[16], p[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    glGetIntegerv(GL_VIEWPORT, viewport);
    across = overall = INFINITY;
    const double w = m[15];
    if (!(w > 0)) return;
    auto column = [&m, w](int c) { return std::hypot(m[4 * c], m[4 * c + 1], m[4 * c + 2]) / w; };
    const double rxy = r * std::max(column(0), column(1));
    const double rAll = std::max(rxy, r * column(2));
    // Perspective: the eye looks down -z; an orthographic projection has p[11] == 0.
    const double depth = p[11] != 0 ? -m[14] / w : 1.0;
    if (!(depth > rAll)) return;
    const double pixelsPerUnit =
        std::max(std::abs(p[0]) * viewport[2], std::abs(p[5]) * viewport[3]) / 2;
    const double perspective = p[11] != 0 ? 1.0 / std::sqrt(depth * depth - rAll * rAll) : 1.0;
    across = rxy * pixelsPerUnit * perspective;
    overall = rAll * pixelsPerUnit * perspective;
}
}  // namespace

const DetailedSphere& DetailedSphere::shared(GLfloat radius, int slices, int stacks) {
    static std::map<std::tuple<GLfloat, int, int>, DetailedSphere> shapes;
    const auto key = std::make_tuple(radius, slices, stacks);
    auto found = shapes.find(key);
    if (found == shapes.end())
        found = shapes.emplace(key, DetailedSphere(radius, slices, stacks)).first;
    return found->second;
}

DetailedSphere::DetailedSphere(GLfloat radius, int slices, int stacks)
    : radius_(radius), slices_(slices), stacks_(stacks) {
    for (int sl : coarserCounts(slices, 4))
        for (int st : coarserCounts(stacks, 2)) levels_.push_back({sl, st, SolidSphere(radius, sl, st)});
    std::stable_sort(levels_.begin(), levels_.end(), [](const Level& a, const Level& b) {
        return a.sphere.triangleCount() < b.sphere.triangleCount();
    });
}

// The count and each divisor of it by 2 or 3 (repeatedly) not below smallest.
std::vector<int> DetailedSphere::coarserCounts(int count, int smallest) {
    std::vector<int> counts = {count};
    for (std::size_t i = 0; i < counts.size(); ++i)
        for (int d : {2, 3}) {
            const int c = counts[i];
            if (c % d == 0 && c / d >= smallest &&
                std::find(counts.begin(), counts.end(), c / d) == counts.end())
                counts.push_back(c / d);
        }
    return counts;
}

// How far inside the finest outline a coarser one can lie, per unit radius:
// the difference of the chord sags of the two polygons.
double DetailedSphere::slicesGap(int slices) const {
    return std::cos(M_PI / slices_) - std::cos(M_PI / slices);
}

double DetailedSphere::stacksGap(int stacks) const {
    return std::cos(M_PI / (2 * stacks_)) - std::cos(M_PI / (2 * stacks));
}

// Read at each choice, so that a program (or a test) may set it at any time.
bool DetailedSphere::exactShapes() {
    const char* exact = std::getenv("KESTRUNE_EXACT_SHAPES");
    return exact && std::strcmp(exact, "1") == 0;
}

const SolidSphere& DetailedSphere::detailFor(double acrossPixels, double overallPixels) const {
    if (exactShapes() || !(overallPixels <= kLargestCoarsePixels)) return levels_.back().sphere;
    for (const Level& level : levels_)
        if (acrossPixels * slicesGap(level.slices) + overallPixels * stacksGap(level.stacks) <=
            kTolerancePixels)
            return level.sphere;
    return levels_.back().sphere;
}

void DetailedSphere::draw() const {
    double across, overall;
    screenRadii(radius_, across, overall);
    detailFor(across, overall).draw();
}

void DetailedSphere::drawFlattened() const {
    double across, overall;
    screenRadii(radius_, across, overall);
    detailFor(across, overall).drawFlattened();
}

}  // namespace kestrune
