// Runs each file's job on the pool, guarded, and hands the reports over in the files' order.
#include "cli/BatchRunner.h"

#include "cli/ProgressLine.h"
#include "base/ThreadPool.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>

namespace kestrune {

namespace {
// The job's report with its findings in line order.
FileReport runGuarded(const BatchRunner::Job& job, const std::string& file) {
    try {
        FileReport report = job(file);
        std::stable_sort(report.findings.begin(), report.findings.end(),
                         [](const Finding& a, const Finding& b) { return a.line < b.line; });
        return report;
    } catch (const std::exception& e) {
        // The job's own report is lost with the exception, so a new one carries the file name and
        // the reason.
        FileReport report;
        report.file = file;
        report.fail(0, std::string("cannot be processed: ") + e.what());
        return report;
    }
}
}  // namespace

void BatchSummary::count(FileReport::Status status) {
    if (status == FileReport::Status::Ok) ++ok;
    if (status == FileReport::Status::Warned) ++warned;
    if (status == FileReport::Status::Failed) ++failed;
}

std::string BatchSummary::text() const {
    const std::size_t files = ok + warned + failed;
    return std::to_string(files) + (files == 1 ? " file: " : " files: ") + std::to_string(ok) + " ok, " +
           std::to_string(warned) + " warned, " + std::to_string(failed) + " failed";
}

BatchSummary BatchRunner::run(const std::vector<std::string>& files, const Job& job, const Printer& print) {
    // One slot for each file: a worker fills slot i, and the report waits there until those before
    // it are printed.
    std::vector<std::optional<FileReport>> done(files.size());
    std::size_t nextToPrint = 0;
    BatchSummary summary;
    std::mutex mutex;
    {
        // No more threads than files, but at least one for an empty list: 8 threads and 3 files
        // give 3. The pool has its own block so that it is destroyed before the locals its jobs
        // refer to.
        ThreadPool pool(std::min<std::size_t>(threads_, std::max<std::size_t>(files.size(), 1)));
        for (std::size_t i = 0; i < files.size(); ++i) {
            pool.submit([&, i] {
                // The job runs before the lock is taken, so files are worked on in parallel; the
                // lock covers the slots, the summary, the progress line and the printer, which is
                // thus called by one thread at a time.
                FileReport report = runGuarded(job, files[i]);
                std::lock_guard lock(mutex);
                progress_.fileDone(report.bytes);
                done[i] = std::move(report);
                // Prints the unbroken run of finished reports. If file 2 ends first it waits; file
                // 0 then prints alone, and file 1 prints itself and file 2.
                for (; nextToPrint < files.size() && done[nextToPrint]; ++nextToPrint) {
                    summary.count(done[nextToPrint]->status());
                    progress_.hide();
                    print(*done[nextToPrint]);
                    progress_.show();
                    // Frees the printed report at once, so a long batch holds only those still
                    // waiting.
                    done[nextToPrint].reset();
                }
            });
        }
    }
    progress_.finish();
    return summary;
}

}  // namespace kestrune
