// Throughput of the number conversions on the reader's and writer's hot
// paths, against the C library calls they stand in for.
#include "base/TextUtils.h"
#include "bvh/NumberText.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace kestrune;

namespace {
constexpr int kValues = 2000000;

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void report(const char* figure, double values, double bytes, double secs) {
    std::printf("BENCH|%s throughput|%.1f|million values/s\n", figure, values / secs / 1e6);
    std::printf("BENCH|%s throughput|%.1f|MB/s\n", figure, bytes / secs / 1e6);
}

template <typename F>
double timed(F f) {
    // The steady clock cannot jump when the system time is set. f runs once, so a figure is a
    // single pass over the values.
    const auto start = std::chrono::steady_clock::now();
    f();
    return seconds(std::chrono::steady_clock::now() - start);
}

// Values in the style of captures: a few hundred at most, four to six decimals.
std::vector<double> motionValues() {
    std::vector<double> values(kValues);
    // Deterministic, so each run measures the same input. Every seventh value is tripled, which
    // bounds the magnitudes by 540 instead of 180.
    for (int i = 0; i < kValues; ++i) values[i] = 180.0 * std::sin(0.37 * i) * (i % 7 == 0 ? 3 : 1);
    return values;
}

// All texts in one buffer, each followed by a NUL so that atof can read it too.
std::string motionTexts(const std::vector<double>& values, std::vector<std::string_view>& views) {
    std::string all;
    std::vector<std::size_t> starts;
    char buf[64];
    for (std::size_t i = 0; i < values.size(); ++i) {
        starts.push_back(all.size());
        all.append(buf, std::snprintf(buf, sizeof buf, i % 2 ? "%.4f" : "%.6f", values[i]));
        all.push_back('\0');
    }
    // Views are taken only once the buffer is complete, because an append may move it and leave
    // earlier views dangling.
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // The end leaves out the NUL: a first text of 8 characters puts the next start at 9, so
        // its end is 8.
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : all.size() - 1;
        views.emplace_back(all.data() + starts[i], end - starts[i]);
    }
    return all;
}
}  // namespace

int main() {
    const std::vector<double> values = motionValues();
    std::vector<std::string_view> texts;
    const std::string all = motionTexts(values, texts);
    // One NUL per text is taken off, so the MB/s count number text only.
    const double textBytes = static_cast<double>(all.size() - texts.size());

    // Volatile, so that the sums count as used and the compiler cannot drop the parsing loops.
    volatile double sink = 0;
    const double parse = timed([&] {
        double s = 0;
        for (std::string_view t : texts) s += toDouble(t);
        sink = s;
    });
    const double library = timed([&] {
        double s = 0;
        for (std::string_view t : texts) s += std::atof(t.data());
        sink = s;
    });
    report("toDouble", kValues, textBytes, parse);
    report("atof", kValues, textBytes, library);

    std::ostringstream written;
    const double write = timed([&] {
        for (double v : values) writeNumber(written, v);
    });
    std::string printed;
    // Reserved before the timing, so that growing the string is not charged to snprintf.
    printed.reserve(written.str().size());
    const double printf = timed([&] {
        char buf[kNumberTextSize];
        for (double v : values) printed.append(buf, std::snprintf(buf, sizeof buf, "%.5f", v));
    });
    const double writtenBytes = static_cast<double>(written.str().size());
    report("writeNumber", kValues, writtenBytes, write);
    report("snprintf %.5f", kValues, writtenBytes, printf);
    // The exit status doubles as a check: it is 0 only if writeNumber produced the same bytes as
    // %.5f for all values and the sum is not NaN.
    return printed == written.str() && sink == sink ? 0 : 1;
}
