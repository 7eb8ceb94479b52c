// FLTK's own unsaved-edits question, replace confirmation, failure alert and file questions.
#include "view/ToolkitDialogs.h"

#include <FL/fl_ask.H>

namespace kestrune {

namespace {
// The toolkit's dialogs take a printf format: the text goes in as an argument.
// The button the user pressed: 0 for the first (also Escape), 1 or 2.
int chooseWithToolkit(const char* title, const std::string& question, const char* first, const char* second,
                      const char* third = nullptr) {
    // FLTK uses this title for the next dialog only, so it is set right before each box opens.
    fl_message_title(title);
    return fl_choice("%s", first, second, third, question.c_str());
}

UnsavedEditsChoice askWithToolkit(const std::string& question) {
    switch (chooseWithToolkit("Unsaved Edits", question, "Cancel", "&Save", "&Discard")) {
    case 1:
        return UnsavedEditsChoice::Save;
    case 2:
        return UnsavedEditsChoice::Discard;
    // Button 0 lands here, so Escape answers Cancel just as the first button does, and nothing is
    // saved or discarded.
    default:
        return UnsavedEditsChoice::Cancel;
    }
}

bool confirmWithToolkit(const std::string& question) {
    // Only the second button, numbered 1, means yes; Cancel and Escape give 0 and so false.
    return chooseWithToolkit("Replace File", question, "Cancel", "&Replace") == 1;
}

ChangedFileChoice askAboutChangeWithToolkit(const std::string& question) {
    switch (chooseWithToolkit("File Changed on Disk", question, "Cancel", "&Overwrite", "Save &As...")) {
    case 1:
        return ChangedFileChoice::Overwrite;
    case 2:
        return ChangedFileChoice::SaveAs;
    default:
        return ChangedFileChoice::Cancel;
    }
}

bool confirmRewriteWithToolkit(const std::string& question) {
    return chooseWithToolkit("Folder Takes No New File", question, "Cancel", "&Rewrite in Place") == 1;
}

bool askToReloadWithToolkit(const std::string& question) {
    // The first button is an answer of its own here: Keep This Clip and Escape both give 0, hence
    // false and no reload.
    return chooseWithToolkit("File Changed on Disk", question, "Keep This Clip", "&Load Again") == 1;
}

void tellWithToolkit(const std::string& message) {
    fl_message_title("File Changed on Disk");
    fl_message("%s", message.c_str());
}

void alertWithToolkit(const std::string& message) {
    fl_message_title("Error");
    fl_alert("%s", message.c_str());
}
}  // namespace

Dialogs toolkitDialogs() {
    // The order is that of the fields of Dialogs. The three functions returning bool share one
    // signature and the two returning void another, so a swap among them would still compile and
    // put up the wrong box.
    return {askWithToolkit, confirmWithToolkit, alertWithToolkit, askAboutChangeWithToolkit,
            confirmRewriteWithToolkit, askToReloadWithToolkit, tellWithToolkit};
}

}  // namespace kestrune
