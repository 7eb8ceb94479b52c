// BVHReadWarning: something a read met and read past, with its kind and lines.
#pragma once

#include <cstdint>
#include <string>

namespace kestrune {

// Something a read met and read past, and where. Line numbers count from 1.
struct BVHReadWarning {
    enum class Kind { LeftOverValues, NonFiniteValues, FrameCountMismatch, IncompleteLastLine, LongFrameTime };

    Kind kind;
    std::int64_t line;    // where it happens first
    std::int64_t count;   // on how many lines
    std::string message;  // what was found, with its figures

    // The first console line of a warning of that kind, without its leading "** ".
    static const char* headline(Kind kind);
};

}  // namespace kestrune
