#include "cli/ClipRead.h"
#include "cli/Commands.h"
#include "gltf/GlbFile.h"

FileReport convertFile(const std::string& file, const std::string& output, double scale) {
    const ClipRead clip(file);
    FileReport report = clip.report();
    if (!clip.loaded()) return report;
    if (clip.figure.numFrames > 1 && !hasUsableFrameTime(clip.figure))
        report.warn(clip.log.frameTimeLine, "the frame time is not a positive number: frames written 1/30 s apart");
    writeOutput(report, output, [&] { return writeGlbFile(clip.figure, output, scale); });
    return report;
}
