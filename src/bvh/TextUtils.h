#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The tokens of one line of a BVH file.
using StrVec = std::vector<std::string>;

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

std::string& toUpper(std::string& s);
int toInt(const std::string& s);        // atoi semantics in the C locale
double toDouble(const std::string& s);  // atof semantics in the C locale
int tokenize(StrVec& out, const std::string& line, const std::string& delimiters);
std::string joinTokens(const StrVec& tokens);
void writeTabs(std::ostream& out, int n);
void writeNumber(std::ostream& out, double v);  // exactly printf "%.5f"
