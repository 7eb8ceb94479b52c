#pragma once

#include <iosfwd>
#include <string>

// Where the motion core prints its progress lines, warnings and error reports:
// standard output, unless a ConsoleRedirect is active on the calling thread.
std::ostream& console();

// While alive, sends the calling thread's console lines to another stream and
// keeps the message of the last error report printed, so that a tool reading
// many files on many threads can tell each file's report apart.
class ConsoleRedirect {
public:
    explicit ConsoleRedirect(std::ostream& to);
    ~ConsoleRedirect();

    ConsoleRedirect(const ConsoleRedirect&) = delete;
    ConsoleRedirect& operator=(const ConsoleRedirect&) = delete;

    // The redirect active on this thread, or none.
    static ConsoleRedirect* active();

    std::ostream& stream() { return to_; }
    const std::string& lastReport() const { return lastReport_; }
    void noteReport(std::string message) { lastReport_ = std::move(message); }

private:
    std::ostream& to_;
    ConsoleRedirect* previous_;
    std::string lastReport_;
};
