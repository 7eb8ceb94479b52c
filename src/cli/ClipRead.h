// ClipRead: a BVH file read quietly for the command-line tool, with what the read met by line.
#pragma once

#include "motion/BVHFigure.h"
#include "bvh/BVHReadLog.h"
#include "bvh/BVHReadReport.h"
#include "cli/FileReport.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kestrune {

// A BVH file read with the reader's console lines kept off the terminal (one
// file per thread), and what the read met, line by line.
struct ClipRead {
    BVHFigure figure;
    BVHReadLog log;
    BVHReadReport read;       // how the read ended
    std::uint64_t bytes = 0;  // the file's size
    std::string path;

    explicit ClipRead(const std::string& path);
    bool loaded() const { return read.code == 0; }
    // A report on the file that holds the reader's failure and warnings.
    FileReport report() const;
};

// Runs write (which returns a writer's code) with its console lines kept off
// the terminal. On a code other than 0 the report fails with the writer's
// reason and the result is false; on success the report tells where it wrote.
bool writeOutput(FileReport& report, const std::string& output, const std::function<int()>& write);
// writeOutput made from the file source: a new output gets the permissions of
// the source, one that exists keeps its own.
bool writeOutputLike(const std::string& source, FileReport& report, const std::string& output,
                     const std::function<int()>& write);

}  // namespace kestrune
