#include "app/RunButton.h"

#include <FL/Fl.H>
#include <FL/Fl_Valuator.H>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {
constexpr double startFrameTime = 0.033333;
// A period too short to be a real frame time plays at most a frame per millisecond.
constexpr double maximumRate = 1000.0;
}  // namespace

std::int64_t RunButton::steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

RunButton::RunButton(int x, int y, int w, int h, const char* label, Clock clock)
    : Fl_Light_Button(x, y, w, h, label), clock(std::move(clock)) {
    setFrameTime(startFrameTime);
}

RunButton::~RunButton() { Fl::remove_timeout(tick, this); }

int RunButton::handle(int event) {
    const int result = Fl_Light_Button::handle(event);
    if ((value() != 0) != started) syncSchedule();
    return result;
}

void RunButton::setSlider(Fl_Valuator* frameSlider) {
    step = 1.0;
    slider = frameSlider;
    started = false;
    setFrameTime(startFrameTime);
}

void RunButton::setFrameTime(double secondsPerFrame) {
    const double perSecond = 1.0 / secondsPerFrame;
    rate = (secondsPerFrame > 0 && perSecond < maximumRate) ? perSecond : maximumRate;
    if (started && slider) startFrom(slider->value());
    syncSchedule();
}

void RunButton::startFrom(double frame) {
    started = true;
    startTime = clock();
    startFrame = frame;
    shownFrame = frame;
}

std::int64_t RunButton::framesElapsed(std::int64_t now) const {
    return static_cast<std::int64_t>(std::floor((now - startTime) * rate / 1000.0));
}

std::int64_t RunButton::millisecondsUntilDue() const {
    const std::int64_t now = clock();
    const auto due = startTime + static_cast<std::int64_t>(
                                     std::ceil((framesElapsed(now) + 1) * 1000.0 / rate));
    return std::max<std::int64_t>(0, due - now);
}

void RunButton::syncSchedule() {
    Fl::remove_timeout(tick, this);
    if (!value() || !slider) {
        started = false;
        return;
    }
    if (!started) startFrom(slider->value());
    // At least a millisecond, so the loop never spins.
    const auto wait = std::max<std::int64_t>(1, millisecondsUntilDue());
    Fl::add_timeout(wait / 1000.0, tick, this);
}

void RunButton::tick(void* data) {
    auto* button = static_cast<RunButton*>(data);
    if (!button->value() || !button->slider) return;
    button->advance();
    button->syncSchedule();
}

double RunButton::wrapped(double frame) const {
    const double first = slider->minimum();
    const double count = slider->maximum() - first + 1;
    if (!(count >= 1) || frame <= slider->maximum()) return frame;
    return first + std::fmod(frame - first, std::floor(count));
}

void RunButton::advance() {
    if (slider->value() != shownFrame) startFrom(slider->value());
    const double frame = wrapped(startFrame + step * framesElapsed(clock()));
    if (frame == slider->value()) return;
    shownFrame = frame;
    slider->value(frame);
    slider->do_callback(slider, slider->user_data());
}
