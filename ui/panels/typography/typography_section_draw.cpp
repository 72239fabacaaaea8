/*
 * Draws the typography section of the properties panel anew each frame and turns what the user
 * does there into engine commands. The selection is first reduced to its text layers, then folded
 * into one model of shared values that the rows read, where a value that differs shows as mixed.
 * Font and spacing edits go to the edited characters when a text edit is open on one of those
 * layers, otherwise to whole layers, while resizing, alignment and path edits address the layers
 * alone. Drags over layers run inside an engine gesture, so they have to report their last frame
 * for it to close. What must outlast a frame, such as open windows, half-typed text and scrub
 * origins, sits in the UI memory under ids derived from the control.
 */
#include "ui/panels/typography/typography_section_draw.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/number_text.h"
#include "engine/history.h"
#include "text/font_queries.h"
#include "ui-support/draw_list_painter.h"
#include "ui/canvas/text_preview.h"
#include "ui/panels/font_picker/font_picker_draw.h"
#include "ui/panels/font_picker/font_previews.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/panels/styles/style_picker_actions.h"
#include "ui/panels/styles/styles_draw.h"
#include "ui/panels/typography/text_menus.h"
#include "ui/panels/typography/type_settings_draw.h"
#include "ui/panels/typography/typography_input.h"
#include "ui/panels/typography/typography_values.h"
#include "ui/panels/ui_step.h"
#include "ui/panels/variables_bind/variable_picker_draw.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/text_editor.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::child_id;
using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::Rect;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

// One constant because the window is begun under this name and looked up again by it in
// type_settings_shown; two differing spellings would make that lookup find nothing.
constexpr const char* kTypeSettingsWindow = "ty_settings_window";

// The field's glyph in its 24-point square, 1-point strokes.
void paint_field_glyph(Ui& ui, Rect sq, int glyph, ui_support::Colour c) {
    // Glyph 0 is a letter between two horizontal lines, 2 is four lines of text, and other numbers
    // give a letter between two vertical lines. Everything is placed from the centre of the
    // square, so its exact size does not matter.
    auto& p = ui.painter();
    const float cx = (sq.x0 + sq.x1) / 2, cy = (sq.y0 + sq.y1) / 2;
    if (glyph == 2) {
        for (int i = 0; i < 4; ++i) {
            // The extra point from the third line on splits the four into two pairs: the offsets
            // from the centre are -4.5, -1.5, 2.5 and 5.5, so the middle gap is 4 where the others
            // are 3.
            const float y = cy - 4.5f + 3 * static_cast<float>(i) + (i >= 2 ? 1.0f : 0.0f);
            p.line({cx - 5, y}, {cx + 5, y}, c, 1);
        }
        return;
    }
    const auto a = ui.text("A", 9.5f);
    p.galley(a, {cx - a->width / 2, cy - a->height / 2}, c);
    if (glyph == 0) {
        p.line({cx - 6, cy - 6.5f}, {cx + 6, cy - 6.5f}, c, 1);
        p.line({cx - 6, cy + 6.5f}, {cx + 6, cy + 6.5f}, c, 1);
    } else {
        p.line({cx - 7.5f, cy - 5}, {cx - 7.5f, cy + 5}, c, 1);
        p.line({cx + 7.5f, cy - 5}, {cx + 7.5f, cy + 5}, c, 1);
    }
}

// Icons side by side, the selected one raised; the clicked index.
std::optional<std::size_t> icon_choice(Ui& ui, WidgetId id, float segment, std::span<const Icon> icons,
                                       std::span<const std::string_view> tips,
                                       std::optional<std::size_t> selected) {
    // `tips` is indexed alongside `icons` and must be at least as long. A click on the segment
    // already selected is reported too; the caller gets the index whatever the current choice is.
    const auto& t = ui.tokens();
    const Rect r = ui.allocate(segment * static_cast<float>(icons.size()), kControlHeight);
    ui.painter().fill_rect(r, t[12], kFieldRadius);
    std::optional<std::size_t> clicked;
    for (std::size_t i = 0; i < icons.size(); ++i) {
        const Rect s{r.x0 + segment * static_cast<float>(i), r.y0, r.x0 + segment * static_cast<float>(i + 1),
                     r.y1};
        const auto resp = ui.interact(child_id(id, std::to_string(i)), s, Sense::click);
        // An empty `selected` equals no index, so a mixed value leaves every segment flat.
        const bool on = selected == i;
        paint_segment(ui, {s.x0 + 2, s.y0 + 2, s.x1 - 2, s.y1 - 2}, on, resp.hovered);
        const float cx = (s.x0 + s.x1) / 2, cy = (s.y0 + s.y1) / 2;
        paint_icon(ui.painter(), {cx - 8, cy - 8, cx + 8, cy + 8}, icons[i], on ? t[5] : t[9], ui.ppp());
        name_by_tooltip(ui, resp.id, resp, tr(tips[i]));
        if (resp.clicked) clicked = i;
    }
    return clicked;
}

