#pragma once

#include "scene/FrameTimeReceiver.h"

#include <FL/Fl_Light_Button.H>

// Placeholder until playback lands.
class RunButton : public Fl_Light_Button, public FrameTimeReceiver {
public:
    RunButton(int x, int y, int w, int h, const char* label = nullptr);
    void setFrameTime(double secondsPerFrame) override;
};
