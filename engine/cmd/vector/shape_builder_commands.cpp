/*
 * Lists the regions that overlapping shapes divide each other into, and edits the document by
 * merging or removing picked ones. `regions` reports the analysis as JSON, with the indexes that
 * `picked_regions` later accepts, so both calls need the same ids and an unchanged document. Merge
 * and remove share `shape_builder_edit`: it creates the merged shape if asked, then takes the
 * picked area away from each layer that covers it, and finally sets the selection. Strokes count
 * as areas of their own, which is why a part is a layer id together with a stroke flag. `mode`
 * touches only the session's tool state.
 */
#include "engine/cmd/vector/shape_builder_commands.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "engine/vector/shape_builder.h"
#include "engine/vector/vector_edit.h"
#include "geom/svg_path.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "pathops/boolean.h"

namespace brendosta::engine {
namespace {

using json::Json;

// Bounds the work of one call, since every usable point is looked up among the regions.
constexpr std::size_t kMaxPickPoints = 10000;
constexpr std::string_view kNothingPicked =
    "no region picked: pass `regions` (indexes from shapeBuilder.regions) or `points` inside regions";

// JSON has no infinity or NaN, so such a number is sent as null.
Json finite_or_null(double v) {
    return std::isfinite(v) ? Json(v) : Json();
}

Json id_list(const std::vector<NodeId>& ids) {
    Json out = Json::array();
    for (NodeId id : ids)
        out.push_back(id);
    return out;
}

Json index_list(const std::vector<std::size_t>& list) {
    Json out = Json::array();
    for (std::size_t i : list)
        out.push_back(json::json_uint(i));
    return out;
}

// The `index` given for a region is its position in the analysis, the same number that merge and
// remove take in `regions`.
CommandResult regions(Session& s, const Json& params) {
    const std::vector<NodeId> ids = ids_or_selection(s, params);
    auto analysis = shape_builder_regions(s, ids);
    if (!analysis) return fail(analysis.error());
    const ShapeBuilderAnalysis& a = **analysis;
    Json list = Json::array();
    for (std::size_t i = 0; i < a.regions.size(); ++i) {
        const ShapeBuilderRegion& r = a.regions[i];
        Json parts = Json::array();
        for (const ShapeBuilderPart& p : r.parts)
            parts.push_back(Json{{"id", p.id}, {"stroke", p.stroke}});
        // Sent as x, y, width and height: edges at x0 10 and x1 30 give 10 and 20. A region
        // without a known inner point gets a null `point`.
        const geom::Rect& b = r.bounds;
        list.push_back(Json{
            {"index", json::json_uint(i)},
            {"path", geom::to_svg_path(r.path)},
            {"sources", id_list(r.sources)},
            {"parts", std::move(parts)},
            {"bounds", Json::array({finite_or_null(b.x0), finite_or_null(b.y0), finite_or_null(b.x1 - b.x0),
                                    finite_or_null(b.y1 - b.y0)})},
            {"point", r.point ? Json::array({r.point->x, r.point->y}) : Json()},
        });
    }
    return Json{{"sources", id_list(a.sources)}, {"regions", std::move(list)}};
}

// Gathers indexes from `regions` first, then from `points`, and skips entries it can't use instead
// of failing. Duplicates are dropped and the order of first mention is kept, which matters because
// a merge takes its style from the first pick.
std::vector<std::size_t> picked_regions(const ShapeBuilderAnalysis& a, const Json& params) {
    std::vector<std::size_t> out;
    const auto add = [&](std::size_t i) {
        if (std::find(out.begin(), out.end(), i) == out.end()) out.push_back(i);
    };
    if (!params.is_object()) return out;
    if (const Json* list = param_value(params, "regions"); list && list->is_array())
        for (const Json& e : *list) {
            auto n = value_as_number(e);
            // Written as `!(*n >= 0)` so that NaN is rejected too, as every comparison with it is
            // false. 1.5 fails the `trunc` test, and the upper bound is checked against the region
            // count before the cast to an index.
            if (!n || !(*n >= 0) || !(*n < 1e9) || std::trunc(*n) != *n) continue;
            if (*n < static_cast<double>(a.regions.size())) add(static_cast<std::size_t>(*n));
        }
    if (const Json* list = param_value(params, "points"); list && list->is_array()) {
        std::size_t seen = 0;
        for (const Json& e : *list) {
            // Counts every entry, including malformed ones, so a long list of junk also ends at
            // the limit.
            if (seen++ >= kMaxPickPoints) break;
            if (!e.is_array() || e.size() < 2) continue;
            auto x = value_as_number(e[0]);
            auto y = value_as_number(e[1]);
            if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) continue;
            if (auto i = shape_builder_region_at(a.regions, *x, *y)) add(*i);
        }
    }
    return out;
}

// Tells whether the layer's fill, or its stroke when `stroke` is true, takes part anywhere in the
// analysis, picked or not.
bool has_part(const ShapeBuilderAnalysis& a, NodeId id, bool stroke) {
    return std::find(a.parts.begin(), a.parts.end(), ShapeBuilderPart{id, stroke}) != a.parts.end();
}

// Narrower than `has_part`: the same fill or stroke must cover at least one picked region. The
// indexes in `picked` must be valid for `a`.
bool covers_picked(const ShapeBuilderAnalysis& a, const std::vector<std::size_t>& picked, NodeId id,
                   bool stroke) {
    const ShapeBuilderPart part{id, stroke};
    return std::any_of(picked.begin(), picked.end(), [&](std::size_t i) {
        const auto& parts = a.regions[i].parts;
        return std::find(parts.begin(), parts.end(), part) != parts.end();
    });
}

EngineResult<void> delete_children(model::Document& doc, NodeId id) {
    auto n = model::node_by_id(doc, id);
    if (!n) return fail(NoSuchNode{id});
    // A copy, because deleting a child changes the parent's list while the loop runs.
    const std::vector<NodeId> kids = n->children;
    for (NodeId c : kids)
        if (auto r = model::delete_node(doc, c); !r) return fail(engine_error_from_doc(r.error()));
    return {};
}

// Turns the layer into a plain vector that covers `area`, which is given in page coordinates. The
// path is brought into the layer's own space with the inverse of its page transform, so the layer
// keeps its place.
EngineResult<void> reshape_layer(model::Document& doc, NodeId id, const geom::Path& area) {
    const geom::Affine to_page = model::node_transform_to_page(doc, id);
    const double det = to_page.determinant();
    // A layer scaled to nothing, such as one with x scale 0 and so determinant 0, has no inverse.
    // `inverse_unchecked` below relies on this test, which also catches NaN.
    if (!std::isfinite(det) || std::abs(det) <= 1e-12)
        return fail(Message{"can't reshape a layer scaled to nothing"});
    auto network = network_from_page_path(area, model::inverse_unchecked(to_page));
    if (!network) return fail(Message{"invalid geometry"});
    auto n = model::node_by_id(doc, id);
    if (!n) return fail(NoSuchNode{id});
    // The operands of a boolean layer are nodes of the document, so they are deleted properly
    // before the layer stops being a boolean. Clearing `children` alone would leave them behind.
    if (model::is_kind<model::BooleanOp>(n->kind))
        if (auto r = delete_children(doc, id); !r) return r;
    model::Node* m = model::node_mut(doc, id);
    if (!m) return fail(NoSuchNode{id});
    m->kind = model::Vector{std::move(*network)};
    m->children.clear();
    m->corners = {};
    return rebase_vector_network(doc, id);
}

// Gives every outcome the same keys. `id` is null when no new shape was made, as in a remove or a
// merge that changes nothing.
Json edit_result(std::optional<NodeId> id, const std::vector<NodeId>& changed,
                 const std::vector<NodeId>& removed, const std::vector<NodeId>& outlines,
                 const std::vector<std::size_t>& picked) {
    return Json{{"id", id ? Json(*id) : Json()},
                {"changed", id_list(changed)},
                {"removed", id_list(removed)},
                {"outlines", id_list(outlines)},
                {"regions", index_list(picked)}};
}

CommandResult merge(Session& s, const Json& params) {
    return shape_builder_edit(s, "shapeBuilder.merge", params, true);
}

CommandResult remove(Session& s, const Json& params) {
    return shape_builder_edit(s, "shapeBuilder.remove", params, false);
}

// Accepts the two words exactly, so "Merge" is refused. The choice lives in the session, and the
// revision is raised only if a tab is open.
CommandResult mode(Session& s, const Json& params) {
    constexpr std::string_view command = "shapeBuilder.mode";
    std::optional<std::string> text = text_param(params, "mode");
    if (!text || (*text != "merge" && *text != "remove"))
        return invalid_params(command, "mode: merge or remove");
    const bool remove_mode = *text == "remove";
    s.tools.shape_builder_remove_mode = remove_mode;
    s.tools.shape_builder_remove_shown = remove_mode;
    if (auto tab = current_tab(s)) ++(*tab)->revision;
    return Json{{"mode", *text}};
}

}  // namespace