// The layers of the selection that the canvas edits; the range only when it is on one of them.
std::optional<TextRange> section_edit(const AppState& app, std::span<const NodeId> text_ids) {
    // An edit open on a layer outside this selection is dropped here, which sends the section's
    // changes to the selected layers as a whole instead of to characters the panel is not showing.
    std::optional<TextRange> e = current_text_range(app);
    if (e && std::find(text_ids.begin(), text_ids.end(), e->node) == text_ids.end()) return std::nullopt;
    return e;
}

// Builds the same kind of arguments as a real `text.style` edit but hands them to the preview, so
// hovering a font shows it on the layers or characters that a click would change.
void preview_property(AppState& app, std::span<const NodeId> ids, const std::optional<TextRange>& edit,
                      std::string_view key, std::string_view value) {
    preview_text_style(app, "text.style", text_selection_args(one_prop(key, std::string(value)), ids, edit));
}

// What the rows share during one draw. It holds references and a span into locals of
// typography_section, so it must not be kept beyond that call, for instance in a callback that
// runs later.
struct SectionFrame {
    AppState& app;
    Ui& ui;
    const model::Document& doc;
    std::span<const NodeId> ids;  // the text layers
    std::optional<TextRange> edit;
    const FontRowFold& fonts;
};

// The field shows the shared family or "Mixed". Its popup holds the font picker, whose result is
// either a pick, which is applied and closes the popup, or a family under the pointer or keyboard,
// which is merely previewed.
void font_family_row(const SectionFrame& f, const FontRowValues& v) {
    Ui& ui = f.ui;
    ControlRow row(ui);
    const float inner = row.rect().width() - 2 * kRowInset;
    row.next(inner);
    const WidgetId id = key_id("ty_family");
    const WidgetId opened = child_id(id, "opened");
    const ui_support::Response r =
        dropdown_field(ui, id, v.family ? *v.family : std::string(tr("Mixed")), inner);
    // Clicking the field clears the mark, so the popup's first frame counts as just opened even if
    // the mark was left from an earlier opening. The menu sets it again at once, and later frames
    // of the same opening see it.
    if (r.clicked) ui.memory().remove<bool>(opened);
    dropdown_popup(ui, id, r, std::max(inner, 240.0f), [&](Ui& menu) {
        const bool just_opened = !menu.memory().get<bool>(opened).value_or(false);
        menu.memory().set(opened, true);
        const std::vector<std::string> families = text::list_font_families();
        // The list keeps to the screen below the field.
        const float room = ImGui::GetIO().DisplaySize.y - r.rect.y1 - 48;
        // With a display 900 high and the field ending at 700, 152 points remain and the list
        // takes them. At 800 just 52 remain, so the list keeps its minimum of 120.
        const float list_height = std::clamp(room, 120.0f, kFontListHeight);
        // Names in their own faces need the window's GL context: only with a window.
        int budget = kPreviewsPerFrame;
        // The painter receives `budget`, a local of this callback, so it must stay within it.
        // Without a toolkit it remains empty and the picker gets a null pointer.
        std::optional<FamilyNamePainter> previews;
        if (f.app.toolkit)
            previews = family_preview_painter(budget, [&app = f.app] {
                if (app.toolkit) app.toolkit->request_repaint(0);
            });
        const FontPickerResult res = font_picker(menu, families, std::max(inner, 240.0f) - 8, v.family,
                                                 just_opened, previews ? &*previews : nullptr, list_height);
        if (res.picked) {
            remember_recent_font(menu.memory(), *res.picked);
            apply_text_property(f.app, f.ids, f.edit, "fontFamily", *res.picked);
            ImGui::CloseCurrentPopup();
        } else if (const auto& shown = res.hovered ? res.hovered : res.highlighted) {
            // The family under the pointer wins over the one highlighted otherwise, and this
            // branch is skipped in the frame of a pick, so a preview does not follow the applied
            // value.
            preview_property(f.app, f.ids, f.edit, "fontFamily", *shown);
        }
    });
}

