// arcTangents(): the atan2 of many pairs at once, four at a time, close to std::atan2.
#pragma once

#include <cstddef>

namespace kestrune {

// The arc tangents atan2(y[i], x[i]) in radians of n pairs, each within a
// unit or two in the last place of std::atan2 (signed zeros alike), several
// times faster than that call: four pairs at a time with the widest vector
// instructions the processor has. Finite values only.
void arcTangents(const double* y, const double* x, double* radians, std::size_t n);

}  // namespace kestrune
