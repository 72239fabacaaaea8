/*
 * Draws the bodies of the design panel's popups and the row of a single paint. Drawing is
 * immediate: a call draws its entries, reads this frame's clicks and acts on them before it
 * returns. A clicked position is mapped through the tables of design_menus.h, or cast to a model
 * enum, and the result is sent as a command, as a node.set, or stored in the ui's memory; after
 * that the popup closes. Since positions carry the choice, the order of a label table is part of
 * its meaning. The paint row opens no popup itself and edits one fill or stroke paint in place.
 */
#include "ui/panels/properties/design_menus_draw.h"

#include <cmath>

#include <imgui.h>

#include "base/gcc_warnings.h"
#include "ui/i18n/lookup.h"
#include "ui/icons/icons.h"
#include "ui/panels/properties/design_menus.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/panels/properties/stroke_previews.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/shortcut_label.h"
#include "ui/widgets/swatches.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::Colour;
using ui_support::keyed_number;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

// Acts on the popup ImGui is currently inside, so a menu body must call it while that popup is
// still being drawn.
void close_menu() {
    ImGui::CloseCurrentPopup();
}

// Ids combine the menu's name with the entry's position, so two menus may both have an entry 0 as
// long as their names differ.
WidgetId entry_id(std::string_view menu, std::size_t i) {
    return keyed_number(menu, i);
}

// Returns the position clicked in this frame, or none in a frame without a click. The caller looks
// the value up in the same table, so it must index the array it passed in.
template <std::size_t N>
std::optional<std::size_t> entries(Ui& ui, std::string_view menu, const std::array<MenuEntry, N>& list) {
    std::optional<std::size_t> chosen;
    // The loop goes on after a hit, so the rows below the clicked one are still drawn in that
    // frame.
    for (std::size_t i = 0; i < N; ++i)
        if (menu_item(ui, entry_id(menu, i), tr(list[i].label))) chosen = i;
    return chosen;
}

// The same loop for tables of bare labels. With `translate` false the labels are drawn as written,
// which suits format and language names such as "RGB" or "CSS".
template <std::size_t N>
std::optional<std::size_t> plain_entries(Ui& ui, std::string_view menu,
                                         const std::array<std::string_view, N>& list, bool translate) {
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < N; ++i)
        if (menu_item(ui, entry_id(menu, i), translate ? tr(list[i]) : list[i])) chosen = i;
    return chosen;
}

void run(AppState& app, const Command& c) {
    run_ui_command(app, c.id, c.params);
}

// A row of a preset picker: its label and, after it, the preview.
template <class Preview>
bool preset_row(Ui& ui, WidgetId id, std::string_view label, bool cap_picker, Preview preview) {
    const auto& t = ui.tokens();
    const auto g = ui.text(tr(label), 11.5f);
    // The label is measured before the row is allocated, because a long translation can make the
    // row wider than the menu's available width.
    const float w = preset_row_width(ui.available_width(), g->width, cap_picker);
    const Rect r = ui.allocate(w, 26);
    const Response resp = ui.interact(id, r, Sense::click);
    // The row is painted by hand, so its role, name and bounds are recorded here for
    // accessibility.
    record_node(ui.memory(), id, AccessNode{AccessRole::menu_item, std::string(tr(label)), {}, {}, {}, r});
    // Keyboard focus gets the same highlight as hovering. The fill has to come before the label
    // and the preview, or it would cover them.
    if (resp.hovered || resp.has_focus) ui.painter().fill_rect(r, t[31], 5);
    ui.painter().galley(g, {r.x0 + 8, (r.y0 + r.y1) / 2 - g->height / 2}, t[30]);
    // The preview receives the whole row and the text colour, and finds its own place at the
    // right, for example through preview_box.
    preview(r, t[30]);
    return resp.clicked;
}

// A box 64 wide and 10 high, 8 in from the row's right edge and centred vertically. A row from (0,
// 0) to (200, 26) gives x 128 to 192 and y 8 to 18.
Rect preview_box(Rect r) {
    const float cy = (r.y0 + r.y1) / 2;
    return {r.x1 - 8 - 64, cy - 5, r.x1 - 8, cy + 5};
}

}  // namespace

