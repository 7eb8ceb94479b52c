// Typed frames: frame numbers, times in seconds, and what is refused.
#include "base/FrameText.h"

#include <gtest/gtest.h>

using namespace kestrune;

// Digits alone are a frame number; with an "s" they are seconds, divided by the frame time and
// rounded to the nearest frame, so 4.5 s at 0.04 is 112.5 and gives 113. Signs, a fraction without
// "s", a time that is not finite and a zero frame time give no frame.
TEST(FrameText, ReadsFrameNumbersAndTimes) {
    const struct {
        const char* text;
        double frameTime;
        std::optional<long long> frame;
    } rows[] = {
        {"120", 0.04, 120},    {" 7 ", 0.04, 7},       {"0", 0.04, 0},      {"4s", 0.04, 100},
        {"4.5 s", 0.04, 113},  {"0.1s", 1.0 / 30, 3},  {"123456789", 0.01, 123456789},
        {"", 0.04, {}},        {"-3", 0.04, {}},       {"+3", 0.04, {}},    {"1.5", 0.04, {}},
        {"12x", 0.04, {}},     {"s", 0.04, {}},        {"2s", 0, {}},       {"-1s", 0.04, {}},
        {"1e400s", 0.04, {}},  {"nans", 0.04, {}},
    };
    for (const auto& row : rows) EXPECT_EQ(frameFromText(row.text, row.frameTime), row.frame) << row.text;
}
