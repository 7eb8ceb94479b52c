#include "bvh/BVHReader.h"

#include "bvh/BVHFigure.h"
#include "bvh/ErrorReport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

namespace {
constexpr const char* kWhere = "BVHFigure::readFile()";
constexpr std::string_view kDelimiters = " :\t\n";
constexpr std::size_t kBlockSize = 1 << 20;

bool is(const std::string& keyword, BVHKeywordIndex k) { return keyword == BVHKeywords[k].match; }

// A regular file opened for binary reading, closed when it goes out of scope.
struct InputFile {
    explicit InputFile(const std::string& name) : file(std::fopen(name.c_str(), "rb")) {
        struct stat status;
        if (file && (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode))) close();
        if (file) size = static_cast<std::uint64_t>(status.st_size);
    }
    ~InputFile() { close(); }
    void close() {
        if (file) std::fclose(file);
        file = nullptr;
    }
    std::FILE* file;
    std::uint64_t size = 0;
};
}  // namespace

int BVHFigure::readFile(std::string name) { return BVHReader(*this).readFile(name); }

std::uint64_t BVHReader::defaultMemoryBudget() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return std::uint64_t{4} << 30;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2;
}

// Counts what a new joint or frame will take; false (with a report) once the
// motion would outgrow the budget, so that no file can exhaust memory.
bool BVHReader::holdMore(std::uint64_t bytes) {
    if (bytes > memoryBudget_ - std::min(heldBytes_, memoryBudget_)) {
        reportError(kWhere, "Not enough memory to hold this motion.");
        return false;
    }
    heldBytes_ += bytes;
    return true;
}

int BVHReader::readFile(const std::string& name) {
    figure_.clear();
    InputFile input(name);
    if (!input.file) {
        reportError(kWhere, "Can't open file: ", name);
        return 4;
    }
    begin(name);
    const int code = readBlocks(input.file, input.size);
    return code == 0 ? finish() : fail(code);
}

int BVHReader::readBuffer(std::string_view text, const std::string& name) {
    figure_.clear();
    begin(name);
    std::size_t used = 0;
    const int code = readLines(text, true, 0, text.size(), used);
    return code == 0 ? finish() : fail(code);
}

int BVHReader::readBlocks(std::FILE* file, std::uint64_t fileSize) {
    std::vector<char> buffer(kBlockSize);
    std::size_t filled = 0;
    std::uint64_t offset = 0;  // file position of buffer[0]
    for (bool atEnd = false; !atEnd;) {
        const std::size_t got = std::fread(buffer.data() + filled, 1, buffer.size() - filled, file);
        if (got == 0 && std::ferror(file)) {
            reportError(kWhere, "Can't read file: ", figure_.fileName);
            return 4;
        }
        filled += got;
        atEnd = got == 0;
        std::size_t used = 0;
        if (const int code = readLines({buffer.data(), filled}, atEnd, offset, fileSize, used); code != 0)
            return code;
        std::memmove(buffer.data(), buffer.data() + used, filled - used);
        filled -= used;
        offset += used;
        if (filled == buffer.size()) buffer.resize(buffer.size() * 2);  // one very long line
    }
    return 0;
}

// Reads every line of text that is complete (every line when atEnd); a
// carriage return before the line feed, or at the very end of the input,
// belongs to the line end. Sets used to the bytes of the lines read.
int BVHReader::readLines(std::string_view text, bool atEnd, std::uint64_t textOffset, std::uint64_t totalSize,
                         std::size_t& used) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const void* found = std::memchr(text.data() + pos, '\n', text.size() - pos);
        if (!found && !atEnd) break;
        const std::size_t end = found ? static_cast<const char*>(found) - text.data() : text.size();
        const std::size_t next = found ? end + 1 : end;
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::uint64_t after = textOffset + next;
        if (const int code = readLine(line, totalSize > after ? totalSize - after : 0); code != 0) return code;
        pos = next;
    }
    used = pos;
    return 0;
}

void BVHReader::begin(const std::string& name) {
    figure_.root = std::make_unique<BVHNode>();
    current_ = figure_.root.get();
    figure_.fileName = name;
    std::cout << "\nBeginning to read in BVH file: " << name << std::endl;
}

int BVHReader::readLine(std::string_view line, std::uint64_t bytesLeft) {
    int code = 0;
    if (mode_ == MOTION_DATA) {
        if (!FrameLineParser::isBlank(line)) code = readMotionData(line);
    } else if (tokenize(views_, line, kDelimiters) > 0) {
        keyword_.assign(views_[0]);
        toUpper(keyword_);
        if (mode_ == BEFORE_HIERARCHY) {
            code = readBeforeHierarchy();
        } else {
            tokens_.assign(views_.begin(), views_.end());
            tokens_[0] = keyword_;
            code = mode_ == IN_HIERARCHY ? readHierarchy() : readMotionHeader(bytesLeft);
        }
    }
    if (code != 0) return code;
    ++lineNumber_;
    return 0;
}

int BVHReader::fail(int code) {
    const int line = static_cast<int>(std::min<std::int64_t>(lineNumber_, INT_MAX));
    reportErrorAt(kWhere, code, figure_.fileName, line);
    figure_.clear();
    return code;
}

int BVHReader::readBeforeHierarchy() {
    if (is(keyword_, KW_HIERARCHY)) {
        mode_ = IN_HIERARCHY;
        depth_ = 0;
    }
    return 0;
}

