#pragma once
// The editor started under a virtual display with a control port, and a line-framed control client.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/base64.h"
#include "json/print.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "platform/tcp.h"
#include "render/codecs/format_decoders.h"
#include "render/codecs/image_decoder.h"
#include "ui-support/native_window.h"

namespace brendosta::app {

using namespace std::chrono_literals;

// The one deadline of every wait for the editor: generous, since a machine busy with other builds draws
// an editor's frames seconds apart; a wait that runs out names what it waited for.
constexpr std::chrono::seconds kPatience{120};

// Polls `done` until it holds; a failure when `limit` passes first, saying it waited for `what`.
inline ::testing::AssertionResult wait_until(std::string_view what, const std::function<bool()>& done,
                                             std::chrono::milliseconds limit = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return ::testing::AssertionSuccess();
        if (std::chrono::steady_clock::now() >= deadline)
            return ::testing::AssertionFailure()
                   << "waited " << std::chrono::duration_cast<std::chrono::seconds>(limit).count()
                   << " s for " << what;
        std::this_thread::sleep_for(20ms);
    }
}

// What the threads of process `pid` are doing: gdb's backtraces when gdb is installed, else each
// thread's name, state and kernel wait. Shown when an editor doesn't end, so that a hang on a CI machine
// says where it hangs.
inline std::string thread_report(pid_t pid) {
    std::string report = "threads of " + std::to_string(pid) + ":\n";
    if (std::filesystem::exists("/usr/bin/gdb")) {
        const std::string command = "timeout 60 /usr/bin/gdb -nx -batch -p " + std::to_string(pid) +
                                    " -ex 'thread apply all bt 30' 2>&1 < /dev/null";
        if (FILE* out = ::popen(command.c_str(), "r")) {
            char buffer[4096];
            std::size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0 && report.size() < (1u << 20))
                report.append(buffer, n);
            ::pclose(out);
            return report;
        }
    }
    std::error_code ec;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::string comm, wchan, stat;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        std::getline(std::ifstream(task.path() / "wchan"), wchan);
        std::getline(std::ifstream(task.path() / "stat"), stat);
        const std::size_t close = stat.rfind(')');
        report += "  " + task.path().filename().string() + " " + comm + " " +
                  (close != std::string::npos && close + 2 < stat.size() ? stat.substr(close + 2, 1) : "?") +
                  " " + wchan + "\n";
    }
    return report;
}

inline std::optional<pid_t> editor_child(pid_t parent, std::chrono::milliseconds limit = kPatience);

struct Editor {
    pid_t pid = -1;
    int err = -1;
    // The editor's own XDG folders (preferences, window placement, recovery copies), removed at the end.
    std::string folders;

    Editor() = default;
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // xvfb-run, its display and the editor share one process group: all of it ends here, so that nothing
    // outlives the test (a survivor holding the runner's output would stall the whole run).
    ~Editor() {
        if (pid > 0) {
            // A test that failed while this editor still runs shows where the editor's threads are and
            // what it wrote, for a failure seen only on another machine.
            if (::testing::Test::HasFailure()) {
                // Only a report: an editor that already ended is not waited for.
                const std::optional<pid_t> child = editor_child(pid, 1s);
                const std::string threads =
                    child ? thread_report(*child) : "the editor's process was not found\n";
                std::fprintf(stderr, "editor still running at a failure:\n%s\nits standard error:\n%s\n",
                             threads.c_str(), stderr_text().c_str());
            }
            const pid_t group = pid;
            ::kill(-group, SIGTERM);
            if (!wait_exit(30s, false)) {
                ::kill(-group, SIGKILL);
                ::waitpid(group, nullptr, 0);
            }
            ::kill(-group, SIGKILL);
        }
        stop = true;
        if (reader.joinable()) reader.join();
        if (err >= 0) ::close(err);
        if (!folders.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(folders, ec);
        }
    }

    // Standard error is read all along, not only up to the listening line: an editor writing more than
    // a pipe holds would otherwise block in its write and stop answering.
    void start_reading() {
        reader = std::thread([this] {
            char buffer[4096];
            // A descendant that left the group could keep the pipe open: the reader also ends when told.
            while (!stop) {
                pollfd p{err, POLLIN, 0};
                if (::poll(&p, 1, 100) <= 0) continue;
                const ssize_t n = ::read(err, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) continue;
                std::lock_guard lock(mutex);
                if (n <= 0) {
                    ended = true;
                    changed.notify_all();
                    return;
                }
                // The start and the latest output are what a failure needs; the middle is dropped.
                if (text.size() > (4u << 20)) text.erase(1u << 20, text.size() - (3u << 20));
                text.append(buffer, static_cast<std::size_t>(n));
                changed.notify_all();
            }
        });
    }

