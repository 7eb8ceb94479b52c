// ViewOptions: the picture switches the scene view keeps for itself.
#pragma once

#include "camera/CameraMode.h"

namespace kestrune {

// The switches of the picture that the scene view keeps itself; the figure
// keeps its own three (skeleton, skin, joints), which its drawing reads.
struct ViewOptions {
    bool showActualPath = true;
    bool showBoundBox = false;
    bool showPlants = false;
    bool showOriginal = false;
    // The path coloured by how the edit changed the speed, with ticks at every second.
    bool showSpeed = false;
    bool strobing = false;
    // Figures drawn when strobing, the current one included.
    int numStrobes = 5;
    // Frames between two strobes.
    int strobeFrameDelay = 1;
    // Vertical field of view of every camera, in degrees.
    double fieldOfView = 45.0;
    int cameraMode = kFreeCamera;
};

}  // namespace kestrune
