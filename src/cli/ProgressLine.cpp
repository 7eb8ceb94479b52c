// Counting finished files and bytes and redrawing the progress line in place.
#include "cli/ProgressLine.h"

#include <cstdio>
#include <ostream>

namespace kestrune {

namespace {
constexpr auto kRedrawPeriod = std::chrono::milliseconds(100);
// Returns to the first column and clears to the end of the line, so a shorter text leaves no
// remains.
constexpr const char* kEraseLine = "\r\033[K";
}  // namespace

ProgressLine::ProgressLine(std::ostream& terminal, bool active, std::size_t files)
    : terminal_(terminal), active_(active), files_(files) {}

void ProgressLine::fileDone(std::uint64_t bytes) {
    ++done_;
    bytes_ += bytes;
    // The last file is drawn even within the redraw period, so the final count appears.
    if (active_ && (done_ == files_ || std::chrono::steady_clock::now() - drawn_ >= kRedrawPeriod)) draw();
}

void ProgressLine::hide() {
    // shown_ stays set, which is how show() knows there is a line to put back; finish() clears it.
    if (shown_) terminal_ << kEraseLine << std::flush;
}

void ProgressLine::show() {
    if (shown_) draw();
}

void ProgressLine::finish() {
    hide();
    shown_ = false;
}

void ProgressLine::draw() {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    // Averaged since construction: 5,000,000 bytes after 2 s give 2.5 MB/s.
    const double rate = elapsed.count() > 0 ? bytes_ / 1e6 / elapsed.count() : 0.0;
    char text[96];
    std::snprintf(text, sizeof text, "%zu/%zu files, %.1f MB/s", done_, files_, rate);
    terminal_ << kEraseLine << text << std::flush;
    shown_ = true;
    drawn_ = std::chrono::steady_clock::now();
}

}  // namespace kestrune
