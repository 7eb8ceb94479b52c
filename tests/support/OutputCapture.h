// OutputCapture: captures everything written to a file descriptor, standard output by default.
#pragma once

#include <string>

namespace kestrune {

// Captures everything written to a file descriptor (standard output by
// default) through stdio and iostreams, from construction to text().
class OutputCapture {
public:
    explicit OutputCapture(int fd = 1);
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Stops capturing (once) and returns what was written.
    std::string text();

private:
    void stop();
    int fd_;
    int saved_ = -1;
    int file_ = -1;
    std::string text_;
};

}  // namespace kestrune
