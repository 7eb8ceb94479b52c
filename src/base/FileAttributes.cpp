// Copies owner, group, mode and extended attributes (POSIX ACLs included) to a replacement file.
#include "base/FileAttributes.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace kestrune {

namespace {
// What a filesystem without permissions or attributes, or a process without
// the right to set them, answers: the file keeps what it was given.
bool cannotBeKept(int error) {
    return error == ENOSYS || error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EINVAL;
}

bool failed(std::string& error) {
    if (cannotBeKept(errno)) return true;
    error = std::strerror(errno);
    return false;
}

// The owner changes only for a process that may give files away; the
// group where the user belongs to it.
bool keepOwner(int fd, const struct stat& status, std::string& error) {
    if (::fchown(fd, status.st_uid, status.st_gid) == 0) return true;
    if (::fchown(fd, static_cast<uid_t>(-1), status.st_gid) == 0) return true;
    return failed(error);
}

std::vector<char> listOf(const std::string& path, ssize_t (*list)(const char*, char*, size_t)) {
    for (;;) {
        const ssize_t size = list(path.c_str(), nullptr, 0);
        if (size <= 0) return {};
        std::vector<char> names(static_cast<std::size_t>(size));
        const ssize_t got = list(path.c_str(), names.data(), names.size());
        if (got >= 0) return std::vector<char>(names.begin(), names.begin() + got);
        if (errno != ERANGE) return {};
    }
}

std::vector<char> valueOf(const std::string& path, const char* name) {
    for (;;) {
        const ssize_t size = ::getxattr(path.c_str(), name, nullptr, 0);
        if (size < 0) return {};
        std::vector<char> value(static_cast<std::size_t>(size));
        const ssize_t got = ::getxattr(path.c_str(), name, value.data(), value.size());
        if (got >= 0) return std::vector<char>(value.begin(), value.begin() + got);
        if (errno != ERANGE) return {};
    }
}

// Access lists are extended attributes too ("system.posix_acl_access"), so
// they come across with the rest, after the mode they refine.
bool keepExtendedAttributes(int fd, const std::string& original, std::string& error) {
    const std::vector<char> names = listOf(original, ::listxattr);
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        const std::vector<char> value = valueOf(original, name);
        if (::fsetxattr(fd, name, value.data(), value.size(), 0) != 0 && !failed(error)) return false;
    }
    return true;
}
}  // namespace

bool keepFileAttributes(int fd, const std::string& original, const struct stat& status, std::string& error) {
    if (!keepOwner(fd, status, error)) return false;
    // After the owner: a change of owner clears the set-user and set-group bits.
    return setFileMode(fd, status.st_mode & 07777, error) && keepExtendedAttributes(fd, original, error);
}

bool setFileMode(int fd, mode_t mode, std::string& error) { return ::fchmod(fd, mode) == 0 || failed(error); }

}  // namespace kestrune
