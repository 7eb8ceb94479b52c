// ProgressLine: a terminal line showing how far a batch has got, redrawn in place.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>

namespace kestrune {

// One line on a terminal that shows how far a batch has got (files done of
// all, megabytes read per second), redrawn in place at most ten times a
// second. Lines printed meanwhile go above it. Inactive, it prints nothing.
class ProgressLine {
public:
    ProgressLine(std::ostream& terminal, bool active, std::size_t files);

    void fileDone(std::uint64_t bytes);
    // Takes the line away before other output, and puts it back after.
    void hide();
    void show();
    void finish();

private:
    void draw();

    std::ostream& terminal_;
    bool active_;
    std::size_t files_;
    std::size_t done_ = 0;
    std::uint64_t bytes_ = 0;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point drawn_{};
};

}  // namespace kestrune
