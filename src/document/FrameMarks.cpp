// Setting and clearing the in and out marks, and the range they give.
#include "document/FrameMarks.h"

#include <algorithm>

namespace kestrune {

void FrameMarks::setIn(int frame) {
    in_ = frame;
    if (out_ && *out_ < frame) out_ = frame;
}

void FrameMarks::setOut(int frame) {
    out_ = frame;
    if (in_ && *in_ > frame) in_ = frame;
}

void FrameMarks::clear() {
    in_.reset();
    out_.reset();
}

void FrameMarks::set(int first, int last) {
    in_ = std::min(first, last);
    out_ = std::max(first, last);
}

FrameMarks::Range FrameMarks::range(int frameCount) const {
    const int lastFrame = std::max(frameCount - 1, 0);
    const int first = std::clamp(in_.value_or(0), 0, lastFrame);
    const int last = std::clamp(out_.value_or(lastFrame), first, lastFrame);
    return {first, last};
}

}  // namespace kestrune
