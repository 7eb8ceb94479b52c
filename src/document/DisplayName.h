// displayName() and quotedName(): a file's name as titles, dialogs and messages show it.
#pragma once

#include <string>

namespace kestrune {

// The last part of a file's path, as titles and dialogs show it.
std::string displayName(const std::string& path);
// The same in double quotes, for messages.
std::string quotedName(const std::string& path);

}  // namespace kestrune
