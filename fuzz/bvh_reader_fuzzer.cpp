// Feeds arbitrary bytes to the BVH reader and writes back whatever it loads.
#include "motion/BVHFigure.h"
#include "bvh/BVHReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

using namespace kestrune;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The reader's progress lines would cost more than the reading.
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BVHFigure figure;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (BVHReader(figure).readBuffer(text, "fuzz.bvh").code != 0) return 0;
    std::ostringstream out;
    figure.root->writeNode(out, 0, true);
    for (int i = 0; i < figure.numFrames; ++i) figure.root->writeFrame(out, i);
    return 0;
}
