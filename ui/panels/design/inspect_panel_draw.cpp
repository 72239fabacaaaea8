/*
 * Builds the Inspect tab from top to bottom, once a frame. With no selection it shows hints and
 * the list for developers and stops. Otherwise the stored choices are read once and passed down,
 * so that the property rows, playground and code of one frame agree on format, language and unit.
 * Single-layer sections use the first selected layer, while dev status and assets take the whole
 * selection. Controls placed by hand move the ImGui cursor, so each such row puts it back at its
 * lower left before the next section is laid out.
 */
#include "ui/panels/design/inspect_panel.h"

#include <algorithm>
#include <array>

#include <imgui.h>

#include "engine/dev/handoff_lists.h"
#include "engine/dev/layer_code.h"
#include "engine/dev/layer_property_table.h"
#include "model/colour.h"
#include "model/paint.h"
#include "ui/a11y/access_tree.h"
#include "ui/icons/icons.h"
#include "ui/panels/annotations/annotations_draw.h"
#include "ui/panels/design/top_bar_menus.h"
#include "ui/panels/dev/dev_sections_draw.h"
#include "ui/panels/dev/inspect_code.h"
#include "ui/panels/export/export_options.h"
#include "ui/panels/properties/design_menus.h"
#include "ui/panels/properties/design_menus_draw.h"
#include "ui/panels/ui_step.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/swatches.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::FontFamily;
using ui_support::Rect;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

// These keys tie the menus to the panel: each menu is handed its key, and `inspect_choices` reads
// the same keys back.
const WidgetId kColorFormatKey = ui_support::key_id("inspect_color_format");
const WidgetId kLanguageKey = ui_support::key_id("inspect_lang");
const WidgetId kRemKey = ui_support::key_id("inspect_rem");
// The texts of the tab with nothing selected.
const KeptText kInspect{"Inspect"};
const KeptText kSelectHint{"Select a layer to see its properties and code"};
const KeptText kHoverHint{"Hover other layers to measure the distance"};

float centre_y(Rect r) {
    return (r.y0 + r.y1) / 2;
}

void hint(Ui& ui, std::string_view text) {
    // Leaves 16 on each side and never wraps narrower than 10, so a very narrow panel still gives
    // the text a positive width.
    const float width = std::max(ui.available_width() - 32, 10.0f);
    const auto g = ui.text(text, 11, FontFamily::proportional, width);
    const Rect r = ui.allocate(ui.available_width(), g->height + 8);
    ui.painter().galley(g, {r.x0 + 16, r.y0 + 4}, ui.tokens()[6]);
}

// A strip the full width and 32 high whose content is inset 16 left and right and 4 top and bottom.
Rect inset_row(Ui& ui) {
    const Rect r = ui.allocate(ui.available_width(), 32);
    return {r.x0 + 16, r.y0 + 4, r.x1 - 16, r.y1 - 4};
}

// A dropdown placed at `at` with the pop-up below it, the body being one of the inspect menus.
void choice_dropdown(Ui& ui, std::string_view salt, Rect at, std::string_view label, DropdownLeading leading,
                     const std::function<void()>& body) {
    // The dropdown is placed by screen position and not by the layout flow, so the caller must set
    // the cursor again after its last dropdown.
    ImGui::SetCursorScreenPos(ImVec2(at.x0, at.y0));
    const WidgetId id = ui_support::key_id(salt);
    const ui_support::Response r = dropdown_field(ui, id, label, at.width(), leading);
    anchored_popup(ui, id, r.rect, dropdown_popup_width(r.rect.width()), r.clicked, false, [&] {
        body();
        return false;  // the menus close their pop-up themselves
    });
}

