// The trim subcommand: keeps a range of each clip's frames, written as normalize writes them.
#include "base/FrameText.h"
#include "bvh/BVHWriter.h"
#include "cli/ClipRead.h"
#include "cli/Commands.h"

#include <optional>

namespace kestrune {

namespace {
// The frame the text names in this clip, or why there is none.
std::optional<int> frameInClip(const std::string& option, const std::string& text, const BVHFigure& figure,
                               FileReport& report) {
    // The clip's own frame time is passed in, so one time in seconds can name different frames in
    // different files.
    const std::optional<long long> frame = frameFromText(text, figure.frameTime);
    if (!frame) {
        report.fail(0, option + " " + text + " is not a frame number or a time in seconds (such as 2.5s)");
    } else if (*frame >= figure.numFrames) {
        // Frames count from 0: in a clip of 100 frames, 99 is accepted and 100 fails, naming 99 as
        // the last.
        report.fail(0, option + " " + text + " is past the clip's last frame, " + std::to_string(figure.numFrames - 1));
    } else {
        return static_cast<int>(*frame);
    }
    return std::nullopt;
}
}  // namespace

FileReport trimFile(const std::string& file, const std::string& output, const std::string& from,
                    const std::string& to) {
    ClipRead clip(file);
    FileReport report = clip.report();
    if (!clip.loaded()) return report;
    // Both ends are resolved before either is tested, so one run reports mistakes in both options.
    const std::optional<int> first = frameInClip("--from", from, clip.figure, report);
    const std::optional<int> last = frameInClip("--to", to, clip.figure, report);
    if (!first || !last) return report;
    // Equal ends pass: 10 to 10 is a valid range.
    if (*last < *first) {
        // Frame numbers and times can be mixed, so the message shows the resolved frames: if 2s
        // resolves to frame 60, a --to of 30 comes before it.
        report.fail(0, "--to " + to + " (frame " + std::to_string(*last) + ") comes before --from " + from +
                           " (frame " + std::to_string(*first) + ")");
        return report;
    }
    writeOutputLike(file, report, output, [&] { return writeFrameRange(clip.figure, output, *first, *last); });
    return report;
}

}  // namespace kestrune
