// FileStamp: which version of a file is on disk, to tell whether another program changed it.
#pragma once

#include <cstdint>
#include <string>

namespace kestrune {

// A file's device, inode, size and modification time when it was read or
// written. A file modified within a moment of the stamp could be changed again
// without its time moving (the clock's granularity), so such a stamp also
// keeps a hash of the content.
class FileStamp {
public:
    // The stamp of the regular file at path now; an empty stamp when there is none.
    static FileStamp of(const std::string& path);

    bool empty() const { return !regular_; }
    // Whether the file at path is no longer the one stamped: replaced,
    // rewritten, grown or cut. A file gone or no longer regular has not
    // changed in this sense: there is nothing there to lose. A hashed stamp
    // found unchanged once its time is past the clock's granularity keeps no
    // hash from then on: any later change moves the time, and the file need
    // not be read again at each check.
    bool changedAt(const std::string& path);
    // Whether both stamps are of one version of one file.
    bool sameVersionAs(const FileStamp& other) const;

private:
    // The stamp without the content's hash.
    static FileStamp statusOf(const std::string& path);
    bool sameFileAs(const FileStamp& other) const;

    bool regular_ = false;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    std::int64_t size_ = 0;
    std::int64_t modifiedSeconds_ = 0;
    std::int64_t modifiedNanoseconds_ = 0;
    bool hashed_ = false;
    std::uint64_t contentHash_ = 0;
};

}  // namespace kestrune
