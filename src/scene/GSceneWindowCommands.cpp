#include "scene/GSceneWindow.h"

#include "bvh/ErrorReport.h"
#include "geometry/BoundBox.h"
#include "gltf/GlbFile.h"
#include "scene/DisplayName.h"
#include "scene/FrameTimeReceiver.h"
#include "scene/WarningCollector.h"

#include <FL/Fl_Value_Output.H>
#include <FL/Fl_Value_Slider.H>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <vector>

namespace {
const char* const kLoadPlace = "GSceneWindow::readBVHFile()";
const char* const kSavePlace = "GSceneWindow::saveBVHFile()";
const char* const kChooserMessage = "Pick a BVH File";
const char* const kSaveAsMessage = "Save BVH File As";
const char* const kChooserPattern = "{*.bvh}";
const char* const kChooserStart = ".";

// Frames 0, step, 2 step, ... below the frame count, then the last frame.
std::vector<int> pathSampleFrames(int frames, int step) {
    std::vector<int> samples;
    for (int f = 0; f < frames; f += step) samples.push_back(f);
    if (!samples.empty() && samples.back() != frames - 1) samples.push_back(frames - 1);
    return samples;
}

// A file stores its period rounded (.0083333): a rate that close to a whole
// number is shown as that number. The slider's range grows to hold it.
void showFrameRate(Fl_Value_Slider& slider, double rate) {
    const double whole = std::round(rate);
    const double shown = std::abs(rate - whole) < 0.01 ? whole : rate;
    if (shown > slider.maximum()) slider.maximum(std::ceil(shown));
    if (shown < slider.minimum()) slider.minimum(shown);
    slider.value(shown);
    slider.redraw();
}

// A detail fit for one line of a dialog.
std::string shortened(const std::string& text) {
    constexpr std::size_t kMaxLength = 160;
    return text.size() <= kMaxLength ? text : text.substr(0, kMaxLength - 3) + "...";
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

void GSceneWindow::readBVHFile() {
    if (!settleUnsavedEdits("loading another clip")) return;
    const char* chosen = fileChooser(kChooserMessage, kChooserPattern, kChooserStart);
    if (chosen) loadBVHFile(chosen);
}

void GSceneWindow::loadBVHFile(const std::string& path) {
    // Read into a figure of its own so that a failed read loses nothing.
    BVHFigure loaded;
    ReportRecorder reports;
    std::vector<std::string> warnings;
    int code = 0;
    try {
        WarningCollector collector;
        code = loaded.readFile(path);
        warnings = collector.summary();
    } catch (...) {
        reportError(kLoadPlace, "Hardcore failure when reading in file.");
        alertFailure("load", path, 1, reports);
        return;
    }
    if (code != 0) {
        reportErrorCode(kLoadPlace, code);
        alertFailure("load", path, code, reports);
        return;
    }
    figure.adoptMotion(std::move(loaded));
    loadWarnings = std::move(warnings);
    pathEdit.forgetFootPlants();

    fitControlsToClip();
    if (figure.root) {
        rebuildPath();
        rescaleScene();
    }
    history->startClip(numControlPoints);
    editChanged();
    damage(1);
}

void GSceneWindow::fitControlsToClip() {
    const int frames = figure.numFrames;
    const double frameTime = figure.frameTime;
    // A clip without a usable frame time keeps the playback period as it was.
    if (frameTime > 0 && std::isnormal(frameTime)) {
        if (runButton) runButton->setFrameTime(frameTime);
        if (frameRateSlider) showFrameRate(*frameRateSlider, 1.0 / frameTime);
    }
    if (frameSlider) {
        frameSlider->maximum(std::max(frames - 1, 0));
        frameSlider->value(0);
        frameSlider->redraw();
    }
    if (frameCountOutput) frameCountOutput->value(frames);
}

void GSceneWindow::rebuildPath() {
    clearControlPoints();
    const int frames = figure.numFrames;
    const int step = std::max(frames / std::max(numControlPoints - 1, 1), 1);
    for (const Vector3& p : rootSamples(figure, pathSampleFrames(frames, step)))
        addControlPoint(p);
    pathEdit.frameSpacing = step;
    std::cout << "Finish inserting into Path" << std::endl;
    pathEdit.storeFigureOffsets();
    pathEdit.applyToFigure();
}

void GSceneWindow::rescaleScene() {
    // The pose is measured on the processor: no OpenGL context is needed.
    if (figure.numFrames <= 0) return;
    BoundBox box;
    figure.computeBoundBox(0, &box);
    const double height = box.maxY() - box.minY();
    // A flat or non-finite pose keeps the previous size: the projection's
    // near plane and the marker sizes scale with it.
    if (std::isfinite(height) && height > 0) sceneSize = height;
    sceneCentre = Vector3(0, sceneSize / 2, 0);
    rotationCamera.setCentre(sceneCentre.x, sceneCentre.y, sceneCentre.z);
    applyUnitScale(unitScaleFor(sceneSize));
    fitFreeCamera();
}

void GSceneWindow::clearControlPoints() {
    pathEdit.clear();
    while (controlPoints.size() > 1) controlPoints.pop_back();
    nextPointName = 3;
}

void GSceneWindow::addControlPoint(const Vector3& position) {
    appendPoint(ControlPoint(ControlPoint::PathPoint, position.x, position.y, position.z,
                             sceneSize / 12, nextPointName));
    ++nextPointName;
}

void GSceneWindow::appendPoint(const ControlPoint& point) {
    controlPoints.push_back(point);
    pathEdit.addPoint(controlPoints.back());
}

void GSceneWindow::saveBVHFile() {
    ReportRecorder reports;
    RootSamples before = history->samplesBeforeSave();
    const int code = figure.writeFile();
    if (code != 0) {
        reportErrorCode(kSavePlace, code);
        alertFailure("save", figure.fileName, code, reports);
        return;
    }
    finishSave(figure.fileName, std::move(before));
}

void GSceneWindow::saveBVHFileAs() {
    const char* chosen = fileChooser(kSaveAsMessage, kChooserPattern, kChooserStart);
    if (!chosen) return;
    const std::string path = chosen;
    std::error_code error;
    if (std::filesystem::exists(path, error) &&
        !dialogs.confirmReplace(quotedName(path) + " already exists.\nDo you want to replace it?"))
        return;
    ReportRecorder reports;
    // glTF holds the figure as drawn; the motion and its edits stay as they are, unsaved.
    const bool gltf = hasGlbExtension(path);
    RootSamples before = gltf ? RootSamples{} : history->samplesBeforeSave();
    const int code = gltf ? writeGlbFile(figure, path) : figure.writeFile(path);
    if (code != 0) {
        reportErrorCode(kSavePlace, code);
        alertFailure("save", path, code, reports);
        return;
    }
    if (gltf) {
        std::cout << "Writing to Filename: " << path << " was successful!" << std::endl;
        return;
    }
    finishSave(path, std::move(before));
}

// The written motion becomes the path's new reference.
void GSceneWindow::finishSave(const std::string& writtenName, RootSamples before) {
    std::cout << "Writing to Filename: " << writtenName << " was successful!" << std::endl;
    pathEdit.rebaseFootPlants();
    pathEdit.storeFigureOffsets();
    pathEdit.applyToFigure();
    history->markSaved(std::move(before));
    editChanged();
}

// One or two plain lines: what failed with the table's reason (and the file
// line), then the most telling detail reported on the way, if any.
void GSceneWindow::alertFailure(const std::string& what, const std::string& name, int code,
                                const ReportRecorder& reports) {
    const std::string reason = errorMessage(code);
    int line = 0;
    std::string detail;
    for (const ReportRecorder::Report& report : reports.reports()) {
        if (report.line > 0 && line == 0) line = report.line;
        if (detail.empty() && report.message != reason) detail = report.message;
    }
    std::string message = "Could not " + what + " " + quotedName(name) + ": " + reason;
    if (line > 0) message += " (line " + std::to_string(line) + ")";
    if (!detail.empty()) message += "\n" + shortened(detail);
    dialogs.alert(message);
}
