// The frame ruler's tick spacing for any clip length, and its frames under the mouse.
#include "app/FrameRuler.h"

#include <FL/Fl_Value_Slider.H>
#include <gtest/gtest.h>

using namespace kestrune;

TEST(FrameRuler, TicksAreOneTwoOrFiveTimesAPowerOfTenAtLeastTheLabelApart) {
    // At 39.9 pixels a frame, ticks one frame apart would miss the 40 asked for, so the step goes
    // up to 2. At 0.5, 40 pixels need 80 frames, and the next allowed step is 100. Zero pixels a
    // frame must still give 1.
    const struct {
        double pixelsPerFrame, minimumPixels;
        long long step;
    } rows[] = {
        {10, 40, 5},        {40, 40, 1},         {39.9, 40, 2},       {20, 40, 2},        {4, 40, 10},
        {1, 40, 50},        {0.5, 40, 100},      {550.0 / 99999, 45, 10000}, {550.0 / 999999, 50, 100000},
        {550.0 / 9, 30, 1}, {0, 40, 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FrameRuler::tickStep(row.pixelsPerFrame, row.minimumPixels), row.step)
            << row.pixelsPerFrame << " px per frame";
}

TEST(FrameRuler, MapsFramesToWhereTheSliderPutsThemAndBack) {
    Fl_Value_Slider slider(95, 0, 605, 20);
    slider.bounds(0, 999);
    FrameRuler ruler(95, 20, 605, 19, &slider);
    EXPECT_EQ(ruler.xOf(0), 95 + 35 + 8);
    EXPECT_EQ(ruler.xOf(999), 95 + 605 - 8);
    // The slider has 605 - 35 - 16 = 554 pixels for 999 frames, about 1.8 frames each, so a frame
    // may come back off by one pixel's worth.
    for (double frame : {0.0, 1.0, 250.0, 998.0, 999.0})
        EXPECT_NEAR(ruler.frameAt(ruler.xOf(frame)), frame, 999.0 / (605 - 35 - 16)) << frame;
}