// The code shown: the playground's while values are tried there, else the layer's; lengths in rem at a
// root of 16 when asked; none when there is none.
std::optional<std::string> shown_code(AppState& app, Ui& ui, model::NodeId layer,
                                      const InspectChoices& choices, std::optional<std::string> playground) {
    // The layer's code is asked for only without a playground text. A playground text that is
    // present but empty does not fall back to the layer's code: it ends as no code at all.
    std::string code = playground
                           ? std::move(*playground)
                           : inspect_code_text(app, ui.memory(), ui.focused(), layer, choices.language);
    if (code.empty()) return std::nullopt;
    // With a root of 16, a length of 24px corresponds to 1.5rem.
    return choices.rem() ? engine::code_px_to_rem(code, 16) : code;
}

// The assets the whole selection uses; a click on a row exports that layer's, the header's action all.
void assets_section(AppState& app, Ui& ui, const model::Document& doc,
                    std::span<const model::NodeId> selection) {
    const auto& t = ui.tokens();
    const std::vector<engine::AssetEntry> assets = engine::collect_layer_assets(doc, selection);
    section_divider(ui);
    if (assets.empty()) {
        section_header(ui, tr("Assets"), {}, false);
        hint(ui,
             tr("No assets: no export settings, icons or images. Add export settings in the Design tab."));
        return;
    }
    const std::array<HeaderAction, 1> export_all = {HeaderAction{Icon::Export, tr("Export all")}};
    // Collects what to export while the rows are drawn: the header's action adds every asset, a
    // row's click replaces the list with that one layer. The export runs after the loop, once the
    // list has been drawn.
    std::vector<model::NodeId> chosen;
    if (section_header(ui, tr("Assets"), export_all, false))
        for (const engine::AssetEntry& a : assets)
            chosen.push_back(a.id);
    for (const engine::AssetEntry& a : assets) {
        const Rect strip = ui.allocate(ui.available_width(), 26);
        // The id comes from the layer and not from the row's position, so hover and click stay
        // with the same asset when the list changes.
        const WidgetId id = ui_support::keyed_number("inspect_asset", a.id);
        const ui_support::Response resp = ui.interact(id, strip, Sense::click);
        const std::string tip = tr_format("Export {name}", {{"name", a.name}});
        const float c = centre_y(strip);
        if (resp.hovered) {
            ui.set_tooltip(id, tip);
            ui.painter().fill_rect({strip.x0 + 8, strip.y0, strip.x1 - 8, strip.y1}, t[10], 5);
            paint_icon(ui.painter(), {strip.x1 - 28, c - 6, strip.x1 - 16, c + 6}, Icon::Export, t[6],
                       ui.ppp());
        }
        const auto name = ui.text(a.name, 11);
        // The name gets the 76 from 16 to 92, and the settings start at 96. The clip stops a long
        // name from running into them.
        ui.painter().push_clip({strip.x0 + 16, strip.y0, strip.x0 + 92, strip.y1});
        ui.painter().galley(name, {strip.x0 + 16, c - name->height / 2}, t[5]);
        ui.painter().pop_clip();
        std::string settings;
        // The separator goes before every entry but the first, so "PNG" and "SVG" read as "PNG,
        // SVG".
        for (const std::string& e : a.exports)
            settings += (settings.empty() ? "" : ", ") + e;
        const auto sg = ui.text(settings, 11);
        // The last 32 are kept for the export icon shown on hover. In a strip narrower than 128
        // the right edge would fall left of 96, so the maximum makes the clip empty instead of
        // inverted.
        ui.painter().push_clip({strip.x0 + 96, strip.y0, std::max(strip.x1 - 32, strip.x0 + 96), strip.y1});
        ui.painter().galley(sg, {strip.x0 + 96, c - sg->height / 2}, t[6]);
        ui.painter().pop_clip();
        a11y_button(ui, resp, tip);
        if (resp.clicked) chosen = {a.id};
    }
    if (!chosen.empty()) {
        const std::vector<UiStep> steps = export_nodes_steps(doc, chosen, true);
        // A selection that yields no export steps runs nothing.
        if (!steps.empty()) run_ui_steps(app, steps);
    }
    ui.allocate(ui.available_width(), 4);
}

