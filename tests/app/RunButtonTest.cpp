// The Run button's rate, frames by the clock, skipping and wrapping, and its scheduled wake-ups.
#include "app/RunButton.h"

#include <FL/Fl.H>
#include <FL/Fl_Value_Slider.H>
#include <gtest/gtest.h>

#include <cstdint>

using namespace kestrune;

namespace {

// A frame slider as the main window builds it, with a fake millisecond clock.
class RunButtonTick : public ::testing::Test {
protected:
    // Bounds of 0 and 100 make 101 frames, both ends included, which matters wherever playback
    // wraps.
    RunButtonTick() {
        slider.bounds(0, 100);
        slider.step(1);
        slider.callback(countCallback, &callbackData);
        button.setSlider(&slider);
    }

    // Keeps the widget and user data it was given, so a test can tell that the button runs the
    // slider's callback with the slider's own arguments.
    static void countCallback(Fl_Widget* widget, void* data) {
        auto* self = static_cast<CallbackData*>(data);
        ++self->calls;
        self->widget = widget;
        self->data = data;
    }

    // The clock is set first, because playback counts from the time it reads on starting. Setting
    // the value does not run the button's callback, so syncSchedule has to follow for the button
    // to notice that it was switched on.
    void startAt(std::int64_t ms, double framesPerSecond = 30) {
        now = ms;
        button.setFrameTime(1.0 / framesPerSecond);
        button.value(1);
        button.syncSchedule();
    }

    // Calls the timeout's function directly, as FLTK would when the time is up. No test here runs
    // the event loop, so frames move only through these calls.
    void tickAt(std::int64_t ms) {
        now = ms;
        RunButton::tick(&button);
    }

    // FLTK matches both the function and its argument, so this finds this button's timeout and not
    // another's.
    bool scheduled() { return Fl::has_timeout(RunButton::tick, &button) != 0; }

