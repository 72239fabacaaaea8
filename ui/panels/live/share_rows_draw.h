#pragma once
// The small rows the share popover and the publish windows share: wrapped texts in a theme colour, a
// left-to-right row, a value with its "Copy" button, who hosts a server, the join-code buttons, "Your
// name", the report buttons and the expiry line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui-support/ui.h"
#include "ui/panels/live/share_model.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

ui_support::Colour live_colour(const ui_support::Ui& ui, LiveTextColour c);
// A text wrapped to the width left in the column; the response senses hover (for a tooltip).
ui_support::Response live_text(ui_support::Ui& ui, std::string_view text, ui_support::Colour colour,
                               float size = 11);
void live_space(ui_support::Ui& ui, float points);

// While it lives, the column the share rows and the toolkit's widgets lay out in ends `width` right of the
// layout cursor (never further right than before): windows of the dialog host span the screen.
class LiveColumn {
  public:
    LiveColumn(ui_support::Ui& ui, float width);
    ~LiveColumn();
    LiveColumn(const LiveColumn&) = delete;
    LiveColumn& operator=(const LiveColumn&) = delete;

  private:
    float content_right_ = 0;
    float work_right_ = 0;
};

// Items placed left to right from the layout cursor; `finish` moves the cursor below the tallest.
class LiveRow {
  public:
    explicit LiveRow(ui_support::Ui& ui, float gap = 6);
    ui_support::Rect place(float width, float height);
    float left() const;  // the width left on the row
    void finish();

  private:
    ui_support::Ui& ui_;
    ui_support::Point start_;
    float x_;
    float right_;
    float height_ = 0;
    float gap_;
    bool first_ = true;
};

// A label and its value shortened to the row, then "Copy"; a click copies the whole value.
void copy_value_row(ui_support::Ui& ui, AppState& app, std::string_view label, std::string_view value,
                    std::string_view toast);
// "Hosted by {operator}" · "Terms" (a link to the terms).
void hosting_notes_row(ui_support::Ui& ui, AppState& app, std::string_view operator_name,
                       std::string_view terms);
// The notes row when there is something to say, then the expiry line when the moment is known.
void hosting_block(ui_support::Ui& ui, AppState& app, const std::optional<LiveHostingNotes>& hosting);
void server_expiry_line(ui_support::Ui& ui, ui_support::Colour colour, std::optional<std::uint64_t> expires);
// "Copy code" and "Copy link" under a join code.
void join_code_copy_row(ui_support::Ui& ui, AppState& app, std::string_view code, std::string_view link);
// "Your name" and its field; a committed name runs `pref.userName`.
void your_name_row(ui_support::Ui& ui, AppState& app);
// "Send report" (also Enter in the field) and "Cancel"; false when the form closes.
bool report_buttons_row(ui_support::Ui& ui, AppState& app, const std::string& reason,
                        const ui_support::Response& field);
// A one-line text field `width` wide (its whole text selected when it gains the focus), announced with
// `label`. Enter and Tab leave it; the response tells when it lost the focus this frame.
ui_support::Response live_field(ui_support::Ui& ui, ui_support::WidgetId id, std::string& text, float width,
                                std::string_view hint, std::string_view label);
// A link in the accent colour; true when clicked.
bool live_link(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view text, std::string_view hover);
// The dialog's or the popover's server notes: who hosts it, how long files are kept, the warning.
void server_info_notes(ui_support::Ui& ui, AppState& app, const json::Json& info);

}  // namespace brendosta::ui
