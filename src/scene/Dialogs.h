#pragma once

#include <functional>
#include <string>

// What the user chose when asked about edits not yet saved.
enum class UnsavedEditsChoice { Cancel, Save, Discard };

// The questions and alerts the editor puts to the user, replaceable so that
// tests answer them. toolkitDialogs() shows the toolkit's own dialogs.
struct Dialogs {
    // Save, discard or cancel, given the question.
    std::function<UnsavedEditsChoice(const std::string& question)> askAboutUnsavedEdits;
    // True to replace the existing file the question names.
    std::function<bool(const std::string& question)> confirmReplace;
    // Tells about a failure; the user only acknowledges.
    std::function<void(const std::string& message)> alert;
};

Dialogs toolkitDialogs();