// An absolute size goes to the edited range or to the layers at one common value. A relative entry
// is worked out per layer, so layers of different sizes keep their differences. `shown` is the
// size the field displayed, empty when mixed.
void apply_font_size(const SectionFrame& f, const FieldChange& change, std::optional<double> shown) {
    if (const auto* set = std::get_if<FieldSet>(&change)) {
        const auto size = clamped_font_size(set->value);
        if (!size) return;
        // A scrub over characters sends only changes: its first and last frames repeat the size.
        if (set->from_drag && f.edit && shown == *size) return;
        // The check for an unchanged size above is limited to edited characters for a reason: over
        // layers the last frame of a drag must get through even when it repeats the size, because
        // it closes the gesture.
        if (set->from_drag && !f.edit) {
            json::Json props = one_prop("fontSize", json::json_f64(*size));
            run_gesture_command(f.app, tr("Font size"), "node.set", node_set_params(f.ids, std::move(props)),
                                set->drag_finished);
        } else {
            apply_text_property(f.app, f.ids, f.edit, "fontSize", json::json_f64(*size));
        }
    } else if (const auto* rel = std::get_if<FieldRelative>(&change)) {
        // Each layer from its own base size, all in one step.
        const bool gesture = static_cast<bool>(engine::begin_gesture(f.app.session, tr("Font size")));
        for (NodeId id : f.ids) {
            const model::Node* n = f.doc.nodes.find(id);
            const auto* t = n ? std::get_if<model::Text>(&n->kind) : nullptr;
            if (!t) continue;
            const double cur = (*t)->style.font_size;
            // With "*2" on layers of 12 and 20 the results are 24 and 40; with "+4" they are 16
            // and 24. A division by zero gives NaN instead of infinity, and a layer for which
            // clamped_font_size returns nothing keeps its size.
            double v = rel->operation == EntryOperation::add        ? cur + rel->operand
                       : rel->operation == EntryOperation::multiply ? cur * rel->operand
                       : rel->operand != 0                          ? cur / rel->operand
                                                                    : std::nan("");
            const auto size = clamped_font_size(v);
            if (!size) continue;
            const NodeId one[] = {id};
            node_set_for_ids(f.app, one, one_prop("fontSize", json::json_f64(*size)));
        }
        if (gesture) (void)engine::end_gesture(f.app.session);
    }
}

// Two equal columns: the style dropdown, then one box holding both the size field and the chevron
// of its presets. Both popups get the edited range along with the layers, so a choice in them can
// address the same target as the field.
void font_style_size_row(const SectionFrame& f, const FontRowValues& v) {
    Ui& ui = f.ui;
    ControlRow row(ui);
    const float inner = row.rect().width() - 2 * kRowInset;
    const float column = std::floor((inner - kRowGap) / 2);
    row.next(column);
    const WidgetId style_id = key_id("ty_style");
    const ui_support::Response r =
        dropdown_field(ui, style_id, v.style ? *v.style : std::string(tr("Mixed")), column);
    dropdown_popup(
        ui, style_id, r, std::max(column, 200.0f),
        [&](Ui& menu) {
            // The styles on offer belong to one family, so with mixed families there is nothing to
            // list and the popup explains that instead.
            if (!v.family) {
                menu.allocate(0, 4);
                label_galley(menu, tr("Pick one font family first"), menu.tokens()[30]);
                menu.allocate(0, 4);
                return;
            }
            const std::vector<std::string> styles = text::family_styles(*v.family);
            // The message does not end the popup: font_style_menu still runs, with an empty list.
            if (styles.empty()) {
                menu.allocate(0, 4);
                label_galley(menu, tr("Font not installed"), menu.tokens()[30]);
                menu.allocate(0, 4);
            }
            font_style_menu(f.app, menu, styles, v.style, f.ids, f.edit);
        },
        320);
    // The size field and its presets button share the second column.
    const Rect size_cell = row.next(column);
    // One field's box under both, so the chevron sits inside it like a dropdown's.
    ui.painter().fill_rect(size_cell, ui.tokens()[12], kFieldRadius);
    // The field is 20 points narrower than its column, which leaves the right end to the chevron
    // placed there further down. A column of 120 gives a field of 100. A mixed size passes 0 as a
    // filler, with `has_value` false so the placeholder stands in for it.
    NumberFieldArgs a;
    a.has_value = v.size.has_value();
    a.value = v.size.value_or(0);
    a.width = column - 20;
    a.placeholder = std::string(tr("Mixed"));
    const WidgetId size_id = key_id("ty_size");
    // While text is edited the size goes to the characters: no binding then.
    const NumberFieldOutput out = f.edit
                                      ? number_field(ui, size_id, a)
                                      : number_field_with_variable(f.app, ui, size_id, f.ids, "fontSize", a);
    apply_font_size(f, out.change, v.size);
    // The field has no label of its own: its name is the property's.
    if (auto& nodes = accessibility_frame(ui.memory()).nodes;
        nodes.contains(child_id(size_id, "value")) && nodes[child_id(size_id, "value")].name.empty())
        nodes[child_id(size_id, "value")].name = tr("Font size");
    const WidgetId presets_id = key_id("ty_size_presets");
    // The cursor is moved back over the box that was already drawn, 2 points below its top,
    // because the row has handed out both of its columns and the chevron must not take a third.
    ui.move_to({size_cell.x1 - 20, size_cell.y0 + 2});
    // The chevron in the dropdowns' place and colour, lit on hover.
    const Rect pr_rect = ui.allocate(20, 20);
    const ui_support::Response pr = ui.interact(presets_id, pr_rect, Sense::click);
    if (pr.hovered || pr.held) ui.painter().fill_rect(pr_rect, ui.tokens()[pr.held ? 11 : 10], 5);
    const float pcx = (pr_rect.x0 + pr_rect.x1) / 2, pcy = (pr_rect.y0 + pr_rect.y1) / 2;
    paint_icon(ui.painter(), {pcx - 6, pcy - 6, pcx + 6, pcy + 6}, Icon::Chevron, ui.tokens()[9], ui.ppp());
    name_by_tooltip(ui, presets_id, pr, tr("Font size"));
    dropdown_popup(
        ui, presets_id, pr, 90, [&](Ui& menu) { font_size_menu(f.app, menu, v.size, f.ids, f.edit); }, 360);
}

