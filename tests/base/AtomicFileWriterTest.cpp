// The atomic writer: its sync and rename order, the old file kept on any failure, and what the new file keeps.
#include "base/AtomicFileWriter.h"

#include "BVHFiles.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

namespace fs = std::filesystem;

using namespace kestrune;

// This executable defines fsync, write and rename itself, so that every call
// the writer makes passes through the recorder below before reaching the C
// library: the order of the sync calls is observed, and single calls can be
// made to fail as a full disk or a failing device would.
namespace {

struct Call {
    std::string what;  // "fsync file", "rename", "fsync folder" or "pwrite"
    std::string path;  // the file synced or renamed, or the folder synced
    std::string to;    // rename: the new name
    long long size;    // fsync file: the file's size at that moment
};

struct Recorder {
    fs::path folder;             // only calls on this folder and its files are watched
    fs::path otherFolder;        // and on this one's, when set
    std::string failing;         // "write", "fsync", "rename" or "pwrite": that call fails
    int permissionError = 0;     // when set, fchmod and fchown fail with it
    bool recordPwrites = false;  // when set, pwrite calls are recorded too ("pwrite" fails
                                 // them on the files of folder only)
    std::vector<Call> calls;
    std::string targetAtRename;  // what the rename's new name held just before it
    std::string sourceAtRename;  // what the renamed file held

    bool watches(const fs::path& path) const {
        const auto in = [&](const fs::path& watched) {
            return !watched.empty() && (path == watched || path.parent_path() == watched);
        };
        return in(folder) || in(otherFolder);
    }
};

// The recorder of the running test; none outside the tests.
Recorder* recorder = nullptr;

fs::path pathOf(int fd) {
    char link[PATH_MAX];
    const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
    return length > 0 ? fs::path(std::string(link, static_cast<std::size_t>(length))) : fs::path();
}

fs::path absolute(const char* path) { return fs::weakly_canonical(fs::absolute(path)); }

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int failWith(int error) {
    errno = error;
    return -1;
}
}  // namespace

extern "C" int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    const fs::path path = pathOf(fd);
    if (recorder && recorder->watches(path)) {
        struct stat status {};
        ::fstat(fd, &status);
        const bool folder = S_ISDIR(status.st_mode);
        recorder->calls.push_back({folder ? "fsync folder" : "fsync file", path.string(), "",
                                   folder ? 0 : static_cast<long long>(status.st_size)});
        if (!folder && recorder->failing == "fsync") return failWith(EIO);
    }
    return real(fd);
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    if (recorder && recorder->failing == "write" && recorder->watches(pathOf(fd))) return failWith(ENOSPC);
    return real(fd, data, size);
}

extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (recorder && recorder->watches(pathOf(fd))) {
        if (recorder->recordPwrites) recorder->calls.push_back({"pwrite", pathOf(fd).string(), "", 0});
        if (recorder->failing == "pwrite" && pathOf(fd).parent_path() == recorder->folder) return failWith(EIO);
    }
    return real(fd, data, size, offset);
}

extern "C" int rename(const char* from, const char* to) {
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    if (recorder && recorder->watches(absolute(to))) {
        recorder->calls.push_back({"rename", absolute(from).string(), absolute(to).string(), 0});
        recorder->targetAtRename = readWholeFile(to);
        recorder->sourceAtRename = readWholeFile(from);
        if (recorder->failing == "rename") return failWith(EIO);
    }
    return real(from, to);
}

extern "C" int fchmod(int fd, mode_t mode) {
    static const auto real = next<int (*)(int, mode_t)>("fchmod");
    if (recorder && recorder->permissionError && recorder->watches(pathOf(fd)))
        return failWith(recorder->permissionError);
    return real(fd, mode);
}

extern "C" int fchown(int fd, uid_t owner, gid_t group) {
    static const auto real = next<int (*)(int, uid_t, gid_t)>("fchown");
    if (recorder && recorder->permissionError && recorder->watches(pathOf(fd)))
        return failWith(recorder->permissionError);
    return real(fd, owner, group);
}

namespace {

class AtomicFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        record.folder = fs::weakly_canonical(makeTempDir("atomic"));
        target = writeFile(record.folder / "clip.bvh", "old");
        inode = inodeOf(target);
        recorder = &record;
    }
    void TearDown() override { recorder = nullptr; }

    static ino_t inodeOf(const std::string& path) {
        struct stat status {};
        ::stat(path.c_str(), &status);
        return status.st_ino;
    }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(record.folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    bool save(const std::string& path, const std::string& text) {
        AtomicFileWriter writer(path);
        if (!writer.open()) return error = writer.error(), false;
        writer.stream() << text;
        return writer.commit() || (error = writer.error(), false);
    }

    Recorder record;
    std::string target;
    ino_t inode = 0;
    std::string error;
};