    std::string stderr_text() const {
        std::lock_guard lock(mutex);
        return text;
    }

    // Waits until the listening line names the port (or the deadline passes).
    std::optional<std::uint16_t> port() {
        const std::regex listening("listening on 127\\.0\\.0\\.1:(\\d+)");
        std::unique_lock lock(mutex);
        std::optional<std::uint16_t> found;
        changed.wait_for(lock, kPatience, [&] {
            std::smatch m;
            if (std::regex_search(text, m, listening)) found = static_cast<std::uint16_t>(std::stoi(m[1]));
            return found.has_value() || ended;
        });
        return found;
    }

    // The exit status, waiting at most `limit`. An editor still running then has its threads' report
    // added to its standard error, for the failure that follows.
    std::optional<int> wait_exit(std::chrono::milliseconds limit, bool report = true) {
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
        if (report && pid > 0) {
            const std::optional<pid_t> child = editor_child(pid, 1s);
            const std::string threads =
                child ? thread_report(*child) : "the editor's process was not found\n";
            std::lock_guard lock(mutex);
            text += "\n" + threads;
        }
        return std::nullopt;
    }

  private:
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::string text;
    bool ended = false;
    std::atomic<bool> stop = false;
    std::thread reader;
};

// The editor's own process, a child of xvfb-run `parent`; none when it doesn't show within `limit`.
inline std::optional<pid_t> editor_child(pid_t parent, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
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
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(50ms);
    }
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
// when given), with `env` ("NAME=value ..." or empty) set for them; their exit status. Like the editor,
// they see the desktop settings' defaults and no session bus.
inline int rerun_under_xvfb(const std::string& filter, const std::string& env = "",
                            const std::string& screen = "") {
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 GSETTINGS_BACKEND=memory "
        "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/pelto-tests-have-no-session-bus " +
        (env.empty() ? "" : env + " ") + "xvfb-run -a -n " + xvfb_first_display() + " " +
        (screen.empty() ? "" : "-s '-screen 0 " + screen + "' ") + "/proc/" + std::to_string(::getpid()) +
        "/exe --gtest_filter=" + filter + " > /dev/null 2>&1";
    return std::system(command.c_str());
}

