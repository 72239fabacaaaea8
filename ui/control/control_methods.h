#pragma once
// The editor's control methods, served on the UI thread inside the frame of the window a request targets,
// and the small pieces they share: window entries, screenshot results, catalogue entries.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/registry.h"
#include "json/value.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr std::string_view kOneWindowText = "This build has one window: files open as tabs";

// One control method; `ui.screenshot` is served by the pump and is unknown here.
ControlOutcome ui_control(AppState& app, std::string_view method, const json::Json& params);
// ui_control under the state's automation guard; a failure escaping the method leaves "internal error".
ControlOutcome run_control_request(AppState& app, std::string_view method, const json::Json& params);
// `engine.execute` up to what the command asks of the interface: those requests stay in the session's
// (a dialog's are dropped), for drain_ui_requests on the interface thread. Under the automation guard.
ControlOutcome run_engine_command(AppState& app, const json::Json& params);
// Answers a request for a client, which reads the answer as text: `node.get` writes its report straight
// as text (the same bytes as its tree's), the other methods answer as run_control_request.
void answer_control_request(AppState& app, ControlRequest& request);

std::string error_message_string(const engine::EngineError& error);
json::Json window_result(std::uint64_t window);
std::optional<std::string> param_string(const json::Json& params, std::string_view key);

// ---- Window entries and screenshots

json::Json window_entry_json(const AppState& app, std::uint64_t window);

// A captured window: premultiplied RGBA rows from the top.
struct ScreenshotImage {
    std::uint64_t window = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// The PNG of the image, inline as Base64 or written to `path` (an automation write).
ControlOutcome screenshot_result(const ScreenshotImage& image, const std::optional<std::string>& path);

// ---- Catalogue entries

json::Json command_catalogue_entries(std::span<const engine::CommandRecord> records);

}  // namespace brendosta::ui