// Saving a clip: the complete new file is synced, renamed over the old one,
// then its folder is synced so that the rename survives a crash. The old file
// keeps its text up to the rename.
TEST_F(AtomicFileWriterTest, SavingSyncsTheWholeFileThenRenamesItThenSyncsTheFolder) {
    BVHFigure figure;
    ASSERT_EQ(readText(figure, kTwoFrameClip).code, 0);
    ASSERT_EQ(quietly([&] { return figure.writeFile(target); }), 0);

    const std::string saved = readWholeFile(target);
    ASSERT_EQ(record.calls.size(), 3u);
    const Call& syncFile = record.calls[0];
    const Call& move = record.calls[1];
    const Call& syncFolder = record.calls[2];
    EXPECT_EQ(syncFile.what, "fsync file");
    EXPECT_EQ(syncFile.size, static_cast<long long>(saved.size())) << "synced before the last write";
    EXPECT_NE(syncFile.path, target);
    EXPECT_EQ(move.what, "rename");
    EXPECT_EQ(move.path, syncFile.path) << "the renamed file is not the synced one";
    EXPECT_EQ(move.to, target);
    EXPECT_EQ(syncFolder.what, "fsync folder");
    EXPECT_EQ(syncFolder.path, record.folder.string());

    EXPECT_EQ(record.targetAtRename, "old") << "the target was written before the rename";
    EXPECT_EQ(record.sourceAtRename, saved);
    EXPECT_NE(inodeOf(target), inode);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"clip.bvh"});
}

struct FailureCase {
    const char* failing;
    const char* error;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << "failing " << c.failing; }

class AtomicFileWriterFailureTest : public AtomicFileWriterTest,
                                    public ::testing::WithParamInterface<FailureCase> {};

// Whichever step fails, commit reports it and the old file is left as it
// was, the same file with the same text, with no temporary file beside it.
TEST_P(AtomicFileWriterFailureTest, LeavesTheOldFileUntouched) {
    record.failing = GetParam().failing;
    AtomicFileWriter writer(target);
    ASSERT_TRUE(writer.open()) << writer.error();
    writer.stream() << std::string(3 << 20, 'x');

    EXPECT_FALSE(writer.commit());
    EXPECT_EQ(writer.error(), GetParam().error);
    EXPECT_EQ(readWholeFile(target), "old");
    EXPECT_EQ(inodeOf(target), inode);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"clip.bvh"});
    for (const Call& call : record.calls) EXPECT_NE(call.what, "fsync folder");
}

INSTANTIATE_TEST_SUITE_P(Steps, AtomicFileWriterFailureTest,
                         ::testing::Values(FailureCase{"write", "No space left on device"},
                                           FailureCase{"fsync", "Input/output error"},
                                           FailureCase{"rename", "Input/output error"}),
                         [](const auto& instance) { return std::string(instance.param.failing); });

}  // namespace

namespace {

struct stat statusOf(const std::string& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status;
}

std::string attributeOf(const std::string& path, const char* name) {
    char value[256];
    const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? std::string() : std::string(value, static_cast<std::size_t>(size));
}

// An access list in the kernel's form: a version, then (tag, permissions, id)
// per entry. Here the owner may read and write, user 4321 and the owning group
// read, others nothing.
std::string readersList() {
    struct Entry {
        std::uint16_t tag, permissions;
        std::uint32_t id;
    };
    constexpr std::uint32_t kVersion = 2, kAnyone = ~0u;
    const Entry entries[] = {{0x01, 6, kAnyone}, {0x02, 4, 4321}, {0x04, 4, kAnyone}, {0x10, 4, kAnyone},
                             {0x20, 0, kAnyone}};
    std::string list(reinterpret_cast<const char*>(&kVersion), sizeof kVersion);
    list.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return list;
}

pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A file with a second name is written through its own inode: both names see
// the new text, and the complete text was synced beside it first.
TEST_F(AtomicFileWriterTest, AFileWithHardLinksIsRewrittenInPlaceAfterTheCopyIsSynced) {
    const std::string other = (record.folder / "other.bvh").string();
    fs::create_hard_link(target, other);
    ASSERT_TRUE(save(target, "new text")) << error;

    EXPECT_EQ(readWholeFile(target), "new text");
    EXPECT_EQ(readWholeFile(other), "new text");
    EXPECT_EQ(inodeOf(target), inode);
    auto names = folderEntries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"clip.bvh", "other.bvh"}));
    ASSERT_EQ(record.calls.size(), 2u);
    EXPECT_NE(record.calls[0].path, target);
    EXPECT_EQ(record.calls[0].size, 8) << "the copy beside was not synced whole first";
    EXPECT_EQ(record.calls[1].path, target);
    EXPECT_EQ(record.calls[1].size, 8);
}

