/*
 * Offers a key to the canvas states in a fixed order: an active vector edit takes it outright,
 * then a selected guide may use it if neither alt nor cmd is held, then the shape builder. The
 * boolean result says whether the key was used, so false leaves it to the caller. Guide edits run
 * as commands through execute_command. The confirm and Escape steps test the pen's path before
 * vector edit, and Escape undoes just one level of state per call.
 */
#include "engine/cmd/tool/canvas_keys.h"

#include <cmath>

#include "engine/cmd/tool/canvas_events.h"
#include "engine/cmd/vector/mode_commands.h"
#include "engine/dispatcher.h"
#include "engine/history.h"
#include "engine/keys/key_chords.h"
#include "engine/vector/vector_edit.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using json::Json;

// The pointer refers into the document's own list, so it must not outlive a change to that
// document. An index past the end gives null.
const model::Guide* guide_at(const model::Document& doc, NodeId owner, std::size_t index) {
    auto n = model::node_by_id(doc, owner);
    if (!n) return nullptr;
    const std::vector<model::Guide>* list = &n->guides();
    if (const auto* page = std::get_if<model::Page>(&n->kind)) list = &page->guides;
    return index < list->size() ? &(*list)[index] : nullptr;
}

EngineResult<bool> run_key_command(Session& s, std::string_view id, const Json& params) {
    auto r = execute_command(s, id, params);
    if (!r) return fail(r.error());
    return true;
}

std::optional<EngineResult<bool>> guide_key(Session& s, std::string_view key, bool shift) {
    auto tab = current_tab(s);
    if (!tab) return std::nullopt;
    const DocumentTab& t = **tab;
    const auto selected = entered_container(t);
    if (!selected) return std::nullopt;
    const auto [owner, index] = *selected;
    const model::Guide* guide = guide_at(*t.document, owner, index);
    if (!guide) return std::nullopt;
    // The key reader takes Backspace for Delete; a guide is removed only by Delete itself.
    if (key == "Backspace") return std::nullopt;
    std::string name(key);
    // Normalises spellings before the comparisons below; a key the parser rejects is compared as
    // it was typed.
    if (auto parsed = parse_key(key)) name = parsed->key;
    Json params{{"index", json::json_uint(index)}};
    if (owner != t.page) params["frame"] = owner;
    if (name == "Delete") return run_key_command(s, "guide.remove", params);
    if (name == "Escape") return run_key_command(s, "guide.select", Json::object());
    // A guide moves only across its own line: a vertical one answers to left and right, a
    // horizontal one to up and down. Other arrows stay unused.
    const bool up_left = name == (guide->vertical ? "ArrowLeft" : "ArrowUp");
    const bool down_right = name == (guide->vertical ? "ArrowRight" : "ArrowDown");
    if (!up_left && !down_right) return std::nullopt;
    const double step = shift ? s.prefs.nudge_big : s.prefs.nudge_small;
    const double offset = guide->offset + (up_left ? -step : step);
    // An offset that overflowed is sent as a JSON null, so no infinity or NaN reaches the command
    // as a number.
    params["offset"] = std::isfinite(offset) ? Json(offset) : Json();
    return run_key_command(s, "guide.move", params);
}

}  // namespace

EngineResult<bool> handle_canvas_key(Session& s, std::string_view key, bool shift, bool alt, bool cmd) {
    if (auto tab = current_tab(s); tab && (*tab)->vector_edit)
        return vector_edit_key(s, key, shift, alt, cmd);
    if (!alt && !cmd)
        if (auto used = guide_key(s, key, shift)) return *used;
    if (s.tools.current == Tool::shapeBuilder && (key == "Return" || key == "Enter")) {
        set_tool(s, Tool::move);
        return true;
    }
    return false;
}

EngineResult<void> confirm_edit_step(Session& s) {
    if (s.tools.pen) return finish_pen_path(s);
    if (auto tab = current_tab(s); tab && (*tab)->vector_edit) return end_vector_edit(s);
    return {};
}

EngineResult<void> escape_key_step(Session& s) {
    if (s.tools.pen) return finish_pen_path(s);
    if (auto tab = current_tab(s); tab && (*tab)->vector_edit) return escape_vector_edit(s);
    // The interaction and overlay are cleared before the gesture is cancelled, so they are gone
    // even if cancelling fails.
    if (!std::holds_alternative<IdleState>(s.tools.interaction)) {
        s.tools.interaction = IdleState{};
        s.tools.overlay = {};
        return cancel_gesture(s);
    }
    if (s.tools.current != Tool::move && s.tools.current != Tool::scale) {
        set_tool(s, Tool::move);
        return {};
    }
    auto r = execute_command(s, "select.none", Json::object());
    if (!r) return fail(r.error());
    return {};
}

}  // namespace brendosta::engine
