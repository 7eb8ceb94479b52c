// BVHReader: reads BVH text from a file or memory into a figure, one line at a time.
#pragma once

#include "bvh/BVHReadLog.h"
#include "bvh/BVHReadReport.h"
#include "bvh/FrameLineParser.h"
#include "base/Failure.h"
#include "base/TextUtils.h"

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune {

class BVHFigure;
class BVHNode;

enum class ParseMode { BEFORE_HIERARCHY, IN_HIERARCHY, MOTION_HEADER, MOTION_DATA };

// Reads BVH text into a figure, one line at a time. readFile reads the file in
// large blocks; readBuffer takes text already in memory. Both print the read's
// console lines as they go, end with the figure loaded (code 0) or empty (any
// other code), and return the report of the read. A reader reads once.
class BVHReader {
public:
    // Joints nested deeper than this are refused before any recursive walk
    // over the tree could exhaust the call stack.
    static constexpr int kMaxNesting = 1000;

    // The reader refuses a motion whose joints and samples would need more
    // memory than the budget: by default half of the computer's memory.
    explicit BVHReader(BVHFigure& figure, std::uint64_t memoryBudget = defaultMemoryBudget())
        : figure_(figure), memoryBudget_(memoryBudget) {}
    static std::uint64_t defaultMemoryBudget();

    // Records what the read meets, with line numbers, in log (none: nothing).
    void setLog(BVHReadLog* log) { log_ = log; }

    BVHReadReport readFile(const std::string& name);
    BVHReadReport readBuffer(std::string_view text, const std::string& name);

private:
    void begin(const std::string& name);
    template <typename Read>
    BVHReadReport conclude(Read read);
    int readBlocks(std::FILE* file, std::uint64_t fileSize);
    int readLines(std::string_view text, bool atEnd, std::uint64_t textOffset, std::uint64_t totalSize,
                  std::size_t& used);
    // bytesLeft: how many bytes of the input follow this line.
    int readLine(std::string_view line, std::uint64_t bytesLeft);
    int fail(int code);
    int check(const Failure& failure);
    int refuse(int code, std::string why);
    int finish();
    int checkComplete();

    int readBeforeHierarchy();
    int readHierarchy();
    int readMotionHeader(std::uint64_t bytesLeft);
    int readFrameCount(std::uint64_t bytesLeft);
    int readMotionData(std::string_view line);
    int readOffset();
    int readChannels();
    int notANumber(const std::string& token, const char* where);
    void noteNonFinite(std::int64_t count);
    int openChild(bool named);
    int unknownKeyword();

    const FrameLineParser& frameLines();
    bool holdMore(std::uint64_t bytes);
    void reconcileFrameCount();
    void fillPlacementTrack();
    void logNode(bool endSite);
    void warnOfLeftOverValues(const FrameLineParser::Result& read);
    void warnOfHeldBackLine();
    void printLeftOverValues(const FrameLineParser::Result& read);
    int failHeldBackLine();
    void warnOfLongFrameTime();

    BVHFigure& figure_;
    std::uint64_t memoryBudget_;
    std::uint64_t heldBytes_ = 0;  // what the joints and samples read so far take
    ParseMode mode_ = ParseMode::BEFORE_HIERARCHY;
    BVHNode* current_ = nullptr;
    std::int64_t depth_ = 0;         // "{" minus "}" seen in the hierarchy
    int nesting_ = 0;                // levels of the current node below the root
    std::int64_t lineNumber_ = 1;
    std::int64_t frameCounter_ = 0;  // frames read since the "Frame Time:" line
    std::int64_t framesLine_ = 0;    // 0 until the "Frames:" line is read
    std::int64_t frameTimeLine_ = 0;
    std::int64_t declaredFrames_ = 0;  // what the "Frames:" line says
    FrameLineParser::Result heldBack_;  // how the frame line at heldBackLine_ failed
    std::int64_t heldBackLine_ = 0;
    bool rootRead_ = false;
    std::int64_t nonFinite_ = 0;           // values read as 0
    std::int64_t firstNonFiniteLine_ = 0;
    std::optional<FrameLineParser> frameLines_;  // made in the motion section
    TokenViews views_;
    StrVec tokens_;                  // the views as strings, for hierarchy lines
    std::string_view line_;          // the line being read
    std::string keyword_;            // the first token upper-cased
    BVHReadLog* log_ = nullptr;
    BVHReadReport report_;
    std::int64_t leftOverWarning_ = -1;  // its index in the report's warnings
};

}  // namespace kestrune
