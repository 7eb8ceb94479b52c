// FileReport and Finding: what a subcommand made of one file, its warnings and errors by line.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace kestrune {

// A problem found in a file: at a line (0 when it concerns the whole file).
struct Finding {
    std::int64_t line = 0;
    bool error = false;
    std::string message;
};

// What one subcommand made of one file.
struct FileReport {
    enum class Status { Ok, Warned, Failed };

    std::string file;
    std::vector<Finding> findings;
    std::vector<std::string> lines;  // the subcommand's own output, one entry per line
    nlohmann::json json;             // the same for machine reading, when asked for
    std::uint64_t bytes = 0;         // the size of the file read

    Status status() const;
    void warn(std::int64_t line, std::string message) { findings.push_back({line, false, std::move(message)}); }
    void fail(std::int64_t line, std::string message) { findings.push_back({line, true, std::move(message)}); }
    // "file:line: error: message", or "file: warning: message" without a line.
    std::string describe(const Finding& finding) const;
};

}  // namespace kestrune
