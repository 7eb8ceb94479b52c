#include "bvh/BVHReader.h"

#include "bvh/BVHFigure.h"
#include "bvh/Console.h"
#include "bvh/ErrorReport.h"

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
#include <memory>
#include <vector>

namespace {
constexpr const char* kWhere = "BVHFigure::readFile()";
constexpr std::size_t kBlockSize = 1 << 20;

bool is(const std::string& keyword, BVHKeywordIndex k) { return keyword == BVHKeywords[k].match; }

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
        console() << " Reason: " << input.reason << std::endl;
        if (log_) log_->failureReason = input.reason;
        return kCodeFileMissing;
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
            return kCodeFileMissing;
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
        if (std::memchr(text.data() + pos, '\0', end - pos)) return refuse("The file holds NUL bytes: it is no BVH text.");
        if (end - pos > kMaxLineBytes) return refuse("A line is longer than " + std::to_string(kMaxLineBytes) + " bytes.");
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

int BVHReader::refuse(const std::string& why) {
    reportError(kWhere, why);
    return kCodeMalformed;
}

void BVHReader::begin(const std::string& name) {
    figure_.root = std::make_unique<BVHNode>();
    current_ = figure_.root.get();
    figure_.fileName = name;
    console() << "\nBeginning to read in BVH file: " << name << std::endl;
}

int BVHReader::readLine(std::string_view line, std::uint64_t bytesLeft) {
    int code = 0;
    if (mode_ == MOTION_DATA) {
        if (!FrameLineParser::isBlank(line)) code = readMotionData(line);
    } else if (mode_ == BEFORE_HIERARCHY) {
        keyword_.assign(firstToken(line));
        toUpper(keyword_);
        code = readBeforeHierarchy();
    } else if (line.size() > kMaxKeywordLineBytes) {
        code = refuse("A hierarchy or header line is longer than " + std::to_string(kMaxKeywordLineBytes) +
                      " bytes.");
    } else if (tokenize(views_, line, kBVHDelimiters) > 0) {
        keyword_.assign(views_[0]);
        toUpper(keyword_);
        tokens_.assign(views_.begin(), views_.end());
        tokens_[0] = keyword_;
        code = mode_ == IN_HIERARCHY ? readHierarchy() : readMotionHeader(bytesLeft);
    }
    if (code != 0) return code;
    ++lineNumber_;
    return 0;
}

int BVHReader::fail(int code) {
    const int line = static_cast<int>(std::min<std::int64_t>(lineNumber_, INT_MAX));
    if (log_) log_->failureLine = lineNumber_;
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
        return rootRead_ ? 0 : kNoRootCode;
    }
    if (is(keyword_, KW_ROOT)) {
        if (!current_) return kCodeNullNode;
        rootRead_ = true;
        if (current_ == figure_.root.get()) logNode(false);
        return current_->setName(tokens_);
    }
    if (is(keyword_, KW_JOINT) || is(keyword_, KW_END)) return openChild(is(keyword_, KW_JOINT));
    if (is(keyword_, KW_OPEN_BRACE)) {
        ++depth_;
        return 0;
    }
    if (is(keyword_, KW_CLOSE_BRACE)) {
        --depth_;
        if (!current_) return kCodeMalformed;
        current_ = current_->parent;
        --nesting_;
        return 0;
    }
    if (is(keyword_, KW_OFFSET)) return current_ ? readOffset() : kCodeNullNode;
    if (is(keyword_, KW_CHANNELS)) return current_ ? current_->data.setSchema(tokens_) : kCodeNullNode;
    return unknownKeyword();
}

int BVHReader::readOffset() {
    const int code = current_->setOffset(tokens_);
    if (code == 0) noteNonFinite(zeroNonFinite(current_->offset));
    return code;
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
        reportError(kWhere, "Joints nested deeper than " + std::to_string(kMaxNesting) +
                                " levels.  Line Dump = ", joinTokens(tokens_));
        return kCodeMalformed;
    }
    if (!holdMore(sizeof(BVHNode))) return kCodeMalformed;
    current_->children.push_back(std::make_unique<BVHNode>(current_));
    current_ = current_->children.back().get();
    ++nesting_;
    logNode(!named);
    return named ? current_->setName(tokens_) : 0;
}

