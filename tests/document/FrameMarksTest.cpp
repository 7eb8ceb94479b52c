// The in and out marks: the range they give within a clip, and marks that cross.
#include "document/FrameMarks.h"

#include <gtest/gtest.h>

using namespace kestrune;

// Marks are optional and resolved against a clip length only when the range is asked for: a
// missing mark gives the clip's end, and one beyond it is held to the last frame, so 500 to 600 in
// 100 frames gives 99 to 99. An empty clip gives 0 to 0.
TEST(FrameMarks, TheRangeRunsFromTheMarksOrTheClipsEnds) {
    const struct {
        std::optional<int> in, out;
        int frames;
        FrameMarks::Range range;
    } rows[] = {
        {{}, {}, 100, {0, 99}},   {10, {}, 100, {10, 99}}, {{}, 40, 100, {0, 40}},
        {10, 40, 100, {10, 40}},  {10, 400, 100, {10, 99}}, {500, 600, 100, {99, 99}},
        {{}, {}, 0, {0, 0}},
    };
    for (const auto& row : rows) {
        FrameMarks marks;
        if (row.in) marks.setIn(*row.in);
        if (row.out) marks.setOut(*row.out);
        EXPECT_EQ(marks.range(row.frames), row.range) << row.in.value_or(-1) << " " << row.out.value_or(-1);
    }
}

TEST(FrameMarks, AMarkSetPastTheOtherTakesItAlong) {
    FrameMarks marks;
    marks.setOut(20);
    marks.setIn(30);
    EXPECT_EQ(marks.out(), 30);
    marks.setOut(5);
    EXPECT_EQ(marks.in(), 5);
    marks.clearIn();
    EXPECT_TRUE(marks.any());
    marks.clearOut();
    EXPECT_FALSE(marks.any());
    // Set together, crossed marks are swapped, whereas setting one past the other drags that one
    // along.
    marks.set(40, 10);
    EXPECT_EQ(marks.range(100), (FrameMarks::Range{10, 40}));
}
