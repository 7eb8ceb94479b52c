#pragma once

#include "geometry/Vector3.h"

// A pickable marker in the scene: a path control point drawn as a cube, or
// the light marker drawn as a sphere.
class ControlPoint {
public:
    enum Kind { PathPoint = 0, LightPoint = 2 };

    ControlPoint(int kind, double x, double y, double z, double size, int name);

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
