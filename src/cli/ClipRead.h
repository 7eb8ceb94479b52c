#pragma once

#include "bvh/BVHFigure.h"
#include "bvh/BVHReadLog.h"

#include <cstdint>
#include <string>

struct FileReport;

// A BVH file read with the reader's console lines kept off the terminal (one
// file per thread), and what the read met, line by line.
struct ClipRead {
    BVHFigure figure;
    BVHReadLog log;
    int code = 0;        // the reader's result
    std::string detail;  // the reader's own words for a failure
    std::uint64_t bytes = 0;  // the file's size

    explicit ClipRead(const std::string& path);
    bool loaded() const { return code == 0; }
    // Adds the reader's failure and warnings to the report.
    void reportTo(FileReport& report) const;
};

class ReportRecorder;

// The first of the recorded error reports: the most telling one.
std::string firstReport(const ReportRecorder& reports);
