// The thread-local redirect behind console() and ConsoleRedirect.
#include "base/Console.h"

#include <iostream>

namespace kestrune {

namespace {
// A per-thread pointer to the innermost redirect decides which stream console() returns, with
// std::cout when it is null.
thread_local ConsoleRedirect* activeRedirect = nullptr;
}  // namespace

std::ostream& console() { return activeRedirect ? activeRedirect->stream() : std::cout; }

ConsoleRedirect::ConsoleRedirect(std::ostream& to) : to_(to), previous_(activeRedirect) {
    activeRedirect = this;
}

// Redirects must end in reverse order of creation, or this restores the wrong one.
ConsoleRedirect::~ConsoleRedirect() { activeRedirect = previous_; }

ConsoleRedirect* ConsoleRedirect::active() { return activeRedirect; }

}  // namespace kestrune
