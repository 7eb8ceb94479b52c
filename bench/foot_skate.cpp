// Footskate of the shared captures and the sample clips: unedited, after the
// standard edit (the middle control point moved sideways by a quarter of the
// path's length) re-laid plainly, keeping speed, and keeping speed with the
// feet planted. Contacts are found in the unedited clip and every version is
// measured over the same frames. Skate is the mean horizontal travel of a foot
// per contact frame, in percent of the figure's height. Given a file name,
// it also draws the footprints of the first clip there as SVG: where the feet
// stand after the edit, re-laid plainly and with both switches.
#include "SampledPath.h"
#include "bvh/BVHFigure.h"
#include "bvh/FootContacts.h"
#include "path/ControlPoint.h"
#include "path/PathEdit.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace {
struct Clip {
    const char* label;
    std::string file;
};

// The middle point moved sideways (square to its neighbours' chord) by a
// quarter of the length of the drawn path.
void standardEdit(const BVHFigure& figure, std::list<ControlPoint>& points) {
    double length = 0;
    for (int k = 1; k < figure.numFrames; ++k)
        length += figure.placementTrack[k].minus(figure.placementTrack[k - 1]).length();
    const int m = static_cast<int>(points.size()) / 2;
    const Vector3 along = std::next(points.begin(), m + 1)->getPosition().minus(std::next(points.begin(), m - 1)->getPosition());
    const Vector3 side = Vector3(along.z, 0, -along.x).scaled(length / 4 / along.length());
    ControlPoint& middle = *std::next(points.begin(), m);
    const Vector3 moved = middle.getPosition().plus(side);
    middle.setPosition(moved.x, moved.y, moved.z);
}

using Tracks = std::vector<std::vector<Vector3>>;

double skate(const BVHFigure& figure, const std::vector<FootChain>& feet,
             const std::vector<std::vector<ContactRun>>& runs, double height, Tracks* kept = nullptr) {
    const Tracks tracks = footTracks(figure, feet);
    if (kept) *kept = tracks;
    SkateSum sum;
    for (std::size_t f = 0; f < feet.size(); ++f) sum.add(measureSkate(tracks[f], runs[f]));
    return sum.percentOf(height);
}

// Top view (x to the right, z down) of the feet over their contact frames,
// one polyline per contact: a dot where a foot stands still, a streak where
// it slides.
void writeFootprints(const std::string& file, const std::vector<std::pair<Tracks, const char*>>& versions,
                     const std::vector<std::vector<ContactRun>>& runs) {
    double minX = 1e300, maxX = -1e300, minZ = 1e300, maxZ = -1e300;
    for (const auto& version : versions)
        for (const auto& track : version.first)
            for (const Vector3& p : track) {
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
            }
    const double scale = 760 / std::max({maxX - minX, maxZ - minZ, 1e-9});
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (!out) return;
    std::fprintf(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\">\n",
                 (maxX - minX) * scale + 40, (maxZ - minZ) * scale + 70);
    std::fprintf(out, "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n");
    for (const auto& [tracks, colour] : versions) {
        for (std::size_t f = 0; f < tracks.size(); ++f)
            for (const ContactRun& run : runs[f]) {
                std::fprintf(out, "<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"4\" stroke-linecap=\"round\" points=\"",
                             colour);
                for (int k = run.first; k <= run.last; ++k)
                    std::fprintf(out, "%.1f,%.1f ", (tracks[f][k].x - minX) * scale + 20, (tracks[f][k].z - minZ) * scale + 20);
                std::fprintf(out, "\"/>\n");
            }
    }
    std::fprintf(out, "<text x=\"20\" y=\"%.0f\" font-family=\"sans-serif\" font-size=\"14\">"
                      "<tspan fill=\"%s\">plain re-lay</tspan>   <tspan fill=\"%s\">Keep Speed + Keep Feet Planted</tspan>"
                      "</text>\n</svg>\n",
                 (maxZ - minZ) * scale + 55, versions[0].second, versions[1].second);
    std::fclose(out);
}

struct Row {
    const char* label;
    double unedited, plain, kept, both;
};

void measure(const Clip& clip, const char* footprints, std::vector<Row>& table) {
    BVHFigure figure;
    if (figure.readFile(clip.file) != 0 || !figure.root) {
        std::fprintf(stderr, "%s: not read\n", clip.file.c_str());
        return;
    }
    std::list<ControlPoint> points;
    PathEdit path(figure);
    samplePath(figure, 10, points, path);
    path.storeFigureOffsets();
    path.applyToFigure();
    const std::vector<FootChain> feet = findFeet(figure);
    const double height = restHeight(figure);
    std::vector<std::vector<ContactRun>> runs;
    int contactFrames = 0;
    for (const auto& track : footTracks(figure, feet)) {
        runs.push_back(findContacts(track, figure.frameTime, height));
        for (const ContactRun& r : runs.back()) contactFrames += r.last - r.first + 1;
    }
    const double unedited = skate(figure, feet, runs, height);
    standardEdit(figure, points);
    path.applyToFigure();
    Tracks plainTracks, bothTracks;
    const double plain = skate(figure, feet, runs, height, &plainTracks);
    path.setKeepSpeed(true);
    path.applyToFigure();
    const double kept = skate(figure, feet, runs, height);
    path.setKeepFeetPlanted(true);
    path.applyToFigure();
    const double both = skate(figure, feet, runs, height, &bothTracks);
    if (footprints) writeFootprints(footprints, {{plainTracks, "#d62728"}, {bothTracks, "#1f3fb4"}}, runs);
    std::printf("BENCH|skate_%s_feet|%zu|feet\n", clip.label, feet.size());
    std::printf("BENCH|skate_%s_contact_frames|%d|frames\n", clip.label, contactFrames);
    std::printf("BENCH|skate_%s_unedited|%.4f|%%H\n", clip.label, unedited);
    std::printf("BENCH|skate_%s_plain|%.4f|%%H\n", clip.label, plain);
    std::printf("BENCH|skate_%s_keep_speed|%.4f|%%H\n", clip.label, kept);
    std::printf("BENCH|skate_%s_both|%.4f|%%H\n", clip.label, both);
    table.push_back({clip.label, unedited, plain, kept, both});
}

void printTable(const std::vector<Row>& table) {
    std::printf("\nskate, %% of height per contact frame\n");
    std::printf("%-20s %9s %13s %11s %9s %14s\n", "clip", "unedited", "plain re-lay", "Keep Speed", "both", "both/unedited");
    for (const Row& r : table) {
        char ratio[32] = "-";
        if (r.unedited > 0) std::snprintf(ratio, sizeof ratio, "%.3f", r.both / r.unedited);
        std::printf("%-20s %9.4f %13.4f %11.4f %9.4f %14s\n", r.label, r.unedited, r.plain, r.kept, r.both, ratio);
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
    std::vector<Row> table;
    for (const Clip& clip : clips) measure(clip, &clip == clips && argc > 1 ? argv[1] : nullptr, table);
    printTable(table);
    return 0;
}
