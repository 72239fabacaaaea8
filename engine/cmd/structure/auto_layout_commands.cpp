/*
 * Turns containers into auto layout frames, takes that layout away again, and sizes single tracks
 * of a grid. Adding first settles which nodes get the layout: the targets themselves, or one new
 * frame that `wrap_layers` puts around them. `infer_auto_layout` then reads direction, gap and
 * padding from where the children lie, and the children are reordered to match the flow. The
 * commands share no state of their own: each resolves its target ids, changes the current tab's
 * document, and answers with JSON or an error. The table at the end is what connects them to their
 * command names.
 */
#include "engine/cmd/structure/auto_layout_commands.h"

#include <algorithm>
#include <cmath>
#include <compare>

#include <fmt/format.h>

#include "engine/cmd/node/property_language.h"
#include "engine/cmd/structure/grouping.h"
#include "engine/cmd/structure/structure_steps.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "geom/affine.h"
#include "layout/grid_layout.h"
#include "layout/grid_placement.h"
#include "layout/resize.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Total order over doubles, for use as a sort predicate. With plain `<` a NaN coordinate would
// break the strict weak ordering that `std::stable_sort` requires; `std::strong_order` gives NaN a
// fixed place too. It also puts -0.0 before +0.0, so those two do not count as a tie.
bool less_total(double a, double b) {
    return std::strong_order(a, b) < 0;
}

// Groups and sections are not in this list, so adding auto layout to one of them wraps it in a new
// frame instead of changing it in place.
bool takes_auto_layout(const model::NodeKind& k) {
    return model::is_kind<model::Frame>(k) || model::is_kind<model::Component>(k) ||
           model::is_kind<model::ComponentSet>(k) || model::is_kind<model::Instance>(k);
}

// Lengths are compared first because the three-iterator `std::equal` would otherwise read past the
// end of a shorter `b`. The cast to unsigned char is needed since `std::tolower` is undefined for
// negative values, which bytes of non-ASCII text can be.
bool equals_ignore_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The whole text has to match one of the words, in any letter case: "Hug Contents" gives hug,
// while "hug " with a trailing space gives nullopt, which `set_grid_track` reports as an invalid
// parameter.
std::optional<model::Sizing> sizing_from_text(std::string_view text) {
    if (equals_ignore_case(text, "fixed")) return model::Sizing::fixed;
    for (std::string_view w : {"hug", "auto", "hug contents"})
        if (equals_ignore_case(text, w)) return model::Sizing::hug;
    for (std::string_view w : {"fill", "stretch", "fill container"})
        if (equals_ignore_case(text, w)) return model::Sizing::fill;
    return std::nullopt;
}

// The child's box in the frame's space.
std::optional<geom::Rect> child_box(const model::Document& doc, NodeId id) {
    auto c = model::node_by_id(doc, id);
    if (!c) return std::nullopt;
    return geom::box_bounds(c->transform, c->width, c->height);
}

}  // namespace

// Works on the union of the child boxes. For boxes x 10..50 and 60..100, both y 20..40, in a 120
// by 60 frame, the union is 90 wide and 20 high, so the mode is horizontal, the gap is 10 and the
// padding is 20, 20, 20, 10. An unknown frame, or one with no child boxes, gives the default
// layout.
model::AutoLayout infer_auto_layout(const model::Document& doc, NodeId frame) {
    model::AutoLayout out;
    auto f = model::node_by_id(doc, frame);
    if (!f) return out;
    std::vector<geom::Rect> boxes;
    for (NodeId c : f->children)
        if (auto r = child_box(doc, c)) boxes.push_back(*r);
    if (boxes.empty()) return out;
    geom::Rect u = boxes.front();
    for (const geom::Rect& r : boxes)
        u = u.union_with(r);
    // A union exactly as high as it is wide counts as horizontal.
    const bool vertical = (u.y1 - u.y0) > (u.x1 - u.x0);
    out.mode = vertical ? model::LayoutMode::vertical : model::LayoutMode::horizontal;
    auto lo = [&](const geom::Rect& r) { return vertical ? r.y0 : r.x0; };
    auto hi = [&](const geom::Rect& r) { return vertical ? r.y1 : r.x1; };
    // Sorted by leading edge, because the gaps below are taken between neighbours along the axis
    // and the child list may be in another order.
    std::stable_sort(boxes.begin(), boxes.end(),
                     [&](const geom::Rect& a, const geom::Rect& b) { return less_total(lo(a), lo(b)); });
    if (boxes.size() >= 2) {
        double sum = 0;
        for (std::size_t k = 1; k < boxes.size(); ++k)
            sum += lo(boxes[k]) - hi(boxes[k - 1]);
        // The mean of the distances between neighbours, which may be negative one by one where
        // boxes overlap. Distances 10 and 20 give 15; a negative mean becomes 0. A single child
        // has no neighbour and leaves the default gap.
        out.gap = round_half_away(std::max(sum / static_cast<double>(boxes.size() - 1), 0.0));
    }
    // The order is top, right, bottom, left. Children reaching past an edge of the frame would
    // make that side negative, so it is held at 0.
    out.padding = {round_half_away(std::max(u.y0, 0.0)), round_half_away(std::max(f->width - u.x1, 0.0)),
                   round_half_away(std::max(f->height - u.y1, 0.0)), round_half_away(std::max(u.x0, 0.0))};
    return out;
}

