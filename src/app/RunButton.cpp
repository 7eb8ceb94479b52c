#include "app/RunButton.h"

RunButton::RunButton(int x, int y, int w, int h, const char* label)
    : Fl_Light_Button(x, y, w, h, label) {}

void RunButton::setFrameTime(double) {}
