#include "cli/ClipRead.h"

#include "bvh/BVHReader.h"
#include "bvh/Console.h"
#include "bvh/ErrorReport.h"
#include "cli/FileReport.h"

#include <filesystem>
#include <ostream>

ClipRead::ClipRead(const std::string& path) {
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

std::string firstReport(const ReportRecorder& reports) {
    return reports.reports().empty() ? "" : reports.reports().front().message;
}

void ClipRead::reportTo(FileReport& report) const {
    if (code != 0) report.fail(log.failureLine, detail.empty() ? errorMessage(code) : detail);
    for (const BVHReadLog::Warning& w : log.warnings) {
        const std::string more = w.count > 1 ? " (on " + std::to_string(w.count) + " lines)" : "";
        report.warn(w.line, w.message + more);
    }
}
