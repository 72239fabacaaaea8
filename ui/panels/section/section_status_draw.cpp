/*
 * Draws the block afresh each frame from the document and the selection. section_status_block asks
 * section_status_model what applies, then calls the row functions from top to bottom. A row that
 * is clicked sends its change through node_set_for_ids or run_ui_command and does not alter the
 * model it was given, so the result shows when a later frame reads the document. What must last
 * between frames, the draft of a reason, lives in the Ui's memory under an id made from the first
 * selected node.
 */
#include "ui/panels/section/section_status_draw.h"

#include <algorithm>

#include <imgui.h>

#include "model/colour.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/shortcut_label.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::child_id;
using ui_support::Colour;
using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

// Falls back to opaque white when the hex does not parse.
Colour preset_colour(std::string_view hex) {
    const std::optional<model::Color> c = model::hex_to_color(hex);
    if (!c) return {255, 255, 255, 255};
    // Adding 0.5 before the cast rounds to the nearest step: 0.5 gives 128, and 1.0 gives 255.5,
    // which is cut to 255. The clamp keeps the cast within a byte.
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    return {byte(c->r), byte(c->g), byte(c->b), 255};
}

// Keyed by the first id, so each first layer has its own field and draft. Adding further layers
// after it keeps the same field.
WidgetId reason_field_id(std::span<const NodeId> ids) {
    return ids.empty() ? key_id("dev_reason") : keyed_number("dev_reason", ids.front());
}

// Looks at this frame's key events for a press of Enter and leaves them in place for the field.
bool enter_pressed(const Ui& ui) {
    for (const ui_support::InputEvent& e : ui.input().keyboard)
        if (e.kind == ui_support::InputEvent::Kind::key && e.down && e.name == "Enter") return true;
    return false;
}

}  // namespace

void section_dev_status_menu(AppState& app, Ui& ui, std::span<const NodeId> ids) {
    for (std::size_t i = 0; i < kDevStatusEntries.size(); ++i) {
        // The index keeps the entries' ids distinct.
        if (menu_item(ui, keyed_number("dev_status_entry", i), tr(kDevStatusEntries[i].first))) {
            node_set_for_ids(app, ids, dev_status_props(kDevStatusEntries[i].second));
            // Has to run while the popup is the current one, which is why the menu's body closes
            // it and not the caller.
            ImGui::CloseCurrentPopup();
        }
    }
}

void dev_status_text(AppState& app, Ui& ui, const model::Document& doc, std::span<const NodeId> ids,
                     float width) {
    const WidgetId id = key_id("dev_status_field");
    // A mixed selection reads "Mixed", which is a label alone: the menu has no such entry.
    const Response field = dropdown_field(ui, id, tr(dev_status_key(common_dev_status(doc, ids))), width);
    dropdown_popup(ui, id, field, dropdown_popup_width(width),
                   [&](Ui& menu) { section_dev_status_menu(app, menu, ids); });
}

void section_color_row(AppState& app, Ui& ui, const model::Document& doc, std::span<const NodeId> ids) {
    const auto& t = ui.tokens();
    const std::optional<std::string> common = section_common_colour(doc, ids);
    ControlRow row(ui);
    // The swatches are placed by hand inside the row's rectangle, centred on its height.
    const Rect strip = row.rect();
    const float cy = (strip.y0 + strip.y1) / 2;
    for (std::size_t i = 0; i < kSectionColourPresets.size(); ++i) {
        const SectionColourPreset& p = kSectionColourPresets[i];
        // The seventh swatch (i = 6) starts 144 after the inset.
        const float x = strip.x0 + kRowInset + 24.0f * static_cast<float>(i);  // 18 wide, 6 apart
        const Rect r{x, cy - 9, x + 18, cy + 9};
        const WidgetId id = keyed_number("section_colour", i);
        const Response resp = ui.interact(id, r, Sense::click);
        const bool current = section_preset_current(common, p.hex);
        ui.painter().fill_rect(r, preset_colour(p.hex), 9);
        // The current preset gets a thicker ring in another token colour. When the selection has
        // no common colour, no swatch gets it.
        if (current)
            ui.painter().stroke_rect(r, t[14], 9, 2);
        else
            ui.painter().stroke_rect(r, t[3], 9, 1);
        AccessNode node{AccessRole::radio, std::string(tr(p.name)), {}, {}, {}, r};
        node.checked = current;
        record_node(ui.memory(), id, std::move(node));
        name_by_tooltip(ui, id, resp, tr(p.name));
        if (resp.clicked) node_set_for_ids(app, ids, section_colour_props(p.hex));
    }
}

void hide_contents_row(AppState& app, Ui& ui, std::span<const NodeId> ids, bool ticked) {
    ControlRow row(ui, 28);
    row.next(std::max(ui.available_width() - 32, 40.0f));
    // ticked is passed on as it was before the click; hide_contents_params inverts it.
    if (checkbox_row(ui, key_id("section_hide_contents"), ticked, tr("Hide contents"),
                     std::max(ui.available_width() - 32, 40.0f)))
        run_ui_command(app, "section.toggleContents", hide_contents_params(ids, ticked));
}

