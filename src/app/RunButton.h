// RunButton: the "Run" toggle that plays the clip in real time by driving the frame slider.
#pragma once

#include "view/FrameTimeReceiver.h"

#include <FL/Fl_Light_Button.H>

#include <cstdint>
#include <functional>

class Fl_Valuator;

namespace kestrune {

// The "Run" toggle: while on, the frame slider shows the frame the clip's
// clock has reached, floor(elapsed seconds x frame rate) frames after the
// frame playback started from, wrapping from the slider's maximum back to its
// minimum, or within the loop range when one is set. The speed multiplies the
// clip's frame rate; reverse plays backwards, wrapping the other way. Frames that drawing could not keep up with are skipped, so a clip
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
    double frameStep() const { return step_; }
    double frameRate() const { return rate_; }
    // The clip's rate times this: 0.25, 0.5, 1, 2.
    void setSpeed(double factor);
    double speed() const { return speed_; }
    void setReverse(bool backwards);
    bool reverse() const { return step_ < 0; }
    // Playback stays within first to last (slider values, both shown); a
    // start outside it begins at its near end.
    void setLoopRange(double first, double last);
    void clearLoopRange();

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
    void restartFromShownFrame();
    std::int64_t framesElapsed(std::int64_t now) const;
    double wrapped(double frame) const;
    // The loop range, or the slider's bounds.
    double loopFirst() const;
    double loopLast() const;
    // The frame playback starts from when asked to start at this one.
    double entered(double frame) const;
    void advance();

    double step_ = 1.0;
    double rate_ = 30.0;
    double speed_ = 1.0;
    bool looping_ = false;
    double loopFirst_ = 0;
    double loopLast_ = 0;
    Fl_Valuator* slider_ = nullptr;
    bool started_ = false;
    std::int64_t startTime_ = 0;
    double startFrame_ = 0;
    // The last value playback gave the slider; any other value was set by
    // someone else (a drag, a load), and playback goes on from there.
    double shownFrame_ = 0;
    Clock clock_;
};

}  // namespace kestrune
