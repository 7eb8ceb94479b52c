/*
 * Shortens a path to its last part for display.
 */
#include "scene/DisplayName.h"

#include <filesystem>

std::string displayName(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    // A path such as "clips/" has an empty last part and is shown whole.
    return name.empty() ? path : name;
}

std::string quotedName(const std::string& path) { return "\"" + displayName(path) + "\""; }
