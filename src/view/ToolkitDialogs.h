// toolkitDialogs(): the Dialogs that FLTK's own message boxes answer.
#pragma once

#include "document/Dialogs.h"

namespace kestrune {

// The questions and alerts shown in the toolkit's own dialogs.
Dialogs toolkitDialogs();

}  // namespace kestrune
