#pragma once

#include <string>

// The last part of a file's path, as titles and dialogs show it.
std::string displayName(const std::string& path);
// The same in double quotes, for messages.
std::string quotedName(const std::string& path);
