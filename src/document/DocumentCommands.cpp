// The document's Load, Save, Save As and export commands, and fitting the path to a loaded clip.
#include "document/Document.h"

#include "base/AtomicFileWriter.h"
#include "base/BackupPlace.h"
#include "base/ErrorReport.h"
#include "bvh/BVHReader.h"
#include "bvh/BVHWriter.h"
#include "math/BoundBox.h"
#include "gltf/GlbFile.h"
#include "document/DisplayName.h"
#include "motion/LoopBlend.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <vector>

namespace kestrune {

namespace {
// The reports name the view's commands, through which the user gives them.
const char* const kLoadPlace = "GSceneWindow::readBVHFile()";
const char* const kSavePlace = "GSceneWindow::saveBVHFile()";

// Frames 0, step, 2 step, ... below the frame count, then the last frame.
std::vector<int> pathSampleFrames(int frames, int step) {
    std::vector<int> samples;
    for (int f = 0; f < frames; f += step) samples.push_back(f);
    if (!samples.empty() && samples.back() != frames - 1) samples.push_back(frames - 1);
    return samples;
}

// Each warning's first line, with the number of lines it came on when more
// than one.
std::vector<std::string> warningSummary(const std::vector<BVHReadWarning>& warnings) {
    std::vector<std::string> lines;
    for (const BVHReadWarning& warning : warnings) {
        const std::string headline = BVHReadWarning::headline(warning.kind);
        lines.push_back(warning.count > 1 ? headline + " (" + std::to_string(warning.count) + " times)" : headline);
    }
    return lines;
}

// A detail fit for one line of a dialog.
std::string shortened(const std::string& text) {
    constexpr std::size_t kMaxLength = 160;
    return text.size() <= kMaxLength ? text : text.substr(0, kMaxLength - 3) + "...";
}

// The system's reason that a writer's report gives after the file's quoted
// name ("... '/clips/walk.bvh': Permission denied"); empty when it gives none.
std::string systemReasonIn(const std::string& report, const std::string& name) {
    const std::string marker = "'" + name + "': ";
    const std::size_t at = report.find(marker);
    return at == std::string::npos ? std::string() : report.substr(at + marker.size());
}

// Why a file could not be opened for reading, in the user's words.
std::string whyNotOpened(const std::string& path, const std::string& systemReason) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return "it is a folder, not a file.";
    if (!std::filesystem::exists(path, error)) return errorMessage(kCodeFileMissing);
    return systemReason + ".";
}

// Why a file cannot be written where it is named, when the place tells;
// empty when it does not.
std::string whyNotWritable(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_directory(path, error)) return "it is a folder, not a file.";
    const fs::path folder = fs::absolute(path, error).parent_path();
    if (!fs::exists(folder, error)) return "the folder " + folder.string() + " does not exist.";
    if (!fs::is_directory(folder, error)) return folder.string() + " is not a folder.";
    return "";
}

// The first line of what the user is asked or told about a file another
// program changed.
std::string changedOnDisk(const std::string& path) {
    return quotedName(path) + " was changed by another program since it was loaded or saved.\n";
}

bool isFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The root's own translation samples at the path's sample frames; empty when
// a sample is missing or not a finite number, so no path is built from it.
std::vector<Vector3> rootSamples(const BVHFigure& figure, const std::vector<int>& frames) {
    const std::vector<Vector3>& positions = figure.root->data.positions;
    std::vector<Vector3> samples;
    for (int f : frames) {
        if (f >= static_cast<int>(positions.size()) || !isFinite(positions[f])) return {};
        samples.push_back(positions[f]);
    }
    return samples;
}
}  // namespace

bool Document::load(const std::string& path) {
    // Read into a figure of its own so that a failed read loses nothing.
    BVHFigure loaded;
    const BVHReadReport read = BVHReader(loaded).readFile(path);
    if (read.code != 0) {
        reportErrorCode(kLoadPlace, read.code);
        if (read.openFailure.empty()) {
            alertFailure("load", path, read.code, read.line, read.detail);
        } else {
            dialogs_.alert("Could not load " + quotedName(path) + ": " + whyNotOpened(path, read.openFailure));
        }
        return false;
    }
    figure_.adoptMotion(std::move(loaded));
    fileStamp_ = FileStamp::of(path);
    loadWarnings_ = warningSummary(read.warnings);
    pathEdit_.forgetFootPlants();

    currentFrame_ = 0;
    marks_.clear();
    numControlPoints_ = std::min(numControlPoints_, maxControlPoints());
    if (figure_.root) {
        rebuildPath();
        rescaleToClip();
    }
    history_->startClip(numControlPoints_);
    editChanged();
    // The clip replaced may have held hundreds of megabytes in blocks the
    // allocator would otherwise keep for itself.
    malloc_trim(0);
    return true;
}

