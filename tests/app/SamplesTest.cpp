#include "OutputCapture.h"
#include "SharedData.h"
#include "bvh/BVHFigure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

struct Sample {
    const char* file;
    int frames;
    double frameTime;
};

// The clips that scripts/run offers in "Load BVH File" (written by make_samples).
const Sample kSamples[] = {
    {"walk_curve.bvh", 240, 1.0 / 30},
    {"turn_on_spot.bvh", 150, 1.0 / 30},
    {"run_straight.bvh", 180, 1.0 / 60},
};

std::string samplePath(const Sample& s) {
    return (std::filesystem::path(KESTRUNE_SOURCE_DIR) / "samples" / s.file).string();
}

std::string warningLines(const std::string& output) {
    std::istringstream lines(output);
    std::string line, warnings;
    while (std::getline(lines, line))
        if (line.rfind("**", 0) == 0) warnings += line + "\n";
    return warnings;
}

TEST(SamplesTest, EachSampleLoadsWithoutWarning) {
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.file);
        BVHFigure figure;
        OutputCapture capture;
        const int code = figure.readFile(samplePath(sample));
        const std::string output = capture.text();
        EXPECT_EQ(code, 0) << output;
        EXPECT_EQ(warningLines(output), "");
        EXPECT_EQ(figure.numFrames, sample.frames);
        EXPECT_NEAR(figure.frameTime, sample.frameTime, 1e-6);
    }
}

}  // namespace
