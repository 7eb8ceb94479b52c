// The scene view's Load, Save and Save As commands, fitting the path and scene to the loaded clip.
#include "view/GSceneWindow.h"

#include "view/FrameTimeReceiver.h"

#include <FL/Fl_Value_Output.H>
#include <FL/Fl_Value_Slider.H>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace kestrune {

namespace {
const char* const kChooserMessage = "Pick a BVH File";
const char* const kSaveAsMessage = "Save BVH File As";
const char* const kSaveRangeMessage = "Save Marked Range As";
const char* const kChooserPattern = "{*.bvh}";
const char* const kChooserStart = ".";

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
}  // namespace

void GSceneWindow::readBVHFile() {
    cancelDrag();
    if (!document_.settleUnsavedEdits("loading another clip")) return;
    const char* chosen = fileChooser_(kChooserMessage, kChooserPattern, kChooserStart);
    if (chosen) loadBVHFile(chosen);
}

void GSceneWindow::loadBVHFile(const std::string& path) {
    if (!document_.load(path)) return;
    fitControlsToClip();
    if (document_.hasFrames()) fitCamerasToClip();
    damage(1);
}

void GSceneWindow::fitControlsToClip() {
    const BVHFigure& figure = document_.figure();
    const int frames = figure.numFrames;
    const double frameTime = figure.frameTime;
    // A clip without a usable frame time keeps the playback period as it was.
    if (frameTime > 0 && std::isnormal(frameTime)) {
        if (runButton) runButton->setFrameTime(frameTime);
        if (frameRateSlider) showFrameRate(*frameRateSlider, 1.0 / frameTime);
    }
    if (frameSlider) {
        frameSlider->maximum(std::max(frames - 1, 0));
        frameSlider->value(document_.currentFrame());
        frameSlider->redraw();
    }
    if (frameCountOutput) frameCountOutput->value(frames);
}

// The cameras' sizes follow the document's new layout.
void GSceneWindow::fitCamerasToClip() {
    sceneCentre_ = Vector3(0, document_.sceneSize() / 2, 0);
    rotationCamera_.setCentre(sceneCentre_.x, sceneCentre_.y, sceneCentre_.z);
    scaleCameras();
    fitFreeCamera();
}

void GSceneWindow::saveBVHFile() {
    if (!document_.save()) saveBVHFileAs();
}

void GSceneWindow::reloadIfChangedOnDisk() {
    if (!document_.offerReloadOfChangedFile()) return;
    cancelDrag();
    const std::string path = document_.figure().fileName;  // the load replaces the figure's name
    loadBVHFile(path);
}

// A name typed without an extension is a BVH file's; a folder stays a folder.
void GSceneWindow::saveBVHFileAs() {
    const char* chosen = fileChooser_(kSaveAsMessage, kChooserPattern, kChooserStart);
    if (!chosen) return;
    std::filesystem::path path(chosen);
    std::error_code error;
    if (!path.has_extension() && !path.filename().empty() && !std::filesystem::is_directory(path, error))
        path += ".bvh";
    document_.saveAs(path.string());
}

void GSceneWindow::saveBVHRangeAs() {
    const char* chosen = fileChooser_(kSaveRangeMessage, kChooserPattern, kChooserStart);
    if (chosen) document_.saveRangeAs(chosen);
}

}  // namespace kestrune
