/*
 * Supplies the text, link, field and row pieces that the live-session panels are built from.
 * live_text, live_space and live_link take their room at the layout cursor and move it on, whereas
 * LiveRow hands out rectangles side by side and claims the room only in finish(). A row that isn't
 * finished would be drawn over by what follows. Clicks are handled where they are read, through
 * the hooks in app.platform, which are tested before use, and through calls such as set_status and
 * send_report.
 */
#include "ui/panels/live/share_rows_draw.h"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/a11y/access_tree.h"
#include "ui/panels/live/share_actions.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/panel_controls.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::Colour;
using ui_support::key_id;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Ui;
using ui_support::WidgetId;

Colour live_colour(const Ui& ui, LiveTextColour c) {
    const auto& t = ui.tokens();
    switch (c) {
        case LiveTextColour::primary:
            return t[5];
        case LiveTextColour::secondary:
            return t[6];
        case LiveTextColour::success:
            return t[23];
        case LiveTextColour::danger:
            return t[22];
    }
    // Reached only for a value outside the enumerators; without it the function could end with no
    // result.
    return t[5];
}

// Wraps at the available width but not below 40, so a very narrow column still gets a usable line
// length.
Response live_text(Ui& ui, std::string_view text, Colour colour, float size) {
    const float wrap = std::max(ui.available_width(), 40.0f);
    const auto g = ui.text(text, size, ui_support::FontFamily::proportional, wrap);
    const Rect r = ui.allocate(g->width, g->height);
    ui.painter().galley(g, {r.x0, r.y0}, colour);
    // The id is made from the text, so callers needn't supply one; the same text drawn twice in a
    // frame shares one id, and changed text gets another.
    return ui.interact(ui_support::child_id(key_id("live_text"), text), r, ui_support::Sense::hover, false);
}

void live_space(Ui& ui, float points) {
    (void)ui.allocate(1, points);
}

// Narrows the current ImGui window by pulling in its two right edges until the object is
// destroyed. std::min keeps it from ever widening: from a cursor at 100 with width 200, an edge at
// 400 moves to 300, while one at 260 stays. A negative width counts as 0.
LiveColumn::LiveColumn(Ui& ui, float width) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    content_right_ = w->ContentRegionRect.Max.x;
    work_right_ = w->WorkRect.Max.x;
    const float right = ui.layout_cursor().x + std::max(width, 0.0f);
    w->ContentRegionRect.Max.x = std::min(content_right_, right);
    w->WorkRect.Max.x = std::min(work_right_, right);
}

// Must run while the window of the constructor is still the current one, as it writes to whichever
// is current. Nested columns end in reverse order, so each puts back the edges it found.
LiveColumn::~LiveColumn() {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    w->ContentRegionRect.Max.x = content_right_;
    w->WorkRect.Max.x = work_right_;
}

// Members are initialised in the order of their declaration, so start_ has to be declared ahead of
// x_ and right_, which are computed from it.
LiveRow::LiveRow(Ui& ui, float gap)
    : ui_(ui), start_(ui.layout_cursor()), x_(start_.x), right_(start_.x + ui.available_width()), gap_(gap) {}

// The gap goes before each item except the first: from x 100 with gap 8, widths 40 and 30 give 100
// to 140 and 148 to 178. Nothing is checked against the right edge, so callers size their items
// with left().
Rect LiveRow::place(float width, float height) {
    if (!first_) x_ += gap_;
    first_ = false;
    const Rect r{x_, start_.y, x_ + width, start_.y + height};
    x_ += width;
    height_ = std::max(height_, height);
    return r;
}

// Already takes off the gap that the next place() will add: in a row of 300 with gap 8, an item of
// 40 leaves 252.
float LiveRow::left() const {
    return std::max(0.0f, right_ - x_ - (first_ ? 0 : gap_));
}

void LiveRow::finish() {
    // Widgets drawn inside the row may have moved the cursor, so it goes back to the start before
    // the row is claimed as one block, as high as its tallest item.
    ui_.move_to(start_);
    (void)ui_.allocate(std::max(0.0f, x_ - start_.x), height_);
}

