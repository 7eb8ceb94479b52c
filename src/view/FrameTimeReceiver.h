// FrameTimeReceiver: the playback button as the scene view sees it, taking a clip's frame time.
#pragma once

namespace kestrune {

// What the scene view needs from the playback button: after a load it hands
// over the clip's seconds per frame. The application shell's RunButton
// implements it, so the scene library does not depend on the shell.
class FrameTimeReceiver {
public:
    virtual ~FrameTimeReceiver() = default;
    virtual void setFrameTime(double secondsPerFrame) = 0;
};

}  // namespace kestrune
