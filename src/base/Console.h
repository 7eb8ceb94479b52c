// console(): where the core prints its lines, and ConsoleRedirect to send one thread's elsewhere.
#pragma once

#include <iosfwd>

namespace kestrune {

// Where the motion core prints its progress lines, warnings and error reports:
// standard output, unless a ConsoleRedirect is active on the calling thread.
std::ostream& console();

// While alive, sends the calling thread's console lines to another stream, so
// that a tool reading many files on many threads keeps each file's apart.
class ConsoleRedirect {
public:
    explicit ConsoleRedirect(std::ostream& to);
    ~ConsoleRedirect();

    ConsoleRedirect(const ConsoleRedirect&) = delete;
    ConsoleRedirect& operator=(const ConsoleRedirect&) = delete;

    // The redirect active on this thread, or none.
    static ConsoleRedirect* active();

    std::ostream& stream() { return to_; }

private:
    std::ostream& to_;
    ConsoleRedirect* previous_;
};

}  // namespace kestrune
