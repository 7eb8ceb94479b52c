// FrameMarks: the in and out marks of the timeline, view state of the document.
#pragma once

#include <optional>

namespace kestrune {

// The frames a range starts and ends at, from 0. Either mark may be unset;
// the range runs from the in mark (or the first frame) to the out mark (or
// the last), both included. Setting a mark past the other moves the other
// to it, so the range is never empty.
class FrameMarks {
public:
    struct Range {
        int first = 0;
        int last = 0;
        int count() const { return last - first + 1; }
        bool operator==(const Range&) const = default;
    };

    std::optional<int> in() const { return in_; }
    std::optional<int> out() const { return out_; }
    bool any() const { return in_ || out_; }

    void setIn(int frame);
    void setOut(int frame);
    void clearIn() { in_.reset(); }
    void clearOut() { out_.reset(); }
    void clear();
    // Both marks at once, first <= last.
    void set(int first, int last);

    // The marked frames of a clip of frameCount frames (at least 1), each
    // mark held within the clip.
    Range range(int frameCount) const;

private:
    std::optional<int> in_;
    std::optional<int> out_;
};

}  // namespace kestrune
