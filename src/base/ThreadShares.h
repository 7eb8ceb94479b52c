// usableCores(), runShares() and runRanges(): split one job into shares run on threads of their own.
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

// How many consecutive ranges runRanges splits count items into: one per
// itemsPerShare items, at most mostShares and the usable cores, at least 1.
std::size_t rangeShares(std::size_t count, std::size_t itemsPerShare, std::size_t mostShares);

// Calls work(first, last) for each of the rangeShares(count, itemsPerShare,
// mostShares) consecutive ranges [first, last) of the items 0..count-1, as
// runShares runs its shares; the range starting at count * s / shares is
// share s.
void runRanges(std::size_t count, std::size_t itemsPerShare, std::size_t mostShares,
               const std::function<void(std::size_t, std::size_t)>& work);

}  // namespace kestrune
