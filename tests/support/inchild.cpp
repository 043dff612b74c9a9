/*
 * Forks, runs the checks in the child and hands their outcome back as an exit status.
 */
#include "support/inchild.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace testsupport {

void in_child(bool as_player, const std::function<void()>& body) {
    // Output still buffered at the fork would be printed by both processes.
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group goes first, since setgid needs the root rights that setuid gives up.
        if (as_player && geteuid() == 0 && (setgid(kPlayer) != 0 || setuid(kPlayer) != 0))
            ADD_FAILURE() << "cannot give up root: " << std::strerror(errno);
        else
            body();
        // _exit does not flush stdio, so buffered failure messages would be lost.
        std::fflush(nullptr);
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child's checks failed, status " << status;
}

}  // namespace testsupport
