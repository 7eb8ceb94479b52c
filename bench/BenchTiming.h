// timesMs() and medianMs(): the median, fastest and slowest wall times of repeated runs.
#pragma once

// Wall times of repeated runs of one piece of work, in milliseconds.

#include <algorithm>
#include <chrono>
#include <vector>

namespace kestrune {

struct Times {
    double median, fastest, slowest;
};

template <class Run>
Times timesMs(Run run, int repeats) {
    std::vector<double> times;
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

template <class Run>
double medianMs(Run run, int repeats) {
    return timesMs(run, repeats).median;
}

}  // namespace kestrune
