// ControlPoint: a pickable marker, a path control point drawn as a cube or the light as a sphere.
#pragma once

#include "math/Vector3.h"

namespace kestrune {

// A pickable marker in the scene: a path control point drawn as a cube, or
// the light marker drawn as a sphere.
class ControlPoint {
public:
    // The kinds a point may have (its kind is a plain number).
    static constexpr int PathPoint = 0;
    static constexpr int LightPoint = 2;

    ControlPoint(int kind, double x, double y, double z, double size, int name);
    ControlPoint(const ControlPoint&) = default;
    ControlPoint& operator=(const ControlPoint&) = default;
    virtual ~ControlPoint() = default;

    virtual double getX() const;
    virtual double getY() const;
    virtual double getZ() const;
    virtual Vector3 getPosition() const;
    virtual int getName() const;

    int getKind() const { return kind; }
    double getSize() const { return size; }
    void setSize(double s);
    // The light marker's sphere radius, whatever the size (5 at start).
    void setLightRadius(double r) { lightRadius = r; }
    void setPosition(double x, double y, double z);
    bool isSelected() const { return selected; }
    void toggleSelected() { selected = !selected; }
    void setSelected(bool on) { selected = on; }

    void draw(bool shadow) const;

private:
    void drawSphere(bool shadow) const;
    void drawCube(bool shadow) const;

    double size;
    double lightRadius = 5.0;
    bool selected = false;
    int name;
    int kind;
    Vector3 position;
};

// glColor3fv with black in the shadow pass, else with the given colour.
void setDrawColour(bool shadow, const float colour[3]);

}  // namespace kestrune
