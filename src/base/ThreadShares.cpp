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
    return std::max(std::thread::hardware_concurrency(), 1u);
}

void runShares(std::size_t shares, const std::function<void(std::size_t)>& task) {
    std::vector<std::thread> helpers;
    for (std::size_t s = 1; s < shares; ++s) {
        try {
            helpers.emplace_back(task, s);
        } catch (const std::system_error&) {
            task(s);
        }
    }
    if (shares > 0) task(0);
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace kestrune