void change_resolution_row(AppState& app, Ui& ui, std::span<const NodeId> ids, float field_width) {
    const WidgetId field = reason_field_id(ids);
    const WidgetId draft_id = child_id(field, "draft");
    // The draft is read back each frame, since the local string lives for one call.
    std::string draft = ui.memory().get<std::string>(draft_id).value_or(std::string{});
    ControlRow row(ui);
    // Leaves space for the button: with a field_width of 100 the field gets 136. The minimum of 24
    // keeps the width positive in a narrow panel.
    const Rect r = row.next(std::max(2 * field_width - 64, 24.0f));
    bool send = false;
    const bool enter = enter_pressed(ui);
    // A commit stores the text whatever caused it, but sends it only if Enter was pressed in the
    // same frame. Leaving the field in another way therefore keeps the reason for later.
    if (auto committed = inline_text_field(ui, field, draft, r, tr("Why it changed"), tr("Why it changed"))) {
        draft = std::move(*committed);
        ui.memory().set(draft_id, draft);
        send = enter;
    }
    const WidgetId button = key_id("dev_resolve");
    const float bw = text_button_width(ui, tr("Resolve"));
    const Response resolve = text_button_at(ui, button, row.next(bw), tr("Resolve"), true, true);
    name_by_tooltip(ui, button, resolve, tr("Back to Ready for dev"));
    if (resolve.clicked || send) {
        // A click while typing: the field's buffer holds what is typed; it is sent, not kept.
        const WidgetId buffer = child_id(field, "buf");
        if (auto typing = ui.memory().take<std::string>(buffer)) draft = std::move(*typing);
        run_ui_command(app, "dev.resolveChange", resolve_change_params(ids, draft));
        // Without this, the text just sent would be offered again at the next change of the same
        // first layer.
        ui.memory().remove<std::string>(draft_id);
    }
}

void last_change_row(Ui& ui, std::string_view note, float field_width) {
    // The label and note are joined before shortening, so the translated label's length counts
    // towards the available width.
    const std::string text = format_placeholders(tr("Last change: {note}"), {{"note", std::string(note)}});
    ControlRow row(ui, 24);
    const float width = 2 * field_width + kRowGap;
    const Rect r = row.next(width, 24);
    const auto g = ui.text(elide_text_to_width(ui, text, kUiFontSize, width), kUiFontSize);
    ui.painter().galley(g, {r.x0, (r.y0 + r.y1) / 2 - g->height / 2}, ui.tokens()[6]);
}

void resize_to_fit_row(AppState& app, Ui& ui, std::span<const NodeId> ids, float field_width) {
    ControlRow row(ui);
    const WidgetId id = key_id("section_resize_to_fit");
    const Response resp =
        text_button_at(ui, id, row.next(2 * field_width + kRowGap), tr("Resize to fit"), false, true);
    // The tooltip's text is built while hovered, not on every frame.
    if (resp.hovered)
        ui.set_tooltip(id, resize_to_fit_tooltip(tr("Fit to contents"), shortcut_text("object.resizeToFit")));
    if (resp.clicked) run_ui_command(app, "object.resizeToFit", resize_to_fit_params(ids));
}

void section_status_block(AppState& app, Ui& ui, const model::Document& doc, std::span<const NodeId> ids) {
    const std::optional<SectionStatusModel> m = section_status_model(doc, ids);
    if (!m) return;
    // Width of one of two columns. Rows that span both use 2 * w + kRowGap, so their right edges
    // line up.
    const float w = two_column_width(ui.available_width());
    add_space(ui, 8);  // clear of the type header's divider
    if (m->all_sections) {
        caption_row(ui, tr("Section color"));
        section_color_row(app, ui, doc, ids);
        hide_contents_row(app, ui, ids, m->contents_hidden);
    }
    caption_row(ui, tr("Status"));
    {
        // The inner scope ends this row before the next one starts.
        ControlRow row(ui);
        row.next(2 * w + kRowGap);
        dev_status_text(app, ui, doc, ids, 2 * w + kRowGap);
    }
    // The two rows exclude each other, and with neither a change nor a shared note both are left
    // out.
    if (m->any_changed)
        change_resolution_row(app, ui, ids, w);
    else if (m->last_note)
        last_change_row(ui, *m->last_note, w);
    resize_to_fit_row(app, ui, ids, w);
    add_space(ui, 4);
    section_divider(ui);
}

void resolve_change_buttons(Ui& ui, bool can_resolve, std::uint8_t& choice) {
    const WidgetId resolve_id = key_id("dev_resolve_change");
    const float rw = text_button_width(ui, tr("Resolve change"));
    const float cw = text_button_width(ui, tr("Close"));
    // Exactly as wide as both buttons and the gap, so Close can take its right edge from row.x1.
    const Rect row = ui.allocate(rw + kRowGap + cw, kControlHeight);
    const Response resolve = text_button_at(ui, resolve_id, {row.x0, row.y0, row.x0 + rw, row.y1},
                                            tr("Resolve change"), true, can_resolve);
    if (resolve.hovered)
        ui.set_tooltip(resolve_id, tr("Back to Ready for dev: the next change compares with how it is now"));
    // Checked again here, so choice stays untouched when resolving is not allowed, whatever the
    // button reports.
    if (resolve.clicked && can_resolve) choice = 1;
    if (text_button_at(ui, key_id("dev_compare_close"), {row.x0 + rw + kRowGap, row.y0, row.x1, row.y1},
                       tr("Close"), false, true)
            .clicked)
        choice = 2;
}

}  // namespace brendosta::ui
