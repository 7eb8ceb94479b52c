#include "scene/GSceneWindow.h"

#include "scene/DisplayName.h"

#include <FL/Fl_Value_Slider.H>

#include <cstdio>

// A drag in progress is finished first: its step is made at the release.
bool GSceneWindow::undo() {
    if (pointPressed || !history->undo()) return false;
    historyMoved();
    return true;
}

bool GSceneWindow::redo() {
    if (pointPressed || !history->redo()) return false;
    historyMoved();
    return true;
}

// The "# Control Pts:" setting goes back with the path it sampled.
void GSceneWindow::historyMoved() {
    numControlPoints = history->pointSetting();
    editChanged();
    damage(1);
}

bool GSceneWindow::settleUnsavedEdits(const std::string& beforeWhat) {
    if (!hasUnsavedEdits()) return true;
    const std::string question = quotedName(figure.fileName) +
                                 " has edits that are not saved.\nSave them before " + beforeWhat + "?";
    switch (dialogs.askAboutUnsavedEdits(question)) {
    case UnsavedEditsChoice::Save:
        saveBVHFile();
        // A save that failed has told why; the edits stay.
        return !hasUnsavedEdits();
    case UnsavedEditsChoice::Discard:
        return true;
    case UnsavedEditsChoice::Cancel:
        break;
    }
    return false;
}

std::string GSceneWindow::statusText() const {
    if (!figure.root) return "No clip loaded";
    const int frame = currentFrame();
    char text[96];
    std::snprintf(text, sizeof text, "Frame %d of %d  (%.3f s)", frame, figure.numFrames,
                  frame * figure.frameTime);
    std::string status = text;
    for (const std::string& warning : loadWarnings) status += "    " + warning;
    return status;
}

// The path of another step's size: the points are made anew, as a load
// makes them.
void GSceneWindow::replacePathPoints(const std::vector<Vector3>& positions) {
    clearControlPoints();
    for (const Vector3& p : positions) addControlPoint(p);
}

// Back to the points the load or the last rebuild sampled, re-laid: with no
// save since, the motion drawn then, bit for bit. One step of the history.
void GSceneWindow::resetPath() {
    const std::vector<Vector3> sampled = history->sampledPoints();
    if (pointPressed || sampled.empty()) return;
    if (pathEdit.numPoints() != static_cast<int>(sampled.size())) {
        replacePathPoints(sampled);
    } else {
        for (int i = 0; i < pathEdit.numPoints(); ++i)
            pathEdit.point(i).setPosition(sampled[i].x, sampled[i].y, sampled[i].z);
    }
    pathEdit.applyToFigure();
    recordEdit();
    damage(1);
}

void GSceneWindow::recordEdit() {
    if (history->recordEdit()) editChanged();
}

void GSceneWindow::editChanged() {
    if (editListener) editListener();
}
