// FrameRuler: frame numbers and ticks under the frame slider, the marked range, scrubbing by click, drag and wheel.
#pragma once

#include <FL/Fl_Widget.H>

#include <optional>

class Fl_Valuator;

namespace kestrune {

// A ruler of the frame slider's frames across its width: ticks and frame
// numbers at a readable spacing for any clip length, the in to out range as a
// band, and the current frame as a line. A click or a drag on it shows the
// frame under the mouse; the wheel steps one frame (ten with Shift). Frames
// are shown through the slider: its value is set and its callback fired.
class FrameRuler : public Fl_Widget {
public:
    FrameRuler(int x, int y, int w, int h, Fl_Valuator* frameSlider);

    void draw() override;
    int handle(int event) override;

    void setMarks(std::optional<int> in, std::optional<int> out);

    // The smallest of 1, 2, 5, 10, 20, 50 ... frames whose span on screen is
    // at least minimumPixels, at pixelsPerFrame.
    static long long tickStep(double pixelsPerFrame, double minimumPixels);

    // The frame at a window x, and back, where the slider above puts them.
    double frameAt(int windowX) const;
    int xOf(double frame) const;

private:
    double trackWidth() const;
    void showFrame(double frame);
    void drawRange() const;
    void drawTicks() const;
    void drawMark(std::optional<int> frame) const;

    Fl_Valuator* slider_;
    std::optional<int> in_;
    std::optional<int> out_;
};

}  // namespace kestrune
