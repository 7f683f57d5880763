// Ctrl-C on a real search: the report of the best plan so far, status 130.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/StopSignals.h"
#include "support/program.h"
#include "support/program_under_test.h"

namespace {

struct Child {
    pid_t pid;
    int out;  // read end of the child's standard output
};

// A search that runs until it is stopped, with standard output (and
// standard error, when `err` is given) to pipes.
Child start_search(const std::vector<std::string>& more = {}, int* err = nullptr)
{
    const std::string& program = varnel_test::program_under_test();
    std::vector<std::string> args = {program, "-c", VARNEL_SOURCE_DIR "/examples/VarnelC.cfg", "ga_generation",
                                     "100000000"};
    args.insert(args.end(), more.begin(), more.end());
    int pipe_fds[2];
    int err_fds[2];
    EXPECT_EQ(pipe(pipe_fds), 0);
    EXPECT_EQ(pipe(err_fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fds[1], STDOUT_FILENO);
        if (err)
            dup2(err_fds[1], STDERR_FILENO);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        close(err_fds[0]);
        close(err_fds[1]);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    close(err_fds[1]);
    if (err)
        *err = err_fds[0];
    else
        close(err_fds[0]);
    return {pid, pipe_fds[0]};
}

// Reads until the text contains what we wait for, or the output ends, or
// a minute passes without output.
bool read_until(int fd, std::string& text, const std::string& wanted)
{
    char buf[4096];
    while (text.find(wanted) == std::string::npos) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 60000) <= 0)
            return false;
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            return false;
        text.append(buf, size_t(n));
    }
    return true;
}

// The child's end within a minute: its wait status, or -1 (then it is killed).
int wait_for(pid_t pid)
{
    int status = 0;
    for (int tries = 0; tries < 600; tries++) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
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

// A player who presses Ctrl-C twice (or a script that signals twice) still
// gets the report and the exports, from a search on two threads.  The JSON
// export goes into a pipe that is read only after the second request, so
// that the run is still writing when that request comes.
TEST(Interrupt, TwoStopsBackToBackStillGiveTheReportAndTheExports)
{
    varnel_test::ScratchDirectory scratch("varnel-two-stops");
    const std::string fifo = (scratch.path() / "plan.json").string();
    const std::string log = (scratch.path() / "plan.txt").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Child child = start_search({"ga_threads", "2", "export_varnel", log, "export_json", fifo});
    std::string out;
    ASSERT_TRUE(read_until(child.out, out, "update score"));
    kill(child.pid, SIGINT);
    ASSERT_TRUE(read_until(child.out, out, "] score = "));
    kill(child.pid, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int json = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(json, 0);
    std::string document;
    read_until(json, document, "\x01");
    close(json);
    read_until(child.out, out, "\x01");
    close(child.out);
    const int status = wait_for(child.pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 130);
    const size_t separator = out.find("---------------------------------------------\n\n");
    ASSERT_NE(separator, std::string::npos);
    EXPECT_EQ(varnel_test::read_file(log), out.substr(separator + 47, out.size() - separator - 48));
    EXPECT_NE(document.find("\"stopped_by\": \"interrupt\""), std::string::npos);
    EXPECT_EQ(document.back(), '\n');
}

// A request well after the first ends the program at once and says that
// nothing more is saved: here the run waits to write its export into a
// pipe nobody reads.
TEST(Interrupt, ALaterStopEndsAtOnceSayingNothingMoreIsSaved)
{
    varnel_test::ScratchDirectory scratch("varnel-later-stop");
    const std::string fifo = (scratch.path() / "plan.json").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int err = -1;
    Child child = start_search({"export_json", fifo}, &err);
    std::string out;
    ASSERT_TRUE(read_until(child.out, out, "update score"));
    kill(child.pid, SIGINT);
    ASSERT_TRUE(read_until(child.out, out, "] score = "));
    std::this_thread::sleep_for(std::chrono::milliseconds(STOP_REPEAT_MS + 500));
    kill(child.pid, SIGINT);
    const int status = wait_for(child.pid);
    std::string said;
    read_until(err, said, "\x01");
    close(err);
    close(child.out);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_NE(said.find("error : 中断の要求が重ねて届いたため、すぐに終了します。書き終えていないレポートとエクスポートは保存されません\n"),
              std::string::npos)
        << said;
}
