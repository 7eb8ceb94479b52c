// Reading a clip and running a writer with their console lines silenced, and their reports.
#include "cli/ClipRead.h"

#include "bvh/BVHReader.h"
#include "base/Console.h"
#include "base/ErrorReport.h"

#include <sys/stat.h>

#include <filesystem>
#include <ostream>

namespace kestrune {

namespace {
// The first of the recorded error reports: the most telling one.
std::string firstReport(const ReportRecorder& reports) {
    return reports.reports().empty() ? "" : reports.reports().front();
}
}  // namespace

ClipRead::ClipRead(const std::string& file) : path(file) {
    // With an error code file_size does not throw; a size that cannot be had counts as 0, and the
    // read below goes ahead.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    bytes = error ? 0 : size;
    // A stream without a buffer drops what is written to it. It is declared before the redirect so
    // that it outlives it.
    std::ostream discarded(nullptr);
    ConsoleRedirect redirect(discarded);
    BVHReader reader(figure);
    // The log has to be set before readFile, which fills it while reading.
    reader.setLog(&log);
    read = reader.readFile(path);
}


bool writeOutput(FileReport& report, const std::string& output, const std::function<int()>& write) {
    std::ostream discarded(nullptr);
    ConsoleRedirect redirect(discarded);
    // Must exist before write() runs, so that the reason of a failure can be taken from it.
    ReportRecorder reports;
    if (write() != 0) {
        report.fail(0, "cannot write " + output + ": " + firstReport(reports));
        return false;
    }
    report.lines.push_back(report.file + " -> " + output);
    return true;
}

bool writeOutputLike(const std::string& source, FileReport& report, const std::string& output,
                     const std::function<int()>& write) {
    struct stat sourceStat;
    struct stat targetStat;
    // Settled before the write, since afterwards the output exists either way and a new file could
    // not be told from an old one.
    const bool keepMode = ::stat(source.c_str(), &sourceStat) == 0 && ::stat(output.c_str(), &targetStat) != 0;
    if (!writeOutput(report, output, write)) return false;
    // The mask drops the file type and keeps the permission and special bits: 0100640 becomes
    // 0640.
    if (keepMode) ::chmod(output.c_str(), sourceStat.st_mode & 07777);
    return true;
}

FileReport ClipRead::report() const {
    FileReport report;
    report.file = path;
    report.bytes = bytes;
    // A failure does not end the report; warnings met before it are still added below.
    if (!loaded()) {
        const std::string why = read.openFailure.empty() ? "" : " (" + read.openFailure + ")";
        report.fail(read.line, read.detail + why);
    }
    for (const BVHReadWarning& w : read.warnings) {
        // A warning met on several lines is listed once, with the count: 3 gives "(on 3 lines)".
        const std::string more = w.count > 1 ? " (on " + std::to_string(w.count) + " lines)" : "";
        report.warn(w.line, w.message + more);
    }
    return report;
}

}  // namespace kestrune
