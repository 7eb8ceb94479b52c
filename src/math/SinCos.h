// sinCosDegrees(): the sines and cosines of many angles in degrees, four at a time.
#pragma once

#include <cstddef>

namespace kestrune {

// The sines and cosines of n angles in degrees, each within a few units in
// the last place of std::sin and std::cos of the angle in radians, several
// times faster than those calls: the angles are reduced exactly to
// [-45, 45] degrees and the two series evaluated side by side, four angles at
// a time, with the widest vector instructions the processor has.
void sinCosDegrees(const double* degrees, double* sines, double* cosines, std::size_t n);

}  // namespace kestrune
