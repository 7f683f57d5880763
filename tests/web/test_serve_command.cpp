// varnel --serve as a player starts it: the address printed, the page
// served, and the end by Ctrl-C or SIGTERM with the signal's exit status;
// any other arguments are refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "raw_http.h"
#include "support/program.h"

namespace {

struct Served {
    pid_t pid = -1;
    int out = -1;
    int port = 0;
};

// Starts the server and reads its standard output up to the address.
Served serve()
{
    int pipe_fds[2];
    Served s;
    if (pipe(pipe_fds) != 0)
        return s;
    s.pid = fork();
    if (s.pid == 0) {
        dup2(pipe_fds[1], STDOUT_FILENO);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        execl(VARNEL_BINARY, VARNEL_BINARY, "--serve", "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_fds[1]);
    s.out = pipe_fds[0];
    std::string text;
    const std::string address = "http://127.0.0.1:";
    char buffer[256];
    ssize_t n;
    while (text.find("/\n", text.find(address)) == std::string::npos && (n = read(s.out, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    const size_t at = text.find(address);
    if (at != std::string::npos)
        s.port = std::atoi(text.c_str() + at + address.size());
    return s;
}

int exit_status(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(ServeCommand, ServesUntilAStopSignal)
{
    for (const auto& [signo, expected] : {std::pair{SIGTERM, 143}, std::pair{SIGINT, 130}}) {
        const Served s = serve();
        ASSERT_GT(s.port, 0);
        const std::string page = varnel_test::raw_exchange(
            s.port, "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(s.port) + "\r\nConnection: close\r\n\r\n", true);
        EXPECT_EQ(page.rfind("HTTP/1.1 200", 0), 0u) << page;
        EXPECT_NE(page.find("/app.js"), std::string::npos);
        kill(s.pid, signo);
        EXPECT_EQ(exit_status(s.pid), expected) << signo;
        close(s.out);
    }
}

// The server is compiled without TLS or compression: even serving, the
// program maps none of their libraries (nor the HTTP library's own).
TEST(ServeCommand, MapsNoTlsOrCompressionLibrary)
{
    const Served s = serve();
    ASSERT_GT(s.port, 0);
    const std::string page = varnel_test::raw_exchange(
        s.port, "GET /api/tables HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(s.port) + "\r\nConnection: close\r\n\r\n",
        true);
    EXPECT_EQ(page.rfind("HTTP/1.1 200", 0), 0u) << page;
    std::ostringstream maps;
    maps << std::ifstream("/proc/" + std::to_string(s.pid) + "/maps").rdbuf();
    kill(s.pid, SIGTERM);
    EXPECT_EQ(exit_status(s.pid), 143);
    close(s.out);
    ASSERT_NE(maps.str().find("libc.so"), std::string::npos) << maps.str();
    for (const char* library : {"libssl", "libcrypto", "libz.so", "libbrotli", "libcpp-httplib"})
        EXPECT_EQ(maps.str().find(library), std::string::npos) << library;
}

TEST(ServeCommand, PortInUseEndsAtOnce)
{
    const int taken = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(taken, 1), 0);
    ASSERT_EQ(getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));
    EXPECT_EQ(varnel_test::run_command("'" VARNEL_BINARY "' --serve " + port + " 2>/dev/null").status, 1);
    close(taken);
}

TEST(ServeCommand, TakesOnlyAPortAndOpen)
{
    for (const char* arguments : {"--serve 65536", "--serve x", "--serve -1", "--serve 80 81", "--serve ''",
                                  "--serve --open --open", "--serve --open 80 81", "--serve -o"})
        EXPECT_EQ(varnel_test::run_command("'" VARNEL_BINARY "' " + std::string(arguments) + " 2>/dev/null").status,
                  2)
            << arguments;
}

// With --open the player's browser is asked for the page's address (here
// an xdg-open of the test's own notes what it was given), once the server
// listens; without a browser to ask, the page is served all the same.
TEST(ServeCommand, OpenHasTheBrowserOpenThePage)
{
    varnel_test::ScratchDirectory scratch("varnel-open");
    const std::string dir = scratch.path().string();
    varnel_test::write_file(scratch.path() / "xdg-open", "#!/bin/sh\necho \"$1\" > '" + dir + "/opened'\n");
    std::filesystem::permissions(scratch.path() / "xdg-open", std::filesystem::perms::owner_all);
    const auto serve_with_path = [&](const std::string& path) {
        return varnel_test::run_command("PATH='" + path + "' '" VARNEL_BINARY "' --serve 0 --open > '" + dir +
                                        "/out' 2> '" + dir + "/err' & server=$!\n"
                                        "for i in $(seq 300); do grep -q '^http' '" + dir + "/out' && [ -s '" + dir +
                                        "/opened' -o -s '" + dir + "/err' ] && break; sleep 0.1; done\n"
                                        "kill -INT $server; wait $server")
            .status;
    };
    EXPECT_EQ(serve_with_path(dir + ":/usr/bin:/bin"), 130);
    const std::string out = varnel_test::read_file(scratch.path() / "out");
    const std::string opened = varnel_test::read_file(scratch.path() / "opened");
    ASSERT_EQ(opened.rfind("http://127.0.0.1:", 0), 0u) << opened;
    EXPECT_NE(out.find(opened), std::string::npos) << out;
    EXPECT_EQ(varnel_test::read_file(scratch.path() / "err").find("warning"), std::string::npos);

    EXPECT_EQ(serve_with_path(dir + "/nothing"), 130);
    EXPECT_NE(varnel_test::read_file(scratch.path() / "err").find("warning : ブラウザを開けませんでした"), std::string::npos);
}
