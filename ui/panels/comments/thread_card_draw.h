#pragma once
// The comments interface's floating cards drawn through the toolkit: the comment text box with its
// mention suggestions, the thread card beside an open thread's pin, the new-comment card, and the
// per-frame overlay pass that chooses between them.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui-support/ui.h"
#include "ui/panels/comments/comment_overlays.h"
#include "ui/panels/comments/comment_pins.h"
#include "ui/panels/comments/thread_card.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// The text box of replies, edits and new comments; true when its text is submitted this frame.
bool comment_text_box(ui_support::Ui& ui, ui_support::WidgetId box, std::string& text, std::string_view hint,
                      std::span<const std::string> people, std::string_view user, MentionState& mentions,
                      float width);

// The open thread's card at a pin's anchor corner inside `area`; carries its action out.
void comment_thread_popup(AppState& app, ui_support::Ui& ui, std::uint64_t thread, float px, float py,
                          ui_support::Rect area);

// The arrow keys step through the panel's list while the Comment tool is active.
void comment_arrow_keys(AppState& app, ui_support::Ui& ui);

// Once per frame after the pins: Escape, then the new-comment card or the open thread's card.
void comment_overlays(AppState& app, ui_support::Ui& ui);

// The pins of the Present view over the presented frame (never clustered, never dragged), and the card
// of the open one against the window; the view calls it every frame while its comments toggle is on and
// present_comments_off while it is off.
void present_comment_pins_view(AppState& app, ui_support::Ui& ui, model::NodeId frame,
                               const PresentPlacement& at);

}  // namespace brendosta::ui
