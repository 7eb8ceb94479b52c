// QuietConsole: standard output sent to /dev/null while the commands a benchmark times print their reports.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace kestrune {

// Sends standard output to /dev/null while it lives.
class QuietConsole {
public:
    QuietConsole() : saved_(dup(1)) {
        std::fflush(stdout);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        close(devNull);
    }
    ~QuietConsole() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;

private:
    int saved_;
};

// One figure as scripts/bench reads it.
inline void printFigure(const char* figure, double value, const char* unit) {
    std::printf("BENCH|%s|%.1f|%s\n", figure, value, unit);
}

}  // namespace kestrune
