/*
 * Draws the sections of the Design tab and applies what the user does in them, all in the same
 * call. A section reads the values its layers share from the frame's document, draws fields with
 * them, and passes the outcome to a live edit or runs a command with the selected ids. State that
 * belongs to the interface alone, such as open editors or individual corners, sits in the widget
 * memory under fixed ids. Paints, effects and layout grids are reorderable lists drawn from the
 * last entry to the first; after a move, and for effects after a removal, the colour picker's
 * target index is adjusted to follow its entry. Pop-ups are tied to their field by using the same
 * widget id for both.
 */
#include "ui/panels/design/design_sections.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <fmt/format.h>

#include <imgui.h>

#include "engine/cmd/text/text_edit_session.h"
#include "model/colour.h"
#include "ui/i18n/lookup.h"
#include "ui/icons/icons.h"
#include "ui/panels/design/advanced_stroke.h"
#include "ui/panels/design/design_values.h"
#include "ui/panels/design/effect_editor.h"
#include "ui/panels/design/frame_presets_menu.h"
#include "ui/panels/design/grid_editor.h"
#include "ui/panels/properties/design_menus.h"
#include "ui/panels/properties/design_menus_draw.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/panels/properties/paint_row.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/reorder_list.h"
#include "ui/widgets/shortcut_label.h"
#include "ui/widgets/swatches.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::keyed_pair;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

// Drops the command's result. Code that depends on success, such as the remove buttons, calls
// run_ui_command itself.
void run(AppState& app, const Command& c) {
    run_ui_command(app, c.id, c.params);
}

// Borrows the parameters ids_command builds for a selection, leaving its command name empty, and
// adds one number: key "index" with value 2 adds "index": 2.
json::Json ids_with(std::span<const NodeId> ids, std::string_view key, std::size_t value) {
    json::Json p = ids_command("", ids).params;
    p[std::string(key)] = json::json_uint(value);
    return p;
}

// move.key is the index given to reorder_grip for the dragged row, so "from" is a position in the
// stored list, not the row's place on screen, which runs the other way.
json::Json move_params(std::span<const NodeId> ids, const ReorderMove& move) {
    json::Json p = ids_with(ids, "from", move.key);
    p["to"] = json::json_uint(move.target);
    return p;
}

// Takes the untranslated label, because tr is applied here. A command without a shortcut passes
// nullopt rather than an empty string.
std::string_view with_shortcut(std::string_view label, std::string_view command) {
    const std::string keys = shortcut_text(command);
    return label_with_shortcut(tr(label),
                               keys.empty() ? std::nullopt : std::optional<std::string_view>(keys));
}

// The number field of a row: a shared value or "Mixed".
NumberFieldOutput shared_field(Ui& ui, WidgetId id, FieldLabel label, const Shared<double>& value,
                               float width, std::string suffix = {}, double step = 1) {
    // An empty shared value means the layers differ: has_value is then false, the 0 is only a
    // filler, and the placeholder "Mixed" is there for that case. The field changes nothing
    // itself; the caller has to pass the returned change on to a live edit.
    NumberFieldArgs a;
    a.label = std::move(label);
    a.has_value = value.has_value();
    a.value = value.value_or(0);
    a.suffix = std::move(suffix);
    a.width = width;
    a.step = step;
    a.placeholder = std::string(tr("Mixed"));
    return number_field(ui, id, a);
}

// The per-layer members shape relative entries; the others take a set or an added amount.
void per_layer(AppState& app, std::span<const NodeId> ids, LayerValue which, const NumberFieldOutput& out) {
    live_edit_layer_value(app, ids, which, out.change);
}

// Half of the place and appearance blocks' rows: max((W − 72) / 2, 40).
float half_width(float available) {
    // At 240 wide this gives (240 − 72) / 2 = 84. At 150 the formula gives 39 and the floor of 40
    // applies, so below 152 the fields stop shrinking with the panel.
    return std::max((available - 32 - 8 - 32) * 0.5f, 40.0f);
}

constexpr float kChevronBox = 10;

// Centres a box of kChevronBox on (cx, cy): for cx = 100 it spans 95 to 105. The three points are
// in the coordinates of the icon layout, symmetric about x = 8, and not in screen pixels.
void paint_chevron(Ui& ui, float cx, float cy, ui_support::Colour colour) {
    const IconPainter p =
        icon_layout(ui.painter(),
                    {cx - kChevronBox / 2, cy - kChevronBox / 2, cx + kChevronBox / 2, cy + kChevronBox / 2},
                    colour, ui.ppp());
    const ui_support::Point pts[3] = {{4.5f, 6}, {8, 9.5f}, {11.5f, 6}};
    p.path(pts, false);
}

// A quick action button of the header row at `r`.
Response header_button(Ui& ui, WidgetId id, Rect r, Icon icon, std::string_view tooltip) {
    // Interaction comes before painting, because the hover background depends on its result and
    // must lie under the icon. The icon is inset by 5 on each side, so a 24 pixel button holds a
    // 14 pixel icon. The response goes back to the caller, which may run a command or anchor a
    // pop-up to it.
    const Response resp = ui.interact(id, r, Sense::click);
    const auto& t = ui.tokens();
    if (resp.hovered) ui.painter().fill_rect(r, t[10], 5);
    paint_icon(ui.painter(), {r.x0 + 5, r.y0 + 5, r.x1 - 5, r.y1 - 5}, icon, t[8], ui.ppp());
    name_by_tooltip(ui, id, resp, tooltip);
    return resp;
}

// Without a current operation the entries are plain rows; with one, check rows with it checked
// ("Flatten" never is).
void boolean_menu(AppState& app, Ui& ui, std::optional<model::BoolOp> group_op) {
    // The first four entries have to stay in the numeric order of model::BoolOp, because the check
    // mark compares the operation's value with the index. The test i < 4 keeps the last entry out
    // of that comparison.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kOps = {
        {{i18n::tr_key("Union"), "bool.union"},
         {i18n::tr_key("Subtract"), "bool.subtract"},
         {i18n::tr_key("Intersect"), "bool.intersect"},
         {i18n::tr_key("Exclude"), "bool.exclude"},
         {"Flatten", "vector.flatten"}}};
    for (std::size_t i = 0; i < kOps.size(); ++i) {
        const std::string keys = shortcut_text(kOps[i].second);
        const WidgetId id = keyed_number("bool_op", i);
        const bool chosen = group_op
                                ? menu_check_item(ui, id, i < 4 && static_cast<std::size_t>(*group_op) == i,
                                                  tr(kOps[i].first), keys)
                                : menu_item(ui, id, tr(kOps[i].first), keys);
        if (chosen) {
            // These commands get an empty object, with no ids, unlike those built with
            // ids_command.
            run_ui_command(app, kOps[i].second, json::Json::object());
            ImGui::CloseCurrentPopup();
        }
    }
}

// No common operation counts as union, so the button shows the union icon for an ordinary
// selection too.
Icon boolean_icon(std::optional<model::BoolOp> op) {
    switch (op.value_or(model::BoolOp::union_)) {
        case model::BoolOp::subtract:
            return Icon::Subtract;
        case model::BoolOp::intersect:
            return Icon::Intersect;
        case model::BoolOp::exclude:
            return Icon::Exclude;
        case model::BoolOp::union_:
            break;
    }
    return Icon::Union;
}

}  // namespace

// ---- Type header

