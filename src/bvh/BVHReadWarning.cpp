// The console headline of each kind of read warning.
#include "bvh/BVHReadWarning.h"

namespace kestrune {

// Maps a warning kind to a string literal, so the pointer stays valid for the whole run and is not
// to be freed. Each listed kind returns inside the switch; the last return serves a value outside
// the enumeration.
const char* BVHReadWarning::headline(Kind kind) {
    switch (kind) {
        case Kind::LeftOverValues:
            return "Warning, not all the data was used.";
        case Kind::NonFiniteValues:
            return "Warning, values that are not finite numbers (nan, inf or out of range) are read as 0.";
        case Kind::FrameCountMismatch:
            return "Warning, the number of indicated frames does not match number of data readin.";
        case Kind::IncompleteLastLine:
            return "Warning, the last line is not a complete frame and is not read.";
        case Kind::LongFrameTime:
            return "Warning, the frame time is longer than a second.";
    }
    return "Warning";
}

}  // namespace kestrune
