// Each sample clip loads without warning, and saving it unedited gives back the very same bytes.
#include "OutputCapture.h"
#include "SharedData.h"
#include "motion/BVHFigure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace kestrune;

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

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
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

// The samples are written in the editor's own layout, so loading one and
// saving it unchanged gives back the very same bytes.
TEST(SamplesTest, SavingAnUneditedSampleReproducesItExactly) {
    const std::filesystem::path dir = makeTempDir("samples");
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.file);
        const std::string saved = (dir / sample.file).string();
        BVHFigure figure;
        OutputCapture capture;
        const int readCode = figure.readFile(samplePath(sample));
        const int writeCode = figure.writeFile(saved);
        const std::string output = capture.text();
        ASSERT_EQ(readCode, 0) << output;
        ASSERT_EQ(writeCode, 0) << output;
        EXPECT_TRUE(fileBytes(saved) == fileBytes(samplePath(sample)));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
