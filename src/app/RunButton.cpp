// Playback timing: the clock, the scheduled wake-ups and advancing the frame slider.
#include "app/RunButton.h"

#include <FL/Fl.H>
#include <FL/Fl_Valuator.H>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace kestrune {

namespace {
// The shown frame is worked out from elapsed time, not counted in ticks: startFrom() fixes a start
// time and frame, and advance() derives the position from them. The playback setters store their
// value, restart from the slider's frame and end in syncSchedule(), which arms a single timeout.
// Its tick() advances the slider and arms the next one.
constexpr double startFrameTime = 0.033333;
// A period too short to be a real frame time plays at most a frame per millisecond.
constexpr double maximumRate = 1000.0;
}  // namespace

std::int64_t RunButton::steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

RunButton::RunButton(int x, int y, int w, int h, const char* label, Clock readClock)
    : Fl_Light_Button(x, y, w, h, label), clock_(std::move(readClock)) {
    setFrameTime(startFrameTime);
}

// A pending timeout holds a raw pointer to this button, so it must be cancelled here.
RunButton::~RunButton() { Fl::remove_timeout(tick, this); }

int RunButton::handle(int event) {
    const int result = Fl_Light_Button::handle(event);
    if ((value() != 0) != started_) syncSchedule();
    return result;
}

void RunButton::setSlider(Fl_Valuator* frameSlider) {
    step_ = 1.0;
    slider_ = frameSlider;
    // Cleared so that setFrameTime() skips the restart and syncSchedule() starts afresh on the new
    // slider if the button is on.
    started_ = false;
    setFrameTime(startFrameTime);
}

void RunButton::setFrameTime(double secondsPerFrame) {
    const double perSecond = 1.0 / secondsPerFrame;
    // A zero, negative or NaN period fails the first test; 0.0005 s would give 2000 and is held to
    // 1000.
    rate_ = (secondsPerFrame > 0 && perSecond < maximumRate) ? perSecond : maximumRate;
    restartFromShownFrame();
}

void RunButton::setSpeed(double factor) {
    speed_ = factor;
    restartFromShownFrame();
}

void RunButton::setReverse(bool backwards) {
    step_ = backwards ? -1.0 : 1.0;
    restartFromShownFrame();
}

void RunButton::setLoopRange(double first, double last) {
    looping_ = true;
    loopFirst_ = first;
    loopLast_ = last;
    restartFromShownFrame();
}

void RunButton::clearLoopRange() {
    looping_ = false;
    restartFromShownFrame();
}

void RunButton::restartFromShownFrame() {
    // Without a new start, a changed rate would apply to the time already elapsed: doubling 30
    // frames per second after 10 s would jump 300 frames.
    if (started_ && slider_) startFrom(slider_->value());
    syncSchedule();
}

double RunButton::loopFirst() const { return looping_ ? loopFirst_ : slider_->minimum(); }

double RunButton::loopLast() const { return looping_ ? loopLast_ : slider_->maximum(); }

double RunButton::entered(double frame) const {
    if (frame >= loopFirst() && frame <= loopLast()) return frame;
    return reverse() ? loopLast() : loopFirst();
}

void RunButton::startFrom(double frame) {
    started_ = true;
    startTime_ = clock_();
    startFrame_ = entered(frame);
    // Keeps the slider's own value, not the entered one, so that advance() does not take the
    // difference for an outside change.
    shownFrame_ = frame;
}

std::int64_t RunButton::framesElapsed(std::int64_t now) const {
    return static_cast<std::int64_t>(std::floor((now - startTime_) * rate_ * speed_ / 1000.0));
}

std::int64_t RunButton::millisecondsUntilDue() const {
    const std::int64_t now = clock_();
    // At 30 frames per second with 50 ms elapsed, one frame has passed; the second is due at
    // ceil(66.7) = 67, so the wait is 17 ms.
    const auto due = startTime_ + static_cast<std::int64_t>(
                                     std::ceil((framesElapsed(now) + 1) * 1000.0 / (rate_ * speed_)));
    return std::max<std::int64_t>(0, due - now);
}

void RunButton::syncSchedule() {
    Fl::remove_timeout(tick, this);
    if (!value() || !slider_) {
        started_ = false;
        return;
    }
    if (!started_) startFrom(slider_->value());
    // At least a millisecond, so the loop never spins.
    const auto wait = std::max<std::int64_t>(1, millisecondsUntilDue());
    Fl::add_timeout(wait / 1000.0, tick, this);
}

void RunButton::tick(void* data) {
    auto* button = static_cast<RunButton*>(data);
    if (!button->value() || !button->slider_) return;
    button->advance();
    button->syncSchedule();
}

double RunButton::wrapped(double frame) const {
    const double first = loopFirst();
    const double count = std::floor(loopLast() - first + 1);
    if (!(count >= 1) || (frame >= first && frame <= loopLast())) return frame;
    // With a loop of 10 to 19 the count is 10: frame 22 gives 10 + 2 = 12, while frame 8 leaves
    // -2, raised to 8, giving 18.
    const double into = std::fmod(frame - first, count);
    return first + (into < 0 ? into + count : into);
}

void RunButton::advance() {
    if (slider_->value() != shownFrame_) startFrom(slider_->value());
    const double frame = wrapped(startFrame_ + step_ * framesElapsed(clock_()));
    if (frame == slider_->value()) return;
    shownFrame_ = frame;
    slider_->value(frame);
    slider_->do_callback(slider_, slider_->user_data());
}

}  // namespace kestrune
