#pragma once

// The camera modes: the line numbers of the "Camera View" list, 0 when no
// line is selected (which looks through the free camera).
enum CameraMode : int {
    kNoCameraLine = 0,
    kFreeCamera = 1,
    kFollowRoot = 2,
    kFollowMidBox = 3,
    kFollowCurve = 4,
    kRotationRoot = 5,
    kRotationMidBox = 6,
    kRotationCurve = 7,
};

inline bool isFollowMode(int mode) { return mode >= kFollowRoot && mode <= kFollowCurve; }
inline bool isRotationMode(int mode) { return mode >= kRotationRoot && mode <= kRotationCurve; }
inline bool targetsBoxCentre(int mode) { return mode == kFollowMidBox || mode == kRotationMidBox; }
