// usableCores() and runShares(): split one job into shares run on threads of their own.
#pragma once

#include <cstddef>
#include <functional>

namespace kestrune {

// The cores this process may run on (those it is pinned to, if it is).
std::size_t usableCores();

// Runs task(0) to task(shares - 1), each on a thread of its own but the
// first, which runs on the calling thread; returns when all are done. A
// share no thread can be had for is run on the calling thread.
void runShares(std::size_t shares, const std::function<void(std::size_t)>& task);

}  // namespace kestrune