void code_section(AppState& app, Ui& ui, const InspectChoices& choices,
                  const std::optional<std::string>& code) {
    const auto& t = ui.tokens();
    const std::string_view language = engine::code_language_label(choices.language);
    section_divider(ui);
    const std::array<HeaderAction, 1> copy_action = {HeaderAction{Icon::Export, tr("Copy")}};
    // Having any result is enough here because the header holds at most one action. Without code
    // it is given none, so there is nothing to press.
    const bool header_copy =
        section_header(ui, tr("Code"),
                       code ? std::span<const HeaderAction>(copy_action) : std::span<const HeaderAction>{},
                       false)
            .has_value();
    const Rect row = inset_row(ui);
    const float row_y = centre_y(row) - kControlHeight / 2;
    choice_dropdown(ui, "inspect_lang_field", {row.x0, row_y, row.x0 + 120, row_y + kControlHeight}, language,
                    LeadingIcon{Icon::Code}, [&] { code_language_menu(ui, kLanguageKey); });
    // The unit stands 8 to the right of the 120 wide language field, and is left out for languages
    // whose code the unit does not affect.
    if (choices.unit_shown())
        choice_dropdown(ui, "inspect_unit_field",
                        {row.x0 + 128, row_y, row.x0 + 128 + 56, row_y + kControlHeight},
                        choices.rem() ? "rem" : "px", {}, [&] { css_unit_menu(ui, kRemKey); });
    // Undoes the row's inset of 16 and 4, so that what follows starts at the panel's edge below
    // the strip and not beside the last dropdown.
    ImGui::SetCursorScreenPos(ImVec2(row.x0 - 16, row.y1 + 4));
    // The language and unit stay reachable without code, so another language can still be chosen.
    // Everything below may rely on `code` holding a text.
    if (!code) return;
    // The code block: 10 inside on every side, corners 6, the code background.
    const float wrap = std::max(ui.available_width() - 32 - 20, 10.0f);
    const auto g = ui.text(*code, 11, FontFamily::monospace, wrap);
    // The height follows the wrapped text plus 10 above and below, so a narrower panel gives a
    // taller block.
    const Rect area = ui.allocate(ui.available_width(), g->height + 20);
    const Rect block{area.x0 + 16, area.y0, area.x1 - 16, area.y1};
    ui.painter().fill_rect(block, t[12], 6);
    ui.painter().galley(g, {block.x0 + 10, block.y0 + 10}, t[5]);
    ui.allocate(ui.available_width(), 8);
    const Rect copy_row = inset_row(ui);
    const std::string copy_label = tr_format("Copy {value}", {{"value", std::string(language)}});
    ImGui::SetCursorScreenPos(ImVec2(copy_row.x0, copy_row.y0));
    const bool pressed =
        text_button(ui, ui_support::key_id("inspect_copy_code"), copy_label, false, true).clicked;
    ImGui::SetCursorScreenPos(ImVec2(copy_row.x0 - 16, copy_row.y1 + 4));
    // The button and the header's action end in the same copy. It waits until the block is drawn
    // because the button's result is known only then.
    if (pressed || header_copy) {
        // The platform's clipboard function can be unset, and calling an empty one would fail.
        if (app.platform.clipboard_set_text) app.platform.clipboard_set_text(*code);
        set_status_owned(app, tr_format("Copied {value}", {{"value", std::string(language)}}));
    }
}

}  // namespace

InspectChoices inspect_choices(const ui_support::WidgetMemory& memory) {
    InspectChoices c;
    // The stored number is checked against the table's size before the cast, because the panel
    // later uses the format as an index. A value that fails the test leaves the default in place.
    if (auto f = memory.get<std::uint64_t>(kColorFormatKey); f && *f < engine::kColorFormatNames.size())
        c.color_format = static_cast<engine::ColorFormat>(*f);
    if (auto l = memory.get<std::uint64_t>(kLanguageKey); l && *l < engine::kCodeLanguageIds.size())
        c.language = static_cast<engine::CodeLanguage>(*l);
    c.rem_chosen = memory.get<bool>(kRemKey).value_or(false);
    return c;
}

