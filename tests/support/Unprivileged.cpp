// Forks a child that gives up the superuser's rights, so that a folder's mode refuses it as it refuses a user.
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>

namespace fs = std::filesystem;

namespace kestrune {

namespace {
constexpr uid_t kNobody = 65534;

void handOver(const fs::path& folder) {
    ::lchown(folder.c_str(), kNobody, kNobody);
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        ::lchown(entry.path().c_str(), kNobody, kNobody);
}

bool becomeNobody() {
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
           ::setresuid(kNobody, kNobody, kNobody) == 0;
}
}  // namespace

void runWherePermissionsBind(const std::vector<fs::path>& folders, const std::function<void()>& body) {
    if (::geteuid() != 0) return body();
    for (const fs::path& folder : folders) handOver(folder);
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        if (!becomeNobody()) {
            std::perror("giving up the superuser's rights");
            ::_exit(2);
        }
        // Whatever happens, the child ends here: the rest of the test is the parent's.
        try {
            body();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "exception in the part run as user nobody: " << error.what();
        }
        std::cout.flush();
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the part run as user nobody failed (status " << status << "); its messages are above";
}

}  // namespace kestrune
