#include "bvh/AtomicFileWriter.h"

#include "BVHFiles.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace fs = std::filesystem;

// This executable defines fsync, write and rename itself, so that every call
// the writer makes passes through the recorder below before reaching the C
// library: the order of the sync calls is observed, and single calls can be
// made to fail as a full disk or a failing device would.
namespace {

struct Call {
    std::string what;  // "fsync file", "rename" or "fsync folder"
    std::string path;  // the file synced or renamed, or the folder synced
    std::string to;    // rename: the new name
    long long size;    // fsync file: the file's size at that moment
};

struct Recorder {
    fs::path folder;             // only calls on this folder and its files are watched
    std::string failing;         // "write", "fsync" or "rename": that call fails
    std::vector<Call> calls;
    std::string targetAtRename;  // what the rename's new name held just before it
    std::string sourceAtRename;  // what the renamed file held

    bool watches(const fs::path& path) const {
        return !folder.empty() && (path == folder || path.parent_path() == folder);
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

    Recorder record;
    std::string target;
    ino_t inode = 0;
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
                         [](const auto& info) { return std::string(info.param.failing); });

}  // namespace
