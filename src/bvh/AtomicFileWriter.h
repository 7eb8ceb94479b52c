#pragma once

#include <memory>
#include <ostream>
#include <string>

// Replaces a file safely: everything is written to a temporary file in the
// target's folder, which is flushed to disk and renamed over the target only
// when every write succeeded. Until commit() succeeds the target is untouched;
// a writer destroyed without a successful commit removes its temporary file.
// A symbolic link as target has the file it points to replaced; the new file
// keeps the old one's permission bits.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string target);
    ~AtomicFileWriter();

    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False when the target cannot be replaced: a read-only or missing
    // folder, a read-only target, or a target that is a folder.
    bool open();
    // The text of the new file; valid after a successful open().
    std::ostream& stream();
    // Writes what is buffered, syncs, closes and renames. False on any failure.
    bool commit();
    // What went wrong in open() or commit().
    const std::string& error() const { return error_; }

private:
    class Buffer;

    bool fail(const std::string& what);
    void discard();

    std::string target_;
    std::string resolved_;
    std::string temporary_;
    int fd_ = -1;
    std::unique_ptr<Buffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
    std::string error_;
};