void copy_value_row(Ui& ui, AppState& app, std::string_view label, std::string_view value,
                    std::string_view toast) {
    const auto& t = ui.tokens();
    // The button and the hover area get their ids from the label, so rows drawn in the same frame
    // need different labels.
    const WidgetId id = ui_support::child_id(key_id("live_copy"), label);
    const std::string_view copy = tr("Copy");
    LiveRow row(ui, 8);
    const float button = text_button_width(ui, copy);
    // A row of 300 gives the value 236, and a very narrow one still gives it 40. Only the shown
    // text is elided; tooltip and clipboard get the whole value.
    const float w = std::max(40.0f, row.left() - 64);
    const auto label_g = ui.text(label, kUiFontSize);
    const std::string shown = elide_text_to_width(ui, value, kUiFontSize, w);
    const auto value_g = ui.text(shown, 10.5f);
    const float h = label_g->height + 2 + value_g->height;
    const Rect box = row.place(w, std::max(h, kControlHeight));
    ui.painter().galley(label_g, {box.x0, box.y0}, t[6]);
    ui.painter().galley(value_g, {box.x0, box.y0 + label_g->height + 2}, t[5]);
    const Response hover =
        ui.interact(ui_support::child_id(id, "value"), box, ui_support::Sense::hover, false);
    if (hover.hovered && shown != value) ui.set_tooltip(hover.id, value);
    const Rect b = row.place(button, kControlHeight);
    // Centres the button on the text block: if the block were 30 high and the button 24, it would
    // run from 3 to 27.
    const Rect centred{b.x0, box.y0 + (box.height() - kControlHeight) / 2, b.x1,
                       box.y0 + (box.height() + kControlHeight) / 2};
    const Response r = text_button_at(ui, ui_support::child_id(id, "copy"), centred, copy, false, true);
    name_by_tooltip(ui, r.id, r, copy_hover_text(label));
    if (r.clicked) {
        if (app.platform.clipboard_set_text) app.platform.clipboard_set_text(value);
        set_status(app, toast);
    }
    row.finish();
    live_space(ui, 4);
}

Response live_field(Ui& ui, WidgetId id, std::string& text, float width, std::string_view hint,
                    std::string_view label) {
    // Focus and keys are read before search_box runs, so that a loss of focus during this frame
    // can be told from a field that never had it.
    const bool had = ui.focused() == id;
    const bool leave = had && (ui.any_key_pressed("Enter") || ui.any_key_pressed("Tab"));
    Response r = search_box(ui, id, text, width, hint);
    if (leave) ui.surrender_focus(id);
    // Set by hand from before and after, so it covers Enter, Tab and focus that went elsewhere.
    // Callers add their own Enter test to tell a submit from the rest.
    r.lost_focus = had && ui.focused() != id;
    r.has_focus = ui.focused() == id;
    a11y_text_input(ui, r, label, text);
    return r;
}

bool live_link(Ui& ui, WidgetId id, std::string_view text, std::string_view hover) {
    const auto& t = ui.tokens();
    const auto g = ui.text(text, kUiFontSize);
    const Rect r = ui.allocate(g->width, g->height);
    const Response resp = ui.interact(id, r, ui_support::Sense::click);
    ui.painter().galley(g, {r.x0, r.y0}, t[17]);
    if (resp.hovered) {
        // The underline lies in the lowest point of the text's own rectangle, so hovering shifts
        // nothing.
        ui.painter().fill_rect({r.x0, r.y1 - 1, r.x1, r.y1}, t[17], 0);
        ui.set_cursor(ui_support::CursorKind::pointing_hand);
        if (!hover.empty()) ui.set_tooltip(id, hover);
    }
    a11y_link(ui, resp, text);
    return resp.clicked;
}

// Either part may be empty, and the dot is drawn only between two that are present. Both callers
// skip the row when neither is.
void hosting_notes_row(Ui& ui, AppState& app, std::string_view operator_name, std::string_view terms) {
    const auto& t = ui.tokens();
    LiveRow row(ui, 4);
    if (!operator_name.empty()) {
        const auto g = ui.text(tr_format("Hosted by {operator}", {{"operator", std::string(operator_name)}}),
                               kUiFontSize);
        // A name wider than the row is clipped at the row's edge instead of painting past it.
        const Rect r = row.place(std::min(g->width, row.left()), g->height);
        ui.painter().push_clip(r);
        ui.painter().galley(g, {r.x0, r.y0}, t[6]);
        ui.painter().pop_clip();
    }
    if (!terms.empty()) {
        if (!operator_name.empty()) {
            const auto dot = ui.text("·", kUiFontSize);
            const Rect r = row.place(dot->width, dot->height);
            ui.painter().galley(dot, {r.x0, r.y0}, t[6]);
        }
        const std::string_view label = tr("Terms");
        const auto g = ui.text(label, kUiFontSize);
        const Rect r = row.place(g->width, g->height);
        const WidgetId id = key_id("live_terms");
        const Response resp = ui.interact(id, r, ui_support::Sense::click);
        ui.painter().galley(g, {r.x0, r.y0}, t[17]);
        if (resp.hovered) {
            ui.painter().fill_rect({r.x0, r.y1 - 1, r.x1, r.y1}, t[17], 0);
            ui.set_cursor(ui_support::CursorKind::pointing_hand);
            // The tooltip shows the very address that a click opens.
            ui.set_tooltip(id, terms);
        }
        a11y_link(ui, resp, label);
        if (resp.clicked && app.platform.open_url) app.platform.open_url(terms);
    }
    row.finish();
}

void server_expiry_line(Ui& ui, Colour colour, std::optional<std::uint64_t> expires) {
    if (!expires) return;
    // Capped before the cast, since a value above INT64_MAX would otherwise turn negative.
    live_text(ui, server_expiry_text(static_cast<std::int64_t>(std::min<std::uint64_t>(*expires, INT64_MAX))),
              colour);
}