// Draws line height and letter spacing through one loop, as they differ only in their
// specification, shown text and parser. The parsers return JSON, since either value may be a
// number of pixels or a percentage text.
void spacing_row(const SectionFrame& f, const FontRowValues& v) {
    Ui& ui = f.ui;
    ControlRow row(ui);
    const float inner = row.rect().width() - 2 * kRowInset;
    const float column = std::floor((inner - kRowGap) / 2);
    // Kind and number are read once before the fields are drawn. The parsers need both: a relative
    // entry builds on the number, and the kind tells in which unit the shared value stands.
    const auto [lh_kind, lh_cur] = f.fonts.line_height();
    const auto [ls_kind, ls_cur] = f.fonts.letter_spacing();
    struct Field {
        TextValueFieldSpec spec;
        std::string text;
    };
    const Field fields[] = {
        {{"lineHeight", key_id("ty_lh"), std::string(tr("Line height")), 0}, v.line_height_text},
        {{"letterSpacing", key_id("ty_ls"), std::string(tr("Letter spacing")), 1}, v.letter_spacing_text}};
    for (const Field& fd : fields) {
        row.next(column);
        const TextValueEdit e =
            bindable_value_field(f.app, ui, f.ids, fd.spec, fd.text, column, f.edit.has_value());
        std::optional<std::string> text = e.typed;
        // A scrub is turned into text so that it takes the same path as typing. The text carries
        // no unit: scrubbing from "150%" to 160 passes "160", and the shared kind goes with it.
        if (e.scrub) text = typography_number_text(e.scrub->first);
        if (!text) continue;
        const std::optional<json::Json> value = fd.spec.property == "lineHeight"
                                                    ? parse_line_height_input(*text, lh_kind, lh_cur)
                                                    : parse_letter_spacing_input(*text, ls_kind, ls_cur);
        // An entry the parser cannot use sends no command, and the field shows the stored value
        // again.
        if (!value) continue;
        apply_typography_field(f.app, f.ids, f.edit, {fd.spec.property, fd.spec.label}, e.scrub.has_value(),
                               e.scrub && e.scrub->second, *value);
    }
}

// Paragraph spacing sits on the left, the four resize modes on the right. Spacing follows the
// edited range if there is one; the resize mode is a property of the layer and ignores it.
void paragraph_resize_row(const SectionFrame& f, const TextSectionValues& values) {
    Ui& ui = f.ui;
    ControlRow row(ui);
    const float w = (row.rect().width() - 32 - 8) * 0.5f;
    row.next(w);
    const TextValueFieldSpec spec{"paragraphSpacing", key_id("ty_ps"), std::string(tr("Paragraph spacing")),
                                  2};
    const TextValueEdit e = text_value_field(ui, spec, shared_value_text(values.paragraph_spacing), w);
    std::optional<std::string> text = e.typed;
    if (e.scrub) text = typography_number_text(e.scrub->first);
    if (text)
        if (const auto value = paragraph_spacing_input(*text, values.paragraph_spacing))
            apply_typography_field(f.app, f.ids, f.edit, {spec.property, spec.label}, e.scrub.has_value(),
                                   e.scrub && e.scrub->second, json::json_f64(*value));
    // Whole-point segments keep the icons sharp at the cost of a little width: a half of 122 gives
    // segments of 30, together 120.
    const float segment = std::floor(w * 0.25f);
    row.next(segment * 4);
    static constexpr Icon kResizeIcons[] = {Icon::Hug, Icon::PaddingV, Icon::Fixed, Icon::Dots};
    std::optional<std::size_t> sel;
    // The enumeration's number serves as the index, so its order has to match the icons, the
    // labels and the mode names. Reordering one of them alone would highlight one mode and send
    // another.
    if (values.auto_resize) sel = static_cast<std::size_t>(*values.auto_resize);
    if (const auto c = icon_choice(ui, key_id("ty_resize"), segment, kResizeIcons, kResizeLabels, sel))
        node_set_for_ids(f.app, f.ids,
                         one_prop("textAutoResize", std::string(*c < 4 ? kResizeModes[*c] : "none")));
}

