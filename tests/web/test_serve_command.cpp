// varnel --serve as a player starts it: the address printed, the page
// served, and the end by Ctrl-C or SIGTERM with the signal's exit status;
// any other arguments are refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Cpus.h"
#include "raw_http.h"
#include "support/process.h"
#include "support/program.h"
#include "text/Encoding.h"

namespace {

struct Served {
    pid_t pid = -1;
    int out = -1;
    int port = 0;
};

// A limit of the process's own, in MiB (0: none); the hard limit is left
// as it was, so that the test can raise the limit again.
void limit(int resource, long mb)
{
    rlimit bytes{};
    if (mb > 0 && getrlimit(resource, &bytes) == 0) {
        bytes.rlim_cur = rlim_t(mb) << 20;
        setrlimit(resource, &bytes);
    }
}

// Starts the server, under an address-space and a private-memory limit
// and with threads' stacks of `stack_mb` when given, and reads its
// standard output up to the address.
Served serve(long address_space_mb = 0, long data_mb = 0, long stack_mb = 0)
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
        limit(RLIMIT_AS, address_space_mb);
        limit(RLIMIT_DATA, data_mb);
        limit(RLIMIT_STACK, stack_mb);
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

// A line of /proc/PID/status, in KiB.
long status_kib(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    }
    return 0;
}

