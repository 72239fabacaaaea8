/*
 * Draws the banners that float over the canvas, and the review side panel of a branch. Each card
 * is an ImGui window of its own: banner_card opens it and redirects the painter, the content
 * functions place items from left to right through a BannerRow, and banner_card_done restores the
 * painter and closes the window. The width measured in one frame is remembered under the banner's
 * id and sizes the card in the next. canvas_banners chooses what to show and runs the commands
 * behind the buttons.
 */
#include "ui/panels/versions/banner_draw.h"

#include <chrono>

#include <imgui.h>

#include "ui-support/draw_list_painter.h"
#include "ui/files/recent_files.h"
#include "ui/panels/versions/branch_review_draw.h"
#include "ui/panels/versions/version_list.h"
#include "ui/state/app_state.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::Colour;
using ui_support::FontFamily;
using ui_support::Rect;
using ui_support::Ui;
using ui_support::WidgetId;

namespace {

// Height of the content line; banner_card adds 16 to it, so a card is 40 high.
constexpr float kRowHeight = 24;
// Added before each item except the first, so a row neither starts nor ends with a gap.
constexpr float kGap = 8;

std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Moves the pen without adding a gap or ending the "first item" state; the item methods take care
// of both.
void BannerRow::advance(float width) {
    x_ += width;
}

// The icon is 14 wide, but the pen moves 12, because the next item adds its gap of 8. From x = 0
// the icon covers 0 to 14 and the next item starts at 20.
void BannerRow::icon(Icon icon, Colour colour) {
    if (!first_) x_ += kGap;
    first_ = false;
    const float cy = centre();
    paint_icon(ui_.painter(), {x_, cy - 7, x_ + 14, cy + 7}, icon, colour, ui_.ppp());
    // The icon takes 20 with its own gap after it.
    x_ += 20 - kGap;
}

// The text has to be laid out before it can be painted, as its height centres it on the row and
// its width moves the pen.
void BannerRow::label(std::string_view text, float size, FontFamily family, Colour colour) {
    if (!first_) x_ += kGap;
    first_ = false;
    const auto g = ui_.text(text, size, family);
    ui_.painter().galley(g, {x_, centre() - g->height / 2}, colour);
    advance(g->width);
}

// A disabled button still takes its place in the row, but its clicks are never reported.
bool BannerRow::button(WidgetId id, std::string_view text, bool primary, bool enabled) {
    if (!first_) x_ += kGap;
    first_ = false;
    const float w = text_button_width(ui_, text);
    const Rect r{x_, centre() - kControlHeight / 2, x_ + w, centre() + kControlHeight / 2};
    advance(w);
    return text_button_at(ui_, id, r, text, primary, enabled).clicked && enabled;
}

// The widget id is made from the tooltip, so two icon buttons with the same tooltip need different
// texts to stay apart.
bool BannerRow::icon_button(Icon icon, std::string_view tooltip) {
    if (!first_) x_ += kGap;
    first_ = false;
    const Rect r{x_, centre() - 12, x_ + 24, centre() + 12};
    advance(24);
    // The ui:: prefix is needed: inside the class the plain name would find this method and not
    // the free function.
    return ui::icon_button(ui_, ui_support::keyed_pair("icon_button", tooltip), r, icon, tooltip);
}

// Must be paired with banner_card_done using the same id. With a canvas from 0 to 1000, an offset
// of 12 and no stored width, the card spans 380 to 620 across and 12 to 52 down.
BannerWindow banner_card(Ui& ui, WidgetId id, Rect canvas, float top_offset) {
    const float width = ui.memory().get<float>(id).value_or(240.0f);
    const float cx = (canvas.x0 + canvas.x1) / 2;
    const Rect card{cx - width / 2, canvas.y0 + top_offset, cx + width / 2,
                    canvas.y0 + top_offset + kRowHeight + 16};
    BannerWindow w{card, nullptr};
    // A window of its own over the canvas, the shadow room around the card.
    ImGui::SetNextWindowPos(ImVec2(card.x0 - 4, card.y0 - 4));
    // Together with the position 4 up and left of the card, this leaves 4 at the left, right and
    // top and 6 below, where the shadow sits 2 lower.
    ImGui::SetNextWindowSize(ImVec2(card.width() + 8, card.height() + 10));
    // Both style variables stay pushed until banner_card_done, which pops exactly two.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    const std::string name = "banner_" + std::to_string(id);
    // ImGui needs a matching End whatever Begin returns, so the result is not used. The flags keep
    // the window from being moved, drawing its own background or taking focus when it appears.
    ImGui::Begin(name.c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoFocusOnAppearing);
    // The painter would otherwise keep drawing into the outer list. The list it had is kept in the
    // returned BannerWindow; another kind of painter leaves outer null.
    if (auto* p = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter()))
        w.outer = p->swap_list(ImGui::GetWindowDrawList());
    const auto& t = ui.tokens();
    ui.painter().fill_rect({card.x0, card.y0 + 2, card.x1, card.y1 + 2}, {0, 0, 0, 24}, 8);
    ui.painter().fill_rect(card, t[1], 8);
    ui.painter().stroke_rect(card, t[4], 8, 1);
    // Clicks on the card stay off the canvas below it.
    ui.interact(ui_support::child_id(id, "card"), card, ui_support::Sense::hover, false);
    return w;
}

