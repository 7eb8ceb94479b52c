// Tokenizing by delimiter set, upper-casing, joining tokens and writing tabs.
#include "base/TextUtils.h"

#include <array>
#include <ostream>

namespace kestrune {

// Indexed by Keyword, so the rows must keep the order of the enum. The two columns can differ:
// "Frame Time:" is split at its blank and colon when read, so only its first word is matched.
const BVHKeyword BVHKeywords[static_cast<int>(Keyword::Count)] = {
    {"HIERARCHY", "HIERARCHY"}, {"ROOT", "ROOT"},           {"OFFSET", "OFFSET"},
    {"CHANNELS", "CHANNELS"},   {"JOINT", "JOINT"},         {"END", "End Site"},
    {"MOTION", "MOTION"},       {"FRAMES", "Frames:"},      {"FRAME", "Frame Time:"},
    {"XROTATION", "Xrotation"}, {"YROTATION", "Yrotation"}, {"ZROTATION", "Zrotation"},
    {"XPOSITION", "Xposition"}, {"YPOSITION", "Yposition"}, {"ZPOSITION", "Zposition"},
    {"{", "{"},                 {"}", "}"},
};

// Changes s in place and returns the same string. Only ASCII letters are touched, whatever the
// locale.
std::string& toUpper(std::string& s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

namespace {
using DelimiterSet = std::array<bool, 256>;

DelimiterSet makeDelimiterSet(std::string_view delimiters) {
    DelimiterSet set{};
    // A plain char may be negative for bytes above 127 and would index before the array, hence the
    // cast here and at each lookup.
    for (char c : delimiters) set[static_cast<unsigned char>(c)] = true;
    return set;
}

// Calls emit(begin, length) for every maximal run of non-delimiters.
template <typename Emit>
void forEachToken(std::string_view line, std::string_view delimiters, Emit emit) {
    // Built once per line, so that each character costs one lookup however many delimiters there
    // are.
    const DelimiterSet isDelimiter = makeDelimiterSet(delimiters);
    const std::size_t n = line.size();
    std::size_t i = 0;
    while (i < n) {
        while (i < n && isDelimiter[static_cast<unsigned char>(line[i])]) ++i;
        const std::size_t start = i;
        while (i < n && !isDelimiter[static_cast<unsigned char>(line[i])]) ++i;
        // Delimiters at the end of the line leave start at n with nothing to emit. With blank and
        // colon as delimiters, " a: b" emits (1, 1) and (4, 1).
        if (i > start) emit(start, i - start);
    }
}
}  // namespace

int tokenize(StrVec& out, const std::string& line, const std::string& delimiters) {
    out.clear();
    forEachToken(line, delimiters,
                 [&](std::size_t start, std::size_t length) { out.emplace_back(line, start, length); });
    return static_cast<int>(out.size());
}

int tokenize(TokenViews& out, std::string_view line, std::string_view delimiters) {
    // Clearing keeps the vector's capacity, so one reused from line to line soon stops allocating.
    out.clear();
    forEachToken(line, delimiters, [&](std::size_t start, std::size_t length) {
        out.push_back(line.substr(start, length));
    });
    return static_cast<int>(out.size());
}

std::string joinTokens(const StrVec& tokens) {
    std::string joined;
    for (const std::string& t : tokens) joined += t;
    return joined;
}

void writeTabs(std::ostream& out, int n) {
    for (int i = 0; i < n; ++i) out.put('\t');
}

}  // namespace kestrune
