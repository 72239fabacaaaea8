#include "ui/control/control_pump.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/registry.h"
#include "ui/shell/tab_bar.h"
#include "ui/state/ui_requests.h"

namespace brendosta::ui {
namespace {

constexpr double kRetryOtherWindow = 0.05;

bool window_open(const AppState& app, std::uint64_t id) {
    return id == 0 ||
           std::any_of(app.windows.begin(), app.windows.end(),
                       [&](const WindowRecord& w) { return w.id == id; }) ||
           std::any_of(app.tool_windows.begin(), app.tool_windows.end(),
                       [&](const ToolWindowRecord& t) { return t.id == id; });
}

std::string no_window(std::uint64_t id) {
    return fmt::format("no window {}", id);
}

// A request run in a window other than the main one gives that window the files it opened.
void give_current_window_new_tabs(AppState& app, std::uint64_t mark) {
    if (app.current_window == 0) return;
    const auto window = std::find_if(app.windows.begin(), app.windows.end(),
                                     [&](const WindowRecord& w) { return w.id == app.current_window; });
    if (window == app.windows.end()) return;
    const std::vector<std::uint64_t> taken =
        new_tabs_for_window(app.session.tabs, mark, *window, app.windows);
    window->documents.insert(window->documents.end(), taken.begin(), taken.end());
}

void answer_in_current_window(AppState& app, ControlRequest& request) {
    const std::uint64_t mark = newest_tab_id(app);
    answer_control_request(app, request);
    give_current_window_new_tabs(app, mark);
}

// Commands a plug-in may not run that still reach only the session: the history, the tool module's rows
// (they set the session's tool, its options, or place what a click with it makes) and the files and tabs.
// What they ask of the interface (a dialog, a panel) goes to the interface thread.
bool session_only_command(std::string_view command) {
    static constexpr std::string_view kFileCommands[] = {
        "file.new",   "file.open",    "file.openRecent", "file.save",      "file.saveAs",
        "file.close", "file.moveTab", "file.rename",     "file.duplicate", "file.revert",
    };
    return command == "edit.undo" || command == "edit.redo" || command.starts_with("tool.") ||
           std::find(std::begin(kFileCommands), std::end(kFileCommands), command) != std::end(kFileCommands);
}

// What an edit answered off the interface thread asked of the interface: served before any later request.
bool interface_requests_left(const AppState& app) {
    return !app.session.ui_requests.empty() || app.session.notice.has_value();
}

void serve_left_interface_requests(AppState& app) {
    if (interface_requests_left(app)) drain_ui_requests(app);
}

bool json_true(const json::Json& params, std::string_view key) {
    if (!params.is_object()) return false;
    auto it = params.find(key);
    return it != params.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

bool drawn_report_wanted(const ScreenshotQueue& screenshots, std::uint64_t window) {
    return std::any_of(
        screenshots.pending.begin(), screenshots.pending.end(),
        [&](const PendingScreenshot& p) { return p.window == window && p.drawn && !p.report; });
}

void attach_drawn_report(ScreenshotQueue& screenshots, std::uint64_t window, const json::Json& report) {
    for (PendingScreenshot& p : screenshots.pending)
        if (p.window == window && p.drawn && !p.report) p.report = report;
}

std::uint64_t control_target(const AppState& app, const json::Json& params) {
    if (params.is_object()) {
        auto it = params.find("window");
        if (it != params.end()) {
            if (it->is_number_unsigned()) return it->get<std::uint64_t>();
            if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
                return static_cast<std::uint64_t>(it->get<std::int64_t>());
        }
    }
    return app.focused_window;
}

void control_request_pump(AppState& app, Toolkit& toolkit, ScreenshotQueue& screenshots,
                          std::span<const ScreenshotImage> images, bool canvas_current) {
    const double now = toolkit.now();
    for (const ScreenshotImage& image : images) {
        std::erase_if(screenshots.pending, [&](PendingScreenshot& p) {
            if (p.window != image.window || (p.drawn && !p.report)) return false;
            ControlOutcome answer = screenshot_result(image, p.path);
            if (answer && p.report && answer->is_object()) (*answer)["drawn"] = std::move(*p.report);
            p.request.answer(std::move(answer));
            return true;
        });
    }
    if (!app.control_requests.empty()) serve_left_interface_requests(app);
    std::vector<ControlRequest> waiting = std::exchange(app.control_requests, {});
    for (ControlRequest& request : waiting) {
        if (request.abandoned()) continue;
        const std::uint64_t target = control_target(app, request.params);
        if (!window_open(app, target)) {
            request.answer(tl::unexpected(no_window(target)));
            continue;
        }
        if (target != app.current_window) {
            toolkit.request_repaint(target);
            // The other window may not take that repaint (not drawn yet, or just made again): this window
            // comes back to ask until the request is served there.
            toolkit.request_repaint_after(app.current_window, kRetryOtherWindow);
            app.control_requests.push_back(std::move(request));
            continue;
        }
        if (request.method == "ui.screenshot") {
            PendingScreenshot p;
            if (request.params.is_object())
                if (auto it = request.params.find("path"); it != request.params.end() && it->is_string())
                    p.path = it->get<std::string>();
            p.window = target;
            p.requested = now;
            p.drawn = json_true(request.params, "drawn");
            p.request = std::move(request);
            const bool drawn = p.drawn;
            screenshots.pending.push_back(std::move(p));
            // A report's frame is the next one, which asks for the image itself at its end; a plain
            // image is asked for below, once the canvas shows what was asked of it.
            if (drawn) toolkit.request_repaint(target);
            continue;
        }
        if (request.method == "ui.input" && app.defer_input_answers) {
            // Answered once the window applied the events (the shell's frame sees that).
            ControlOutcome queued = run_control_request(app, request.method, request.params);
            if (queued) {
                app.input_answers.push_back(
                    AppState::InputAnswer{std::move(request), std::move(*queued), {}});
                toolkit.request_repaint(app.current_window);
                continue;
            }
            request.answer(std::move(queued));
            continue;
        }
        answer_in_current_window(app, request);
        // A frameless request's frame may wait a little, so that the next ones are answered between frames.
        if (frameless_control_method(request.method))
            toolkit.request_repaint_after(app.current_window, kFrameAfterRequests);
        else
            toolkit.request_repaint(app.current_window);
    }
    // The image of this frame, once the canvas shows what the requests before asked of it.
    for (PendingScreenshot& p : screenshots.pending) {
        if (p.asked || p.drawn || p.window != app.current_window) continue;
        if (!canvas_current && now - p.requested < kCanvasCatchUp) continue;
        p.asked = true;
        toolkit.capture_screenshot(p.window);
    }
    std::erase_if(screenshots.pending, [&](PendingScreenshot& p) {
        if (now - p.requested < kScreenshotTimeout) return false;
        p.request.answer(tl::unexpected(std::string(kNoScreenshotText)));
        return true;
    });
    if (!screenshots.pending.empty()) toolkit.request_repaint(app.current_window);
}

void control_background_pass(AppState& app, Toolkit& toolkit) {
    if (!app.control_requests.empty()) serve_left_interface_requests(app);
    std::vector<ControlRequest> waiting = std::exchange(app.control_requests, {});
    for (ControlRequest& request : waiting) {
        if (request.abandoned()) continue;
        const std::uint64_t target = control_target(app, request.params);
        if (!window_open(app, target)) {
            request.answer(tl::unexpected(no_window(target)));
            continue;
        }
        const std::optional<bool> hidden = toolkit.window_hidden(target);
        if (!hidden || !*hidden) {
            if (target != app.current_window) {
                toolkit.request_repaint(target);
                toolkit.request_repaint_after(app.current_window, kRetryOtherWindow);
            }
            app.control_requests.push_back(std::move(request));
            continue;
        }
        if (request.method == "ui.input" || request.method == "window.new" ||
            request.method == "ui.screenshot") {
            request.answer(tl::unexpected(fmt::format(
                "window {} is minimised or hidden: `{}` needs it on screen (`ui.render` draws the document "
                "without it)",
                target, request.method)));
            continue;
        }
        // Secondary windows keep no state of their own apart from their records here, so the request is
        // served with the window as the current one.
        const std::uint64_t previous = app.current_window;
        app.current_window = target;
        answer_in_current_window(app, request);
        app.current_window = previous;
    }
}

bool frameless_control_method(std::string_view method) {
    return method == "engine.execute" || method == "engine.commands" || method == "document.inspect" ||
           method == "node.get" || method == "window.list";
}

bool control_request_reads_only(const ControlRequest& request) {
    if (request.method == "engine.commands" || request.method == "document.inspect" ||
        request.method == "node.get")
        return true;
    if (request.method != "engine.execute" || !request.params.is_object()) return false;
    const auto it = request.params.find("command");
    if (it == request.params.end() || !it->is_string()) return false;
    const std::string& command = it->get_ref<const std::string&>();
    return command == "view.get" || command == "node.get" || command == "doc.list" || command == "page.list";
}

bool control_request_reaches_session_only(const AppState& app, const ControlRequest& request) {
    if (request.method != "engine.execute" || !request.params.is_object()) return false;
    const auto it = request.params.find("command");
    if (it == request.params.end() || !it->is_string()) return false;
    const std::string& command = it->get_ref<const std::string&>();
    const engine::CommandRecord* record = engine::find_command(app.session, command);
    return record && (record->plugin != engine::PluginUse::refused || session_only_command(command));
}

LentAnswer answer_control_request_here(AppState& app, ControlRequest& request) {
    if (!app.toolkit || !app.control_requests.empty() || interface_requests_left(app) ||
        request.abandoned() || control_target(app, request.params) != app.current_window)
        return LentAnswer::none;
    const bool reads = control_request_reads_only(request);
    if (!reads && !control_request_reaches_session_only(app, request)) return LentAnswer::none;
    // The toolkit belongs to the interface thread: a failure's repaint is left to the frame that follows.
    Toolkit* const toolkit = std::exchange(app.toolkit, nullptr);
    const std::uint64_t mark = newest_tab_id(app);
    ControlOutcome outcome = reads ? run_control_request(app, request.method, request.params)
                                   : run_engine_command(app, request.params);
    give_current_window_new_tabs(app, mark);
    app.toolkit = toolkit;
    request.answer(std::move(outcome));
    return reads ? LentAnswer::read : LentAnswer::edit;
}

bool control_between_frames(AppState& app, Toolkit& toolkit) {
    std::vector<ControlRequest>& waiting = app.control_requests;
    if (!waiting.empty()) serve_left_interface_requests(app);
    std::size_t done = 0;
    bool answered = false;
    for (; done < waiting.size(); ++done) {
        ControlRequest& request = waiting[done];
        if (request.abandoned()) continue;
        // The order of the requests is kept: the first one that needs a frame stops the run.
        if (!frameless_control_method(request.method) ||
            control_target(app, request.params) != app.current_window)
            break;
        answer_in_current_window(app, request);
        answered = true;
    }
    waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(done));
    if (answered) toolkit.request_repaint_after(app.current_window, kFrameAfterRequests);
    return !waiting.empty();
}

}  // namespace brendosta::ui
