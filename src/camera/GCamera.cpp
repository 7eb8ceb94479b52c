// The camera's zoom, azimuth and elevation steps, eye from spherical coordinates about its pivot, and look-at.
#include "camera/GCamera.h"

#include <GL/glu.h>

#include <cmath>

namespace kestrune {

namespace {
// Degrees to radians, with the literal the camera has always used.
constexpr double kDegToRad = 0.01745329251994;
// Only zoomOut() applies this limit; setRadius() takes larger values as they are.
constexpr double kMaxRadius = 100;
constexpr double kAngleStep = 4;
}  // namespace

GCamera::GCamera() { recomputeEye(); }

// Adds delta to the radius and stops at nearestRadius_. With the limit at 2, a radius of 2.1 and a
// delta of -0.2 give 1.9, which is raised to 2 and returns true; the next call returns false and
// changes nothing.
bool GCamera::zoom(double delta) {
    if (!(radius_ > nearestRadius_)) return false;
    radius_ += delta;
    if (radius_ < nearestRadius_) radius_ = nearestRadius_;
    recomputeEye();
    return true;
}

bool GCamera::zoomOut() {
    if (!(radius_ < kMaxRadius)) return false;
    radius_ += 0.2;
    if (radius_ > kMaxRadius) radius_ = kMaxRadius;
    recomputeEye();
    return true;
}

// Stores the radius unchecked and leaves eye_ where it is until something calls recomputeEye().
void GCamera::setRadius(double r) { radius_ = r; }

void GCamera::setElevation(double degrees) {
    elevation_ = degrees;
    recomputeEye();
}

void GCamera::setAzimuth(double degrees) {
    azimuth_ = degrees;
    recomputeEye();
}

double GCamera::elevation() const { return elevation_; }
double GCamera::azimuth() const { return azimuth_; }
double GCamera::radius() const { return radius_; }
// Gives out the camera's own array, so a write through the pointer moves the look-at point.
double* GCamera::centre() { return centre_; }

// Leaves radius, angles and pivot alone, so the next recomputeEye() overwrites this position.
void GCamera::setEye(double x, double y, double z) {
    eye_[0] = x;
    eye_[1] = y;
    eye_[2] = z;
}

bool GCamera::increaseAzimuth() {
    azimuth_ += kAngleStep;
    // Wraps within [0, 360): 356 + 4 gives 360, which becomes 0.
    if (azimuth_ >= 360) azimuth_ -= 360;
    recomputeEye();
    return true;
}

bool GCamera::decreaseAzimuth() {
    azimuth_ -= kAngleStep;
    // The same wrap downwards: 1 - 4 gives -3, which becomes 357.
    if (azimuth_ < 0) azimuth_ += 360;
    recomputeEye();
    return true;
}

bool GCamera::increaseElevation() {
    bool changed = false;
    if (elevation_ < 90) {
        elevation_ += kAngleStep;
        // The last step may be shorter than kAngleStep: from 87 the sum is 91, cut to 90, and the
        // next call returns false.
        if (elevation_ > 90) elevation_ = 90;
        changed = true;
    }
    recomputeEye();
    return changed;
}

bool GCamera::decreaseElevation() {
    bool changed = false;
    if (elevation_ > -90) {
        elevation_ -= kAngleStep;
        if (elevation_ < -90) elevation_ = -90;
        changed = true;
    }
    recomputeEye();
    return changed;
}

void GCamera::setCentre(double x, double y, double z) {
    centre_[0] = x;
    centre_[1] = y;
    centre_[2] = z;
}

void GCamera::setUp(double x, double y, double z) {
    up_[0] = x;
    up_[1] = y;
    up_[2] = z;
}

void GCamera::applyView() const {
    // gluLookAt multiplies the current OpenGL matrix, so the caller has to select and reset that
    // matrix first.
    gluLookAt(eye_[0], eye_[1], eye_[2], centre_[0], centre_[1], centre_[2],
              up_[0], up_[1], up_[2]);
}

double GCamera::eyeX() const { return eye_[0]; }
double GCamera::eyeY() const { return eye_[1]; }
double GCamera::eyeZ() const { return eye_[2]; }

// At azimuth 0 and elevation 0 the eye is radius_ away from the pivot along +z; azimuth 90 takes
// it to +x, and elevation 90 puts it straight above.
void GCamera::recomputeEye() {
    const double e = elevation_ * kDegToRad;
    const double a = azimuth_ * kDegToRad;
    eye_[0] = pivot_.x + std::cos(e) * (std::sin(a) * radius_);
    eye_[1] = pivot_.y + std::sin(e) * radius_;
    eye_[2] = pivot_.z + std::cos(e) * (std::cos(a) * radius_);
}

// The eye keeps its offset from the pivot, but centre_ stays, so a caller that wants to look at
// the pivot must also call setCentre().
void GCamera::setPivot(const Vector3& pivot) {
    pivot_ = pivot;
    recomputeEye();
}

}  // namespace kestrune
