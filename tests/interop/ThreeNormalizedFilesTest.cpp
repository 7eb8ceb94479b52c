// Files normalize writes from unusual inputs open in three.js's BVHLoader with
// every joint where a reader written here places it in the input, or the
// input is refused with its documented error.
#include "BVHFiles.h"
#include "CliRun.h"
#include "ReferencePositions.h"
#include "ThreeReader.h"
#include "TranslatingJoints.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

namespace fs = std::filesystem;

using namespace kestrune;

namespace {
// `inside` must hold whole blocks that end in a newline, an End Site or further joints, because
// the closing brace is written straight after it.
std::string joint(const std::string& name, const std::string& offset, const std::string& channels,
                  const std::string& inside) {
    return "JOINT " + name + "\n{\nOFFSET " + offset + "\nCHANNELS " + channels + "\n" + inside + "}\n";
}
const std::string kSite = "End Site\n{\nOFFSET 0 8 0\n}\n";

// `joints` goes inside the root's braces. The root takes six channels, so each line of
// `frameLines` needs 6 values plus those of the joints: 9 with kChest alone. A non-empty
// `framesLine` replaces the counted number of frames, which lets a case declare a wrong count or
// no number at all.
std::string clip(const std::string& joints, const std::string& frameLines, const std::string& framesLine = "",
                 const std::string& frameTime = "0.0333333") {
    std::istringstream in(frameLines);
    int count = 0;
    // An incomplete line counts as well: eight full lines and "1 2 3 4" give "Frames: 9".
    for (std::string line; std::getline(in, line);) count += !line.empty();
    return "HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\nCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation "
           "Yrotation\n" +
           joints + "}\nMOTION\nFrames: " + (framesLine.empty() ? std::to_string(count) : framesLine) +
           "\nFrame Time: " + frameTime + "\n" + frameLines;
}

// Frame lines of `values` values each, the root standing some 90 units up.
std::string lines(int frames, int values, double step = 1.0) {
    std::string text;
    for (int f = 0; f < frames; ++f) {
        text += std::to_string(f * step) + " 90 " + std::to_string(-f * 0.5);
        // The rotations start between -45 and 44 and drift by a quarter degree per frame. The
        // fourth value is (111 % 90) - 45 = -24 in frame 0 and (122 % 90) - 45 + 0.25 = -12.75 in
        // frame 1, so joints and frames differ and a mix-up of either shows.
        for (int v = 3; v < values; ++v) text += " " + std::to_string(((v * 37 + f * 11) % 90) - 45 + 0.25 * f);
        text += "\n";
    }
    return text;
}

// Builds the chain from the inside out: the End Site is wrapped by the deepest joint first and by
// J1 last. Each level adds three values to a frame line.
std::string nested(int depth) {
    std::string text = kSite;
    for (int d = depth; d > 0; --d) text = joint("J" + std::to_string(d), "0 3 1", "3 Zrotation Xrotation Yrotation", text);
    return text;
}

// Siblings directly under the root, one unit apart in x: 40 children stand at -20 to 19.
std::string wide(int children) {
    std::string text;
    for (int c = 0; c < children; ++c)
        text += joint("C" + std::to_string(c), std::to_string(c - children / 2) + " 4 0", "3 Zrotation Xrotation Yrotation", kSite);
    return text;
}

// Uses kSite while it is initialised, so it has to stay below it in this file.
const std::string kChest = joint("Chest", "0 10 0", "3 Zrotation Xrotation Yrotation", kSite);
const std::string kHead = joint("Head", "0 20 0", "6 Xposition Yposition Zposition Zrotation Xrotation Yrotation", kSite);

std::string crlf(std::string text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Only the keywords change case; joint names and the axis letter of a channel, as in Xposition,
// stay as they are.
std::string lowered(std::string text) {
    for (const char* k : {"HIERARCHY", "ROOT", "JOINT", "End Site", "OFFSET", "CHANNELS", "MOTION", "Frames:",
                          "Frame Time:", "position", "rotation"}) {
        std::string low = k;
        for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        text = replaced(std::move(text), k, low);
    }
    return text;
}

// Spaces within keywords turn into tabs too, as in "End Site" and "Frame Time:".
std::string tabbed(std::string text) {
    for (char& c : text) c = c == ' ' ? '\t' : c;
    return text;
}

struct KeptCase {
    const char* name;
    std::string text;
};

std::vector<KeptCase> keptCases() {
    const std::string plain = clip(kChest, lines(12, 9));
    std::string unusual = lines(6, 9);
    // The root's height is the only value written as a bare 90, so it is what receives the long
    // fraction; the line added below brings in exponents.
    unusual = replaced(unusual, "90 ", "0.1234567891234 ");
    unusual += "1.5e-10 90 0 1e-7 0 0 0 0 0\n";
    return {
        {"UnderDeclaredFrames", clip(kChest, lines(240, 9), "100")},
        {"OverDeclaredFrames", clip(kChest, lines(20, 9), "50")},
        {"TrailingIncompleteLine", clip(kChest, lines(8, 9) + "1 2 3 4\n")},
        {"ValuesFiveDecimalsCannotHold", clip(kChest, unusual, "", "0.0166666667")},
        {"TranslationBelowTheRoot", clip(joint("Chest", "0 10 0", "3 Zrotation Xrotation Yrotation", kHead), lines(10, 15))},
        {"TranslationsBetweenRotations", kTranslatingJointsClip},
        {"NameWithSpaces", replaced(plain, "JOINT Chest", "JOINT Left Up Leg")},
        {"ByteOrderMark", "\xEF\xBB\xBF" + plain},
        {"CrLf", crlf(plain)},
        {"Tabs", tabbed(plain)},
        {"LowerCaseKeywords", lowered(plain)},
        {"DeepHierarchy", clip(nested(60), lines(5, 6 + 3 * 60))},
        {"WideHierarchy", clip(wide(40), lines(5, 6 + 3 * 40))},
    };
}

// Each text is a valid clip with one spot spoiled, so the error can come from that spot alone.
struct RefusedCase {
    const char* name;
    std::string text;
    // Starts at the colon after the file's path, which the test puts in front.
    const char* error;  // what check says of it
};

std::vector<RefusedCase> refusedCases() {
    const std::string plain = clip(kChest, lines(4, 9));
    return {
        {"TokenIsNoNumber", replaced(plain, "\n1.000000 90", "\n1.000000 9O"), ":20: error: Not a number: \"9O\" at column 10."},
        {"ChannelTwice", replaced(plain, "3 Zrotation Xrotation", "3 Zrotation Zrotation"),
         ":9: error: The channel Zrotation is named twice.  Line Dump = CHANNELS3ZrotationZrotationYrotation"},
        {"JointWithoutName", replaced(plain, "JOINT Chest", "JOINT"), ":6: error: A JOINT without a name."},
        {"OffsetOfFourNumbers", replaced(plain, "OFFSET 0 10 0", "OFFSET 0 10 0 1"),
         ":8: error: An OFFSET takes three numbers, this one has 4.  Line Dump = OFFSET01001"},
        {"FramesInWords", replaced(plain, "Frames: 4", "Frames: ten"),
         ":17: error: The number of frames is no whole number: \"ten\"."},
    };
}

}  // namespace

TEST(ThreeNormalizedFiles, OpenWithEveryJointWhereTheInputPlacesIt) {
    REQUIRE_THREE();
    for (const KeptCase& c : keptCases()) {
        SCOPED_TRACE(c.name);
        const fs::path dir = makeTempDir("interop");
        const std::string input = writeFile(dir / "input.bvh", c.text);
        const CliResult result = runCli({"normalize", "--out", (dir / "out").string(), input});
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        // Read from the input text and not from the normalized file, so a change made by normalize
        // cannot cancel out in the comparison.
        const ReferencePositions reference(c.text);
        // With no frames on either side the loops below would compare nothing and the case would
        // pass.
        ASSERT_GT(reference.frames(), 0u);
        const LoaderResult three = readWithThree("joint_positions.mjs", (dir / "out" / "input.bvh").string());
        ASSERT_EQ(three.errors, "");
        ASSERT_EQ(three.frames.size(), reference.frames());
        const double tolerance = 1e-6 * reference.height(0);
        double worst = 0;
        for (std::size_t f = 0; f < reference.frames(); ++f) {
            const auto expected = reference.pose(f);
            ASSERT_EQ(three.frames[f].size(), expected.size());
            for (std::size_t j = 0; j < expected.size(); ++j) {
                const Vector3& p = three.frames[f][j];
                // The error is the largest difference in a single coordinate, not a distance.
                worst = std::max({worst, std::abs(p.x - expected[j][0]), std::abs(p.y - expected[j][1]),
                                  std::abs(p.z - expected[j][2])});
            }
        }
        EXPECT_LE(worst, tolerance);
        // Reached only when no ASSERT has failed; a failed one leaves the test at once, keeps the
        // folder with input and output, and skips the remaining cases.
        fs::remove_all(dir);
    }
}

// Needs no REQUIRE_THREE, since only the command line tool runs here.
TEST(ThreeNormalizedFiles, InputsThatCannotBeKeptAreRefusedWithTheirError) {
    for (const RefusedCase& c : refusedCases()) {
        SCOPED_TRACE(c.name);
        const fs::path dir = makeTempDir("interop");
        const std::string input = writeFile(dir / "input.bvh", c.text);
        const CliResult normalized = runCli({"normalize", "--out", (dir / "out").string(), input});
        EXPECT_EQ(normalized.status, 2);
        // The exit status alone would not show that a partly written file was left behind.
        EXPECT_FALSE(fs::exists(dir / "out" / "input.bvh"));
        const CliResult checked = runCli({"check", input});
        EXPECT_EQ(checked.status, 2);
        // Compares the first line only, so further output of check does not matter.
        EXPECT_EQ(checked.out.substr(0, checked.out.find('\n')), input + c.error);
        fs::remove_all(dir);
    }
}
