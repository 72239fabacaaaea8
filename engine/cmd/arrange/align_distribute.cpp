/*
 * Implements the align, distribute and pack commands and lists them in a table for the command
 * registry. A handler resolves its target ids, reduces them to the topmost layers, measures page
 * bounds and shifts the layers with move_by_page_offset. Packing is distribution with the spacing
 * forced to 0. The document is taken for writing only after the early exits, so a command with
 * nothing to do answers ok before reaching document_make_mut.
 */
#include "engine/cmd/arrange/align_distribute.h"

#include <algorithm>
#include <cmath>
#include <compare>

#include "engine/canvas/page_offsets.h"
#include "engine/canvas/spacing_analysis.h"
#include "engine/layers/layer_lists.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

enum class AlignEdge { left, hcenter, right, top, vcenter, bottom };

const json::Json kOk = json::Json{{"ok", true}};

// The reference box is measured once, before the loop, so moving one layer cannot shift the edge
// the next one is aligned to. Only one of dx and dy is ever set, which leaves the other axis
// untouched.
CommandResult align_layers(Session& s, const json::Json& params, AlignEdge edge) {
    auto targets = target_ids_param("align", s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const std::vector<NodeId> layers = topmost_layers(*(*tab)->document, *targets);
    auto ref = align_reference_box(*(*tab)->document, layers);
    if (!ref) return kOk;
    model::Document& doc = document_make_mut((*tab)->document);
    for (NodeId id : layers) {
        auto b = model::node_page_bounds(doc, id);
        if (!b) continue;
        double dx = 0, dy = 0;
        switch (edge) {
            case AlignEdge::left:
                dx = ref->x0 - b->x0;
                break;
            case AlignEdge::hcenter:
                // Centres are compared rather than edges: with a reference of 0..100 and a layer
                // at 10..30, dx is 50 - 20 = 30, which puts the layer at 40..60.
                dx = (ref->x0 + ref->x1) / 2 - (b->x0 + b->x1) / 2;
                break;
            case AlignEdge::right:
                dx = ref->x1 - b->x1;
                break;
            case AlignEdge::top:
                dy = ref->y0 - b->y0;
                break;
            case AlignEdge::vcenter:
                dy = (ref->y0 + ref->y1) / 2 - (b->y0 + b->y1) / 2;
                break;
            case AlignEdge::bottom:
                dy = ref->y1 - b->y1;
                break;
        }
        if (auto moved = move_by_page_offset(doc, id, dx, dy); !moved) return fail(moved.error());
    }
    return kOk;
}

// No value means "work the gap out from the layout", which is different from an explicit 0; a null
// parameter counts as absent.
std::optional<double> spacing_of(const json::Json& params) {
    const json::Json* v = param_value(params, "spacing");
    if (!v || v->is_null()) return std::nullopt;
    return value_as_number(*v);
}

CommandResult distribute_layers(Session& s, const json::Json& params, bool horizontal) {
    auto targets = target_ids_param("distribute", s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const std::vector<NodeId> layers = topmost_layers(*(*tab)->document, *targets);
    const std::optional<double> spacing = spacing_of(params);
    // Without a given spacing the two outermost layers stay where they are, so two layers or fewer
    // leave nothing to spread. An explicit spacing still applies to two.
    if (layers.size() <= 2 && !spacing) return kOk;
    std::vector<BoundsRecord> records;
    for (NodeId id : layers)
        if (auto b = model::node_page_bounds(*(*tab)->document, id)) records.push_back({id, *b});
    if (records.empty()) return kOk;
    model::Document& doc = document_make_mut((*tab)->document);
    auto lo = [&](const BoundsRecord& r) { return horizontal ? r.box.x0 : r.box.y0; };
    auto hi = [&](const BoundsRecord& r) { return horizontal ? r.box.x1 : r.box.y1; };
    // strong_order gives a total order even for NaN, which plain < does not, and std::stable_sort
    // needs a consistent comparator. Layers with equal starts keep their incoming order.
    std::stable_sort(records.begin(), records.end(), [&](const BoundsRecord& a, const BoundsRecord& b) {
        return std::strong_order(lo(a), lo(b)) < 0;
    });
    double total = 0;
    for (const BoundsRecord& r : records)
        total += hi(r) - lo(r);
    const double n = static_cast<double>(records.size());
    // The free space is the span minus the summed sizes, split over n - 1 gaps. For 0..10, 20..40
    // and 90..100 that is (100 - 40) / 2 = 30, so the layers start at 0, 40 and 90. Overlapping
    // layers can make the gap negative. The max avoids dividing by zero when only one layer had
    // bounds.
    const double gap =
        spacing ? *spacing : (hi(records.back()) - lo(records.front()) - total) / std::max(n - 1, 1.0);
    // The cursor starts at the first layer, which therefore does not move, and advances by the
    // sizes recorded before any move.
    double pos = lo(records.front());
    for (const BoundsRecord& r : records) {
        const double d = pos - lo(r);
        if (auto moved = move_by_page_offset(doc, r.id, horizontal ? d : 0, horizontal ? 0 : d); !moved)
            return fail(moved.error());
        pos += hi(r) - lo(r) + gap;
    }
    return kOk;
}

// Works on a copy, so the caller's parameters stay unchanged and any spacing they carry is
// overridden. Parameters that are not an object are replaced by an empty one so the key can be
// set. As the spacing is then explicit, two layers are packed too.
CommandResult pack_layers(Session& s, const json::Json& params, bool horizontal) {
    json::Json copy = params.is_object() ? params : json::Json::object();
    copy["spacing"] = 0;
    return distribute_layers(s, copy, horizontal);
}

// Fixes the edge at compile time, so each instance has the plain two-argument signature the
// command table stores.
template <AlignEdge E>
CommandResult align_to(Session& s, const json::Json& p) {
    return align_layers(s, p, E);
}

CommandResult distribute_h(Session& s, const json::Json& p) {
    return distribute_layers(s, p, true);
}
CommandResult distribute_v(Session& s, const json::Json& p) {
    return distribute_layers(s, p, false);
}
CommandResult pack_h(Session& s, const json::Json& p) {
    return pack_layers(s, p, true);
}
CommandResult pack_v(Session& s, const json::Json& p) {
    return pack_layers(s, p, false);
}

}  // namespace

// No value means there is nothing to align to, while a default Rect means a reference exists but
// could not be measured.
std::optional<geom::Rect> align_reference_box(const model::Document& doc, std::span<const NodeId> layers) {
    if (layers.empty()) return std::nullopt;
    if (layers.size() == 1) {
        auto n = model::node_by_id(doc, layers.front());
        if (!n || !n->parent) return std::nullopt;
        auto p = model::node_by_id(doc, *n->parent);
        if (!p || model::is_kind<model::Page>(p->kind)) return std::nullopt;
        return model::node_page_bounds(doc, *n->parent).value_or(geom::Rect{});
    }
    std::optional<geom::Rect> u;
    for (NodeId id : layers)
        if (auto b = model::node_page_bounds(doc, id)) u = u ? u->union_with(*b) : *b;
    // With several layers there is always a value, even if none has bounds; align_layers then
    // skips those layers one by one.
    return u.value_or(geom::Rect{});
}

// Reduces the ids in the same way as align_layers, so the answer matches whether that handler gets
// past its early return.
bool has_align_reference(const model::Document& doc, std::span<const NodeId> ids) {
    return align_reference_box(doc, topmost_layers(doc, ids)).has_value();
}

std::vector<CommandRecord> align_distribute_commands() {
    return {
        {"align.left", "Align left", "{ids?}", align_to<AlignEdge::left>, true},
        {"align.hcenter", "Align horizontal centers", "{ids?}", align_to<AlignEdge::hcenter>, true},
        {"align.right", "Align right", "{ids?}", align_to<AlignEdge::right>, true},
        {"align.top", "Align top", "{ids?}", align_to<AlignEdge::top>, true},
        {"align.vcenter", "Align vertical centers", "{ids?}", align_to<AlignEdge::vcenter>, true},
        {"align.bottom", "Align bottom", "{ids?}", align_to<AlignEdge::bottom>, true},
        {"distribute.horizontal", "Distribute horizontal spacing", "{ids?, spacing?}", distribute_h, true},
        {"distribute.vertical", "Distribute vertical spacing", "{ids?, spacing?}", distribute_v, true},
        {"arrange.packH", "Pack horizontal", "{ids?}", pack_h, true},
        {"arrange.packV", "Pack vertical", "{ids?}", pack_v, true},
    };
}

}  // namespace brendosta::engine
