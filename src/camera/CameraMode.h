// CameraMode: the camera modes, numbered as the lines of the "Camera View" list.
#pragma once

namespace kestrune {

// The camera modes: the line numbers of the "Camera View" list, 0 when no
// line is selected (which looks through the free camera).
inline constexpr int kNoCameraLine = 0;
inline constexpr int kFreeCamera = 1;
inline constexpr int kFollowRoot = 2;
inline constexpr int kFollowMidBox = 3;
inline constexpr int kFollowCurve = 4;
inline constexpr int kRotationRoot = 5;
inline constexpr int kRotationMidBox = 6;
inline constexpr int kRotationCurve = 7;

inline bool isFollowMode(int mode) { return mode >= kFollowRoot && mode <= kFollowCurve; }
inline bool isRotationMode(int mode) { return mode >= kRotationRoot && mode <= kRotationCurve; }
inline bool targetsBoxCentre(int mode) { return mode == kFollowMidBox || mode == kRotationMidBox; }
inline bool targetsCurve(int mode) { return mode == kFollowCurve || mode == kRotationCurve; }

}  // namespace kestrune
