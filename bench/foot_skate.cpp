// Footskate of the shared captures and the sample clips, measured on the
// saved files: each clip is edited three ways (its middle control point moved
// sideways by a quarter and by a half of the path's length, the point at a
// third of the path moved forward by an eighth), re-laid plainly, with Keep
// Speed, with Keep Feet Planted and with both, saved and read back. Every
// ankle, ball and toe tip is measured over its contact frames in the
// original clip (JointSkate.h); the ratio is to the original clip's own
// skate. Given a file name, it also draws the footprints of the first clip
// after the first edit there as SVG: the toe tips over their contact frames,
// re-laid plainly and with both switches. Beside each row, how far the
// root sank below its captured height at the deepest, in % of the height:
// what reaching the held feet cost the figure's pose.
#include "JointSkate.h"
#include "SavedJoints.h"
#include "PathEdits.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace kestrune;

namespace {
struct Clip {
    const char* label;
    std::string file;
};

struct Mode {
    const char* label;
    RelayModes switches;
};
const Mode kModes[] = {{"plain", {false, false}}, {"keep_speed", {true, false}}, {"feet_planted", {false, true}},
                       {"both", {true, true}}};
const PathEditKind kEdits[] = {PathEditKind::SideQuarter, PathEditKind::SideHalf, PathEditKind::ForwardEighth};

struct Measured {
    double height = 0;
    std::vector<SkateJoint> joints;
    std::vector<std::vector<bool>> contacts;
    std::vector<double> original;
};

// Every node's position in every frame of a file, by the test reader that
// shares nothing with the project's reader and pose.
JointFrames readBack(const std::string& file) { return savedJointPositions(file); }

// Top view (x to the right, z down) of the toe tips over their contact
// frames, one polyline per contact: a dot where a foot stands still, a
// streak where it slides.
void writeFootprints(const std::string& file, const std::vector<std::pair<JointFrames, const char*>>& versions,
                     const Measured& m) {
    double minX = 1e300, maxX = -1e300, minZ = 1e300, maxZ = -1e300;
    for (const auto& version : versions)
        for (const auto& frame : version.first)
            for (const SkateJoint& j : m.joints) {
                const Vector3& p = frame[j.index];
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
            }
    const double scale = 760 / std::max({maxX - minX, maxZ - minZ, 1e-9});
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (!out) return;
    std::fprintf(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\">\n",
                 (maxX - minX) * scale + 40, (maxZ - minZ) * scale + 70);
    std::fprintf(out, "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n");
    for (const auto& [frames, colour] : versions)
        for (std::size_t j = 2; j < m.joints.size(); j += 3)
            for (std::size_t k = 0; k < frames.size(); ++k) {
                if (!m.contacts[j][k] || (k > 0 && m.contacts[j][k - 1])) continue;
                std::fprintf(out, "<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"4\" stroke-linecap=\"round\" points=\"", colour);
                for (std::size_t e = k; e < frames.size() && m.contacts[j][e]; ++e) {
                    const Vector3& p = frames[e][m.joints[j].index];
                    std::fprintf(out, "%.1f,%.1f ", (p.x - minX) * scale + 20, (p.z - minZ) * scale + 20);
                }
                std::fprintf(out, "\"/>\n");
            }
    std::fprintf(out, "<text x=\"20\" y=\"%.0f\" font-family=\"sans-serif\" font-size=\"14\">"
                      "<tspan fill=\"%s\">plain re-lay</tspan>   <tspan fill=\"%s\">Keep Speed + Keep Feet Planted</tspan>"
                      "</text>\n</svg>\n",
                 (maxZ - minZ) * scale + 55, versions[0].second, versions[1].second);
    std::fclose(out);
}

// The largest drop of the root (the first node) below its height in the
// original clip, in % of H.
double rootDrop(const JointFrames& frames, const JointFrames& original, double height) {
    double drop = 0;
    for (std::size_t k = 0; k < frames.size() && k < original.size(); ++k)
        drop = std::max(drop, original[k][0].y - frames[k][0].y);
    return 100 * drop / height;
}

void printRow(const char* clip, const char* edit, const char* mode, const std::vector<double>& skate, const Measured& m,
              double drop) {
    double worst = 0;
    std::printf("%-18s %-15s %-13s", clip, edit, mode);
    for (std::size_t j = 0; j < skate.size(); ++j) {
        std::printf(" %7.3f", skate[j]);
        if (m.original[j] > 0) worst = std::max(worst, skate[j] / m.original[j]);
    }
    std::printf("   worst ratio %.3f   root drop %.1f\n", worst, drop);
    std::printf("BENCH|skate_%s_%s_%s_worst_ratio|%.3f|x original\n", clip, edit, mode, worst);
    if (drop > 0.05) std::printf("BENCH|root_drop_%s_%s_%s|%.1f|%% of height\n", clip, edit, mode, drop);
}

void measure(const Clip& clip, const char* footprints, const std::filesystem::path& dir) {
    BVHFigure figure;
    if (figure.readFile(clip.file) != 0 || !figure.root) {
        std::fprintf(stderr, "%s: not read\n", clip.file.c_str());
        return;
    }
    Measured m;
    m.height = skateHeight(figure);
    m.joints = skateJoints(figure);
    const JointFrames original = readBack(clip.file);
    m.contacts = skateContacts(original, m.joints, figure.frameTime, m.height);
    m.original = skatePercent(original, m.joints, m.contacts, m.height);
    std::printf("\n%s, skate in %% of height per contact frame:\n%-18s %-15s %-13s", clip.label, "clip", "edit", "saved");
    for (const SkateJoint& j : m.joints) std::printf(" %7.7s", j.label.c_str());
    std::printf("\n");
    printRow(clip.label, "-", "original", m.original, m, 0);
    for (PathEditKind edit : kEdits) {
        std::vector<std::pair<JointFrames, const char*>> drawn;
        for (const Mode& mode : kModes) {
            const std::string saved = (dir / (std::string(clip.label) + ".bvh")).string();
            if (!saveEdited(clip.file, edit, mode.switches, saved)) continue;
            const JointFrames frames = readBack(saved);
            printRow(clip.label, editLabel(edit), mode.label, skatePercent(frames, m.joints, m.contacts, m.height), m,
                     rootDrop(frames, original, m.height));
            if (footprints && edit == kEdits[0] && (mode.label == kModes[0].label || mode.label == kModes[3].label))
                drawn.emplace_back(frames, mode.label == kModes[0].label ? "#d62728" : "#1f3fb4");
        }
        if (footprints && drawn.size() == 2) writeFootprints(footprints, drawn, m);
    }
}
}  // namespace

int main(int argc, char** argv) {
    const std::string shared = KESTRUNE_SHARED_DIR "/data/bvh/";
    const std::string samples = KESTRUNE_SOURCE_DIR "/samples/";
    const Clip clips[] = {
        {"cmu_131_01", shared + "cmu_131_01.bvh"},     {"cmu_131_02", shared + "cmu_131_02.bvh"},
        {"cmu_scaled_131_01", shared + "cmu_scaled_131_01.bvh"}, {"figure8_walk", shared + "figure8_walk.bvh"},
        {"walk_curve", samples + "walk_curve.bvh"},    {"turn_on_spot", samples + "turn_on_spot.bvh"},
        {"run_straight", samples + "run_straight.bvh"},
    };
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kestrune-bench-skate";
    std::filesystem::create_directories(dir);
    for (const Clip& clip : clips) measure(clip, &clip == clips && argc > 1 ? argv[1] : nullptr, dir);
    std::filesystem::remove_all(dir);
    return 0;
}
