// EditHistory: undo and redo of a clip's control points, light and switches, across saves.
#pragma once

#include "motion/BVHFigure.h"
#include "math/Vector3.h"
#include "path/PathEdit.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kestrune {

class ControlPoint;

// The switches that change the motion, each given by where it is kept:
// toggling one is an edit of its own, and every step of the history keeps
// their values. A new switch of this kind takes part in undo by being listed
// here.
using SwitchFlag = bool& (*)(BVHFigure&, PathEdit&);
inline constexpr SwitchFlag kUndoableSwitches[] = {
    [](BVHFigure& figure, PathEdit&) -> bool& { return figure.adjustOffsets; },
    [](BVHFigure& figure, PathEdit&) -> bool& { return figure.adjustRotation; },
    [](BVHFigure&, PathEdit& path) -> bool& { return path.keepSpeed; },
    [](BVHFigure&, PathEdit& path) -> bool& { return path.keepFeetPlanted; },
};

// The root's samples a save replaces (it bakes the drawn path into them). A
// save that bakes into other joints too must keep their samples here as well,
// or an undo across it cannot give back what was drawn before.
struct RootSamples {
    std::vector<Vector3> positions;
    std::vector<Vector3> rotations;
};

// Undo and redo for one loaded clip. A step keeps what an edit changes and
// nothing that grows with the clip's frames: the control points, the light
// and the switches. Going to a step puts them back and re-lays the motion
// along the path, which draws exactly the motion shown when the step was
// made.
//
// A re-lay measures against a reference: the root's samples and the curve
// of the last store pass. A load, a rebuilt path and a save each start a new
// one, and each step remembers its own, so a step is laid again against the
// reference it was made on. Only a save changes the samples; the samples it
// replaced are kept aside while some step still needs them.
class EditHistory {
public:
    // Makes the path hold exactly these points (the owner of the control
    // points creates or removes them); called when a step has another number
    // of points than the path.
    using PointsReplacer = std::function<void(const std::vector<Vector3>&)>;

    EditHistory(BVHFigure& figure, PathEdit& path, ControlPoint& light, PointsReplacer replace);
    ~EditHistory();

    // A clip was loaded and laid along its new path, sampled with this
    // setting (the number of control points asked for): a history of one
    // clean step. Without a loaded motion the history stays empty and
    // records nothing.
    void startClip(int pointSetting);
    // After an edit of the points, the light or a switch, once the motion is
    // re-laid: a new step when anything changed; the redo steps are dropped.
    bool recordEdit();
    // After the path was rebuilt from the root's samples with this setting
    // and stored again.
    bool recordRebuild(int pointSetting);
    // The setting the current step's path was sampled with.
    int pointSetting() const;
    // Where the load or rebuild of the current step's path sampled its
    // points from the root (kept across saves), and the frame spacing they
    // were laid with; empty without a clip.
    const std::vector<Vector3>& sampledPoints() const;
    int sampledSpacing() const;

    // Before a save: the samples it may replace, when a step still needs
    // them (else nothing is copied).
    RootSamples samplesBeforeSave() const;
    // After a successful save, once the path was stored and applied again:
    // the current step is now laid against the saved motion and is clean.
    void markSaved(RootSamples before);

    bool canUndo() const { return current_ > 0; }
    bool canRedo() const { return current_ + 1 < steps_.size(); }
    bool undo();
    bool redo();

    bool hasUnsavedEdits() const;
    std::size_t numSteps() const { return steps_.size(); }
    std::size_t currentStep() const { return current_; }
    // Heap bytes held by the steps, their references and the samples kept aside.
    std::size_t bytesHeld() const;

    // Steps kept at most; the oldest go first.
    static constexpr std::size_t kMaxSteps = 10000;
    // Samples kept aside for steps before saves, at most; the oldest steps
    // go first when a save would exceed it.
    static constexpr std::size_t kMaxSamplesAside = std::size_t{512} << 20;

private:
    struct Samples;
    struct Reference;
    // The path's points may be more or fewer than its reference's: an
    // inserted or removed point re-lays the frames over the segments there
    // are, with a frame spacing of its own.
    struct State {
        std::vector<Vector3> points;
        Vector3 light;
        std::vector<bool> switches;
        int frameSpacing = 0;
        double pathTurn = 0.0;
        bool followsRoute = false;
    };
    struct Step {
        State state;
        std::shared_ptr<const Reference> reference;
        // Steps that draw the same motion (differing in the light only)
        // share it; the saved state is one of these.
        std::uint64_t motionSerial;
    };

    State capture() const;
    static bool sameState(const State& a, const State& b);
    static bool sameMotionState(const State& a, const State& b);
    std::shared_ptr<const Reference> newReference(std::shared_ptr<Samples> samples, int pointSetting,
                                                  const Reference* sampledBy = nullptr) const;
    void setLiveReference(std::shared_ptr<const Reference> reference);
    void push(State state, std::shared_ptr<const Reference> reference);
    void goTo(std::size_t index);
    void layReference(const std::shared_ptr<const Reference>& reference);
    void bringSamples(const std::shared_ptr<Samples>& samples);
    void setPoints(const std::vector<Vector3>& positions);
    bool samplesNeededElsewhere() const;
    std::size_t samplesAside() const;
    void trim();

    BVHFigure& figure_;
    PathEdit& path_;
    ControlPoint& light_;
    PointsReplacer replace_;
    std::vector<Step> steps_;
    std::size_t current_ = 0;
    std::uint64_t nextSerial_ = 1;
    // The motion serial of the saved state.
    std::uint64_t savedSerial_ = 0;
    // What the figure's tracks and samples are laid against now.
    std::shared_ptr<const Reference> liveReference_;
    // The path's count of store passes when the live reference was laid.
    std::uint64_t liveRevision_ = 0;
    std::shared_ptr<Samples> liveSamples_;
};

}  // namespace kestrune