// Shows both kinds with a check on the one the selection has now. Choosing the checked kind yields
// no command from frame_or_group_choice, and the popup closes all the same.
void frame_or_group_menu(AppState& app, Ui& ui, std::span<const NodeId> ids, bool is_frame) {
    for (const auto& [entry, label] : {std::pair{FrameOrGroup::frame, i18n::tr_key("Frame")},
                                       std::pair{FrameOrGroup::group, i18n::tr_key("Group")}}) {
        // Comparing the two booleans checks exactly one entry: with `is_frame` false, the frame
        // entry gives true == false and the group entry false == false.
        const bool checked = (entry == FrameOrGroup::frame) == is_frame;
        if (menu_check_item(ui, entry_id("frame_or_group", static_cast<std::size_t>(entry)), checked,
                            tr(label))) {
            if (auto c = frame_or_group_choice(ids, is_frame, entry)) run(app, *c);
            close_menu();
        }
    }
}

// Entry 0 is "inherit", shown as `first_label`, and mode i sits at entry i + 1 in both the ids and
// the checks. `checks` therefore needs one element more than there are modes.
void variable_mode_menu(AppState& app, Ui& ui, std::span<const NodeId> ids, const ModeCollection& c,
                        const CurrentMode& current, std::string_view first_label) {
    const std::vector<bool> checks = variable_mode_checks(c, current);
    // Two levels of optional: the outer one says whether an entry was clicked, the inner one
    // which. An outer value holding none means inherit, so it must not be confused with no click.
    std::optional<std::optional<std::string>> chosen;
    // emplace() without arguments sets the outer optional and leaves the inner one empty, which is
    // the inherit choice.
    if (menu_check_item(ui, entry_id("variable_mode", 0), checks[0], first_label)) chosen.emplace();
    for (std::size_t i = 0; i < c.modes.size(); ++i)
        if (menu_check_item(ui, entry_id("variable_mode", i + 1), checks[i + 1], c.modes[i].second))
            chosen.emplace(c.modes[i].first);
    if (!chosen) return;
    // The collection may be unable to take the choice; then nothing is sent, but the menu still
    // closes.
    if (auto cmd = variable_mode_command(c, ids, *chosen)) run(app, *cmd);
    close_menu();
}

// The first argument of constraint_props selects the axis, true for horizontal. The vertical menu
// below differs in that flag and in its table.
void horizontal_constraint_menu(AppState& app, Ui& ui, std::span<const NodeId> ids) {
    if (auto i = entries(ui, "h_constraint", kHorizontalConstraints)) {
        node_set_for_ids(app, ids, constraint_props(true, kHorizontalConstraints[*i].value));
        close_menu();
    }
}

void vertical_constraint_menu(AppState& app, Ui& ui, std::span<const NodeId> ids) {
    if (auto i = entries(ui, "v_constraint", kVerticalConstraints)) {
        node_set_for_ids(app, ids, constraint_props(false, kVerticalConstraints[*i].value));
        close_menu();
    }
}

// Drawn with its own loop rather than entries() because the rows show a shortcut. An entry's value
// serves twice: as the key for the shortcut text and as the id of the command that runs.
void distribute_menu(AppState& app, Ui& ui, std::span<const NodeId> ids) {
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < kDistributeEntries.size(); ++i)
        if (menu_item(ui, entry_id("distribute", i), tr(kDistributeEntries[i].label),
                      shortcut_text(kDistributeEntries[i].value)))
            chosen = i;
    if (chosen) {
        run(app, ids_command(kDistributeEntries[*chosen].value, ids));
        close_menu();
    }
}

// Position 1 is "Dash", so swapping the labels would swap the meaning. The current weight goes
// along to stroke_style_props.
void stroke_style_menu(AppState& app, Ui& ui, std::span<const NodeId> ids, double weight) {
    static constexpr std::array<std::string_view, 2> kStyles = {"Solid", "Dash"};
    if (auto i = plain_entries(ui, "stroke_style", kStyles, true)) {
        node_set_for_ids(app, ids, stroke_style_props(*i == 1, weight));
        close_menu();
    }
}

void stroke_join_menu(AppState& app, Ui& ui, std::span<const NodeId> ids) {
    if (auto i = entries(ui, "stroke_join", kStrokeJoins)) {
        json::Json props = json::Json::object();
        props["strokeJoin"] = std::string(kStrokeJoins[*i].value);
        node_set_for_ids(app, ids, std::move(props));
        close_menu();
    }
}

void stroke_align_menu(AppState& app, Ui& ui, std::span<const NodeId> ids) {
    if (auto i = entries(ui, "stroke_align", kStrokeAligns)) {
        json::Json props = json::Json::object();
        props["strokeAlign"] = std::string(kStrokeAligns[*i].value);
        node_set_for_ids(app, ids, std::move(props));
        close_menu();
    }
}

