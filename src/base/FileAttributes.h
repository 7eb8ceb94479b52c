// FileAttributes: the owner, group, mode, access lists and extended attributes a replacement file takes over.
#pragma once

#include <sys/stat.h>

#include <string>

namespace kestrune {

// Gives the open file fd what the file at original has: its owner and group
// (as far as the process may set them), its permission bits, and its extended
// attributes, POSIX access lists among them. A filesystem that cannot keep a
// permission or an attribute at all is not a failure; false, with the
// system's reason in error, when it refuses one for another reason.
bool keepFileAttributes(int fd, const std::string& original, const struct stat& status, std::string& error);

// Sets the permission bits of the open file fd, where the filesystem keeps
// them; false, with the system's reason in error, when it refuses them.
bool setFileMode(int fd, mode_t mode, std::string& error);

}  // namespace kestrune
