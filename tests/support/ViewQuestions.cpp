// Gives every scene view a test makes answers that come at once: a chooser that
// cancels, Cancel to the unsaved-edits question, no to replacing a file,
// rewriting one in place or loading a changed one again, and alerts and
// messages kept (and printed) instead of shown. A test that wants other answers
// sets them on its view; none waits on a modal window.
#include "ViewQuestions.h"

#include "view/GSceneWindow.h"

#include <iostream>

namespace kestrune {

std::vector<std::string>& unansweredAlerts() {
    static std::vector<std::string> alerts;
    return alerts;
}

namespace {
const bool answersSet = [] {
    Dialogs dialogs;
    dialogs.askAboutUnsavedEdits = [](const std::string&) { return UnsavedEditsChoice::Cancel; };
    dialogs.confirmReplace = [](const std::string&) { return false; };
    dialogs.confirmRewriteInPlace = [](const std::string&) { return false; };
    dialogs.askToReload = [](const std::string&) { return false; };
    dialogs.alert = [](const std::string& message) {
        std::cerr << "alert in a test: " << message << '\n';
        unansweredAlerts().push_back(message);
    };
    dialogs.tell = dialogs.alert;
    GSceneWindow::setStartingQuestions([](const char*, const char*, const char*) -> const char* { return nullptr; },
                                       std::move(dialogs));
    return true;
}();
}  // namespace

}  // namespace kestrune
