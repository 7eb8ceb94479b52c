// PathEdit: the root path's control points, the B-spline through them, and re-laying the motion.
#pragma once

#include "feet/FootPlanting.h"
#include "base/InstanceId.h"
#include "math/Vector3.h"
#include "path/CubicSegment.h"

#include <cstdint>
#include <vector>

namespace kestrune {

class ArcLengthTable;
class BVHFigure;
class ControlPoint;

// The ordered control points of the root path (not owned), the open uniform
// cubic B-spline through them, and the walks that draw it and re-lay the
// figure's motion along it.
class PathEdit {
public:
    enum class WalkMode { DRAW = 0, APPLY = 1, STORE = 2 };

    explicit PathEdit(BVHFigure& figure);
    virtual ~PathEdit() = default;

    void setCurveKind(int kind);
    void addPoint(ControlPoint& point);
    void clear();
    int draw(bool shadow);
    // The same, coloured by how the edit changed the speed when speedColours is set.
    int draw(bool shadow, bool speedColours);
    void applyToFigure();
    void storeFigureOffsets();
    // When on, the apply pass keeps the root's speed over the stretch of
    // frames whose segments differ from those of the last store pass: each
    // keeps the distance it had travelled along the old curve from the
    // stretch's start, the difference of the stretch's lengths spread over
    // it smoothly, its height and sway offset kept as in the plain re-lay,
    // its turn steadied where the root walks slowly. Every other frame is
    // placed as the plain re-lay places it.
    void setKeepSpeed(bool on) { keepSpeed = on; }
    // When on, every apply pass holds the feet still while they stand.
    void setKeepFeetPlanted(bool on) { keepFeetPlanted = on; }
    // When on, every apply pass finds where the feet stand, corrected or not.
    void setLocatePlants(bool on) { locatePlants = on; }
    // The figure's motion was replaced: find its plants anew.
    void forgetFootPlants() { footPlanting.forget(); }
    // The figure's root was saved with its path baked in: the next apply
    // pass takes the legs' places anew, keeping the plants and the legs'
    // own angles.
    void rebaseFootPlants() { rebasePending = true; }
    const FootPlanting& plants() const { return footPlanting; }

    int numPoints() const { return static_cast<int>(points.size()); }
    const ControlPoint& point(int i) const { return *points[i]; }
    ControlPoint& point(int i) { return *points[i]; }

    // The curve has numPoints() - 1 segments once it has at least 4 points,
    // none before. curvePoint evaluates segment 0 <= i < numSegments() at t.
    int numSegments() const;
    Vector3 curvePoint(int segment, double t);

    // How much the edit changed the root's speed at (segment, t): the edited
    // curve's speed over the speed of the curve of the last store pass at
    // the same parameter, where the plain re-lay puts the same frame. With
    // Keep Speed on the frames keep their speed, and the ratio is 1; it is 1
    // too where there is no reference to compare with.
    double speedRatio(int segment, double t) const;
    // Counts the store passes, so that what is drawn from the reference
    // knows when it changed.
    std::uint64_t referenceRevision() const { return referenceRevision_; }
    // When on, the drawn curve is coloured by speedRatio (see the drawing).

    int frameSpacing = 10;
    // How far whole-path turns have turned the path since the last store
    // pass, in degrees: with both Adjust switches on the re-lay turns every
    // frame's sway offset by it, so that a turned path turns the motion
    // rigidly.
    double pathTurn = 0.0;
    // Set when a drawn route replaced the path since the last store pass:
    // with Keep Speed on, the motion keeps its own pace along it (see
    // applyAlongWholePath).
    bool followsRoute = false;
    int curveKind = 2;
    bool keepSpeed = false;
    bool keepFeetPlanted = false;
    bool locatePlants = false;
    bool rebasePending = false;

private:
    // The frames of the segments between the first and the last that differ
    // from the last store pass's (last < first when none), and where the
    // plain re-lay puts the first and the last of them.
    struct FrameStretch {
        int first = 0;
        int last = -1;
        CurveParameter startAt, endAt;
    };
    void walkMotion(WalkMode mode);
    void prepareWalk();
    void drawSegments(bool speedColours);
    // x, y, z of the samples in turn, into xyz (whose storage is reused).
    void sampleSegment(int segment, int samples, std::vector<double>& xyz) const;
    // The store or apply pass over every frame; an apply pass gives the
    // frames of placesOnly their plain place alone, not their turn.
    void assignFrames(WalkMode mode, const std::vector<CubicSegment>& segments, const FrameStretch& placesOnly);
    void assignFrames(WalkMode mode, const std::vector<CubicSegment>& segments);
    int assignableFrames() const;
    // Calls visit(k, segment, j) for every frame k the walk assigns, with the
    // sample j of the segment it receives. The frame counter runs on across
    // segments, so the point two segments share goes to two consecutive
    // frames; the walk stops at the first frame that cannot be assigned.
    template <class Visit>
    void walkFrameSlots(Visit visit) const {
        const int limit = assignableFrames();
        const int samples = 2 * frameSpacing;
        int k = 0;
        for (int i = 0; i < numSegments() && k < limit; ++i)
            for (int j = 0; j <= samples && k < limit; j += 2, ++k) visit(k, i, j);
    }
    std::vector<CubicSegment> cubicSegments() const;

    void storeSpeedReference(const std::vector<CubicSegment>& segments);
    FrameStretch changedStretch(const std::vector<CubicSegment>& segments) const;
    void applyKeepingSpeed();
    void applyAlongWholePath(const std::vector<CubicSegment>& segments);
    // Places the frames firstFrame .. lastFrame at the distances along the
    // segments that distanceOf(frame) gives. A wholePath laid anew takes the
    // path's heights, and along a route a distance beyond the end lies on
    // along the end's tangent.
    template <class DistanceOf>
    void placeByDistance(const std::vector<CubicSegment>& segments, const ArcLengthTable& table, int firstFrame,
                         int lastFrame, bool wholePath, DistanceOf distanceOf);
    void placeFeet();
    void turnOffsetsWithPath();

    void fillBasis();
    void formPhantomPoints();
    Vector3 segmentPoint(int segment, int j) const;
    void segmentCoefficients(int segment, Vector3 coefficients[4]) const;
    static Vector3 evaluateSegment(const Vector3 coefficients[4], double t);
    static Vector3 differenceQuotient(const Vector3& p, const Vector3& q, double h);

    std::vector<ControlPoint*> points;
    BVHFigure& figure;
    double basis[4][4] = {};
    Vector3 phantomStart;
    Vector3 phantomEnd;

    // Per frame, from the last store pass: the distance travelled along the
    // curve and the curve's heading there, in degrees.
    std::vector<double> referenceDistances;
    std::vector<double> referenceHeadings;
    std::vector<CubicSegment> referenceSegments;
    double referenceLength_ = 0.0;
    std::uint64_t referenceRevision_ = 0;
    FootPlanting footPlanting;
    // What the drawing library keeps about this path (each segment's vertex
    // array) is found by it.
    InstanceId identity_;
};

}  // namespace kestrune