    struct CallbackData {
        int calls = 0;
        Fl_Widget* widget = nullptr;
        void* data = nullptr;
    } callbackData;
    // The button's clock reads this through the lambda below, so time stands still until a test
    // sets it.
    std::int64_t now = 0;
    Fl_Value_Slider slider{0, 0, 200, 20};
    RunButton button{0, 0, 80, 25, "Run", [this] { return now; }};
};

TEST(RunButton, StartsOffWithUnitStepAtThirtyFramesPerSecond) {
    RunButton button(0, 0, 80, 25, "Run");
    EXPECT_EQ(button.value(), 0);
    EXPECT_EQ(button.frameStep(), 1.0);
    EXPECT_NEAR(button.frameRate(), 30.0, 1e-3);  // 0.033333 s
}

TEST(RunButton, FrameTimeGivesTheRateUpToAFramePerMillisecond) {
    // The first four rows are plain reciprocals, such as 1 / 0.0083333 = 120.0005. A frame time of
    // 0.0005 s would give 2000 and is held at 1000, and zero or negative times get that same limit
    // instead of a division by zero or a negative rate.
    const struct {
        double seconds;
        double rate;
    } cases[] = {{1.0 / 120, 120}, {0.1, 10}, {1.0, 1}, {0.0083333, 120.0005},
                 {0.0005, 1000},   {0.0, 1000}, {-1.0, 1000}};
    RunButton button(0, 0, 80, 25, "Run");
    for (const auto& c : cases) {
        button.setFrameTime(c.seconds);
        EXPECT_NEAR(button.frameRate(), c.rate, 1e-3) << c.seconds;
    }
}

// The frame shown is floor(elapsed seconds x rate) after the start, whenever
// the tick comes: late ticks skip frames instead of slowing the clip down.
TEST_F(RunButtonTick, ShowsTheFrameTheClockHasReached) {
    // At 120 frames a second, 8 ms make 0.96 frames and still show frame 0, while 9 ms make 1.08
    // and show frame 1. The row of 10 a second after 100 ms lands exactly on a frame, which counts
    // as reached.
    const struct {
        double rate;
        std::int64_t elapsed;
        double frame;
    } cases[] = {{120, 8, 0},   {120, 9, 1},   {120, 17, 2},     {120, 800, 96},
                 {120, 500, 60}, {30, 33, 0},  {30, 34, 1},      {30, 1000, 30},
                 {10, 99, 0},   {10, 100, 1}, {1000, 37, 37}};
    for (const auto& c : cases) {
        // Switching off and syncing ends the run of the row before, so startAt begins a fresh one
        // from frame 0.
        button.value(0);
        button.syncSchedule();
        slider.value(0);
        startAt(5000, c.rate);
        tickAt(5000 + c.elapsed);
        EXPECT_EQ(slider.value(), c.frame) << c.rate << " fps after " << c.elapsed << " ms";
    }
}

TEST_F(RunButtonTick, FiresTheSliderCallbackOnlyWhenTheFrameChanges) {
    // At 30 frames a second, frame 1 is due at 33.3 ms. The tick at 20 comes too early, the one at
    // 40 shows it, and the one at 50 finds the same frame, so there is one call in all.
    startAt(0);
    tickAt(20);
    EXPECT_EQ(callbackData.calls, 0);
    tickAt(40);
    tickAt(50);
    EXPECT_EQ(callbackData.calls, 1);
    EXPECT_EQ(callbackData.widget, &slider);
    EXPECT_EQ(callbackData.data, &callbackData);
}

TEST_F(RunButtonTick, PlaysTheLastFrameThenWrapsToTheFirst) {
    slider.bounds(0, 99);
    slider.value(98);
    startAt(0);
    tickAt(34);
    EXPECT_EQ(slider.value(), 99);
    // 67 ms make 2.01 frames, so 98 + 2 = 100 is one past the end and comes round to 0.
    tickAt(67);
    EXPECT_EQ(slider.value(), 0);
    // Ten frames at 10 fps: 2.5 s later the clip has gone round twice.
    slider.bounds(0, 9);
    slider.value(0);
    startAt(1000, 10);
    // Counting starts again at 1000 ms: 2.5 s at 10 a second are 25 frames, and 25 modulo 10
    // leaves frame 5.
    tickAt(3500);
    EXPECT_EQ(slider.value(), 5);
}

TEST_F(RunButtonTick, NothingHappensOrIsScheduledWhileOff) {
    button.syncSchedule();
    EXPECT_FALSE(scheduled());
    // A tick that arrives while the button is off must neither move the slider nor schedule a
    // further one.
    tickAt(10000);
    EXPECT_EQ(slider.value(), 0);
    EXPECT_EQ(callbackData.calls, 0);
    EXPECT_FALSE(scheduled());
}

TEST_F(RunButtonTick, WakesWhenTheNextFrameIsDue) {
    startAt(0, 120);
    EXPECT_TRUE(scheduled());
    // Frame 1 is due at 8.33 ms and the wait is rounded up. Waking after 8 ms would find frame 0
    // still showing and need another wake-up.
    EXPECT_EQ(button.millisecondsUntilDue(), 9);
    tickAt(9);
    EXPECT_EQ(button.millisecondsUntilDue(), 8);  // frame 2 at 16.7 ms
    now = 30;  // late: frame 4 comes at 33.3 ms whatever was shown
    EXPECT_EQ(button.millisecondsUntilDue(), 4);

    button.value(0);
    button.syncSchedule();
    EXPECT_FALSE(scheduled());
}

TEST_F(RunButtonTick, NewFrameTimeChangesTheSpeedAtOnceFromTheFrameShown) {
    startAt(0);
    tickAt(100);
    EXPECT_EQ(slider.value(), 3);
    // The frame shown is 3, since no tick has come since 100 ms. The new rate counts from frame 3
    // at 150 ms, so at ten a second frame 4 is due at 250 ms, not at a time worked out from the
    // old start.
    now = 150;
    button.setFrameTime(0.1);
    tickAt(249);
    EXPECT_EQ(slider.value(), 3);
    tickAt(250);
    EXPECT_EQ(slider.value(), 4);
}

TEST_F(RunButtonTick, PlaybackContinuesFromAFrameSetFromOutside) {
    startAt(0);
    tickAt(100);
    slider.value(40);  // dragged, or a load put it back
    // This tick finds the slider away from the frame that playback last showed, and counts on from
    // 40 at 110 ms. The next frame is then due 33.3 ms later, at 143.3 ms.
    tickAt(110);
    EXPECT_EQ(slider.value(), 40);
    tickAt(144);
    EXPECT_EQ(slider.value(), 41);
}

TEST_F(RunButtonTick, SwitchingOnAgainStartsTheClockAfresh) {
    startAt(0);
    tickAt(100);
    button.value(0);
    button.syncSchedule();
    // The 4.9 s spent switched off do not count: playback goes on from frame 3 at 5000 ms, and 34
    // ms later it has gone 1.02 frames.
    startAt(5000);
    tickAt(5020);
    EXPECT_EQ(slider.value(), 3);
    tickAt(5034);
    EXPECT_EQ(slider.value(), 4);
}

TEST(RunButton, DestructorRemovesThePendingTimeout) {
    Fl_Value_Slider slider(0, 0, 200, 20);
    auto* button = new RunButton(0, 0, 80, 25, "Run");
    button->setSlider(&slider);
    button->value(1);
    button->syncSchedule();
    ASSERT_TRUE(Fl::has_timeout(RunButton::tick, button));
    // The address is kept only to look up the timeout after the button is gone. A timeout left
    // behind would call tick with a deleted button.
    void* const key = button;
    delete button;
    EXPECT_FALSE(Fl::has_timeout(RunButton::tick, key));
}

}  // namespace

