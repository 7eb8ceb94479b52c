// StaleTemporaries: the names of a save's temporary files, and removing those whose writer is gone.
#pragma once

#include <filesystem>
#include <string>

namespace kestrune {

// The mkstemp pattern of the temporary that replaces target: hidden, beside
// it, named after it and after the writing process, as
// ".<name>.<process id>.XXXXXX".
std::string temporaryPattern(const std::filesystem::path& target);

// Removes the temporaries of target left by saves whose process has ended
// (killed or crashed before they could clean up); those of running
// processes stay.
void removeStaleTemporaries(const std::filesystem::path& target);

}  // namespace kestrune