void Document::rebuildPath() {
    clearControlPoints();
    const int frames = figure_.numFrames;
    const int step = std::max(frames / std::max(numControlPoints_ - 1, 1), 1);
    for (const Vector3& p : rootSamples(figure_, pathSampleFrames(frames, step)))
        addControlPoint(p);
    pathEdit_.frameSpacing = step;
    std::cout << "Finish inserting into Path" << std::endl;
    pathEdit_.storeFigureOffsets();
    pathEdit_.applyToFigure();
}

// Lays the scene out for the clip: its size is the height of the first
// pose, its floor and framing follow the root over every frame.
void Document::rescaleToClip() {
    // The pose is measured on the processor: no OpenGL context is needed.
    if (figure_.numFrames <= 0) return;
    BoundBox pose;
    figure_.computeBoundBox(0, &pose);
    const double height = pose.maxY() - pose.minY();
    // A flat or non-finite pose keeps the previous size: the projection's
    // near plane and the marker sizes scale with it.
    const double size = std::isfinite(height) && height > 0 ? height : layout_.height();
    const Vector3 start = figure_.getRootPosition(0);
    BoundBox path;
    path.resetTo(isFinite(start) ? start : Vector3());
    for (int f = 0; f < figure_.numFrames; ++f)
        if (const Vector3 p = figure_.getRootPosition(f); isFinite(p)) path.extend(p.x, p.y, p.z);
    const Vector3 low = path.bottomLeftBack(), high = path.topRightFront();
    // The path's points and the first pose about its root, carried along
    // the whole path.
    BoundBox reach = path;
    const Vector3 poseLow = pose.bottomLeftBack().minus(start), poseHigh = pose.topRightFront().minus(start);
    if (isFinite(poseLow) && isFinite(poseHigh)) {
        const Vector3 reachLow = low.plus(poseLow), reachHigh = high.plus(poseHigh);
        reach.extend(reachLow.x, reachLow.y, reachLow.z);
        reach.extend(reachHigh.x, reachHigh.y, reachHigh.z);
    }
    layout_ = SceneLayout(size, low, high, reach.bottomLeftBack(), reach.topRightFront());
    figure_.jointRadius = layout_.jointRadius();
    const Vector3 light = layout_.lightStart();
    controlPoints_.front().setPosition(light.x, light.y, light.z);
}

void Document::clearControlPoints() {
    pathEdit_.clear();
    while (controlPoints_.size() > 1) controlPoints_.pop_back();
    nextPointName_ = 3;
}

void Document::addControlPoint(const Vector3& position) {
    appendPoint(ControlPoint(ControlPoint::PathPoint, position.x, position.y, position.z,
                             layout_.markerSize(), nextPointName_));
    ++nextPointName_;
}

void Document::appendPoint(const ControlPoint& point) {
    controlPoints_.push_back(point);
    pathEdit_.addPoint(controlPoints_.back());
}

bool Document::save() {
    if (fileStamp_.changedAt(figure_.fileName) && dialogs_.askAboutChangedFile) {
        const std::string question = changedOnDisk(figure_.fileName) +
                                     "Overwrite it with this clip, or save the clip under another name?";
        const ChangedFileChoice choice = dialogs_.askAboutChangedFile(question);
        if (choice == ChangedFileChoice::Cancel) return true;
        if (choice == ChangedFileChoice::SaveAs) return false;
    }
    ReportRecorder reports;
    RootSamples before = history_->samplesBeforeSave();
    int code = 0;
    if (!writeClip(figure_.fileName, code)) return true;
    if (code != 0) {
        reportErrorCode(kSavePlace, code);
        alertSaveFailure(figure_.fileName, code, reports);
        return true;
    }
    finishSave(figure_.fileName, std::move(before));
    return true;
}

bool Document::writeClip(const std::string& path, int& code) {
    const std::optional<std::string> backup = backupBeforeRewrite(path);
    if (!backup) return false;
    code = writeFileKeepingBackup(figure_, path, *backup);
    if (code == 0 && !backup->empty())
        std::cout << "** The old text of " << path << " is kept in " << *backup << std::endl;
    return true;
}

std::optional<std::string> Document::backupBeforeRewrite(const std::string& path) {
    if (!dialogs_.confirmRewriteInPlace || !AtomicFileWriter::folderRefusesNewFiles(path)) return std::string();
    const std::string backup = backupPathFor(path, std::time(nullptr)).string();
    if (backup.empty()) return std::string();
    // The folder that refuses is the one of the file a link leads to.
    std::error_code error;
    const std::string folder = std::filesystem::weakly_canonical(path, error).parent_path().string();
    const std::string question = "The folder " + folder + " takes no new file, so " + quotedName(path) +
                                 " cannot be replaced whole as usual.\n"
                                 "Rewrite it in place? Its old text is kept first in\n" + backup;
    if (!dialogs_.confirmRewriteInPlace(question)) return std::nullopt;
    return backup;
}

