// Load check of the page's server (make bench; not a test): the planner
// started as `varnel --serve 0`, then rounds of 200 concurrent requests to
// the page's files and the tables and 20 start/stop cycles of a search;
// prints what was answered and the server's resident memory after each
// round, and fails when a request went unanswered, the server died, or its
// memory kept growing after the first round.
//   page_load VARNEL [ROUNDS]
#include <httplib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

const int CONCURRENT = 200;
const int CYCLES = 20;

struct Server {
    pid_t pid = -1;
    int port = 0;
};

Server serve(const char* varnel)
{
    int fds[2];
    Server s;
    if (pipe(fds) != 0)
        return s;
    s.pid = fork();
    if (s.pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(varnel, varnel, "--serve", "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    std::smatch found;
    const std::regex address("http://127\\.0\\.0\\.1:(\\d+)/");
    char buffer[256];
    ssize_t n;
    while (!std::regex_search(text, found, address) && (n = read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    if (!found.empty())
        s.port = std::stoi(found[1]);
    return s;
}

long resident_kib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// CONCURRENT clients at once, each asking for one of the static answers.
int concurrent_requests(int port)
{
    const char* const paths[] = {"/", "/app.js", "/app.css", "/api/tables"};
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int k = 0; k < CONCURRENT; k++) {
        clients.emplace_back([&, k] {
            httplib::Client client("127.0.0.1", port);
            client.set_connection_timeout(30, 0);
            client.set_read_timeout(30, 0);
            const auto r = client.Get(paths[k % 4]);
            if (r && r->status == 200 && !r->body.empty())
                answered++;
        });
    }
    for (std::thread& t : clients)
        t.join();
    return answered;
}

// Starts a long search, waits for its first progress, stops it and waits
// for its result; true when every step was answered as it should be.
bool start_and_stop(int port)
{
    const std::string origin = "http://127.0.0.1:" + std::to_string(port);
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    const httplib::Headers headers{{"Origin", origin}};
    const auto started = client.Post("/api/runs", headers, "level 150\nga_generation 100000000\n", "text/plain");
    if (!started || started->status != 202)
        return false;
    std::smatch id_match;
    const std::regex id_field("\"id\":(\\d+)");
    if (!std::regex_search(started->body, id_match, id_field))
        return false;
    const std::string run = "/api/runs/" + id_match[1].str();
    client.Get((run + "/events").c_str(), [](const char* data, size_t length) {
        return std::string(data, length).find("event: progress") == std::string::npos;
    });
    if (!client.Post((run + "/stop").c_str(), headers, "", "text/plain"))
        return false;
    for (int polls = 0; polls < 6000; polls++) {
        const auto state = client.Get(run.c_str());
        if (!state)
            return false;
        if (state->body.find("\"running\":false") != std::string::npos)
            return client.Get((run + "/report").c_str())->status == 200;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: page_load VARNEL [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 5;
    const Server server = serve(argv[1]);
    if (server.port == 0) {
        std::fprintf(stderr, "page_load: the server did not start\n");
        return 1;
    }
    bool ok = true;
    long first_kib = 0;
    long last_kib = 0;
    for (int round = 1; round <= rounds; round++) {
        const auto begin = std::chrono::steady_clock::now();
        const int answered = concurrent_requests(server.port);
        int cycles = 0;
        for (int k = 0; k < CYCLES; k++)
            cycles += start_and_stop(server.port);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        last_kib = resident_kib(server.pid);
        if (round == 1)
            first_kib = last_kib;
        std::printf("round %d: %d/%d concurrent requests answered, %d/%d start/stop cycles, %.1f s, "
                    "server resident %ld KiB\n",
                    round, answered, CONCURRENT, cycles, CYCLES, seconds, last_kib);
        ok = ok && answered == CONCURRENT && cycles == CYCLES && last_kib > 0;
    }
    kill(server.pid, SIGTERM);
    int status = 0;
    waitpid(server.pid, &status, 0);
    const bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 143;
    // Memory is flat when the later rounds hold what the first one took.
    const bool flat = last_kib <= first_kib + first_kib / 10 + 2048;
    std::printf("server ended with status %d; memory %s (%ld KiB after round 1, %ld KiB after round %d)\n",
                WIFEXITED(status) ? WEXITSTATUS(status) : -1, flat ? "flat" : "GROWING", first_kib, last_kib,
                rounds);
    return ok && ended && flat ? 0 : 1;
}
