// The typed placement of the selected point and the typed turn and scale of the whole path.
#include "app/PathToolsBar.h"

#include "view/GSceneWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Float_Input.H>
#include <FL/fl_ask.H>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace kestrune {

namespace {
constexpr double kRefreshSeconds = 0.1;
const char* const kAxes[] = {"x", "y", "z"};

// The whole text as a finite number.
std::optional<double> numberIn(const char* text) {
    // An empty text leaves end at its start and "1.5x" leaves it at the x, so both are refused.
    // "1e999" overflows to infinity and fails the finite check.
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Rounds to four decimals: 1.23456 becomes "1.2346". The result is also compared with a field's
// text to tell whether the user changed it.
std::string shown(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

Fl_Float_Input* typedField(int x, int y, int w, int h, const char* label, const char* tooltip) {
    auto* input = new Fl_Float_Input(x, y, w, h, label);
    // Enter runs the callback even when the text is unchanged; merely leaving the field applies
    // nothing.
    input->when(FL_WHEN_ENTER_KEY_ALWAYS);
    input->tooltip(tooltip);
    return input;
}
}  // namespace

// Widgets made before end() become children of this group, which deletes them. The view is held by
// reference and must outlive the bar.
PathToolsBar::PathToolsBar(int x, int y, int w, int h, GSceneWindow& view) : Fl_Group(x, y, w, h), view_(view) {
    box(FL_DOWN_FRAME);
    for (int i = 0; i < 3; ++i) {
        pointInputs[i] = typedField(x + 25 + 100 * i, y + 3, 75, h - 6, kAxes[i],
                                    "The selected point's place: type a number and press Enter");
        pointInputs[i]->callback(pointTyped, this);
    }
    turnInput = typedField(x + 380, y + 3, 60, h - 6, "Turn (deg)", "Turns the whole path about the pivot; Enter turns it");
    turnInput->value("0");
    turnInput->callback(transformAsked, this);
    scaleInput = typedField(x + 495, y + 3, 60, h - 6, "Scale", "Scales the whole path about the pivot; Enter scales it");
    scaleInput->value("1");
    scaleInput->callback(transformAsked, this);
    pivotChoice = new Fl_Choice(x + 605, y + 3, 115, h - 6, "about");
    pivotChoice->add("First point|Last point|Centre");
    pivotChoice->value(2);
    pivotChoice->tooltip("The point that a turn or scale of the whole path (typed, or an Alt+Shift drag) keeps in place");
    pivotChoice->callback(pivotChosen, this);
    applyButton = new Fl_Button(x + 725, y + 3, 120, h - 6, "Turn && Scale");
    applyButton->callback(transformAsked, this);
    end();
    // Children keep their sizes when the bar is resized.
    resizable(nullptr);
    showSelectedPoint();
    Fl::add_timeout(kRefreshSeconds, tick, this);
}

// The pending timeout holds this pointer, so it must go before the object does.
PathToolsBar::~PathToolsBar() { Fl::remove_timeout(tick, this); }

void PathToolsBar::tick(void* data) {
    static_cast<PathToolsBar*>(data)->showSelectedPoint();
    // A timeout fires once, so each tick has to schedule the next.
    Fl::repeat_timeout(kRefreshSeconds, tick, data);
}

bool PathToolsBar::typing() const {
    for (const Fl_Float_Input* input : pointInputs)
        if (Fl::focus() == input) return true;
    return false;
}

void PathToolsBar::showSelectedPoint() {
    // Without this, the next tick would overwrite half-typed text. It also freezes shownName_, so
    // Enter places the point that was shown when typing began, even if the selection has changed
    // since.
    if (typing()) return;
    const std::vector<int> names = view_.document().selectedPointNames();
    const ControlPoint* point = nullptr;
    if (names.size() == 1)
        for (const ControlPoint& p : view_.document().controlPoints())
            if (p.getName() == names.front()) point = &p;
    // Zero stands for no point shown, and placePoint refuses it.
    shownName_ = point ? point->getName() : 0;
    const double values[3] = {point ? point->getX() : 0, point ? point->getY() : 0, point ? point->getZ() : 0};
    for (int i = 0; i < 3; ++i) {
        shownTexts_[i] = point ? shown(values[i]) : "";
        // Setting only a differing text spares the field needless updates on every tick.
        if (shownTexts_[i] != pointInputs[i]->value()) pointInputs[i]->value(shownTexts_[i].c_str());
        if (point) pointInputs[i]->activate(); else pointInputs[i]->deactivate();
    }
}

void PathToolsBar::pointTyped(Fl_Widget*, void* data) { static_cast<PathToolsBar*>(data)->placePoint(); }

void PathToolsBar::transformAsked(Fl_Widget*, void* data) { static_cast<PathToolsBar*>(data)->transformPath(); }

void PathToolsBar::pivotChosen(Fl_Widget*, void* data) {
    auto* bar = static_cast<PathToolsBar*>(data);
    // Same order as the menu entries, as the choice's index picks from it. With nothing chosen the
    // index is -1, which the clamp turns into the first entry.
    const PathPivot pivots[] = {PathPivot::First, PathPivot::Last, PathPivot::Centre};
    bar->view_.document().setPathPivot(pivots[std::clamp(bar->pivotChoice->value(), 0, 2)]);
}

// A field left as shown keeps the point's own value, not its rounded text.
void PathToolsBar::placePoint() {
    Document& document = view_.document();
    // Looked up again by name, because the point may have gone since it was shown.
    const ControlPoint* point = nullptr;
    for (const ControlPoint& p : document.controlPoints())
        if (shownName_ != 0 && p.getName() == shownName_) point = &p;
    bool placed = false;
    if (point) {
        double values[3] = {point->getX(), point->getY(), point->getZ()};
        bool readable = true;
        for (int i = 0; i < 3; ++i) {
            // With x at 1.23456 shown as "1.2346" and only y retyped, x stays 1.23456.
            if (shownTexts_[i] == pointInputs[i]->value()) continue;
            const std::optional<double> typed = numberIn(pointInputs[i]->value());
            // One unreadable field rejects the whole placement, so no point moves by only some of
            // its typed coordinates.
            readable = readable && typed.has_value();
            if (typed) values[i] = *typed;
        }
        placed = readable && document.placeControlPoint(shownName_, Vector3(values[0], values[1], values[2]));
    }
    if (!placed) fl_beep();
    // Taking the focus off the field ends typing(), so the refresh below can run. After a refused
    // entry it puts the point's real values back.
    Fl::focus(window());
    showSelectedPoint();
    view_.redraw();
}

// Enter in either field or the button applies both values together. A refused entry leaves the
// texts in place to be corrected.
void PathToolsBar::transformPath() {
    const std::optional<double> degrees = numberIn(turnInput->value());
    const std::optional<double> factor = numberIn(scaleInput->value());
    Document& document = view_.document();
    const bool done = degrees && factor && *factor > 0 &&
                      document.transformPath({Vector3(), *degrees, *factor, document.pathPivot()});
    if (!done) {
        fl_beep();
        return;
    }
    // Back to the neutral values, so that after a turn of 90 another Enter doesn't turn the path
    // by 90 again.
    turnInput->value("0");
    scaleInput->value("1");
    view_.redraw();
}

}  // namespace kestrune
