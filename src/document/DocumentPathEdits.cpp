// The document's edits of the whole path: insert, delete, place, move, turn and scale, and a drawn route.
#include "document/Document.h"

#include "path/SplineFit.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {
// With fewer points than this, canEditPath refuses to insert, delete, transform or draw a route;
// placing a single point does not go through that check.
constexpr int kMinimumPoints = 4;
// "# Control Pts:" reaches at least this far for short clips.
constexpr int kFewestMostPoints = 15;

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// An empty list counts as a refusal, so a fit that yields no points leaves the path as it was.
bool allFinite(const std::vector<Vector3>& points) {
    return !points.empty() && std::all_of(points.begin(), points.end(), finite);
}

// As a load spreads the frames: the frame count over the segments.
int frameSpacingFor(int frames, int points) { return std::max(1, frames / std::max(points - 1, 1)); }
}  // namespace

bool Document::canEditPath() const { return hasFrames() && pathEdit_.numPoints() >= kMinimumPoints; }

std::vector<Vector3> Document::pathPositions() const {
    std::vector<Vector3> positions;
    for (int i = 0; i < pathEdit_.numPoints(); ++i) positions.push_back(pathEdit_.point(i).getPosition());
    return positions;
}

// With an unchanged count the existing points are only moved, keeping their names and selection.
// With another count they are all made anew and named again from 3, so a name or reference taken
// before the call no longer holds.
void Document::layPathAsAnEdit(const std::vector<Vector3>& positions) {
    if (static_cast<int>(positions.size()) != pathEdit_.numPoints()) {
        replacePathPoints(positions);
        // The spacing is worked out after the replacement because it needs the new count: 100
        // frames over 6 points give 100 / 5 = 20.
        pathEdit_.frameSpacing = frameSpacingFor(figure_.numFrames, pathEdit_.numPoints());
    } else {
        for (int i = 0; i < pathEdit_.numPoints(); ++i)
            pathEdit_.point(i).setPosition(positions[i].x, positions[i].y, positions[i].z);
    }
    commitPointMoves();
}

void Document::commitPathTransform(const PathTransform& t) {
    // fmod keeps the sign and stays within one turn: 350 plus 20 gives 10, and -350 minus 20 gives
    // -10.
    if (std::isfinite(t.degrees)) pathEdit_.pathTurn = std::fmod(pathEdit_.pathTurn + t.degrees, 360.0);
    commitPointMoves();
}

bool Document::insertControlPoint(const Vector3& nearCurve) {
    if (!canEditPath() || !finite(nearCurve)) return false;
    const std::vector<Vector3> points = pathPositions();
    const double u = nearestPathParameter(points, nearCurve);
    const std::vector<Vector3> refitted = pointsWithInsertion(points, u);
    // Everything is checked before the path is touched, so a refused insertion changes nothing.
    if (!allFinite(refitted)) return false;
    layPathAsAnEdit(refitted);
    // The index is found from the list before the insertion, the same one u was measured on.
    // Selecting comes after the lay, which makes new points when the count changes.
    pathEdit_.point(insertedPointIndex(points, u)).setSelected(true);
    return true;
}

bool Document::deleteControlPoints(const std::vector<int>& names) {
    if (!canEditPath()) return false;
    std::vector<int> indices;
    for (int i = 0; i < pathEdit_.numPoints(); ++i)
        if (std::find(names.begin(), names.end(), pathEdit_.point(i).getName()) != names.end()) indices.push_back(i);
    // Names that match no path point add no index and are passed over.
    const std::vector<Vector3> refitted = pointsWithout(pathPositions(), indices);
    if (!allFinite(refitted)) return false;
    layPathAsAnEdit(refitted);
    return true;
}

bool Document::transformPath(const PathTransform& t) {
    if (!canEditPath() || !finite(t.offset) || !std::isfinite(t.degrees) || !std::isfinite(t.scale)) return false;
    const std::vector<Vector3> moved = transformedPoints(pathPositions(), t);
    // Finite inputs can still overflow when multiplied, so the results are checked as well.
    if (!allFinite(moved)) return false;
    for (int i = 0; i < pathEdit_.numPoints(); ++i) pathEdit_.point(i).setPosition(moved[i].x, moved[i].y, moved[i].z);
    commitPathTransform(t);
    return true;
}

bool Document::placeControlPoint(int name, const Vector3& position) {
    if (!figure_.root || !finite(position)) return false;
    // The search covers controlPoints_ and not just the path, so the light, its first entry, can
    // be placed here too.
    for (ControlPoint& point : controlPoints_) {
        if (point.getName() != name) continue;
        point.setPosition(position.x, position.y, position.z);
        commitPointMoves();
        return true;
    }
    return false;
}

bool Document::replacePathWithStroke(const std::vector<Vector3>& stroke) {
    if (!canEditPath() || !std::all_of(stroke.begin(), stroke.end(), finite)) return false;
    std::vector<Vector3> flat;
    for (const Vector3& p : stroke) flat.emplace_back(p.x, 0.0, p.z);
    // The stroke is fitted on the ground plane with its heights dropped; the loop below gives each
    // fitted point the height of the path point it replaces.
    std::vector<Vector3> fitted = pointsAlongStroke(flat, pathEdit_.numPoints());
    if (!allFinite(fitted)) return false;
    for (int i = 0; i < pathEdit_.numPoints(); ++i) fitted[i].y = pathEdit_.point(i).getY();
    // Set once the fit is accepted, so a refused stroke leaves the flag alone.
    pathEdit_.followsRoute = true;
    layPathAsAnEdit(fitted);
    return true;
}

int Document::maxControlPoints() const {
    if (!hasFrames() || !(figure_.frameTime > 0)) return kFewestMostPoints;
    // The small addend keeps a product that falls just under a whole second from being floored to
    // the second before.
    const double seconds = std::floor(figure_.numFrames * figure_.frameTime + 1e-9);
    // One point per whole second, but no more than one per frame unless the floor of 15 applies:
    // 1200 frames at 1/30 s allow 40, 300 frames allow 15, and 20 frames of 2 s allow 20.
    return static_cast<int>(std::max<double>(kFewestMostPoints, std::min<double>(seconds, figure_.numFrames)));
}

std::vector<int> Document::selectedPointNames() const {
    std::vector<int> names;
    for (const ControlPoint& point : controlPoints_)
        if (point.isSelected()) names.push_back(point.getName());
    return names;
}

}  // namespace kestrune
