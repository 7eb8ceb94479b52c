#include "scene/GSceneWindow.h"

// Placeholder until the file commands land.
void GSceneWindow::readBVHFile() {}
void GSceneWindow::saveBVHFile() {}
void GSceneWindow::saveBVHFileAs() {}
void GSceneWindow::clearControlPoints() {}
void GSceneWindow::addControlPoint(const Vector3&) {}
void GSceneWindow::appendPoint(const ControlPoint&) {}
