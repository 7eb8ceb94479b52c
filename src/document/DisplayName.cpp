// Takes the last part of a path, plain and quoted, for titles and messages.
#include "document/DisplayName.h"

#include <filesystem>

namespace kestrune {

std::string displayName(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? path : name;
}

std::string quotedName(const std::string& path) { return "\"" + displayName(path) + "\""; }

}  // namespace kestrune
