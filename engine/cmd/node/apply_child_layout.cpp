// How a layer sits in its parent's auto layout (sizing, absolute placement, size limits, its grid cell)
// and the layout grids drawn over it.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/cmd/node/apply_keys.h"
#include "engine/cmd/node/property_language.h"
#include "engine/params/command_errors.h"
#include "engine/params/params.h"
#include "json/record.h"
#include "model/json/layout_codec.h"

namespace brendosta::engine {
namespace {

// Compares without regard to ASCII case and without making a copy: "Auto" and "AUTO" match, "auto
// " does not because its length is 5. The length test also keeps s[i] within the string.
bool is_auto_text(const json::Json& v) {
    if (!v.is_string()) return false;
    const auto& s = v.get_ref<const std::string&>();
    if (s.size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != "auto"[i]) return false;
    }
    return true;
}

EngineResult<void> apply_sizing(const KeyCall& call) {
    auto sizing = sizing_from_text(call.value);
    if (!sizing) return refuse(call, "sizing: fixed|hug|fill");
    // The handler serves four keys and treats whatever is not listed here as vertical, so another
    // horizontal spelling must be added to this test as well as to kKeys.
    const bool horizontal = call.key == "sizingH" || call.key == "layoutSizingHorizontal";
    return set_layer_sizing(call.command, call.doc, call.id, *sizing, horizontal);
}

// Switching this on also rewrites the sizing; switching it off does not bring an earlier fill
// sizing back.
EngineResult<void> apply_absolute(const KeyCall& call) {
    auto v = value_as_bool(call.value);
    if (!v) return refuse(call, "`absolute` must be a boolean");
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    model::ChildLayout& child = *(*n)->child_layout;
    child.absolute = *v;
    if (*v) {
        // Fill means taking up room shared out by the parent's flow, which an absolute layer has
        // left, so each axis set to fill becomes fixed. Hug is kept.
        if (child.sizing_h == model::Sizing::fill) child.sizing_h = model::Sizing::fixed;
        if (child.sizing_v == model::Sizing::fill) child.sizing_v = model::Sizing::fixed;
    }
    return {};
}

// Null clears the limit; a number is held to 0 to 10,000,000. The value is checked before the
// layer is fetched for writing, so a refusal leaves it untouched.
EngineResult<void> apply_size_limit(const KeyCall& call) {
    std::optional<double> limit;
    if (!call.value.is_null()) {
        auto v = number_value(call.value);
        if (!v) return fail(must_be_number_or_null_error(call.command, call.key));
        limit = std::clamp(*v, 0.0, 10'000'000.0);
    }
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    model::ChildLayout& child = *(*n)->child_layout;
    const bool width = call.key == "minWidth" || call.key == "maxWidth";
    const bool minimum = call.key == "minWidth" || call.key == "minHeight";
    // References to the two limits of the chosen axis, so the assignments below write straight
    // into the layer.
    std::optional<double>& min = width ? child.min_w : child.min_h;
    std::optional<double>& max = width ? child.max_w : child.max_h;
    if (minimum) {
        min = limit;
        // The limit set last wins and drags the other along, which keeps min at or below max. With
        // a maximum of 200, minWidth 300 makes both 300.
        if (limit && max && *limit > *max) max = limit;
    } else {
        max = limit;
        if (limit && min && *limit < *min) min = limit;
    }
    return {};
}

// Null and "auto" both store an empty cell, meaning no fixed place in the grid. A number is
// clamped to 0 to 999 and the cast drops its fraction, so 2.7 gives cell 2.
EngineResult<void> apply_grid_cell(const KeyCall& call) {
    std::optional<std::uint32_t> cell;
    if (!call.value.is_null() && !is_auto_text(call.value)) {
        auto v = number_value(call.value);
        if (!v) return fail(must_be_index_auto_or_null_error(call.command, call.key));
        cell = static_cast<std::uint32_t>(std::clamp(*v, 0.0, 999.0));
    }
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    const bool column = call.key == "gridColumn" || call.key == "gridColumnAnchorIndex";
    (column ? (*n)->child_layout->grid_column : (*n)->child_layout->grid_row) = cell;
    return {};
}

// A layer covers at least one track, so 0 becomes 1; the upper end is 1000. Unlike the cell index,
// there is no "auto" here.
EngineResult<void> apply_grid_span(const KeyCall& call) {
    auto v = number_value(call.value);
    if (!v) return fail(must_be_number_error(call.command, call.key));
    const auto span = static_cast<std::uint32_t>(std::clamp(*v, 1.0, 1000.0));
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (call.key == "gridColumnSpan" ? (*n)->child_layout->grid_column_span
                                  : (*n)->child_layout->grid_row_span) = span;
    return {};
}

EngineResult<void> apply_grid_align(const KeyCall& call) {
    std::optional<model::CellAlign> align;
    if (!call.value.is_null() && !is_auto_text(call.value)) {
        auto index = enum_index(call.value, model::kCellAlignNames);
        if (!index) return fail(must_be_alignment_error(call.command, call.key));
        // The position of the name is cast directly to the enum, so kCellAlignNames must stay in
        // the order of CellAlign.
        align = static_cast<model::CellAlign>(*index);
    }
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    // A capital H occurs in gridAlignH and gridChildHorizontalAlign but in neither vertical key;
    // the small h of "Child" does not match.
    const bool horizontal = call.key.find('H') != std::string_view::npos;
    (horizontal ? (*n)->child_layout->grid_align_h : (*n)->child_layout->grid_align_v) = align;
    return {};
}

// Replaces the whole list. It is decoded in full first, so one malformed grid leaves the existing
// grids in place.
EngineResult<void> apply_grids(const KeyCall& call) {
    auto grids = json::ListCodec<model::json::LayoutGridCodec>::from_value(call.value);
    if (!grids) return fail(property_record_error(call.command, "grids", grids.error().to_string()));
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    model::set_extra(**n, &model::NodeExtras::grids, std::move(*grids));
    return {};
}

// Alternative spellings share a handler, which reads call.key to pick the axis or limit. Several
// handlers send unlisted keys to their else branch, so check the handler when adding a row.
constexpr PropertyKey kKeys[] = {
    {"sizingH", apply_sizing},
    {"layoutSizingHorizontal", apply_sizing},
    {"sizingV", apply_sizing},
    {"layoutSizingVertical", apply_sizing},
    {"absolute", apply_absolute},
    {"ignoreAutoLayout", apply_absolute},
    {"minWidth", apply_size_limit},
    {"maxWidth", apply_size_limit},
    {"minHeight", apply_size_limit},
    {"maxHeight", apply_size_limit},
    {"gridColumn", apply_grid_cell},
    {"gridColumnAnchorIndex", apply_grid_cell},
    {"gridRow", apply_grid_cell},
    {"gridRowAnchorIndex", apply_grid_cell},
    {"gridColumnSpan", apply_grid_span},
    {"gridRowSpan", apply_grid_span},
    {"gridAlignH", apply_grid_align},
    {"gridChildHorizontalAlign", apply_grid_align},
    {"gridAlignV", apply_grid_align},
    {"gridChildVerticalAlign", apply_grid_align},
    {"grids", apply_grids},
    {"layoutGrids", apply_grids},
};

}  // namespace

// The span points at a constant with static lifetime, so it stays valid for callers.
std::span<const PropertyKey> child_layout_keys() {
    return kKeys;
}

}  // namespace brendosta::engine
