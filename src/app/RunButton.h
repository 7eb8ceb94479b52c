#pragma once

#include "scene/FrameTimeReceiver.h"

#include <FL/Fl_Light_Button.H>

#include <cstdint>
#include <functional>

class Fl_Valuator;

// The "Run" toggle: while on, the frame slider shows the frame the clip's
// clock has reached, floor(elapsed seconds x frame rate) frames after the
// frame playback started from, wrapping from the slider's maximum back to its
// minimum. Frames that drawing could not keep up with are skipped, so a clip
// plays in its real duration. Each change fires the slider's callback so the
// scene redraws. The event loop sleeps in between: a timeout wakes it when the
// next frame is due, and nothing is scheduled while the button is off.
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
    // A change while playing takes effect at once, from the frame shown.
    void setFrameTime(double secondsPerFrame) override;
    double frameStep() const { return step; }
    double frameRate() const { return rate; }

    // Schedules the next wake-up after the on/off state or the period changed
    // behind the button's back (for instance through value()).
    void syncSchedule();
    // Milliseconds from now until the next frame is due.
    std::int64_t millisecondsUntilDue() const;

    // The timeout callback; data is the button.
    static void tick(void* data);

private:
    // Playback counts time from now and frames from the given one.
    void startFrom(double frame);
    std::int64_t framesElapsed(std::int64_t now) const;
    double wrapped(double frame) const;
    void advance();

    double step = 1.0;
    double rate = 30.0;
    Fl_Valuator* slider = nullptr;
    bool started = false;
    std::int64_t startTime = 0;
    double startFrame = 0;
    // The last value playback gave the slider; any other value was set by
    // someone else (a drag, a load), and playback goes on from there.
    double shownFrame = 0;
    Clock clock;
};
