// The block-wise line reader: hierarchy, motion header and frame lines, with its limits and refusals.
#include "bvh/BVHReader.h"

#include "motion/BVHFigure.h"
#include "base/Console.h"
#include "base/ErrorReport.h"
#include "motion/FramedJoints.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <sstream>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace kestrune {

namespace {
constexpr const char* kWhere = "BVHFigure::readFile()";
constexpr const char* kOutOfMemory = "Not enough memory to hold this motion.";
using WarningKind = BVHReadWarning::Kind;
constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A longer frame time is taken for frames per second written by mistake.
constexpr double kLongestLikelyFrameTime = 1.0;

bool is(const std::string& keyword, Keyword k) { return keyword == bvhKeyword(k).match; }

// The longest line the reader takes: far beyond any frame line of a real
// capture, so that input without line ends is refused early.
constexpr std::size_t kMaxLineBytes = std::size_t{8} << 20;
// The longest hierarchy or motion header line: every token of such a line is
// kept, so it is held to a size no joint name or keyword line comes near.
constexpr std::size_t kMaxKeywordLineBytes = std::size_t{64} << 10;

// A regular file opened for binary reading, closed when it goes out of scope.
// Anything else (a folder, a FIFO, a device) is refused before it is opened,
// and the open itself never waits, so no name can block the reader. reason
// tells why a file could not be opened.
struct InputFile {
    explicit InputFile(const std::string& name) {
        struct stat status;
        if (::stat(name.c_str(), &status) != 0) {
            reason = std::strerror(errno);
        } else if (!S_ISREG(status.st_mode)) {
            reason = S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "Not a regular file";
        } else {
            open(name);
        }
    }
    ~InputFile() {
        if (file) std::fclose(file);
    }
    void open(const std::string& name) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat status;
        if (fd < 0) {
            reason = std::strerror(errno);
        } else if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            reason = "Not a regular file";  // replaced since it was looked at
            ::close(fd);
        } else if (!(file = fdopen(fd, "rb"))) {
            reason = std::strerror(errno);
            ::close(fd);
        } else {
            size = static_cast<std::uint64_t>(status.st_size);
        }
    }
    std::FILE* file = nullptr;
    std::uint64_t size = 0;
    std::string reason;
};

std::string_view firstToken(std::string_view line) {
    const std::size_t start = line.find_first_not_of(kBVHDelimiters);
    if (start == std::string_view::npos) return {};
    return line.substr(start, line.find_first_of(kBVHDelimiters, start) - start);
}

// The text of a ROOT or JOINT line after its keyword, as written.
std::string nameOnLine(std::string_view line) {
    const std::size_t keyword = line.find_first_not_of(kBVHDelimiters);
    const std::size_t gap = line.find_first_of(kBVHDelimiters, keyword);
    const std::size_t start = line.find_first_not_of(kBVHDelimiters, gap);
    if (start == std::string_view::npos) return {};
    return std::string(line.substr(start, line.find_last_not_of(kBVHDelimiters) + 1 - start));
}

bool sameChannel(const ChannelDesc& a, const ChannelDesc& b) { return a.type == b.type && a.axis == b.axis; }

// Sets every component that is not a finite number to 0; returns how many were.
int zeroNonFinite(Vector3& v) {
    int count = 0;
    for (double* c : {&v.x, &v.y, &v.z}) {
        if (!std::isfinite(*c)) {
            *c = 0.0;
            ++count;
        }
    }
    return count;
}
}  // namespace

int BVHFigure::readFile(std::string name) { return BVHReader(*this).readFile(name).code; }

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
        refuse(kCodeMalformed, kOutOfMemory);
        return false;
    }
    heldBytes_ += bytes;
    return true;
}

BVHReadReport BVHReader::readFile(const std::string& name) {
    figure_.clear();
    InputFile input(name);
    if (!input.file) {
        report_.code = refuse(kCodeFileMissing, "Can't open file: " + name);
        console() << " Reason: " << input.reason << std::endl;
        report_.openFailure = input.reason;
        return std::move(report_);
    }
    begin(name);
    return conclude([&] { return readBlocks(input.file, input.size); });
}

