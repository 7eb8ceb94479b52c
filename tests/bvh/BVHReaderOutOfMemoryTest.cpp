// The allocations of this test program go through operator new below, which
// can be made to fail as an exhausted heap does.
#include "BVHFiles.h"
#include "bvh/BVHReader.h"
#include "base/ErrorReport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>

using namespace kestrune;

namespace {
// Allocations of at least this many bytes throw std::bad_alloc.
std::size_t failingSize = SIZE_MAX;
}  // namespace

void* operator new(std::size_t size) {
    if (size >= failingSize) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// A heap that runs out before the reader's memory budget does ends the read
// the way the budget would: a failure at the line, and an empty figure.
TEST(BVHReader, MemoryThatRunsOutEndsTheReadWithAFailure) {
    std::string text = replaced(kTwoFrameClip, "Frames: 2", "Frames: 100000");
    for (int i = 0; i < 100000; ++i) text += "1 2 3 10 20 30 4 5 6\n";
    BVHFigure figure;
    OutputCapture capture;
    failingSize = std::size_t{1} << 20;  // the room for the frames' samples
    const BVHReadReport report = BVHReader(figure).readBuffer(text, "huge.bvh");
    failingSize = SIZE_MAX;
    const std::string console = capture.text();
    EXPECT_EQ(report.code, kCodeMalformed);
    EXPECT_EQ(report.line, 17);
    EXPECT_EQ(report.detail, "Not enough memory to hold this motion.");
    EXPECT_EQ(console, "\nBeginning to read in BVH file: huge.bvh\n" +
                           basicReport("BVHFigure::readFile()", "Not enough memory to hold this motion.") +
                           lineReport("huge.bvh", 17, errorMessage(kCodeMalformed)));
    EXPECT_FALSE(figure.root);
}
