#pragma once
// `ui.input`: raw input events for the window's toolkit, read from a control request as a whole or
// not at all, queued for the window's next frames as if the system had sent them.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "json/value.h"
#include "ui-support/input_queue.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr std::size_t kMaxInputEntries = 256;
inline constexpr std::string_view kEventsRequired =
    "`events` required: [{move|down|up: [x, y]} | {key, shift?, alt?, cmd?} | {text} | {leave: true}]";
inline constexpr std::string_view kNoPlayingPrototype =
    "controller buttons go to a prototype that is playing: run proto.present or proto.preview";

inline constexpr std::array<std::string_view, 17> kGamepadButtons = {
    "Gamepad A",  "Gamepad B",    "Gamepad X",    "Gamepad Y",     "Gamepad LB",  "Gamepad RB",
    "Gamepad LT", "Gamepad RT",   "Gamepad View", "Gamepad Menu",  "Gamepad LS",  "Gamepad RS",
    "Gamepad Up", "Gamepad Down", "Gamepad Left", "Gamepad Right", "Gamepad Home"};

// An index 0-16 or a name (trimmed, any case, with or without "Gamepad ").
std::optional<std::string_view> gamepad_button_name(const json::Json& value);

struct ParsedInput {
    std::vector<ui_support::InputEvent> events;
    std::vector<std::string> buttons;  // controller buttons, by name
    std::size_t entries = 0;
};

// The events of a request, or the error text that refuses it whole.
tl::expected<ParsedInput, std::string> read_input_events(const json::Json& params);

// Where controller buttons go: the playing prototype's queue, or none when nothing plays.
using ButtonSink = std::vector<std::string>*;

// Reads the request and queues its events on the main window; answers {"queued": n}.
tl::expected<json::Json, std::string> ui_input(AppState& app, const json::Json& params, ButtonSink buttons);

}  // namespace brendosta::ui
