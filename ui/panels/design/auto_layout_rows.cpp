/*
 * Computes what the auto layout rows display, without drawing anything or changing the document.
 * track_rows joins a grid's stored track specifications with its computed layout, while the
 * shared_ functions reduce a selection to one common value, or to none when the layers differ.
 */
#include "ui/panels/design/auto_layout_rows.h"

#include <algorithm>
#include <cmath>
#include "layout/grid_layout.h"
#include "ui/icons/icons.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/panels/ui_step.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::keyed_pair;
using ui_support::Response;
using ui_support::Ui;
using ui_support::WidgetId;

std::vector<TrackRow> track_rows(const model::Document& doc, NodeId frame, bool columns) {
    const model::Node* n = doc.nodes.find(frame);
    if (!n || !n->layout.has_value()) return {};
    const std::optional<layout::GridLayout> grid = layout::compute_grid_layout(doc, frame);
    if (!grid) return {};
    const auto& spans = columns ? grid->columns : grid->rows;
    // The computed tracks decide how many rows there are, since a grid can have more tracks than
    // specifications: with 2 specifications and 3 computed columns, the third row gets fill 1.
    const auto& specs = columns ? n->layout->column_tracks : n->layout->row_tracks;
    std::vector<TrackRow> out;
    for (std::size_t i = 0; i < spans.size() && i < kMaxTrackRows; ++i) {
        TrackRow row;
        row.spec = i < specs.size() ? specs[i] : model::GridTrack{model::Sizing::fill, 1};
        row.size = std::round((spans[i].end - spans[i].start) * 100) / 100;
        out.push_back(row);
    }
    return out;
}

// The result is already translated, so callers draw it without another tr. Fixed leaves the switch
// and shares the final return.
std::string_view track_sizing_label(model::Sizing s) {
    switch (s) {
        case model::Sizing::fill:
            return tr("Fill|sizing");
        case model::Sizing::hug:
            return tr("Hug");
        case model::Sizing::fixed:
            break;
    }
    return tr("Fixed");
}

std::optional<std::uint32_t> shared_span(const model::Document& doc, std::span<const NodeId> ids,
                                         bool columns) {
    std::optional<std::uint32_t> first;
    for (NodeId id : ids) {
        const model::Node* n = doc.nodes.find(id);
        if (!n) continue;
        const std::uint32_t raw =
            columns ? n->child_layout->grid_column_span : n->child_layout->grid_row_span;
        // Raised before comparing, so that layers storing 0 and 1 agree on 1, while 1 and 2 give
        // none.
        const std::uint32_t span = std::max<std::uint32_t>(raw, 1);
        if (first && *first != span) return std::nullopt;
        first = span;
    }
    return first;
}

std::optional<std::optional<model::CellAlign>> shared_cell_align(const model::Document& doc,
                                                                 std::span<const NodeId> ids,
                                                                 bool horizontal) {
    std::optional<std::optional<model::CellAlign>> first;
    for (NodeId id : ids) {
        const model::Node* n = doc.nodes.find(id);
        if (!n) continue;
        const std::optional<model::CellAlign> a =
            horizontal ? n->child_layout->grid_align_h : n->child_layout->grid_align_v;
        if (first && *first != a) return std::nullopt;
        // Assigning an empty alignment still fills the outer optional. That is how "Auto" on the
        // first layer differs from no layer read yet, and why "Auto" followed by a set alignment
        // counts as mixed.
        first = a;
    }
    return first;
}

}  // namespace brendosta::ui
