// The core count from the affinity mask and the threads that run each share.
#include "base/ThreadShares.h"

#include <sched.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace kestrune {

std::size_t usableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
    // hardware_concurrency() may answer 0 when the number is unknown.
    return std::max(std::thread::hardware_concurrency(), 1u);
}

void runShares(std::size_t shares, const std::function<void(std::size_t)>& task) {
    std::vector<std::thread> helpers;
    for (std::size_t s = 1; s < shares; ++s) {
        try {
            helpers.emplace_back(task, s);
        } catch (const std::system_error&) {
            // No thread could be started, so the share runs here and the loop goes on with the
            // next one afterwards.
            task(s);
        }
    }
    // Share 0 comes after the helpers are started, so that it runs beside them.
    if (shares > 0) task(0);
    for (std::thread& helper : helpers) helper.join();
}

std::size_t rangeShares(std::size_t count, std::size_t itemsPerShare, std::size_t mostShares) {
    // 1000 items at 300 per share want 3 shares. The inner max keeps an itemsPerShare of 0 from
    // dividing by zero.
    const std::size_t wanted = std::min(count / std::max<std::size_t>(itemsPerShare, 1), mostShares);
    return std::clamp<std::size_t>(wanted, 1, std::max<std::size_t>(usableCores(), 1));
}

void runRanges(std::size_t count, std::size_t itemsPerShare, std::size_t mostShares,
               const std::function<void(std::size_t, std::size_t)>& work) {
    const std::size_t shares = rangeShares(count, itemsPerShare, mostShares);
    // Each range ends where the next begins, without gap or overlap: 10 items in 3 shares give [0,
    // 3), [3, 6) and [6, 10).
    runShares(shares, [&](std::size_t s) { work(count * s / shares, count * (s + 1) / shares); });
}

}  // namespace kestrune
