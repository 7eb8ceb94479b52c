// Dialogs: the questions and alerts the editor puts to the user, replaceable by tests.
#pragma once

#include <functional>
#include <string>

namespace kestrune {

// What the user chose when asked about edits not yet saved.
enum class UnsavedEditsChoice { Cancel, Save, Discard };
// What the user chose when the file to be saved was changed by another program.
enum class ChangedFileChoice { Cancel, Overwrite, SaveAs };

// The questions and alerts the editor puts to the user, replaceable so that
// tests answer them; the view supplies the toolkit's own dialogs.
struct Dialogs {
    // Save, discard or cancel, given the question.
    std::function<UnsavedEditsChoice(const std::string& question)> askAboutUnsavedEdits;
    // True to replace the existing file the question names.
    std::function<bool(const std::string& question)> confirmReplace;
    // Tells about a failure; the user only acknowledges.
    std::function<void(const std::string& message)> alert;
    // Overwrite, save under another name or cancel, given the question; when
    // not given, the file is overwritten.
    std::function<ChangedFileChoice(const std::string& question)> askAboutChangedFile;
    // True to rewrite in place a file whose folder takes no new file, given
    // the question that names the backup of its old text; when not given,
    // the save is tried as usual (and fails).
    std::function<bool(const std::string& question)> confirmRewriteInPlace = nullptr;
    // True to load again the file another program changed, given the
    // question; when not given, the clip stays as it is.
    std::function<bool(const std::string& question)> askToReload = nullptr;
    // Tells something the user needs to know; nothing to choose.
    std::function<void(const std::string& message)> tell = nullptr;
};

}  // namespace kestrune
