// A report's overall status from its findings, and the text of one finding.
#include "cli/FileReport.h"

#include <algorithm>

namespace kestrune {

FileReport::Status FileReport::status() const {
    const auto isError = [](const Finding& f) { return f.error; };
    if (std::any_of(findings.begin(), findings.end(), isError)) return Status::Failed;
    return findings.empty() ? Status::Ok : Status::Warned;
}

std::string FileReport::describe(const Finding& finding) const {
    std::string text = file;
    if (finding.line > 0) text += ":" + std::to_string(finding.line);
    text += finding.error ? ": error: " : ": warning: ";
    return text + finding.message;
}

}  // namespace kestrune
