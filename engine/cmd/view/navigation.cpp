/*
 * Moves the active tab's view between frames and pages and by pan steps, and sends focus moves to
 * the interface as an event. The handlers for previous and next share one function per kind of
 * move, which takes a step of -1 or 1. Frames wrap around at the ends while pages stop there. Both
 * of these moves also change the selection: a frame becomes selected, a page change clears it.
 */
#include "engine/cmd/view/navigation.h"

#include <algorithm>
#include <cstdint>

#include "engine/cmd/view/view_steps.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/ui_requests.h"
#include "model/document.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Steps are counted in screen pixels and divided by the zoom, so the picture shifts equally far at
// any ordinary zoom: at zoom 2, `dx` 1 moves the centre by 20 / 2 = 10 page units. A missing or
// unreadable step counts as 0.
CommandResult pan(Session& s, const json::Json& params) {
    const double step = bool_param(params, "big").value_or(false) ? 200 : 20;
    const double dx = std::clamp(number_param(params, "dx").value_or(0), -100.0, 100.0) * step;
    const double dy = std::clamp(number_param(params, "dy").value_or(0), -100.0, 100.0) * step;
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    ViewState& v = (*tab)->view;
    // The lower bound keeps a zoom of 0 from dividing by zero.
    v.center_x += dx / std::max(v.zoom, 1e-6);
    v.center_y += dy / std::max(v.zoom, 1e-6);
    return json::Json{{"cx", json::json_f64(v.center_x)}, {"cy", json::json_f64(v.center_y)}};
}

// The candidate among the layer and its ancestors; top-level frames never nest, so there is at most one.
std::optional<std::size_t> frame_holding(const model::Document& doc, NodeId layer,
                                         const std::vector<NodeId>& frames) {
    if (!model::in_top_level_frame(doc, layer)) return std::nullopt;
    std::vector<NodeId> chain = model::ancestor_ids(doc, layer);
    // The layer goes first so that a selected frame finds itself and not only its ancestors.
    chain.insert(chain.begin(), layer);
    for (NodeId id : chain) {
        auto it = std::find(frames.begin(), frames.end(), id);
        if (it != frames.end()) return static_cast<std::size_t>(it - frames.begin());
    }
    return std::nullopt;
}

CommandResult select_adjacent_frame(Session& s, std::int64_t step) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    const model::Document& doc = *t.document;
    const std::vector<NodeId> frames = model::top_level_frames(doc, t.page);
    if (frames.empty()) return json::Json{{"ok", true}};
    // The first frame is the target when nothing is selected or the first selected layer lies in
    // no frame, whichever way the step goes.
    std::size_t target = 0;
    if (!t.selection.empty()) {
        if (auto i = frame_holding(doc, t.selection.front(), frames)) {
            const auto n = static_cast<std::int64_t>(frames.size());
            // A remainder of a negative number is negative or zero in C++, so n is added before
            // the second one. With 3 frames, stepping back from index 0 gives (-1 + 3) % 3 = 2,
            // the last. The signed casts are needed for this.
            target = static_cast<std::size_t>(((static_cast<std::int64_t>(*i) + step) % n + n) % n);
        }
    }
    const NodeId frame = frames[target];
    set_selection(s, {frame});
    // Without bounds the frame is still selected but the view stays where it is.
    if (auto b = model::node_page_bounds(doc, frame)) zoom_view_to_rect(t.view, *b, kMaxFitZoom);
    return json::Json{{"frame", json::json_uint(frame)}};
}

CommandResult go_to_adjacent_page(Session& s, std::int64_t step) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    const model::Document& doc = *t.document;
    const auto& pages = doc.pages;
    if (!pages.empty()) {
        auto at = std::find(pages.begin(), pages.end(), t.page);
        // A current page that isn't in the list counts as the first.
        const auto start =
            at == pages.end() ? std::int64_t{0} : static_cast<std::int64_t>(at - pages.begin());
        const auto n = static_cast<std::int64_t>(pages.size());
        std::int64_t c = start + step;
        // The step must not be 0, or a divider would hold the loop forever. In A, divider, B, a
        // step of 1 from A passes index 1 and stops at 2. If only dividers remain, `c` leaves the
        // range and the page is kept.
        while (c >= 0 && c < n && model::is_divider_page(doc, pages[static_cast<std::size_t>(c)]))
            c += step;
        if (c >= 0 && c < n) t.page = pages[static_cast<std::size_t>(c)];
    }
    // This also runs when the page didn't change, so stepping past the last page still clears the
    // selection and fits the view.
    set_selection(s, {});
    zoom_to_fit_page(t);
    return json::Json{{"page", json::json_uint(t.page)}};
}

CommandResult request_focus_region(Session& s, std::int64_t step) {
    emit_ui_event(s, "focus.region", json::Json{{"step", json::json_int(step)}});
    return json::Json{{"ok", true}};
}

// The functions from here on only bind the direction, since a command handler has no room for a
// step.
CommandResult prev_frame(Session& s, const json::Json&) {
    return select_adjacent_frame(s, -1);
}
CommandResult next_frame(Session& s, const json::Json&) {
    return select_adjacent_frame(s, 1);
}
CommandResult prev_page(Session& s, const json::Json&) {
    return go_to_adjacent_page(s, -1);
}
CommandResult next_page(Session& s, const json::Json&) {
    return go_to_adjacent_page(s, 1);
}
CommandResult next_region(Session& s, const json::Json&) {
    return request_focus_region(s, 1);
}
CommandResult previous_region(Session& s, const json::Json&) {
    return request_focus_region(s, -1);
}

}  // namespace

std::vector<CommandRecord> navigation_commands() {
    return {
        {"view.prevFrame", "Zoom to previous frame", "{}", prev_frame, false},
        {"view.nextFrame", "Zoom to next frame", "{}", next_frame, false},
        {"view.prevPage", "Previous page", "{}", prev_page, false},
        {"view.nextPage", "Next page", "{}", next_page, false},
        {"view.pan", "Pan the view",
         "{dx, dy (arrow-key steps, e.g. 1 or -1), big? (ten times as far, like Shift)}", pan, false},
        {"view.nextRegion", "Focus next region", "{}", next_region, false},
        {"view.previousRegion", "Focus previous region", "{}", previous_region, false},
    };
}

}  // namespace brendosta::engine
