// The normalize subcommand: rewrites a clip in the editor's layout, keeping the file's permissions.
#include "cli/ClipRead.h"
#include "cli/Commands.h"

namespace kestrune {

FileReport normalizeFile(const std::string& file, const std::string& output) {
    ClipRead clip(file);
    FileReport report = clip.report();
    if (!clip.loaded()) return report;
    writeOutputLike(file, report, output, [&] { return clip.figure.writeFile(output); });
    return report;
}

}  // namespace kestrune
