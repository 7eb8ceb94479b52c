// Document: the loaded clip with its path, control points, history and current frame.
#pragma once

#include "base/ErrorReport.h"
#include "document/Dialogs.h"
#include "document/EditHistory.h"
#include "document/FileStamp.h"
#include "document/FrameMarks.h"
#include "document/SceneLayout.h"
#include "math/Vector3.h"
#include "motion/BVHFigure.h"
#include "motion/LoopSearch.h"
#include "path/ControlPoint.h"
#include "path/PathEdit.h"
#include "path/PathTransform.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrune {

// The loaded clip and its edits: the motion, the root path and the control
// points that shape it (the light first), the edit history with the saved
// state, the current frame, and the file commands that load, save and export
// it. It asks the user through Dialogs and draws nothing.
class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    BVHFigure& figure() { return figure_; }
    const BVHFigure& figure() const { return figure_; }
    PathEdit& pathEdit() { return pathEdit_; }
    const PathEdit& pathEdit() const { return pathEdit_; }
    // Every pickable object of the scene; the light is always the first.
    std::list<ControlPoint>& controlPoints() { return controlPoints_; }
    const std::list<ControlPoint>& controlPoints() const { return controlPoints_; }
    // The pick name the next control point gets.
    int nextPointName() const { return nextPointName_; }
    const EditHistory& editHistory() const { return *history_; }
    bool hasUnsavedEdits() const { return history_->hasUnsavedEdits(); }
    // A loaded motion with at least one frame: something to pose and measure.
    bool hasFrames() const { return figure_.root && figure_.numFrames > 0; }

    // Within the clip: 0 to its last frame, 0 without frames.
    int currentFrame() const { return currentFrame_; }
    void setCurrentFrame(int frame);
    // The in and out marks: view state, never an edit; a load clears them.
    FrameMarks& marks() { return marks_; }
    const FrameMarks& marks() const { return marks_; }
    // The marked frames, the whole clip without marks.
    FrameMarks::Range markedRange() const { return marks_.range(figure_.numFrames); }
    // "Make Loop": marks the cycle findLoop finds in the marked range (the
    // whole clip without marks), its ends at least half a second apart.
    // Nothing, and the marks as they were, when there is none.
    std::optional<LoopMatch> makeLoop();

    // "# Control Pts:": how many control points a load samples; with a clip,
    // its path is sampled again from its root at once, as one edit.
    int numControlPoints() const { return numControlPoints_; }
    void setNumControlPoints(int n);
    // The switches that change the motion, each one edit.
    void setAdjustOffsets(bool on);
    void setAdjustRotation(bool on);
    void setKeepSpeed(bool on);
    void setKeepFeetPlanted(bool on);
    // Finds the places where the feet are held at every re-lay.
    void setLocatePlants(bool on);
    // After points or the light were moved: the motion is re-laid along the
    // path, as one edit.
    void commitPointMoves();
    // After a live move, turn or scale of the whole path that put every path
    // point at transformedPoints(its place at the start, t): as
    // commitPointMoves, and a turn carries the motion round rigidly.
    void commitPathTransform(const PathTransform& t);

    // The path's own edits. Each is one undoable step that re-lays the
    // motion with the switches as they are; each returns false, and changes
    // nothing, when it cannot be done (no clip, a path of fewer than 4
    // points, numbers that are not finite).
    //
    // The point of the curve nearest nearCurve (measured horizontally)
    // becomes a new control point, the others refitted so that the curve
    // moves as little as it can; the new point is selected. The frames are
    // spread over the segments there now are, as a load spreads them.
    bool insertControlPoint(const Vector3& nearCurve);
    // The path points with these pick names go, the rest refitted the same
    // way; at least 4 remain.
    bool deleteControlPoints(const std::vector<int>& names);
    // Every path point (not the light) moved, turned and scaled.
    bool transformPath(const PathTransform& t);
    // The control point (a path point or the light) with this pick name at
    // exactly this place.
    bool placeControlPoint(int name, const Vector3& position);
    // A new route: as many points as the path has, fitted to the stroke
    // horizontally (each point keeps its height), from its first point to
    // its last.
    bool replacePathWithStroke(const std::vector<Vector3>& stroke);
    // The most points "# Control Pts:" may ask for: one per second of the
    // clip's motion, and never fewer than 15.
    int maxControlPoints() const;
    // The pick names of the selected control points, in list order.
    // Selection is view state, never an edit.
    std::vector<int> selectedPointNames() const;
    // What a whole-path turn or scale keeps in place (view state).
    PathPivot pathPivot() const { return pathPivot_; }
    void setPathPivot(PathPivot pivot) { pathPivot_ = pivot; }

    // The characteristic size of the scene: 60 before a load, the height of
    // the figure's first pose after one.
    double sceneSize() const { return layout_.height(); }
    // The scene's sizes, floor and framing for the loaded clip (the start
    // scene before a load): every size follows the figure's height, so a
    // clip in any unit looks alike.
    const SceneLayout& layout() const { return layout_; }

    // The file commands. A load that fails keeps the clip as it was and
    // returns false; failures are reported on the console and in an alert.
    bool load(const std::string& path);
    // When another program changed the file since it was loaded or saved,
    // asks first whether to overwrite it; false when the user chose to save
    // under another name instead, which the caller then asks for.
    bool save();
    // When the editor regains focus: the first time that the file on disk
    // is seen changed by another program since it was loaded or saved, asks
    // whether to load it again when there are no unsaved edits (true when
    // the user wants that, which the caller then does), and with unsaved
    // edits tells that Save will ask. A change once told is not told again.
    bool offerReloadOfChangedFile();
    // A name ending in .glb exports the figure as drawn; the clip and its
    // edits stay as they are, unsaved.
    void saveAs(const std::string& path);
    // "Save Range As": only the marked frames, written as Save writes them
    // (the root as drawn), or exported as the figure drawn at those frames
    // to a .glb name; the clip and its edits stay as they are.
    void saveRangeAs(const std::string& path);
    // "Blend loop ends": Save Range As cross-fades the range's last frames
    // into the frames before its first, so that it loops without a jump
    // (blendLoopEnds). A setting of the command, not an edit; off at start.
    bool blendsLoopEnds() const { return blendLoopEnds_; }
    void setBlendLoopEnds(bool on) { blendLoopEnds_ = on; }
    // Needed before a command that may ask or alert.
    void setDialogs(Dialogs dialogs) { dialogs_ = std::move(dialogs); }

    // Undo and redo of the clip's edits: points, light and switches.
    bool undo();
    bool redo();
    // "Reset Path": the control points back where the load (or the last
    // rebuild) sampled them, re-laid; one undoable step. False without a clip.
    bool resetPath();
    // Before an action that would drop unsaved edits, asks whether to save,
    // discard or cancel; true when the action may go on.
    bool settleUnsavedEdits(const std::string& beforeWhat);
    // Told whenever the clip, its edits or their saved state change.
    void setEditListener(std::function<void()> listener) { editListener_ = std::move(listener); }
    // The current frame, its time and the frame count, then the warnings of
    // the load: the text of the status line under the view.
    std::string statusText() const;

