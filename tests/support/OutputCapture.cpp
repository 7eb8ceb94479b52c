// Redirecting a file descriptor to a temporary file and reading back what was written.
#include "OutputCapture.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace kestrune {

namespace {
// Empties the C++ stream and stdio buffers. It runs before each switch of the descriptor, so text
// still buffered lands on the side it was written for.
void flushAll() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
}
}  // namespace

OutputCapture::OutputCapture(int fd) : fd_(fd) {
    flushAll();
    char name[] = "/tmp/kestrune-capture-XXXXXX";
    file_ = mkstemp(name);
    // The open descriptor keeps the nameless file readable until close().
    unlink(name);
    saved_ = dup(fd_);
    dup2(file_, fd_);
}

OutputCapture::~OutputCapture() { stop(); }

void OutputCapture::stop() {
    if (saved_ < 0) return;
    flushAll();
    dup2(saved_, fd_);
    close(saved_);
    // Makes a second stop() return at once, as when the destructor follows text().
    saved_ = -1;
    // The duplicated descriptor shares its offset with file_, so reading must start from a rewind.
    lseek(file_, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while ((n = read(file_, buffer, sizeof buffer)) > 0) text_.append(buffer, n);
    close(file_);
}

std::string OutputCapture::text() {
    stop();
    return text_;
}

}  // namespace kestrune
