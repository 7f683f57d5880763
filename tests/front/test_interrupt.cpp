// Ctrl-C on a real search: the report of the best plan so far, status 130.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/program_under_test.h"

namespace {

struct Child {
    pid_t pid;
    int out;  // read end of the child's standard output
};

Child start_search()
{
    const char* program = varnel_test::program_under_test().c_str();
    int pipe_fds[2];
    EXPECT_EQ(pipe(pipe_fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fds[1], STDOUT_FILENO);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        execl(program, program, "-c", VARNEL_SOURCE_DIR "/examples/VarnelC.cfg", "ga_generation",
              "100000000", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_fds[1]);
    return {pid, pipe_fds[0]};
}

// Reads until the text contains what we wait for, or the output ends.
bool read_until(int fd, std::string& text, const std::string& wanted)
{
    char buf[4096];
    while (text.find(wanted) == std::string::npos) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            return false;
        text.append(buf, size_t(n));
    }
    return true;
}

} // namespace

TEST(Interrupt, CtrlCPrintsTheBestPlanSoFarAndExits130)
{
    Child child = start_search();
    std::string out;
    ASSERT_TRUE(read_until(child.out, out, "update score"));
    kill(child.pid, SIGINT);
    read_until(child.out, out, "\x01");  // everything up to the end of the output
    close(child.out);
    int status = 0;
    waitpid(child.pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    const size_t separator = out.find("---------------------------------------------\n\n");
    ASSERT_NE(separator, std::string::npos);
    EXPECT_NE(out.find("Lv     = 100\n", separator), std::string::npos);
    EXPECT_NE(out.find("] score = ", separator), std::string::npos);
    EXPECT_EQ(out.back(), '\n');
}