void layer_type_header(const DesignContext& c) {
    // Lays out one row of 40 pixels by hand: the type name on the left, the quick actions counted
    // from the right edge, and for a single frame the swap button between them. The type name
    // opens the frame or group menu for groups, the presets menu for a single frame, and nothing
    // for other selections.
    Ui& ui = c.ui;
    const auto& t = ui.tokens();
    const Rect row = ui.allocate(ui.available_width(), 40);
    const float cy = (row.y0 + row.y1) / 2;
    const std::string key = type_label_key(c.doc, c.ids);
    const std::string_view label = tr(key);
    const auto g = ui.text(label, 13, ui_support::FontFamily::semibold);
    const bool frame = single_frame(c.doc, c.ids);
    const bool groups = all_groups(c.doc, c.ids);

    const Rect dd{row.x0 + 8, cy - 12, row.x0 + 128, cy + 12};
    const WidgetId dd_id = key_id("typedd");
    Response dd_resp = ui.interact(dd_id, dd, Sense::click);
    // Named by the layer type it shows; a menu opens from it for frames and groups.
    AccessNode type_node{AccessRole::button, std::string(label), {}, {}, {}, dd};
    // has_popup must be set before the node is moved into record_node, and it has to match the two
    // branches below that open a menu.
    type_node.has_popup = frame || groups;
    record_node(ui.memory(), dd_id, std::move(type_node));
    if (dd_resp.hovered) ui.painter().fill_rect(dd, t[10], 5);
    ui.painter().galley(g, {row.x0 + 16, cy - g->height / 2}, t[5]);
    if (frame || groups) paint_chevron(ui, type_chevron_x(row.x0, g->width), cy, t[9]);
    // Groups are tested first, so should both flags ever hold, the group menu wins and no swap
    // button is drawn.
    if (groups) {
        dropdown_popup(ui, dd_id, dd_resp, 180,
                       [&](Ui& menu) { frame_or_group_menu(c.app, menu, c.ids, false); });
    } else if (frame) {
        // Left of the three quick actions even when a scroll bar narrows the row.
        const float swap_x = std::min(row.x0 + 132, row.x1 - 8 - 26 * 3 - 28);
        // In the narrow case the button ends at row.x1 − 90, while the leftmost quick action
        // starts at row.x1 − 84, which leaves 6 pixels between them whatever the width.
        const Rect swap{swap_x, cy - 12, swap_x + 24, cy + 12};
        const WidgetId swap_id = key_id("swap_orient");
        const Response sr = ui.interact(swap_id, swap, Sense::click);
        name_by_tooltip(ui, swap_id, sr, tr("Swap orientation"));
        if (sr.hovered) ui.painter().fill_rect(swap, t[10], 5);
        const IconPainter p =
            icon_layout(ui.painter(), {swap.x0 + 5, swap.y0 + 5, swap.x1 - 5, swap.y1 - 5}, t[8], ui.ppp());
        constexpr float kPi = 3.14159265358979f;
        // The arc starts at −0.55π (−99°) and spans 1.25π (225°), ending at 126°. The arrow head
        // below uses the same icon coordinates, so changing the centre or radius means moving its
        // points too.
        paint_arc(p, {8, 8.5f}, 5, -0.55f * kPi, -0.55f * kPi + 1.25f * kPi);
        const ui_support::Point head[3] = {{4.46f, 7.56f}, {4.46f, 4.96f}, {1.86f, 4.96f}};
        p.path(head, false);
        if (sr.clicked) run(c.app, ids_command("frame.swapOrientation", c.ids));
        dropdown_popup(
            ui, dd_id, dd_resp, 260, [&](Ui& menu) { frame_presets_menu(c.app, menu, c.ids); }, 420);
    }

    // Quick actions from the right edge leftwards.
    const std::optional<model::BoolOp> op = common_boolean_op(c.doc, c.ids);
    // k counts from the right: k = 0 ends at row.x1 − 8, k = 1 at row.x1 − 34, k = 2 at row.x1 −
    // 60. Each button is 24 wide with 2 between neighbours.
    const auto button_rect = [&](int k) {
        const float right = row.x1 - 8 - 26 * static_cast<float>(k);
        return Rect{right - 24, cy - 12, right, cy + 12};
    };
    const WidgetId bool_id = keyed_pair("qa", "bool.union");
    // The response is kept, because the pop-up below the three buttons is attached to this one
    // through bool_id.
    const Response br = header_button(ui, bool_id, button_rect(0), boolean_icon(op), tr("Boolean groups"));
    if (header_button(ui, keyed_pair("qa", "object.mask"), button_rect(1), Icon::Mask,
                      with_shortcut("Use as mask", "object.mask"))
            .clicked)
        run_ui_command(c.app, "object.mask", json::Json::object());
    if (header_button(ui, keyed_pair("qa", "component.create"), button_rect(2), Icon::Component,
                      with_shortcut("Create component", "component.create"))
            .clicked)
        run_ui_command(c.app, "component.create", json::Json::object());
    dropdown_popup(ui, bool_id, br, 180, [&](Ui& menu) { boolean_menu(c.app, menu, op); });

    // This hook has no row in the section table. Calling it here places its content between the
    // type header and the divider that follows the header.
    if (c.hooks.component_section) c.hooks.component_section(c.app, ui, c.doc, c.ids);
}

// ---- Position

void position_section(const DesignContext& c) {
    section_header(c.ui, tr("Position"), {}, false);
    // The lock covers the whole block: one result from first_in_instance disables position,
    // rotation and constraints for the entire selection, not only for the layer found.
    const bool locked = first_in_instance(c.doc, c.ids).has_value();
    disabled_scope(c.ui, locked, tr("Layers in an instance take their position from the main component"),
                   [&](Ui& ui) {
                       // disabled_scope hands over the Ui to draw with. DesignContext holds
                       // references, which cannot be rebound, so a second context is built around
                       // that Ui; drawing with the outer one would bypass the scope.
                       const DesignContext inner{c.app, ui, c.doc, c.ids, c.hooks};
                       alignment_position_section(inner);
                   });
    add_space(c.ui, 8);
}

