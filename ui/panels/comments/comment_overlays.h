#pragma once
// What the comments interface does on the canvas besides the pins, as actions on the application state:
// Escape, marking an opened thread read, the new-comment draft's submission, the pins of the Present
// view, and stepping through the panel's list with the arrow keys. The drawing lives in
// comment_overlays_draw.

#include <cstdint>
#include <optional>
#include <vector>

#include "geom/geom.h"
#include "json/value.h"
#include "ui-support/widget_memory.h"
#include "ui/panels/comments/comment_pins.h"

namespace brendosta::ui {

struct AppState;

// ---- Escape

// Whether Escape is the comments interface's this frame: a thread or draft shows and no suggestion list
// is open (the list takes it then).
bool comment_escape_applies(const AppState& app);
// A plain Escape press: cancels a message edit first, else closes the thread and drops the draft.
// Answers true when it closed.
bool comment_escape(AppState& app);

// ---- The thread card

// Marks the open thread read for the user when it tracks readers without them, unless the tab shows an
// earlier version. Answers whether the command ran.
bool mark_open_thread_read(AppState& app, const model::Comment& thread);
// Drops a message edit that belongs to another thread or names a message the thread lacks.
void drop_stale_edit(AppState& app, const model::Comment& thread);

// ---- The new-comment draft

// The draft point on the screen; the screen origin without a tab.
geom::Point draft_screen_point(const AppState& app);
// Enter or Post in the draft's box: adds the thread and opens it; the draft is dropped either way.
// Does nothing (answers false) for a text of white space.
bool submit_comment_draft(AppState& app);

// ---- Presentation

// Where the presented frame is drawn: its top-left corner on the screen and its scale, and the screen
// area it shows in.
struct PresentPlacement {
    float origin_x = 0, origin_y = 0;
    double scale = 1;
    float left = 0, top = 0, right = 0, bottom = 0;  // the visible rectangle
};
// The presented frame's threads (and the open one when it belongs to the frame), oldest activity first,
// at their screen points inside the visible rectangle; never clustered.
std::vector<PinInfo> present_comment_pins(const AppState& app, model::NodeId frame,
                                          const PresentPlacement& at);
// A click on a pin of the Present view: opens its thread, or closes it when it is the open one.
void present_pin_clicked(AppState& app, std::uint64_t thread);
// After the pins of a frame: an open thread without a pin among them closes; with none open, the draft
// and edit are dropped. Answers the pin to show the card beside.
std::optional<PinInfo> present_card_pin(AppState& app, const std::vector<PinInfo>& pins);
// The Present view's comments toggle went off (or stays off): the open card closes.
void present_comments_off(AppState& app);

// ---- Keyboard stepping

// Whether the arrows step this frame: the Comment tool, no draft, no edit, no suggestions, and no text
// field focused other than the open thread's empty reply box (`focused_text_field`).
bool comment_arrows_apply(const AppState& app, std::optional<ui_support::WidgetId> focused_text_field);
// One step through the panel's list (+1 next, −1 previous) through the runner; opens the thread, asks
// the panel to scroll to it and the reply box for the focus. The command's answer, none on failure.
std::optional<json::Json> run_comment_next(AppState& app, int dir);

}  // namespace brendosta::ui
