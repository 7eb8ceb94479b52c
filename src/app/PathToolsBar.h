// PathToolsBar: the selected point's typed x, y, z, and the typed turn and scale of the whole path about a pivot.
#pragma once

#include <FL/Fl_Group.H>

#include <string>

class Fl_Button;
class Fl_Choice;
class Fl_Float_Input;

namespace kestrune {

class GSceneWindow;

// The bar under the status line. The selected control point's x, y and z
// are shown (when exactly one point is selected) and may be typed: Enter
// puts the point exactly there, one undoable edit. The turn in degrees and
// the scale factor, typed, turn and scale the whole path about its first
// point, its last point or its centre (the choice is also what an Alt+Shift
// drag turns about); Enter or the button applies them, one undoable edit.
class PathToolsBar : public Fl_Group {
public:
    PathToolsBar(int x, int y, int w, int h, GSceneWindow& view);
    ~PathToolsBar() override;

    // Shows the selected point's place, nothing when not exactly one point
    // is selected; a field being typed in keeps its text. A timer calls it,
    // as selecting in the view is no edit and tells no one.
    void showSelectedPoint();

    Fl_Float_Input* pointInputs[3] = {};  // x, y, z
    Fl_Float_Input* turnInput = nullptr;
    Fl_Float_Input* scaleInput = nullptr;
    Fl_Choice* pivotChoice = nullptr;
    Fl_Button* applyButton = nullptr;

private:
    static void pointTyped(Fl_Widget* widget, void* data);
    static void transformAsked(Fl_Widget* widget, void* data);
    static void pivotChosen(Fl_Widget* widget, void* data);
    static void tick(void* data);
    void placePoint();
    void transformPath();
    bool typing() const;

    GSceneWindow& view_;
    // The point shown and the texts shown for it: a field left as shown
    // keeps the point's exact value.
    int shownName_ = 0;
    std::string shownTexts_[3];
};

}  // namespace kestrune
