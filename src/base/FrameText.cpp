// Reading typed frame numbers and times.
#include "base/FrameText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace kestrune {

namespace {
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

template <typename Number>
std::optional<Number> wholeNumber(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so the check on stop turns away
    // "12abc", while the error covers empty and overflowing text.
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}
}  // namespace

std::optional<long long> frameFromText(std::string_view text, double frameTime) {
    text = trimmed(text);
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    if (text.back() != 's') return wholeNumber<long long>(text);
    const std::optional<double> seconds = wholeNumber<double>(trimmed(text.substr(0, text.size() - 1)));
    // from_chars also reads "inf" and "nan" as doubles. The negated comparison turns away a NaN
    // frame time along with zero and negative ones.
    if (!seconds || !std::isfinite(*seconds) || !(frameTime > 0)) return std::nullopt;
    // 4.5 s at 0.025 seconds per frame gives frame 180.
    const double frame = std::round(*seconds / frameTime);
    // As a double the largest long long rounds up to 2^63, so only a strictly smaller value fits
    // the cast.
    if (!(frame < static_cast<double>(std::numeric_limits<long long>::max()))) return std::nullopt;
    return static_cast<long long>(frame);
}

}  // namespace kestrune
