// The per-file work of each subcommand: info, check, normalize, trim and convert.
#pragma once

#include "cli/FileReport.h"

#include <string>

namespace kestrune {

// The work of each subcommand on one file. Each reads the file on its own and
// may run beside the others on other threads.
FileReport infoFile(const std::string& file);
FileReport checkFile(const std::string& file);
// Rewrites the file in the editor's layout to output (the file itself when in place).
FileReport normalizeFile(const std::string& file, const std::string& output);
// Writes frames from to to (frame numbers, or times ending in "s") of the
// clip to output, as normalize writes them.
FileReport trimFile(const std::string& file, const std::string& output, const std::string& from,
                    const std::string& to);
// Writes the clip as binary glTF to output, lengths times scale: with
// kScaleFromUnits, the scale to metres of the clip's units guess.
inline constexpr double kScaleFromUnits = 0.0;
FileReport convertFile(const std::string& file, const std::string& output, double scale);

}  // namespace kestrune
