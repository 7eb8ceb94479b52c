#pragma once

#include "cli/FileReport.h"

#include <string>

// The work of each subcommand on one file. Each reads the file on its own and
// may run beside the others on other threads.
FileReport infoFile(const std::string& file);
FileReport checkFile(const std::string& file);
// Rewrites the file in the editor's layout to output (the file itself when in place).
FileReport normalizeFile(const std::string& file, const std::string& output);
// Writes the clip as binary glTF to output, lengths times scale.
FileReport convertFile(const std::string& file, const std::string& output, double scale);
