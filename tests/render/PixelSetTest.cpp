// The pixel set holds each pixel once, inside and outside its viewport, and forgets all on clear.
#include "render/lines/PixelSet.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace kestrune;

// Pixels inside a viewport that does not start at the origin, on its edges
// and outside it are each held once; clear() forgets them all.
TEST(PixelSet, HoldsEachPixelOnceInsideAndOutsideTheViewport) {
    const int viewport[4] = {10, 20, 4, 3};
    struct Case {
        std::int64_t x, y;
        bool fresh;
    } cases[] = {{10, 20, true}, {10, 20, false}, {13, 22, true}, {13, 22, false},
                 {14, 22, true},   // just right of the viewport
                 {13, 23, true},   // just above it
                 {9, 20, true},    // just left of it
                 {14, 22, false},  {-5000000, 7, true}, {-5000000, 7, false},
                 {11, 21, true},   {12, 20, true}};
    PixelSet pixels;
    for (int round = 0; round < 2; ++round) {
        pixels.clear(viewport);
        std::size_t held = 0;
        for (const Case& c : cases) {
            EXPECT_EQ(pixels.insert(c.x, c.y), c.fresh) << c.x << ", " << c.y;
            held += c.fresh;
            EXPECT_EQ(pixels.size(), held);
        }
    }
}