// `env` is set in the editor's process only (name, value). Unless it names them, the editor's home,
// XDG folders and desktop settings are its own (fresh folders and an in-memory settings store, with no
// session bus), so that no setting of the user or the machine changes a test and no run reads or leaves
// the user's own preferences and recovery copies; only the built-in fonts are used.
// An empty `file` opens nothing. An empty `screen` starts it on this process's display ($DISPLAY), which
// editors started so share, instead of on a virtual display of its own.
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
        ::setenv("HOME", (folders + "/home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folders + "/config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (folders + "/state").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folders + "/data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (folders + "/cache").c_str(), 1);
        const std::string runtime = folders + "/runtime";
        ::mkdir(runtime.c_str(), 0700);  // the runtime folder must be the user's alone
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // xvfb-run keeps its authority file in the temporary folder and can't remove it when its group is
        // killed: inside the editor's folders it goes with them.
        const std::string temporary = folders + "/tmp";
        ::mkdir(temporary.c_str(), 0700);
        ::setenv("TMPDIR", temporary.c_str(), 1);
        // The desktop's settings (animations, the screen reader) come from defaults, not the user's dconf.
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
        ::unsetenv("AT_SPI_BUS_ADDRESS");
        // The built-in fonts only, unless a test asks otherwise: indexing the machine's fonts at every
        // start costs each editor seconds on a busy machine.
        ::setenv("BRENDOSTA_NO_SYSTEM_FONTS", "1", 1);
        // No session bus: the user's would bring the desktop's accessibility state (and libdbus would
        // otherwise launch one through the X display, which has held an editor's start for a minute on
        // a busy machine). A bus that isn't there fails at once; a test that needs one makes its own and
        // names it in `env`.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pelto-tests-have-no-session-bus", 1);
        for (const auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        if (screen.empty()) {
            const char* argv[] = {PELTO_BRENDOSTA, "--control", "0", file.c_str(), nullptr};
            if (file.empty()) argv[3] = nullptr;
            ::execv(PELTO_BRENDOSTA, const_cast<char* const*>(argv));
            ::_exit(127);
        }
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
    if (editor->pid > 0) editor->start_reading();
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

// An editor started as `start_editor` starts it and a connection to its control port; true when both
// are there. What failed is recorded as a test failure, with the editor's standard error.
struct ControlledEditor {
    std::unique_ptr<Editor> editor;
    std::optional<Connection> control;
    explicit operator bool() const { return editor && control; }
};

inline ControlledEditor start_controlled_editor(
    const std::string& file, const std::vector<std::pair<std::string, std::string>>& env = {},
    const std::string& screen = "-screen 0 1280x800x24") {
    ControlledEditor out;
    out.editor = start_editor(file, env, screen);
    if (!out.editor) {
        ADD_FAILURE() << "the editor did not start";
        return out;
    }
    const auto port = out.editor->port();
    if (!port) {
        ADD_FAILURE() << "the editor opened no control port: " << out.editor->stderr_text();
        return out;
    }
    out.control = connect_control(*port);
    if (!out.control) ADD_FAILURE() << "no connection to the control port " << *port;
    return out;
}

// The sample document in an editor on a 1600 × 1000 screen with only the built-in fonts: the setting
// of the goldens, whose pixels must not depend on the machine's fonts.
#ifdef PELTO_EXAMPLES
inline ControlledEditor start_sample_editor() {
    return start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto",
                                   {{"BRENDOSTA_NO_SYSTEM_FONTS", "1"}}, "-screen 0 1600x1000x24");
}
#endif

// The parameters of a `ui.input` request that sends these events in order.
inline json::Json ui_input_events(std::initializer_list<json::Json> list) {
    json::Json a = json::Json::array();
    for (const json::Json& e : list)
        a.push_back(e);
    return json::Json{{"events", a}};
}

// The pixels of a PNG; none when it doesn't decode.
inline std::optional<ui_support::CapturedFrame> decode_png_pixels(std::string_view png) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(png.data());
    auto raster = render::codecs::png_decode({bytes, png.size()}, render::DecodeLimits{});
    if (!raster) return std::nullopt;
    return ui_support::CapturedFrame{raster->width, raster->height, render::raster_to_rgba(*raster)};
}

// The pixels of a `ui.screenshot` result (its base64 `data`).
inline std::optional<ui_support::CapturedFrame> screenshot_pixels(const json::Json& result) {
    if (!result.is_object() || !result.contains("data") || !result["data"].is_string()) return std::nullopt;
    auto png = base::base64_decode(result["data"].get<std::string>());
    if (!png) return std::nullopt;
    return decode_png_pixels(*png);
}

// The editor's window as `ui.screenshot` answers it.
inline std::optional<ui_support::CapturedFrame> take_screenshot(Connection& c) {
    json::Json shot = c.call("ui.screenshot", json::Json::object());
    if (shot["ok"] != true) return std::nullopt;
    return screenshot_pixels(shot["result"]);
}

// `n` frames drawn: every `ui.inspect` is answered in a frame of its own, so after these the window has
// drawn what the requests before them did.
inline void frames(Connection& c, int n = 3) {
    for (int i = 0; i < n; ++i)
        c.call("ui.inspect", json::Json::object());
}

// Frames drawn until the window stops changing (what a request started, an opening tree, a scroll,
// has come to rest): two screenshots in a row alike, a few frames apart. A failure when it still
// changes at the deadline.
inline void settle(Connection& c) {
    std::optional<ui_support::CapturedFrame> last;
    EXPECT_TRUE(wait_until("the window to stop changing", [&] {
        frames(c, 2);
        auto shot = take_screenshot(c);
        const bool still = shot && last && shot->width == last->width && shot->height == last->height &&
                           shot->pixels == last->pixels;
        last = std::move(shot);
        return still;
    }));
}

// The centre of the main window's drawn control of that name, once the window shows it; a failure naming
// the controls it showed when it never does.
inline std::optional<json::Json> control_centre(Connection& c, const std::string& name) {
    std::optional<json::Json> at;
    json::Json names = json::Json::array();
    const auto found = wait_until("the control " + name, [&] {
        const json::Json shot = c.call("ui.screenshot", json::Json{{"window", 0}, {"drawn", true}});
        names = json::Json::array();
        for (const json::Json& control : shot["result"]["drawn"]["controls"]) {
            names.push_back(control["name"]);
            if (control["name"] == name) {
                const json::Json& r = control["rect"];
                at = json::Json::array({(r[0].get<double>() + r[2].get<double>()) / 2,
                                        (r[1].get<double>() + r[3].get<double>()) / 2});
            }
        }
        return at.has_value();
    });
    EXPECT_TRUE(found) << names.dump();
    return at;
}

// A file's bytes, empty when it can't be read.
inline std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace brendosta::app
