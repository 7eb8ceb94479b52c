// Which camera each "Camera View" line looks through, and at what.
#include "camera/CameraMode.h"

#include <gtest/gtest.h>

using namespace kestrune;

// Which camera each "Camera View" line looks through, and at what.
TEST(CameraMode, EveryLineHasItsCameraAndTarget) {
    struct Case {
        int mode;
        bool follow, rotation, boxCentre;
    };
    const Case cases[] = {
        {kNoCameraLine, false, false, false}, {kFreeCamera, false, false, false},
        {kFollowRoot, true, false, false},    {kFollowMidBox, true, false, true},
        {kFollowCurve, true, false, false},   {kRotationRoot, false, true, false},
        {kRotationMidBox, false, true, true}, {kRotationCurve, false, true, false},
        {8, false, false, false},             {-1, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isFollowMode(c.mode), c.follow) << c.mode;
        EXPECT_EQ(isRotationMode(c.mode), c.rotation) << c.mode;
        EXPECT_EQ(targetsBoxCentre(c.mode), c.boxCentre) << c.mode;
    }
}
