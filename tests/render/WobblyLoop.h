// wobblyLoop() and jitterOf(): test strips that run over themselves, with a repeatable jitter.
#pragma once

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace kestrune {

// `laps` times round a wobbly loop of radius about 0.6 in the plane z = 0,
// `perLap` vertices each: a strip that runs over itself.
inline std::vector<GLdouble> wobblyLoop(int laps, int perLap) {
    std::vector<GLdouble> xyz;
    for (int i = 0; i <= laps * perLap; ++i) {
        const double a = 2 * M_PI * i / perLap;
        const double r = 0.6 + 0.1 * std::sin(5 * a);
        xyz.insert(xyz.end(), {r * std::cos(a), r * std::sin(a), 0.0});
    }
    return xyz;
}

// A small jitter for each vertex in turn, as a captured root's path has:
// the same sequence every time, each value within amplitude / 2 of 0.
inline auto jitterOf(double amplitude) {
    return [seed = std::uint32_t{12345}, amplitude]() mutable {
        seed = seed * 1664525u + 1013904223u;
        return (static_cast<double>(seed >> 8) / (1 << 24) - 0.5) * amplitude;
    };
}

}  // namespace kestrune
