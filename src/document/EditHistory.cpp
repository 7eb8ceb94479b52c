// The steps, references and samples kept aside, and going to a step by re-laying the motion.
#include "document/EditHistory.h"

#include "path/ControlPoint.h"
#include "path/PathEdit.h"

#include <algorithm>
#include <set>
#include <utility>

namespace kestrune {

// Root samples of one reference. While the reference's samples are the
// figure's own, these vectors are empty: every sample exists once.
struct EditHistory::Samples {
    // Filled while another reference's samples are in the figure; bringSamples swaps them back in.
    RootSamples aside;
};

// What a store pass measured: the samples and the curve it ran on.
struct EditHistory::Reference {
    // A rebuild makes a new reference on the same samples; a save starts new samples. Several
    // references may therefore share one object.
    std::shared_ptr<Samples> samples;
    std::vector<Vector3> points;
    // Where the last load or rebuild sampled the points, and their frame
    // spacing (a save keeps them).
    std::vector<Vector3> sampled;
    int sampledSpacing = 0;
    int frameSpacing = 0;
    int pointSetting = 0;
};

namespace {
// The comparison is exact, so even the smallest move makes a step of its own.
bool samePoint(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Passing both ends makes std::equal compare the lengths too, so paths of different counts differ.
bool samePoints(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), samePoint);
}

// Capacity rather than size, because that is the memory the vector really holds.
std::size_t bytesOf(const std::vector<Vector3>& v) { return v.capacity() * sizeof(Vector3); }
}  // namespace

// The replacer is called when a step has another number of points than the path, since this class
// can only move points that exist.
EditHistory::EditHistory(BVHFigure& figure, PathEdit& path, ControlPoint& light, PointsReplacer replace)
    : figure_(figure), path_(path), light_(light), replace_(std::move(replace)) {}

EditHistory::~EditHistory() = default;

// Call it once the new clip's path has been stored, because the current path becomes the first
// reference. That first step counts as saved. Without a root the list stays empty, which the
// recording methods and markSaved test for before using steps_[current_].
void EditHistory::startClip(int pointSetting) {
    steps_.clear();
    current_ = 0;
    liveReference_.reset();
    liveSamples_.reset();
    if (!figure_.root) return;
    liveSamples_ = std::make_shared<Samples>();
    setLiveReference(newReference(liveSamples_, pointSetting));
    steps_.push_back({capture(), liveReference_, nextSerial_});
    savedSerial_ = nextSerial_++;
}

bool EditHistory::recordEdit() {
    if (steps_.empty()) return false;
    // The path was rebuilt and stored: a new reference.
    if (path_.referenceRevision() != liveRevision_) return recordRebuild(liveReference_->pointSetting);
    // A state equal to the current step is not recorded, so the steps ahead stay open to redo.
    State state = capture();
    if (sameState(state, steps_[current_].state)) return false;
    push(std::move(state), liveReference_);
    return true;
}

bool EditHistory::recordRebuild(int pointSetting) {
    if (steps_.empty()) return false;
    // The root samples are still the figure's own after a rebuild, so the new reference shares
    // them instead of starting another set.
    std::shared_ptr<const Reference> reference = newReference(liveSamples_, pointSetting);
    State state = capture();
    const Reference& live = *liveReference_;
    if (sameState(state, steps_[current_].state) && samePoints(reference->points, live.points) &&
        reference->frameSpacing == live.frameSpacing && reference->pointSetting == live.pointSetting)
        return false;
    // Passed as a copy because the next line moves the pointer into the step.
    setLiveReference(reference);
    push(std::move(state), std::move(reference));
    return true;
}

int EditHistory::pointSetting() const { return liveReference_ ? liveReference_->pointSetting : 0; }

const std::vector<Vector3>& EditHistory::sampledPoints() const {
    static const std::vector<Vector3> none;
    return liveReference_ ? liveReference_->sampled : none;
}

int EditHistory::sampledSpacing() const { return liveReference_ ? liveReference_->sampledSpacing : 0; }

// Document calls this before the writer runs and hands the result to markSaved. The copy is made
// only when another step still rests on the live samples; otherwise it returns empty vectors.
RootSamples EditHistory::samplesBeforeSave() const {
    if (!figure_.root || !samplesNeededElsewhere()) return {};
    return {figure_.root->data.positions, figure_.root->data.rotations};
}

