// Drawing the frame ruler's ticks, numbers, range and current frame, and scrubbing on it.
#include "app/FrameRuler.h"

#include <FL/Fl.H>
#include <FL/Fl_Valuator.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <string>

namespace kestrune {

namespace {
// The ruler spans the slider; its frames run where the knob's centre does:
// right of the slider's value box, inside its frame, half a knob in from
// each end.
constexpr int kValueBoxWidth = 35;
// Both insets include this, so frameAt and xOf agree with the knob only while it matches the
// slider's drawing.
constexpr int kHalfKnob = 2 + 6;
constexpr int kLeftInset = kValueBoxWidth + kHalfKnob;
constexpr int kRightInset = kHalfKnob;
constexpr int kLabelGap = 12;
constexpr int kMinorTickPixels = 5;
const Fl_Color kRangeColor = fl_rgb_color(150, 190, 235);
const Fl_Color kMarkColor = fl_rgb_color(230, 120, 20);
const Fl_Color kFrameColor = FL_RED;
}  // namespace

FrameRuler::FrameRuler(int x, int y, int w, int h, Fl_Valuator* frameSlider)
    : Fl_Widget(x, y, w, h), slider_(frameSlider) {
    box(FL_FLAT_BOX);
    labelsize(10);
}

void FrameRuler::setMarks(std::optional<int> in, std::optional<int> out) {
    in_ = in;
    out_ = out;
    redraw();
}

// Tries 1, 2, 5, then ten times those. At 0.475 pixels per frame and 40 wanted, 50 frames span
// 23.75 and 100 span 47.5, so the step is 100. The negated test also catches NaN, and the decade
// limit ends the search before the product can overflow.
long long FrameRuler::tickStep(double pixelsPerFrame, double minimumPixels) {
    if (!(pixelsPerFrame > 0)) return 1;
    for (long long decade = 1;; decade *= 10)
        for (long long factor : {1, 2, 5})
            if (decade * factor * pixelsPerFrame >= minimumPixels || decade > 1'000'000'000'000LL)
                return decade * factor;
}

// Neither rounded nor clamped: an x left of the track gives a frame below the minimum. showFrame
// does both.
double FrameRuler::frameAt(int windowX) const {
    const double fraction = (windowX - x() - kLeftInset) / trackWidth();
    return slider_->minimum() + fraction * (slider_->maximum() - slider_->minimum());
}

int FrameRuler::xOf(double frame) const {
    const double range = slider_->maximum() - slider_->minimum();
    // A slider with a single frame has no range to divide by; its frame sits at the left end.
    const double fraction = range > 0 ? (frame - slider_->minimum()) / range : 0;
    return x() + kLeftInset + static_cast<int>(std::lround(fraction * trackWidth()));
}

// At least 1, since frameAt divides by it even when the widget is narrower than its insets.
double FrameRuler::trackWidth() const { return std::max(w() - kLeftInset - kRightInset, 1); }

void FrameRuler::draw() {
    draw_box();
    fl_push_clip(x(), y(), w(), h());
    // The order is the stacking: the band lies under the ticks, the marks cover both, and the
    // current frame's line comes last so that nothing hides it.
    drawRange();
    drawTicks();
    drawMark(in_);
    drawMark(out_);
    fl_color(kFrameColor);
    const int current = xOf(slider_->value());
    fl_line(current, y(), current, y() + h() - 1);
    fl_pop_clip();
}

void FrameRuler::drawRange() const {
    if (!in_ && !out_) return;
    // A missing mark stands for that end of the slider, so one mark alone still shows a band.
    const int left = xOf(in_.value_or(static_cast<int>(slider_->minimum())));
    const int right = xOf(out_.value_or(static_cast<int>(slider_->maximum())));
    fl_rectf(left, y(), std::max(right - left, 1) + 1, h(), kRangeColor);
}

void FrameRuler::drawMark(std::optional<int> frame) const {
    if (!frame) return;
    const int at = xOf(*frame);
    fl_color(kMarkColor);
    fl_rectf(at - 1, y(), 3, h());
}

// Labelled ticks at a spacing that fits the widest number, and unlabelled
// ones at the next smaller step when they stay apart.
void FrameRuler::drawTicks() const {
    fl_font(labelfont(), labelsize());
    const double first = slider_->minimum();
    const double last = slider_->maximum();
    const double pixelsPerFrame = last > first ? trackWidth() / (last - first) : 1;
    // The end with the larger magnitude is taken to have the widest number, which sets the spacing
    // of the labels.
    const std::string widest = std::to_string(static_cast<long long>(std::max(std::fabs(first), std::fabs(last))));
    const long long step = tickStep(pixelsPerFrame, fl_width(widest.c_str()) + kLabelGap);
    // The minor step divides the labelled one, so no label is skipped: 10 gives 2, 5 and 2 give 1.
    // A step of 1 gives 0, which the next line rejects.
    const long long minor = step % 5 == 0 ? step / 5 : step / 2;
    const long long tick = minor > 0 && minor * pixelsPerFrame >= kMinorTickPixels ? minor : step;
    fl_color(FL_DARK3);
    const int bottom = y() + h() - 1;
    // Starts at the first multiple of the tick not below the minimum, so ticks fall on round
    // frames even if the slider does not start at 0.
    for (long long f = static_cast<long long>(std::ceil(first / tick)) * tick; f <= last; f += tick) {
        const int at = xOf(static_cast<double>(f));
        const bool labelled = f % step == 0;
        fl_line(at, bottom, at, bottom - (labelled ? h() / 2 : h() / 4));
        if (!labelled) continue;
        const std::string text = std::to_string(f);
        fl_color(FL_BLACK);
        fl_draw(text.c_str(), at + 2, y() + labelsize());
        fl_color(FL_DARK3);
    }
}

void FrameRuler::showFrame(double frame) {
    // Setting the value fires no callback in FLTK, so the callback is called by hand to make the
    // rest of the window follow.
    slider_->value(slider_->clamp(std::round(frame)));
    slider_->do_callback(slider_, slider_->user_data());
    redraw();
}

int FrameRuler::handle(int event) {
    switch (event) {
    case FL_PUSH:
    case FL_DRAG:
        showFrame(frameAt(Fl::event_x()));
        return 1;
    // Accepting FL_ENTER makes this the widget under the mouse, which FLTK needs for its tooltip.
    case FL_RELEASE:
    case FL_ENTER:
    case FL_LEAVE:
        return 1;
    case FL_MOUSEWHEEL: {
        // Some platforms turn a wheel step with Shift into a horizontal one, so the x movement
        // stands in when there is no vertical one.
        const int dy = Fl::event_dy() != 0 ? Fl::event_dy() : Fl::event_dx();
        const int frames = (Fl::event_state() & FL_SHIFT) ? 10 : 1;
        showFrame(slider_->value() + dy * frames);
        return 1;
    }
    default:
        return Fl_Widget::handle(event);
    }
}

}  // namespace kestrune
