// Reading a frame typed by the user: a frame number, or a time in seconds ending in "s".
#pragma once

#include <optional>
#include <string_view>

namespace kestrune {

// "120" is frame 120; "4s" or "4.5 s" is the frame nearest that time at the
// given seconds per frame. Surrounding blanks are allowed. Anything else, a
// negative number, or a time without a positive frame time gives nothing;
// the caller checks the frame against its clip.
std::optional<long long> frameFromText(std::string_view text, double frameTime);

}  // namespace kestrune
