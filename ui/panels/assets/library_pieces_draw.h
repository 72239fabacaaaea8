#pragma once
// The library pieces of the assets panel drawn through the toolkit: the swap menu's entries, the
// hide-when-publishing item, the publish form's description field and buttons, the add-library
// controls, the usage button, and the handlers of the panel's background commands.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "json/value.h"
#include "ui-support/ui.h"
#include "ui/panels/assets/library_pieces.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// Menu bodies: a choice is recorded in `action` and closes the menu.
void library_swap_items(ui_support::Ui& ui, std::span<const LibraryRow> libraries, std::string_view menu_key,
                        LibraryMenuAction& action);
void hide_when_publishing_item(ui_support::Ui& ui, NodeId component, bool hidden, LibraryMenuAction& action);

// A committed text goes to `committed`.
void publish_description_field(ui_support::Ui& ui, std::string_view description,
                               std::optional<std::string>& committed);
// "Publish" / "Publish changes", or on a server "Publish to server", or while that runs "Publishing…"
// with "Cancel" (which forgets the running command).
void publish_buttons(AppState& app, ui_support::Ui& ui, bool on_server, bool published_before,
                     bool can_publish, bool& publish, bool& publish_to_server);
bool add_library_file_button(ui_support::Ui& ui);
std::optional<std::string> library_link_field(ui_support::Ui& ui);
void cancel_library_add_button(AppState& app, ui_support::Ui& ui);
// "Cancel" while usage is collected, else "Show usage".
void library_usage_button(ui_support::Ui& ui, bool collecting, bool& cancel, bool& show);

// Completion handlers of the panel's background commands: the notice goes to the status line; the usage
// answer is kept for the panel under `display`.
void on_library_added(AppState& app, const json::Json& result);
void store_usage_result(ui_support::WidgetMemory& memory, ui_support::WidgetId display,
                        const json::Json& result);

}  // namespace brendosta::ui