// Mode, access list and extended attributes of the replaced file stay; the
// group's bits stay those the list's mask gives.
TEST_F(AtomicFileWriterTest, TheReplacementKeepsModeAccessListAndExtendedAttributes) {
    ::chmod(target.c_str(), 0640);
    const std::string list = readersList();
    if (::setxattr(target.c_str(), "user.origin", "studio", 6, 0) != 0 ||
        ::setxattr(target.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0)
        GTEST_SKIP() << "the test folder keeps no extended attributes: " << std::strerror(errno);
    ASSERT_TRUE(save(target, "new")) << error;

    EXPECT_NE(inodeOf(target), inode);
    EXPECT_EQ(statusOf(target).st_mode & 07777, 0640u);
    EXPECT_EQ(attributeOf(target, "user.origin"), "studio");
    EXPECT_EQ(attributeOf(target, "system.posix_acl_access"), list);
}

// The superuser saving another user's file leaves it that user's.
TEST_F(AtomicFileWriterTest, TheSuperuserKeepsTheOwnerAndGroupOfTheFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file to another user";
    ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);
    ::chmod(target.c_str(), 0600);
    ASSERT_TRUE(save(target, "new")) << error;

    const struct stat status = statusOf(target);
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 4322u);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// Folders that cannot hold permissions (FAT through FUSE, CIFS, bindfs with
// --chmod-deny) answer fchmod and fchown so: the save still happens. Other
// failures still stop it.
TEST_F(AtomicFileWriterTest, UnsupportedPermissionCallsDoNotStopTheSave) {
    for (const int unsupported : {ENOSYS, EPERM, ENOTSUP}) {
        record.permissionError = unsupported;
        EXPECT_TRUE(save(target, std::strerror(unsupported))) << std::strerror(unsupported) << ": " << error;
        EXPECT_EQ(readWholeFile(target), std::strerror(unsupported));
        const std::string fresh = (record.folder / "fresh.bvh").string();
        EXPECT_TRUE(save(fresh, "fresh")) << error;
        fs::remove(fresh);
    }
    record.permissionError = EIO;
    EXPECT_FALSE(save(target, "lost"));
    EXPECT_EQ(error, "Input/output error");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"clip.bvh"});
}

// What cannot be replaced by a plain file is refused, and left as it is.
TEST_F(AtomicFileWriterTest, TargetsThatAreNotRegularFilesAreRefused) {
    const std::string fifo = (record.folder / "fifo.bvh").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string socketName = (record.folder / "socket.bvh").string();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketName.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string loop = (record.folder / "loop.bvh").string();
    fs::create_symlink("loop2.bvh", loop);
    fs::create_symlink("loop.bvh", record.folder / "loop2.bvh");

    const std::pair<std::string, std::string> cases[] = {
        {fifo, "it is a FIFO, not a regular file"},
        {socketName, "it is a socket, not a regular file"},
        {"/dev/null", "it is a character device, not a regular file"},
        {loop, "Too many levels of symbolic links"}};
    for (const auto& [path, reason] : cases) {
        EXPECT_FALSE(save(path, "text")) << path;
        EXPECT_EQ(error, reason);
    }
    ::close(listener);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_socket(socketName));
    EXPECT_TRUE(fs::is_symlink(loop));
    EXPECT_EQ(folderEntries().size(), 5u);
}

// A save removes the temporaries of its target that ended writers left, and
// no others.
TEST_F(AtomicFileWriterTest, ASaveRemovesTheTemporariesOfItsTargetLeftByEndedWriters) {
    const std::string ended = std::to_string(endedProcess());
    const std::string running = std::to_string(::getppid());
    writeFile(record.folder / (".clip.bvh." + ended + ".a1b2c3"), "killed save");
    writeFile(record.folder / (".clip.bvh." + running + ".d4e5f6"), "save under way");
    writeFile(record.folder / (".other.bvh." + ended + ".a1b2c3"), "another file's");
    writeFile(record.folder / (".clip.bvh.a1b2c3"), "not a writer's");
    ASSERT_TRUE(save(target, "new")) << error;

    auto names = folderEntries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".clip.bvh." + running + ".d4e5f6", ".clip.bvh.a1b2c3",
                                               ".other.bvh." + ended + ".a1b2c3", "clip.bvh"}));
}

// The temporary carries the writer's process id, so that a later save can
// tell whether its writer is gone.
TEST_F(AtomicFileWriterTest, TheTemporaryNamesItsWriter) {
    AtomicFileWriter writer(target);
    ASSERT_TRUE(writer.open());
    const auto names = folderEntries();
    const std::string prefix = ".clip.bvh." + std::to_string(::getpid()) + ".";
    EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                            [&](const std::string& name) { return name.rfind(prefix, 0) == 0; }));
}

