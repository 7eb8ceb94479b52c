// The scene layout's floor under the root path, light place and far plane.
#include "document/SceneLayout.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {
constexpr int kMinTilesPerSide = 10;

int tilesOver(double length, double tile) {
    return std::max(kMinTilesPerSide, static_cast<int>(std::ceil(length / tile - 1e-9)));
}
}  // namespace

SceneLayout::SceneLayout(double height, const Vector3& pathLow, const Vector3& pathHigh,
                         const Vector3& reachLow, const Vector3& reachHigh)
    : holdsFigure_(true), height_(height), reachLow_(reachLow), reachHigh_(reachHigh) {
    layFloor(pathLow, pathHigh);
}

// The root path's extent plus one figure height on every side, in whole
// tiles centred under the path.
void SceneLayout::layFloor(const Vector3& pathLow, const Vector3& pathHigh) {
    const double width = pathHigh.x - pathLow.x + 2 * height_;
    const double depth = pathHigh.z - pathLow.z + 2 * height_;
    double tile = kTileShare * height_;
    const int most = std::max(tilesOver(width, tile), tilesOver(depth, tile));
    if (most > kMaxTilesPerSide) tile *= std::ceil(static_cast<double>(most) / kMaxTilesPerSide);
    floor_.tile = tile;
    floor_.columns = tilesOver(width, tile);
    floor_.rows = tilesOver(depth, tile);
    anchor_ = Vector3((pathLow.x + pathHigh.x) / 2, 0, (pathLow.z + pathHigh.z) / 2);
    floor_.startX = anchor_.x - floor_.columns * tile / 2;
    floor_.startZ = anchor_.z - floor_.rows * tile / 2;
}

// The start scene's light stands at (-40, 40, 0) beside its path about the
// origin; a loaded scene keeps that place in its own proportions.
Vector3 SceneLayout::lightStart() const { return anchor_.plus(Vector3(-40, 40, 0).scaled(scale())); }

double SceneLayout::farPlane(double eyeDistance) const {
    const double startFar = 3 * height_ + 500 * scale();
    if (!holdsFigure_) return startFar;
    const double floorRadius =
        0.5 * std::hypot(floor_.columns * floor_.tile, floor_.rows * floor_.tile, reachHigh_.y - reachLow_.y);
    return std::max(startFar, eyeDistance + floorRadius + 2 * height_);
}

}  // namespace kestrune
