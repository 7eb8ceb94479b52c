// The check subcommand: a file's joints and motion checked, with the line of each problem.
#include "motion/BVHFigure.h"
#include "cli/ClipRead.h"
#include "cli/Commands.h"

#include <cmath>
#include <map>

namespace kestrune {

namespace {
// Turns a clip that has been read into warnings about what loads but looks suspect. checkFile
// starts from the clip's own report, which already holds the reader's failure and warnings, and
// returns it as it is if the clip did not load. Otherwise checkJoints goes over the logged nodes
// and checkMotion over the root's channels, the frame count and the frame time, both adding to
// that same report with line numbers from the read log.
std::string quoted(const std::string& name) { return "'" + name + "'"; }

void checkJoints(const ClipRead& clip, FileReport& report) {
    std::map<std::string, std::int64_t> seen;
    for (const BVHReadLog::Node& entry : clip.log.nodes) {
        const BVHNode& node = *entry.node;
        // End Sites are passed over before the child test, which would otherwise warn about those
        // without children.
        if (entry.endSite) continue;
        if (node.children.empty()) report.warn(entry.line, "joint " + quoted(node.name) + " has no child joint");
        const auto [first, isNew] = seen.emplace(node.name, entry.line);
        if (!isNew) {
            report.warn(entry.line, "joint name " + quoted(node.name) + " is used again (first at line " +
                                        std::to_string(first->second) + ")");
        }
    }
}

std::int64_t rootLine(const ClipRead& clip) {
    for (const BVHReadLog::Node& entry : clip.log.nodes)
        if (entry.node == clip.figure.root.get()) return entry.line;
    return 0;
}

// Needs a loaded clip, because figure.root is used without a null check.
void checkMotion(const ClipRead& clip, FileReport& report) {
    const BVHFigure& figure = clip.figure;
    if (!figure.root->data.format.declares(ChannelType::TRANSLATE)) report.warn(rootLine(clip), "the root has no translation channels");
    if (figure.numFrames == 0) report.warn(clip.log.framesLine, "the clip has no frames");
    // The frame time is judged only when the log has a line for it.
    if (clip.log.frameTimeLine == 0) return;
    if (figure.frameTime == 0.0) {
        report.warn(clip.log.frameTimeLine, "the frame time is 0");
    } else if (!(figure.frameTime > 0.0) || !std::isfinite(figure.frameTime)) {
        // The negated comparison also catches NaN, which is neither equal to 0 nor above it;
        // isfinite adds infinity.
        report.warn(clip.log.frameTimeLine, "the frame time is not a positive number");
    }
}
}  // namespace

FileReport checkFile(const std::string& file) {
    const ClipRead clip(file);
    FileReport report = clip.report();
    if (!clip.loaded()) return report;
    checkJoints(clip, report);
    checkMotion(clip, report);
    return report;
}

}  // namespace kestrune
