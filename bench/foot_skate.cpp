// Footskate of the shared captures and the sample clips: unedited, after the
// standard edit (the middle control point moved sideways by a quarter of the
// path's length) re-laid plainly, keeping speed, and keeping speed with the
// feet planted. Contacts are found in the unedited clip and every version is
// measured over the same frames. Skate is the mean horizontal travel of a foot
// per contact frame, in percent of the figure's height.
#include "bvh/BVHFigure.h"
#include "bvh/FootContacts.h"
#include "path/ControlPoint.h"
#include "path/PathEdit.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <list>
#include <string>
#include <vector>

namespace {
struct Clip {
    const char* label;
    std::string file;
};

// Control points sampled as a load samples them for 10 points.
void samplePath(BVHFigure& figure, std::list<ControlPoint>& points, PathEdit& path) {
    const int frames = figure.numFrames;
    const int step = std::max(frames / 9, 1);
    auto add = [&](int f) {
        const Vector3& p = figure.root->data.positions[f];
        points.emplace_back(ControlPoint::PathPoint, p.x, p.y, p.z, 5, 3 + static_cast<int>(points.size()));
        path.addPoint(points.back());
    };
    int last = 0;
    for (int f = 0; f < frames; f += step) add(last = f);
    if (last != frames - 1) add(frames - 1);
    path.frameSpacing = step;
    path.storeFigureOffsets();
    path.applyToFigure();
}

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

double skate(const BVHFigure& figure, const std::vector<FootChain>& feet,
             const std::vector<std::vector<ContactRun>>& runs, double height) {
    const auto tracks = footTracks(figure, feet);
    SkateSum sum;
    for (std::size_t f = 0; f < feet.size(); ++f) sum.add(measureSkate(tracks[f], runs[f]));
    return sum.percentOf(height);
}

void measure(const Clip& clip) {
    BVHFigure figure;
    if (figure.readFile(clip.file) != 0 || !figure.root) {
        std::fprintf(stderr, "%s: not read\n", clip.file.c_str());
        return;
    }
    std::list<ControlPoint> points;
    PathEdit path(figure);
    samplePath(figure, points, path);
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
    const double plain = skate(figure, feet, runs, height);
    path.setKeepSpeed(true);
    path.applyToFigure();
    const double kept = skate(figure, feet, runs, height);
    path.setKeepFeetPlanted(true);
    path.applyToFigure();
    const double both = skate(figure, feet, runs, height);
    std::printf("BENCH|skate_%s_feet|%zu|feet\n", clip.label, feet.size());
    std::printf("BENCH|skate_%s_contact_frames|%d|frames\n", clip.label, contactFrames);
    std::printf("BENCH|skate_%s_unedited|%.4f|%%H\n", clip.label, unedited);
    std::printf("BENCH|skate_%s_plain|%.4f|%%H\n", clip.label, plain);
    std::printf("BENCH|skate_%s_keep_speed|%.4f|%%H\n", clip.label, kept);
    std::printf("BENCH|skate_%s_both|%.4f|%%H\n", clip.label, both);
}
}  // namespace

int main() {
    const std::string shared = KESTRUNE_SHARED_DIR "/data/bvh/";
    const std::string samples = KESTRUNE_SOURCE_DIR "/samples/";
    const Clip clips[] = {
        {"cmu_131_01", shared + "cmu_131_01.bvh"},     {"cmu_131_02", shared + "cmu_131_02.bvh"},
        {"cmu_scaled_131_01", shared + "cmu_scaled_131_01.bvh"}, {"figure8_walk", shared + "figure8_walk.bvh"},
        {"walk_curve", samples + "walk_curve.bvh"},    {"turn_on_spot", samples + "turn_on_spot.bvh"},
        {"run_straight", samples + "run_straight.bvh"},
    };
    for (const Clip& clip : clips) measure(clip);
    return 0;
}