void alignment_position_section(const DesignContext& c) {
    Ui& ui = c.ui;
    const float half = half_width(ui.available_width());
    // Each half holds a group of three icon buttons, so one button gets a third of it.
    const float seg = half / 3;

    // Alignment.
    caption_row(ui, tr("Alignment"));
    {
        // The braces end the life of each ControlRow before the next caption is laid out. Keep
        // them when adding rows.
        ControlRow row(ui);
        const bool can_align = has_alignment_target(c.doc, c.ids);
        static constexpr std::array<Icon, 3> kH = {Icon::AlignLeft, Icon::AlignHCenter, Icon::AlignRight};
        static constexpr std::array<Icon, 3> kV = {Icon::AlignTop, Icon::AlignVCenter, Icon::AlignBottom};
        // Horizontal commands take 0 to 2 and vertical ones 3 to 5. A click on the middle vertical
        // button returns 1, becomes 4 and runs "align.vcenter". Icons, tips, names and keys follow
        // the same order.
        static constexpr std::array<std::string_view, 6> kCommands = {
            "align.left", "align.hcenter", "align.right", "align.top", "align.vcenter", "align.bottom"};
        const std::array<std::string_view, 3> htips = {
            with_shortcut(i18n::tr_key("Align left"), "align.left"),
            with_shortcut(i18n::tr_key("Align horizontal centers"), "align.hcenter"),
            with_shortcut(i18n::tr_key("Align right"), "align.right")};
        const std::array<std::string_view, 3> vtips = {
            with_shortcut(i18n::tr_key("Align top"), "align.top"),
            with_shortcut(i18n::tr_key("Align vertical centers"), "align.vcenter"),
            with_shortcut(i18n::tr_key("Align bottom"), "align.bottom")};
        // What a screen reader says of each: the label, and the shortcut apart.
        const std::array<std::string_view, 3> hnames = {tr("Align left"), tr("Align horizontal centers"),
                                                        tr("Align right")};
        const std::array<std::string_view, 3> vnames = {tr("Align top"), tr("Align vertical centers"),
                                                        tr("Align bottom")};
        const std::array<std::string, 3> hkeys = {shortcut_text(kCommands[0]), shortcut_text(kCommands[1]),
                                                  shortcut_text(kCommands[2])};
        const std::array<std::string, 3> vkeys = {shortcut_text(kCommands[3]), shortcut_text(kCommands[4]),
                                                  shortcut_text(kCommands[5])};
        // Both button groups only record the choice; the command runs once, after the disabled
        // scope has ended.
        std::optional<std::size_t> clicked;
        const Rect hrect = row.next(half);
        disabled_scope(ui, !can_align,
                       tr("A layer on its own aligns to its frame: select more layers, or one in a frame"),
                       [&](Ui& inner) {
                           if (auto i = icon_segments(inner, key_id("align_h"), seg, kH, htips, true,
                                                      std::nullopt, hnames, hkeys))
                               clicked = *i;
                           row.next(half);
                           if (auto i = icon_segments(inner, key_id("align_v"), seg, kV, vtips, true,
                                                      std::nullopt, vnames, vkeys))
                               clicked = *i + 3;
                       });
        (void)hrect;
        if (clicked) run(c.app, ids_command(kCommands[*clicked], c.ids));
        // Distribution is offered from three layers up, as two have no layer between them to space
        // out.
        if (c.ids.size() > 2) {
            row.next(24);
            const Response r = selectable_icon_button(ui, key_id("distribute"), Icon::DistributeH, 24, false,
                                                      tr("Distribute and tidy"));
            // Wide enough for the longest entry with its shortcut.
            dropdown_popup(ui, key_id("distribute"), r, 280,
                           [&](Ui& menu) { distribute_menu(c.app, menu, c.ids); });
        }
    }

    // Position.
    caption_row(ui, tr("Position"));
    {
        ControlRow row(ui);
        row.next(half);
        // Drawing the field and applying its change happen in one expression: shared_field draws
        // and returns the entry, and per_layer forwards it. This runs every frame, whether or not
        // the user touched the field.
        per_layer(c.app, c.ids, LayerValue::x,
                  shared_field(ui, key_id("pos_x"), LabelText{"X"}, shared_x(c.doc, c.ids), half));
        row.next(half);
        per_layer(c.app, c.ids, LayerValue::y,
                  shared_field(ui, key_id("pos_y"), LabelText{"Y"}, shared_y(c.doc, c.ids), half));
        if (absolute_toggle_shown(c.doc, c.ids)) {
            // True only if all_absolute holds for the selection. With a mix, the button shows as
            // off and a click writes absolute = true to all ids; the next click writes false to
            // all.
            const bool on = all_absolute(c.doc, c.ids);
            row.next(24);
            if (selectable_icon_button(ui, key_id("pos_abs"), Icon::AbsolutePosition, 24, on,
                                       tr(on ? "Use auto layout" : "Ignore auto layout (absolute position)"))
                    .clicked) {
                json::Json props = json::Json::object();
                props["absolute"] = !on;
                node_set_for_ids(c.app, c.ids, std::move(props));
            }
        }
    }

    // Rotation.
    caption_row(ui, tr("Rotation"));
    {
        ControlRow row(ui);
        row.next(half);
        per_layer(c.app, c.ids, LayerValue::rotation,
                  shared_field(ui, key_id("pos_rot"), LabelIcon{Icon::Angle, std::string(tr("Rotation"))},
                               shared_rotation(c.doc, c.ids), half, "°"));
        // The buttons reuse seg from the alignment row, so both rows line up. Icons, commands and
        // tips share one index.
        row.next(half);
        static constexpr std::array<Icon, 3> kIcons = {Icon::Rotate, Icon::FlipH, Icon::FlipV};
        static constexpr std::array<std::string_view, 3> kCommands = {"object.rotateRight", "object.flipH",
                                                                      "object.flipV"};
        const std::array<std::string_view, 3> tips = {tr("Rotate 90° right"),
                                                      with_shortcut("Flip horizontal", "object.flipH"),
                                                      with_shortcut("Flip vertical", "object.flipV")};
        if (auto i = icon_segments(ui, key_id("rotate_flip"), seg, kIcons, tips))
            run(c.app, ids_command(kCommands[*i], c.ids));
    }

    // Constraints.
    if (!constraints_shown(c.doc, c.ids)) return;
    // One optional holds both axes, so either both fields show a value or both show "Mixed". The
    // check above leaves the function, so anything added after this block would vanish along with
    // the constraints.
    const Shared<model::Constraints> pair = shared_constraints(c.doc, c.ids);
    caption_row(ui, tr("Constraints"));
    ControlRow row(ui);
    row.next(half);
    const Response h = dropdown_field(
        ui, key_id("constraint_h"),
        tr(pair ? constraint_label(horizontal_constraint_name(pair->horizontal)) : "Mixed"), half);
    dropdown_popup(ui, key_id("constraint_h"), h, dropdown_popup_width(half),
                   [&](Ui& menu) { horizontal_constraint_menu(c.app, menu, c.ids); });
    row.next(half);
    const Response v =
        dropdown_field(ui, key_id("constraint_v"),
                       tr(pair ? constraint_label(vertical_constraint_name(pair->vertical)) : "Mixed"), half);
    dropdown_popup(ui, key_id("constraint_v"), v, dropdown_popup_width(half),
                   [&](Ui& menu) { vertical_constraint_menu(c.app, menu, c.ids); });
}

// ---- Arc and polygon/star

void arc_section(const DesignContext& c) {
    Ui& ui = c.ui;
    // The three fields differ in unit and in the live edit they use: start is in degrees and goes
    // through the signed edit, while sweep and ratio are percentages with an edit of their own.
    // When changing a field's suffix, check its edit function as well.
    const ArcValues v = arc_values(c.doc, c.ids);
    const float w = two_column_width(ui.available_width());
    section_header(ui, tr("Arc"), {}, false);
    // The second caption is offset by one column and the gap, which puts it above the second field
    // of the row.
    caption_row(ui, tr("Start"), tr("Sweep"), w + kRowGap);
    {
        ControlRow row(ui);
        row.next(w);
        const auto start =
            shared_field(ui, keyed_pair("arc", "arcStart"),
                         LabelIcon{Icon::ArcStart, std::string(tr("Arc start"))}, v.start, w, "°");
        live_edit_signed(c.app, c.ids, "arcStart", absolute_change(start.change));
        row.next(w);
        const auto sweep =
            shared_field(ui, keyed_pair("arc", "arcSweep"),
                         LabelIcon{Icon::ArcSweep, std::string(tr("Arc sweep"))}, v.sweep, w, "%");
        live_edit_arc_sweep(c.app, c.ids, "arcSweep", absolute_change(sweep.change));
    }
    caption_row(ui, tr("Ratio"));
    {
        ControlRow row(ui);
        row.next(w);
        const auto ratio =
            shared_field(ui, keyed_pair("arc", "arcInner"),
                         LabelIcon{Icon::ArcRatio, std::string(tr("Arc ratio"))}, v.ratio, w, "%");
        live_edit_arc_inner(c.app, c.ids, "arcInner", absolute_change(ratio.change));
    }
    add_space(ui, 8);
}