// Draws nothing without notes, so the panels call it without a test of their own.
void hosting_block(Ui& ui, AppState& app, const std::optional<LiveHostingNotes>& hosting) {
    if (!hosting) return;
    if (!hosting->operator_name.empty() || !hosting->terms.empty())
        hosting_notes_row(ui, app, hosting->operator_name, hosting->terms);
    server_expiry_line(ui, ui.tokens()[6], hosting->expires);
}

void join_code_copy_row(Ui& ui, AppState& app, std::string_view code, std::string_view link) {
    LiveRow row(ui, 8);
    const std::string_view copy_code = tr("Copy code"), copy_link = tr("Copy link");
    const Response a =
        text_button_at(ui, key_id("live_copy_code"),
                       row.place(text_button_width(ui, copy_code), kControlHeight), copy_code, true, true);
    const Response b =
        text_button_at(ui, key_id("live_copy_link"),
                       row.place(text_button_width(ui, copy_link), kControlHeight), copy_link, false, true);
    name_by_tooltip(ui, b.id, b, tr("An invite link that opens Pelto and joins"));
    row.finish();
    // Runs after row.finish(), once both buttons are laid out, and puts the given text on the
    // clipboard with its own message.
    const auto put = [&](std::string_view text, std::string_view toast) {
        if (app.platform.clipboard_set_text) app.platform.clipboard_set_text(text);
        set_status(app, toast);
    };
    if (a.clicked) put(code, tr("Join code copied"));
    if (b.clicked) put(link, tr("Invite link copied"));
}

void your_name_row(Ui& ui, AppState& app) {
    const auto& t = ui.tokens();
    LiveRow row(ui, 8);
    const auto g = ui.text(tr("Your name"), kUiFontSize);
    const Rect label = row.place(g->width, 24);
    ui.painter().galley(g, {label.x0, label.y0 + (24 - g->height) / 2}, t[5]);
    // Keeps the field between 60 and 160: 300 left gives 160, 100 gives 100 and 30 gives 60.
    const Rect field = row.place(std::min(160.0f, std::max(60.0f, row.left())), 24);
    row.finish();
    // The field gets the stored name to show; a new one is saved through set_user_name and not
    // written to the preferences here.
    if (auto name = inline_text_field(ui, key_id("live_name"), app.session.prefs.user_name, field,
                                      tr("Your name"), tr("Your name")))
        set_user_name(app, *name);
}

// Returns whether the form stays open; on false the caller drops the draft.
bool report_buttons_row(Ui& ui, AppState& app, const std::string& reason, const Response& field) {
    const bool usable = usable_join_code(reason).has_value();
    LiveRow row(ui, 8);
    const std::string_view send = tr("Send report"), cancel = tr("Cancel");
    const Response s =
        text_button_at(ui, key_id("live_report_send"), row.place(text_button_width(ui, send), kControlHeight),
                       send, true, usable);
    const Response c =
        text_button_at(ui, key_id("live_report_cancel"),
                       row.place(text_button_width(ui, cancel), kControlHeight), cancel, false, true);
    row.finish();
    // Cancel is checked first, so it wins over an Enter in the same frame.
    if (c.clicked) return false;
    const bool enter = field.lost_focus && ui.any_key_pressed("Enter");
    // When send_report returns false the form stays open with its text, so nothing typed is lost.
    if ((s.clicked || enter) && usable) return !send_report(app, reason);
    return true;
}

void server_info_notes(Ui& ui, AppState& app, const json::Json& info) {
    // The answer comes from a server, so its shape is checked: no object, a missing key or a value
    // that isn't a string all give empty text, which counts as not stated.
    const auto text_of = [&](const char* key) {
        if (!info.is_object()) return std::string();
        auto it = info.find(key);
        return it != info.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string op = text_of("operator"), terms = text_of("terms");
    if (!op.empty() || !terms.empty()) hosting_notes_row(ui, app, op, terms);
    if (info.is_object())
        if (auto it = info.find("idleDays"); it != info.end() && it->is_number()) {
            // An unsigned 0 is raised to 1, and 30 stays 30. Negative and fractional numbers go
            // through idle_days_count instead, as reading them as unsigned would distort them.
            const std::uint64_t n = it->is_number_unsigned()
                                        ? std::max<std::uint64_t>(it->get<std::uint64_t>(), 1)
                                        : idle_days_count(it->get<double>());
            live_text(ui,
                      tr_plural("Files nobody opens for {n} day are deleted.",
                                "Files nobody opens for {n} days are deleted.", n),
                      ui.tokens()[6]);
        }
    // Shown whatever the answer holds, even if it names no operator, terms or days.
    live_text(ui, tr("Files aren't end-to-end encrypted: the server's operator can read them."),
              ui.tokens()[6]);
}

}  // namespace brendosta::ui
