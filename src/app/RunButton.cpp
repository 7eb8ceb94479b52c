#include "app/RunButton.h"

#include <FL/Fl.H>
#include <FL/Fl_Valuator.H>

#include <algorithm>
#include <chrono>

namespace {
constexpr double startFrameTime = 0.033333;
}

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
    if ((value() != 0) != (Fl::has_timeout(tick, this) != 0)) syncSchedule();
    return result;
}

void RunButton::setSlider(Fl_Valuator* frameSlider) {
    step = 1.0;
    slider = frameSlider;
    lastTick = 0;
    setFrameTime(startFrameTime);
}

void RunButton::setFrameTime(double secondsPerFrame) {
    delayMs = static_cast<int>(secondsPerFrame * 1000);
    syncSchedule();
}

std::int64_t RunButton::millisecondsUntilDue() const {
    // A frame is due once more than delayMs milliseconds have passed.
    return std::max<std::int64_t>(0, lastTick + delayMs + 1 - clock());
}

void RunButton::syncSchedule() {
    Fl::remove_timeout(tick, this);
    if (!value() || !slider) return;
    // At least a millisecond, so a zero or negative period cannot spin the loop.
    const auto wait = std::max<std::int64_t>(1, millisecondsUntilDue());
    Fl::add_timeout(wait / 1000.0, tick, this);
}

void RunButton::tick(void* data) {
    auto* button = static_cast<RunButton*>(data);
    if (!button->value() || !button->slider) return;
    if (button->clock() - button->lastTick > button->delayMs) button->advance();
    button->syncSchedule();
}

void RunButton::advance() {
    lastTick = clock();
    double v = slider->value() + step;
    if (!(slider->maximum() > v)) v = 0;
    slider->value(v);
    slider->do_callback(slider, slider->user_data());
}
