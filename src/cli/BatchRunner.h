// BatchRunner: runs a job on many files at once, each on its own, and BatchSummary counts them.
#pragma once

#include "cli/FileReport.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kestrune {

class ProgressLine;

// Counts of a batch's files by outcome.
struct BatchSummary {
    std::size_t ok = 0;
    std::size_t warned = 0;
    std::size_t failed = 0;

    void count(FileReport::Status status);
    // "3 files: 1 ok, 1 warned, 1 failed"
    std::string text() const;
};

// Runs a job on every file, several files at a time, each file on its own:
// a job that fails (or throws) fails its file and no other. Reports are
// handed to the printer in the order the files were given, each as soon as
// it and every file before it are done.
class BatchRunner {
public:
    using Job = std::function<FileReport(const std::string& file)>;
    using Printer = std::function<void(const FileReport& report)>;

    BatchRunner(unsigned threads, ProgressLine& progress) : threads_(threads), progress_(progress) {}

    BatchSummary run(const std::vector<std::string>& files, const Job& job, const Printer& print);

private:
    unsigned threads_;
    ProgressLine& progress_;
};

}  // namespace kestrune
