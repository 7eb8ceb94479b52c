// Measuring labels and widening buttons and groups, or shrinking fonts, until they fit.
#include "app/LabelFit.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Light_Button.H>
#include <FL/fl_draw.H>

namespace kestrune {

namespace {
constexpr int kGroupMargin = 5;
constexpr int kSmallestLabelSize = 9;

int labelWidth(const Fl_Widget& widget) {
    int w = 0, h = 0;
    widget.measure_label(w, h);
    return w;
}

// Room the light and the box frame take, as the light button draws them.
int lightRoom(const Fl_Light_Button& button) {
    const int frame = Fl::box_dx(button.box());
    return (frame + 2) + (button.labelsize() / 2 + 1) + 2 + frame;
}

// Resizes only the group's own box; its children keep their places.
void widenGroupTo(Fl_Group& group, int right) {
    group.Fl_Widget::resize(group.x(), group.y(), right - group.x(), group.h());
    group.init_sizes();
}
}  // namespace

void widenToFitLabel(Fl_Light_Button& button) {
    fl_open_display();
    const int needed = lightRoom(button) + labelWidth(button) + 2;
    if (needed <= button.w()) return;
    button.size(needed, button.h());
    int right = button.x() + button.w();
    for (Fl_Group* group = button.parent(); group && group->parent(); group = group->parent()) {
        if (right + kGroupMargin <= group->x() + group->w()) break;
        widenGroupTo(*group, right + kGroupMargin);
        right = group->x() + group->w();
    }
}

void fitLabelBesideWidget(Fl_Widget& widget) {
    fl_open_display();
    const Fl_Group* group = widget.parent();
    if (!group) return;
    // The group draws the label right-aligned between its own left edge and
    // three pixels before the widget; keep it clear of the group's frame.
    const int room = widget.x() - 3 - group->x() - Fl::box_dx(group->box());
    while (labelWidth(widget) > room && widget.labelsize() > kSmallestLabelSize)
        widget.labelsize(widget.labelsize() - 1);
}

}  // namespace kestrune
