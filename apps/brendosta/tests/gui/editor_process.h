#pragma once
// The editor started under a virtual display with a control port, and a line-framed control client.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "json/print.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "platform/tcp.h"

namespace brendosta::app {

using namespace std::chrono_literals;

struct Editor {
    pid_t pid = -1;
    int err = -1;
    std::string stderr_text;
    // The editor's own XDG folders (preferences, window placement, recovery copies), removed at the end.
    std::string folders;

    // xvfb-run, its display and the editor share one process group: all of it ends here, so that nothing
    // outlives the test (a survivor holding the runner's output would stall the whole run).
    ~Editor() {
        if (pid > 0) {
            const pid_t group = pid;
            ::kill(-group, SIGTERM);
            if (!wait_exit(5s)) {
                ::kill(-group, SIGKILL);
                ::waitpid(group, nullptr, 0);
            }
            ::kill(-group, SIGKILL);
        }
        if (err >= 0) ::close(err);
        if (!folders.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(folders, ec);
        }
    }

    // Reads standard error until the listening line names the port (or 60 s pass).
    std::optional<std::uint16_t> port() {
        const std::regex listening("listening on 127\\.0\\.0\\.1:(\\d+)");
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            std::smatch m;
            if (std::regex_search(stderr_text, m, listening))
                return static_cast<std::uint16_t>(std::stoi(m[1]));
            pollfd p{err, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(err, buffer, sizeof buffer);
            if (n <= 0) return std::nullopt;
            stderr_text.append(buffer, static_cast<std::size_t>(n));
        }
        return std::nullopt;
    }

    // The exit status, waiting at most `limit`.
    std::optional<int> wait_exit(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }
};

// The editor's own process, a child of xvfb-run `parent`; none when it doesn't show within 5 s.
inline std::optional<pid_t> editor_child(pid_t parent) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (const auto& e : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(e.path() / "stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            const std::size_t close = line.rfind(')');
            if (close == std::string::npos || line.find("(brendosta)") == std::string::npos) continue;
            std::istringstream rest(line.substr(close + 2));
            char state = 0;
            pid_t ppid = 0;
            rest >> state >> ppid;
            if (ppid == parent) return static_cast<pid_t>(std::stoi(e.path().filename().string()));
        }
        std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
}

inline bool xvfb_run_present() {
    return std::filesystem::exists("/usr/bin/xvfb-run");
}

// Where xvfb-run starts its search for a free display. Test programs run at once would all start at
// the same number and race for it (a lost race fails the run); each process starts at one of its own.
inline std::string xvfb_first_display() {
    return std::to_string(100 + ::getpid() % 20000);
}

// Runs the tests matching `filter` of this test program again inside a virtual display (of `screen`,
// when given), with `env` ("NAME=value ..." or empty) set for them; their exit status.
inline int rerun_under_xvfb(const std::string& filter, const std::string& env = "",
                            const std::string& screen = "") {
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 " +
                                (env.empty() ? "" : env + " ") + "xvfb-run -a -n " + xvfb_first_display() +
                                " " + (screen.empty() ? "" : "-s '-screen 0 " + screen + "' ") + "/proc/" +
                                std::to_string(::getpid()) + "/exe --gtest_filter=" + filter +
                                " > /dev/null 2>&1";
    return std::system(command.c_str());
}

// `env` is set in the editor's process only (name, value); unless it names them, the XDG folders are
// fresh temporary ones, so that no run reads or leaves the user's own preferences and recovery copies,
// and only the built-in fonts are used.
// An empty `file` opens nothing.
inline std::unique_ptr<Editor> start_editor(const std::string& file,
                                            const std::vector<std::pair<std::string, std::string>>& env = {},
                                            const std::string& screen = "-screen 0 1280x800x24") {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return nullptr;
    auto editor = std::make_unique<Editor>();
    std::string folders = (std::filesystem::temp_directory_path() / "pelto-gui-XXXXXX").string();
    if (::mkdtemp(folders.data()) == nullptr) return nullptr;
    editor->folders = folders;
    editor->pid = ::fork();
    if (editor->pid == 0) {
        ::setpgid(0, 0);
        ::dup2(pipe_fds[1], 2);
        if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) ::dup2(null, 1);
        // The display libraries keep a few allocations until the process ends.
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ::setenv("XDG_CONFIG_HOME", (folders + "/config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (folders + "/state").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folders + "/data").c_str(), 1);
        // The built-in fonts only, unless a test asks otherwise: indexing the machine's fonts at every
        // start costs each editor seconds on a busy machine.
        ::setenv("BRENDOSTA_NO_SYSTEM_FONTS", "1", 1);
        for (const auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        const std::string first_display = xvfb_first_display();
        const char* argv[] = {
            "xvfb-run",      "-a",        "-n", first_display.c_str(), "-s",   screen.c_str(),
            PELTO_BRENDOSTA, "--control", "0",  file.c_str(),          nullptr};
        if (file.empty()) argv[9] = nullptr;
        ::execv("/usr/bin/xvfb-run", const_cast<char* const*>(argv));
        ::_exit(127);
    }
    if (editor->pid > 0) ::setpgid(editor->pid, editor->pid);  // before any kill can name the group
    ::close(pipe_fds[1]);
    editor->err = pipe_fds[0];
    return editor;
}

struct Connection {
    platform::TcpStream stream;
    std::string pending;

    json::Json call(const std::string& method, const json::Json& params) {
        json::Json request{{"id", 1}, {"method", method}, {"params", params}};
        EXPECT_TRUE(stream.send_all(json::json_to_compact_text(request) + "\n"));
        char buffer[65536];
        for (;;) {
            if (auto lf = pending.find('\n'); lf != std::string::npos) {
                auto reply = json::json_value_from_text(std::string_view(pending).substr(0, lf));
                pending.erase(0, lf + 1);
                EXPECT_TRUE(reply);
                return reply ? *reply : json::Json();
            }
            auto n = stream.receive(buffer, sizeof buffer);
            if (!n || *n == 0) return json::Json();
            pending.append(buffer, *n);
        }
    }
};

// Runs an engine command in the editor, expecting it to succeed; its result.
inline json::Json run(Connection& c, std::string_view command, json::Json params) {
    json::Json answer = c.call("engine.execute",
                               json::Json{{"command", std::string(command)}, {"params", std::move(params)}});
    EXPECT_EQ(answer["ok"], true) << command << ": " << answer.dump();
    return answer["result"];
}

inline json::Json ids(std::initializer_list<std::uint64_t> list) {
    json::Json a = json::Json::array();
    for (std::uint64_t id : list)
        a.push_back(json::json_uint(id));
    return a;
}

// The id a creating command answered with, or 0.
inline std::uint64_t created(const json::Json& result) {
    return result.is_object() && result.contains("id") && result["id"].is_number_unsigned()
               ? result["id"].get<std::uint64_t>()
               : 0;
}

// Connects to the editor's control port.
inline std::optional<Connection> connect_control(std::uint16_t port) {
    auto address = platform::resolve_tcp_address("127.0.0.1:" + std::to_string(port));
    if (!address || address->empty()) return std::nullopt;
    auto stream = platform::TcpStream::connect(address->front(), 5000ms);
    if (!stream) return std::nullopt;
    (void)stream->set_receive_timeout(90s);
    return Connection{std::move(*stream), {}};
}

}  // namespace brendosta::app
