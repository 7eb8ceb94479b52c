#include "bvh/Console.h"
#include "bvh/ErrorReport.h"
#include "cli/ClipRead.h"
#include "cli/Commands.h"
#include "gltf/GlbFile.h"

#include <ostream>

FileReport convertFile(const std::string& file, const std::string& output, double scale) {
    FileReport report;
    report.file = file;
    const ClipRead clip(file);
    report.bytes = clip.bytes;
    clip.reportTo(report);
    if (!clip.loaded()) return report;
    if (clip.figure.numFrames > 1 && !hasUsableFrameTime(clip.figure))
        report.warn(clip.log.frameTimeLine, "the frame time is not a positive number: frames written 1/30 s apart");

    std::ostream discarded(nullptr);
    ConsoleRedirect redirect(discarded);
    ReportRecorder reports;
    if (writeGlbFile(clip.figure, output, scale) != 0) {
        report.fail(0, "cannot write " + output + ": " + firstReport(reports));
        return report;
    }
    report.lines.push_back(file + " -> " + output);
    return report;
}
