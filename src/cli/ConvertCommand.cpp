// The convert subcommand: reads a clip and writes it as binary glTF.
#include "cli/ClipFacts.h"
#include "cli/ClipRead.h"
#include "cli/Commands.h"
#include "gltf/GlbFile.h"

#include <sstream>

namespace kestrune {

FileReport convertFile(const std::string& file, const std::string& output, double scale) {
    const ClipRead clip(file);
    FileReport report = clip.report();
    if (!clip.loaded()) return report;
    // A clip of one frame has no interval between frames, so a bad frame time there draws no
    // warning.
    if (clip.figure.numFrames > 1 && !hasUsableFrameTime(clip.figure))
        report.warn(clip.log.frameTimeLine, "the frame time is not a positive number: frames written 1/30 s apart");
    std::string how;
    // An explicit scale skips this block and leaves the note empty.
    if (scale == kScaleFromUnits) {
        const std::string units = ClipFacts(clip.figure).units;
        scale = metresPerUnit(units);
        std::ostringstream line;
        line << "  scale " << scale << ", from the units guess (" << units << ")";
        how = scale > 0.0 ? line.str() : "  units unknown: lengths written in file units (give --scale to set them)";
        // The note above must be chosen before this fallback: once scale is 1, unknown units would
        // look like a real scale. The write lambda holds scale by reference and so uses the final
        // value.
        if (scale <= 0.0) scale = 1.0;
    }
    if (writeOutput(report, output, [&] { return writeGlbFile(clip.figure, output, scale); }) && !how.empty())
        report.lines.push_back(how);
    return report;
}

}  // namespace kestrune