// With marks, playback stays within them: a start outside begins at the near
// end, and the clock's frames wrap from the out mark to the in mark.
TEST_F(RunButtonTick, LoopsWithinTheRangeForwardsAndBackwards) {
    // The range holds 11 frames, so 11 steps, due after 367 ms, lead back to the start. Forwards
    // from 20, three steps show 10, 11, 12. Backwards from 5, which lies outside, play begins at
    // 20 and the first step shows 19.
    const struct {
        bool reverse;
        double start;
        std::int64_t elapsed;
        double frame;
    } cases[] = {
        {false, 20, 100, 12},  {false, 5, 0, 10},    {false, 10, 34 * 10, 20}, {false, 10, 1000 * 11 / 30 + 1, 10},
        {false, 80, 34, 11},   {true, 20, 100, 17},  {true, 5, 34, 19},        {true, 10, 34, 20},
        {true, 15, 1000 * 11 / 30 + 1, 15},
    };
    button.setLoopRange(10, 20);
    for (const auto& c : cases) {
        button.value(0);
        button.syncSchedule();
        button.setReverse(c.reverse);
        slider.value(c.start);
        startAt(1000);
        tickAt(1000 + c.elapsed);
        EXPECT_EQ(slider.value(), c.frame) << (c.reverse ? "backwards from " : "from ") << c.start << " after "
                                           << c.elapsed << " ms";
    }
    button.clearLoopRange();
    button.setReverse(true);
    slider.value(1);
    startAt(0);
    // 102 ms make three steps, and without marks the slider's own bounds are the range again: from
    // 1 to 0, 100 and 99.
    tickAt(34 * 3);
    EXPECT_EQ(slider.value(), 99) << "backwards past the first frame is the last";
}

TEST_F(RunButtonTick, TheSpeedScalesTheClipsClock) {
    const struct {
        double speed;
        std::int64_t elapsed;
        // The speed multiplies the rate before rounding down: a quarter of 30 gives 7.5 frames in
        // a second, which shows frame 7. At double speed a frame lasts 16.7 ms, so 16 ms show
        // frame 0 and 17 ms frame 1.
        double frame;
    } cases[] = {{0.25, 1000, 7}, {0.5, 1000, 15}, {1, 1000, 30}, {2, 1000, 60}, {2, 16, 0}, {2, 17, 1}};
    for (const auto& c : cases) {
        button.value(0);
        button.syncSchedule();
        button.setSpeed(c.speed);
        slider.value(0);
        startAt(0, 30);
        tickAt(c.elapsed);
        EXPECT_EQ(slider.value(), c.frame) << c.speed << "x after " << c.elapsed << " ms";
    }
}
