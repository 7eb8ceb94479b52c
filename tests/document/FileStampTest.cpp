// FileStamp: a change by another program is told by the file's time, and by its content only while the time cannot tell.
#include "document/FileStamp.h"

#include "SharedData.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

using namespace kestrune;

namespace {

// The same size rewritten with the time put back, as a coarse clock leaves
// it: only the content tells. Once a check finds the file unchanged after
// the clock's granularity has passed, the time alone tells, and the file is
// no longer read at each check (a focus or a save of a large clip).
TEST(FileStamp, ReadsTheContentOnlyWhileTheTimeCannotTellAChange) {
    const std::string file = writeFile(makeTempDir("stamp") / "clip.bvh", "0123456789");
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::seconds(1));
    const auto rewriteKeepingTheTime = [&](const char* text) {
        const auto modified = fs::last_write_time(file);
        std::ofstream(file, std::ios::in | std::ios::out | std::ios::binary) << text;
        fs::last_write_time(file, modified);
    };
    FileStamp stamp = FileStamp::of(file);

    rewriteKeepingTheTime("abcdefghij");
    EXPECT_TRUE(stamp.changedAt(file));
    rewriteKeepingTheTime("0123456789");
    EXPECT_FALSE(stamp.changedAt(file));
    rewriteKeepingTheTime("abcdefghij");
    EXPECT_TRUE(stamp.changedAt(file)) << "the content is still compared within the granularity";
    rewriteKeepingTheTime("0123456789");

    struct stat status {};
    ::stat(file.c_str(), &status);
    while (std::time(nullptr) - status.st_mtim.tv_sec < 2) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(stamp.changedAt(file));
    rewriteKeepingTheTime("abcdefghij");
    EXPECT_FALSE(stamp.changedAt(file)) << "the file was read again though its time tells";
    std::ofstream(file, std::ios::binary) << "0123456789";
    EXPECT_TRUE(stamp.changedAt(file)) << "a change that moves the time";
}

}  // namespace
