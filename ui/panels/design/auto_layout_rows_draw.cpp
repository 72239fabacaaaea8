/*
 * Draws the auto layout rows in immediate mode: every call rebuilds its controls from the document
 * and layout passed in, and an edit leaves at once as a property change, a command or a live edit.
 * The row functions run their bodies in maybe_disabled, so one flag governs a whole group. Values
 * for tracks, spans and cell alignment come from track_rows, shared_span and shared_cell_align,
 * where an empty result shows as "Mixed" or drops the row. Nothing is kept between calls here.
 */
#include "ui/panels/design/auto_layout_rows.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "layout/grid_layout.h"
#include "ui/i18n/lookup.h"
#include "ui/icons/icons.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/panels/ui_step.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::keyed_pair;
using ui_support::Response;
using ui_support::Ui;
using ui_support::WidgetId;

// A scope drawn disabled with the note of instances.
template <class Body>
void maybe_disabled(Ui& ui, bool enabled, Body body) {
    disabled_scope(ui, !enabled, tr("In an instance, this comes from the main component"), body);
}

// An empty value marks the field as having none, with the "Mixed" placeholder; the 0 is then only
// a filler. The whole output is returned, so callers take the change out of it with
// absolute_change.
NumberFieldOutput plain_field(Ui& ui, WidgetId id, std::optional<double> value, float width,
                              FieldLabel label = LabelNone{}, std::string suffix = {}, double step = 1) {
    NumberFieldArgs a;
    a.label = std::move(label);
    a.has_value = value.has_value();
    a.value = value.value_or(0);
    a.width = width;
    a.suffix = std::move(suffix);
    a.step = step;
    a.placeholder = std::string(tr("Mixed"));
    return number_field(ui, id, a);
}

// One entry of a two-way setting: the text in the open menu, the often shorter text in the closed
// field, and the boolean written to the property. Both texts are catalogue keys, translated when
// drawn.
struct Choice {
    std::string_view menu, field;
    bool value;
};

// The two entries must hold opposite values, because the second is returned whenever the first
// does not match. The result refers into the array, so the array has to outlive it; the callers
// pass static ones.
const Choice& shown_choice(const std::array<Choice, 2>& choices, bool current) {
    return choices[0].value == current ? choices[0] : choices[1];
}

// The id names the widgets and the key names the property. Picking an entry writes its value to
// all the ids, even if it is the one already shown, and then closes the popup.
void two_choice_row(AppState& app, Ui& ui, std::span<const NodeId> ids, std::string_view id,
                    std::string_view key, const std::array<Choice, 2>& choices, bool current, float width) {
    const Choice& shown = shown_choice(choices, current);
    const Response r = dropdown_field(ui, key_id(id), tr(shown.field), width);
    dropdown_popup(ui, key_id(id), r, dropdown_popup_width(width), [&](Ui& menu) {
        for (std::size_t i = 0; i < choices.size(); ++i)
            if (menu_item(menu, keyed_number(id, i), tr(choices[i].menu))) {
                node_set_for_ids(app, ids, one_prop(key, choices[i].value));
                ImGui::CloseCurrentPopup();
            }
    });
}

}  // namespace

Response constrain_proportions_toggle(Ui& ui, bool constrained) {
    return selectable_icon_button(ui, key_id("constrain_proportions"),
                                  constrained ? Icon::LinkOn : Icon::LinkOff, 24, constrained,
                                  tr("Constrain proportions"));
}