bool Document::offerReloadOfChangedFile() {
    const std::string& path = figure_.fileName;
    if (!fileStamp_.changedAt(path)) return false;
    const FileStamp onDisk = FileStamp::of(path);
    if (onDisk.sameVersionAs(toldStamp_)) return false;
    toldStamp_ = onDisk;
    const std::string changed = changedOnDisk(path);
    if (hasUnsavedEdits()) {
        if (dialogs_.tell) dialogs_.tell(changed + "Your edits are kept: Save will ask before it overwrites the file.");
        return false;
    }
    return dialogs_.askToReload && dialogs_.askToReload(changed + "Load it again from the disk?");
}

bool Document::mayReplace(const std::string& path) {
    std::error_code error;
    return !std::filesystem::exists(path, error) ||
           dialogs_.confirmReplace(quotedName(path) + " already exists.\nDo you want to replace it?");
}

void Document::saveAs(const std::string& path) {
    if (!mayReplace(path)) return;
    ReportRecorder reports;
    // glTF holds the figure as drawn; the motion and its edits stay as they are, unsaved.
    const bool gltf = hasGlbExtension(path);
    RootSamples before = gltf ? RootSamples{} : history_->samplesBeforeSave();
    int code = 0;
    if (gltf) code = writeGlbFile(figure_, path);
    else if (!writeClip(path, code)) return;
    if (code != 0) {
        reportErrorCode(kSavePlace, code);
        alertSaveFailure(path, code, reports);
        return;
    }
    if (gltf) {
        std::cout << "Writing to Filename: " << path << " was successful!" << std::endl;
        return;
    }
    figure_.fileName = path;  // the clip is now that file: Save writes there
    finishSave(path, std::move(before));
}

void Document::saveRangeAs(const std::string& path) {
    if (!mayReplace(path)) return;
    ReportRecorder reports;
    const int code = writeRange(path, markedRange());
    if (code != 0) {
        reportErrorCode(kSavePlace, code);
        alertFailure("save", path, code, reports);
        return;
    }
    std::cout << "Writing to Filename: " << path << " was successful!" << std::endl;
}

// The range of the figure as drawn, or a figure of its own holding the range
// with its ends blended.
int Document::writeRange(const std::string& path, const FrameMarks::Range& range) const {
    const auto write = [&](const BVHFigure& figure, int first, int last) {
        return hasGlbExtension(path) ? writeGlbFrameRange(figure, path, first, last)
                                     : writeFrameRange(figure, path, first, last);
    };
    if (!blendLoopEnds_ || !hasFrames()) return write(figure_, range.first, range.last);
    const std::unique_ptr<BVHFigure> looped = blendLoopEnds(figure_, range.first, range.last);
    return write(*looped, 0, looped->numFrames - 1);
}

// The written motion becomes the path's new reference.
void Document::finishSave(const std::string& writtenName, RootSamples before) {
    std::cout << "Writing to Filename: " << writtenName << " was successful!" << std::endl;
    if (writtenName == figure_.fileName) fileStamp_ = FileStamp::of(writtenName);
    pathEdit_.rebaseFootPlants();
    pathEdit_.storeFigureOffsets();
    pathEdit_.applyToFigure();
    history_->markSaved(std::move(before));
    editChanged();
}

// An output that cannot be opened is explained by its place when it can be.
void Document::alertSaveFailure(const std::string& path, int code, const ReportRecorder& reports) {
    const std::string why = code == kCodeCannotOpenOutput ? whyNotWritable(path) : "";
    if (why.empty()) {
        alertFailure("save", path, code, reports);
    } else {
        dialogs_.alert("Could not save " + quotedName(path) + ": " + why);
    }
}

// One or two plain lines: what failed with the table's reason (and the file
// line), then the detail, when it tells more than the reason.
void Document::alertFailure(const std::string& what, const std::string& name, int code, std::int64_t line,
                            const std::string& detail) {
    const std::string reason = errorMessage(code);
    std::string message = "Could not " + what + (name.empty() ? "" : " " + quotedName(name)) + ": " + reason;
    if (line > 0) message += " (line " + std::to_string(line) + ")";
    if (!detail.empty() && detail != reason) message += "\n" + shortened(detail);
    dialogs_.alert(message);
}

// The detail is the first report on the way that tells more than the reason;
// the system's reason in it, when it gives one, comes first.
void Document::alertFailure(const std::string& what, const std::string& name, int code,
                            const ReportRecorder& reports) {
    const std::string reason = errorMessage(code);
    std::string detail;
    for (const std::string& message : reports.reports())
        if (detail.empty() && message != reason) detail = message;
    if (const std::string cause = systemReasonIn(detail, name); !cause.empty())
        return dialogs_.alert("Could not " + what + " " + quotedName(name) + ": " + shortened(cause) + "\n" + reason);
    alertFailure(what, name, code, 0, detail);
}

}  // namespace kestrune
