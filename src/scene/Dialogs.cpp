/*
 * Asks and alerts through FLTK's modal dialogs, handed out as the three callbacks of a Dialogs.
 */
#include "scene/Dialogs.h"

#include <FL/fl_ask.H>

namespace {
// The toolkit's dialogs take a printf format: the text goes in as an argument.
UnsavedEditsChoice askWithToolkit(const std::string& question) {
    fl_message_title("Unsaved Edits");
    // fl_choice() returns the index of the button pressed, counted from 0 for Cancel; Escape also
    // gives 0, so dismissing the question loses no edits.
    switch (fl_choice("%s", "Cancel", "&Save", "&Discard", question.c_str())) {
    case 1:
        return UnsavedEditsChoice::Save;
    case 2:
        return UnsavedEditsChoice::Discard;
    default:
        return UnsavedEditsChoice::Cancel;
    }
}

bool confirmWithToolkit(const std::string& question) {
    fl_message_title("Replace File");
    // The null label leaves out a third button.
    return fl_choice("%s", "Cancel", "&Replace", nullptr, question.c_str()) == 1;
}

void alertWithToolkit(const std::string& message) {
    fl_message_title("Error");
    fl_alert("%s", message.c_str());
}
}  // namespace

Dialogs toolkitDialogs() { return {askWithToolkit, confirmWithToolkit, alertWithToolkit}; }