// Draws horizontal and vertical alignment and the type settings button, then also runs the
// settings window that hangs from that button: placing it, drawing it and closing it. As before
// with the resize modes, the enumeration orders must match the icon, label and value arrays.
void alignment_row(const SectionFrame& f, const TextSectionValues& values) {
    Ui& ui = f.ui;
    ControlRow row(ui);
    static constexpr Icon kH[] = {Icon::TextAlignLeft, Icon::TextAlignCenter, Icon::TextAlignRight,
                                  Icon::TextAlignJustify};
    static constexpr Icon kV[] = {Icon::TextTop, Icon::TextMiddle, Icon::TextBottom};
    // The groups keep to the two columns of the rows above, the settings button after the second with a
    // gap, so nothing overlaps in a narrow panel.
    const float inner = row.rect().width() - 2 * kRowInset;
    const float column = std::floor((inner - kRowGap) / 2);
    const float h_segment = std::min(24.0f, std::floor(column / 4));
    // The 24 and 4 taken off are the settings button and its gap. In a column of 84 the horizontal
    // segments are 21 wide and the vertical ones 18, so 54 + 4 + 24 = 82 still fits.
    const float v_segment = std::min(24.0f, std::floor((column - 24 - 4) / 3));
    row.next(h_segment * 4);
    std::optional<std::size_t> h, v;
    if (values.align_h) h = static_cast<std::size_t>(*values.align_h);
    if (values.align_v) v = static_cast<std::size_t>(*values.align_v);
    if (const auto c = icon_choice(ui, key_id("ty_align_h"), h_segment, kH, kAlignHLabels, h))
        node_set_for_ids(f.app, f.ids,
                         one_prop("textAlign", std::string(*c < 4 ? kAlignHValues[*c] : "left")));
    const Rect second = row.next(v_segment * 3);
    // The second group starts where the second column does.
    ui.move_to({row.rect().x0 + kRowInset + column + kRowGap, second.y0});
    if (const auto c = icon_choice(ui, key_id("ty_align_v"), v_segment, kV, kAlignVLabels, v))
        node_set_for_ids(f.app, f.ids,
                         one_prop("textAlignVertical", std::string(*c < 3 ? kAlignVValues[*c] : "top")));
    // The type settings button at the row's right end.
    const WidgetId open_id = key_id("ty_settings_open");
    const float right = row.rect().x1 - kRowInset - 24;
    ui.move_to({right, second.y0});
    // Automation opens the window on a tab (or closes it) once.
    if (auto asked = std::exchange(f.app.settings.type_settings_request, std::nullopt)) {
        static constexpr std::string_view kTabNames[] = {"Basics", "Details", "Variable"};
        // An empty request closes the window and other text opens it. Text that names none of the
        // three tabs leaves the remembered tab as it was.
        ui.memory().set(open_id, !asked->empty());
        for (std::size_t i = 0; i < 3; ++i)
            if (*asked == kTabNames[i]) ui.memory().set(key_id("ty_settings_tab"), i);
    }
    // The button is painted from the state before its own click. The state is read again after the
    // toggle, so the window appears or goes in the frame of the click.
    const bool open = ui.memory().get<bool>(open_id).value_or(false);
    const ui_support::Response b =
        selectable_icon_button(ui, child_id(open_id, "button"), Icon::Adjust, 24, open, tr("Type settings"));
    if (b.clicked) ui.memory().toggle(open_id);
    const WidgetId height_id = child_id(open_id, "height");
    const WidgetId side_id = child_id(open_id, "above");
    // Closing forgets the measured height and the chosen side, so the next opening measures and
    // chooses afresh, perhaps with the button elsewhere on the screen.
    if (!ui.memory().get<bool>(open_id).value_or(false)) {
        ui.memory().remove<float>(height_id);
        ui.memory().remove<float>(child_id(open_id, "chosen_at"));
        ui.memory().remove<bool>(side_id);
        return;
    }
    // A window of its own above the panels, 264 wide, right-aligned with the button: below it, or above
    // it when the window has no room below; the side stays while it is open (the height is the last
    // frame's, none on the first).
    const float height = ui.memory().get<float>(height_id).value_or(0);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The side is chosen again while the contents grow (its first frames, another tab), then kept.
    const WidgetId chosen_id = child_id(open_id, "chosen_at");
    // The side is kept while the height does not exceed the one it was chosen at. Height 0 on the
    // first frame keeps nothing; 300 on the next is above the recorded 0, so a side is chosen and
    // stored with 300. A tab of 420 chooses again and stores 420, and going back to 300 then keeps
    // that side.
    const std::optional<bool> kept = height > 0 && height <= ui.memory().get<float>(chosen_id).value_or(0)
                                         ? ui.memory().get<bool>(side_id)
                                         : std::nullopt;
    const PopoverPlace place =
        place_popover(b.rect, b.rect.x1 - 264, 264, height, {0, 0, display.x, display.y}, 4, kept);
    // An unmeasured first frame is not recorded, as a side picked for height 0 says nothing about
    // the real contents.
    if (!kept && height > 0) {
        ui.memory().set(side_id, place.above);
        ui.memory().set(chosen_id, height);
    }
    ImGui::SetNextWindowPos(ImVec2(place.x, place.y));
    // Equal minimum and maximum fix the width at 264 while the height follows the contents up to
    // the room available. The floor of 40 keeps a strip visible when there is hardly any room.
    ImGui::SetNextWindowSizeConstraints(ImVec2(264, 0), ImVec2(264, std::max(place.max_height, 40.0f)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12, 10));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoFocusOnAppearing;
    Rect frame{};
    if (ImGui::Begin(kTypeSettingsWindow, nullptr, flags)) {
        ui_support::keep_current_window_in_front();
        auto* window_painter = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter());
        // The painter normally draws into the panel's list, so it is pointed at this window's list
        // while the contents are drawn and put back before the window ends. The clip is pushed and
        // popped between the two swaps, on the same list. A painter of another type is left alone.
        ImDrawList* outer = window_painter ? window_painter->swap_list(ImGui::GetWindowDrawList()) : nullptr;
        const ImVec2 p = ImGui::GetWindowPos(), sz = ImGui::GetWindowSize();
        frame = {p.x, p.y, p.x + sz.x, p.y + sz.y};
        ui.memory().set(height_id, wanted_height());
        ui.painter().push_clip(frame);
        ui.painter().fill_rect(frame, ui.tokens()[0], 8);
        ui.painter().stroke_rect(frame, ui.tokens()[3], 8, 1);
        // Only the open window needs each distinct style.
        const std::vector<model::TextStyle> styles = selection_text_styles(f.doc, f.ids, f.edit);
        type_settings_window(f.app, ui, f.doc, f.ids, styles);
        ui.painter().pop_clip();
        if (window_painter) window_painter->swap_list(outer);
    }
    // Dear ImGui requires the end call even when Begin returned false, and the style variable
    // pushed before Begin must be popped on both paths.
    ImGui::End();
    ImGui::PopStyleVar();
    // A press outside the window and its button, or Escape, closes it.
    const auto& in = ui.input();
    // The button's rectangle does not count as outside. Otherwise the press would close the window
    // and the click that follows would toggle it open again.
    bool outside = false;
    for (std::size_t k = 0; k < in.pressed.size(); ++k)
        if (in.pressed[k] && in.pointer_x && in.pointer_y) {
            const ui_support::Point at{*in.pointer_x, *in.pointer_y};
            outside = outside || (!frame.contains(at) && !b.rect.contains(at));
        }
    // Escape belongs first to a field being typed in, an open menu and an axis drag it cancelled; only
    // then does it close the window (a control merely clicked before keeps the focus, not the key).
    const bool drag_cancelled = ui.memory().get<bool>(key_id("ty_axis_cancelled")).value_or(false);
    const bool menu_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
    if (outside || (ui.key_pressed("Escape") && !ui.text_input_rect() && !menu_open && !drag_cancelled))
        ui.memory().set(open_id, false);
}

}  // namespace

