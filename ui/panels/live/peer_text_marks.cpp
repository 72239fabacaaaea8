/*
 * Shows where others are editing text by turning each person's reported character range into
 * screen shapes. peer_text_marks does the reading: it finds the layer in the active tab's
 * document, lays out its text, clamps the range and maps selection and caret through the layer's
 * transform and the view. paint_peer_text_marks only draws the finished marks and needs no app
 * state. Marks are rebuilt on each call, since nothing is remembered in between.
 */
#include "ui/panels/live/peer_text_marks.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "engine/canvas/canvas_steps.h"
#include "engine/live/presence.h"
#include "model/node.h"
#include "text/caret.h"
#include "text/layout_cache.h"
#include "ui/panels/live/people_session.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

using ui_support::Point;

namespace {

// Bounds the climb to the page, so a loop in the parent links ends as not on the page.
constexpr std::size_t kMaxAncestorSteps = 10000;

bool on_page(const model::Document& doc, const model::Node& layer, model::NodeId page) {
    const model::Node* n = &layer;
    for (std::size_t step = 0; n && step <= kMaxAncestorSteps; ++step) {
        if (model::is_kind<model::Page>(n->kind)) return n->id == page;
        n = n->parent ? doc.nodes.find(*n->parent) : nullptr;
    }
    return false;
}

}  // namespace

PeerTextRange clamp_peer_text_range(std::uint64_t start, std::uint64_t end, bool empty, std::size_t length) {
    PeerTextRange r;
    // The peer's range may refer to a longer text than the one here, so both numbers are compared
    // in 64 bits before being narrowed. For a length of 10, 3 to 20 selects 3 to 10 with the caret
    // at 10; 12 to 20 selects nothing with the caret at 10; a reversed 7 to 4 selects nothing with
    // the caret at 4.
    const std::uint64_t cut = std::min<std::uint64_t>(end, length);
    if (!empty && start < cut) r.selection = {static_cast<std::size_t>(start), static_cast<std::size_t>(cut)};
    r.caret = static_cast<std::size_t>(cut);
    return r;
}

std::vector<PeerTextMark> peer_text_marks(const AppState& app, ScreenPoint canvas_origin) {
    std::vector<PeerTextMark> out;
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !people_tab_syncing(app.session)) return out;
    const engine::Snapshot& snapshot = engine::effective_snapshot(*tab);
    if (!snapshot) return out;
    const model::Document& doc = *snapshot;
    const engine::LiveEntry& e = people_entry(app.session);
    for (const auto& [client, person] : e.people) {
        if (!person.presence || !person.presence->editing_text) continue;
        const engine::PresenceTextRange& range = *person.presence->editing_text;
        const model::Node* n = doc.nodes.find(range.layer);
        // A layer missing from this document or lying on another page is skipped, as is one below
        // that is not text or has no layout.
        if (!n || !on_page(doc, *n, tab->page)) continue;
        const auto* data = std::get_if<model::Text>(&n->kind);
        const std::optional<text::NodeTextLayout> laid = data ? text::layout_node_text(*n) : std::nullopt;
        if (!laid || !laid->layout) continue;
        const text::TextLayout& layout = *laid->layout;
        // Counted in characters, not bytes; with bytes the clamp would let positions past the end
        // through for text outside ASCII.
        const std::size_t length = base::char_count((**data).characters);
        const geom::Affine m = engine::world_transform(n->id, doc).second;
        // Goes from layout coordinates to the layer by the vertical offset, to the page by the
        // world transform, then to the screen. Each corner is mapped on its own, so the tint and
        // the caret follow a rotated layer.
        auto screen = [&](double x, double y) {
            const geom::Point page = m.apply(geom::Point{x, y + laid->offset_y});
            const ScreenPoint s = doc_to_screen(tab->view, canvas_origin, PagePoint{page.x, page.y});
            return Point{s.x, s.y};
        };
        PeerTextMark mark;
        mark.client = client;
        // Dereferenced without a test because the client comes from the very people being walked.
        const PeoplePerson who = *person_of(e, client);
        mark.colour = who.colour;
        const PeerTextRange clamped = clamp_peer_text_range(range.start, range.end, range.empty, length);
        if (clamped.selection) {
            mark.selection_start = clamped.selection->first;
            mark.selection_end = clamped.selection->second;
            for (const text::SelectionRect& r :
                 text::text_selection_rects(layout, static_cast<unsigned>(mark.selection_start),
                                            static_cast<unsigned>(mark.selection_end)))
                mark.tint.push_back(
                    {screen(r.x0, r.y0), screen(r.x1, r.y0), screen(r.x1, r.y1), screen(r.x0, r.y1)});
        }
        mark.caret = clamped.caret;
        // A layout without lines has no caret place to ask for, so the caret starts at the layer's
        // origin and runs straight down the screen, 14 page units long: 28 at zoom 2.
        if (layout.lines.empty()) {
            mark.caret_top = screen(0, 0);
            mark.caret_bottom = {mark.caret_top.x,
                                 mark.caret_top.y + static_cast<float>(14 * tab->view.zoom)};
        } else {
            const text::CaretPlace place = text::caret_position(layout, static_cast<unsigned>(mark.caret));
            // The line index is held to the last line; the branch above has ruled out an empty
            // list, so the subtraction cannot wrap.
            const text::LayoutLine& line =
                layout.lines[std::min<std::size_t>(place.line, layout.lines.size() - 1)];
            mark.caret_top = screen(place.x, line.top);
            mark.caret_bottom = screen(place.x, line.top + line.height);
        }
        // When the user's own text edit is on the same layer, the tag carries the editing phrase,
        // or the bare name if there is none.
        const bool same_layer = tab->text_edit && tab->text_edit->node == range.layer;
        mark.tag = same_layer ? engine::editing_phrase({who.name}).value_or(who.name) : who.name;
        out.push_back(std::move(mark));
    }
    return out;
}

void paint_peer_text_marks(const PersonPaint& p, const std::vector<PeerTextMark>& marks) {
    for (const PeerTextMark& m : marks) {
        // An alpha of 64 out of 255, about a quarter, leaves the text readable beneath the tint.
        const ui_support::Colour tint{m.colour.r, m.colour.g, m.colour.b, 64};
        for (const auto& quad : m.tint)
            p.painter.fill_convex(quad, tint);
        p.painter.line(m.caret_top, m.caret_bottom, m.colour, 2);
        // In a rotated layer either end of the caret may be the higher or the more leftward one,
        // so the tag is placed from the smallest x and y of both.
        const float x = std::min(m.caret_top.x, m.caret_bottom.x),
                    y = std::min(m.caret_top.y, m.caret_bottom.y);
        paint_name_tag(p, x - 1, y - 2, {TagAlign::start, TagAlign::end}, m.tag, m.colour);
    }
}

void peer_text_editing_marks(const AppState& app, const PersonPaint& p, ScreenPoint canvas_origin) {
    paint_peer_text_marks(p, peer_text_marks(app, canvas_origin));
}

}  // namespace brendosta::ui
