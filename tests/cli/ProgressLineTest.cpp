// The progress line redrawn in place on a terminal, moved around other output, silent elsewhere.
#include "cli/ProgressLine.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace kestrune;

namespace {
// Drives a progress line over two files into a string stream and checks the exact control text
// sent. On a terminal it is drawn, hidden, shown again and at last erased; elsewhere the same
// calls must write nothing.
TEST(ProgressLine, OnATerminalOneLineIsRedrawnInPlaceAndTakenAwayAroundOtherOutput) {
    std::ostringstream terminal;
    ProgressLine progress(terminal, true, 2);
    progress.fileDone(1000000);
    const std::string first = terminal.str();
    // \r returns to the first column and \033[K erases to the end of the line, so each redraw
    // covers the last.
    ASSERT_EQ(first.rfind("\r\033[K1/2 files, ", 0), 0u) << first;
    EXPECT_NE(first.find(" MB/s"), std::string::npos);
    EXPECT_EQ(first.find('\n'), std::string::npos);

    terminal.str("");
    progress.hide();
    EXPECT_EQ(terminal.str(), "\r\033[K");
    progress.show();
    // The stream was not emptied after hide(), so its erase still stands before the one from
    // show().
    EXPECT_EQ(terminal.str().rfind("\r\033[K\r\033[K1/2 files, ", 0), 0u);

    terminal.str("");
    progress.fileDone(0);  // the last file is always shown, however soon
    EXPECT_EQ(terminal.str().rfind("\r\033[K2/2 files, ", 0), 0u);
    terminal.str("");
    progress.finish();
    EXPECT_EQ(terminal.str(), "\r\033[K");
}

TEST(ProgressLine, OffATerminalNothingIsPrinted) {
    std::ostringstream elsewhere;
    ProgressLine progress(elsewhere, false, 2);
    progress.fileDone(10);
    progress.hide();
    progress.show();
    progress.fileDone(10);
    progress.finish();
    EXPECT_EQ(elsewhere.str(), "");
}
}  // namespace