void property_group_view(AppState& app, Ui& ui, const engine::InspectSection& group, float label_column) {
    section_divider(ui);
    const Rect title = ui.allocate(ui.available_width(), 32);
    const auto g = ui.text(tr(group.title), 11, FontFamily::semibold);
    ui.painter().galley(g, {title.x0 + 16, centre_y(title) - g->height / 2}, ui.tokens()[5]);
    // A caller drawing several groups passes a shared width. Zero or less measures this group's
    // rows alone.
    if (label_column <= 0) label_column = copy_rows_label_column(ui, group.rows);
    for (const engine::InspectRow& row : group.rows)
        copy_value_row(app, ui, row, label_column);
    ui.allocate(ui.available_width(), 4);
}

void inspect_panel(AppState& app, Ui& ui) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->document) return;
    // The sections may run commands: the snapshot and the selection stay as this frame began.
    const engine::Snapshot snapshot = tab->document;
    const model::Document& doc = *snapshot;
    const std::vector<model::NodeId> selection = tab->selection;
    if (selection.empty()) {
        section_header(ui, kInspect.get(), {}, false);
        hint(ui, kSelectHint.get());
        hint(ui, kHoverHint.get());
        ready_for_dev_list(app, ui);
        annotation_categories_editor(app, ui);
        plugins_run_menu(app, ui);
        return;
    }
    // Read before any dropdown is drawn, so a choice made in this frame reaches the sections in a
    // later one and not halfway down the panel.
    const InspectChoices choices = inspect_choices(ui.memory());
    const model::NodeId layer = selection.front();
    // The selection can name a layer the document no longer has; the header is then drawn with an
    // empty name.
    const model::Node* node = doc.nodes.find(layer);
    section_header(ui, node ? std::string_view(node->name) : std::string_view(), {}, false);
    dev_status_section(app, ui, doc, selection);
    dev_resources_section(app, ui, doc, layer);

    const Rect format_row = inset_row(ui);
    const auto label = ui.text(tr("Color format"), 11);
    ui.painter().galley(label, {format_row.x0, centre_y(format_row) - label->height / 2}, ui.tokens()[6]);
    const float fy = centre_y(format_row) - kControlHeight / 2;
    choice_dropdown(ui, "inspect_color_format_field",
                    {format_row.x1 - 72, fy, format_row.x1, fy + kControlHeight},
                    kColorFormats[static_cast<std::size_t>(choices.color_format)], {},
                    [&] { color_format_menu(ui, kColorFormatKey); });
    ImGui::SetCursorScreenPos(ImVec2(format_row.x0 - 16, format_row.y1 + 4));

    // One label column for the whole table: its values line up from section to section.
    const std::vector<engine::InspectSection> groups =
        engine::layer_property_rows(doc, layer, choices.color_format);
    float label_column = 0;
    for (const engine::InspectSection& group : groups)
        label_column = std::max(label_column, copy_rows_label_column(ui, group.rows));
    for (const engine::InspectSection& group : groups)
        property_group_view(app, ui, group, label_column);
    assets_section(app, ui, doc, selection);
    annotations_section(app, ui, doc, layer);
    // The playground is drawn before the code section because its text, when there is one, takes
    // the place of the layer's code there.
    std::optional<std::string> playground = component_playground(app, ui, layer, choices.language);
    code_section(app, ui, choices, shown_code(app, ui, layer, choices, std::move(playground)));
    code_connect_section(app, ui, doc, layer, choices.language);
    plugins_run_menu(app, ui);
}

}  // namespace brendosta::ui