// The order matters: pick the regions, leave early if a merge would change nothing, create the
// merged shape while its style source still exists, then cut the involved layers, then select.
// Layers that cover no picked region are not touched.
CommandResult shape_builder_edit(Session& s, std::string_view command, const Json& params, bool merge) {
    const std::vector<NodeId> ids = ids_or_selection(s, params);
    auto analysed = shape_builder_regions(s, ids);
    if (!analysed) return fail(analysed.error());
    // Held for the whole edit: the session's cache is replaced by the next analysis.
    const SharedShapeBuilderAnalysis keep = *analysed;
    const ShapeBuilderAnalysis& a = *keep;
    const std::vector<std::size_t> picked = picked_regions(a, params);
    if (picked.empty()) return invalid_params(command, std::string(kNothingPicked));

    std::set<NodeId> involved;
    for (std::size_t i : picked)
        for (const ShapeBuilderPart& p : a.regions[i].parts)
            involved.insert(p.id);
    // Merging all the regions of a single layer would only rebuild that layer. The loop looks for
    // an unpicked region the layer also covers: a rectangle with the single region 0 has none, so
    // nothing is changed, while a rectangle split in two with one half picked goes on.
    if (merge && involved.size() == 1) {
        const NodeId only = *involved.begin();
        bool covers_other = false;
        for (std::size_t i = 0; i < a.regions.size() && !covers_other; ++i) {
            if (std::find(picked.begin(), picked.end(), i) != picked.end()) continue;
            const auto& src = a.regions[i].sources;
            covers_other = std::find(src.begin(), src.end(), only) != src.end();
        }
        if (!covers_other) return edit_result(std::nullopt, {}, {}, {}, picked);
    }

    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // Taken only after the early return above, so a merge that changes nothing leaves the tab's
    // document as it was.
    model::Document& doc = document_make_mut((*tab)->document);

    // Created before the loop below, since that loop may delete the very layer whose style the new
    // shape takes.
    std::optional<NodeId> merged;
    if (merge) {
        std::vector<geom::Path> paths;
        for (std::size_t i : picked)
            paths.push_back(a.regions[i].path);
        auto area = pathops::apply_bool_op_many(paths, model::BoolOp::union_);
        if (!area) return fail(Message{"path contains invalid coordinates"});
        // The first part of the first picked region supplies the style, and its `stroke` flag says
        // whether that comes from the layer's stroke or its fill.
        const ShapeBuilderRegion& first = a.regions[picked.front()];
        if (first.parts.empty()) return invalid_params(command, "the region has no shapes");
        auto made = create_shape_layer(doc, first.parts.front().id, first.parts.front().stroke, *area);
        if (!made) return fail(made.error());
        merged = *made;
    }

    std::vector<NodeId> changed, removed, outlines;
    std::vector<std::pair<NodeId, NodeId>> outline_sources;  // (outline, the layer it came from)
    for (NodeId id : a.sources) {
        if (!involved.contains(id)) continue;
        // A stroke can't be cut and stay a stroke, so what remains of it becomes a filled layer.
        // This happens for each involved layer with a stroke part, even if the picks lie only in
        // its fill.
        if (has_part(a, id, true)) {
            auto rest = remaining_part_area(a, picked, id, true);
            if (!rest) return fail(rest.error());
            // Empty when the picks took the whole stroke; then no outline layer is made.
            if (*rest) {
                auto made = create_shape_layer(doc, id, true, **rest);
                if (!made) return fail(made.error());
                outlines.push_back(*made);
                outline_sources.emplace_back(*made, id);
            }
            model::Node* n = model::node_mut(doc, id);
            if (!n) return fail(NoSuchNode{id});
            // The outline now stands for the stroke, which would otherwise be drawn twice.
            n->strokes.clear();
            n->styles->stroke.reset();
        }
        // A layer that took part only by its stroke, such as a line, has nothing left once the
        // stroke is outlined.
        if (!has_part(a, id, false)) {
            if (auto r = model::delete_node(doc, id); !r) return fail(engine_error_from_doc(r.error()));
            removed.push_back(id);
            continue;
        }
        // The picks met only the stroke, so the fill keeps its shape. The layer still counts as
        // changed because its stroke was taken off.
        if (!covers_picked(a, picked, id, false)) {
            changed.push_back(id);
            continue;
        }
        auto rest = remaining_part_area(a, picked, id, false);
        if (!rest) return fail(rest.error());
        // Nothing of the fill remains, so the layer goes instead of staying as an empty vector.
        if (!*rest) {
            if (auto r = model::delete_node(doc, id); !r) return fail(engine_error_from_doc(r.error()));
            removed.push_back(id);
            continue;
        }
        if (auto r = reshape_layer(doc, id, **rest); !r) return fail(r.error());
        changed.push_back(id);
    }

    std::vector<NodeId> selection;
    // Starts from the ids the analysis was asked for, which may be groups, not from the layers
    // found inside them.
    for (NodeId id : a.ids)
        if (std::find(removed.begin(), removed.end(), id) == removed.end()) selection.push_back(id);
    // An outline is selected only if its source was itself one of those ids. For a layer inside a
    // selected group, the group already stands for it.
    for (const auto& [outline, from] : outline_sources)
        if (std::find(a.ids.begin(), a.ids.end(), from) != a.ids.end()) selection.push_back(outline);
    if (merged) {
        // If the new shape landed inside a selected container, adding it would select both a layer
        // and its ancestor.
        const std::vector<NodeId> above = model::ancestor_ids(doc, *merged);
        const bool inside = std::any_of(above.begin(), above.end(), [&](NodeId anc) {
            return std::find(selection.begin(), selection.end(), anc) != selection.end();
        });
        if (!inside) selection.push_back(*merged);
    }
    set_selection(s, std::move(selection));
    return edit_result(merged, changed, removed, outlines, picked);
}

