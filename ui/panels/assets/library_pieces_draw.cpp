/*
 * Draws the library controls for one frame at a time and hands what the user did back to the
 * caller. A menu choice is written to the action the panel keeps, a button sets a flag or returns
 * true, and a field gives back its text, so no command is started here. The cancel buttons for
 * publishing and adding differ: they act on the app's pending commands directly, by command id.
 * The indent lives in the Ui, so code that adds 16 has to take it off again before it returns.
 */
#include "ui/panels/assets/library_pieces_draw.h"

#include <algorithm>

#include <imgui.h>

#include "ui/state/async_commands.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::Rect;
using ui_support::Ui;

void space(Ui& ui) {
    ui.allocate(ui.available_width(), 16);
}

// Looks the id up among the pending commands on each call, so the buttons follow the command's
// real state and need no flag of their own.
bool running(const AppState& app, std::string_view id) {
    return std::any_of(app.pending_commands.begin(), app.pending_commands.end(),
                       [&](const PendingCommand& p) { return p.id == id; });
}

Rect field_rect(Ui& ui) {
    const Rect row = ui.allocate(ui.available_width(), 24);
    // Insets the row by 16 on both sides but keeps it at least 1 wide: a row from 0 to 20 gives 16
    // to 17, not the inverted 16 to 4.
    return {row.x0 + 16, row.y0, std::max(row.x0 + 17, row.x1 - 16), row.y1};
}

}  // namespace

void library_swap_items(Ui& ui, std::span<const LibraryRow> libraries, std::string_view menu_key,
                        LibraryMenuAction& action) {
    const std::vector<SwapEntry> entries = library_swap_entries(libraries, menu_key);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The index goes into the widget id, so two libraries with the same name remain separate
        // items.
        if (menu_item(ui, keyed_number("library_swap_entry", i), entries[i].label)) {
            action = SwapLibraryRequest{std::string(menu_key), entries[i].to};
            ImGui::CloseCurrentPopup();
        }
    }
}

void hide_when_publishing_item(Ui& ui, NodeId component, bool hidden, LibraryMenuAction& action) {
    if (menu_check_item(ui, keyed_number("hide_when_publishing", component), hidden,
                        tr("Hide when publishing"))) {
        // Records the opposite of the flag that was drawn, so the request holds the new state and
        // not a toggle.
        action = HideWhenPublishingRequest{component, !hidden};
        ImGui::CloseCurrentPopup();
    }
}

void publish_description_field(Ui& ui, std::string_view description, std::optional<std::string>& committed) {
    space(ui);
    if (auto text = inline_text_field(ui, key_id("asset_publish_description"), description, field_rect(ui),
                                      tr("Description (optional)"), tr("Description (optional)")))
        committed = std::move(*text);
}

void publish_buttons(AppState& app, Ui& ui, bool on_server, bool published_before, bool can_publish,
                     bool& publish, bool& publish_to_server) {
    space(ui);
    ui.indent(16);
    if (!on_server) {
        if (text_button(ui, key_id("asset_publish"), tr(publish_button_key(published_before)), true,
                        can_publish)
                .clicked)
            publish = true;
    } else if (running(app, "library.publishToServer")) {
        // Leaves out 16 on the right to match the indent on the left; Cancel then ends at the
        // row's right edge.
        const Rect row = ui.allocate(ui.available_width() - 16, 24);
        const auto g = ui.text(tr("Publishing\u2026"), kUiFontSize);
        // Centres the text vertically: a text 14 high in the 24 high row starts 5 below its top.
        ui.painter().galley(g, {row.x0, (row.y0 + row.y1) / 2 - g->height / 2}, ui.tokens()[6]);
        const float w = text_button_width(ui, tr("Cancel"));
        if (text_button_at(ui, key_id("asset_publish_cancel"), {row.x1 - w, row.y0, row.x1, row.y1},
                           tr("Cancel"), false, true)
                .clicked)
            cancel_async_command(app, "library.publishToServer");
    } else if (text_button(ui, key_id("asset_publish_server"), tr("Publish to server"), true, can_publish)
                   .clicked) {
        publish_to_server = true;
    }
    ui.indent(-16);
}

bool add_library_file_button(Ui& ui) {
    space(ui);
    ui.indent(16);
    const bool clicked =
        text_button(ui, key_id("asset_add_file"), tr("Add library file\u2026"), false, true).clicked;
    ui.indent(-16);
    return clicked;
}

std::optional<std::string> library_link_field(Ui& ui) {
    space(ui);
    return inline_text_field(ui, key_id("asset_add_link"), "", field_rect(ui),
                             tr("Paste a team library link (a view link)"),
                             tr("Paste a team library link (a view link)"));
}

void cancel_library_add_button(AppState& app, Ui& ui) {
    space(ui);
    ui.indent(16);
    if (text_button(ui, key_id("asset_add_cancel"), tr("Cancel"), false, true).clicked)
        cancel_async_command(app, "library.add");
    ui.indent(-16);
}

void library_usage_button(Ui& ui, bool collecting, bool& cancel, bool& show) {
    space(ui);
    ui.indent(16);
    // One widget id serves both labels, and the same flag that picks the label picks which output
    // is set.
    if (text_button(ui, key_id("asset_usage"), collecting ? tr("Cancel") : tr("Show usage"), false, true)
            .clicked)
        (collecting ? cancel : show) = true;
    ui.indent(-16);
}

void on_library_added(AppState& app, const json::Json& result) {
    set_status_owned(app, library_added_notice(result));
}

void store_usage_result(ui_support::WidgetMemory& memory, ui_support::WidgetId display,
                        const json::Json& result) {
    memory.set(display, result);
}

}  // namespace brendosta::ui