// Reports whether the window was active in the previous frame, so the answer does not depend on
// whether the section has been drawn yet in this one. Without an ImGui context, or before the
// window was first begun, it is false.
bool type_settings_shown() {
    const ImGuiWindow* window =
        ImGui::GetCurrentContext() ? ImGui::FindWindowByName(kTypeSettingsWindow) : nullptr;
    return window && window->WasActive;
}

namespace {

// Takes the raw selection besides the text layers, because putting text on a path concerns more
// than the text: the other selected layers are passed to the command too. The options of an
// existing path go to the text layers alone.
void text_path_rows(const SectionFrame& f, std::span<const NodeId> selection,
                    const TextSectionValues& values) {
    Ui& ui = f.ui;
    if (!values.path) {
        if (!offers_text_on_path(f.doc, selection)) return;
        ControlRow row(ui);
        const float w = text_button_width(ui, tr("Put text on path"));
        row.next(w);
        if (text_button(ui, key_id("ty_on_path"), tr("Put text on path"), false, true).clicked) {
            json::Json p = json::Json::object();
            p["ids"] = ids_json(selection);
            run_ui_command(f.app, "text.onPath", std::move(p));
        }
        return;
    }
    const std::vector<TextPathEntry>& entries = *values.path;
    // The first entry is the yardstick and also supplies the field's number, so a path list that
    // is present must not be empty.
    const bool same_start = std::all_of(entries.begin(), entries.end(), [&](const TextPathEntry& e) {
        return e.start == entries.front().start;
    });
    const bool all_flipped =
        std::all_of(entries.begin(), entries.end(), [](const TextPathEntry& e) { return e.flip; });
    ControlRow row(ui);
    row.next(96);
    NumberFieldArgs a;
    a.label = LabelText{std::string(tr("Start on path"))};
    a.has_value = same_start;
    // The start is stored as a fraction and shown as a percentage: 0.25 reads 25%, and entering 40
    // sends 0.4. When the layers differ, `has_value` is false and the field reads "Mixed".
    a.value = entries.front().start * 100;
    a.suffix = "%";
    a.width = 96;
    a.placeholder = std::string(tr("Mixed"));
    const NumberFieldOutput out = number_field(ui, key_id("ty_path_start"), a);
    if (const auto set = absolute_change(out.change)) {
        json::Json p = json::Json::object();
        p["ids"] = ids_json(f.ids);
        p["start"] = json::json_f64(set->value / 100);
        if (set->from_drag)
            run_gesture_command(f.app, tr("Start on path"), "text.pathOptions", p, set->drag_finished);
        else
            run_ui_command(f.app, "text.pathOptions", std::move(p));
    }
    const Rect flip = row.next(24);
    ui.move_to({flip.x0, flip.y0});
    if (selectable_icon_button(ui, key_id("ty_path_flip"), Icon::FlipV, 24, all_flipped,
                               tr("Flip text to the other side"))
            .clicked) {
        json::Json p = json::Json::object();
        p["ids"] = ids_json(f.ids);
        // The button shows as on just when all entries are flipped, and a click gives the layers
        // one common state. With one of two flipped, the first click flips both and the second
        // turns both back.
        p["flip"] = !all_flipped;
        run_ui_command(f.app, "text.pathOptions", std::move(p));
    }
    const Rect remove = row.next(24);
    ui.move_to({remove.x0, remove.y0});
    if (selectable_icon_button(ui, key_id("ty_path_remove"), Icon::Close, 24, false,
                               tr("Remove text from path"))
            .clicked) {
        json::Json p = json::Json::object();
        p["ids"] = ids_json(f.ids);
        run_ui_command(f.app, "text.removeFromPath", std::move(p));
    }
}

}  // namespace

