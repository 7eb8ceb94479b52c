// The file chooser with its cursor after the folder, typed paths kept as typed, and its modal loop.
#include "view/ChooseFile.h"

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/filename.H>

#include <string>

namespace kestrune {

namespace {
template <class Widget>
Widget* findChild(Fl_Group& group) {
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* child = group.child(i);
        if (auto* widget = dynamic_cast<Widget*>(child)) return widget;
        if (Fl_Group* inner = child->as_group()) {
            if (Widget* widget = findChild<Widget>(*inner)) return widget;
        }
    }
    return nullptr;
}

// The chooser's own callback of the name field completes a name as it is
// typed and follows the folder it names, but when the text leaves the folder
// shown it rewrites the field and puts the cursor back where it was, so that
// the next keys land in the middle: a typed path comes out garbled. It is
// given only texts it handles well, and may only add to them.
struct NameField {
    Fl_File_Chooser* chooser = nullptr;
    Fl_File_Input* field = nullptr;
    Fl_Return_Button* okButton = nullptr;
    Fl_Callback* chooserCallback = nullptr;
    void* chooserData = nullptr;
};

NameField& nameField() {
    static NameField guarded;
    return guarded;
}

// The chooser gives the name field's text as typed: a relative one names a
// file of the folder shown, not of the program's folder, and "~" is the home
// folder, as Return takes them.
std::string inFolderShown(Fl_File_Chooser& chooser, const std::string& text) {
    if (text.starts_with('~')) {
        char expanded[FL_PATH_MAX];
        fl_filename_expand(expanded, sizeof expanded, text.c_str());
        if (expanded[0] == '/') return expanded;
    }
    if (text.empty() || text.front() == '/') return text;
    std::string folder = chooser.directory();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + text;
}

bool enterPressed() {
    const int key = Fl::event_key();
    return key == FL_Enter || key == FL_KP_Enter;
}

// An absolute path moves the list to its folder, when that exists, with the
// text and cursor left as typed. A relative path with a folder waits for
// Return: the list must stay on the folder it is read against.
bool listShowsTypedFolder(NameField& name) {
    const std::string text = name.field->value();
    const std::size_t slash = text.rfind('/');
    if (slash == std::string::npos) return true;
    if (text.front() != '/') return false;
    const std::string folder = slash == 0 ? "/" : text.substr(0, slash);
    if (folder == name.chooser->directory()) return true;
    if (!fl_filename_isdir(folder.c_str())) return false;
    const int position = name.field->position();
    const int mark = name.field->mark();
    name.chooser->directory(folder.c_str());
    name.field->value(text.c_str());
    name.field->position(position, mark);
    return folder == name.chooser->directory();
}

// What the chooser's completion did is kept only when it leaves the typed
// text in front of the cursor as it was and the list on its folder (a bare
// "..", or a folder's name, would move the list and rewrite the field).
// False when it was undone.
bool completeTypedText(Fl_Widget* widget, NameField& name) {
    const std::string typed = name.field->value();
    const std::string folder = name.chooser->directory();
    const int position = name.field->position();
    const int mark = name.field->mark();
    name.chooserCallback(widget, name.chooserData);
    if (folder == name.chooser->directory() &&
        std::string(name.field->value()).compare(0, position, typed, 0, position) == 0)
        return true;
    if (folder != name.chooser->directory()) name.chooser->directory(folder.c_str());
    name.field->value(typed.c_str());
    name.field->position(position, mark);
    return false;
}

// As the chooser does for a file it may create: OK takes any name but a
// folder's, read against the folder shown.
void enableOkForTypedName(NameField& name) {
    const std::string path = inFolderShown(*name.chooser, name.field->value());
    if (!path.empty() && !fl_filename_isdir(path.c_str())) {
        name.okButton->activate();
    } else {
        name.okButton->deactivate();
    }
}

void onNameFieldChanged(Fl_Widget* widget, void*) {
    NameField& name = nameField();
    if (enterPressed()) {
        name.chooserCallback(widget, name.chooserData);
    } else if (!listShowsTypedFolder(name) || !completeTypedText(widget, name)) {
        enableOkForTypedName(name);
    }
}

void guardNameField(Fl_File_Chooser& chooser) {
    Fl_Window* window = chooser.previewButton->window();
    Fl_File_Input* field = window ? findChild<Fl_File_Input>(*window) : nullptr;
    Fl_Return_Button* okButton = window ? findChild<Fl_Return_Button>(*window) : nullptr;
    if (!field || !okButton) return;
    nameField() = {&chooser, field, okButton, field->callback(), field->user_data()};
    field->callback(onNameFieldChanged);
}

// The chooser fills the name field with the folder's path, all of it
// selected, so that the first key typed would replace the folder.
void placeCursorAfterFolder(Fl_File_Input& field) {
    std::string text = field.value();
    if (!text.empty() && text.back() != '/' && fl_filename_isdir(text.c_str())) {
        text += '/';
        field.value(text.c_str());
    }
    field.position(field.size(), field.size());
}

}  // namespace

const char* chooseFile(const char* message, const char* pattern, const char* start) {
    static Fl_File_Chooser* chooser = nullptr;
    static std::string chosen;
    if (!chooser) {
        chooser = new Fl_File_Chooser(start, pattern, Fl_File_Chooser::CREATE, message);
        guardNameField(*chooser);
    } else {
        chooser->filter(pattern);
        chooser->label(message);
        chooser->value(start);
    }
    chooser->show();
    if (Fl_File_Input* field = nameField().field) placeCursorAfterFolder(*field);
    while (chooser->shown()) Fl::wait();
    if (chooser->count() == 0 || !chooser->value()) return nullptr;
    chosen = inFolderShown(*chooser, chooser->value());
    return chosen.c_str();
}

}  // namespace kestrune
