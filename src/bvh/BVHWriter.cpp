// Every writing member of the motion model: hierarchy, frames, and the root baked as it is drawn.
#include "bvh/BVHWriter.h"

#include "base/AtomicFileWriter.h"
#include "base/Console.h"
#include "base/ErrorReport.h"
#include "motion/FramedJoints.h"
#include "motion/RootTurn.h"
#include "base/TextUtils.h"
#include "bvh/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <sstream>
#include <vector>

namespace kestrune {

namespace {
constexpr const char* kWhere = "BVHFigure::writeFile(string sFileName)";

double component(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// True when the joint holds a sample of every kind its schema declares.
bool holdsFrame(const DataContainer& data, int frameIndex) {
    if (frameIndex < 0) return false;
    const std::size_t i = static_cast<std::size_t>(frameIndex);
    return (!data.format.declares(ChannelType::TRANSLATE) || i < data.positions.size()) &&
           (!data.format.declares(ChannelType::ROTATE) || i < data.rotations.size());
}

// Writes " value" per channel, in schema order, at out (room for
// kNumberTextSize + 1 characters per channel); translation and rotation may be
// null when the schema declares no channel of that kind. Returns the end.
char* writeValues(char* out, const DataFormat& format, const Vector3* translation, const Vector3* rotation) {
    for (int i = 0; i < format.channelCount(); ++i) {
        const ChannelDesc& c = format.channels[i];
        *out++ = ' ';
        const Vector3* sample = c.type == ChannelType::TRANSLATE ? translation : c.type == ChannelType::ROTATE ? rotation : nullptr;
        if (sample && c.axis >= 0 && c.axis <= 2) out = writeFrameValue(out, component(*sample, c.axis));
    }
    return out;
}

constexpr std::size_t kValueRoom = kNumberTextSize + 1;

// " " and the shortest text that reads back as the same value (0, 5.21,
// -17.473572), so that offsets survive any number of saves; a value that is
// no finite number is written as 0.
void writeShortest(std::ostream& out, double v) {
    char text[32] = {' '};
    const char* end = std::to_chars(text + 1, text + sizeof text, std::isfinite(v) ? v : 0.0).ptr;
    out.write(text, end - text);
}

// " " and the stream's usual six digits (0.0333333) where they read back as
// the frame time, otherwise its shortest text that does (0.0166666667).
void writeFrameTime(std::ostream& out, double seconds) {
    std::ostringstream usual;
    usual << seconds;
    if (!std::isfinite(seconds) || toDouble(usual.str()) == seconds) {
        out << ' ' << usual.str();
    } else {
        writeShortest(out, seconds);
    }
}

void writeOffset(std::ostream& out, const Vector3& offset, int tabs) {
    writeTabs(out, tabs);
    out << bvhKeyword(Keyword::Offset).written;
    for (double v : {offset.x, offset.y, offset.z}) writeShortest(out, v);
    out << '\n';
}

// Composes frame lines of a subtree; the top joint's samples may be replaced
// by others (the root as it is drawn).
class FrameLines {
public:
    explicit FrameLines(const BVHNode& top, const DataContainer* topSamples = nullptr)
        : joints_(framedJoints<const BVHNode>(top)), topSamples_(topSamples ? topSamples : &top.data) {}

    bool hasFrame(int frameIndex) const {
        return std::all_of(joints_.begin(), joints_.end(),
                           [&](const BVHNode* joint) { return holdsFrame(samples(joint), frameIndex); });
    }

    // A line of frame values with its line end: the room it needs at most.
    std::size_t lineRoom() const {
        std::size_t channels = 0;
        for (const BVHNode* joint : joints_) channels += joint->data.format.channelCount();
        return channels * kValueRoom + 1;
    }

    // Writes the frame's values at out (lineRoom); the caller has checked hasFrame.
    char* write(char* out, int frameIndex) const {
        for (const BVHNode* joint : joints_) {
            const DataContainer& data = samples(joint);
            out = writeValues(out, joint->data.format, sampleAt(data.positions, frameIndex),
                              sampleAt(data.rotations, frameIndex));
        }
        return out;
    }

    // Writes the frame's values to the stream, with a line end if asked.
    void write(std::ostream& out, int frameIndex, bool endLine, std::vector<char>& buffer) const {
        buffer.resize(lineRoom());
        char* end = write(buffer.data(), frameIndex);
        if (endLine) *end++ = '\n';
        out.write(buffer.data(), end - buffer.data());
    }

private:
    const DataContainer& samples(const BVHNode* joint) const {
        return joint == joints_.front() ? *topSamples_ : joint->data;
    }
    static const Vector3* sampleAt(const std::vector<Vector3>& samples, int i) {
        return static_cast<std::size_t>(i) < samples.size() ? &samples[i] : nullptr;
    }

    std::vector<const BVHNode*> joints_;
    const DataContainer* topSamples_;
};

// The root's samples as the figure is drawn: placed by the placement track
// (plus the offsets), turned by the yaw about the vertical through the placed
// root, which moves the root's OFFSET too. Warns once about anything the
// root's channels cannot carry.
class DrawnRoot {
public:
    explicit DrawnRoot(const BVHFigure& figure) : figure_(figure), samples_(figure.root->data) {}

    DataContainer& samples() { return samples_; }

    void bake() {
        const int frames = std::max(figure_.numFrames, 0);
        if (samples_.positions.size() < static_cast<std::size_t>(frames)) samples_.positions.clear();
        if (samples_.rotations.size() < static_cast<std::size_t>(frames)) samples_.rotations.clear();
        for (int i = 0; i < frames; ++i) bakeFrame(i);
    }

private:
    void bakeFrame(int i) {
        const double yaw = figure_.adjustRotation ? figure_.yawTrack[i].y : 0.0;
        Vector3 position = figure_.getRootPosition(i);
        if (yaw != 0.0) {
            const Vector3& offset = figure_.root->offset;
            position = position.plus(turnAboutY(offset, yaw).minus(offset));
        }
        if (!samples_.positions.empty()) {
            samples_.positions[i] = keptWhereUnmoved(samples_.positions[i], position);
        } else if (!untranslated(position)) {
            warnOnce(placementWarned_, "** Warning, the root has no translation channels: its path is saved unchanged.");
        }
        if (yaw == 0.0) return;
        if (samples_.rotations.empty()) {
            warnOnce(turnWarned_, "** Warning, the root's rotation channels cannot hold its turn: it is saved unturned.");
            return;
        }
        const Vector3 unturned = samples_.rotations[i];
        if (!turnRotation(samples_.format, samples_.rotations[i], yaw)) {
            warnOnce(turnWarned_, "** Warning, the root's rotation channels cannot hold its turn: it is saved unturned.");
        }
        samples_.rotations[i] = keptWhereUnmoved(unturned, samples_.rotations[i]);
    }

    // A re-lay along an unedited path gives back each value up to its last
    // few bits; those differences are no edit, and would only lengthen the
    // written number, so the value loaded is kept.
    static Vector3 keptWhereUnmoved(const Vector3& loaded, const Vector3& baked) {
        return {keptWhereUnmoved(loaded.x, baked.x), keptWhereUnmoved(loaded.y, baked.y),
                keptWhereUnmoved(loaded.z, baked.z)};
    }
    static double keptWhereUnmoved(double loaded, double baked) {
        return std::abs(baked - loaded) <= 1e-9 * std::max(1.0, std::abs(loaded)) ? loaded : baked;
    }

    bool untranslated(const Vector3& p) const { return p.x == 0.0 && p.y == 0.0 && p.z == 0.0; }

    static void warnOnce(bool& warned, const char* text) {
        if (!warned) console() << text << std::endl;
        warned = true;
    }

    const BVHFigure& figure_;
    DataContainer samples_;
    bool placementWarned_ = false;
    bool turnWarned_ = false;
};

void writeMotionHeader(std::ostream& out, const BVHFigure& figure, int frameCount) {
    out << bvhKeyword(Keyword::Motion).written << '\n';
    // One space after the colon, as other readers, which split at white
    // space, expect.
    out << bvhKeyword(Keyword::Frames).written << ' ' << frameCount << '\n';
    out << bvhKeyword(Keyword::Frame).written;
    writeFrameTime(out, figure.frameTime);
    out << '\n';
}

void writeFrames(std::ostream& out, const BVHFigure& figure, const DataContainer& drawnRoot, int first, int last) {
    const FrameLines lines(*figure.root, &drawnRoot);
    std::vector<char> buffer;
    for (int i = first; i <= last; ++i) lines.write(out, i, true, buffer);
}

// Writes frames first to last (a range within the clip), the root as drawn,
// aside and then over the file (in place after a backup, when one is named).
// The drawn root's samples of every frame go to bakedRoot, when given.
int writeMotionFile(const BVHFigure& figure, const std::string& name, int first, int last,
                    DataContainer* bakedRoot, const std::string& backup = {}) {
    if (!figure.root) {
        console() << "No File read in to write out." << std::endl;
        return kCodeNothingToWrite;
    }
    if (const int code = checkFrames(figure); code != 0) return code;
    AtomicFileWriter file(name);
    if (!backup.empty()) file.keepBackupIn(backup);
    if (!file.open()) {
        reportError(kWhere, "Error, can't open file name '" + name + "': " + file.error());
        return kCodeCannotOpenOutput;
    }
    std::ostream& out = file.stream();
    out << bvhKeyword(Keyword::Hierarchy).written << '\n';
    if (const int code = figure.root->writeNode(out, 0, true); code != 0) return code;
    writeMotionHeader(out, figure, last - first + 1);
    DrawnRoot drawn(figure);
    drawn.bake();
    writeFrames(out, figure, drawn.samples(), first, last);
    if (!file.commit()) {
        reportError(kWhere, "Error, can't write file name '" + name + "': " + file.error());
        return kCodeCannotOpenOutput;
    }
    if (bakedRoot) {
        bakedRoot->positions = std::move(drawn.samples().positions);
        bakedRoot->rotations = std::move(drawn.samples().rotations);
    }
    return 0;
}
}  // namespace

int checkFrames(const BVHFigure& figure) {
    const std::size_t frames = static_cast<std::size_t>(std::max(figure.numFrames, 0));
    if (frames == 0) return 0;
    const bool tracksComplete = figure.placementTrack.size() >= frames &&
                                (!figure.adjustOffsets || figure.offsetTrack.size() >= frames) &&
                                (!figure.adjustRotation || figure.yawTrack.size() >= frames);
    if (!tracksComplete) return kCodeFrameOutOfRange;
    return FrameLines(*figure.root).hasFrame(figure.numFrames - 1) ? 0 : kCodeFrameOutOfRange;
}

int BVHFigure::writeFile() { return writeFile(fileName); }

// The file is replaced only when it was written completely, and the figure
// takes the saved root values only then, so a failed save changes nothing.
int BVHFigure::writeFile(std::string sFileName) { return writeFileKeepingBackup(*this, sFileName, ""); }

int writeFileKeepingBackup(BVHFigure& figure, const std::string& name, const std::string& backup) {
    DataContainer baked;
    if (const int code = writeMotionFile(figure, name, 0, figure.numFrames - 1, &baked, backup); code != 0)
        return code;
    figure.root->data.positions = std::move(baked.positions);
    figure.root->data.rotations = std::move(baked.rotations);
    return 0;
}

int writeFrameRange(const BVHFigure& figure, const std::string& name, int first, int last) {
    if (figure.root && (first < 0 || last < first || last >= figure.numFrames)) return kCodeFrameOutOfRange;
    return writeMotionFile(figure, name, first, last, nullptr);
}

int BVHNode::writeNode(std::ostream& out, int depth, bool isRoot) const {
    if (isRoot) {
        out << bvhKeyword(Keyword::Root).written << ' ' << name << '\n';
    } else if (isLeaf()) {
        writeTabs(out, depth);
        out << bvhKeyword(Keyword::End).written << '\n';
        writeTabs(out, depth);
        out << bvhKeyword(Keyword::OpenBrace).written << '\n';
        writeOffset(out, offset, depth + 1);
        writeTabs(out, depth);
        out << bvhKeyword(Keyword::CloseBrace).written << '\n';
        return 0;
    } else {
        writeTabs(out, depth);
        out << bvhKeyword(Keyword::Joint).written << ' ' << name << '\n';
    }
    writeTabs(out, depth);
    out << bvhKeyword(Keyword::OpenBrace).written << '\n';
    writeOffset(out, offset, depth + 1);
    // A joint without channels has no CHANNELS line: "CHANNELS 0" cannot be read.
    if (data.format.numChannels > 0) {
        writeTabs(out, depth + 1);
        data.format.writeChannels(out);
    }
    for (const auto& child : children) {
        if (const int code = child->writeNode(out, depth + 1, false); code != 0) return code;
    }
    writeTabs(out, depth);
    out << bvhKeyword(Keyword::CloseBrace).written << '\n';
    return 0;
}

int BVHNode::writeFrame(std::ostream& out, int frameIndex) const {
    const FrameLines lines(*this);
    if (!lines.hasFrame(frameIndex)) return kCodeFrameOutOfRange;
    std::vector<char> buffer;
    lines.write(out, frameIndex, false, buffer);
    return 0;
}

int DataContainer::writeFrame(std::ostream& out, int frameIndex) const {
    if (!holdsFrame(*this, frameIndex)) return kCodeFrameOutOfRange;
    const std::size_t i = static_cast<std::size_t>(frameIndex);
    std::vector<char> buffer(format.channelCount() * kValueRoom);
    const char* end = writeValues(buffer.data(), format, i < positions.size() ? &positions[i] : nullptr,
                                  i < rotations.size() ? &rotations[i] : nullptr);
    out.write(buffer.data(), end - buffer.data());
    return 0;
}

void DataFormat::writeChannels(std::ostream& out) const {
    out << bvhKeyword(Keyword::Channels).written << ' ' << numChannels;
    for (int i = 0; i < channelCount(); ++i) {
        const ChannelDesc& c = channels[i];
        out << ' ';
        if (c.axis < 0 || c.axis > 2) continue;
        if (c.type == ChannelType::TRANSLATE) out << BVHKeywords[static_cast<int>(Keyword::Xposition) + c.axis].written;
        if (c.type == ChannelType::ROTATE) out << BVHKeywords[static_cast<int>(Keyword::Xrotation) + c.axis].written;
    }
    out << '\n';
}

}  // namespace kestrune
