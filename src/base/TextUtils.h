// Text helpers for BVH lines: tokens, keywords, delimiters and atoi/atof-like conversions.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

// The tokens of one line of a BVH file.
using StrVec = std::vector<std::string>;
// The same tokens as views into the line they came from: the reader's
// allocation-free form. The views are valid only while the line is.
using TokenViews = std::vector<std::string_view>;

struct BVHKeyword {
    const char* match;    // what an upper-cased token must equal
    const char* written;  // what the writer emits
};

enum class Keyword : int {
    Hierarchy, Root, Offset, Channels, Joint, End, Motion, Frames, Frame, Xrotation, Yrotation, Zrotation, Xposition, Yposition, Zposition, OpenBrace, CloseBrace,
    Count
};

extern const BVHKeyword BVHKeywords[static_cast<int>(Keyword::Count)];
inline const BVHKeyword& bvhKeyword(Keyword k) { return BVHKeywords[static_cast<int>(k)]; }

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

// A whole token that is a number: an optional sign, decimal digits with an
// optional point and exponent, or inf and nan. Text with anything more or
// less ("12abc", "0x1A", "1,5", "1e", "--3") is none: false, value unset.
bool readNumber(std::string_view token, double& value);
// A whole token that is a decimal integer, with an optional sign; saturates
// at INT_MIN or INT_MAX as toInt does.
bool readInteger(std::string_view token, int& value);

int tokenize(StrVec& out, const std::string& line, const std::string& delimiters);
int tokenize(TokenViews& out, std::string_view line, std::string_view delimiters);
std::string joinTokens(const StrVec& tokens);
void writeTabs(std::ostream& out, int n);

}  // namespace kestrune
