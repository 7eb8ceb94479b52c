// ControlPoint's constructor and its position, name and size accessors.
#include "path/ControlPoint.h"

namespace kestrune {

ControlPoint::ControlPoint(int pointKind, double x, double y, double z, double pointSize, int pickName)
    : size(pointSize), name(pickName), kind(pointKind), position(x, y, z) {}

double ControlPoint::getX() const { return position.x; }
double ControlPoint::getY() const { return position.y; }
double ControlPoint::getZ() const { return position.z; }
// Returned by value, so changing the result does not move the marker.
Vector3 ControlPoint::getPosition() const { return position; }
int ControlPoint::getName() const { return name; }

void ControlPoint::setSize(double s) { size = s; }
// PathEdit keeps pointers to its points, so a move shows when it next reads them; its phantom ends
// wait for the next prepareWalk.
void ControlPoint::setPosition(double x, double y, double z) { position.set(x, y, z); }

}  // namespace kestrune