void layout_direction_row(AppState& app, Ui& ui, std::span<const NodeId> ids, const model::AutoLayout& layout,
                          bool enabled) {
    maybe_disabled(ui, enabled, [&](Ui& inner) {
        ControlRow row(inner);
        row.next(96);
        // The icons, mode names, tips and the index below share one order: vertical, horizontal,
        // grid. Reordering one of them alone would light or send the wrong mode.
        static constexpr std::array<Icon, 3> kIcons = {Icon::LayoutV, Icon::LayoutH, Icon::LayoutGrid};
        static constexpr std::array<std::string_view, 3> kModes = {"vertical", "horizontal", "grid"};
        const std::array<std::string_view, 3> tips = {tr("Vertical"), tr("Horizontal"), tr("Grid")};
        const std::size_t on = layout.mode == model::LayoutMode::vertical     ? 0
                               : layout.mode == model::LayoutMode::horizontal ? 1
                                                                              : 2;
        if (auto i = icon_segments(inner, key_id("al_direction"), 32, kIcons, tips, true, on))
            node_set_for_ids(app, ids, one_prop("layout", std::string(kModes[*i])));
        // A grid has no wrap switch. The new value is the opposite of the given layout's and goes
        // to all the ids, so layers that differed end up equal instead of each being flipped.
        if (layout.mode != model::LayoutMode::grid) {
            row.next(24);
            if (selectable_icon_button(inner, key_id("al_wrap"), Icon::LayoutWrap, 24, layout.wrap,
                                       tr("Wrap"))
                    .clicked)
                node_set_for_ids(app, ids, one_prop("wrap", !layout.wrap));
        }
    });
}

void layout_options_rows(AppState& app, Ui& ui, const model::Document& doc, std::span<const NodeId> ids,
                         const model::AutoLayout& layout, bool enabled) {
    maybe_disabled(ui, enabled, [&](Ui& inner) {
        const float half = two_column_width(inner.available_width());
        // Static tables can hold only the keys; the translation happens at each draw. In both
        // tables the flag is the stored value, so the stacking table starts with false, as "Last
        // on top" means no reversed order.
        static constexpr std::array<Choice, 2> kStrokes = {
            {{i18n::tr_key("Included in layout"), i18n::tr_key("Included"), true},
             {i18n::tr_key("Excluded from layout"), i18n::tr_key("Excluded"), false}}};
        static constexpr std::array<Choice, 2> kStacking = {
            {{i18n::tr_key("Last on top"), i18n::tr_key("Last on top"), false},
             {i18n::tr_key("First on top"), i18n::tr_key("First on top"), true}}};
        // Two columns while both captions and both values read whole in them; else each caption and its
        // value on rows of their own, two fields wide (a narrow panel in a longer language).
        const float second_room = inner.available_width() - 2 * kRowInset - half - kRowGap;
        // The second caption may run on to the row's inset, so it is measured against more room
        // than the first. Only the values now shown are measured, so picking a longer one can
        // switch the rows to the stacked form.
        const bool columns =
            inner.text(tr("Strokes"), kUiFontSize)->width <= half &&
            inner.text(tr("Canvas stacking"), kUiFontSize)->width <= second_room &&
            dropdown_shows_whole(inner, tr(shown_choice(kStrokes, layout.strokes_included).field), half) &&
            dropdown_shows_whole(inner, tr(shown_choice(kStacking, layout.reverse_z).field), half);
        if (columns) {
            caption_row(inner, tr("Strokes"), tr("Canvas stacking"), half + kRowGap);
            ControlRow row(inner);
            row.next(half);
            two_choice_row(app, inner, ids, "al_strokes", "strokesIncluded", kStrokes,
                           layout.strokes_included, half);
            row.next(half);
            two_choice_row(app, inner, ids, "al_stacking", "reverseZ", kStacking, layout.reverse_z, half);
        } else {
            // Each stacked field gets a width of its own, worked out from the text it shows now.
            const auto width = [&](const Choice& shown) {
                return dropdown_row_width(inner, tr(shown.field), 2 * half + kRowGap,
                                          inner.available_width() - 2 * kRowInset);
            };
            caption_row(inner, tr("Strokes"));
            {
                // The block ends this ControlRow before the next caption is drawn.
                ControlRow row(inner);
                const float w = width(shown_choice(kStrokes, layout.strokes_included));
                row.next(w);
                two_choice_row(app, inner, ids, "al_strokes", "strokesIncluded", kStrokes,
                               layout.strokes_included, w);
            }
            caption_row(inner, tr("Canvas stacking"));
            ControlRow row(inner);
            const float w = width(shown_choice(kStacking, layout.reverse_z));
            row.next(w);
            two_choice_row(app, inner, ids, "al_stacking", "reverseZ", kStacking, layout.reverse_z, w);
        }
        // Track edits address one frame by index, so the editor needs exactly one selected grid.
        // The return leaves only the lambda, and nothing follows the scope in this function.
        if (layout.mode != model::LayoutMode::grid || ids.size() != 1) return;
        const NodeId frame = ids[0];
        for (const bool columns : {true, false}) {
            const std::vector<TrackRow> rows = track_rows(doc, frame, columns);
            // Without rows the axis gets no caption either; this also covers a frame for which no
            // grid could be computed.
            if (rows.empty()) continue;
            caption_row(inner, tr(columns ? "Column sizes" : "Row sizes"));
            const std::string_view axis = columns ? "columns" : "rows";
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const TrackRow& t = rows[i];
                const bool fill = t.spec.sizing == model::Sizing::fill;
                ControlRow row(inner);
                row.next(half);
                const WidgetId field_id = keyed_number(columns ? "al_track_columns" : "al_track_rows", i);
                // A fill track shows its stored share in fr, in steps of 0.1. Fixed and hug tracks
                // show the computed size in steps of 1, so a hug track reads as the size it has
                // now. The label counts from 1.
                const auto out =
                    plain_field(inner, field_id, fill ? t.spec.value : t.size, half,
                                LabelText{std::to_string(i + 1)}, fill ? "fr" : "", fill ? 0.1 : 1);
                // These parameters name the track for both the live edit and the sizing menu. The
                // index counts from 0, so the track labelled 3 is sent as 2.
                json::Json params = json::Json::object();
                params["ids"] = ids_json(ids.first(1));
                params["axis"] = std::string(axis);
                params["index"] = json::json_uint(i);
                // The fill flag goes along because the same field holds a share for fill tracks
                // and a size for the others.
                live_edit_track(app, params, fill, absolute_change(out.change));
                row.next(half);
                const Icon icon = fill                                  ? Icon::FillContainer
                                  : t.spec.sizing == model::Sizing::hug ? Icon::Hug
                                                                        : Icon::Fixed;
                const WidgetId dd = keyed_number(columns ? "al_sizing_columns" : "al_sizing_rows", i);
                const Response r =
                    dropdown_field(inner, dd, track_sizing_label(t.spec.sizing), half, LeadingIcon{icon});
                dropdown_popup(inner, dd, r, dropdown_popup_width(half), [&](Ui& menu) {
                    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kSizings = {
                        {{"Fixed", "fixed"}, {"Hug contents", "hug"}, {"Fill (fr)", "fill"}}};
                    for (std::size_t k = 0; k < kSizings.size(); ++k)
                        if (menu_item(menu, keyed_number("al_sizing_entry", k), tr(kSizings[k].first))) {
                            // A copy of the track's parameters with the sizing added. No number is
                            // sent with it, whatever the field beside it shows.
                            json::Json p = params;
                            p["sizing"] = std::string(kSizings[k].second);
                            run_ui_command(app, "layout.setTrack", p);
                            ImGui::CloseCurrentPopup();
                        }
                });
            }
        }
    });
}

