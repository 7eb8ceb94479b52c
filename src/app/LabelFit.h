// Fits widget labels that the machine's fonts would cut, keeping each widget's top-left corner.
#pragma once

class Fl_Light_Button;
class Fl_Widget;

namespace kestrune {

// Makes labels fit where the window's fonts would cut them, keeping every
// widget's top-left corner. Fonts differ between machines, so the sizes are
// measured, not assumed.

// Widens a light button whose label does not fit beside its light; groups
// around it widen too where it would leave them.
void widenToFitLabel(Fl_Light_Button& button);

// Shrinks the font of a label drawn left of its widget until it fits between
// the left edge of the widget's group and the widget.
void fitLabelBesideWidget(Fl_Widget& widget);

}  // namespace kestrune
