// The temporary file, its write-back buffer, the sync and the rename that AtomicFileWriter does.
#include "base/AtomicFileWriter.h"

#include "base/FileAttributes.h"
#include "base/StaleTemporaries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <locale>
#include <random>
#include <streambuf>
#include <vector>

namespace fs = std::filesystem;

namespace kestrune {

namespace {
constexpr std::size_t kBufferSize = 1 << 20;
constexpr int kMaxLinks = 40;
constexpr off_t kWritebackStep = 8 << 20;

std::string systemError() { return std::strerror(errno); }
std::string systemError(int error) { return std::strerror(error); }

// Follows symbolic links to the file that is finally written; empty when
// they run in a loop.
std::string resolveLinks(const std::string& target) {
    fs::path path(target);
    std::error_code error;
    for (int i = 0; fs::is_symlink(fs::symlink_status(path, error)); ++i) {
        if (i == kMaxLinks) return {};
        const fs::path link = fs::read_symlink(path, error);
        if (error) break;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return path.string();
}

// Why a file of this type cannot be replaced by a plain file; empty for a
// regular file.
std::string refusalOf(mode_t type) {
    if (S_ISREG(type)) return {};
    if (S_ISDIR(type)) return "it is a folder";
    if (S_ISCHR(type)) return "it is a character device, not a regular file";
    if (S_ISBLK(type)) return "it is a block device, not a regular file";
    if (S_ISFIFO(type)) return "it is a FIFO, not a regular file";
    if (S_ISSOCK(type)) return "it is a socket, not a regular file";
    return "it is not a regular file";
}

// Writes the whole of the file at from over the start of to, and cuts to
// where the text ends.
bool copyInto(int from, int to, std::string& error) {
    std::vector<char> block(kBufferSize);
    off_t at = 0;
    for (;;) {
        const ssize_t got = ::pread(from, block.data(), block.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return error = systemError(), false;
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::pwrite(to, block.data() + done, static_cast<std::size_t>(got - done), at + done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return error = put < 0 ? systemError() : "nothing written", false;
            done += put;
        }
        at += got;
    }
    if (::ftruncate(to, at) != 0 || ::fsync(to) != 0) return error = systemError(), false;
    return true;
}

fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Makes the rename itself durable; a failure here leaves a complete file.
void syncFolderOf(const std::string& file) {
    const int fd = ::open(folderOf(file).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool mayMakeFilesIn(const fs::path& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

// Why no temporary could be made; a folder that takes no new file though
// the file in it may be written is named, as the file is not to blame.
std::string whyNoTemporary(int error, bool fileExists, const fs::path& folder) {
    const bool folderRefuses = fileExists && (error == EACCES || error == EPERM);
    return systemError(error) + (folderRefuses ? " (no new file may be made in the folder " + folder.string() + ")" : "");
}

// mkstemp, but the file is made with the given permission bits (less the
// umask) from the start: a folder that refuses chmod keeps those.
int makeTemporary(std::string& pattern, mode_t mode) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr std::size_t kUnique = 6;  // the pattern's trailing "XXXXXX"
    std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = pattern.size() - kUnique; i < pattern.size(); ++i)
            pattern[i] = kLetters[random() % (sizeof kLetters - 1)];
        const int fd = ::open(pattern.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

mode_t currentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}
}  // namespace

// An output buffer on a file descriptor that remembers the first failed write.
class AtomicFileWriter::Buffer : public std::streambuf {
public:
    explicit Buffer(int fd) : fd_(fd), space_(kBufferSize) { resetPutArea(); }

    bool flush() {
        const char* p = pbase();
        while (!failed_ && p < pptr()) {
            const ssize_t written = ::write(fd_, p, static_cast<std::size_t>(pptr() - p));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                failed_ = true;
                error_ = written < 0 ? systemError() : "nothing written";
            }
            else p += written;
        }
        resetPutArea();
        startWriteback();
        return !failed_;
    }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        if (!flush()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return flush() ? 0 : -1; }

private:
    void resetPutArea() { setp(space_.data(), space_.data() + space_.size()); }

    // Hands what is written so far to the disk while the rest is composed,
    // so that the final fsync has little left to wait for.
    void startWriteback() {
        const off_t end = ::lseek(fd_, 0, SEEK_CUR);
        if (failed_ || end < 0 || end - writebackFrom_ < kWritebackStep) return;
        ::sync_file_range(fd_, writebackFrom_, end - writebackFrom_, SYNC_FILE_RANGE_WRITE);
        writebackFrom_ = end;
    }

    int fd_;
    std::vector<char> space_;
    bool failed_ = false;
    std::string error_;
    off_t writebackFrom_ = 0;
};

AtomicFileWriter::AtomicFileWriter(std::string target) : target_(std::move(target)) {}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

bool AtomicFileWriter::folderRefusesNewFiles(const std::string& target) {
    const std::string resolved = resolveLinks(target);
    struct stat existing;
    if (resolved.empty() || ::stat(resolved.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return false;
    return ::access(resolved.c_str(), W_OK) == 0 && !mayMakeFilesIn(folderOf(resolved));
}

bool AtomicFileWriter::open() {
    resolved_ = resolveLinks(target_);
    if (resolved_.empty()) return fail(systemError(ELOOP));
    struct stat existing;
    const bool exists = ::stat(resolved_.c_str(), &existing) == 0;
    if (exists && !refusalOf(existing.st_mode).empty()) return fail(refusalOf(existing.st_mode));
    if (exists && ::access(resolved_.c_str(), W_OK) != 0) return fail(systemError());
    if (!backup_.empty() && !exists) return fail(systemError(ENOENT));
    if (!backup_.empty() && !keepBackup()) return false;

    // With a backup the new text is composed beside it, the file's own
    // folder taking no new file.
    const fs::path aside = backup_.empty() ? fs::path(resolved_) : folderOf(backup_) / fs::path(resolved_).filename();
    removeStaleTemporaries(aside);
    std::string pattern = temporaryPattern(aside);
    // A file with other names, or kept in a backup, is rewritten through its
    // own inode, which keeps its owner and attributes as they are.
    inPlace_ = exists && (existing.st_nlink > 1 || !backup_.empty());
    const mode_t mode = inPlace_ ? 0600 : exists ? existing.st_mode & 0777 : 0666;
    fd_ = makeTemporary(pattern, mode);
    if (fd_ < 0) return fail(whyNoTemporary(errno, exists, folderOf(aside)));
    temporary_ = pattern;
    buffer_ = std::make_unique<Buffer>(fd_);
    stream_ = std::make_unique<std::ostream>(buffer_.get());
    stream_->imbue(std::locale::classic());
    if (inPlace_) return true;
    std::string error;
    const bool kept = exists ? keepFileAttributes(fd_, resolved_, existing, error)
                             : setFileMode(fd_, 0666 & ~currentUmask(), error);
    return kept || fail(error);
}

// The old text, whole and synced, in a file of its own that only the user
// may read.
bool AtomicFileWriter::keepBackup() {
    const int from = ::open(resolved_.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return fail(systemError());
    const int to = ::open(backup_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    std::string error = to < 0 ? systemError() : "";
    removeBackupOnFailure_ = to >= 0;
    const bool copied = to >= 0 && copyInto(from, to, error);
    ::close(from);
    if (to >= 0 && ::close(to) != 0 && copied) error = systemError();
    if (!error.empty()) return fail(error + " (keeping a backup in " + backup_ + ")");
    syncFolderOf(backup_);
    return true;
}

std::ostream& AtomicFileWriter::stream() { return *stream_; }

bool AtomicFileWriter::commit() {
    if (fd_ < 0) return fail("not open");
    if (!buffer_->flush()) return fail(buffer_->error());
    if (::fsync(fd_) != 0) return fail(systemError());
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) return fail(systemError());
    if (inPlace_) return rewriteInPlace();
    if (::rename(temporary_.c_str(), resolved_.c_str()) != 0) return fail(systemError());
    temporary_.clear();
    syncFolderOf(resolved_);
    return true;
}

// The temporary is complete and synced. When the rewrite fails after the
// target was opened, the temporary stays, the one whole copy of the new
// text, and so does the backup of the old one.
bool AtomicFileWriter::rewriteInPlace() {
    const int to = ::open(resolved_.c_str(), O_WRONLY | O_CLOEXEC);
    if (to < 0) return fail(systemError());
    removeBackupOnFailure_ = false;  // from here on the backup may be the one whole old text
    const int from = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    std::string error = from < 0 ? systemError() : "";
    const bool copied = from >= 0 && copyInto(from, to, error);
    if (from >= 0) ::close(from);
    if (::close(to) != 0 && copied) error = systemError();
    if (!error.empty()) {
        error_ = error + "; the new text is kept in " + temporary_ +
                 (backup_.empty() ? "" : "; the old text is kept in " + backup_);
        temporary_.clear();
        return false;
    }
    discard();
    return true;
}

bool AtomicFileWriter::fail(const std::string& what) {
    error_ = what;
    discard();
    return false;
}

void AtomicFileWriter::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    if (removeBackupOnFailure_) ::unlink(backup_.c_str());
    removeBackupOnFailure_ = false;
}

}  // namespace kestrune
