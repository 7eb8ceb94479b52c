// The three standard path edits the skate figures are measured after, and a clip saved after one.
#pragma once

#include "JointSkate.h"
#include "SampledPath.h"

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <list>
#include <string>

namespace kestrune {

// Lengths are fractions of the drawn path's length; "sideways" is square to
// the chord of the moved point's neighbours, "forward" along it.
enum class PathEditKind { SideQuarter, SideHalf, ForwardEighth };
inline const char* editLabel(PathEditKind edit) {
    return edit == PathEditKind::SideQuarter ? "side_quarter" : edit == PathEditKind::SideHalf ? "side_half" : "forward_eighth";
}

// The middle point moved sideways by a quarter or a half of the path's
// length, or the point at a third of the path moved forward by an eighth.
inline void editPath(const BVHFigure& figure, std::list<ControlPoint>& points, PathEditKind edit) {
    double length = 0;
    for (int k = 1; k < figure.numFrames; ++k)
        length += figure.placementTrack[k].minus(figure.placementTrack[k - 1]).length();
    const int n = static_cast<int>(points.size());
    const int m = edit == PathEditKind::ForwardEighth ? std::max(n / 3, 1) : n / 2;
    const Vector3 along = std::next(points.begin(), m + 1)->getPosition().minus(std::next(points.begin(), m - 1)->getPosition());
    const Vector3 unit = along.scaled(1 / along.length());
    const Vector3 move = edit == PathEditKind::SideQuarter ? Vector3(unit.z, 0, -unit.x).scaled(length / 4)
                         : edit == PathEditKind::SideHalf  ? Vector3(unit.z, 0, -unit.x).scaled(length / 2)
                                                           : Vector3(unit.x, 0, unit.z).scaled(length / 8);
    ControlPoint& point = *std::next(points.begin(), m);
    const Vector3 moved = point.getPosition().plus(move);
    point.setPosition(moved.x, moved.y, moved.z);
}

struct RelayModes {
    bool keepSpeed = false;
    bool keepFeetPlanted = false;
};

// Loads the clip, lays it along a path of ten points sampled from it, makes
// the edit with the given switches and saves it to `saved`; false when the
// clip cannot be read or the file written.
inline bool saveEdited(const std::string& clip, PathEditKind edit, RelayModes modes, const std::string& saved) {
    BVHFigure figure;
    if (figure.readFile(clip) != 0 || !figure.root) return false;
    std::list<ControlPoint> points;
    PathEdit path(figure);
    samplePath(figure, 10, points, path);
    path.storeFigureOffsets();
    path.applyToFigure();
    editPath(figure, points, edit);
    path.setKeepSpeed(modes.keepSpeed);
    path.setKeepFeetPlanted(modes.keepFeetPlanted);
    path.applyToFigure();
    return figure.writeFile(saved) == 0;
}

}  // namespace kestrune