// The position in kStrokeSides is passed on as it is, so stroke_sides_props depends on that
// table's order. `common_weight` may be none and is handed over unchanged.
void stroke_sides_menu(AppState& app, Ui& ui, std::span<const NodeId> ids,
                       std::optional<double> common_weight) {
    if (auto i = plain_entries(ui, "stroke_sides", kStrokeSides, true)) {
        node_set_for_ids(app, ids, stroke_sides_props(*i, common_weight));
        close_menu();
    }
}

void grid_kind_menu(AppState& app, Ui& ui, std::span<const NodeId> ids,
                    const std::vector<model::LayoutGrid>& grids, std::size_t index) {
    if (auto i = plain_entries(ui, "grid_kind", kGridKinds, true)) {
        // The position becomes the GridKind directly, so kGridKinds must keep the order of that
        // enum. The whole list of grids goes in, since the property replaces it as one value.
        node_set_for_ids(app, ids, grid_kind_props(grids, index, static_cast<model::GridKind>(*i)));
        close_menu();
    }
}

void effect_type_menu(AppState& app, Ui& ui, std::span<const NodeId> ids, std::size_t index) {
    if (auto i = entries(ui, "effect_type", kEffectTypes)) {
        // An unknown type leaves the menu open.
        if (auto c = effect_type_command(ids, index, kEffectTypes[*i].value)) {
            run(app, *c);
            close_menu();
        }
    }
}

// The position is cast to BlurType, so the two labels must follow the enum's order. The edit is
// sent as committed because a menu choice has no drag frames.
void blur_type_menu(AppState& app, Ui& ui, std::span<const NodeId> ids, std::size_t index,
                    const model::Effect& effect) {
    static constexpr std::array<std::string_view, 2> kTypes = {"Uniform", "Progressive"};
    if (auto i = plain_entries(ui, "blur_type", kTypes, true)) {
        run_effect_edit(app, ids, index, with_blur_type(effect, static_cast<model::BlurType>(*i)),
                        EffectEditPhase::committed);
        close_menu();
    }
}

// Works as the blur menu does, with the position cast to NoiseMode: the second label, "Duo",
// becomes the enum's value 1.
void noise_type_menu(AppState& app, Ui& ui, std::span<const NodeId> ids, std::size_t index,
                     const model::Effect& effect) {
    static constexpr std::array<std::string_view, 3> kTypes = {i18n::tr_key("Mono"), i18n::tr_key("Duo"),
                                                               i18n::tr_key("Multi")};
    if (auto i = plain_entries(ui, "noise_type", kTypes, true)) {
        run_effect_edit(app, ids, index, with_noise_mode(effect, static_cast<model::NoiseMode>(*i)),
                        EffectEditPhase::committed);
        close_menu();
    }
}

// What is stored is the position in kColorFormats, so reordering that table would change what an
// already stored choice means.
void color_format_menu(Ui& ui, WidgetId memory_id) {
    if (auto i = plain_entries(ui, "color_format", kColorFormats, false)) {
        ui.memory().set<std::uint64_t>(memory_id, *i);
        close_menu();
    }
}

void code_language_menu(Ui& ui, WidgetId memory_id) {
    if (auto i = plain_entries(ui, "code_language", kCodeLanguages, false)) {
        ui.memory().set<std::uint64_t>(memory_id, *i);
        close_menu();
    }
}

void css_unit_menu(Ui& ui, WidgetId memory_id) {
    if (auto i = plain_entries(ui, "css_unit", kCssUnits, false)) {
        // The unit is kept as a bool: position 1, "rem", is true and "px" is false.
        ui.memory().set<bool>(memory_id, *i == 1);
        close_menu();
    }
}

void stroke_cap_picker(AppState& app, Ui& ui, std::span<const NodeId> ids, std::string_view property) {
    // Tells the glyph which end of the line to draw. A property other than "startCap" is drawn as
    // the end cap.
    const bool start = property == "startCap";
    for (std::size_t i = 0; i < kStrokeCaps.size(); ++i) {
        // The row number is used as the StrokeCap value, which ties the order of kStrokeCaps to
        // the enum.
        const auto cap = static_cast<model::StrokeCap>(i);
        if (preset_row(ui, entry_id("cap_picker", i), kStrokeCaps[i].label, true,
                       [&](Rect r, Colour c) { stroke_end_glyph(ui.painter(), r, c, cap, start); })) {
            node_set_for_ids(app, ids, cap_props(property, i));
            close_menu();
        }
    }
}