int BVHReader::readHierarchy() {
    if (depth_ == 0 && is(keyword_, KW_MOTION)) {
        mode_ = MOTION_HEADER;
        return 0;
    }
    if (is(keyword_, KW_ROOT)) return current_ ? current_->setName(tokens_) : 10;
    if (is(keyword_, KW_JOINT) || is(keyword_, KW_END)) return openChild(is(keyword_, KW_JOINT));
    if (is(keyword_, KW_OPEN_BRACE)) {
        ++depth_;
        return 0;
    }
    if (is(keyword_, KW_CLOSE_BRACE)) {
        --depth_;
        if (!current_) return 20;
        current_ = current_->parent;
        --nesting_;
        return 0;
    }
    if (is(keyword_, KW_OFFSET)) return current_ ? current_->setOffset(tokens_) : 10;
    if (is(keyword_, KW_CHANNELS)) return current_ ? current_->data.setSchema(tokens_) : 10;
    return unknownKeyword();
}

int BVHReader::openChild(bool named) {
    if (!current_) return 10;
    if (nesting_ >= kMaxNesting) {
        reportError(kWhere, "Joints nested deeper than " + std::to_string(kMaxNesting) +
                                " levels.  Line Dump = ", joinTokens(tokens_));
        return 20;
    }
    if (!holdMore(sizeof(BVHNode))) return 20;
    current_->children.push_back(std::make_unique<BVHNode>(current_));
    current_ = current_->children.back().get();
    ++nesting_;
    return named ? current_->setName(tokens_) : 0;
}

int BVHReader::unknownKeyword() {
    reportError(kWhere, "Unknown Key Word.  Line Dump = ", joinTokens(tokens_));
    return 12;
}

int BVHReader::readMotionHeader(std::uint64_t bytesLeft) {
    if (is(keyword_, KW_MOTION)) return 0;
    const bool frames = is(keyword_, KW_FRAMES);
    if (!frames && !is(keyword_, KW_FRAME)) return unknownKeyword();
    if (tokens_.size() < (frames ? 2u : 3u)) {
        reportError(kWhere, "Not enough string token for reading frame times. Line Dump = ",
                    joinTokens(tokens_));
        return 13;
    }
    if (frames) return readFrameCount(bytesLeft);
    figure_.frameTime = toDouble(tokens_[2]);
    mode_ = MOTION_DATA;
    frameCounter_ = 0;
    return 0;
}

// Room is made only for the frames that the rest of the input can hold: a
// data line takes at least two bytes per channel value, so a declared count
// far beyond the file's size cannot exhaust memory.
int BVHReader::readFrameCount(std::uint64_t bytesLeft) {
    const int count = toInt(tokens_[1]);
    if (count < 0) {
        reportError(kWhere, "The number of frames is negative.  Line Dump = ", joinTokens(tokens_));
        return 13;
    }
    const std::uint64_t bytesPerFrame = 2 * std::max<std::size_t>(frameLines().valuesPerLine(), 1);
    const int room = static_cast<int>(std::min<std::uint64_t>(count, bytesLeft / bytesPerFrame + 1));
    figure_.numFrames = count;
    figure_.root->allocateFrames(room);
    figure_.resizeTracks(room);
    framesLineRead_ = true;
    return 0;
}

// The hierarchy is complete once the motion section has begun.
const FrameLineParser& BVHReader::frameLines() {
    if (!frameLines_) frameLines_.emplace(*figure_.root);
    return *frameLines_;
}

int BVHReader::readMotionData(std::string_view line) {
    int code = 0;
    if (frameCounter_ < figure_.numFrames) {
        // A frame's samples, and its entries in the figure's four tracks.
        if (!holdMore(sizeof(Vector3) * (frameLines().samplesPerLine() + 4))) return 20;
        const FrameLineParser::Result read = frameLines().read(line);
        if (read.index != read.tokens) {
            std::cout << "** Warning, not all the data was used.\n"
                      << "** - LastTokenIndex = " << read.index << ",\t NumberTokens = " << read.tokens << '\n';
        }
        code = read.code;
    }
    ++frameCounter_;
    return code;
}

int BVHReader::finish() {
    reconcileFrameCount();
    std::cout << "File read in Succesful!" << std::endl;
    figure_.printInfo();
    fillPlacementTrack();
    return 0;
}

// After this every track holds exactly numFrames entries and numFrames never
// exceeds the frames actually read.
void BVHReader::reconcileFrameCount() {
    if (frameCounter_ != figure_.numFrames) {
        std::cout << "** Warning, the number of indicated frames does not match number of data readin.\n"
                  << "** - Number of Frames (Indicated) = " << figure_.numFrames
                  << ",\t Number of Actual Frames = " << frameCounter_ << '\n';
        if (frameCounter_ < figure_.numFrames) figure_.numFrames = static_cast<int>(frameCounter_);
    }
    const std::size_t frames = static_cast<std::size_t>(figure_.numFrames);
    if (framesLineRead_ && figure_.placementTrack.size() != frames) figure_.resizeTracks(figure_.numFrames);
}

void BVHReader::fillPlacementTrack() {
    const std::vector<Vector3>& samples = figure_.root->data.positions;
    const std::size_t n = std::min(samples.size(), figure_.placementTrack.size());
    std::copy_n(samples.begin(), n, figure_.placementTrack.begin());
}
