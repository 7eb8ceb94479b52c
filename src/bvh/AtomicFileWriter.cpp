/*
 * Replaces a file as a whole, so that its path leads to the old content until the new one is
 * complete. open() follows links to the real file and creates a temporary beside it; what is
 * written to stream() gathers in a buffer that drains into that temporary; commit() flushes,
 * syncs, closes and renames it over the target. Both report failure through fail(), which keeps
 * the reason and removes the temporary, as the destructor does when nothing was committed.
 * stream() may be used only after open() has succeeded.
 */
#include "bvh/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <locale>
#include <streambuf>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kBufferSize = 1 << 20;
// Bounds the walk, so that links naming each other cannot keep it going for ever.
constexpr int kMaxLinks = 40;
constexpr off_t kWritebackStep = 8 << 20;

std::string systemError() { return std::strerror(errno); }

// Follows symbolic links to the file that is finally written.
std::string resolveLinks(const std::string& target) {
    fs::path path(target);
    std::error_code error;
    for (int i = 0; i < kMaxLinks && fs::is_symlink(fs::symlink_status(path, error)); ++i) {
        const fs::path link = fs::read_symlink(path, error);
        if (error) break;
        // A relative link counts from the folder that holds it, not from the working directory:
        // a/b linking to c leads to a/c.
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return path.string();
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
            // A signal came before anything was written, so the same bytes are tried again.
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                failed_ = true;
                error_ = written < 0 ? systemError() : "nothing written";
            }
            else p += written;
        }
        // The area is emptied after a failure too: the unwritten bytes are dropped, and failed_
        // stays set so that each later flush reports it.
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
        // Returning c itself would signal failure when c is eof, a call that asks only for a
        // flush.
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

bool AtomicFileWriter::open() {
    resolved_ = resolveLinks(target_);
    struct stat existing;
    const bool exists = ::stat(resolved_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) return fail("it is a folder");
    // The rename needs rights on the folder only, so without this check a write-protected file
    // would be replaced.
    if (exists && ::access(resolved_.c_str(), W_OK) != 0) return fail(systemError());

    const fs::path path(resolved_);
    // The same folder keeps the rename within one filesystem, and cutting the name leaves room for
    // the dots and the suffix.
    std::string pattern = (folderOf(path) / ("." + path.filename().string().substr(0, 200) + ".XXXXXX")).string();
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) return fail(systemError());
    temporary_ = pattern;
    buffer_ = std::make_unique<Buffer>(fd_);
    stream_ = std::make_unique<std::ostream>(buffer_.get());
    stream_->imbue(std::locale::classic());

    // mkstemp creates the file for its owner alone, so the mode is set here; a new file under
    // umask 022 gets 0644.
    const mode_t mode = exists ? existing.st_mode & 07777 : 0666 & ~currentUmask();
    if (::fchmod(fd_, mode) != 0) return fail(systemError());
    // Keep the group where the user may; the owner cannot change without privileges.
    if (exists && ::fchown(fd_, static_cast<uid_t>(-1), existing.st_gid) != 0) errno = 0;
    return true;
}

std::ostream& AtomicFileWriter::stream() { return *stream_; }

bool AtomicFileWriter::commit() {
    if (fd_ < 0) return fail("not open");
    if (!buffer_->flush()) return fail(buffer_->error());
    // Before the rename, so that after a crash the name does not lead to data that never reached
    // the disk.
    if (::fsync(fd_) != 0) return fail(systemError());
    const int closed = ::close(fd_);
    // Cleared before the result is checked, or discard() would close the same number a second
    // time.
    fd_ = -1;
    if (closed != 0) return fail(systemError());
    if (::rename(temporary_.c_str(), resolved_.c_str()) != 0) return fail(systemError());
    // The name is gone after the rename; emptying it leaves discard() nothing to unlink.
    temporary_.clear();
    syncFolderOf(resolved_);
    return true;
}

bool AtomicFileWriter::fail(const std::string& what) {
    error_ = what;
    discard();
    return false;
}

// Does nothing when repeated, so the destructor may run it after fail() or commit().
void AtomicFileWriter::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}
