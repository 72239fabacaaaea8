/*
 * Plans the canvas's annotation cards in screen points without painting them. plan_callouts drops
 * layers that are hidden, outside the focused layer or off the clip, then builds a card for each
 * annotation the filter passes and moves it below earlier cards it would touch, so the order of
 * layers decides which cards give way. refresh_annotated_layers supplies the layer list from a
 * cache in AppState and corrects the filter, so it runs before planning.
 */
#include "ui/panels/annotations/callouts.h"

#include <algorithm>

#include "engine/params/annotation_params.h"
#include "model/node_geometry.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

namespace {

bool blank(std::string_view s) {
    return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The focused layer's chain ends at the page within 10000 steps.
bool on_page(const model::Document& doc, model::NodeId id, model::NodeId page) {
    const model::Node* n = doc.nodes.find(id);
    for (std::size_t step = 0; n && step <= 10000; ++step) {
        if (n->id == page) return true;
        if (!n->parent) return false;
        n = doc.nodes.find(*n->parent);
    }
    return false;
}

// The walk starts at the layer itself, so the focused layer counts as inside. The step limit ends
// it if parents form a loop.
bool inside(const model::Document& doc, model::NodeId id, model::NodeId focus) {
    const model::Node* n = doc.nodes.find(id);
    for (std::size_t step = 0; n && step <= 10001; ++step) {
        if (n->id == focus) return true;
        if (!n->parent) return false;
        n = doc.nodes.find(*n->parent);
    }
    return false;
}

}  // namespace

// Rows are gathered line by line until a seventh turns up, which is dropped and only marks that
// more follows. An empty line takes a row of its own, so a note of "a", an empty line and "b"
// gives three rows.
std::vector<std::string> callout_note_lines(
    std::string_view note, const std::function<std::vector<std::string>(std::string_view)>& wrap) {
    std::vector<std::string> rows;
    bool more = false;
    std::size_t start = 0;
    while (start <= note.size()) {
        const std::size_t end = std::min(note.find('\n', start), note.size());
        const std::string_view line = note.substr(start, end - start);
        std::vector<std::string> wrapped = wrap ? wrap(line) : std::vector<std::string>{std::string(line)};
        if (wrapped.empty()) wrapped.emplace_back();
        for (std::string& r : wrapped) {
            if (rows.size() == kCalloutNoteLines) {
                more = true;
                break;
            }
            rows.push_back(std::move(r));
        }
        if (more || end >= note.size()) {
            more = more || (end < note.size());
            break;
        }
        start = end + 1;
    }
    if (more && !rows.empty()) {
        std::string& last = rows.back();
        while (!last.empty() && (last.back() == ' ' || last.back() == '\t'))
            last.pop_back();
        last += "\u2026";
    }
    return rows;
}

// The terms match the steps paint_card takes down a card, so both have to change together. A
// 28-point note with a category and two rows gives 16 + 28 + 18 + 6 + 36 = 104.
float callout_card_height(float note_height, bool category, std::size_t rows) {
    return 16 + note_height + (category ? 18.0f : 0.0f) + (note_height > 0 && rows > 0 ? 6.0f : 0.0f) +
           18.0f * static_cast<float>(rows);
}

std::vector<CalloutCard> plan_callouts(const model::Document& doc, std::span<const model::NodeId> layers,
                                       std::span<const model::NodeId> selection,
                                       std::optional<model::NodeId> focus, model::NodeId page,
                                       const CalloutView& view, const AnnotationFilter& filter,
                                       const CalloutMeasure& measure) {
    std::vector<CalloutCard> cards;
    // A focus that is not on this page restricts nothing, and the layers given all stay
    // candidates.
    const bool focus_view = focus && on_page(doc, *focus, page);
    const double z = view.zoom;
    // tx and ty are the page point at the view's top-left corner. With center_x 500, width 800 and
    // zoom 2, tx is 500 - 400 / 2 = 300, so page x 350 lands 100 points right of the origin. The
    // lower bound keeps a zero zoom from dividing by zero.
    const double zs = std::max(z, 1e-9);
    const double tx = view.center_x - view.width * 0.5 / zs, ty = view.center_y - view.height * 0.5 / zs;
    const auto to_screen = [&](double px, double py) {
        return ui_support::Point{static_cast<float>((px - tx) * z + view.origin.x),
                                 static_cast<float>((py - ty) * z + view.origin.y)};
    };
    const ui_support::Rect& clip = view.clip;
    for (const model::NodeId id : layers) {
        const model::Node* node = doc.nodes.find(id);
        if (!node || !node->visible) continue;
        if (focus_view && !inside(doc, id, *focus)) continue;
        const std::optional<geom::Rect> bounds = model::node_page_bounds(doc, id);
        if (!bounds) continue;
        const ui_support::Point a = to_screen(bounds->x0, bounds->y0), b = to_screen(bounds->x1, bounds->y1);
        const float right = std::max(a.x, b.x), top = std::min(a.y, b.y);
        const float x = right + kCalloutGap;
        // Tests the column the cards will stand in, not the layer. A layer above the clip is kept,
        // since its cards' heights are not known yet and the stack may reach down into view.
        if (x > clip.x1 || x + kCalloutWidth < clip.x0 || top > clip.y1) continue;
        const bool selected = std::find(selection.begin(), selection.end(), id) != selection.end();
        float y = top;
        bool first = true;
        for (std::size_t i = 0; i < node->annotations().size(); ++i) {
            const model::Annotation& an = node->annotations()[i];
            const model::AnnotationCategory* category = engine::annotation_category_of(doc, an);
            if (!filter_passes(filter, category)) continue;
            // Cards only move down, so the layer's remaining ones would start below the clip as
            // well.
            if (y > clip.y1) break;
            CalloutCard card;
            card.layer = id;
            card.annotation = i;
            card.first = first;
            card.anchor = {right, top};
            card.selected = selected;
            if (category) {
                card.category_colour = category->color;
                card.category = category->name;
            }
            if (!blank(an.label)) {
                card.note_lines = callout_note_lines(an.label, measure.wrap_note);
                card.note_height = measure.note_line_height * static_cast<float>(card.note_lines.size());
            }
            card.rows = pinned_rows(doc, id, an);
            const float h = callout_card_height(card.note_height, category != nullptr, card.rows.size());
            // Below every earlier card the grown card would touch.
            for (bool moved = true; moved;) {
                // A move can bring the card against others, so the test repeats until no card is
                // within 3 points. A card at 100 that meets one ending at 150 moves to 156. Each
                // move adds at least 3 to y, so the loop ends.
                moved = false;
                float lowest = -1e30f;
                for (const CalloutCard& p : cards) {
                    const ui_support::Rect& r = p.rect;
                    if (r.y0 <= y + h + 3 && r.x0 <= x + kCalloutWidth + 3 && r.x1 >= x - 3 &&
                        r.y1 >= y - 3) {
                        lowest = std::max(lowest, r.y1);
                        moved = true;
                    }
                }
                if (moved) y = lowest + 6;
            }
            card.rect = {x, y, x + kCalloutWidth, y + h};
            cards.push_back(std::move(card));
            y += h + 6;
            // Cleared only once a card is made, so annotations the filter skips do not use up the
            // leader line.
            first = false;
        }
    }
    return cards;
}

bool callouts_shown(const AppState& app) {
    return app.right_tab == RightTab::inspect && !app.presenter && active_tab(app) != nullptr;
}

// The span points into the cache in `app`, so it must not be kept past a later call that rebuilds
// the list.
std::span<const model::NodeId> refresh_annotated_layers(AppState& app) {
    const engine::DocumentTab* tab = active_tab(app);
    AnnotatedLayersCache& cache = app.annotated_layers;
    if (!tab) return {};
    const engine::Snapshot& doc = engine::effective_snapshot(*tab);
    if (!doc) return {};
    if (!cache.valid || cache.document != doc || cache.page != tab->page) {
        cache.document = doc;
        cache.page = tab->page;
        cache.layers = engine::collect_annotated_layers(*doc, tab->page);
        cache.valid = true;
    }
    app.annotation_filter = valid_annotation_filter(app.annotation_filter, *doc);
    return cache.layers;
}

}  // namespace brendosta::ui
