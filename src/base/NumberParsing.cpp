// Number parsing on the reader's hot path, in the C locale whatever the process locale is.
#include "base/TextUtils.h"

#include "base/ExactDecimal.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace kestrune {

namespace {
bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// The library conversion, for every text the fast path does not take.
double slowToDouble(std::string_view s) {
    const std::string text(s);
    return strtod_l(text.c_str(), nullptr, cLocale());
}

// Hexadecimal text, which only the library reads.
bool isHex(const char* p, const char* end) {
    if (p < end && (*p == '+' || *p == '-')) ++p;
    return end - p > 1 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
}
}  // namespace

double toDouble(std::string_view s) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end && isCSpace(*p)) ++p;
    if (end - p > 1 && *p == '+' && p[1] != '-') ++p;  // the shared reader takes no '+'
    double value;
    const auto endsNumber = [](char c) { return c != 'e' && c != 'E'; };
    if (p < end && !isHex(p, end) && readExactDecimal(p, end, value, endsNumber)) return value;
    return slowToDouble(s);
}

double toDouble(const std::string& s) { return toDouble(std::string_view(s)); }
double toDouble(const char* s) { return toDouble(std::string_view(s)); }

bool readNumber(std::string_view token, double& value) {
    const std::string text(token);
    const char* start = text.c_str();
    if (text.empty() || isCSpace(*start) || isHex(start, start + text.size())) return false;
    char* end = nullptr;
    const double read = strtod_l(start, &end, cLocale());
    if (end != start + text.size() || text.back() == ')') return false;  // nan(...) is no token of ours
    value = read;
    return true;
}

bool readInteger(std::string_view token, int& value) {
    std::size_t i = !token.empty() && (token[0] == '+' || token[0] == '-');
    if (i == token.size()) return false;
    for (; i < token.size(); ++i)
        if (!exact_decimal::isDigit(token[i])) return false;
    value = toInt(token);
    return true;
}

int toInt(std::string_view s) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end && isCSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = (*p++ == '-');
    // Accumulate the magnitude negatively: INT_MIN has no positive counterpart.
    long long value = 0;
    for (; p < end && exact_decimal::isDigit(*p); ++p) {
        value = value * 10 - (*p - '0');
        if (value < INT_MIN) return negative ? INT_MIN : INT_MAX;
    }
    if (!negative && value < -static_cast<long long>(INT_MAX)) return INT_MAX;
    return static_cast<int>(negative ? value : -value);
}

int toInt(const std::string& s) { return toInt(std::string_view(s)); }
int toInt(const char* s) { return toInt(std::string_view(s)); }

}  // namespace kestrune