void polygon_section(const DesignContext& c) {
    Ui& ui = c.ui;
    // all_stars decides the title, the second caption and the ratio field together. A selection
    // that also holds polygons is titled "Polygon" and offers only the count.
    const PolygonValues v = polygon_values(c.doc, c.ids);
    const float w = two_column_width(ui.available_width());
    section_header(ui, tr(v.all_stars ? "Star" : "Polygon"), {}, false);
    caption_row(ui, tr("Count"), v.all_stars ? tr("Ratio") : std::string_view{}, w + kRowGap);
    ControlRow row(ui);
    row.next(w);
    const auto count =
        shared_field(ui, key_id("pts_count"), LabelIcon{Icon::Polygon, std::string(tr("Count"))}, v.count, w);
    live_edit_point_count(c.app, c.ids, "pointCount", absolute_change(count.change));
    if (v.all_stars) {
        row.next(w);
        const auto ratio = shared_field(ui, key_id("pts_ratio"),
                                        LabelIcon{Icon::Star, std::string(tr("Ratio"))}, v.ratio, w, "%");
        live_edit_inner_radius(c.app, c.ids, "innerRadius", absolute_change(ratio.change));
    }
    add_space(ui, 8);
}

// ---- Appearance

void appearance_section(const DesignContext& c) {
    Ui& ui = c.ui;
    ui_support::WidgetMemory& memory = ui.memory();
    // Both flags live in the widget memory under fixed ids, not in the document. They therefore
    // carry over when the selection changes and cannot be undone as an edit.
    const WidgetId indep_id = key_id("indep_corners"), blend_id = key_id("blend_open");
    const AppearanceValues v = appearance_values(c.doc, c.ids);
    // The order matters: section_header returns the index of the clicked action, and the code
    // below tests 0 for visibility, 1 for the variable picker and 2 for the blend mode row.
    const std::array<HeaderAction, 3> actions = {
        HeaderAction{v.all_hidden ? Icon::EyeOff : Icon::Eye,
                     with_shortcut("Show/Hide", "object.toggleVisible")},
        HeaderAction{Icon::Variable, tr("Apply variable to visibility")},
        HeaderAction{Icon::Blend, tr("Blend mode")}};
    if (const auto a = section_header(ui, tr("Appearance"), actions, false)) {
        if (*a == 0) run(c.app, ids_command("object.toggleVisible", c.ids));
        if (*a == 1 && c.hooks.request_variable_picker) {
            const auto& in = ui.input();
            // The pointer coordinates are optional. If either is missing, the picker is asked to
            // open at the default point instead of reading an empty value.
            const ui_support::Point at = in.pointer_x && in.pointer_y
                                             ? ui_support::Point{*in.pointer_x, *in.pointer_y}
                                             : ui_support::Point{};
            c.hooks.request_variable_picker(c.app, c.ids, "visible", at);
        }
        if (*a == 2) memory.set(blend_id, !memory.get<bool>(blend_id).value_or(false));
    }
    const float half = half_width(ui.available_width());
    // Two halves and the gap of 8 between them: with a half of 84 the full width is 176, so single
    // fields end where the second column does.
    const float full = 2 * half + 8;

    if (v.mask_row) {
        // The order has to match both the mask type's numeric values, which index it for the
        // current label, and model::kMaskTypeNames, from which entry i takes the name it writes.
        static constexpr std::array<std::string_view, 3> kMasks = {
            i18n::tr_key("Alpha"), i18n::tr_key("Vector"), i18n::tr_key("Luminance")};
        caption_row(ui, tr("Mask"));
        ControlRow row(ui);
        row.next(full);
        const Response r =
            dropdown_field(ui, key_id("mask_type"),
                           tr(v.mask_type ? kMasks[static_cast<std::size_t>(*v.mask_type)] : "Mixed"), full,
                           LeadingIcon{Icon::Mask});
        dropdown_popup(ui, key_id("mask_type"), r, full, [&](Ui& menu) {
            for (std::size_t i = 0; i < kMasks.size(); ++i)
                if (menu_item(menu, keyed_number("mask_entry", i), tr(kMasks[i]))) {
                    json::Json props = json::Json::object();
                    props["maskType"] = std::string(model::kMaskTypeNames[i]);
                    node_set_for_ids(c.app, c.ids, std::move(props));
                    ImGui::CloseCurrentPopup();
                }
        });
    }

    caption_row(ui, tr("Opacity|caption"), v.radius ? tr("Corner radius") : std::string_view{},
                half + kRowGap);
    // Read once before the toggle is drawn. A click on the toggle changes the stored flag, so the
    // corner fields appear or disappear in the next frame, not halfway through this one.
    const bool indep = memory.get<bool>(indep_id).value_or(false);
    {
        ControlRow row(ui);
        row.next(half);
        per_layer(c.app, c.ids, LayerValue::opacity,
                  shared_field(ui, key_id("ap_op"), LabelIcon{Icon::Opacity, std::string(tr("Opacity"))},
                               v.opacity, half, "%"));
        if (v.radius) {
            row.next(half);
            per_layer(c.app, c.ids, LayerValue::corner_radius,
                      shared_field(ui, key_id("ap_rad"),
                                   LabelIcon{Icon::CornerRadius, std::string(tr("Corner radius"))},
                                   v.radius_value, half));
            if (v.four_corners) {
                row.next(24);
                if (selectable_icon_button(ui, key_id("ap_indep"), Icon::IndependentCorners, 24, indep,
                                           tr("Individual corners"))
                        .clicked)
                    memory.set(indep_id, !indep);
            }
        }
    }

    if (v.four_corners && indep) {
        static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kCorners = {
            {{i18n::tr_key("Top left radius"), "topLeftRadius"},
             {i18n::tr_key("Top right radius"), "topRightRadius"},
             {i18n::tr_key("Bottom right radius"), "bottomRightRadius"},
             {i18n::tr_key("Bottom left radius"), "bottomLeftRadius"}}};
        // Two rows of two fields: r = 0 covers k = 0 and 1, r = 1 covers k = 2 and 3. The same k
        // selects the label, the property name and the entry of v.radii, so their orders must
        // agree.
        for (std::size_t r = 0; r < 2; ++r) {
            ControlRow row(ui);
            for (std::size_t k = r * 2; k < r * 2 + 2; ++k) {
                row.next(half);
                // v.radii is one optional for all four corners, so without it all four fields show
                // "Mixed".
                const Shared<double> value = v.radii ? Shared<double>((*v.radii)[k]) : std::nullopt;
                const auto out = shared_field(
                    ui, keyed_number("corner", k),
                    LabelIcon{Icon::CornerRadius, std::string(tr(kCorners[k].first))}, value, half);
                live_edit_number(c.app, c.ids, kCorners[k].second, absolute_change(out.change));
            }
        }
        caption_row(ui, tr("Corner smoothing"));
        ControlRow row(ui);
        row.next(half);
        const auto out = shared_field(ui, key_id("smoothing"), LabelNone{}, v.smoothing, half, "%");
        live_edit_fraction(c.app, c.ids, "cornerSmoothing", absolute_change(out.change));
        const auto hint = ui.text("iOS: 60%", kUiFontSize);
        const Rect hr = row.next(hint->width);
        ui.painter().galley(hint, {hr.x0, (hr.y0 + hr.y1) / 2 - hint->height / 2}, ui.tokens()[7]);
    }

    // The row depends on the blend value as well as on the stored flag, which the header's blend
    // action toggles.
    if (blend_row_shown(v.blend, memory.get<bool>(blend_id).value_or(false))) {
        caption_row(ui, tr("Blend mode"));
        ControlRow row(ui);
        row.next(full);
        const Response r =
            dropdown_field(ui, key_id("blend_mode"), tr(v.blend ? blend_label(*v.blend) : "Mixed"), full,
                           LeadingIcon{Icon::Blend});
        dropdown_popup(ui, key_id("blend_mode"), r, 200, [&](Ui& menu) {
            if (const auto mode = blend_mode_menu(menu, key_id("blend_menu"), true)) {
                json::Json props = json::Json::object();
                // The menu returns a number that is cast to model::BlendMode, so its numbering
                // must follow that enum. The property is written as the untranslated label; tr is
                // applied only for display.
                props["blend"] = std::string(blend_label(static_cast<model::BlendMode>(*mode)));
                node_set_for_ids(c.app, c.ids, std::move(props));
                ImGui::CloseCurrentPopup();
            }
        });
    }
    add_space(ui, 8);
}

