/*
 * Swaps the buffer of std::cout for a tee that forwards characters to the old one while assembling
 * them into lines. A finished line with the warning prefix is counted by its text, and summary()
 * formats the counts. Nested collectors must end in reverse order, since each restores the buffer
 * it found.
 */
#include "scene/WarningCollector.h"

#include <iostream>
#include <streambuf>
#include <utility>

namespace {
const std::string kWarningStart = "** Warning";
}

// Hands every character on to the console's buffer at once (so the order
// with C stdio output stays) and looks at each line as it ends.
class WarningCollector::Tee : public std::streambuf {
public:
    explicit Tee(std::streambuf* console) : console_(console) {}

    std::streambuf* console() const { return console_; }
    const std::vector<std::pair<std::string, int>>& warnings() const { return warnings_; }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        see(traits_type::to_char_type(c));
        return console_->sputc(traits_type::to_char_type(c));
    }

    std::streamsize xsputn(const char* s, std::streamsize n) override {
        for (std::streamsize i = 0; i < n; ++i) see(s[i]);
        return console_->sputn(s, n);
    }

    int sync() override { return console_->pubsync(); }

private:
    void see(char c) {
        if (c != '\n') {
            // Bounds the memory for one line; warnings that agree in their first 400 characters
            // count as the same.
            if (line_.size() < 400) line_ += c;
            return;
        }
        // Cuts the leading "** ", so "** Warning: x" is counted as "Warning: x"; text still
        // without its newline is not counted.
        if (line_.compare(0, kWarningStart.size(), kWarningStart) == 0) count(line_.substr(3));
        line_.clear();
    }

    void count(const std::string& warning) {
        for (auto& [text, times] : warnings_)
            if (text == warning) {
                ++times;
                return;
            }
        warnings_.emplace_back(warning, 1);
    }

    std::streambuf* console_;
    std::string line_;
    std::vector<std::pair<std::string, int>> warnings_;
};

WarningCollector::WarningCollector() : tee_(std::make_unique<Tee>(std::cout.rdbuf())) {
    std::cout.rdbuf(tee_.get());
}

WarningCollector::~WarningCollector() {
    // The old buffer must be back before tee_ is destroyed, or std::cout would keep a dangling
    // pointer.
    std::cout.flush();
    std::cout.rdbuf(tee_->console());
}

std::vector<std::string> WarningCollector::summary() const {
    std::vector<std::string> lines;
    for (const auto& [text, times] : tee_->warnings())
        lines.push_back(times > 1 ? text + " (" + std::to_string(times) + " times)" : text);
    return lines;
}
