// Runs part of a test as a user whom file permissions bind, also when the tests run as the superuser.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

namespace kestrune {

// Runs body where permissions bind: in this process when it is not the
// superuser's; else in a child process that became the user nobody (65534),
// after the given folders and everything in them were handed to that user.
// A failure inside body fails the calling test.
void runWherePermissionsBind(const std::vector<std::filesystem::path>& folders, const std::function<void()>& body);

}  // namespace kestrune