// ---- Variable modes

bool variable_modes_section(const DesignContext& c) {
    // Recomputes the list that design_sections used to decide whether to name this section. The
    // early return keeps the header from standing over an empty section and lets a caller see that
    // nothing was drawn.
    const std::vector<OfferedCollection> offered =
        offered_collections(c.doc, loaded_libraries(c.app.session.libraries, c.doc));
    if (offered.empty()) return false;
    Ui& ui = c.ui;
    section_header(ui, tr("Variable modes"), {}, false);
    const float w = two_column_width(ui.available_width());
    // The shares 0.7 and 1.3 add up to 2, so label and field together take the space of two equal
    // columns: for w = 100 they are 70 and 130.
    const float label_w = std::round(0.7f * w), field_w = std::round(1.3f * w);
    // Runs parallel to offered: captions[k] is the heading above collection k, or empty if that
    // row needs none.
    const auto captions = variable_mode_captions(offered);
    for (std::size_t k = 0; k < offered.size(); ++k) {
        const OfferedCollection& o = offered[k];
        if (captions[k]) caption_row(ui, *captions[k]);
        const CurrentMode state = explicit_mode(c.doc, c.ids, o.entry);
        // The name of the inherited mode is worked out for each collection and used twice, in the
        // closed field and in its menu, so the two read alike.
        const std::string auto_text =
            tr_format("Auto ({mode})", {{"mode", inherited_mode_name(c.doc, c.ids, o.entry)}});
        ControlRow row(ui);
        const Rect label = row.next(label_w);
        const std::string shown = elide_text_to_width(ui, o.name, kUiFontSize, label_w);
        const auto g = ui.text(shown, kUiFontSize);
        ui.painter().galley(g, {label.x0, (label.y0 + label.y1) / 2 - g->height / 2}, ui.tokens()[5]);
        // A collection without a local id is identified by its name.
        const WidgetId name_id = keyed_pair("var_mode_name", o.entry.local_id.value_or(o.name));
        // The tooltip appears if the name was cut short or the collection comes from a library,
        // whose name it then adds. For other rows interact is not called at all.
        if ((shown != o.name || o.library_key) && ui.interact(name_id, label, Sense::hover, false).hovered)
            ui.set_tooltip(name_id, o.library_key ? tr_format("{name} (from {library})",
                                                              {{"name", o.name}, {"library", o.library_name}})
                                                  : o.name);
        row.next(field_w);
        const WidgetId field_id = keyed_number("var_mode", k);
        const Response r = dropdown_field(ui, field_id, mode_field_text(o.entry, state, auto_text), field_w);
        // The menu is as wide as its field but never narrower than 180, so a narrow panel does not
        // squeeze the mode names.
        dropdown_popup(ui, field_id, r, std::max(180.0f, field_w),
                       [&](Ui& menu) { variable_mode_menu(c.app, menu, c.ids, o.entry, state, auto_text); });
    }
    add_space(ui, 8);
    return true;
}

// ---- Fill and stroke

namespace {

// Stands in for the Fill list while characters are selected in a text layer. Its edits go to
// "text.style" with the layer id and the range, so they touch those characters and not the layer's
// own paints.
void text_range_fill_row(const DesignContext& c, NodeId id, std::uint64_t start, std::uint64_t end) {
    Ui& ui = c.ui;
    const auto& t = ui.tokens();
    section_header(ui, tr("Fill"), {}, false);
    const RangeFill fill = text_range_fill(c.doc, id, start, end);
    // fills is either an array with the new colour or null, which the detach button sends to drop
    // the range's own fill.
    const auto params = [&](json::Json fills) {
        json::Json p = json::Json::object();
        p["id"] = json::json_uint(id);
        p["start"] = json::json_uint(start);
        p["end"] = json::json_uint(end);
        p["textFills"] = std::move(fills);
        return p;
    };
    const auto open_picker = [&] {
        if (c.hooks.open_text_range_picker) c.hooks.open_text_range_picker(c.app, id, start, end);
    };
    ControlRow row(ui);
    // Takes off both row insets and 28 more, which leaves room for the detach button of 24 at the
    // end of the row.
    const float box_w = row.rect().width() - 2 * kRowInset - 28;
    const Rect box = row.next(box_w);
    ui.allocate(box_w, 24);
    ui.painter().fill_rect(box, t[12], 5);
    const float cy = (box.y0 + box.y1) / 2;
    // All three tests are needed before front() is called: the paints may be mixed, absent or an
    // empty list. Each of these cases ends in the "Mixed" branch, where a click anywhere in the
    // box opens the picker.
    if (!fill.mixed && fill.paints && !fill.paints->empty()) {
        const model::Paint& p = fill.paints->front();
        const Rect sw{box.x0 + 4, cy - 8, box.x0 + 20, cy + 8};
        paint_swatch(ui.painter(), sw, p, t[3], ui.ppp());
        // The click area reaches 2 pixels beyond the swatch on each side, 20 instead of 16.
        if (ui.interact(key_id("range_swatch"), {sw.x0 - 2, sw.y0 - 2, sw.x1 + 2, sw.y1 + 2}, Sense::click)
                .clicked)
            open_picker();
        // Only a solid paint has a single colour to type. For other kinds the swatch is the way
        // into the picker.
        if (const auto* solid = model::paint_if<model::SolidPaint>(&p.kind)) {
            if (auto typed = inline_text_edit(ui, key_id("range_hex"), model::color_to_hex6(solid->color),
                                              {box.x0 + 28, box.y0 + 4, box.x1 - 4, box.y1 - 4}, 11))
                if (auto colour = model::parse_hex_or_css_color(*typed)) {
                    // Reached only if the typed text parses as a colour; other input is dropped
                    // and the old value stays. The array replaces the range's whole fill list with
                    // this one colour.
                    json::Json list = json::Json::array();
                    list.push_back(model::color_to_hex(*colour));
                    run_ui_command(c.app, "text.style", params(std::move(list)));
                }
        } else {
            const auto g = ui.text(tr("Gradient"), 11);
            ui.painter().galley(g, {box.x0 + 28, cy - g->height / 2}, t[5]);
        }
    } else {
        const auto g = ui.text(tr("Mixed"), 11);
        ui.painter().galley(g, {box.x0 + 28, cy - g->height / 2}, t[6]);
        if (ui.interact(key_id("range_mixed"), box, Sense::click).clicked) open_picker();
    }
    row.next(24);
    if (selectable_icon_button(ui, key_id("range_detach"), Icon::Detach, 24, false,
                               tr("Use the layer's fill"))
            .clicked)
        run_ui_command(c.app, "text.style", params(nullptr));
}

}  // namespace

