// The answers every scene view of a test program starts with: at once, no modal window.
#pragma once

#include <string>
#include <vector>

namespace kestrune {

// The alerts views showed that no test answered itself, in order.
std::vector<std::string>& unansweredAlerts();

}  // namespace kestrune
