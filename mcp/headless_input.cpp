// The control methods that stand for a user's hands: key presses, typed text and pointer gestures,
// turned into the engine steps the editor's keyboard and canvas handling use.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/params/params.h"
#include "mcp/headless.h"
#include "model/node.h"

namespace brendosta::mcp {
namespace {

// Upper bound for the `steps` a drag may ask for. Each step becomes one move event, so this caps
// how many events a single call can queue.
constexpr std::uint64_t kMaxDragSteps = 200;
constexpr std::uint64_t kDefaultDragSteps = 8;

// Looks up a key and treats an explicit JSON null like a missing key, so callers need only one
// null check. Params that are not an object also give nullptr. The pointer refers into `params`
// and must not outlive it.
const Json* member(const Json& params, std::string_view key) {
    if (!params.is_object()) return nullptr;
    auto it = params.find(key);
    return it == params.end() || it->is_null() ? nullptr : &*it;
}

// A missing value and one that cannot be read as a boolean both count as false, so a bad modifier
// flag never fails the call.
bool flag(const Json& params, std::string_view key) {
    const Json* v = member(params, key);
    if (!v) return false;
    return engine::value_as_bool(*v).value_or(false);
}

std::optional<double> number(const Json& params, std::string_view key) {
    const Json* v = member(params, key);
    return v ? engine::value_as_number(*v) : std::nullopt;
}

std::optional<double> number_value(const Json& v) {
    return engine::value_as_number(v);
}

Json id_list(const std::vector<model::NodeId>& ids) {
    Json out = Json::array();
    for (auto id : ids)
        out.push_back(json::json_uint(id));
    return out;
}

// The enum value is used directly as an index, so the order of `kToolNames` has to match the order
// of `engine::Tool`.
std::string_view tool_name(const engine::Session& s) {
    return engine::kToolNames[static_cast<std::size_t>(s.tools.current)];
}

// Tests an inclusive range of enum values, so it depends on declaration order: a tool inserted
// between `frame` and `star` counts as a shape tool without any change here.
bool is_shape_tool(engine::Tool t) {
    const auto i = static_cast<std::size_t>(t);
    return i >= static_cast<std::size_t>(engine::Tool::frame) &&
           i <= static_cast<std::size_t>(engine::Tool::star);
}

// The kinds for which `ui_key` starts vector editing. A selection holding any other kind falls
// back to plain `select.children`.
bool is_vector_editable(const model::NodeKind& k) {
    return model::is_kind<model::Rectangle>(k) || model::is_kind<model::Ellipse>(k) ||
           model::is_kind<model::Polygon>(k) || model::is_kind<model::Star>(k) ||
           model::is_kind<model::Line>(k) || model::is_kind<model::Vector>(k) ||
           model::is_kind<model::BooleanOp>(k);
}

// Gives JSON null when there is no current tab or the tab has no text edit open, so the `textEdit`
// field in the pointer reply is present either way.
Json text_edit_json(const engine::Session& s) {
    auto tab = engine::current_tab(s);
    if (!tab || !(*tab)->text_edit) return Json(nullptr);
    const auto& e = *(*tab)->text_edit;
    return Json{{"id", json::json_uint(e.node)},
                {"caret", json::json_uint(e.caret)},
                {"anchor", json::json_uint(e.anchor)}};
}

}  // namespace

// Tries the handlers in a fixed order: an open text edit first, then the tool's own mode keys,
// then canvas shortcuts, and last the arrow and digit fallbacks. The first one that takes the key
// ends the call, so reordering them changes what a key means. UI requests posted by direct service
// steps are cleared here.
Outcome<Json> HeadlessBackend::ui_key(const Json& params) {
    const Json* key_v = member(params, "key");
    if (!key_v || !key_v->is_string()) return failure("`key` required");
    const std::string key = key_v->get<std::string>();
    const KeyChord chord{key, flag(params, "shift"), flag(params, "alt"), flag(params, "cmd"),
                         flag(params, "ctrl")};

    if (text_editing()) {
        auto bound = services_.command_for_key_chord(KeyContext::text_editing, chord);
        // A binding runs as a command during text editing only when Cmd, Alt or Ctrl is held. A
        // bound key that is plain or has just Shift goes on to the text editor instead.
        if (bound && (chord.cmd || chord.alt || chord.ctrl)) {
            auto r = run_engine_command(*bound, Json::object());
            if (!r) return failure(std::move(r.error()));
            return Json{{"command", *bound}};
        }
        // An unbound one-character key with Cmd is kept out of the text editor and falls through
        // to the canvas keys below. Everything else still pending here is handed to the text
        // editor.
        if (!(!bound && key.size() == 1 && chord.cmd)) {
            const bool home_end = key == "Home" || key == "End";
            // Ctrl or Cmd means a word step for ordinary keys but a whole-text step for Home and
            // End. Ctrl+ArrowLeft gives word = true and whole = false; Ctrl+End gives the reverse.
            const bool word = home_end ? false : (chord.ctrl || chord.cmd);
            const bool whole = home_end ? (chord.ctrl || chord.cmd) : false;
            auto r = services_.text_edit_key(session_, key, chord.shift, word, whole);
            session_.ui_requests.clear();
            if (!r) return failure(r.error().text());
            return Json{{"ok", true}, {"textEdit", true}};
        }
    }

    // Canvas keys.
    auto mode = services_.tool_mode_key(session_, key, chord.shift, chord.alt, chord.cmd);
    session_.ui_requests.clear();
    if (!mode) return failure(mode.error().text());
    // True means the active tool mode consumed the key, so no shortcut lookup follows and the
    // reply names no command.
    if (*mode) return Json{{"ok", true}};

    auto bound = services_.command_for_key_chord(KeyContext::canvas, chord);
    if (!bound) {
        // Parsing happens only after the binding lookup fails. It separates a key name that is not
        // recognised from a known key that merely has no shortcut, and the two get different
        // errors.
        auto parsed = services_.parse_key(key);
        if (!parsed) return failure(fmt::format("unknown key `{}`", key));
        int dx = 0, dy = 0;
        if (*parsed == "ArrowUp") dy = -1;
        if (*parsed == "ArrowDown") dy = 1;
        if (*parsed == "ArrowLeft") dx = -1;
        if (*parsed == "ArrowRight") dx = 1;
        if (dx != 0 || dy != 0) {
            // Arrows move the selection, or pan the view when nothing is selected. Shift+ArrowUp
            // with a layer selected runs `transform.nudge` with dx 0, dy -1 and big true.
            const char* command = engine::selected_ids(session_).empty() ? "view.pan" : "transform.nudge";
            return run_engine_command(
                command, Json{{"dx", json::json_int(dx)}, {"dy", json::json_int(dy)}, {"big", chord.shift}});
        }
        const bool no_flags = !chord.shift && !chord.alt && !chord.cmd && !chord.ctrl;
        if (parsed->size() == 1 && no_flags && (*parsed)[0] >= '0' && (*parsed)[0] <= '9' &&
            services_.number_keys_opacity(session_))
            return run_engine_command("object.opacityKeys", Json{{"digits", *parsed}});
        return failure(fmt::format("no shortcut for `{}` with these modifiers", key));
    }

    // This command goes through the escape step instead of being run by its id, yet the reply
    // still names it as the command.
    if (*bound == "select.none") {
        auto r = services_.escape_key_step(session_);
        session_.ui_requests.clear();
        if (!r) return failure(r.error().text());
    } else if (*bound == "select.children") {
        // Starts as a successful null, so the branch that only confirms an edit, and never assigns
        // `r`, passes the error check below.
        Outcome<Json> r = Json(nullptr);
        const auto selection = engine::selected_ids(session_);
        auto tab = engine::current_tab(session_);
        const model::Document* doc = tab ? (*tab)->document.get() : nullptr;
        auto node_of = [&](model::NodeId id) { return doc ? doc->nodes.find(id) : nullptr; };
        // The order of these cases decides the outcome: an active shape tool places its shape even
        // when a text layer is selected, and a single text layer opens for typing before vector
        // editing is considered.
        if (is_shape_tool(session_.tools.current)) {
            r = run_engine_command("tool.place", Json::object());
        } else if (selection.size() == 1 && node_of(selection[0]) &&
                   model::is_kind<model::Text>(node_of(selection[0])->kind)) {
            r = run_engine_command("text.edit.begin", Json{{"id", json::json_uint(selection[0])}});
        } else if (!services_.path_or_vector_edit_active(session_)) {
            // The empty check is needed because `std::all_of` is true for an empty range. An id
            // with no node in the document also makes this false.
            const bool all_vector =
                !selection.empty() && std::all_of(selection.begin(), selection.end(), [&](auto id) {
                    const model::Node* n = node_of(id);
                    return n && is_vector_editable(n->kind);
                });
            r = all_vector ? run_engine_command("vector.edit.begin", Json{{"ids", id_list(selection)}})
                           : run_engine_command("select.children", Json::object());
        } else {
            (void)services_.confirm_edit_step(session_);
            session_.ui_requests.clear();
        }
        if (!r) return failure(std::move(r.error()));
    } else {
        auto r = run_engine_command(*bound, Json::object());
        if (!r) return failure(std::move(r.error()));
    }
    // The tool is read after the command has run, so the reply shows any switch the command made.
    return Json{{"command", *bound}, {"tool", std::string(tool_name(session_))}};
}

// Hands the whole string to the open text edit in one call, not key by key. It needs an edit
// already in progress and fails otherwise.
Outcome<Json> HeadlessBackend::ui_type(const Json& params) {
    const Json* text = member(params, "text");
    if (!text || !text->is_string()) return failure("`text` required");
    if (!text_editing())
        return failure(
            "not editing text: double-click a text layer, press Enter on it, or run text.edit.begin {id}");
    auto r = services_.apply_text_edit(session_, text->get_ref<const std::string&>());
    session_.ui_requests.clear();
    if (!r) return failure(r.error().text());
    return Json{{"ok", true}};
}

// Turns one request into a list of canvas events, then plays them in order. All parameters are
// checked while the list is built, so a bad request fails before the session is touched.
Outcome<Json> HeadlessBackend::ui_pointer(const Json& params) {
    auto tab = engine::current_tab(session_);
    const engine::ViewState* view = tab ? &(*tab)->view : nullptr;
    const double zoom = view ? std::max(view->zoom, 0.000001) : 1.0;

    geom::Point start;
    auto x = number(params, "x");
    auto y = number(params, "y");
    auto sx = number(params, "sx");
    auto sy = number(params, "sy");
    // Page coordinates win when both pairs are given. Screen coordinates also need a current tab,
    // because its view supplies the conversion.
    if (x && y) {
        start = {*x, *y};
    } else if (sx && sy && view) {
        // The floor keeps the division away from zero. With width 800, zoom 2 and center_x 100, sx
        // 500 becomes (500 - 400) / 2 + 100 = 150 on the page.
        const double zs = std::max(view->zoom, 0.000000001);
        start = {(*sx - view->width / 2) / zs + view->center_x,
                 (*sy - view->height / 2) / zs + view->center_y};
    } else {
        return failure("pass x, y (page coordinates) or sx, sy (screen)");
    }

    struct Pressure {
        bool present = false;
        float value = 0;
    };
    // A missing or non-finite pressure is reported as absent, which is different from a pressure
    // of 0. Other values are clamped, so 1.7 becomes 1.
    auto read_pressure = [&](std::string_view key) {
        auto v = number(params, key);
        if (!v || !std::isfinite(*v)) return Pressure{};
        return Pressure{true, static_cast<float>(std::clamp(*v, 0.0, 1.0))};
    };
    const Pressure pressure = read_pressure("pressure");
    Pressure pressure_to = read_pressure("pressureTo");
    // Without `pressureTo` the drag keeps its starting pressure throughout.
    if (!pressure_to.present) pressure_to = pressure;

    const bool shift = flag(params, "shift"), alt = flag(params, "alt"), cmd = flag(params, "cmd"),
               ctrl = flag(params, "ctrl");
    // The scaled pair is the page point times the zoom, with no view centre or size applied: page
    // (10, 20) at zoom 2 gives (20, 40).
    auto event = [&](geom::Point p, PointerPhase phase, Pressure pr) {
        return CanvasPointerEvent{pr.present, pr.value, p.x, p.y, p.x * zoom, p.y * zoom,
                                  zoom,       shift,    alt, cmd, ctrl,       phase};
    };

    std::string kind = "click";
    if (const Json* k = member(params, "kind"); k && k->is_string()) kind = k->get<std::string>();
    std::vector<CanvasPointerEvent> events;
    // The single-phase kinds let a caller spread one gesture over several calls, while click and
    // drag queue their own press and release.
    if (kind == "down") {
        events.push_back(event(start, PointerPhase::down, pressure));
    } else if (kind == "move") {
        events.push_back(event(start, PointerPhase::move, pressure));
    } else if (kind == "up") {
        events.push_back(event(start, PointerPhase::up, pressure));
    } else if (kind == "hover") {
        events.push_back(event(start, PointerPhase::hover, pressure));
    } else if (kind == "click") {
        events.push_back(event(start, PointerPhase::down, pressure));
        events.push_back(event(start, PointerPhase::up, pressure));
    } else if (kind == "double" || kind == "doubleclick" || kind == "dblclick") {
        events.push_back(event(start, PointerPhase::double_click, pressure));
    } else if (kind == "drag") {
        const Json* to = member(params, "to");
        if (!to || !to->is_array()) return failure("drag needs `to: [x, y]`");
        // The size is checked before either element is read, so a short array ends in the `bad to`
        // error. Elements after the second are ignored.
        auto tx = to->size() >= 2 ? number_value((*to)[0]) : std::nullopt;
        auto ty = to->size() >= 2 ? number_value((*to)[1]) : std::nullopt;
        if (!tx || !ty) return failure("bad `to`: expected [x, y]");
        const geom::Point end{*tx, *ty};
        std::uint64_t steps = kDefaultDragSteps;
        // A negative or non-integer `steps` leaves the default of 8. The clamp below then turns 0
        // into 1, which also keeps the division by `steps` valid, and 500 into 200.
        if (const Json* s = member(params, "steps")) {
            if (s->is_number_unsigned()) {
                steps = s->get<std::uint64_t>();
            } else if (s->is_number_integer() && s->get<std::int64_t>() >= 0) {
                steps = static_cast<std::uint64_t>(s->get<std::int64_t>());
            }
        }
        steps = std::clamp<std::uint64_t>(steps, 1, kMaxDragSteps);
        events.push_back(event(start, PointerPhase::down, pressure));
        for (std::uint64_t i = 1; i <= steps; ++i) {
            // Dragging from (0, 0) to (80, 40) in 8 steps puts the first move at t = 0.125, which
            // is (10, 5). The last move uses `end` itself, so rounding cannot leave it slightly
            // off target.
            const double t = static_cast<double>(i) / static_cast<double>(steps);
            const geom::Point p =
                i == steps ? end
                           : geom::Point{start.x + t * (end.x - start.x), start.y + t * (end.y - start.y)};
            Pressure pr;
            if (pressure.present && pressure_to.present) {
                const float tf = static_cast<float>(t);
                // Pressure follows the same fraction as the position: from 0.2 to 1.0, the first
                // of 8 moves carries 0.3.
                pr = {true, pressure.value + tf * (pressure_to.value - pressure.value)};
            }
            events.push_back(event(p, PointerPhase::move, pr));
        }
        events.push_back(event(end, PointerPhase::up, pressure_to));
    } else {
        return failure(fmt::format("unknown pointer kind `{}` (down|move|up|click|double|hover|drag)", kind));
    }

    // Stops at the first failing event, and this loop does not undo the events already handled. UI
    // requests are cleared before the check so that a failure leaves none behind.
    for (const auto& e : events) {
        auto r = services_.handle_canvas_event(session_, e);
        session_.ui_requests.clear();
        if (!r) return failure(r.error().text());
    }
    return Json{{"selection", id_list(engine::selected_ids(session_))},
                {"tool", std::string(tool_name(session_))},
                {"textEdit", text_edit_json(session_)}};
}

}  // namespace brendosta::mcp