namespace {

// The field; `reserve` points at its right end are left to a button laid over it.
TextValueEdit value_field(Ui& ui, const TextValueFieldSpec& spec, std::string_view value_text, float width,
                          float reserve) {
    const auto& t = ui.tokens();
    TextValueEdit out;
    const Rect r = ui.allocate(width, kControlHeight);
    ui.painter().fill_rect(r, t[12], kFieldRadius);
    const WidgetId editing_id = child_id(spec.id, "editing");
    const WidgetId editor_id = child_id(spec.id, "editor");
    // The buffer's presence in memory is the editing state itself: a string there means the field
    // is being typed in, none means it shows its value. While it exists the function returns
    // early, so the glyph cannot be scrubbed during typing.
    std::string* buffer = ui.memory().find<std::string>(editing_id);
    const Rect glyph{r.x0, r.y0, r.x0 + 24, r.y1};
    const Rect value{r.x0 + 24, r.y0, r.x1, r.y1};
    paint_field_glyph(ui, glyph, spec.glyph, t[9]);
    const bool mixed = value_text == tr("Mixed");
    if (buffer) {
        ui.painter().stroke_rect(r, kFocusColour, kFieldRadius, 1);
        const EditorResponse ed = text_editor(
            ui, editor_id, *buffer, {value.x0 + 2, r.y0 + 4, r.x1 - 6, r.y1 - 4}, kUiFontSize, false);
        // Escape is tested first so that it discards the text; the loss of focus it brings about
        // would otherwise count as a commit.
        if (ed.keys.escape) {
            ui.memory().remove<std::string>(editing_id);
            ui.surrender_focus(editor_id);
        } else if (ed.keys.enter || ed.response.lost_focus || ui.focused() != editor_id) {
            // Enter and focus moving elsewhere both commit, even if the text was not altered. The
            // text is copied out before the removal, which destroys the string `buffer` points to.
            out.typed = *buffer;
            ui.memory().remove<std::string>(editing_id);
            ui.surrender_focus(editor_id);
        }
        return out;
    }
    // The click area stops short of the reserved end, so a button laid there receives its own
    // clicks. The value is still drawn up to the edge.
    const ui_support::Response field = ui.interact(
        child_id(spec.id, "value"), {value.x0, value.y0, value.x1 - reserve, value.y1}, Sense::click);
    record_node(ui.memory(), field.id,
                AccessNode{AccessRole::text_field, spec.label, std::string(value_text), {}, {}, field.rect});
    if (field.hovered) ui.painter().stroke_rect(r, t[13], kFieldRadius, 1);
    const auto g = ui.text(value_text, kUiFontSize);
    ui.painter().push_clip(value);
    ui.painter().galley(g, {value.x0 + 2, (r.y0 + r.y1) / 2 - g->height / 2}, mixed ? t[7] : t[5]);
    ui.painter().pop_clip();
    if (field.clicked) {
        // A mixed value starts from an empty entry, so the word "Mixed" is not edited or sent as
        // text. The editor appears in the next frame, and the focus requested here is what stops
        // that frame from taking it for abandoned and committing it.
        ui.memory().set(editing_id, mixed ? std::string() : std::string(value_text));
        ui.request_focus(editor_id);
    }
    // Scrubbing the glyph, from the number the text shows.
    std::string_view number = value_text;
    // "120%" scrubs from 120. A text with no number left, such as "Mixed", gives no start, and the
    // glyph then reacts to hovering but cannot be dragged.
    while (!number.empty() && number.back() == '%')
        number.remove_suffix(1);
    const std::optional<double> start = base::parse_f64(number);
    const ui_support::Response scrub =
        ui.interact(child_id(spec.id, "scrub"), glyph, start ? Sense::drag : Sense::hover, false);
    if (!start) return out;
    if (scrub.hovered || scrub.dragged) ui.set_cursor(ui_support::CursorKind::resize_horizontal);
    const WidgetId origin_id = child_id(spec.id, "scrub_start");
    // The origin is stored because the shown value changes as the scrub is applied. Adding the
    // whole pointer distance to the current value each frame would count the earlier movement
    // again.
    if (scrub.drag_started) ui.memory().set(origin_id, *start);
    if ((scrub.dragged || scrub.drag_stopped) && scrub.pointer) {
        const double from = ui.memory().get<double>(origin_id).value_or(*start);
        // Shift makes the distance count tenfold: 6 points to the right of the press enter as 60.
        // The distance is measured from where the press began, not from the last frame.
        const double v = scrub_value(
            from, (scrub.pointer->x - scrub.press_origin.x) * (ui.input().shift ? 10 : 1), 1, ui.input().alt);
        // Frames that leave the shown value alone are not reported, except the last one, which
        // carries the flag a caller needs to end its gesture.
        if (v != *start || scrub.drag_stopped) out.scrub = std::pair{v, scrub.drag_stopped};
        if (scrub.drag_stopped) ui.memory().remove<double>(origin_id);
    }
    return out;
}

}  // namespace

