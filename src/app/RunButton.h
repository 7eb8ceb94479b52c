#pragma once

#include "scene/FrameTimeReceiver.h"

#include <FL/Fl_Light_Button.H>

#include <cstdint>
#include <functional>

class Fl_Valuator;

// The "Run" toggle: while on, advances the frame slider by one frame each
// time more than one frame period has passed, wrapping to frame 0 at the
// slider's maximum, and fires the slider's callback so the scene redraws.
// The event loop sleeps in between: a timeout wakes it when the next frame
// is due, and nothing is scheduled while the button is off.
class RunButton : public Fl_Light_Button, public FrameTimeReceiver {
public:
    // Milliseconds of elapsed time from any fixed origin.
    using Clock = std::function<std::int64_t()>;
    static std::int64_t steadyMilliseconds();

    RunButton(int x, int y, int w, int h, const char* label = nullptr,
              Clock clock = steadyMilliseconds);
    ~RunButton() override;

    int handle(int event) override;

    void setSlider(Fl_Valuator* frameSlider);
    void setFrameTime(double secondsPerFrame) override;
    double frameStep() const { return step; }
    int delay() const { return delayMs; }

    // Schedules the next wake-up after the on/off state or the period changed
    // behind the button's back (for instance through value()).
    void syncSchedule();
    // Milliseconds from now until a frame is due (0 when one is due already).
    std::int64_t millisecondsUntilDue() const;

    // The timeout callback; data is the button.
    static void tick(void* data);

private:
    void advance();

    double step = 1.0;
    int delayMs = 33;
    Fl_Valuator* slider = nullptr;
    std::int64_t lastTick = 0;
    Clock clock;
};
