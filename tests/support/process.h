// Runs the program as a child process the way a player's shell or a script
// would: arguments, a working directory, standard output to a pipe, a file
// or closed, limits on memory or file size, and a signal sent once the
// output shows a given text.  A generous timeout guards against a hang
// (the child is killed and the result says so); no test asserts on time.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace varnel_test {

struct ProcessOptions {
    std::vector<std::string> args;    // after the program name
    std::string directory;            // working directory; empty = the test's
    std::string stdout_path;          // standard output into this file instead of a pipe
    bool close_stdout = false;        // start with standard output closed
    long address_space_mb = 0;        // RLIMIT_AS; 0 = none
    long data_mb = 0;                 // RLIMIT_DATA (private writable mappings, heap and stacks); 0 = none
    long stack_mb = 0;                // RLIMIT_STACK, also the stack of every thread the child makes; 0 = as is
    long file_size_bytes = -1;        // RLIMIT_FSIZE (SIGXFSZ ignored); -1 = none
    std::string when_seen;            // once this shows on standard output:
    int signal = 0;                   //   send this signal (0 = none)
    bool close_reader = false;        //   and/or close the output pipe, as `| head` does
    int timeout_seconds = 240;
};

struct ProcessResult {
    std::string out;
    std::string err;
    int status = -1;      // exit status; -1 when the child did not exit
    int term_signal = 0;  // the signal that ended it, if one did
    bool timed_out = false;
};

// Whether a child may be given a stack limit of `mb` MiB (the hard limit
// allows it).
inline bool stack_limit_allowed(long mb)
{
    rlimit limit{};
    return getrlimit(RLIMIT_STACK, &limit) == 0 &&
           (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= rlim_t(mb) << 20);
}

namespace process_detail {

inline void set_limits(const ProcessOptions& o)
{
    if (o.address_space_mb > 0) {
        const rlim_t bytes = rlim_t(o.address_space_mb) << 20;
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
    }
    if (o.data_mb > 0) {
        const rlim_t bytes = rlim_t(o.data_mb) << 20;
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_DATA, &limit);
    }
    if (o.stack_mb > 0) {
        const rlim_t bytes = rlim_t(o.stack_mb) << 20;
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_STACK, &limit);
    }
    if (o.file_size_bytes >= 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(o.file_size_bytes), rlim_t(o.file_size_bytes)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
}

[[noreturn]] inline void exec_child(const std::string& binary, const ProcessOptions& o, int out_fd, int err_fd)
{
    if (!o.directory.empty() && chdir(o.directory.c_str()) != 0)
        _exit(126);
    if (o.close_stdout) {
        close(STDOUT_FILENO);
    } else if (!o.stdout_path.empty()) {
        const int fd = open(o.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDOUT_FILENO);
        close(fd);
    } else {
        dup2(out_fd, STDOUT_FILENO);
    }
    dup2(err_fd, STDERR_FILENO);
    close(out_fd);
    close(err_fd);
    set_limits(o);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& a : o.args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
}

inline bool drain(int& fd, std::string& text)
{
    char buf[65536];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
        text.append(buf, size_t(n));
        return true;
    }
    close(fd);
    fd = -1;
    return false;
}

} // namespace process_detail

inline ProcessResult run_process(const std::string& binary, const ProcessOptions& o)
{
    int out_pipe[2];
    int err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0)
        return ProcessResult{};
    const pid_t pid = fork();
    if (pid == 0) {
        close(out_pipe[0]);
        close(err_pipe[0]);
        process_detail::exec_child(binary, o, out_pipe[1], err_pipe[1]);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    ProcessResult r;
    int out_fd = out_pipe[0];
    int err_fd = err_pipe[0];
    bool seen = o.when_seen.empty();
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(o.timeout_seconds);
    while (out_fd >= 0 || err_fd >= 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            r.timed_out = true;
            break;
        }
        pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
        if (poll(fds, 2, 100) <= 0) {
            // Once the program has ended and its output is drained, a
            // process it left behind may still hold the pipes (wine's
            // desktop inherits the handles of the program that started it).
            if (ended)
                break;
            ended = waitpid(pid, &status, WNOHANG) == pid;
            continue;
        }
        if (out_fd >= 0 && (fds[0].revents & (POLLIN | POLLHUP)))
            process_detail::drain(out_fd, r.out);
        if (err_fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP)))
            process_detail::drain(err_fd, r.err);
        if (!seen && r.out.find(o.when_seen) != std::string::npos) {
            seen = true;
            if (o.signal != 0)
                kill(pid, o.signal);
            if (o.close_reader && out_fd >= 0) {
                close(out_fd);
                out_fd = -1;
            }
        }
    }
    if (!ended)
        waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        r.term_signal = WTERMSIG(status);
    if (out_fd >= 0)
        close(out_fd);
    if (err_fd >= 0)
        close(err_fd);
    return r;
}

} // namespace varnel_test
