// runCli(): runs kestrune-cli inside the test's process and keeps its output and exit status.
#pragma once

// Runs kestrune-cli in the test's process, on fixtures written to a folder.

#include "SharedData.h"
#include "TestFiles.h"
#include "cli/CommandLine.h"

#include <sstream>
#include <string>
#include <vector>

namespace kestrune {

struct CliResult {
    int status;
    std::string out;
    std::string err;
};

inline CliResult runCli(std::vector<std::string> args) {
    args.insert(args.begin(), "kestrune-cli");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    const int status = runCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, false);
    return {status, out.str(), err.str()};
}

}  // namespace kestrune
