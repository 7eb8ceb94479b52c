// SceneLayout: the scene's sizes, floor and framing box, from the loaded figure's height and root path.
#pragma once

#include "math/Vector3.h"

namespace kestrune {

// A horizontal rectangle of whole square tiles at y = 0.
struct FloorTiles {
    double startX = -150;
    double startZ = -150;
    double tile = 30;
    int columns = 10;
    int rows = 10;
};

// Where the scene stands and how large its parts are. Before a load it is
// the start scene: 60 units high, about the origin, on 10 x 10 tiles of 30.
// For a loaded figure of height H every size is a fixed share of H and every
// place follows its root path, so a clip in any unit and at any height draws
// the same picture.
class SceneLayout {
public:
    // The start scene.
    SceneLayout() = default;
    // A figure of this height whose root travels within [pathLow, pathHigh]
    // and whose joints stay within [reachLow, reachHigh].
    SceneLayout(double height, const Vector3& pathLow, const Vector3& pathHigh, const Vector3& reachLow,
                const Vector3& reachHigh);

    // False for the start scene.
    bool holdsFigure() const { return holdsFigure_; }
    // The scene's characteristic size: 60 at start, the figure's height.
    double height() const { return height_; }
    // Sizes relative to the start scene's: height / 60.
    double scale() const { return height_ / kStartHeight; }

    double markerSize() const { return height_ / 12; }
    double lightRadius() const { return height_ / 12; }
    double jointRadius() const { return kJointShare * height_; }
    double shadowHeight() const { return 0.01 * scale(); }
    double shadowLightHeight() const { return 100 * scale(); }
    // The spot light fades over the same share of the scene at any scale.
    double linearAttenuation() const { return 0.0005 / scale(); }
    double quadraticAttenuation() const { return 0.00001 / (scale() * scale()); }
    // How near a camera may zoom to its pivot.
    double nearestZoom() const { return height_ / 30; }
    // The radius about its target within which the figure's joints stay.
    double figureReach() const { return kReachShare * height_; }

    const FloorTiles& floor() const { return floor_; }
    // The ground point the light is placed beside and its shadows fall from.
    const Vector3& anchor() const { return anchor_; }
    // Where a load puts the light: above and beside the scene.
    Vector3 lightStart() const;
    // The box the first view frames: the path and the joints over the whole clip.
    const Vector3& reachLow() const { return reachLow_; }
    const Vector3& reachHigh() const { return reachHigh_; }
    Vector3 centre() const { return reachLow_.plus(reachHigh_).scaled(0.5); }
    // The far plane for an eye this far from the centre: the floor and the
    // scene stay in front of it.
    double farPlane(double eyeDistance) const;

    // Tiles per side at most; beyond, the tile grows by whole factors.
    static constexpr int kMaxTilesPerSide = 16;

private:
    static constexpr double kStartHeight = 60;
    static constexpr double kJointShare = 0.02;
    static constexpr double kTileShare = 0.2;
    static constexpr double kReachShare = 0.75;

    void layFloor(const Vector3& pathLow, const Vector3& pathHigh);

    bool holdsFigure_ = false;
    double height_ = kStartHeight;
    FloorTiles floor_;
    Vector3 anchor_;
    Vector3 reachLow_{-150, 0, -150};
    Vector3 reachHigh_{150, 60, 150};
};

}  // namespace kestrune
