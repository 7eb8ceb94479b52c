// Vector3: the three-double value type of every point, offset and track, with its math.
#pragma once

namespace kestrune {

// Three contiguous doubles with value semantics: every point, offset,
// direction and per-frame track entry of the program.
class Vector3 {
public:
    Vector3() = default;
    Vector3(double xValue, double yValue, double zValue) : x(xValue), y(yValue), z(zValue) {}
    Vector3(const Vector3& v) = default;
    Vector3& operator=(const Vector3& v);
    virtual ~Vector3() = default;

    virtual bool equals(const Vector3& v) const;
    virtual bool greaterThan(const Vector3& v) const;
    virtual bool notEquals(const Vector3& v) const;
    virtual bool lessThan(const Vector3& v) const;
    virtual double dot(const Vector3& v) const;
    virtual Vector3 scaled(const double& s) const;
    virtual Vector3 minus(const Vector3& v) const;
    virtual Vector3 negated() const;
    virtual Vector3 plus(const Vector3& v) const;
    virtual double deltaX(const Vector3& v) const;
    virtual double deltaY(const Vector3& v) const;
    virtual double deltaZ(const Vector3& v) const;
    virtual double getX() const;
    virtual double getY() const;
    virtual double getZ() const;
    virtual const double* asArray() const;
    virtual void setFromArray(const double* a);
    virtual void set(const double& nx, const double& ny, const double& nz);
    virtual void addX(const double& d);
    virtual void addY(const double& d);
    virtual void addZ(const double& d);

    void setX(double d) { x = d; }
    void setY(double d) { y = d; }
    void setZ(double d) { z = d; }
    void setMidpoint(const Vector3& a, const Vector3& b);
    double length() const;
    double angle(const Vector3& v) const;
    // The two operations on the current OpenGL matrix, defined with the
    // drawing code.
    void glTranslate() const;
    void glRotateZToward() const;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

}  // namespace kestrune