// Serves both fills and strokes; the flag selects the commands, the texts and the style kind (0 or
// 1). The list holds the paints the layers have in common, and a null pointer means they differ.
// In that case only the header, the applied style and a hint are drawn.
void paint_list_section(const DesignContext& c, bool fills) {
    Ui& ui = c.ui;
    // The range row replaces the list only while characters are selected (start < end) in a layer
    // of this selection. With just a caret, where start equals end, the layer's own fills are
    // shown.
    if (fills)
        if (const auto edit = engine::current_text_edit(c.app.session);
            edit && edit->start < edit->end &&
            std::find(c.ids.begin(), c.ids.end(), edit->id) != c.ids.end()) {
            text_range_fill_row(c, edit->id, edit->start, edit->end);
            return;
        }
    const std::vector<model::Paint>* list = common_paints(c.doc, c.ids, fills);
    const bool mixed = list == nullptr;
    const std::array<HeaderAction, 2> actions = {
        HeaderAction{Icon::Styles, tr("Styles")},
        HeaderAction{Icon::Plus, tr(fills ? "Add fill" : "Add stroke")}};
    // The count before adding is used as the index of the new paint: with two fills, the picker
    // opens on index 2. It is taken before the command runs. For mixed paints no picker opens, as
    // there was no common list to count from.
    const std::size_t before = list ? list->size() : 0;
    if (const auto a = section_header(ui, tr(fills ? "Fill" : "Stroke"), actions, mixed || before == 0)) {
        if (*a == 1) {
            const Command add = ids_command(fills ? "fill.add" : "stroke.add", c.ids);
            if (run_ui_command(c.app, add.id, add.params) && !mixed)
                c.app.color_picker_target =
                    LayerPaintTarget{std::vector<NodeId>(c.ids.begin(), c.ids.end()), before, fills};
        } else if (c.hooks.open_paint_style_picker) {
            c.hooks.open_paint_style_picker(c.app, c.ids, fills ? 0 : 1);
        }
    }
    if (c.hooks.applied_style_row) c.hooks.applied_style_row(c.app, ui, c.ids, fills ? 0 : 1);
    // This return guards everything below, where list is dereferenced.
    if (mixed) {
        const auto g =
            ui.text(tr("Click + to replace mixed content"), kUiFontSize, ui_support::FontFamily::proportional,
                    std::max(ui.available_width() - 32, 1.0f));
        const Rect r = ui.allocate(ui.available_width(), g->height + 12);
        ui.painter().galley(g, {r.x0 + 16, r.y0 + 6}, ui.tokens()[6]);
        return;
    }
    ReorderList drag = begin_reorder_list(ui, keyed_pair("list_drag", fills ? "fills" : "strokes"), true);
    // Counts down, so the last paint in the list is the top row: three paints are visited as 2, 1,
    // 0. Testing before decrementing keeps the unsigned index from wrapping, and an empty list
    // draws no row.
    for (std::size_t k = list->size(); k-- > 0;) {
        const Rect row = ui.allocate(ui.available_width(), kControlRowHeight);
        const Rect inner{row.x0 + kRowInset, row.y0 + 4, row.x1 - kRowInset, row.y1 - 4};
        // Rows contain the same widgets, so the index is pushed to keep their ImGui ids apart. It
        // is popped before the grip is drawn.
        ImGui::PushID(static_cast<int>(k));
        ImGui::SetCursorScreenPos(ImVec2(inner.x0, inner.y0));
        const PaintRowContext ctx{std::vector<NodeId>(c.ids.begin(), c.ids.end()), k, fills};
        paint_row(c.app, ui, inner, ctx, (*list)[k]);
        ImGui::PopID();
        reorder_grip(ui, drag, k, row, paint_label((*list)[k]));
        // paint_row is free to leave the cursor anywhere, so it is put back to the bottom of the
        // row for the next one to start there.
        ImGui::SetCursorScreenPos(ImVec2(row.x0, row.y1));
    }
    // The move is applied after all rows are drawn. An open picker refers to its paint by index,
    // so that index is mapped through the same move; a picker on the other kind of paint is left
    // alone.
    if (const auto move = finish_reorder_list(ui, drag)) {
        run_ui_command(c.app, fills ? "fill.move" : "stroke.move", move_params(c.ids, *move));
        if (LayerPaintTarget* target = layer_paint_target(c.app.color_picker_target);
            target && target->is_fill == fills)
            target->index = index_after_move(target->index, move->key, move->target);
    }
    // The stroke settings need at least one stroke to act on, and the mixed case has already
    // returned.
    if (!fills && !list->empty()) stroke_controls(c);
}

void stroke_controls(const DesignContext& c) {
    Ui& ui = c.ui;
    const StrokeValues v = stroke_values(c.doc, c.ids);
    const float w = ui.available_width();
    // Indexed by the numeric value of the alignment, so the order must follow that enum.
    static constexpr std::array<std::string_view, 3> kAligns = {
        i18n::tr_key("Inside"), i18n::tr_key("Center"), i18n::tr_key("Outside")};
    const WidgetId adv_id = key_id("stroke_adv");
    const bool advanced = ui.memory().get<bool>(adv_id).value_or(false);
    {
        ControlRow row(ui);
        // For w = 240 the alignment field gets 100. The weight field gets 100 − 32 = 68, or 100 −
        // 60 = 40 if the button for individual strokes also has to fit.
        const float align_w = (w - 40) / 2;
        row.next(align_w);
        const Response r =
            dropdown_field(ui, key_id("stroke_align"),
                           tr(v.align ? kAligns[static_cast<std::size_t>(*v.align)] : "Mixed"), align_w);
        dropdown_popup(ui, key_id("stroke_align"), r, dropdown_popup_width(align_w),
                       [&](Ui& menu) { stroke_align_menu(c.app, menu, c.ids); });
        const float weight_w = align_w - (v.individual_offered ? 60 : 32);
        row.next(weight_w);
        per_layer(c.app, c.ids, LayerValue::stroke_weight,
                  shared_field(ui, key_id("stroke_w"),
                               LabelIcon{Icon::Menu, std::string(tr("Stroke weight"))}, v.weight, weight_w));
        if (v.individual_offered) {
            row.next(24);
            const Response sides = selectable_icon_button(
                ui, key_id("stroke_sides"), Icon::IndependentCorners, 24, false, tr("Individual strokes"));
            dropdown_popup(ui, key_id("stroke_sides"), sides, 160, [&](Ui& menu) {
                // If the layers have different weights, the menu starts from 1.0 instead of an
                // empty value.
                stroke_sides_menu(c.app, menu, c.ids, v.weight ? v.weight : std::optional<double>(1.0));
            });
        }
        // advanced was read at the top of the function, so the settings below open or close in the
        // next frame.
        row.next(24);
        if (selectable_icon_button(ui, adv_id, Icon::Dots, 24, advanced, tr("Advanced stroke")).clicked)
            ui.memory().set(adv_id, !advanced);
    }
    if (v.sides) {
        static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kSides = {
            {{"T", "strokeTopWeight"},
             {"R", "strokeRightWeight"},
             {"B", "strokeBottomWeight"},
             {"L", "strokeLeftWeight"}}};
        const float fw = two_column_width(w);
        // Two rows: k = 0 and 1, then k = 2 and 3. The index selects the label, the property and
        // the entry of v.sides, which must therefore be in the order top, right, bottom, left.
        for (std::size_t r = 0; r < 2; ++r) {
            ControlRow row(ui);
            for (std::size_t k = r * 2; k < r * 2 + 2; ++k) {
                row.next(fw);
                const auto out = shared_field(ui, keyed_number("stroke_side", k),
                                              LabelText{std::string(kSides[k].first)}, (*v.sides)[k], fw);
                live_edit_number(c.app, c.ids, kSides[k].second, absolute_change(out.change));
            }
        }
    }
    if (advanced) advanced_stroke_settings(c.app, ui, c.doc, c.ids);
}

