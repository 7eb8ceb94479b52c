#include "app/RunButton.h"

#include <FL/Fl.H>
#include <FL/Fl_Value_Slider.H>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A frame slider as the main window builds it, with a fake millisecond clock.
class RunButtonTick : public ::testing::Test {
protected:
    RunButtonTick() {
        slider.bounds(0, 100);
        slider.step(1);
        slider.callback(countCallback, &callbackData);
        button.setSlider(&slider);
    }

    static void countCallback(Fl_Widget* widget, void* data) {
        auto* self = static_cast<CallbackData*>(data);
        ++self->calls;
        self->widget = widget;
        self->data = data;
    }

    void start() {
        button.value(1);
        button.syncSchedule();
    }

    void tickAt(std::int64_t ms) {
        now = ms;
        RunButton::tick(&button);
    }

    bool scheduled() { return Fl::has_timeout(RunButton::tick, &button) != 0; }

    struct CallbackData {
        int calls = 0;
        Fl_Widget* widget = nullptr;
        void* data = nullptr;
    } callbackData;
    std::int64_t now = 0;
    Fl_Value_Slider slider{0, 0, 200, 20};
    RunButton button{0, 0, 80, 25, "Run", [this] { return now; }};
};

TEST(RunButton, StartsOffWithUnitStepAndTruncatedPeriod) {
    RunButton button(0, 0, 80, 25, "Run");
    EXPECT_EQ(button.value(), 0);
    EXPECT_EQ(button.frameStep(), 1.0);
    EXPECT_EQ(button.delay(), 33);  // 0.033333 s
}

TEST(RunButton, FrameTimeTruncatesToWholeMilliseconds) {
    const struct {
        double seconds;
        int delay;
    } cases[] = {{0.033333, 33}, {1.0 / 30, 33}, {0.1, 100}, {1.0 / 100, 10},
                 {0.0009, 0},    {0.0, 0},       {1.0, 1000}};
    RunButton button(0, 0, 80, 25, "Run");
    for (const auto& c : cases) {
        button.setFrameTime(c.seconds);
        EXPECT_EQ(button.delay(), c.delay) << c.seconds;
    }
}

TEST_F(RunButtonTick, AdvancesOnlyWhenMoreThanThePeriodHasPassed) {
    start();
    tickAt(33);
    EXPECT_EQ(slider.value(), 0);
    EXPECT_EQ(callbackData.calls, 0);
    tickAt(34);
    EXPECT_EQ(slider.value(), 1);
    tickAt(67);
    EXPECT_EQ(slider.value(), 1);
    tickAt(68);
    EXPECT_EQ(slider.value(), 2);
}

TEST_F(RunButtonTick, FiresTheSliderCallbackWithItsUserData) {
    start();
    tickAt(100);
    EXPECT_EQ(callbackData.calls, 1);
    EXPECT_EQ(callbackData.widget, &slider);
    EXPECT_EQ(callbackData.data, &callbackData);
}

TEST_F(RunButtonTick, WrapsToZeroWhenTheNextFrameReachesTheMaximum) {
    start();
    slider.value(98);
    tickAt(100);
    EXPECT_EQ(slider.value(), 99);
    tickAt(200);
    EXPECT_EQ(slider.value(), 0);
    EXPECT_EQ(callbackData.calls, 2);
}

TEST_F(RunButtonTick, AdvancesOneFramePerTickHoweverLate) {
    start();
    tickAt(10000);
    EXPECT_EQ(slider.value(), 1);
    tickAt(10001);
    EXPECT_EQ(slider.value(), 1);
}

TEST_F(RunButtonTick, ZeroPeriodAdvancesAfterOneMillisecond) {
    button.setFrameTime(0.0005);
    start();
    tickAt(50);
    tickAt(50);
    EXPECT_EQ(slider.value(), 1);
    tickAt(51);
    EXPECT_EQ(slider.value(), 2);
}

TEST_F(RunButtonTick, NothingHappensOrIsScheduledWhileOff) {
    button.syncSchedule();
    EXPECT_FALSE(scheduled());
    tickAt(10000);
    EXPECT_EQ(slider.value(), 0);
    EXPECT_EQ(callbackData.calls, 0);
    EXPECT_FALSE(scheduled());
}

TEST_F(RunButtonTick, WakesWhenTheNextFrameIsDue) {
    start();
    EXPECT_TRUE(scheduled());
    tickAt(100);
    EXPECT_EQ(button.millisecondsUntilDue(), 34);
    EXPECT_TRUE(scheduled());
    now = 120;
    EXPECT_EQ(button.millisecondsUntilDue(), 14);

    button.value(0);
    button.syncSchedule();
    EXPECT_FALSE(scheduled());
}

TEST_F(RunButtonTick, NewFrameTimeChangesTheSpeedAtOnce) {
    start();
    tickAt(100);
    button.setFrameTime(0.1);
    now = 150;
    EXPECT_EQ(button.millisecondsUntilDue(), 51);
    tickAt(200);
    EXPECT_EQ(slider.value(), 1);
    tickAt(201);
    EXPECT_EQ(slider.value(), 2);

    button.setFrameTime(0.01);
    tickAt(211);
    EXPECT_EQ(slider.value(), 2);
    tickAt(212);
    EXPECT_EQ(slider.value(), 3);
}

TEST_F(RunButtonTick, PlaybackContinuesFromADraggedFrame) {
    start();
    slider.value(40);
    tickAt(100);
    EXPECT_EQ(slider.value(), 41);
}

TEST(RunButton, DestructorRemovesThePendingTimeout) {
    Fl_Value_Slider slider(0, 0, 200, 20);
    auto* button = new RunButton(0, 0, 80, 25, "Run");
    button->setSlider(&slider);
    button->value(1);
    button->syncSchedule();
    ASSERT_TRUE(Fl::has_timeout(RunButton::tick, button));
    void* const key = button;
    delete button;
    EXPECT_FALSE(Fl::has_timeout(RunButton::tick, key));
}

}  // namespace
