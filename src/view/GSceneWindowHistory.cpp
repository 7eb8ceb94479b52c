// The scene view's undo, redo, unsaved-edits question, status text and recording of edits.
#include "view/GSceneWindow.h"

namespace kestrune {

bool GSceneWindow::undo() {
    if (pointPressed_ || !document_.undo()) return false;
    damage(1);
    return true;
}

bool GSceneWindow::redo() {
    if (pointPressed_ || !document_.redo()) return false;
    damage(1);
    return true;
}

void GSceneWindow::resetPath() {
    if (!pointPressed_ && document_.resetPath()) damage(1);
}

}  // namespace kestrune