// ---- Effects and layout grids

namespace {

// Null if no picker is open or if it is on something other than an effect colour, so callers can
// test the pointer alone.
EffectColorTarget* effect_colour_target(AppState& app) {
    return app.color_picker_target ? std::get_if<EffectColorTarget>(&*app.color_picker_target) : nullptr;
}

// The header of an Effects or Layout grid section; whether it lists rows (not mixed).
bool item_list_header(const DesignContext& c, std::string_view title, std::string_view add_tip, bool mixed,
                      bool empty, int style_kind, const std::function<void()>& add) {
    // The index returned by the header decides: 1 is the plus button, anything else is the style
    // picker. title and add_tip must be untranslated keys, as tr is applied here.
    const std::array<HeaderAction, 2> actions = {HeaderAction{Icon::Styles, tr("Styles")},
                                                 HeaderAction{Icon::Plus, tr(add_tip)}};
    if (const auto a = section_header(c.ui, tr(title), actions, mixed || empty)) {
        if (*a == 1)
            add();
        else if (c.hooks.open_paint_style_picker)
            c.hooks.open_paint_style_picker(c.app, c.ids, style_kind);
    }
    if (c.hooks.applied_style_row) c.hooks.applied_style_row(c.app, c.ui, c.ids, style_kind);
    // On false the caller has to stop, because its list pointer is null then. The header and its
    // add button have already been handled, so a mixed selection can still get a new entry.
    return !mixed;
}

}  // namespace

// One row of an Effects or Layout grid list: settings toggle, type field, eye, remove; the open editor
// below it. Whether the remove ran.
template <class Type, class Eye, class Remove, class Editor>
bool item_row(const DesignContext& c, ReorderList& drag, std::size_t k, std::string_view open_salt,
              std::string_view list_salt, Icon settings_icon, std::string_view settings_tip, bool visible,
              const std::string& label, Type type, Eye eye, Remove remove, Editor editor) {
    Ui& ui = c.ui;
    // Read before the settings button is drawn, so a click opens or closes the editor in the next
    // frame.
    const bool open = open_flag(ui.memory(), open_salt, k);
    bool removed = false;
    Rect row_rect;
    {
        ControlRow row(ui);
        row_rect = row.rect();
        row.next(24);
        // The buttons of a row derive their ids from the same salted index; combining it with a
        // different key for each keeps them distinct.
        if (selectable_icon_button(ui, keyed_number(open_salt, k) ^ key_id("button"), settings_icon, 24, open,
                                   tr(settings_tip))
                .clicked)
            set_open_flag(ui.memory(), open_salt, k, !open);
        // The eye and remove buttons stand where the paint rows' do.
        const float field = row_rect.width() - 2 * kRowInset - 24 - kRowGap - 56;
        row.next(field);
        type(field);
        row.next(24);
        ImGui::SetCursorScreenPos(ImVec2(row_rect.x1 - kRowInset - 52, row_rect.y0 + 4));
        if (selectable_icon_button(ui, keyed_number(list_salt, k) ^ key_id("eye"),
                                   visible ? Icon::Eye : Icon::EyeOff, 24, false, tr("Toggle"))
                .clicked)
            eye();
        ImGui::SetCursorScreenPos(ImVec2(row_rect.x1 - kRowInset - 26, row_rect.y0 + 4));
        if (selectable_icon_button(ui, keyed_number(list_salt, k) ^ key_id("remove"), Icon::Minus, 24, false,
                                   tr("Remove"))
                .clicked)
            removed = remove();
    }
    // Drawn once the row's scope has closed, so the editor takes its space below the row and
    // pushes later rows down.
    if (open) editor();
    reorder_grip(ui, drag, k, row_rect, label);
    return removed;
}

void effects_section(const DesignContext& c) {
    Ui& ui = c.ui;
    // Null if the layers' effects differ; item_list_header is told so and returns false, which
    // ends the function before the list is used.
    const std::vector<model::Effect>* list = common_effects(c.doc, c.ids);
    // A new effect starts as a drop shadow; its type can be changed afterwards in the row's type
    // field.
    const auto add = [&] {
        json::Json p = ids_command("", c.ids).params;
        p["type"] = "dropShadow";
        run_ui_command(c.app, "effect.add", p);
    };
    if (!item_list_header(c, i18n::tr_key("Effects"), i18n::tr_key("Add effect"), !list,
                          list && list->empty(), 2, add))
        return;
    ReorderList drag = begin_reorder_list(ui, keyed_pair("list_drag", "effects"), true);
    // Only noted inside the loop. The open flags are stored by index, and shifting them while rows
    // are still being drawn would tie the wrong editor to a row.
    std::optional<std::size_t> removed;
    for (std::size_t k = list->size(); k-- > 0;) {
        const model::Effect& e = (*list)[k];
        // The index of the variant picks the name, so the name table must list the kinds in the
        // variant's order. If no menu entry has that name, the name itself serves as the label.
        const std::string_view type = model::kEffectKindNames[e.kind.index()];
        std::string_view label = type;
        for (const MenuEntry& m : kEffectTypes)
            if (m.value == type) label = m.label;
        const auto type_field = [&](float width) {
            const Response r = dropdown_field(ui, keyed_number("fx_type", k), tr(label), width);
            dropdown_popup(ui, keyed_number("fx_type", k), r, dropdown_popup_width(width),
                           [&](Ui& menu) { effect_type_menu(c.app, menu, c.ids, k); });
        };
        // Sends a full copy of the effect with only visible changed, as a committed edit, since a
        // click has no preview phase.
        const auto eye = [&] {
            model::Effect flipped = e;
            flipped.visible = !e.visible;
            run_effect_edit(c.app, c.ids, k, flipped, EffectEditPhase::committed);
        };
        const auto remove = [&] {
            // Reports success only if the command returned a value. A failed removal leaves the
            // open flags and the picker as they were.
            return run_ui_command(c.app, "effect.remove", ids_with(c.ids, "index", k)).has_value();
        };
        const auto editor = [&] { effect_settings_editor(c.app, ui, c.ids, k, e); };
        if (item_row(c, drag, k, "fx_open", "fx", Icon::Effects, i18n::tr_key("Effect settings"), e.visible,
                     std::string(tr(label)), type_field, eye, remove, editor))
            removed = k;
    }
    if (const auto move = finish_reorder_list(ui, drag)) {
        run_ui_command(c.app, "effect.move", move_params(c.ids, *move));
        // Open flags and the picker's index both refer to effects by position, so both go through
        // the same move as the list. Otherwise an open editor or the picker would jump to a
        // neighbour.
        move_open_flags(ui.memory(), "fx_open", list->size(), move->key, move->target);
        if (EffectColorTarget* t = effect_colour_target(c.app))
            t->index = index_after_move(t->index, move->key, move->target);
    }
    if (removed) {
        remove_open_flag(ui.memory(), "fx_open", list->size(), *removed);
        // The picker stays on its effect; on the removed one it closes.
        if (EffectColorTarget* t = effect_colour_target(c.app)) {
            // With effect 1 removed, a picker on 1 closes, one on 2 now points to 1, and one on 0
            // stays.
            if (t->index == *removed)
                c.app.color_picker_target.reset();
            else if (t->index > *removed)
                --t->index;
        }
    }
}