BVHReadReport BVHReader::readBuffer(std::string_view text, const std::string& name) {
    figure_.clear();
    begin(name);
    return conclude([&] {
        std::size_t used = 0;
        return readLines(text, true, 0, text.size(), used);
    });
}

// Runs read (which returns a code), then completes the figure or empties it.
// Memory that runs out before the budget does ends the read as the budget
// would.
template <typename Read>
BVHReadReport BVHReader::conclude(Read read) {
    try {
        const int code = read();
        report_.code = code == 0 ? finish() : fail(code);
    } catch (const std::bad_alloc&) {
        report_.code = fail(refuse(kCodeMalformed, kOutOfMemory));
    }
    return std::move(report_);
}

int BVHReader::readBlocks(std::FILE* file, std::uint64_t fileSize) {
    std::vector<char> buffer(kBlockSize);
    std::size_t filled = 0;
    std::uint64_t offset = 0;  // file position of buffer[0]
    for (bool atEnd = false; !atEnd;) {
        const std::size_t got = std::fread(buffer.data() + filled, 1, buffer.size() - filled, file);
        if (got == 0 && std::ferror(file)) {
            return refuse(kCodeFileMissing, "Can't read file: " + figure_.fileName);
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
        const std::size_t end = found ? static_cast<const char*>(found) - text.data() : text.size();
        if (std::memchr(text.data() + pos, '\0', end - pos))
            return refuse(kCodeMalformed, "The file holds NUL bytes: it is no BVH text.");
        if (end - pos > kMaxLineBytes)
            return refuse(kCodeMalformed, "A line is longer than " + std::to_string(kMaxLineBytes) + " bytes.");
        if (!found && !atEnd) break;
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

// Prints the failure's report, when it is one; the first of a read gives
// the read's detail. Returns the failure's code.
int BVHReader::check(const Failure& failure) {
    if (failure.code != 0 && report_.detail.empty()) report_.detail = failure.message;
    return reportFailure(failure);
}

int BVHReader::refuse(int code, std::string why) { return check({code, kWhere, std::move(why)}); }

void BVHReader::begin(const std::string& name) {
    figure_.root = std::make_unique<BVHNode>();
    current_ = figure_.root.get();
    figure_.fileName = name;
    console() << "\nBeginning to read in BVH file: " << name << std::endl;
}

int BVHReader::readLine(std::string_view line, std::uint64_t bytesLeft) {
    if (lineNumber_ == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        line.remove_prefix(kByteOrderMark.size());
    line_ = line;
    int code = 0;
    if (mode_ == ParseMode::MOTION_DATA) {
        if (!FrameLineParser::isBlank(line)) code = readMotionData(line);
    } else if (mode_ == ParseMode::BEFORE_HIERARCHY) {
        keyword_.assign(firstToken(line));
        toUpper(keyword_);
        code = readBeforeHierarchy();
    } else if (line.size() > kMaxKeywordLineBytes) {
        code = refuse(kCodeMalformed, "A hierarchy or header line is longer than " +
                                          std::to_string(kMaxKeywordLineBytes) + " bytes.");
    } else if (tokenize(views_, line, kBVHDelimiters) > 0) {
        keyword_.assign(views_[0]);
        toUpper(keyword_);
        tokens_.assign(views_.begin(), views_.end());
        tokens_[0] = keyword_;
        code = mode_ == ParseMode::IN_HIERARCHY ? readHierarchy() : readMotionHeader(bytesLeft);
    }
    if (code != 0) return code;
    ++lineNumber_;
    return 0;
}

int BVHReader::fail(int code) {
    const int line = static_cast<int>(std::min<std::int64_t>(lineNumber_, INT_MAX));
    report_.line = lineNumber_;
    if (report_.detail.empty()) report_.detail = errorMessage(code);
    reportErrorAt(kWhere, code, figure_.fileName, line);
    figure_.clear();
    return code;
}

int BVHReader::readBeforeHierarchy() {
    if (is(keyword_, Keyword::Hierarchy)) {
        mode_ = ParseMode::IN_HIERARCHY;
        depth_ = 0;
    }
    return 0;
}

int BVHReader::readHierarchy() {
    if (depth_ == 0 && is(keyword_, Keyword::Motion)) {
        mode_ = ParseMode::MOTION_HEADER;
        return rootRead_ ? 0 : kNoRootCode;
    }
    if (is(keyword_, Keyword::Root)) {
        if (!current_) return kCodeNullNode;
        rootRead_ = true;
        if (current_ == figure_.root.get()) logNode(false);
        current_->name = nameOnLine(line_);
        return 0;
    }
    if (is(keyword_, Keyword::Joint) || is(keyword_, Keyword::End)) return openChild(is(keyword_, Keyword::Joint));
    if (is(keyword_, Keyword::OpenBrace)) {
        ++depth_;
        return 0;
    }
    if (is(keyword_, Keyword::CloseBrace)) {
        --depth_;
        if (!current_) return kCodeMalformed;
        current_ = current_->parent;
        --nesting_;
        return 0;
    }
    if (is(keyword_, Keyword::Offset)) return current_ ? readOffset() : kCodeNullNode;
    if (is(keyword_, Keyword::Channels)) return current_ ? readChannels() : kCodeNullNode;
    return unknownKeyword();
}

int BVHReader::readOffset() {
    if (tokens_.size() < 4) return check(current_->readOffset(tokens_));
    if (tokens_.size() > 4) {
        return refuse(kCodeMalformed, "An OFFSET takes three numbers, this one has " +
                                          std::to_string(tokens_.size() - 1) + ".  Line Dump = " +
                                          joinTokens(tokens_));
    }
    double values[3];
    for (int i = 0; i < 3; ++i)
        if (!readNumber(tokens_[i + 1], values[i])) return notANumber(tokens_[i + 1], "OFFSET");
    current_->offset = Vector3(values[0], values[1], values[2]);
    noteNonFinite(zeroNonFinite(current_->offset));
    return 0;
}

int BVHReader::notANumber(const std::string& token, const char* where) {
    return refuse(kCodeMalformed, "Not a number: \"" + token + "\" in the " + where + " line.");
}

// A channel named twice would have one value overwrite the other.
int BVHReader::readChannels() {
    if (const int code = check(current_->data.readSchema(tokens_)); code != 0) return code;
    const DataFormat& format = current_->data.format;
    for (int i = 1; i < format.numChannels; ++i) {
        for (int j = 0; j < i; ++j) {
            if (sameChannel(format.channels[i], format.channels[j])) {
                return refuse(kCodeMalformed, "The channel " + tokens_[i + 2] + " is named twice.  Line Dump = " +
                                                  joinTokens(tokens_));
            }
        }
    }
    return 0;
}

// Values that are no finite number are read as 0 and warned about once.
void BVHReader::noteNonFinite(std::int64_t count) {
    if (count == 0) return;
    if (nonFinite_ == 0) firstNonFiniteLine_ = lineNumber_;
    nonFinite_ += count;
}

int BVHReader::openChild(bool named) {
    if (!current_) return kCodeNullNode;
    if (nesting_ >= kMaxNesting) {
        return refuse(kCodeMalformed, "Joints nested deeper than " + std::to_string(kMaxNesting) +
                                          " levels.  Line Dump = " + joinTokens(tokens_));
    }
    if (!holdMore(sizeof(BVHNode))) return kCodeMalformed;
    current_->children.push_back(std::make_unique<BVHNode>(current_));
    current_ = current_->children.back().get();
    ++nesting_;
    logNode(!named);
    if (!named) return 0;
    current_->name = nameOnLine(line_);
    if (current_->name.empty()) return refuse(kCodeMalformed, "A JOINT without a name.");
    return 0;
}

int BVHReader::unknownKeyword() {
    return refuse(kCodeUnknownTag, "Unknown Key Word.  Line Dump = " + joinTokens(tokens_));
}

int BVHReader::readMotionHeader(std::uint64_t bytesLeft) {
    if (is(keyword_, Keyword::Motion)) return 0;
    const bool frames = is(keyword_, Keyword::Frames);
    if (!frames && !is(keyword_, Keyword::Frame)) return unknownKeyword();
    if (tokens_.size() < (frames ? 2u : 3u)) {
        return refuse(kCodeNoFrameTime,
                      "Not enough string token for reading frame times. Line Dump = " + joinTokens(tokens_));
    }
    if (frames) return readFrameCount(bytesLeft);
    if (!readNumber(tokens_[2], figure_.frameTime)) return notANumber(tokens_[2], "Frame Time:");
    frameTimeLine_ = lineNumber_;
    if (log_) log_->frameTimeLine = lineNumber_;
    mode_ = ParseMode::MOTION_DATA;
    frameCounter_ = 0;
    return 0;
}

// Room is made only for the frames that the rest of the input can hold: a
// data line takes at least two bytes per channel value, so a declared count
// far beyond the file's size cannot exhaust memory.
int BVHReader::readFrameCount(std::uint64_t bytesLeft) {
    int count = 0;
    if (!readInteger(tokens_[1], count)) {
        return refuse(kCodeNoFrameTime, "The number of frames is no whole number: \"" + tokens_[1] + "\".");
    }
    if (count < 0) {
        return refuse(kCodeNoFrameTime, "The number of frames is negative.  Line Dump = " + joinTokens(tokens_));
    }
    const std::uint64_t bytesPerFrame = 2 * std::max<std::size_t>(frameLines().valuesPerLine(), 1);
    const int room = static_cast<int>(std::min<std::uint64_t>(count, bytesLeft / bytesPerFrame + 1));
    declaredFrames_ = count;
    framesLine_ = lineNumber_;
    if (log_) {
        log_->framesLine = lineNumber_;
        log_->declaredFrames = count;
    }
    figure_.root->allocateFrames(room);
    figure_.resizeTracks(room);
    return 0;
}

// The hierarchy is complete once the motion section has begun.
const FrameLineParser& BVHReader::frameLines() {
    if (!frameLines_) frameLines_.emplace(*figure_.root);
    return *frameLines_;
}

// Every complete frame line is read, whatever the Frames: line declares. A
// line that fails is held back: it ends the read when another frame line
// follows it, and is only warned about when it is the last line.
int BVHReader::readMotionData(std::string_view line) {
    if (heldBackLine_ > 0) return failHeldBackLine();
    // A frame's samples, and its entries in the figure's four tracks.
    if (!holdMore(sizeof(Vector3) * (frameLines().samplesPerLine() + 4))) return kCodeMalformed;
    const FrameLineParser::Result read = frameLines().read(line);
    if (read.failure.code != 0) {
        heldBack_ = read;
        heldBackLine_ = lineNumber_;
        return 0;
    }
    if (read.index != read.tokens) {
        printLeftOverValues(read);
        warnOfLeftOverValues(read);
    }
    noteNonFinite(read.nonFinite);
    ++frameCounter_;
    return 0;
}

void BVHReader::printLeftOverValues(const FrameLineParser::Result& read) {
    console() << "** " << BVHReadWarning::headline(WarningKind::LeftOverValues) << '\n'
              << "** - LastTokenIndex = " << read.index << ",\t NumberTokens = " << read.tokens << '\n';
}

int BVHReader::failHeldBackLine() {
    lineNumber_ = heldBackLine_;
    const int code = check(heldBack_.failure);
    if (code == kCodeDataTooShort) printLeftOverValues(heldBack_);
    return code;
}

int BVHReader::finish() {
    if (const int code = checkComplete(); code != 0) {
        lineNumber_ = std::max<std::int64_t>(lineNumber_ - 1, 1);  // the last line
        return fail(code);
    }
    warnOfHeldBackLine();
    reconcileFrameCount();
    warnOfLongFrameTime();
    if (nonFinite_ > 0) {
        console() << "** " << BVHReadWarning::headline(WarningKind::NonFiniteValues) << '\n'
                  << "** - Number of Values = " << nonFinite_ << ",\t First Line Number = " << firstNonFiniteLine_
                  << '\n';
        report_.warnings.push_back({WarningKind::NonFiniteValues, firstNonFiniteLine_, 1,
                                    std::to_string(nonFinite_) + " values that are not finite numbers, read as 0"});
    }
    console() << "File read in Succesful!" << std::endl;
    figure_.printInfo();
    fillPlacementTrack();
    return 0;
}

// Input without a ROOT joint is no motion, and a hierarchy cut off before its
// closing braces is not a whole one.
int BVHReader::checkComplete() {
    if (!rootRead_) return kNoRootCode;
    if (mode_ == ParseMode::IN_HIERARCHY && (current_ || depth_ != 0))
        return refuse(kCodeMalformed, "The file ends inside the hierarchy, before its closing braces.");
    return 0;
}

// After this numFrames is the number of frames read and every track holds
// that many entries.
void BVHReader::reconcileFrameCount() {
    if (frameCounter_ != declaredFrames_) {
        console() << "** " << BVHReadWarning::headline(WarningKind::FrameCountMismatch) << '\n'
                  << "** - Number of Frames (Indicated) = " << declaredFrames_
                  << ",\t Number of Actual Frames = " << frameCounter_ << '\n';
        report_.warnings.push_back({WarningKind::FrameCountMismatch, framesLine_, 1,
                                    "Frames: declares " + std::to_string(declaredFrames_) +
                                        " frames, the file holds " + std::to_string(frameCounter_)});
    }
    figure_.numFrames = static_cast<int>(std::min<std::int64_t>(frameCounter_, INT_MAX));
    const std::size_t frames = static_cast<std::size_t>(figure_.numFrames);
    if (figure_.placementTrack.size() != frames) figure_.resizeTracks(figure_.numFrames);
}

// The samples the joints before the failure took from the line are dropped.
void BVHReader::warnOfHeldBackLine() {
    if (heldBackLine_ == 0) return;
    const std::string& why = heldBack_.failure.message;
    console() << "** " << BVHReadWarning::headline(WarningKind::IncompleteLastLine) << '\n'
              << "** - Line Number = " << heldBackLine_ << ",\t " << why << '\n';
    report_.warnings.push_back({WarningKind::IncompleteLastLine, heldBackLine_, 1,
                                "the last line is no complete frame and is not read: " + why});
    const std::size_t frames = static_cast<std::size_t>(frameCounter_);
    for (BVHNode* node : framedJoints(*figure_.root)) {
        DataContainer& data = node->data;
        if (data.positions.size() > frames) data.positions.resize(frames);
        if (data.rotations.size() > frames) data.rotations.resize(frames);
    }
}

void BVHReader::warnOfLongFrameTime() {
    if (!(figure_.frameTime > kLongestLikelyFrameTime)) return;
    std::ostringstream seconds;
    seconds << figure_.frameTime;
    console() << "** " << BVHReadWarning::headline(WarningKind::LongFrameTime) << '\n'
              << "** - Frame Time = " << seconds.str() << '\n';
    report_.warnings.push_back({WarningKind::LongFrameTime, frameTimeLine_, 1,
                                "the frame time is " + seconds.str() +
                                    " s, above 1 s: frames per second written as the frame time?"});
}

void BVHReader::fillPlacementTrack() {
    const std::vector<Vector3>& samples = figure_.root->data.positions;
    const std::size_t n = std::min(samples.size(), figure_.placementTrack.size());
    std::copy_n(samples.begin(), n, figure_.placementTrack.begin());
    figure_.tracksChanged();
}

void BVHReader::logNode(bool endSite) {
    if (log_) log_->nodes.push_back({current_, lineNumber_, endSite});
}

// One warning for all the frame lines with values left over, at the first.
void BVHReader::warnOfLeftOverValues(const FrameLineParser::Result& read) {
    if (leftOverWarning_ < 0) {
        leftOverWarning_ = static_cast<std::int64_t>(report_.warnings.size());
        report_.warnings.push_back({WarningKind::LeftOverValues, lineNumber_, 0,
                                    "values left over on frame lines: " + std::to_string(read.tokens) +
                                        " values, the joints take " + std::to_string(read.index)});
    }
    ++report_.warnings[leftOverWarning_].count;
}

}  // namespace kestrune
