#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// The tokens of one line of a BVH file.
using StrVec = std::vector<std::string>;
// The same tokens as views into the line they came from: the reader's
// allocation-free form. The views are valid only while the line is.
using TokenViews = std::vector<std::string_view>;

struct BVHKeyword {
    const char* match;    // what an upper-cased token must equal
    const char* written;  // what the writer emits
};

enum BVHKeywordIndex {
    KW_HIERARCHY, KW_ROOT, KW_OFFSET, KW_CHANNELS, KW_JOINT, KW_END, KW_MOTION,
    KW_FRAMES, KW_FRAME, KW_XROTATION, KW_YROTATION, KW_ZROTATION,
    KW_XPOSITION, KW_YPOSITION, KW_ZPOSITION, KW_OPEN_BRACE, KW_CLOSE_BRACE,
    KW_COUNT
};

extern const BVHKeyword BVHKeywords[KW_COUNT];

// The delimiters between the tokens of BVH text: space, colon, tab, line feed.
constexpr std::string_view kBVHDelimiters = " :\t\n";
inline constexpr std::array<bool, 256> kBVHDelimiterTable = [] {
    std::array<bool, 256> table{};
    for (char c : kBVHDelimiters) table[static_cast<unsigned char>(c)] = true;
    return table;
}();
inline bool isBVHDelimiter(char c) { return kBVHDelimiterTable[static_cast<unsigned char>(c)]; }

std::string& toUpper(std::string& s);

// atoi semantics in the C locale: leading white space, an optional sign, then
// decimal digits. Where atoi is undefined (a value outside int) the result
// saturates at INT_MIN or INT_MAX, as strtol does for long.
int toInt(const std::string& s);
int toInt(std::string_view s);
int toInt(const char* s);

// atof semantics in the C locale, whatever the process locale is: white
// space, sign, decimal or hexadecimal digits, point, exponent, inf and nan,
// the leading numeric part of "12abc", 0.0 for text that is not a number.
double toDouble(const std::string& s);
double toDouble(std::string_view s);
double toDouble(const char* s);

int tokenize(StrVec& out, const std::string& line, const std::string& delimiters);
int tokenize(TokenViews& out, std::string_view line, std::string_view delimiters);
std::string joinTokens(const StrVec& tokens);
void writeTabs(std::ostream& out, int n);

// Room for the longest "%.5f" text of a double (-DBL_MAX: 316 characters).
constexpr std::size_t kNumberTextSize = 330;
// Formats v exactly as printf "%.5f" into buf (not terminated); returns the length.
std::size_t formatNumber(char (&buf)[kNumberTextSize], double v);
// The same text written at out, which must have room for kNumberTextSize
// characters; returns the end of the text (not terminated).
char* writeFixedFive(char* out, double v);
// A frame value of a saved file: the "%.5f" text where it reads back as v
// (as it does for any value read with at most five decimals), otherwise v to
// nine decimals without the zeros after the fifth that end it. Values read
// with up to nine decimals are so saved unchanged, and no value moves by
// more than half of 10^-9. A value that is no finite number is written as
// 0.00000. Same room as above.
char* writeFrameValue(char* out, double v);
void writeNumber(std::ostream& out, double v);  // exactly printf "%.5f"