// Follows the same steps as the effects list, but keeps only the open flags in step with moves and
// removals; no colour picker target is adjusted here.
void layout_grid_section(const DesignContext& c) {
    Ui& ui = c.ui;
    const std::vector<model::LayoutGrid>* list = common_grids(c.doc, c.ids);
    const auto add = [&] { run(c.app, ids_command("grid.add", c.ids)); };
    if (!item_list_header(c, i18n::tr_key("Layout grid"), i18n::tr_key("Add layout grid"), !list,
                          list && list->empty(), 3, add))
        return;
    ReorderList drag = begin_reorder_list(ui, keyed_pair("list_drag", "grids"), true);
    std::optional<std::size_t> removed;
    for (std::size_t k = list->size(); k-- > 0;) {
        const model::LayoutGrid& g = (*list)[k];
        const std::string label = layout_grid_label(g);
        const auto type_field = [&](float width) {
            const Response r = dropdown_field(ui, keyed_number("grid_kind", k), label, width);
            dropdown_popup(ui, keyed_number("grid_kind", k), r, 220,
                           [&](Ui& menu) { grid_kind_menu(c.app, menu, c.ids, *list, k); });
        };
        const auto eye = [&] {
            // Visibility is changed through "node.set", with arguments built from the whole grid
            // list and a function that alters entry k.
            run_ui_command(c.app, "node.set", grids_edit_args(c.ids, *list, k, [](model::LayoutGrid& x) {
                               x.visible = !x.visible;
                           }));
        };
        const auto remove = [&] {
            return run_ui_command(c.app, "grid.remove", ids_with(c.ids, "index", k)).has_value();
        };
        const auto editor = [&] { layout_grid_editor(c.app, ui, c.ids, *list, k, g); };
        if (item_row(c, drag, k, "grid_open", "grid", Icon::Grid, i18n::tr_key("Layout grid settings"),
                     g.visible, label, type_field, eye, remove, editor))
            removed = k;
    }
    if (const auto move = finish_reorder_list(ui, drag)) {
        run_ui_command(c.app, "grid.move", move_params(c.ids, *move));
        move_open_flags(ui.memory(), "grid_open", list->size(), move->key, move->target);
    }
    // Waits until all rows are drawn, as in the effects list, because the flags are stored by
    // index.
    if (removed) remove_open_flag(ui.memory(), "grid_open", list->size(), *removed);
}

// ---- Page properties

void page_properties(const DesignContext& c, NodeId page) {
    // Shown in place of the layer sections when nothing is selected. Background, colour profile,
    // variables, styles and export follow each other with dividers drawn here, since the section
    // table is not used for the page.
    Ui& ui = c.ui;
    const model::Node* node = c.doc.nodes.find(page);
    const auto* p = node ? std::get_if<model::Page>(&node->kind) : nullptr;
    // If the id does not lead to a page, a light grey stands in (0.9607843 is 245 / 255), so the
    // section can still be drawn.
    const model::Color bg = p ? p->background : model::Color{0.9607843f, 0.9607843f, 0.9607843f, 1};
    section_header(ui, tr("Page"), {}, false);
    {
        ControlRow row(ui);
        row.next(16, 16);
        model::Paint paint;
        paint.kind = model::SolidPaint{bg};
        // The swatch stands on the left of the && so that it is drawn even if no hook is set; the
        // hook test only decides what a click does. The variables button below relies on the same
        // order.
        if (swatch_button(ui, key_id("pagebg_swatch"), paint, 16).clicked &&
            c.hooks.open_page_background_picker)
            c.hooks.open_page_background_picker(c.app);
        const Rect field = row.next(96);
        if (auto typed = inline_text_edit(ui, key_id("pagebg"), model::color_to_hex6(bg), field, kUiFontSize))
            if (auto text = paint_color_text(*typed)) {
                json::Json params = json::Json::object();
                params["color"] = *text;
                run_ui_command(c.app, "page.setBackground", params);
            }
        const auto g = ui.text("100 %", kUiFontSize);
        const Rect r = row.next(g->width);
        ui.painter().galley(g, {r.x0, (r.y0 + r.y1) / 2 - g->height / 2}, ui.tokens()[5]);
    }
    section_divider(ui);
    section_header(ui, tr("Color profile"), {}, false);
    {
        ControlRow row(ui);
        row.next(140);
        const bool p3 = c.doc.color_profile == model::ColorProfile::displayP3;
        const Response r = dropdown_field(ui, key_id("color_profile"), p3 ? "Display P3" : "sRGB", 140);
        dropdown_popup(ui, key_id("color_profile"), r, 140, [&](Ui& menu) {
            // A change of profile is passed to the hook as a request and not run as a command
            // here, so the check mark moves only once the document itself has the new profile.
            static constexpr std::array<std::pair<model::ColorProfile, std::string_view>, 2> kProfiles = {
                {{model::ColorProfile::srgb, "sRGB"}, {model::ColorProfile::displayP3, "Display P3"}}};
            for (std::size_t i = 0; i < kProfiles.size(); ++i)
                if (menu_check_item(menu, keyed_number("color_profile_entry", i),
                                    kProfiles[i].first == c.doc.color_profile, kProfiles[i].second)) {
                    // Choosing the document's own profile only closes the pop-up.
                    if (kProfiles[i].first != c.doc.color_profile && c.hooks.request_color_profile)
                        c.hooks.request_color_profile(c.app, kProfiles[i].first);
                    ImGui::CloseCurrentPopup();
                }
        });
    }
    section_divider(ui);
    const std::size_t count = local_variable_count(c.doc);
    // The last argument is true when there is nothing to list, as in the paint and effect headers;
    // the styles header below does the same.
    section_header(ui, tr("Local variables"), {}, count == 0);
    {
        ControlRow row(ui);
        row.next(200);
        if (dropdown_field(
                ui, key_id("open_variables"),
                format_placeholders(tr("Open variables ({count})"), {{"count", std::to_string(count)}}), 200,
                LeadingIcon{Icon::Styles})
                .clicked &&
            c.hooks.open_variables)
            c.hooks.open_variables(c.app);
    }
    section_divider(ui);
    section_header(ui, tr("Local styles"), {}, !has_local_styles(c.doc));
    if (c.hooks.local_styles_list) c.hooks.local_styles_list(c.app, ui, c.doc);
    section_divider(ui);
    if (c.hooks.page_export_section) c.hooks.page_export_section(c.app, ui, c.doc, page);
}

}  // namespace brendosta::ui
