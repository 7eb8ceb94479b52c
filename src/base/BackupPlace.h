// BackupPlace: where the old text of a file rewritten in place is kept, outside the file's own folder.
#pragma once

#include <ctime>
#include <filesystem>

namespace kestrune {

// The writable folder that keeps backups: $XDG_STATE_HOME/kestrune/backups,
// else ~/.local/state/kestrune/backups, else a folder of the user's own in
// the temporary folder. Made (private to the user) when missing; empty when
// none of them can be made or written.
std::filesystem::path backupFolder();

// A name in that folder, not yet taken, for a backup of target made at the
// given time: "walk.bvh.20261219-081500.bak" (with "-2", "-3"... before the
// extension when taken); empty when there is no backup folder.
std::filesystem::path backupPathFor(const std::filesystem::path& target, std::time_t when);

}  // namespace kestrune
