#include "cli/ClipRead.h"

#include "bvh/BVHReader.h"
#include "bvh/Console.h"
#include "bvh/ErrorReport.h"

#include <filesystem>
#include <ostream>

namespace {
// The first of the recorded error reports: the most telling one.
std::string firstReport(const ReportRecorder& reports) {
    return reports.reports().empty() ? "" : reports.reports().front().message;
}
}  // namespace

ClipRead::ClipRead(const std::string& path) : path(path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    bytes = error ? 0 : size;
    std::ostream discarded(nullptr);
    ConsoleRedirect redirect(discarded);
    ReportRecorder reports;
    BVHReader reader(figure);
    reader.setLog(&log);
    code = reader.readFile(path);
    detail = firstReport(reports);
    if (!log.failureReason.empty()) detail += " (" + log.failureReason + ")";
}


bool writeOutput(FileReport& report, const std::string& output, const std::function<int()>& write) {
    std::ostream discarded(nullptr);
    ConsoleRedirect redirect(discarded);
    ReportRecorder reports;
    if (write() != 0) {
        report.fail(0, "cannot write " + output + ": " + firstReport(reports));
        return false;
    }
    report.lines.push_back(report.file + " -> " + output);
    return true;
}

FileReport ClipRead::report() const {
    FileReport report;
    report.file = path;
    report.bytes = bytes;
    if (code != 0) report.fail(log.failureLine, detail.empty() ? errorMessage(code) : detail);
    for (const BVHReadLog::Warning& w : log.warnings) {
        const std::string more = w.count > 1 ? " (on " + std::to_string(w.count) + " lines)" : "";
        report.warn(w.line, w.message + more);
    }
    return report;
}
