// Runs the program with its standard output on a pseudo-terminal, as a
// player's terminal would hold it (raw, so that the bytes arrive as the
// program wrote them), its standard error on a pipe, and the given locale.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace varnel_test {

struct TerminalRun {
    std::string out;  // what the terminal received
    std::string err;
    // Stays -1 when the terminal or pipe could not be set up, and is -1 again when a signal ended
    // the child; 126 and 127 come from a failed chdir or execv.
    int status = -1;
};

inline TerminalRun run_on_terminal(const std::string& binary, const std::vector<std::string>& args,
                                   const std::string& directory, const std::string& lang)
{
    TerminalRun r;
    int master = -1;
    int slave = -1;
    int err_pipe[2];
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || pipe(err_pipe) != 0)
        return r;
    // Raw mode is set before the fork, so not even the first output has "\n" turned into "\r\n".
    termios raw;
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    const pid_t pid = fork();
    if (pid == 0) {
        // An empty directory fails here too, giving status 126.
        if (chdir(directory.c_str()) != 0)
            _exit(126);
        dup2(slave, STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        close(master);
        close(slave);
        close(err_pipe[0]);
        close(err_pipe[1]);
        // LC_ALL and LC_CTYPE take precedence over LANG, so either one, if inherited, would hide
        // the given locale.
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
        setenv("LANG", lang.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // The parent must drop its own copies of the writing ends, or the reads below would never see
    // the end of output.
    close(slave);
    close(err_pipe[1]);
    int fds[2] = {master, err_pipe[0]};
    std::string* sinks[2] = {&r.out, &r.err};
    while (fds[0] >= 0 || fds[1] >= 0) {
        pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
        // The 240 seconds limit one silent wait, not the whole run: each chunk of output starts
        // them afresh.
        if (poll(p, 2, 240000) <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        for (int k = 0; k < 2; k++) {
            if (fds[k] < 0 || !(p[k].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[65536];
            const ssize_t n = read(fds[k], buf, sizeof buf);
            if (n > 0) {
                // On Linux a master whose slave side is fully closed reads as -1 with EIO rather
                // than 0, so both count as the end. The -1 stored then makes poll skip that entry.
                sinks[k]->append(buf, size_t(n));
            } else {
                close(fds[k]);
                fds[k] = -1;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace varnel_test
