// The "%.5f" formatting of a double and the frame-value text that reads back as the saved value.
#pragma once

#include <cstddef>
#include <iosfwd>

namespace kestrune {

// Room for the longest "%.5f" text of a double (-DBL_MAX: 316 characters).
constexpr std::size_t kNumberTextSize = 330;
// Formats v exactly as printf "%.5f" into buf (not terminated); returns the length.
std::size_t formatNumber(char (&buf)[kNumberTextSize], double v);
// The same text written at out, which must have room for kNumberTextSize
// characters; returns the end of the text (not terminated).
char* writeFixedFive(char* out, double v);
// A frame value of a saved file: the "%.5f" text where it reads back as v
// (as it does for any value read with at most five decimals), otherwise the
// shortest decimal text without an exponent that reads back as v
// (0.1234567891234, 0.00000000015), so that no save changes a value. A value that is no finite number is written as
// 0.00000. Same room as above.
char* writeFrameValue(char* out, double v);
void writeNumber(std::ostream& out, double v);  // exactly printf "%.5f"

}  // namespace kestrune