std::string request(int port, const std::string& method, const std::string& path, const std::string& body = "")
{
    const std::string host = "127.0.0.1:" + std::to_string(port);
    return varnel_test::raw_exchange(port, method + " " + path + " HTTP/1.1\r\nHost: " + host +
                                               "\r\nOrigin: http://" + host + "\r\nContent-Type: text/plain\r\n"
                                               "Content-Length: " + std::to_string(body.size()) +
                                               "\r\nConnection: close\r\n\r\n" + body,
                                     true);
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

// A large search's population is given back once its result is made: the
// server may run on for days.
TEST(ServeCommand, FinishedSearchGivesItsMemoryBack)
{
#ifdef VARNEL_SANITIZED
    GTEST_SKIP() << "the sanitizers keep freed memory in quarantine";
#endif
    const Served s = serve();
    ASSERT_GT(s.port, 0);
    const std::string started = request(s.port, "POST", "/api/runs",
                                        "level 255\nga_unit_twice 16000\nga_unit_unif 0\nga_unit_swap 0\n");
    ASSERT_EQ(started.rfind("HTTP/1.1 202", 0), 0u) << started;
    const std::string run = "/api/runs/" + std::to_string(std::atoi(started.c_str() + started.find("\"id\":") + 5));
    varnel_test::RawConnection events(s.port);
    events.send_text("GET " + run + "/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(s.port) + "\r\n\r\n");
    events.receive("event: progress");
    request(s.port, "POST", run + "/stop");
    events.receive("event: done");
    const long peak = status_kib(s.pid, "VmHWM");
    const long now = status_kib(s.pid, "VmRSS");
    EXPECT_GT(peak, 100 * 1024) << "the search was not large";
    EXPECT_LT(now, peak / 4) << "KiB resident after the search, of " << peak;
    EXPECT_NE(request(s.port, "GET", run + "/report").find("Lv  2 - Lv"), std::string::npos);
    kill(s.pid, SIGTERM);
    EXPECT_EQ(exit_status(s.pid), 143);
    close(s.out);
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

namespace {

// The run a request started, as the path of its state.
std::string run_path(const std::string& started)
{
    return "/api/runs/" + std::to_string(std::atoi(started.c_str() + started.find("\"id\":") + 5));
}

// A search the server cannot carry out ends alone, with `reason`: its
// stream's failed event, its state, and no plan.
void expect_failed(int port, const std::string& settings, const char* reason)
{
    const std::string started = request(port, "POST", "/api/runs", settings);
    ASSERT_EQ(started.rfind("HTTP/1.1 202", 0), 0u) << started;
    const std::string run = run_path(started);
    const std::string events = request(port, "GET", run + "/events");
    EXPECT_NE(events.find("event: failed\ndata: {\"error\":\"" + sjis_to_utf8(reason)), std::string::npos) << events;
    const std::string state = request(port, "GET", run);
    EXPECT_NE(state.find("\"running\":false,"), std::string::npos) << state;
    EXPECT_NE(state.find(",\"error\":\"" + sjis_to_utf8(reason)), std::string::npos) << state;
    EXPECT_EQ(request(port, "GET", run + "/plan.json").rfind("HTTP/1.1 500", 0), 0u);
}

// The server goes on searching: a small search is reported.
void expect_searches(int port, const std::string& settings)
{
    const std::string started = request(port, "POST", "/api/runs", settings);
    ASSERT_EQ(started.rfind("HTTP/1.1 202", 0), 0u) << started;
    const std::string run = run_path(started);
    EXPECT_NE(request(port, "GET", run + "/events").find("event: done"), std::string::npos);
    EXPECT_NE(request(port, "GET", run + "/report").find("Lv  2 - Lv"), std::string::npos);
}

} // namespace

// Settings the server's memory cannot hold are refused like any others, by
// their key; a search whose memory the system refuses anyway fails alone,
// with its reason, and the server goes on serving and searching.
TEST(ServeCommand, MemoryRefusedEndsOneRunNotTheServer)
{
#ifdef VARNEL_SANITIZED
    GTEST_SKIP() << "the sanitizers need more memory than the limits leave";
#endif
    const std::string largest = "level 100\nga_unit_twice 65534\nga_unit_unif 0\nga_unit_swap 0\nga_rank_param 100\n";
    Served s = serve(256);
    ASSERT_GT(s.port, 0);
    const std::string checked = request(s.port, "POST", "/api/check", largest);
    EXPECT_NE(checked.find("\"ok\":false"), std::string::npos) << checked;
    EXPECT_NE(checked.find("\"key\":\"ga_unit_swap\""), std::string::npos) << checked;
    EXPECT_NE(checked.find(sjis_to_utf8("探索に必要なメモリ(約")), std::string::npos) << checked;
    kill(s.pid, SIGTERM);
    EXPECT_EQ(exit_status(s.pid), 143);
    close(s.out);

    s = serve(0, 160);
    ASSERT_GT(s.port, 0);
    expect_failed(s.port, "level 255\nga_unit_twice 16000\nga_unit_unif 0\nga_unit_swap 0\nga_threads 1\n",
                  "メモリが足りないため探索を続けられませんでした");
    expect_searches(s.port, "level 30\nga_generation 20\nga_threads 1\n");
    kill(s.pid, SIGTERM);
    EXPECT_EQ(exit_status(s.pid), 143);
    close(s.out);
}

// A search whose worker thread the system cannot make fails alone, with
// its reason, and the server goes on serving and, once the memory is
// there, searching.  Every thread's stack is 256 MiB (ulimit -s), and the
// server's private memory holds three of them: the listening thread's, the
// one that answers the start's and the search's own, but not its worker's
// (which needs a second processor, since a search runs on no more threads
// than the processors).
TEST(ServeCommand, ThreadRefusedEndsOneRunNotTheServer)
{
#ifdef VARNEL_SANITIZED
    GTEST_SKIP() << "the sanitizers need more memory than the limits leave";
#endif
    if (available_cpus() < 2)
        GTEST_SKIP() << "one processor: a search has no thread beside its own";
    if (!varnel_test::stack_limit_allowed(256))
        GTEST_SKIP() << "the hard stack limit is below 256 MiB";
    const Served s = serve(0, 3 * 256 + 128, 256);
    ASSERT_GT(s.port, 0);
    expect_failed(s.port, "level 30\nga_generation 3\nga_threads 2\n",
                  "スレッドを作れないため探索を続けられませんでした(ga_threads を小さくしてください)");
    rlimit room{};
    ASSERT_EQ(prlimit(s.pid, RLIMIT_DATA, nullptr, &room), 0);
    room.rlim_cur = room.rlim_max;
    ASSERT_EQ(prlimit(s.pid, RLIMIT_DATA, &room, nullptr), 0);
    expect_searches(s.port, "level 30\nga_generation 20\nga_threads 2\n");
    kill(s.pid, SIGTERM);
    EXPECT_EQ(exit_status(s.pid), 143);
    close(s.out);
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
    // A second server on the port a first one serves (that would serve
    // until the hang guard's timeout ends it, 124).
    const Served first = serve();
    ASSERT_GT(first.port, 0);
    EXPECT_EQ(varnel_test::run_command("timeout 20 '" VARNEL_BINARY "' --serve " + std::to_string(first.port) +
                                       " 2>/dev/null")
                  .status,
              1);
    kill(first.pid, SIGTERM);
    EXPECT_EQ(exit_status(first.pid), 143);
    close(first.out);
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
