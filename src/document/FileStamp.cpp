// Stamps a file by device, inode, size and time, hashing its content where the time cannot tell.
#include "document/FileStamp.h"

#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <string_view>
#include <vector>

namespace kestrune {

namespace {
// Modifications this close to the stamp may leave the time as it was.
constexpr std::int64_t kRacySeconds = 2;

// The blocks' hashes folded together; 0 when the file cannot be read.
std::uint64_t contentHash(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    std::uint64_t hash = 14695981039346656037ull;
    std::vector<char> block(1 << 20);
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        const std::string_view read(block.data(), static_cast<std::size_t>(in.gcount()));
        hash = (hash ^ std::hash<std::string_view>{}(read)) * 1099511628211ull;
    }
    return hash;
}
}  // namespace

FileStamp FileStamp::statusOf(const std::string& path) {
    FileStamp stamp;
    struct stat status;
    if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return stamp;
    stamp.regular_ = true;
    stamp.device_ = status.st_dev;
    stamp.inode_ = status.st_ino;
    stamp.size_ = status.st_size;
    stamp.modifiedSeconds_ = status.st_mtim.tv_sec;
    stamp.modifiedNanoseconds_ = status.st_mtim.tv_nsec;
    return stamp;
}

FileStamp FileStamp::of(const std::string& path) {
    FileStamp stamp = statusOf(path);
    stamp.hashed_ = !stamp.empty() && std::time(nullptr) - stamp.modifiedSeconds_ < kRacySeconds;
    if (stamp.hashed_) stamp.contentHash_ = contentHash(path);
    return stamp;
}

bool FileStamp::changedAt(const std::string& path) {
    if (empty()) return false;
    const std::int64_t checkedAt = std::time(nullptr);
    const FileStamp now = statusOf(path);
    if (now.empty()) return false;
    if (!sameFileAs(now)) return true;
    if (!hashed_) return false;
    if (contentHash(path) != contentHash_) return true;
    // Unchanged when the check began, past the granularity: a change from
    // then on gets a later time.
    if (checkedAt - modifiedSeconds_ >= kRacySeconds) hashed_ = false;
    return false;
}

bool FileStamp::sameVersionAs(const FileStamp& other) const {
    return regular_ == other.regular_ && sameFileAs(other) &&
           (!hashed_ || !other.hashed_ || contentHash_ == other.contentHash_);
}

bool FileStamp::sameFileAs(const FileStamp& other) const {
    return device_ == other.device_ && inode_ == other.inode_ && size_ == other.size_ &&
           modifiedSeconds_ == other.modifiedSeconds_ && modifiedNanoseconds_ == other.modifiedNanoseconds_;
}

}  // namespace kestrune