int BVHReader::unknownKeyword() {
    reportError(kWhere, "Unknown Key Word.  Line Dump = ", joinTokens(tokens_));
    return kCodeUnknownTag;
}

int BVHReader::readMotionHeader(std::uint64_t bytesLeft) {
    if (is(keyword_, KW_MOTION)) return 0;
    const bool frames = is(keyword_, KW_FRAMES);
    if (!frames && !is(keyword_, KW_FRAME)) return unknownKeyword();
    if (tokens_.size() < (frames ? 2u : 3u)) {
        reportError(kWhere, "Not enough string token for reading frame times. Line Dump = ",
                    joinTokens(tokens_));
        return kCodeNoFrameTime;
    }
    if (frames) return readFrameCount(bytesLeft);
    figure_.frameTime = toDouble(tokens_[2]);
    if (log_) log_->frameTimeLine = lineNumber_;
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
        return kCodeNoFrameTime;
    }
    const std::uint64_t bytesPerFrame = 2 * std::max<std::size_t>(frameLines().valuesPerLine(), 1);
    const int room = static_cast<int>(std::min<std::uint64_t>(count, bytesLeft / bytesPerFrame + 1));
    figure_.numFrames = count;
    if (log_) {
        log_->framesLine = lineNumber_;
        log_->declaredFrames = count;
    }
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
        if (!holdMore(sizeof(Vector3) * (frameLines().samplesPerLine() + 4))) return kCodeMalformed;
        const FrameLineParser::Result read = frameLines().read(line);
        if (read.index != read.tokens) {
            console() << "** Warning, not all the data was used.\n"
                      << "** - LastTokenIndex = " << read.index << ",\t NumberTokens = " << read.tokens << '\n';
        }
        code = read.code;
        noteNonFinite(read.nonFinite);
        if (log_ && code == 0 && read.index != read.tokens) logLeftOverValues(read);
    }
    ++frameCounter_;
    return code;
}

int BVHReader::finish() {
    if (const int code = checkComplete(); code != 0) {
        lineNumber_ = std::max<std::int64_t>(lineNumber_ - 1, 1);  // the last line
        return fail(code);
    }
    reconcileFrameCount();
    if (nonFinite_ > 0) {
        console() << "** Warning, values that are not finite numbers (nan, inf or out of range) are read as 0.\n"
                  << "** - Number of Values = " << nonFinite_ << ",\t First Line Number = " << firstNonFiniteLine_
                  << '\n';
        if (log_) {
            log_->warnings.push_back({firstNonFiniteLine_, 1, std::to_string(nonFinite_) +
                                                                  " values that are not finite numbers, read as 0"});
        }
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
    if (mode_ == IN_HIERARCHY && (current_ || depth_ != 0))
        return refuse("The file ends inside the hierarchy, before its closing braces.");
    return 0;
}

// After this every track holds exactly numFrames entries and numFrames never
// exceeds the frames actually read.
void BVHReader::reconcileFrameCount() {
    if (frameCounter_ != figure_.numFrames) {
        console() << "** Warning, the number of indicated frames does not match number of data readin.\n"
                  << "** - Number of Frames (Indicated) = " << figure_.numFrames
                  << ",\t Number of Actual Frames = " << frameCounter_ << '\n';
        if (log_) {
            log_->warnings.push_back({log_->framesLine, 1, "Frames: declares " + std::to_string(figure_.numFrames) +
                                                             " frames, the file holds " +
                                                             std::to_string(frameCounter_)});
        }
        if (frameCounter_ < figure_.numFrames) figure_.numFrames = static_cast<int>(frameCounter_);
    }
    const std::size_t frames = static_cast<std::size_t>(figure_.numFrames);
    if (framesLineRead_ && figure_.placementTrack.size() != frames) figure_.resizeTracks(figure_.numFrames);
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
void BVHReader::logLeftOverValues(const FrameLineParser::Result& read) {
    if (leftOverWarning_ < 0) {
        leftOverWarning_ = static_cast<std::int64_t>(log_->warnings.size());
        log_->warnings.push_back({lineNumber_, 0,
                                  "values left over on frame lines: " + std::to_string(read.tokens) +
                                      " values, the joints take " + std::to_string(read.index)});
    }
    ++log_->warnings[leftOverWarning_].count;
}
