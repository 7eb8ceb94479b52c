// The edit history on a 100,000-frame clip with 15 control points: heap bytes
// per step (also for 1,000 frames, to show they do not grow with the clip),
// and the time of an undo and a redo next to the re-lay at a drag's release
// (the baseline, measured in the same run), and of an undo across a rebuilt
// path and across a save, which also store the path anew.
#include "BenchTiming.h"
#include "EditedClip.h"
#include "motion/BVHFigure.h"
#include "path/ControlPoint.h"
#include "document/EditHistory.h"
#include "path/PathEdit.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace kestrune;

namespace {
constexpr int kPoints = 15;
constexpr int kSteps = 500;

// A walk along a slow curve: a 6-channel root and one joint.
void writeClip(const std::string& file, int frames) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    std::fputs("HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\n"
               "CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
               "JOINT Chest\n{\nOFFSET 0 10 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n"
               "End Site\n{\nOFFSET 0 5 0\n}\n}\n}\n", out);
    std::fprintf(out, "MOTION\nFrames: %d\nFrame Time: 0.0083333\n", frames);
    for (int f = 0; f < frames; ++f)
        std::fprintf(out, "%.4f 90 %.4f 0 %.4f %.4f 0 0 0\n", 300 * std::sin(f * 10.0 / frames),
                     1000.0 * f / frames, 5 * std::sin(f / 50.0), 30 * std::sin(f * 10.0 / frames));
    std::fclose(out);
}

std::string scratchFile(const char* tag) {
    return (std::filesystem::temp_directory_path() /
            ("kestrune-bench-history-" + std::to_string(getpid()) + tag + ".bvh"))
        .string();
}

// A clip as a load leaves it: read, the path sampled from the root, stored
// and applied, and the history started.
class Clip : public EditedClip {
public:
    explicit Clip(int frames) {
        const std::string file = scratchFile("-clip");
        writeClip(file, frames);
        figure.readFile(file);
        std::filesystem::remove(file);
        rebuild(kPoints);
        history.startClip(kPoints);
    }

    void drag(int step) {
        ControlPoint& p = path.point(1 + step % (path.numPoints() - 2));
        p.setPosition(p.getX() + 3, p.getY(), p.getZ() - 2);
        path.applyToFigure();
        history.recordEdit();
    }
};

double heapBytesPerStep(Clip& clip) {
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < kSteps; ++i) clip.drag(i);
    return (static_cast<double>(mallinfo2().uordblks) - before) / kSteps;
}

void measureMemory() {
    for (int frames : {1000, 100000}) {
        Clip clip(frames);
        std::printf("BENCH|heap per step, %d frames|%.0f|bytes\n", frames, heapBytesPerStep(clip));
        std::printf("BENCH|history held per step, %d frames|%.0f|bytes\n", frames,
                    static_cast<double>(clip.history.bytesHeld()) / clip.history.numSteps());
    }
}

void measureTimes() {
    Clip clip(100000);
    for (int i = 0; i < kSteps; ++i) clip.drag(i);
    // Interleaved, so that the machine's load weighs on all three alike: the
    // re-lay a release makes, an undo and a redo, each a re-lay of a step.
    std::vector<double> relay, undo, redo;
    for (int r = 0; r < 101; ++r) {
        relay.push_back(medianMs([&] { clip.path.applyToFigure(); }, 1));
        undo.push_back(medianMs([&] { clip.history.undo(); }, 1));
        redo.push_back(medianMs([&] { clip.history.redo(); }, 1));
    }
    for (auto* times : {&relay, &undo, &redo}) std::sort(times->begin(), times->end());
    std::printf("BENCH|re-lay at a release (baseline), 100,000 frames|%.3f|ms\n", relay[50]);
    std::printf("BENCH|undo, 100,000 frames|%.3f|ms\n", undo[50]);
    std::printf("BENCH|redo, 100,000 frames|%.3f|ms\n", redo[50]);

    // A rebuilt path of fewer points is a reference of its own.
    std::vector<Vector3> fewer;
    for (int i = 0; i < clip.path.numPoints(); i += 2) fewer.push_back(clip.path.point(i).getPosition());
    clip.path.clear();
    clip.points.resize(1, clip.points.front());
    for (const Vector3& p : fewer) {
        clip.points.emplace_back(ControlPoint::PathPoint, p.x, p.y, p.z, 5, 3);
        clip.path.addPoint(clip.points.back());
    }
    clip.path.storeFigureOffsets();
    clip.path.applyToFigure();
    clip.history.recordRebuild(kPoints / 2);
    bool back = true;
    std::printf("BENCH|undo or redo across a rebuilt path|%.3f|ms\n", medianMs([&] {
                    back ? clip.history.undo() : clip.history.redo();
                    back = !back;
                }, 21));

    const std::string file = scratchFile("-saved");
    clip.drag(1);
    RootSamples before = clip.history.samplesBeforeSave();
    const int code = clip.figure.writeFile(file);
    std::filesystem::remove(file);
    if (code != 0) return;
    clip.path.storeFigureOffsets();
    clip.path.applyToFigure();
    clip.history.markSaved(std::move(before));
    back = true;
    std::printf("BENCH|undo or redo across a save|%.3f|ms\n", medianMs([&] {
                     back ? clip.history.undo() : clip.history.redo();
                     back = !back;
                 }, 21));
    std::printf("BENCH|samples kept for the steps before a save|%.1f|MB\n",
                 clip.history.bytesHeld() / 1e6);
}
}  // namespace

int main() {
    measureMemory();
    measureTimes();
    return 0;
}