void banner_card_done(Ui& ui, WidgetId id, float width, const BannerWindow& window) {
    // The outer list goes back before the window ends, so later drawing does not land in the
    // banner's list.
    if (auto* p = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter()); p && window.outer)
        p->swap_list(static_cast<ImDrawList*>(window.outer));
    ImGui::End();
    ImGui::PopStyleVar(2);
    const float was = ui.memory().get<float>(id).value_or(0);
    // Changes of up to half a pixel are ignored, so the card does not shift over rounding. A first
    // measured width of 312 is stored and replaces the default of 240 in the next frame.
    if (std::abs(was - width) > 0.5f) ui.memory().set(id, width);
}

// Both buttons are drawn before either result is looked at, so a click on one does not drop the
// other from that frame. Restore wins if both report a click.
VersionBannerResult version_banner_content(BannerRow& row, const VersionBannerInputs& in, Colour text,
                                           Colour secondary, Colour icon) {
    row.icon(Icon::Clock, icon);
    row.label(version_banner_title(in.name), 11, FontFamily::semibold, text);
    row.label(recent_age_text(in.now, static_cast<std::int64_t>(in.time)), 11, FontFamily::proportional,
              secondary);
    row.space(4);
    const bool back =
        row.button(ui_support::key_id("version_banner_back"), tr("Back to current"), false, true);
    const bool restore =
        row.button(ui_support::key_id("version_banner_restore"), tr("Restore this version"), true, true);
    if (restore) return VersionBannerResult::restore;
    if (back) return VersionBannerResult::back_to_current;
    return VersionBannerResult::none;
}

// An inactive branch changes the detail text and disables the button, so the result is then false.
bool branch_banner_content(BannerRow& row, const BranchBannerInputs& in, Colour title, Colour detail) {
    row.label("\u201c" + in.branch + "\u201d", 11, FontFamily::semibold, title);
    row.label(branch_banner_detail(in.file, in.active), 11, FontFamily::proportional, detail);
    row.space(4);
    return row.button(ui_support::key_id("branch_banner_review"), tr("Review and merge"), true, in.active);
}

bool spotlight_banner_content(BannerRow& row, std::string_view message, std::string_view button,
                              Colour colour) {
    row.label(message, 11, FontFamily::proportional, colour);
    return row.button(ui_support::key_id("live_spotlight_button"), button, true, true);
}

// Shown in place of the change lists when there is an error. The message wraps 16 in from each
// side, at no less than 40 wide.
void branch_review_side(Ui& ui, std::string_view error) {
    const float width = std::max(ui.available_width() - 32, 40.0f);
    const auto g = ui.text(tr_format("This branch can't be reviewed: {e}", {{"e", std::string(error)}}), 11,
                           FontFamily::proportional, width);
    const Rect r = ui.allocate(ui.available_width(), g->height + 12);
    ui.painter().galley(g, {r.x0 + 16, r.y0 + 6}, ui.tokens()[22]);
}

// The caller's action is replaced only when the lists report one this frame, so an action it
// already holds survives.
void branch_review_side(Ui& ui, const BranchReviewReport& report, const BranchReviewState& state,
                        std::optional<engine::NodeId>& hovered, std::optional<ReviewAction>& action) {
    std::optional<ReviewAction> listed;
    review_change_lists(ui, report, state, hovered, listed);
    if (listed) action = std::move(listed);
}

// Draws at most one banner from the switch, and below it the spotlight banner if there is one.
void canvas_banners(AppState& app, Ui& ui, Rect canvas,
                    const std::function<void(AppState&, Ui&, Rect)>& focus_bar) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return;
    const auto& t = ui.tokens();
    bool shown = false;
    switch (canvas_banner_kind(app)) {
        case CanvasBanner::focus_bar:
            // Drawn by the dev-mode views when they slot their bar in.
            if (focus_bar) focus_bar(app, ui, canvas);
            // Counts as shown only when a callback drew something; otherwise the spotlight keeps
            // the top place.
            shown = static_cast<bool>(focus_bar);
            break;
        case CanvasBanner::version: {
            // Copied because the commands run below may end the preview, while its name is still
            // needed for the status text.
            const engine::VersionPreview preview = *tab->preview;
            VersionBannerInputs in{preview.name, 0, unix_now()};
            // The time comes from the saved version with the previewed id and stays 0 if the list
            // has none.
            for (const engine::SavedVersion& v : tab->versions)
                if (v.id == preview.version) in.time = v.time;
            const VersionBannerResult r =
                banner_row(ui, ui_support::key_id("version_banner"), canvas,
                           [&](BannerRow& row) { return version_banner_content(row, in, t[5], t[6], t[8]); });
            // Steps that are not commands are skipped. The status is set only after a command has
            // succeeded, and only for a restore, not for going back to the current version.
            for (const UiStep& step : version_banner_steps(r, preview.version))
                if (const auto* c = std::get_if<Command>(&step);
                    c && run_ui_command(app, c->id, c->params) && r == VersionBannerResult::restore)
                    set_status_owned(app, restored_status(preview.name));
            shown = true;
            break;
        }
        case CanvasBanner::branch:
            branch_banner(app, ui, canvas);
            shown = true;
            break;
        case CanvasBanner::none:
            break;
    }
    // Not part of the switch, so it can appear together with another banner. The offset of 64
    // instead of 12 moves it down by 52, more than the card height of 40.
    if (const std::optional<SpotlightBanner> s = spotlight_banner(app)) {
        const bool clicked = banner_row(
            ui, ui_support::key_id("live_spotlight"), canvas,
            [&](BannerRow& row) { return spotlight_banner_content(row, s->message, s->button, t[5]); },
            shown ? 64.0f : 12.0f);
        if (clicked) run_ui_command(app, s->command.id, s->command.params);
    }
}

}  // namespace brendosta::ui