TextValueEdit text_value_field(Ui& ui, const TextValueFieldSpec& spec, std::string_view value_text,
                               float width) {
    return value_field(ui, spec, value_text, width, 0);
}

// Adds variable binding to the plain field: a bound property shows its variable's chip in place of
// the field, an unbound one gets a button at its right end. `unbindable` is set while characters
// are edited, since a binding here is made on the layer ids.
TextValueEdit bindable_value_field(AppState& app, Ui& ui, std::span<const NodeId> ids,
                                   const TextValueFieldSpec& spec, std::string_view value_text, float width,
                                   bool unbindable) {
    if (unbindable) return text_value_field(ui, spec, value_text, width);
    // The rectangle is taken from the cursor before anything is drawn, since both the chip and the
    // button need the field's place, and allocating moves the cursor on.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const Rect rect{at.x, at.y, at.x + width, at.y + kControlHeight};
    if (bound_variable_chip(app, ui, ids, spec.property, VariableTypeFilter::number, rect)) {
        // The chip is given a rectangle, so the same space is claimed here as the field would
        // take. This keeps the following column in place, and the empty result tells the caller
        // that nothing was typed or scrubbed.
        ui.allocate(width, kControlHeight);
        return {};
    }
    const TextValueEdit e = value_field(ui, spec, value_text, width, 22);
    // The test comes after the field has run, so the button disappears in the very frame a click
    // starts the editing and does not cover the text being typed.
    if (!ui.memory().get<std::string>(child_id(spec.id, "editing")) &&
        variable_button(ui, rect, ui_support::keyed_pair("bind_button", spec.property)))
        request_variable_picker(ui.memory(), ids, spec.property, VariableTypeFilter::number,
                                {rect.x0, rect.y0 + 24});
    return e;
}

// Entry point of the section: builds the frame's model once, draws the header and the bound and
// style rows, then the editing rows. A selection without text layers draws nothing.
void typography_section(AppState& app, Ui& ui, const model::Document& doc,
                        std::span<const NodeId> selection) {
    const TextLayers layers = text_layers(doc, selection);
    if (layers.ids.empty()) return;
    const std::span<const NodeId> ids = layers.ids;
    const std::optional<TextRange> edit = section_edit(app, ids);
    // The cache is held by the UI memory and so survives from frame to frame, while the model
    // built with it is a local that the section frame refers to and must outlive the rows.
    SpanKeyCache& keys = *ui.memory().shared<SpanKeyCache>(ui_support::key_id("typography_span_keys"));
    const TypographySectionModel model = typography_section_model(layers, edit, &keys);
    const SectionFrame f{app, ui, doc, ids, edit, model.fonts};

    const std::array<HeaderAction, 2> actions = {HeaderAction{Icon::Variable, tr("Apply variable to text")},
                                                 HeaderAction{Icon::Styles, tr("Text styles")}};
    if (const auto a = section_header(ui, tr("Typography"), actions, false)) {
        const auto& in = ui.input();
        if (*a == 0) {
            // The header reports just which action was chosen, so the pointer supplies the popup's
            // position. When there is no pointer position the variable picker falls back to the
            // origin and the style picker to a height of 140.
            const ui_support::Point at = in.pointer_x && in.pointer_y
                                             ? ui_support::Point{*in.pointer_x, *in.pointer_y}
                                             : ui_support::Point{};
            request_variable_picker(ui.memory(), ids, "characters", VariableTypeFilter::string, at);
        } else {
            open_style_picker(app, ids, StylePickerKind::text, in.pointer_y ? *in.pointer_y - 12 : 140,
                              in.pointer_x);
        }
    }
    bound_row(app, ui, ids, "characters", VariableTypeFilter::string, LabelText{std::string(tr("Text"))},
              ui.available_width() - 32);
    style_row(app, ui, doc, ids, StylePickerKind::text);
    // With a shared text style the font, size and spacing rows are left out. Paragraph spacing,
    // resizing, alignment and path options remain, whether or not a style is applied.
    if (!model.fonts.style_id()) {
        const FontRowValues v = model.fonts.values();
        font_family_row(f, v);
        font_style_size_row(f, v);
        spacing_row(f, v);
    }
    paragraph_resize_row(f, model.values);
    alignment_row(f, model.values);
    text_path_rows(f, selection, model.values);
}

}  // namespace brendosta::ui
