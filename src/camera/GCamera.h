// GCamera: a look-at camera whose eye is held in spherical coordinates about the origin.
#pragma once

#include "math/Vector3.h"

namespace kestrune {

// Look-at camera whose eye is held in spherical coordinates (radius, and
// elevation and azimuth in degrees) about a pivot (the world origin unless
// set), with a separate look-at centre and up vector.
class GCamera {
public:
    GCamera();
    virtual bool zoom(double delta);
    virtual bool zoomOut();
    virtual void setRadius(double r);
    virtual void setElevation(double degrees);
    virtual void setAzimuth(double degrees);
    virtual double elevation() const;
    virtual double azimuth() const;
    virtual double radius() const;
    virtual double* centre();
    virtual void setEye(double x, double y, double z);
    virtual bool increaseAzimuth();
    virtual bool decreaseAzimuth();
    virtual bool increaseElevation();
    virtual bool decreaseElevation();
    virtual void setCentre(double x, double y, double z);
    virtual void setUp(double x, double y, double z);
    virtual void applyView() const;
    virtual double eyeX() const;
    virtual double eyeY() const;
    virtual double eyeZ() const;
    virtual ~GCamera() = default;

    void recomputeEye();
    // zoom never brings the eye nearer than this to the origin (2 at start).
    void setNearestRadius(double r) { nearestRadius_ = r; }
    // The point the eye turns about; the eye is recomputed.
    void setPivot(const Vector3& pivot);
    const Vector3& pivot() const { return pivot_; }

private:
    double up_[3] = {0, 1, 0};
    double radius_ = 8;
    double elevation_ = 15;
    double azimuth_ = 25;
    double eye_[3] = {0, 0, 0};
    double centre_[3] = {0, 3, 0};
    double nearestRadius_ = 2;
    Vector3 pivot_;
};

}  // namespace kestrune