namespace {

CommandResult add_auto_layout(Session& s, const json::Json& params) {
    constexpr std::string_view command = "layout.add";
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    const std::optional<std::string> direction = text_param(params, "direction");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // One unsuitable target decides for all of them: if a single id is missing, is of another kind
    // or already has a layout, every target goes into one new frame together.
    bool all_frames = true;
    for (NodeId id : *targets) {
        auto n = model::node_by_id(*(*tab)->document, id);
        if (!n || !takes_auto_layout(n->kind) || n->layout) all_frames = false;
    }
    std::vector<NodeId> frames;
    bool wrapped = false;
    if (all_frames) {
        frames = *targets;
    } else {
        // Passes only the ids, so no other parameter of this command reaches the wrapping, and
        // passes this command's name, so a refusal from `wrap_layers` is reported under
        // layout.add.
        auto answer = wrap_layers(s, json::Json{{"ids", ids_json(*targets)}}, command, WrapKind::frame);
        if (!answer) return answer;
        auto id = answer_id(*answer);
        if (!id) return fail(Message{"wrap failed"});
        model::Node* w = model::node_mut(document_make_mut((*tab)->document), *id);
        if (!w) return fail(Message{"wrap failed"});
        // `wrap_layers` creates its frames with clipping on; a frame made only to carry the layout
        // should neither paint nor cut off its layers.
        w->fills.clear();
        w->clip = false;
        frames = {*id};
        wrapped = true;
    }
    model::Document& doc = document_make_mut((*tab)->document);
    for (NodeId id : frames) {
        model::AutoLayout layout = infer_auto_layout(doc, id);
        // An explicit direction replaces the inferred mode. Text that is neither grid, vertical
        // nor column, such as "row", means horizontal.
        if (direction) {
            if (equals_ignore_case(*direction, "grid"))
                layout.mode = model::LayoutMode::grid;
            else if (equals_ignore_case(*direction, "vertical") || equals_ignore_case(*direction, "column"))
                layout.mode = model::LayoutMode::vertical;
            else
                layout.mode = model::LayoutMode::horizontal;
        }
        // Grid frames are ordered by x like horizontal ones; only vertical sorts by y.
        const bool by_y = layout.mode == model::LayoutMode::vertical;
        auto f = model::node_by_id(doc, id);
        if (!f) return fail(NoSuchNode{id});
        std::vector<std::pair<double, NodeId>> keyed;
        bool flows = false;
        for (NodeId c : f->children) {
            auto r = child_box(doc, c);
            // A child without a box still gets an entry, with key 0. The write-back below fills
            // the child list slot by slot, so `keyed` must hold exactly as many ids as the list,
            // or an old id would remain at the end.
            keyed.emplace_back(r ? (by_y ? r->y0 : r->x0) : 0.0, c);
            if (auto cn = model::node_by_id(doc, c); cn && cn->visible && !cn->child_layout->absolute)
                flows = true;
        }
        // Stable, so children starting at the same coordinate keep their relative order.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return less_total(a.first, b.first); });
        model::Node* w = model::node_mut(doc, id);
        for (std::size_t i = 0; i < keyed.size(); ++i)
            w->children.set(i, keyed[i].second);
        w->layout = layout;
        // Hugging needs something to hug: a frame with no visible child in the flow, for example
        // an empty one, keeps its sizing. A freshly wrapped frame hugs in either case.
        if (flows || wrapped) {
            w->child_layout->sizing_h = model::Sizing::hug;
            w->child_layout->sizing_v = model::Sizing::hug;
        }
    }
    set_selection(s, frames);
    return json::Json{{"ids", ids_json(frames)}};
}

CommandResult remove_auto_layout(Session& s, const json::Json& params) {
    auto targets = target_ids_param("layout.remove", s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    for (NodeId id : *targets) {
        model::Node* n = model::node_mut(doc, id);
        if (!n) return fail(NoSuchNode{id});
        // The layout is cleared before the sizing is normalized, so that `normalize_sizing_around`
        // sees the node as it will stay.
        n->layout = std::nullopt;
        drop_auto_layout_bindings(*n);
        layout::normalize_sizing_around(doc, id);
    }
    return json::Json{{"ok", true}};
}

CommandResult set_grid_track(Session& s, const json::Json& params) {
    constexpr std::string_view command = "layout.setTrack";
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    // A missing axis becomes the empty string, which matches none of the names and is refused like
    // any other unknown word.
    const std::string axis = text_param(params, "axis").value_or("");
    bool columns = false;
    if (equals_ignore_case(axis, "x") || equals_ignore_case(axis, "col") ||
        equals_ignore_case(axis, "column") || equals_ignore_case(axis, "columns"))
        columns = true;
    else if (!(equals_ignore_case(axis, "y") || equals_ignore_case(axis, "row") ||
               equals_ignore_case(axis, "rows")))
        return invalid_params(command, "`axis` must be columns or rows");
    auto index = required_number_param(command, params, "index");
    if (!index) return fail(index.error());
    std::optional<model::Sizing> sizing;
    // A sizing that is absent, not a string or not a known word leaves the optional empty, so a
    // single check covers all three.
    if (const json::Json* v = param_value(params, "sizing"); v && v->is_string())
        sizing = sizing_from_text(v->get_ref<const std::string&>());
    if (!sizing) return invalid_params(command, "`sizing` must be fixed, hug or fill");
    const std::optional<double> value = number_param(params, "value");
    auto doc_ptr = document_mut(s);
    if (!doc_ptr) return fail(doc_ptr.error());
    model::Document& doc = **doc_ptr;
    for (NodeId id : *targets) {
        // Measured per target and before its tracks change, because a fixed size without a value
        // defaults to the track's current extent. Without a computed layout the list stays empty.
        std::vector<layout::TrackSpan> spans;
        if (auto grid = layout::compute_grid_layout(doc, id)) spans = columns ? grid->columns : grid->rows;
        auto n = model::node_by_id(doc, id);
        if (!n) return fail(NoSuchNode{id});
        if (!n->layout || n->layout->mode != model::LayoutMode::grid)
            return invalid_params(command, fmt::format("node {} is not a grid auto layout frame", id));
        // The layout lays out no more tracks than its cap, so a larger count read from a file must not
        // make the track list grow past it.
        const std::size_t declared =
            columns ? std::min<std::size_t>(n->layout->grid_columns, layout::kMaxGridColumns)
                    : std::min<std::size_t>(n->layout->grid_rows, layout::kMaxGridRows);
        // Tracks that the layout produced beyond the declared number can be addressed too: with 2
        // declared and 3 laid out, indices 0, 1 and 2 are accepted.
        const std::size_t count = std::max(declared, spans.size());
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused as well. It has to come before the cast below, since converting an out-of-range
        // double to an integer is undefined. A fraction is cut off: 1.7 addresses track 1.
        if (!(*index >= 0 && *index < static_cast<double>(count)))
            return invalid_params(command, fmt::format("`index` must be 0..{}", count));
        const auto i = static_cast<std::size_t>(*index);
        // The meaning of the number depends on the sizing: a share for fill, 1 by default; pixels
        // for fixed; and 0 for hug, where a given value is ignored.
        double v = 0;
        if (*sizing == model::Sizing::fill) {
            v = std::clamp(value.value_or(1.0), 0.0, 10000.0);
        } else if (*sizing == model::Sizing::fixed) {
            // A track spanning 40 to 160 defaults to 120; one that was declared but not laid out
            // defaults to 100.
            const double current = i < spans.size() ? spans[i].end - spans[i].start : 100.0;
            v = std::clamp(value.value_or(current), 0.0, 1000000.0);
        }
        model::Node* w = model::node_mut(doc, id);
        auto& tracks = columns ? w->layout->column_tracks : w->layout->row_tracks;
        // The list may be shorter than the grid. Setting index 2 on an empty list appends three
        // fill tracks of share 1, and the last of them is then overwritten; entries already there
        // keep their values.
        while (tracks.size() < i + 1)
            tracks.push_back(model::GridTrack{model::Sizing::fill, 1});
        tracks[i] = model::GridTrack{*sizing, v};
    }
    return json::Json{{"ok", true}};
}

}  // namespace

// layout.add and layout.suggest run the same function, so a change to `add_auto_layout` affects
// both.
std::vector<CommandRecord> auto_layout_commands() {
    return {
        {"layout.add", "Add auto layout", "{ids?, direction? (horizontal|vertical|grid)}", add_auto_layout,
         true},
        {"layout.remove", "Remove auto layout", "{ids?}", remove_auto_layout, true},
        {"layout.suggest", "Suggest auto layout", "{ids?, direction?}", add_auto_layout, true},
        {"layout.setTrack", "Set grid track size",
         "{ids?, axis: columns|rows, index (0-based), sizing: fixed|hug|fill, value? (fixed: px, default the "
         "track's current size; fill: fr, default 1)}",
         set_grid_track, true},
    };
}

}  // namespace brendosta::engine
