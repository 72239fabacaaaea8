// The running editor through AT-SPI2, as a screen reader reaches it: inside a D-Bus session of its own
// with the accessibility bus launcher, the registry lists the editor, its region containers carry their
// names (the canvas also what is selected), DoAction on a tab clicks it (each rail tab too, through a path
// found before the panels changed) and a second window is a frame of its own, or, with a screen reader
// running, is refused (files stay tabs of the main window). The bus is queried with dbus-send; the test skips
// without the session tools.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string_view>
#include <thread>

#include "apps/brendosta/tests/gui/editor_process.h"

namespace brendosta::app {
namespace {

using namespace std::chrono_literals;

std::string shell(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buf{};
        while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p))
            out.append(buf.data(), n);
        ::pclose(p);
    }
    return out;
}

constexpr const char* kLauncher = "/usr/libexec/at-spi-bus-launcher";

TEST(AtspiWindow, RegistryFindsTheContainersAndDoActionClicks) {
    if (!std::filesystem::exists("/usr/bin/dbus-run-session") || !std::filesystem::exists(kLauncher) ||
        !std::filesystem::exists("/usr/bin/dbus-send") || !xvfb_run_present())
        GTEST_SKIP() << "dbus-run-session, at-spi-bus-launcher, dbus-send or xvfb-run is not installed";
    if (!std::getenv("PELTO_ATSPI_SESSION")) {
        // Each state of the screen reader in a session of its own, whose accessibility bus reads the
        // desktop's settings from an in-memory store: the user's own settings never reach the test.
        for (const std::string reader : {"off", "on"}) {
            const std::string command =
                "PELTO_ATSPI_SESSION=" + reader +
                // Both runs end well within the runner's limit of a test (300 s).
                " GSETTINGS_BACKEND=memory ASAN_OPTIONS=detect_leaks=0 timeout -k 5 140 dbus-run-session -- "
                "/proc/" +
                std::to_string(::getpid()) +
                "/exe --gtest_filter=AtspiWindow.RegistryFindsTheContainersAndDoActionClicks "
                "2>&1 < /dev/null";
            std::string output;
            int status = -1;
            if (FILE* p = ::popen(command.c_str(), "r")) {
                std::array<char, 4096> buf{};
                while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p))
                    output.append(buf.data(), n);
                status = ::pclose(p);
            }
            EXPECT_EQ(status, 0) << "with the screen reader " << reader << ":\n" << output;
        }
        return;
    }
    const bool screen_reader = std::string_view(std::getenv("PELTO_ATSPI_SESSION")) == "on";
    // The registry gives up on a display variable that names no display; without one it runs headless.
    if (const char* d = std::getenv("DISPLAY"); d && !*d) ::unsetenv("DISPLAY");
    const pid_t launcher = ::fork();
    if (launcher == 0) {
        const char* argv[] = {kLauncher, "--launch-immediately", nullptr};
        ::execv(kLauncher, const_cast<char* const*>(argv));
        ::_exit(127);
    }
    struct StopLauncher {
        pid_t pid;
        ~StopLauncher() {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    } stop_launcher{launcher};
    // Every wait below is bounded by one deadline: a registry that stops answering fails the test.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    const auto in_time = [&] { return std::chrono::steady_clock::now() < deadline; };
    std::string address;
    while (address.empty() && in_time()) {
        std::this_thread::sleep_for(100ms);
        address = shell(
            "dbus-send --session --reply-timeout=2000 --print-reply=literal --dest=org.a11y.Bus "
            "/org/a11y/bus "
            "org.a11y.Bus.GetAddress "
            "2>/dev/null | tr -d ' \\n'");
    }
    ASSERT_FALSE(address.empty());
    shell(
        "dbus-send --session --reply-timeout=2000 --print-reply --dest=org.a11y.Bus /org/a11y/bus "
        "org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true");
    shell(std::string(
              "dbus-send --session --reply-timeout=2000 --print-reply --dest=org.a11y.Bus /org/a11y/bus "
              "org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:ScreenReaderEnabled "
              "variant:boolean:") +
          (screen_reader ? "true" : "false"));
    EXPECT_NE(
        shell("dbus-send --session --reply-timeout=2000 --print-reply --dest=org.a11y.Bus /org/a11y/bus "
              "org.freedesktop.DBus.Properties.Get string:org.a11y.Status string:ScreenReaderEnabled"
              " 2>&1")
            .find(screen_reader ? "true" : "false"),
        std::string::npos)
        << "the accessibility bus did not take the screen reader's state";
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_NE(session, nullptr);
    auto started = start_controlled_editor(
        std::string(PELTO_EXAMPLES) + "/sample.pelto",
        {{"BRENDOSTA_NO_SYSTEM_FONTS", "1"}, {"DBUS_SESSION_BUS_ADDRESS", session}}, "-screen 0 1440x900x24");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    const std::string bus = "dbus-send --bus='" + address + "' --reply-timeout=3000 --print-reply=literal ";
    std::string app_name;
    while (app_name.empty() && in_time()) {
        std::this_thread::sleep_for(100ms);
        c->call("ui.inspect", json::Json::object());  // frames keep coming
        const std::string children = shell(bus +
                                           "--dest=org.a11y.atspi.Registry /org/a11y/atspi/accessible/root "
                                           "org.a11y.atspi.Accessible.GetChildren 2>/dev/null");
        std::smatch m;
        if (std::regex_search(children, m, std::regex(":[0-9]+\\.[0-9]+"))) app_name = m.str();
    }
    ASSERT_FALSE(app_name.empty()) << "the registry lists no application";
    const auto key = [&](const char* k) {
        c->call("ui.input", json::Json{{"events", json::Json::array({json::Json{{"key", k}}})}});
    };
    const auto ask = [&](const std::string& path, const std::string& call) {
        return shell(bus + "--dest=" + app_name + " " + path + " " + call + " 2>&1");
    };
    const auto value_of = [](const std::string& reply) {
        std::smatch m;
        return std::regex_search(reply, m, std::regex("variant\\s+(.*?)\\s*$")) ? m[1].str() : std::string();
    };
    const auto name_of = [&](const std::string& path) {
        return value_of(ask(path,
                            "org.freedesktop.DBus.Properties.Get string:org.a11y.atspi.Accessible "
                            "string:Name"));
    };
    // Every object of the application, walked from its root through GetChildren as a client walks it
    // (paths are not numbered in order).
    const auto all_objects = [&] {
        std::vector<std::string> out, next{"/org/a11y/atspi/accessible/root"};
        const std::regex child("(/org/a11y/atspi/accessible/[0-9]+)");
        while (!next.empty() && out.size() < 2000 && in_time()) {
            const std::string path = next.back();
            next.pop_back();
            if (path.ends_with("/root") == false) out.push_back(path);
            const std::string children = ask(path, "org.a11y.atspi.Accessible.GetChildren");
            for (auto it = std::sregex_iterator(children.begin(), children.end(), child);
                 it != std::sregex_iterator(); ++it)
                next.push_back((*it)[1].str());
        }
        return out;
    };
    std::set<std::string> names;
    std::set<std::string> canvas_said;  // the descriptions of the nodes named Canvas
    std::string prototype;
    std::map<std::string, std::string> rail;  // the rail's tabs by name
    for (const std::string& node : all_objects()) {
        const std::string name = name_of(node);
        if (name.empty()) continue;
        names.insert(name);
        if (name == "Canvas")
            canvas_said.insert(value_of(ask(node,
                                            "org.freedesktop.DBus.Properties.Get "
                                            "string:org.a11y.atspi.Accessible string:Description")));
        const std::string role = ask(node, "org.a11y.atspi.Accessible.GetRoleName");
        if (name == "Prototype" && role.find("page tab") != std::string::npos) prototype = node;
        // The rail's tabs lie at the window's left edge.
        std::smatch x;
        const std::string extents = ask(node, "org.a11y.atspi.Component.GetExtents uint32:1");
        if ((name == "File" || name == "Assets" || name == "Variables") &&
            std::regex_search(extents, x, std::regex("int32\\s+(-?[0-9]+)")) && std::stoi(x[1].str()) < 8)
            rail[name] = node;
    }
    for (const char* container : {"Sidebar", "Layers", "Design", "Canvas"})
        EXPECT_TRUE(names.count(container)) << container;
    // The canvas says what is selected: nothing, on the sample's first page.
    EXPECT_TRUE(std::any_of(canvas_said.begin(), canvas_said.end(),
                            [](const std::string& d) { return d.ends_with(", nothing selected"); }))
        << canvas_said.size() << " descriptions";
    ASSERT_FALSE(prototype.empty()) << "no Prototype tab";
    EXPECT_NE(ask(prototype, "org.a11y.atspi.Action.DoAction int32:0").find("true"), std::string::npos);
    std::string tab;
    while (tab != "Prototype" && in_time()) {
        std::this_thread::sleep_for(50ms);
        const json::Json r = c->call("ui.inspect", json::Json::object());
        if (r["ok"] == true && r["result"]["rightTab"].is_string())
            tab = r["result"]["rightTab"].get<std::string>();
    }
    EXPECT_EQ(tab, "Prototype");
    // Each rail tab through the paths found before the right panel changed, as a client keeps them: each
    // still names its tab and does what its click does.
    const auto inspected = [&](const char* field) {
        return c->call("ui.inspect", json::Json::object())["result"][field];
    };
    struct RailStep {
        const char* tab;
        std::function<bool()> done;
    };
    for (const RailStep& step : {RailStep{"Assets", [&] { return inspected("leftTab") == "Assets"; }},
                                 RailStep{"File", [&] { return inspected("leftTab") == "File"; }},
                                 RailStep{"Variables", [&] { return inspected("variables") == true; }}}) {
        ASSERT_TRUE(rail.count(step.tab)) << "no " << step.tab << " tab in the rail";
        EXPECT_EQ(name_of(rail[step.tab]), step.tab);
        EXPECT_NE(ask(rail[step.tab], "org.a11y.atspi.Action.DoAction int32:0").find("true"),
                  std::string::npos)
            << step.tab;
        EXPECT_TRUE(wait_until(std::string("the rail's ") + step.tab, step.done));
    }
    // The variables window closed again, so that the keyboard reaches the toolbar.
    EXPECT_EQ(c->call("ui.set", json::Json{{"variablesWindow", false}})["ok"], true);
    EXPECT_TRUE(wait_until("the variables window closed", [&] { return inspected("variables") == false; }));
    // The keyboard in the toolbar: the registry's focused accessible follows a Tab to the next button.
    const auto region = [&] {
        const json::Json r = c->call("ui.inspect", json::Json::object());
        return r["ok"] == true && r["result"]["focus"]["region"].is_string()
                   ? r["result"]["focus"]["region"].get<std::string>()
                   : std::string();
    };
    for (int i = 0; i < 4 && region() != "toolbar" && in_time(); ++i)
        key("F6");
    ASSERT_EQ(region(), "toolbar");
    // The accessible whose state holds FOCUSED (bit 12), as its name and role.
    const auto focused = [&]() -> std::pair<std::string, std::string> {
        for (int i = 0; i < 3; ++i)
            c->call("ui.inspect", json::Json::object());  // the snapshot of a frame after the key
        for (const std::string& node : all_objects()) {
            const std::string state = ask(node, "org.a11y.atspi.Accessible.GetState");
            std::smatch m;
            if (!std::regex_search(state, m, std::regex("uint32\\s+([0-9]+)")) ||
                !(std::stoull(m[1].str()) & (1u << 12)))
                continue;
            return {name_of(node), ask(node, "org.a11y.atspi.Accessible.GetRoleName")};
        }
        return {};
    };
    // From the current tool's button a Tab goes to its group's flyout opener, the next to the next tool.
    struct Step {
        const char* key;
        const char* name;
    };
    for (const Step& step : {Step{nullptr, "Move"}, Step{"Tab", "Move tools"}, Step{"Tab", "Frame"}}) {
        if (step.key) key(step.key);
        const auto [name, role] = focused();
        EXPECT_EQ(name, step.name) << role;
    }
    // A second window: the application holds one frame per window, each named by the file it shows. With
    // a screen reader the request is refused and the files stay tabs of the one frame.
    ASSERT_EQ(c->call("engine.execute",
                      json::Json{{"command", "file.new"}, {"params", json::Json::object()}})["ok"],
              true);
    const json::Json opened = c->call("window.new", json::Json{{"index", 0}});
    // The variables window had a number of its own: the second document window has the next free one.
    json::Json second;
    if (screen_reader) {
        EXPECT_EQ(opened["ok"], false) << opened.dump();
        EXPECT_NE(opened.dump().find("screen reader"), std::string::npos) << opened.dump();
    } else {
        ASSERT_TRUE(opened["result"]["window"].is_number()) << opened.dump();
        second = opened["result"]["window"];
    }
    const std::size_t expected_frames = screen_reader ? 1 : 2;
    std::set<std::string> frames;
    std::size_t frame_count = 0;
    const auto listed = [&] {
        return frame_count == expected_frames && (screen_reader || frames.size() == expected_frames);
    };
    while (!listed() && in_time()) {
        std::this_thread::sleep_for(100ms);
        c->call("ui.inspect", json::Json::object());
        if (!screen_reader) c->call("ui.inspect", json::Json{{"window", second}});
        const std::string children = shell(bus + "--dest=" + app_name +
                                           " /org/a11y/atspi/accessible/root "
                                           "org.a11y.atspi.Accessible.GetChildren 2>/dev/null");
        frames.clear();
        frame_count = 0;
        const std::regex path("(/org/a11y/atspi/accessible/[0-9]+)");
        for (auto it = std::sregex_iterator(children.begin(), children.end(), path);
             it != std::sregex_iterator(); ++it) {
            ++frame_count;
            if (const std::string name = name_of((*it)[1].str()); !name.empty()) frames.insert(name);
        }
    }
    if (screen_reader)
        EXPECT_EQ(frame_count, 1u) << "one frame, the main window's";
    else
        EXPECT_EQ(frames, (std::set<std::string>{"Sample", "Untitled"}));
    c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(editor->wait_exit(std::chrono::seconds(30)), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