// A folder that takes no new file (its mode 0555 here, binding on a user):
// a plain save is refused naming the folder. Given a backup, the old text is
// copied there and synced before the file is touched, the new text is
// composed and synced beside the backup, and the file is rewritten through
// its own inode.
TEST_F(AtomicFileWriterTest, AFileInAFolderThatTakesNoNewFileIsRewrittenAfterItsBackupIsSynced) {
    record.otherFolder = fs::weakly_canonical(makeTempDir("backups"));
    const std::string backup = (record.otherFolder / "clip.bvh.bak").string();
    runWherePermissionsBind({record.folder, record.otherFolder}, [&] {
        ASSERT_EQ(::chmod(record.folder.c_str(), 0555), 0);
        EXPECT_TRUE(AtomicFileWriter::folderRefusesNewFiles(target));
        EXPECT_FALSE(save(target, "refused"));
        EXPECT_EQ(error, "Permission denied (no new file may be made in the folder " + record.folder.string() + ")");
        record.calls.clear();
        record.recordPwrites = true;

        AtomicFileWriter writer(target);
        writer.keepBackupIn(backup);
        ASSERT_TRUE(writer.open()) << writer.error();
        writer.stream() << "new text";
        EXPECT_TRUE(writer.commit()) << writer.error();
        ::chmod(record.folder.c_str(), 0755);
        std::vector<std::string> order;
        for (const Call& call : record.calls)
            order.push_back(call.what + " " +
                            (call.path == target ? "target" : call.path == backup ? "backup" : "other") +
                            (call.what == "fsync file" ? " " + std::to_string(call.size) : ""));
        EXPECT_EQ(order, (std::vector<std::string>{"pwrite backup", "fsync file backup 3", "fsync folder other",
                                                   "fsync file other 8", "pwrite target", "fsync file target 8"}));
    });

    EXPECT_FALSE(AtomicFileWriter::folderRefusesNewFiles(target));
    EXPECT_EQ(readWholeFile(target), "new text");
    EXPECT_EQ(inodeOf(target), inode);
    EXPECT_EQ(readWholeFile(backup), "old");
    EXPECT_EQ(statusOf(backup).st_mode & 07777, 0600u) << "the backup is the user's alone";
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"clip.bvh"});
    EXPECT_EQ(std::distance(fs::directory_iterator(record.otherFolder), fs::directory_iterator()), 1);
}

struct RewriteFailure {
    const char* failing;
    const char* text;    // what the file holds after the failed save
    bool backupKept;
};

void PrintTo(const RewriteFailure& c, std::ostream* out) { *out << "failing " << c.failing; }

class AtomicFileWriterRewriteFailureTest : public AtomicFileWriterTest,
                                           public ::testing::WithParamInterface<RewriteFailure> {};

// A save that fails before the file is touched leaves the file, and neither
// backup nor temporary; one that fails in the rewrite keeps the backup and
// the new text, and says where both are.
TEST_P(AtomicFileWriterRewriteFailureTest, KeepsTheBackupOnceTheRewriteStarted) {
    record.otherFolder = fs::weakly_canonical(makeTempDir("backups"));
    const std::string backup = (record.otherFolder / "clip.bvh.bak").string();
    record.failing = GetParam().failing;
    AtomicFileWriter writer(target);
    writer.keepBackupIn(backup);
    ASSERT_TRUE(writer.open()) << writer.error();
    writer.stream() << "new text";

    EXPECT_FALSE(writer.commit());
    EXPECT_EQ(readWholeFile(target), GetParam().text);
    EXPECT_EQ(fs::exists(backup), GetParam().backupKept);
    if (GetParam().backupKept) {
        EXPECT_EQ(readWholeFile(backup), "old");
        EXPECT_NE(writer.error().find("; the old text is kept in " + backup), std::string::npos) << writer.error();
        EXPECT_EQ(writer.error().rfind("Input/output error; the new text is kept in " + record.otherFolder.string(), 0), 0u)
            << writer.error();
    } else {
        EXPECT_EQ(writer.error(), "No space left on device");
        EXPECT_TRUE(fs::is_empty(record.otherFolder));
    }
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"clip.bvh"});
}

INSTANTIATE_TEST_SUITE_P(Steps, AtomicFileWriterRewriteFailureTest,
                         ::testing::Values(RewriteFailure{"write", "old", false},
                                           RewriteFailure{"pwrite", "old", true}),
                         [](const auto& instance) { return std::string(instance.param.failing); });

}  // namespace