void grid_child_rows(AppState& app, Ui& ui, const model::Document& doc, std::span<const NodeId> ids,
                     bool enabled) {
    maybe_disabled(ui, enabled, [&](Ui& inner) {
        const float half = two_column_width(inner.available_width());
        // A cell belongs to one layer, so its fields appear only for a single selection; spans and
        // alignment below also work for several layers.
        if (ids.size() == 1) {
            const model::Node* n = doc.nodes.find(ids[0]);
            const std::optional<layout::GridLayout> grid =
                n && n->parent ? layout::compute_grid_layout(doc, *n->parent) : std::nullopt;
            // Points into grid->placements, so the grid has to stay alive as long as the cell is
            // used. It stays null when the layer has no parent, the parent yields no grid, or the
            // grid holds no placement for the layer.
            const layout::GridPlacement* cell = nullptr;
            if (grid)
                for (const auto& p : grid->placements)
                    if (p.node == ids[0]) cell = &p;
            if (cell) {
                // Placements count from 0 and the fields from 1: a cell at column 0, row 2 shows
                // as 1 and 3.
                const double column = static_cast<double>(cell->column) + 1,
                             row_no = static_cast<double>(cell->row) + 1;
                caption_row(inner, tr("Column"), tr("Row"), half + kRowGap);
                ControlRow row(inner);
                row.next(half);
                // The row shown goes along with a new column, and the column with a new row below.
                // For a layer placed automatically, that other number is the computed position.
                live_edit_grid_column(
                    app, ids[0], row_no,
                    absolute_change(plain_field(inner, key_id("al_cell_col"), column, half).change));
                row.next(half);
                live_edit_grid_row(
                    app, ids[0], column,
                    absolute_change(plain_field(inner, key_id("al_cell_row"), row_no, half).change));
                // Offered only while at least one coordinate is stored. The click writes null to
                // both, so a layer with just a column set is cleared completely. A cell implies a
                // found node, so n can be dereferenced here.
                if (n->child_layout->grid_column || n->child_layout->grid_row) {
                    row.next(24);
                    if (selectable_icon_button(inner, key_id("al_cell_auto"), Icon::Reset, 24, false,
                                               tr("Place automatically"))
                            .clicked) {
                        json::Json props = json::Json::object();
                        props["gridColumn"] = nullptr;
                        props["gridRow"] = nullptr;
                        node_set_for_ids(app, ids, std::move(props));
                    }
                }
            }
        }
        caption_row(inner, tr("Column span"), tr("Row span"), half + kRowGap);
        {
            ControlRow row(inner);
            for (const bool columns : {true, false}) {
                row.next(half);
                // Layers with different spans leave the field empty under "Mixed"; a number typed
                // there goes to all of them.
                const std::optional<std::uint32_t> span = shared_span(doc, ids, columns);
                const auto out = plain_field(inner, key_id(columns ? "al_span_c" : "al_span_r"),
                                             span ? std::optional<double>(*span) : std::nullopt, half);
                std::optional<FieldSet> set = absolute_change(out.change);
                // NaN needs its own test because std::max(NaN, 1.0) returns NaN. 0 and -3 become
                // 1, while 2.5 passes unrounded. An empty set is still handed on below.
                if (set) set->value = std::isnan(set->value) ? 1 : std::max(set->value, 1.0);
                live_edit_value(app, ids, columns ? "gridColumnSpan" : "gridRowSpan", set);
            }
        }
        caption_row(inner, tr("Horizontal align"), tr("Vertical align"), half + kRowGap);
        ControlRow row(inner);
        for (const bool horizontal : {true, false}) {
            row.next(half);
            // Both lists follow the numeric order of model::CellAlign, as the index into them
            // below is the enum's value.
            static constexpr std::array<std::string_view, 3> kH = {"Left", "Center", "Right"};
            static constexpr std::array<std::string_view, 3> kV = {"Top", "Center", "Bottom"};
            const auto& names = horizontal ? kH : kV;
            const auto shared = shared_cell_align(doc, ids, horizontal);
            // Three cases: an empty outer optional is "Mixed", an empty inner one is "Auto", and
            // otherwise the alignment's name for this axis. The outer test must come first, since
            // *shared needs a value.
            const std::string_view text = !shared    ? tr("Mixed")
                                          : !*shared ? tr("Auto")
                                                     : tr(names[static_cast<std::size_t>(**shared) % 3]);
            const WidgetId dd = key_id(horizontal ? "al_cell_align_h" : "al_cell_align_v");
            const Response r = dropdown_field(inner, dd, text, half);
            dropdown_popup(inner, dd, r, dropdown_popup_width(half), [&](Ui& menu) {
                const std::string_view key = horizontal ? "gridAlignH" : "gridAlignV";
                if (menu_item(menu, keyed_pair("al_cell_align_entry", key), tr("Auto"))) {
                    // "Auto" is stored as null, which removes the layer's own alignment on this
                    // axis.
                    node_set_for_ids(app, ids, one_prop(key, nullptr));
                    ImGui::CloseCurrentPopup();
                }
                // The same k picks the shown word and the stored name. Both axes store names from
                // one list, so "Left" and "Top" write the same value under different keys.
                for (std::size_t k = 0; k < 3; ++k)
                    if (menu_item(menu, keyed_number(key, k), tr(names[k]))) {
                        node_set_for_ids(app, ids, one_prop(key, std::string(model::kCellAlignNames[k])));
                        ImGui::CloseCurrentPopup();
                    }
            });
        }
    });
}

}  // namespace brendosta::ui
