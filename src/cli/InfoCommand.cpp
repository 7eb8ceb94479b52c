// The info subcommand: reads a clip and reports its facts as lines and JSON.
#include "cli/ClipFacts.h"
#include "cli/ClipRead.h"
#include "cli/Commands.h"

namespace kestrune {

FileReport infoFile(const std::string& file) {
    const ClipRead clip(file);
    FileReport report = clip.report();
    report.json = {{"file", file}};
    if (!clip.loaded()) {
        report.json["error"] = report.findings.front().message;
        return report;
    }
    const ClipFacts facts(clip.figure);
    report.lines = facts.lines();
    report.lines.insert(report.lines.begin(), file);
    report.json.update(facts.json());
    return report;
}

}  // namespace kestrune
