#include "path/ControlPoint.h"

ControlPoint::ControlPoint(int kind, double x, double y, double z, double size, int name)
    : size(size), name(name), kind(kind), position(x, y, z) {}

double ControlPoint::getX() const { return position.x; }
double ControlPoint::getY() const { return position.y; }
double ControlPoint::getZ() const { return position.z; }
Vector3 ControlPoint::getPosition() const { return position; }
int ControlPoint::getName() const { return name; }

void ControlPoint::setSize(double s) { size = s; }
void ControlPoint::setPosition(double x, double y, double z) { position.set(x, y, z); }