// The last flag is true for merge and remove, which edit the document, and false for `regions` and
// `mode`, which don't.
std::vector<CommandRecord> shape_builder_commands() {
    return {
        {"shapeBuilder.regions", "Shape builder regions",
         "{ids?} → {sources (bottom to top), regions: [{index, path (SVG, page), sources (top-most first), "
         "parts: [{id, stroke}] (the fills and outlined strokes covering it, top-most first), bounds [x, y, "
         "w, "
         "h], point [x, y] inside}]} — visible strokes take part as their outlined areas, so stroked lines "
         "and "
         "open paths split regions",
         regions, false},
        {"shapeBuilder.merge", "Merge regions",
         "{ids?, regions?: [i, ...], points?: [[x, y], ...] (page)} → {id, changed, removed, outlines, "
         "regions} "
         "— one new shape from the regions, styled like the top-most fill or stroke over the first; the "
         "shapes "
         "lose those areas (strokes of the shapes involved become outlined vectors: `outlines`)",
         merge, true},
        {"shapeBuilder.remove", "Remove regions",
         "{ids?, regions?: [i, ...], points?: [[x, y], ...] (page)} → {changed, removed, outlines, regions} "
         "— "
         "the shapes (and strokes) covering the regions lose them",
         remove, true},
        {"shapeBuilder.mode", "Shape builder mode",
         "{mode: merge|remove} (what a click does; Alt does the other)", mode, false},
    };
}

}  // namespace brendosta::engine