void EditHistory::markSaved(RootSamples before) {
    if (steps_.empty()) return;
    // The samples from before the save go into the old object, where the other steps' references
    // find them. The new object stays empty because its samples are now the figure's own.
    liveSamples_->aside = std::move(before);
    liveSamples_ = std::make_shared<Samples>();
    // Passing the old reference carries over its sampled points and spacing, so resetting the path
    // after a save still returns to the load or last rebuild.
    setLiveReference(newReference(liveSamples_, liveReference_->pointSetting, liveReference_.get()));
    steps_[current_].reference = liveReference_;
    // Measured against the saved motion, the path is no longer turned.
    steps_[current_].state = capture();
    // The serial is shared with neighbouring steps that only moved the light, so they count as
    // saved too.
    savedSerial_ = steps_[current_].motionSerial;
    trim();
}

bool EditHistory::undo() {
    if (!canUndo()) return false;
    goTo(current_ - 1);
    return true;
}

bool EditHistory::redo() {
    if (!canRedo()) return false;
    goTo(current_ + 1);
    return true;
}

// Going back to the saved step clears the unsaved state, since the serial belongs to the step and
// not to the number of edits made.
bool EditHistory::hasUnsavedEdits() const {
    return !steps_.empty() && steps_[current_].motionSerial != savedSerial_;
}

std::size_t EditHistory::bytesHeld() const {
    std::size_t bytes = steps_.capacity() * sizeof(Step);
    std::set<const Reference*> references;
    for (const Step& step : steps_) {
        // Switches are counted as one bit each, rounded up to whole bytes: 9 of them take (9 + 7)
        // / 8 = 2.
        bytes += bytesOf(step.state.points) + (step.state.switches.capacity() + 7) / 8;
        if (references.insert(step.reference.get()).second)
            bytes += sizeof(Reference) + bytesOf(step.reference->points) + bytesOf(step.reference->sampled);
    }
    return bytes + samplesAside();
}

EditHistory::State EditHistory::capture() const {
    State state;
    state.points.reserve(path_.numPoints());
    for (int i = 0; i < path_.numPoints(); ++i) state.points.push_back(path_.point(i).getPosition());
    state.light = light_.getPosition();
    // The values are stored in the order of kUndoableSwitches, and goTo writes them back by the
    // same index.
    for (SwitchFlag flag : kUndoableSwitches) state.switches.push_back(flag(figure_, path_));
    state.frameSpacing = path_.frameSpacing;
    state.pathTurn = path_.pathTurn;
    state.followsRoute = path_.followsRoute;
    return state;
}

bool EditHistory::sameState(const State& a, const State& b) {
    return sameMotionState(a, b) && samePoint(a.light, b.light);
}

bool EditHistory::sameMotionState(const State& a, const State& b) {
    return samePoints(a.points, b.points) && a.switches == b.switches && a.frameSpacing == b.frameSpacing &&
           a.pathTurn == b.pathTurn && a.followsRoute == b.followsRoute;
}

// Reads the path as it stands, so the store pass must come first. Without sampledBy the current
// points and spacing also become the ones a path reset returns to.
std::shared_ptr<const EditHistory::Reference> EditHistory::newReference(std::shared_ptr<Samples> samples,
                                                                       int pointSetting,
                                                                       const Reference* sampledBy) const {
    auto reference = std::make_shared<Reference>();
    reference->samples = std::move(samples);
    reference->points = capture().points;
    reference->frameSpacing = path_.frameSpacing;
    reference->sampled = sampledBy ? sampledBy->sampled : reference->points;
    reference->sampledSpacing = sampledBy ? sampledBy->sampledSpacing : reference->frameSpacing;
    reference->pointSetting = pointSetting;
    return reference;
}

// A step that only moves the light draws the motion of the step before it:
// it shares that step's motion serial, so it leaves the saved state alone.
void EditHistory::push(State state, std::shared_ptr<const Reference> reference) {
    const Step& before = steps_[current_];
    const bool sameMotion = reference == before.reference && sameMotionState(state, before.state);
    // Settled before the list changes, because before refers into steps_ and the push may move its
    // storage.
    const std::uint64_t motionSerial = sameMotion ? before.motionSerial : nextSerial_++;
    // Drops the steps ahead, which can no longer be redone: with 5 steps and current 2, three stay
    // and the new one becomes index 3.
    steps_.resize(current_ + 1);
    steps_.push_back({std::move(state), std::move(reference), motionSerial});
    current_ = steps_.size() - 1;
    trim();
}

