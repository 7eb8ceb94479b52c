#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// While it exists, everything written to std::cout still reaches the console
// unchanged, and the lines that begin a warning ("** Warning") are kept.
class WarningCollector {
public:
    WarningCollector();
    ~WarningCollector();
    WarningCollector(const WarningCollector&) = delete;
    WarningCollector& operator=(const WarningCollector&) = delete;

    // Each distinct warning once, in the order first seen, with the number
    // of times it came when more than once.
    std::vector<std::string> summary() const;

private:
    class Tee;
    std::unique_ptr<Tee> tee_;
};
