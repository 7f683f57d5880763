// Runs a program in a terminal window as a player sees it, and reads what
// the screen shows: a tmux window of 120 columns on a server of the test's
// own (the Windows program, under wine, draws its console on it).  The
// screen is read while the program runs and once it has ended, history
// included; keys can be typed when the screen shows a given text.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"

namespace varnel_test {

struct ScreenOptions {
    std::string directory;  // working directory of the command
    std::string press_enter_when;  // once the screen shows this, Enter is typed (once)
    int timeout_seconds = 240;
};

struct ScreenRun {
    std::vector<std::string> lines;      // every row the program wrote, history first, trailing blanks cut
    std::vector<std::string> snapshots;  // the visible screen (rows joined by \n) each time it was read while running
    int status = -1;                     // the command's exit status; -1 when it did not end
};

// tmux on the PATH; empty when there is none.
inline std::string tmux_program()
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = dir + "/tmux";
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::string();
}

inline std::string shell_quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class Screen {
public:
    // Starts `program args` in a new window; scratch holds the server's
    // settings.
    Screen(const std::filesystem::path& scratch, const std::string& program, const std::vector<std::string>& args,
           const ScreenOptions& options)
        : m_tmux(tmux_program()), m_socket_dir(socket_directory()), m_options(options)
    {
        const std::filesystem::path conf = scratch / "tmux.conf";
        write_text(conf, "set -g history-limit 20000\nset -g status off\n");
        std::string command = "cd " + shell_quoted(options.directory) + " && " + shell_quoted(program);
        for (const std::string& a : args)
            command += " " + shell_quoted(a);
        command += "; echo \"" + std::string(END_MARK) + "$?]\"; sleep 600";
        m_started = tmux_status({"-f", conf.string(), "new-session", "-d", "-x", "120", "-y", "40", "-s", "run",
                                 command}) == 0;
    }
    ~Screen()
    {
        if (m_started)
            tmux({"kill-server"});
        std::filesystem::remove_all(m_socket_dir);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Reads the screen until the command has ended (or the time is up).
    ScreenRun wait()
    {
        ScreenRun run;
        if (!m_started)
            return run;
        bool pressed = m_options.press_enter_when.empty();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_options.timeout_seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string visible = tmux({"capture-pane", "-p", "-t", "run"});
            const size_t mark = visible.find(END_MARK);
            if (mark != std::string::npos) {
                run.status = std::atoi(visible.c_str() + mark + std::string(END_MARK).size());
                break;
            }
            run.snapshots.push_back(visible);
            if (!pressed && visible.find(m_options.press_enter_when) != std::string::npos) {
                tmux({"send-keys", "-t", "run", "Enter"});
                pressed = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        run.lines = rows(tmux({"capture-pane", "-p", "-S", "-", "-E", "-", "-t", "run"}));
        return run;
    }

private:
    static constexpr const char* END_MARK = "[screen: exit ";
    std::string m_tmux;
    std::string m_socket_dir;
    ScreenOptions m_options;
    bool m_started = false;

    // A server of each screen's own, its socket in a directory of its own
    // in /tmp, removed with it (a path in a test's scratch directory can be
    // too long for a socket).
    static std::string socket_directory()
    {
        char name[] = "/tmp/varnel-screen-XXXXXX";
        return mkdtemp(name) ? std::string(name) : std::string();
    }

    ProcessResult tmux_result(const std::vector<std::string>& args) const
    {
        ProcessOptions o;
        o.args = {"-u", "-S", m_socket_dir + "/tmux"};
        o.args.insert(o.args.end(), args.begin(), args.end());
        o.timeout_seconds = 30;
        return run_process(m_tmux, o);
    }
    std::string tmux(const std::vector<std::string>& args) const { return tmux_result(args).out; }
    int tmux_status(const std::vector<std::string>& args) const { return tmux_result(args).status; }

    static void write_text(const std::filesystem::path& path, const std::string& text)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }

    // The rows up to the end mark, trailing blanks cut.
    static std::vector<std::string> rows(const std::string& screen)
    {
        std::vector<std::string> lines;
        std::istringstream in(screen);
        std::string line;
        while (std::getline(in, line) && line.find(END_MARK) == std::string::npos) {
            line.erase(line.find_last_not_of(' ') + 1);
            lines.push_back(line);
        }
        while (!lines.empty() && lines.back().empty())
            lines.pop_back();
        return lines;
    }
};

} // namespace varnel_test
