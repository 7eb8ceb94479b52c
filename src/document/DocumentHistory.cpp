// The document's undo, redo, reset path, unsaved-edits question and status text.
#include "document/Document.h"

#include "document/DisplayName.h"

#include <cstdio>

namespace kestrune {

bool Document::undo() {
    if (!history_->undo()) return false;
    historyMoved();
    return true;
}

bool Document::redo() {
    if (!history_->redo()) return false;
    historyMoved();
    return true;
}

// The "# Control Pts:" setting goes back with the path it sampled.
void Document::historyMoved() {
    numControlPoints_ = history_->pointSetting();
    editChanged();
}

bool Document::settleUnsavedEdits(const std::string& beforeWhat) {
    if (!hasUnsavedEdits()) return true;
    const std::string question = quotedName(figure_.fileName) +
                                 " has edits that are not saved.\nSave them before " + beforeWhat + "?";
    switch (dialogs_.askAboutUnsavedEdits(question)) {
    case UnsavedEditsChoice::Save:
        save();
        // A save that failed has told why; the edits stay.
        return !hasUnsavedEdits();
    case UnsavedEditsChoice::Discard:
        return true;
    case UnsavedEditsChoice::Cancel:
        break;
    }
    return false;
}

std::string Document::statusText() const {
    if (!figure_.root) return "No clip loaded";
    const int frame = currentFrame_;
    char text[96];
    std::snprintf(text, sizeof text, "Frame %d of %d  (%.3f s)", frame, figure_.numFrames,
                  frame * figure_.frameTime);
    std::string status = text;
    if (marks_.any()) {
        const FrameMarks::Range range = markedRange();
        std::snprintf(text, sizeof text, "    Range %d to %d (%d frames)", range.first, range.last, range.count());
        status += text;
    }
    for (const std::string& warning : loadWarnings_) status += "    " + warning;
    return status;
}

// The path of another step's size: the points are made anew, as a load
// makes them.
void Document::replacePathPoints(const std::vector<Vector3>& positions) {
    clearControlPoints();
    for (const Vector3& p : positions) addControlPoint(p);
}

// Back to the points the load or the last rebuild sampled, re-laid: with no
// save since, the motion drawn then, bit for bit. One step of the history.
bool Document::resetPath() {
    const std::vector<Vector3> sampled = history_->sampledPoints();
    if (sampled.empty()) return false;
    pathEdit_.frameSpacing = history_->sampledSpacing();
    pathEdit_.pathTurn = 0.0;
    pathEdit_.followsRoute = false;
    if (pathEdit_.numPoints() != static_cast<int>(sampled.size())) {
        replacePathPoints(sampled);
    } else {
        for (int i = 0; i < pathEdit_.numPoints(); ++i)
            pathEdit_.point(i).setPosition(sampled[i].x, sampled[i].y, sampled[i].z);
    }
    pathEdit_.applyToFigure();
    recordEdit();
    return true;
}

void Document::recordEdit() {
    if (history_->recordEdit()) editChanged();
}

void Document::editChanged() {
    if (editListener_) editListener_();
}

}  // namespace kestrune
