#pragma once
// Closing documents, windows and the application without losing work. One close flow at a time walks
// the documents with unsaved changes one by one and asks "Do you want to save the changes to {name}?";
// Save waits for the save before going on, Cancel stops everything, and only when every document is
// dealt with does the end action run (nothing more, close the window, or quit). Documents in a live
// session are never asked about: their changes live in the session.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui-support/ui.h"
#include "ui/dialogs/unsaved_changes.h"
#include "ui/state/close_flow.h"

namespace brendosta::ui {

struct AppState;

// Tabs in tab order with unsaved changes and no live session (branch tabs close without asking).
std::vector<std::uint64_t> unsaved_document_ids(const AppState& app);
// Starters; each acts only on an idle flow, except a quit, which replaces any flow but a quit.
// The tab asked to close by `file.close` ("dialog.unsaved"); false when the index names no tab.
bool start_tab_close(AppState& app, std::size_t index);
void request_close_window(AppState& app);
// The active tab first, then the others in tab order.
void request_quit(AppState& app);

void advance_close_flow(AppState& app);
void apply_unsaved_choice(AppState& app, UnsavedChoice choice);
void check_close_after_save(AppState& app);

// Closes the document's tab without asking, dropping a presentation whose document went.
void close_tab_of_window(AppState& app, std::uint64_t document);

}  // namespace brendosta::ui