void width_profile_picker(AppState& app, Ui& ui, std::span<const NodeId> ids) {
    for (std::size_t i = 0; i < kWidthProfiles.size(); ++i) {
        // Row 0 is "Uniform" and has no profile, so its preview gets none. The later rows use
        // their position as the preset number, so "Wedge" asks for preset 1.
        const std::optional<model::WidthProfile> profile =
            i == 0 ? std::nullopt : model::width_profile_preset(static_cast<std::uint8_t>(i));
        if (preset_row(
                ui, entry_id("profile_picker", i), kWidthProfiles[i].label, false,
                [&](Rect r, Colour c) { width_profile_preview(ui.painter(), preview_box(r), profile, c); })) {
            run(app, width_profile_command(ids, i));
            close_menu();
        }
    }
}

void brush_picker(AppState& app, Ui& ui, std::span<const NodeId> ids) {
    // "None" is drawn with id number 100 because the brush rows below take 0 to 7 under the same
    // name. The number must stay clear of the table's positions if brushes are added.
    if (menu_item(ui, entry_id("brush_picker", 100), tr("None"))) {
        run(app, brush_command(ids, std::nullopt));
        close_menu();
    }
    for (std::size_t i = 0; i < kBrushes.size(); ++i) {
        if (preset_row(ui, entry_id("brush_picker", i), kBrushes[i].label, false, [&](Rect r, Colour c) {
                brush_preview(ui.painter(), preview_box(r), kBrushes[i].value, c);
            })) {
            run(app, brush_command(ids, i));
            close_menu();
        }
    }
}

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
void paint_row(AppState& app, Ui& ui, Rect area, const PaintRowContext& row, const model::Paint& paint) {
    const auto& t = ui.tokens();
    // Folds the paint's index and its section into one number so that the widgets of different
    // rows get different ids. Paint 3 gives 7 as a fill and 6 as a stroke.
    const auto salt = [&](std::string_view text) {
        return ui_support::keyed_number(text, (row.index << 1) | (row.is_fill ? 1u : 0u));
    };
    // The 56 at the right hold the two 24 wide buttons: they start 4 and 30 past the box, which
    // leaves 2 between them and 2 after the second.
    const Rect box{area.x0, area.y0, area.x1 - 56, area.y0 + 24};
    const float x = box.x0, r = box.x1, top = box.y0, bottom = box.y1, cy = (top + bottom) / 2;
    ui.painter().fill_rect(box, t[12], 5);
    // Swatch: opens the colour picker on this paint.
    const Rect swatch{x + 4, cy - 8, x + 20, cy + 8};
    paint_swatch(ui.painter(), swatch, paint, t[1], ui.ppp());
    // The click area extends 2 past the swatch on each side, which makes the 16 square swatch a 20
    // square target.
    const Rect swatch_hit{swatch.x0 - 2, swatch.y0 - 2, swatch.x1 + 2, swatch.y1 + 2};
    // The click only stores which paint is meant, by layers, index and section; the picker is not
    // drawn here.
    if (ui.interact(salt("swatch"), swatch_hit, Sense::click).clicked)
        app.color_picker_target = LayerPaintTarget{row.ids, row.index, row.is_fill};
    record_node(ui.memory(), salt("swatch"),
                AccessNode{AccessRole::button, std::string(tr("Color")), {}, {}, {}, swatch_hit});
    // Middle: a kind's name, the hex field or the variable pill.
    const auto tab = engine::current_tab(app.session);
    // A binding is looked up just for solid paints and with a tab open. Otherwise it is none, and
    // a solid paint shows its hex field.
    const std::optional<PaintBinding> binding = tab && model::paint_is<model::SolidPaint>(paint.kind)
                                                    ? paint_binding(*(*tab)->document, row)
                                                    : std::nullopt;
    if (const auto* g = model::paint_if<model::Gradient>(&paint.kind)) {
        static constexpr std::array<std::string_view, 4> kKinds = {"Linear", "Radial", "Angular", "Diamond"};
        // The remainder keeps the index inside the table of four names. The names must stand in
        // the order of the gradient kind's enum.
        const auto text = ui.text(tr(kKinds[static_cast<std::size_t>(g->kind) % 4]), 11);
        ui.painter().galley(text, {x + 28, cy - text->height / 2}, t[5]);
    } else if (!model::paint_is<model::SolidPaint>(paint.kind)) {
        const auto text =
            ui.text(tr(model::paint_is<model::ImagePaint>(paint.kind) ? "Image" : "Pattern"), 11);
        ui.painter().galley(text, {x + 28, cy - text->height / 2}, t[5]);
    } else if (binding) {
        // The pill ends 72 before the box's edge to leave room for the detach button, which spans
        // 70 to 52 before it, and for the divider at 48.
        const Rect pill{x + 26, top + 3, r - 72, bottom - 3};
        ui.painter().fill_rect(pill, t[10], 4);
        ui.painter().stroke_rect(pill, t[3], 4, 1);
        // A long variable name is cut 5 inside the pill's ends instead of running into the detach
        // button. The matching pop_clip must follow, or the rest of the panel would be clipped
        // too.
        ui.painter().push_clip({pill.x0 + 5, pill.y0, pill.x1 - 5, pill.y1});
        const auto text = ui.text(variable_chip_text(binding->name), 11);
        ui.painter().galley(text, {pill.x0 + 5, cy - text->height / 2}, t[5]);
        ui.painter().pop_clip();
        const WidgetId pill_id = salt("bound_paint");
        // Since the pill may cut the name, hovering shows it in full.
        if (ui.interact(pill_id, pill, Sense::hover, false).hovered) ui.set_tooltip(pill_id, binding->name);
        const Rect detach{r - 61 - 9, cy - 9, r - 61 + 9, cy + 9};
        const WidgetId detach_id = salt("detach_paint");
        const Response dr = ui.interact(detach_id, detach, Sense::click);
        paint_icon(ui.painter(), {detach.x0 + 3, detach.y0 + 3, detach.x1 - 3, detach.y1 - 3}, Icon::Detach,
                   t[9], ui.ppp());
        name_by_tooltip(ui, detach_id, dr, tr("Detach variable"));
        if (dr.clicked) {
            json::Json p = json::Json::object();
            json::Json list = json::Json::array();
            for (NodeId id : row.ids)
                list.push_back(json::json_uint(id));
            p["ids"] = std::move(list);
            p["field"] = binding->key;
            // A null variable is what asks variable.bind to detach; the field key comes from the
            // binding found above.
            p["variable"] = nullptr;
            run_ui_command(app, "variable.bind", p);
        }
    } else {
        const auto& solid = model::paint_get<model::SolidPaint>(paint.kind);
        // The edit gives a value when a text was entered. If paint_hex_command makes no command of
        // it, the paint stays as it was.
        if (auto typed = inline_text_edit(ui, salt("hex"), model::color_to_hex6(solid.color),
                                          {x + 28, top + 4, r - 52, bottom - 4}, 11))
            if (auto c = paint_hex_command(row, *typed)) run(app, *c);
    }
    ui.painter().line({r - 48, top + 4}, {r - 48, bottom - 4}, t[1], 1);
    // Opacity.
    ImGui::SetCursorScreenPos(ImVec2(r - 48, top));
    NumberFieldArgs args;
    // No label shows, but a screen reader hears whose opacity it is.
    args.label = LabelNameOnly{std::string(row.is_fill ? tr("Fill opacity") : tr("Stroke opacity"))};
    // The model holds opacity as a fraction and the field shows whole percents, so 0.256 appears
    // as 26.
    args.value = std::round(static_cast<double>(paint.opacity) * 100);
    args.suffix = "%";
    args.width = 48;
    const NumberFieldOutput out = number_field(ui, salt("pop"), args);
    // Goes through absolute_change, so a multiplying or dividing entry is ignored here.
    if (const auto set = absolute_change(out.change)) paint_opacity_edit(app, row, *set);
    // Visibility and removal.
    ImGui::SetCursorScreenPos(ImVec2(box.x1 + 4, top));
    if (selectable_icon_button(ui, salt("paint_eye"), paint.visible ? Icon::Eye : Icon::EyeOff, 24, false,
                               tr("Toggle visibility"))
            .clicked)
        run(app, paint_set(row, "visible", !paint.visible));
    ImGui::SetCursorScreenPos(ImVec2(box.x1 + 30, top));
    // The removal comes last in the row, after the other widgets have read `paint` and `row`.
    if (selectable_icon_button(ui, salt("paint_remove"), Icon::Minus, 24, false, tr("Remove")).clicked)
        remove_paint(app, row);
}
PELTO_GCC12_END

}  // namespace brendosta::ui