private:
    void rebuildPath();
    void rescaleToClip();
    void clearControlPoints();
    void addControlPoint(const Vector3& position);
    void appendPoint(const ControlPoint& point);
    void reLayIfItDependsOnAdjusting();
    bool canEditPath() const;
    std::vector<Vector3> pathPositions() const;
    // The path points at these places, re-laid as one edit; a path of
    // another size gets new points and frame spacing.
    void layPathAsAnEdit(const std::vector<Vector3>& positions);
    void reLayAsAnEdit();
    void finishSave(const std::string& writtenName, RootSamples before);
    // Writes the clip to path (in place after a backup, when its folder
    // takes no new file and the user agrees); false when the user declined.
    bool writeClip(const std::string& path, int& code);
    // The backup to keep before path is rewritten in place: empty when the
    // file may be replaced as usual, nothing when the user declined.
    std::optional<std::string> backupBeforeRewrite(const std::string& path);
    int writeRange(const std::string& path, const FrameMarks::Range& range) const;
    // False when the file exists and the user keeps it.
    bool mayReplace(const std::string& path);
    void replacePathPoints(const std::vector<Vector3>& positions);
    void recordEdit();
    void historyMoved();
    void editChanged();
    void alertFailure(const std::string& what, const std::string& name, int code, std::int64_t line,
                      const std::string& detail);
    void alertFailure(const std::string& what, const std::string& name, int code,
                      const ReportRecorder& reports);
    void alertSaveFailure(const std::string& path, int code, const ReportRecorder& reports);

    BVHFigure figure_;
    PathEdit pathEdit_{figure_};
    std::list<ControlPoint> controlPoints_;
    int nextPointName_ = 4;
    int numControlPoints_ = 10;
    PathPivot pathPivot_ = PathPivot::Centre;
    int currentFrame_ = 0;
    FrameMarks marks_;
    bool blendLoopEnds_ = false;
    SceneLayout layout_;
    Dialogs dialogs_;
    std::unique_ptr<EditHistory> history_;
    std::function<void()> editListener_;
    std::vector<std::string> loadWarnings_;
    FileStamp fileStamp_;
    // The version on disk last told about.
    FileStamp toldStamp_;
};

}  // namespace kestrune
