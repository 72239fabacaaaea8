/*
 * Turns the JSON entries of a control request into toolkit input events and queues them on the
 * app. `read_input_events` parses the whole list into a ParsedInput without touching the app, so
 * an error in a late entry leaves nothing queued. `ui_input` then hands controller buttons to the
 * prototype's queue, settles the click counts and appends the events to `pending_input`. An entry
 * stands for one action: its keys are tried in a fixed order and the first that fits wins, so the
 * order of the blocks is part of the behaviour.
 */
#include "ui/control/input_synthesis.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "base/ascii.h"
#include "json/print.h"
#include "ui-support/native_window.h"

namespace brendosta::ui {
namespace {

using ui_support::InputEvent;

// Null means the key is absent; a key holding JSON null still gives a pointer. The pointer aims
// into `o` and lasts only as long as `o` does.
const json::Json* member(const json::Json& o, std::string_view key) {
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// Strict on purpose of type: 1, "true" and null all read as false, without an error.
bool flag(const json::Json& o, std::string_view key) {
    const json::Json* v = member(o, key);
    return v && v->is_boolean() && v->get<bool>();
}

// Reads the first two elements and ignores more, so [3, 4, 5] gives (3, 4). A malformed point
// reads as absent: the entry goes on to its next key and is refused as unknown if none fits.
std::optional<std::pair<float, float>> point(const json::Json* v) {
    if (!v || !v->is_array() || v->size() < 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
        return std::nullopt;
    return std::pair{(*v)[0].get<float>(), (*v)[1].get<float>()};
}

// Unlike std::isspace this doesn't depend on the locale and takes any char value, bytes of UTF-8
// text included.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The result is a view into the caller's text, so that text must outlive it.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_space(s.back()))
        s.remove_suffix(1);
    return s;
}

struct Mods {
    bool shift = false, ctrl = false, alt = false;
};

// Overwrites all three flags, so flags already set in the event don't survive.
void apply(InputEvent& e, const Mods& m) {
    e.shift = m.shift;
    e.ctrl = m.ctrl;
    e.alt = m.alt;
}

}  // namespace

// The result points into the static name table, not into `value`, and has the table's spelling. A
// fraction such as 2.0 is neither an index nor a name and gives nothing.
std::optional<std::string_view> gamepad_button_name(const json::Json& value) {
    if (value.is_number_integer() || value.is_number_unsigned()) {
        if (value.is_number_integer() && value.get<std::int64_t>() < 0) return std::nullopt;
        const std::uint64_t i = value.get<std::uint64_t>();
        if (i < kGamepadButtons.size()) return kGamepadButtons[i];
        return std::nullopt;
    }
    if (!value.is_string()) return std::nullopt;
    const std::string_view given = trimmed(value.get_ref<const std::string&>());
    // `substr(8)` drops the eight characters of "Gamepad ", so "lb" and "gamepad LB" both give
    // "Gamepad LB". A name in the table shorter than that would make substr throw.
    for (std::string_view name : kGamepadButtons)
        if (base::ascii_iequal(given, name) || base::ascii_iequal(given, name.substr(8))) return name;
    return std::nullopt;
}

// An early return drops `out` with the entries read so far, which keeps a request whole or
// refused. An empty array is valid and gives zero entries.
tl::expected<ParsedInput, std::string> read_input_events(const json::Json& params) {
    const json::Json* events = params.is_object() ? member(params, "events") : nullptr;
    if (!events || !events->is_array()) return tl::unexpected(std::string(kEventsRequired));
    // A sequence cut short could leave a button or key held: too long a request is refused whole.
    if (events->size() > kMaxInputEntries)
        return tl::unexpected(fmt::format("at most {} input events in one request", kMaxInputEntries));
    ParsedInput out;
    for (const json::Json& entry : *events) {
        auto unknown = [&] {
            return tl::unexpected(fmt::format("unknown input event {}", json::json_to_compact_text(entry)));
        };
        if (!entry.is_object()) return unknown();
        Mods m;
        const bool cmd = flag(entry, "cmd");
        // `cmd` and `ctrl` fold into the one ctrl flag, so either spelling of a shortcut gives the
        // same events.
        m.ctrl = cmd || flag(entry, "ctrl");
        m.alt = flag(entry, "alt");
        m.shift = flag(entry, "shift");
        std::size_t button = 0;
        // Anything but "secondary", a wrong type included, means the primary button, index 0.
        if (const json::Json* b = member(entry, "button");
            b && b->is_string() && b->get<std::string>() == "secondary")
            button = 1;
        // A press or a release of a finger on a touch screen (the primary button only).
        const bool touch = button == 0 && flag(entry, "touch");
        bool done = false;
        // The modifiers come as their own event first, as the system sends them.
        auto hold_mods = [&] {
            // Pushed even when no modifier is given, so each press states the modifiers afresh
            // instead of leaving an earlier entry's in force.
            InputEvent mods;
            mods.kind = InputEvent::Kind::modifiers;
            apply(mods, m);
            out.events.push_back(mods);
        };
        auto pointer_to = [&](std::pair<float, float> at) {
            InputEvent e;
            e.kind = InputEvent::Kind::pointer_move;
            e.x = at.first;
            e.y = at.second;
            e.touch = touch;
            out.events.push_back(e);
        };
        // A move sends no modifiers event, so modifier flags in such an entry have no effect.
        if (auto at = point(member(entry, "move"))) {
            pointer_to(*at);
            done = true;
        }
        // The pointer is moved to the spot before the button changes there. With shift, a `down`
        // at [10, 20] gives three events: modifiers, a move to (10, 20), then the press. An entry
        // with both keys yields just the press, as "down" is tried first.
        for (std::string_view key : {"down", "up"}) {
            if (done) break;
            if (auto at = point(member(entry, key))) {
                hold_mods();
                pointer_to(*at);
                InputEvent e;
                e.kind = InputEvent::Kind::button;
                e.x = at->first;
                e.y = at->second;
                e.index = button;
                e.down = key == "down";
                e.touch = touch;
                // 0: counted when queued, as the system counts; else the entry's own count.
                e.clicks = 0;
                if (const json::Json* c = member(entry, "clicks"); c && e.down && c->is_number()) {
                    const double n = c->get<double>();
                    // Bounded before the cast, because converting a double outside the target's
                    // range is undefined: 300 becomes 255 and 2.9 becomes 2. Values below 1 leave
                    // the count at 0.
                    if (std::isfinite(n) && n >= 1) e.clicks = static_cast<unsigned char>(std::min(n, 255.0));
                }
                apply(e, m);
                out.events.push_back(e);
                done = true;
            }
        }
        if (!done) {
            if (const json::Json* k = member(entry, "key")) {
                // A key given as a number works too: 5 becomes the name "5".
                const std::string name =
                    k->is_string() ? k->get<std::string>() : json::json_to_compact_text(*k);
                auto press = ui_support::named_key_event(name);
                if (!press) return tl::unexpected(fmt::format("unknown key `{}`", name));
                hold_mods();
                apply(*press, m);
                // One entry is a full stroke: the same event is pushed as the press and again,
                // with `down` cleared, as the release.
                press->repeat = false;
                out.events.push_back(*press);
                press->down = false;
                out.events.push_back(*press);
                done = true;
            }
        }
        if (!done) {
            if (const json::Json* t = member(entry, "text"); t && t->is_string()) {
                InputEvent e;
                e.kind = InputEvent::Kind::text;
                e.text = t->get<std::string>();
                out.events.push_back(std::move(e));
                done = true;
            }
        }
        // An input method's composition in progress, its cursor in characters (0 when not given).
        if (!done) {
            if (const json::Json* t = member(entry, "preedit"); t && t->is_string()) {
                InputEvent e;
                e.kind = InputEvent::Kind::preedit;
                e.text = t->get<std::string>();
                const json::Json* at = member(entry, "cursor");
                const double cursor = at && at->is_number() ? at->get<double>() : 0;
                // The comparison is false for NaN and negative numbers, and the cap keeps the
                // conversion in range; 3.7 gives 3.
                e.index = cursor > 0 ? static_cast<std::size_t>(std::min(cursor, 1e6)) : 0;
                out.events.push_back(std::move(e));
                done = true;
            }
        }
        // A file dropped on the window, by its path.
        if (!done) {
            if (const json::Json* t = member(entry, "drop"); t && t->is_string()) {
                InputEvent e;
                e.kind = InputEvent::Kind::drop;
                e.text = t->get<std::string>();
                out.events.push_back(std::move(e));
                done = true;
            }
        }
        if (!done) {
            // Here x and y carry the scroll amounts, not a position.
            if (auto by = point(member(entry, "scroll"))) {
                hold_mods();
                InputEvent e;
                e.kind = InputEvent::Kind::wheel;
                e.x = by->first;
                e.y = by->second;
                apply(e, m);
                out.events.push_back(e);
                done = true;
            }
        }
        if (!done) {
            // Buttons go to a list of their own, so their order relative to the other events isn't
            // kept.
            if (const json::Json* g = member(entry, "gamepad")) {
                auto name = gamepad_button_name(*g);
                if (!name)
                    return tl::unexpected(
                        fmt::format("unknown controller button {} (an index 0-16 or one of {})",
                                    json::json_to_compact_text(*g), fmt::join(kGamepadButtons, ", ")));
                out.buttons.emplace_back(*name);
                done = true;
            }
        }
        if (!done && flag(entry, "leave")) {
            InputEvent e;
            e.kind = InputEvent::Kind::pointer_left;
            out.events.push_back(e);
            done = true;
        }
        if (!done) {
            // A `hold` that is no object, such as false, sends the event with no flag set from it.
            if (const json::Json* h = member(entry, "hold")) {
                InputEvent e;
                e.kind = InputEvent::Kind::modifiers;
                if (h->is_object()) {
                    e.alt = flag(*h, "alt");
                    e.ctrl = flag(*h, "cmd") || flag(*h, "ctrl");
                    e.shift = flag(*h, "shift");
                }
                out.events.push_back(e);
                done = true;
            }
        }
        if (!done) return unknown();
        // Counts entries, not events: a key entry adds 1 here though it gives three events.
        ++out.entries;
    }
    return out;
}

tl::expected<json::Json, std::string> ui_input(AppState& app, const json::Json& params, ButtonSink buttons) {
    auto parsed = read_input_events(params);
    if (!parsed) return tl::unexpected(std::move(parsed.error()));
    // Checked before anything is queued, so a request mixing keys and controller buttons is
    // refused whole when nothing plays.
    if (!parsed->buttons.empty()) {
        if (!buttons) return tl::unexpected(std::string(kNoPlayingPrototype));
        for (std::string& b : parsed->buttons)
            buttons->push_back(std::move(b));
    }
    // One time serves the whole batch, so presses within one request lie zero seconds apart for
    // the click counter.
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    for (InputEvent& e : parsed->events) {
        // A count above 0 came with the entry; 0 asks the counter to work it out from button,
        // place and time. Releases were left at 0 by the parser and get 1.
        if (e.kind == InputEvent::Kind::button && e.down)
            e.clicks = app.synthetic_clicks.press(e.index, e.x, e.y, now, e.clicks);
        else if (e.kind == InputEvent::Kind::button)
            e.clicks = 1;
        app.pending_input.push_back(std::move(e));
    }
    // Asks for a frame, in which the queued events can be taken up; the toolkit may be null.
    if (app.toolkit) app.toolkit->request_repaint(app.current_window);
    return json::Json{{"queued", json::json_uint(parsed->entries)}};
}

}  // namespace brendosta::ui
