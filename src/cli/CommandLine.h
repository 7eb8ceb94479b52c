// runCommandLine(): runs kestrune-cli on its arguments and returns the exit status.
#pragma once

#include <iosfwd>

namespace kestrune {

// Runs kestrune-cli with its arguments: results on out, usage errors and the
// progress line on err (the progress line only when err is a terminal).
// Returns the exit status.
int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool errIsTerminal);

}  // namespace kestrune