// The switches go first: the re-lay may read them.
void EditHistory::goTo(std::size_t index) {
    const Step& step = steps_[index];
    for (std::size_t i = 0; i < std::size(kUndoableSwitches); ++i)
        kUndoableSwitches[i](figure_, path_) = step.state.switches[i];
    if (step.reference != liveReference_) layReference(step.reference);
    // Laying a reference leaves the reference's own spacing and points in the path, so the step's
    // values must be set after it and before the motion is applied.
    path_.frameSpacing = step.state.frameSpacing;
    path_.pathTurn = step.state.pathTurn;
    path_.followsRoute = step.state.followsRoute;
    setPoints(step.state.points);
    light_.setPosition(step.state.light.x, step.state.light.y, step.state.light.z);
    path_.applyToFigure();
    current_ = index;
}

// The store pass on the reference's own samples and curve gives the tracks
// it gave when the reference was made, bit for bit.
void EditHistory::layReference(const std::shared_ptr<const Reference>& reference) {
    // Samples, points and spacing must all be in place before the store pass measures them. The
    // reference is made live last so that the revision noted is the one after the pass; otherwise
    // the next recordEdit would take the pass for a rebuild.
    bringSamples(reference->samples);
    setPoints(reference->points);
    path_.frameSpacing = reference->frameSpacing;
    path_.storeFigureOffsets();
    setLiveReference(reference);
}

void EditHistory::setLiveReference(std::shared_ptr<const Reference> reference) {
    liveReference_ = std::move(reference);
    liveRevision_ = path_.referenceRevision();
}

void EditHistory::bringSamples(const std::shared_ptr<Samples>& samples) {
    if (samples == liveSamples_ || !figure_.root) return;
    DataContainer& data = figure_.root->data;
    // The first pair of swaps parks the figure's samples in the old object and leaves the figure
    // empty; the second brings in the wanted ones and leaves their object empty. No sample is
    // copied, and the order keeps each set in one place.
    std::swap(liveSamples_->aside.positions, data.positions);
    std::swap(liveSamples_->aside.rotations, data.rotations);
    std::swap(samples->aside.positions, data.positions);
    std::swap(samples->aside.rotations, data.rotations);
    liveSamples_ = samples;
    path_.rebaseFootPlants();
}

void EditHistory::setPoints(const std::vector<Vector3>& positions) {
    // Another count needs new points, which the replacer makes; an equal count keeps the points
    // and only moves them.
    if (path_.numPoints() != static_cast<int>(positions.size())) {
        replace_(positions);
        return;
    }
    for (int i = 0; i < path_.numPoints(); ++i) {
        const Vector3& p = positions[i];
        path_.point(i).setPosition(p.x, p.y, p.z);
    }
}

bool EditHistory::samplesNeededElsewhere() const {
    // The current step is left out because markSaved gives it a new reference anyway.
    for (std::size_t i = 0; i < steps_.size(); ++i)
        if (i != current_ && steps_[i].reference->samples == liveSamples_) return true;
    return false;
}

std::size_t EditHistory::samplesAside() const {
    std::set<const Samples*> seen;
    std::size_t bytes = 0;
    for (const Step& step : steps_) {
        const Samples* samples = step.reference->samples.get();
        // Samples shared by several steps are counted once. Those of the live reference add
        // nothing, as their vectors are in the figure.
        if (seen.insert(samples).second)
            bytes += bytesOf(samples->aside.positions) + bytesOf(samples->aside.rotations);
    }
    return bytes;
}

// Drops the oldest steps, never the current one, while there are too many
// or the samples kept for them take too much room.
void EditHistory::trim() {
    // Counted first and erased in one go. If the limit were 100, 103 steps with current 102 would
    // drop 3 and leave current at 99.
    std::size_t drop = 0;
    while (drop < current_ && steps_.size() - drop > kMaxSteps) ++drop;
    if (drop > 0) steps_.erase(steps_.begin(), steps_.begin() + drop);
    current_ -= drop;
    // The total is taken again after each erase, since a set of samples stops counting only when
    // the last step using it goes. The loop ends at the current step even if the total is still
    // above the limit.
    while (current_ > 0 && samplesAside() > kMaxSamplesAside) {
        steps_.erase(steps_.begin());
        --current_;
    }
}

}  // namespace kestrune
