// AtomicFileWriter: replaces a file only once its whole new text is written and synced to disk.
#pragma once

#include <memory>
#include <ostream>
#include <string>

namespace kestrune {

// Replaces a file safely: everything is written to a temporary file in the
// target's folder, which is flushed to disk and renamed over the target only
// when every write succeeded. Until commit() succeeds the target is untouched;
// a writer destroyed without a successful commit removes its temporary file.
// A symbolic link as target has the file it points to replaced; the new file
// keeps the old one's owner and group (as far as the process may set them),
// permission bits, access lists and extended attributes. A file with more
// than one name (hard links) is instead rewritten in place from the complete,
// synced temporary, so every name sees the new text. The temporary's name
// carries the writer's process id; opening a writer removes the temporaries
// of the same target that ended processes left behind.
//
// A folder that lets no new file be made (folderRefusesNewFiles) cannot hold
// the temporary. Given a backup (keepBackupIn), the writer then copies the
// old text there and syncs it, composes the new text in the backup's folder,
// and rewrites the file in place; the backup stays.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string target);
    ~AtomicFileWriter();

    // True when target is an existing regular file that the process may
    // write, in a folder where it may make no new file.
    static bool folderRefusesNewFiles(const std::string& target);

    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False when the target cannot be replaced: a read-only or missing
    // folder, a read-only target, a target that is not a regular file (a
    // folder, a device, a FIFO, a socket), or symbolic links in a loop.
    bool open();
    // Before open(): rewrite the file in place, once its old text is kept in
    // the file backup (made anew) and synced.
    void keepBackupIn(std::string backup) { backup_ = std::move(backup); }
    // The text of the new file; valid after a successful open().
    std::ostream& stream();
    // Writes what is buffered, syncs, closes and renames. False on any failure.
    bool commit();
    // What went wrong in open() or commit().
    const std::string& error() const { return error_; }

private:
    class Buffer;

    bool keepBackup();
    bool rewriteInPlace();
    bool fail(const std::string& what);
    void discard();

    std::string target_;
    std::string resolved_;
    std::string temporary_;
    int fd_ = -1;
    bool inPlace_ = false;
    std::string backup_;
    // Until the rewrite starts, a failed save leaves no backup behind.
    bool removeBackupOnFailure_ = false;
    std::unique_ptr<Buffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
    std::string error_;
};

}  // namespace kestrune
