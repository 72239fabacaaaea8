/*
 * Implements tidying layers into a grid, changing the gaps in a selection, moving a layer to
 * another grid cell, rounding to whole units and changing the stacking order. The first three
 * compute target positions from page bounds and apply the difference with move_by_page_offset;
 * stacking changes only the order among siblings. Respacing and reordering may read the layout
 * from a gesture snapshot while writing to the tab's document, so they collect their moves,
 * measured against that document, before taking it for writing.
 */
#include "engine/cmd/arrange/arrangement.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <map>
#include <set>

#include "engine/canvas/drop_placement.h"
#include "engine/canvas/page_offsets.h"
#include "engine/canvas/selection_reorder.h"
#include "engine/canvas/spacing_analysis.h"
#include "engine/layers/layer_lists.h"
#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

const json::Json kOk = json::Json{{"ok", true}};

// A total order over doubles, NaN included, which keeps the sort comparators below consistent
// where plain < would not be.
bool less_total(double a, double b) {
    return std::strong_order(a, b) < 0;
}

bool finite_affine(const geom::Affine& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

// The interaction snapshot while a gesture is under way and the caller asks for it, else the document.
const model::Document& layout_source(const DocumentTab& tab, const json::Json& params) {
    if (tab.gesture && tab.gesture->document && bool_param(params, "fromGesture").value_or(false))
        return *tab.gesture->document;
    return *tab.document;
}

// Groups layers into rows by vertical position, then sets them out on a grid of equal cells whose
// origin is the top left corner of all the boxes. Fewer than two measurable layers are left alone.
CommandResult tidy_up(Session& s, const json::Json& params) {
    auto targets = target_ids_param("arrange.tidy", s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    std::vector<BoundsRecord> records;
    for (NodeId id : topmost_layers(*(*tab)->document, *targets))
        if (auto b = model::node_page_bounds(*(*tab)->document, id)) records.push_back({id, *b});
    if (records.size() < 2) return kOk;
    model::Document& doc = document_make_mut((*tab)->document);
    // Sorting by top edge lets the grouping below compare a layer with the last row only.
    std::stable_sort(records.begin(), records.end(), [](const BoundsRecord& a, const BoundsRecord& b) {
        return less_total(a.box.y0, b.box.y0);
    });
    std::vector<std::vector<BoundsRecord>> rows;
    for (const BoundsRecord& r : records) {
        const double centre = (r.box.y0 + r.box.y1) / 2;
        // A layer joins when its vertical centre lies strictly inside any member of the last row.
        // Against a member at 0..40, a layer at 10..60 (centre 35) joins and one at 30..60 (centre
        // 45) starts a new row. Members that have joined count as well, so a row can reach further
        // down as it grows.
        const bool joins =
            !rows.empty() && std::any_of(rows.back().begin(), rows.back().end(), [&](const BoundsRecord& m) {
                return centre > m.box.y0 && centre < m.box.y1;
            });
        if (joins)
            rows.back().push_back(r);
        else
            rows.push_back({r});
    }
    // The cell takes the largest width and the largest height, possibly from different layers, so
    // that any of them fits. The origin starts at infinity so the first box replaces it.
    double cell_w = 0, cell_h = 0, ox = INFINITY, oy = INFINITY;
    for (const BoundsRecord& r : records) {
        cell_w = std::max(cell_w, r.box.x1 - r.box.x0);
        cell_h = std::max(cell_h, r.box.y1 - r.box.y0);
        ox = std::min(ox, r.box.x0);
        oy = std::min(oy, r.box.y0);
    }
    double gap = 0;
    const json::Json* sp = param_value(params, "spacing");
    // An explicit spacing wins, 0 included. If it is absent, null or gives no number, the gap is
    // derived from the present rows by tidy_spacing.
    if (auto v = sp && !sp->is_null() ? value_as_number(*sp) : std::nullopt) {
        gap = *v;
    } else {
        std::vector<std::vector<LineEntry>> lines;
        for (const auto& row : rows) {
            std::vector<LineEntry> line;
            for (const BoundsRecord& r : row)
                line.push_back(LineEntry{0, r.box.x0, r.box.y0, r.box.x1, r.box.y1});
            lines.push_back(std::move(line));
        }
        gap = tidy_spacing(lines);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        auto& row = rows[r];
        // The left-to-right order within the row decides the column each layer gets.
        std::stable_sort(row.begin(), row.end(), [](const BoundsRecord& a, const BoundsRecord& b) {
            return less_total(a.box.x0, b.box.x0);
        });
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Layers sit at the top left of their cell, not centred. With ox 10, cell_w 50 and gap
            // 8, column 2 starts at 10 + 2 * 58 = 126, so a layer now at 100 moves by 26.
            const double dx = ox + static_cast<double>(c) * (cell_w + gap) - row[c].box.x0;
            const double dy = oy + static_cast<double>(r) * (cell_h + gap) - row[c].box.y0;
            if (auto moved = move_by_page_offset(doc, row[c].id, dx, dy); !moved) return fail(moved.error());
        }
    }
    return kOk;
}

// The gaps are analysed on the layout source, but the moves go to the tab's document, so the
// offsets are converted between the two before anything is written.
CommandResult respace(Session& s, const json::Json& params) {
    constexpr std::string_view command = "arrange.spacing";
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& source = layout_source(**tab, params);
    const SelectionSpacing analysis = selection_spacing_analysis(source, *targets);
    if (!params.is_object() || params.empty())
        return invalid_params(command, "pass horizontal or vertical spacing");
    // One entry per layer, horizontal delta first. An empty half means that axis yielded no delta
    // for the layer, so it stays put on that axis.
    std::map<NodeId, std::pair<std::optional<double>, std::optional<double>>> deltas;
    bool used = false;
    for (const auto& [key, axis] :
         {std::pair{"horizontal", SpacingAxis::x}, std::pair{"vertical", SpacingAxis::y}}) {
        const json::Json* v = param_value(params, key);
        // Null counts as absent; if both axes are skipped this way, the used flag stays false and
        // the command is refused below.
        if (!v || v->is_null()) continue;
        auto gap = required_number_param(command, params, key);
        if (!gap) return fail(gap.error());
        if (std::abs(*gap) > 1000000) return invalid_params(command, "spacing out of range");
        const auto& a = axis == SpacingAxis::x ? analysis.x : analysis.y;
        if (!a) return invalid_params(command, "selection has no spacing on this axis");
        for (const AxisDelta& d : spacing_offsets(a->groups, axis, *gap))
            (axis == SpacingAxis::x ? deltas[d.id].first : deltas[d.id].second) = d.delta;
        used = true;
    }
    if (!used) return invalid_params(command, "pass horizontal or vertical spacing");
    // Measured before the current document is taken for writing, which may be the same document.
    std::vector<std::tuple<NodeId, double, double>> moves;
    for (const auto& [id, d] : deltas) {
        auto from = model::node_page_bounds(source, id);
        auto now = model::node_page_bounds(*(*tab)->document, id);
        if (!from || !now) continue;
        // The delta is relative to the snapshot, so the distance the layer has travelled since is
        // taken off. With a snapshot x0 of 100, a current x0 of 130 and a delta of 20, dx is 20 -
        // 30 = -10 and the layer ends at 120. When both are the same document the correction is 0.
        const double dx = d.first ? *d.first + (from->x0 - now->x0) : 0;
        const double dy = d.second ? *d.second + (from->y0 - now->y0) : 0;
        moves.emplace_back(id, dx, dy);
    }
    model::Document& doc = document_make_mut((*tab)->document);
    for (const auto& [id, dx, dy] : moves) {
        if (!std::isfinite(dx) || !std::isfinite(dy))
            return invalid_params(command, "non-finite spacing result");
        if (auto moved = move_by_page_offset(doc, id, dx, dy); !moved) return fail(moved.error());
    }
    return kOk;
}

// Checks all placements first and takes the document for writing only afterwards, so a refused
// placement leaves nothing half moved.
CommandResult reorder(Session& s, const json::Json& params) {
    constexpr std::string_view command = "arrange.reorder";
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto source_id = required_node_id_param(command, params, "source");
    if (!source_id) return fail(source_id.error());
    auto target_id = required_node_id_param(command, params, "target");
    if (!target_id) return fail(target_id.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& source = layout_source(**tab, params);
    auto grid = detect_grid_layout(source, *targets);
    if (!grid) return invalid_params(command, "select a regular row, column or complete aligned grid");
    auto placed = reorder_cells(*grid, *source_id, *target_id, bool_param(params, "swap").value_or(false));
    if (!placed) return invalid_params(command, "source and target must belong to the selection");
    const model::Document& now = *(*tab)->document;
    std::vector<std::tuple<NodeId, double, double>> moves;
    for (const CellPlacement& p : *placed) {
        auto b = model::node_page_bounds(now, p.id);
        // A layer in the snapshot may be gone from the current document. The whole command is
        // refused then, whereas respace skips such a layer.
        if (!b) return invalid_params(command, "layer is no longer available");
        const double dx = p.x - b->x0;
        const double dy = p.y - b->y0;
        if (!std::isfinite(dx) || !std::isfinite(dy))
            return invalid_params(command, "non-finite reorder result");
        // Differences this small are rounding noise; skipping them lets a reorder that changes
        // nothing finish without touching the document.
        if (std::abs(dx) <= 1e-9 && std::abs(dy) <= 1e-9) continue;
        auto n = model::node_by_id(now, p.id);
        // Rehearses the move: shift the page transform, then bring it back into the parent's
        // space. A finite page offset can still give a non-finite local transform when the parent
        // cannot be inverted, for example with a scale of 0.
        geom::Affine page = model::node_transform_to_page(now, p.id);
        page.e += dx;
        page.f += dy;
        const geom::Affine parent =
            n && n->parent ? model::node_transform_to_page(now, *n->parent) : geom::Affine{};
        if (!finite_affine(model::inverse_unchecked(parent) * page))
            return invalid_params(command, "non-finite local transform");
        moves.emplace_back(p.id, dx, dy);
    }
    if (moves.empty()) return kOk;
    auto doc = document_mut(s);
    if (!doc) return fail(doc.error());
    for (const auto& [id, dx, dy] : moves)
        if (auto moved = move_by_page_offset(**doc, id, dx, dy); !moved) return fail(moved.error());
    return kOk;
}

// Keeps a positive size from collapsing to nothing: 0.3 becomes 1 and 2.5 becomes 3. Zero,
// negative and NaN values fail the v > 0 test and are simply rounded.
double round_size(double v) {
    if (!(v > 0)) return std::round(v);
    return std::max(std::round(v), 1.0);
}

// Uses the targets as given, without reducing them to topmost layers. It rounds each node's own
// transform offset and size, not its page bounds, so a layer in a parent with a fractional offset
// can still sit at a fractional page position. Halves round away from zero.
CommandResult round_to_pixels(Session& s, const json::Json& params) {
    auto targets = target_ids_param("arrange.roundToPixels", s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    for (NodeId id : *targets) {
        model::Node* n = model::node_mut(doc, id);
        if (!n) return fail(NoSuchNode{id});
        n->transform.e = std::round(n->transform.e);
        n->transform.f = std::round(n->transform.f);
        n->width = round_size(n->width);
        n->height = round_size(n->height);
    }
    return kOk;
}

enum class ZStep { front, forward, backward, back };

// Children are stored back to front, so the last index is the front. The layers are handled in
// document order, or in reverse for forward, which keeps the selected siblings in their relative
// order.
CommandResult set_z_order(Session& s, const json::Json& params, ZStep step) {
    auto targets = target_ids_param("arrange", s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    const std::vector<NodeId> list = sort_by_document_order(doc, topmost_layers(doc, *targets));
    const std::set<NodeId> listed(list.begin(), list.end());
    // The next free slot at the back for each parent, starting at 0. With children a, b, c, d and
    // b and d selected, b goes to 0 and d to 1, giving b, d, a, c.
    std::map<NodeId, std::size_t> placed_at_back;
    auto place = [&](NodeId id) -> EngineResult<void> {
        auto n = model::node_by_id(doc, id);
        if (!n) return fail(NoSuchNode{id});
        // A node without a parent has no siblings to be ordered among, so it is passed over
        // without an error.
        if (!n->parent) return {};
        auto p = model::node_by_id(doc, *n->parent);
        if (!p) return fail(NoSuchNode{*n->parent});
        const auto& kids = p->children;
        const std::size_t count = kids.size();
        // Read afresh on each call, because earlier placements may have shifted the siblings.
        const std::size_t k = model::index_in_parent(doc, id).value_or(0);
        std::optional<std::size_t> to;
        switch (step) {
            case ZStep::front:
                to = count == 0 ? 0 : count - 1;
                break;
            case ZStep::forward:
                // A layer whose next sibling is also selected stays put, so a selected block
                // already at the front does not swap places within itself. The backward case
                // mirrors this.
                if (k + 1 < count && !listed.count(kids[k + 1])) to = k + 1;
                break;
            case ZStep::backward:
                if (k > 0 && !listed.count(kids[k - 1])) to = k - 1;
                break;
            case ZStep::back:
                // The slot is used up even if the layer is already there, so the next one lands
                // after it.
                to = placed_at_back[*n->parent]++;
                break;
        }
        if (!to || *to == k) return {};
        if (auto moved = model::reorder_in_parent(doc, id, *to); !moved)
            return fail(engine_error_from_doc(moved.error()));
        return {};
    };
    // Forward starts with the frontmost layer to clear the way for those behind it. With a, b, c,
    // d and a and b selected, b passes c first and then a does, giving c, a, b, d. Starting with a
    // would leave it blocked by b.
    if (step == ZStep::forward) {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (auto r = place(*it); !r) return fail(r.error());
    } else {
        for (NodeId id : list)
            if (auto r = place(id); !r) return fail(r.error());
    }
    return kOk;
}

// Binds the step at compile time to get the handler signature the table needs.
template <ZStep S>
CommandResult z_order(Session& s, const json::Json& p) {
    return set_z_order(s, p, S);
}

}  // namespace

// Only spacing and reorder accept fromGesture, as they are the handlers that read through
// layout_source; the others work on the tab's document alone.
std::vector<CommandRecord> arrangement_commands() {
    return {
        {"arrange.spacing", "Spacing",
         "{ids?, horizontal?, vertical?, fromGesture?} (page units; fromGesture uses the interaction "
         "snapshot)",
         respace, true},
        {"arrange.tidy", "Tidy up", "{ids?, spacing?}", tidy_up, true},
        {"arrange.reorder", "Reorder selection",
         "{ids?, source, target, swap?, fromGesture?} (insert at target's visual slot; no hierarchy changes)",
         reorder, true},
        {"arrange.roundToPixels", "Round to pixels", "{ids?}", round_to_pixels, true},
        {"arrange.front", "Bring to front", "{ids?}", z_order<ZStep::front>, true},
        {"arrange.forward", "Bring forward", "{ids?}", z_order<ZStep::forward>, true},
        {"arrange.backward", "Send backward", "{ids?}", z_order<ZStep::backward>, true},
        {"arrange.back", "Send to back", "{ids?}", z_order<ZStep::back>, true},
    };
}

}  // namespace brendosta::engine
