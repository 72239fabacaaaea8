/*
 * Draws the branch review window and the branch banner anew on each frame. The window takes the
 * review out of the app, brings it up to date with the session, then draws the frame comparison on
 * the left, the change lists on the right and the footer below. Drawing only records what the user
 * did: a click becomes one pending action, carried out once the state is back in the app. The
 * hovered row is stored last, so the comparison gets it one frame later. The banner works only
 * while no review is open, and a click on it starts one.
 */
#include "ui/panels/versions/branch_review_draw.h"

#include <algorithm>
#include <memory>

#include <imgui.h>

#include "base/gcc_warnings.h"
#include "ui/a11y/access_tree.h"
#include "ui/canvas/canvas_overlay.h"
#include "ui/icons/icons.h"
#include "ui/panels/dev/dev_compare_draw.h"
#include "ui/panels/versions/banner_draw.h"
#include "ui/state/app_state.h"
#include "ui/widgets/child_painting_draw.h"
#include "ui/widgets/dialog_window.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::Colour;
using ui_support::FontFamily;
using ui_support::Point;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

namespace {

constexpr float kListWidth = 330;
constexpr float kHeaderHeight = kCompareHeaderHeight;
constexpr float kFooterHeight = 49;

// `x` is the left edge and `cy` the vertical centre: a 14 high text at cy 100 starts at y 93.
void text_at(Ui& ui, std::string_view text, float x, float cy, Colour c, float size = 11,
             FontFamily family = FontFamily::proportional) {
    const auto g = ui.text(text, size, family);
    ui.painter().galley(g, {x, cy - g->height / 2}, c);
}

// Takes screen coordinates, so the child window or allocation that follows starts there, wherever
// the previous one left the cursor.
void move_to(float x, float y) {
    ImGui::SetCursorScreenPos(ImVec2(x, y));
}

}  // namespace

// ---- The review's lists

void review_section_header(Ui& ui, std::string_view title, std::size_t count) {
    const Rect r = ui.allocate(ui.available_width(), 32);
    text_at(ui, review_section_title(title, count), r.x0 + 16, (r.y0 + r.y1) / 2, ui.tokens()[5], 11,
            FontFamily::semibold);
}

// Stores nothing itself: the caller turns a click into a set_resolution action. Only the rounded
// box around the text reacts, not the whole row. With row.x0 at 0 and a text 100 wide, the box
// runs from 28 to 144.
bool conflict_choice_button(Ui& ui, WidgetId id, std::string_view label, std::string_view value,
                            bool chosen) {
    const auto& t = ui.tokens();
    const Rect row = ui.allocate(ui.available_width(), 24);
    // Label and value share the 200 limit, so a long value keeps the box within 28 + 200 + 16 =
    // 244, inside the 330 wide list.
    const std::string text = elide_text_to_width(ui, std::string(label) + ": " + std::string(value), 11, 200);
    const auto g = ui.text(text, 11);
    const Rect r{row.x0 + 28, row.y0 + 2, row.x0 + 28 + g->width + 16, row.y1 - 2};
    const Response resp = ui.interact(id, r, Sense::click);
    // The chosen look comes before the hover look, so a chosen button doesn't change under the
    // pointer.
    if (chosen)
        ui.painter().fill_rect(r, t[18], 4);
    else if (resp.hovered)
        ui.painter().fill_rect(r, t[10], 4);
    if (chosen) ui.painter().stroke_rect(r, kFocusColour, 4, 1);
    ui.painter().galley(g, {r.x0 + 8, (r.y0 + r.y1 - g->height) / 2}, chosen ? t[17] : t[5]);
    return resp.clicked;
}

// g++ 12: members of an engaged optional taken for unset where it is inlined.
PELTO_GCC12_QUIET_UNSET
void review_change_lists(Ui& ui, const BranchReviewReport& report, const BranchReviewState& state,
                         std::optional<engine::NodeId>& hovered, std::optional<ReviewAction>& action) {
    // The state is const here, so the report and the choices can't change under the loops. Clicks
    // and hovering leave only through the two reference parameters, which stay untouched when
    // nothing happens.
    const auto& t = ui.tokens();
    // With no conflicts the section disappears together with its divider, while the two sides
    // below keep their headers and say "None."
    if (!report.conflicts.empty()) {
        review_section_header(ui, tr("Conflicts"), report.conflicts.size());
        for (const ReviewConflict& c : report.conflicts) {
            // The id comes from the conflict's key rather than its position, so it stays the same
            // when other conflicts come or go.
            const WidgetId id = ui_support::keyed_pair("review_conflict", c.key);
            // Both optionals must be set: comparing them directly would mark a conflict without a
            // layer as selected whenever nothing is selected.
            const bool selected = c.layer && state.selection && *c.layer == *state.selection;
            const Response resp = change_row(ui, id, ReviewChange::changed, {}, conflict_row_label(c), 0,
                                             selected, tr("Changed on both sides: keep one"));
            if (resp.hovered && c.layer) hovered = c.layer;
            if (resp.clicked && c.layer)
                action = ReviewAction{ReviewAction::Kind::select_layer, *c.layer, {}, {}};
            // A conflict without an entry gives no current choice, so neither button is shown as
            // chosen until the user picks one.
            const auto it = state.resolutions.find(c.key);
            const std::optional<ConflictChoice> current =
                it == state.resolutions.end() ? std::nullopt : std::optional(it->second);
            if (conflict_choice_button(ui, ui_support::child_id(id, "branch"), tr("Branch"), c.branch_value,
                                       current == ConflictChoice::branch))
                action = ReviewAction{ReviewAction::Kind::set_resolution, 0, c.key, ConflictChoice::branch};
            if (conflict_choice_button(ui, ui_support::child_id(id, "main"), tr("Main"), c.main_value,
                                       current == ConflictChoice::main))
                action = ReviewAction{ReviewAction::Kind::set_resolution, 0, c.key, ConflictChoice::main};
            ui.allocate(ui.available_width(), 6);
        }
        section_divider(ui);
    }
    const std::pair<std::string_view, const ReviewSide*> sides[] = {
        {tr("Changes on the branch"), &report.branch}, {tr("Changes on main"), &report.main}};
    for (const auto& [title, side] : sides) {
        // Counts the whole side, not the rows drawn: 2500 layers and 3 document changes give 2503,
        // although 2000 layer rows are listed.
        review_section_header(ui, title, side->layers.size() + side->document.size());
        if (side->layers.empty() && side->document.empty()) {
            const Rect r = ui.allocate(ui.available_width(), 22);
            text_at(ui, tr("None."), r.x0 + 16, (r.y0 + r.y1) / 2, t[6]);
        }
        const std::size_t n = review_listed_layers(*side);
        for (std::size_t i = 0; i < n; ++i) {
            const ReviewLayerChange& l = side->layers[i];
            // The section title is part of the id because the same layer can appear on both sides,
            // and its two rows must not share one id.
            const WidgetId id =
                ui_support::child_id(ui_support::keyed_pair("review_layer", title), std::to_string(l.id));
            const bool selected = state.selection && *state.selection == l.id;
            // An empty response counts as neither hovered nor clicked.
            const std::optional<Response> resp =
                layer_change_entry(ui, id, l, selected, tr("Show this layer"));
            if (resp && resp->hovered) hovered = l.id;
            if (resp && resp->clicked) action = ReviewAction{ReviewAction::Kind::select_layer, l.id, {}, {}};
        }
        for (std::size_t i = 0; i < side->document.size(); ++i) {
            const ReviewDocumentChange& d = side->document[i];
            // Document changes are keyed by their position. Their response is dropped, so they
            // can't be selected or set the hovered layer.
            const WidgetId id =
                ui_support::child_id(ui_support::keyed_pair("review_doc", title), std::to_string(i));
            change_row(ui, id, d.change, {}, d.label, 0, false, d.label);
        }
        if (review_side_truncated(*side)) {
            const Rect r = ui.allocate(ui.available_width(), 22);
            text_at(ui, tr("Only the first changed layers are listed."), r.x0 + 16, (r.y0 + r.y1) / 2, t[6]);
        }
        ui.allocate(ui.available_width(), 8);
    }
}
PELTO_GCC12_END

namespace {

// The compared frame's two pictures, kept while its documents and id stay the same.
struct ReviewPictures {
    // Snapshots are shared pointers compared by identity. Holding them here also keeps an old
    // document's address from being reused by a new one, which would make outdated pictures look
    // current.
    engine::Snapshot main, branch;
    engine::NodeId frame = 0;
    std::shared_ptr<const CompareSide> main_side, branch_side;
};

}  // namespace

void frame_comparison_pane(Ui& ui, Rect pane, BranchReviewState& state) {
    // A missing comparison also yields a message, so past this return `frame_comparison` is set
    // and can be dereferenced.
    if (auto message = frame_comparison_message(state.frame_comparison)) {
        compare_message(ui, ui.tokens(), pane, *message);
        return;
    }
    const FrameComparison& c = *state.frame_comparison;
    // One entry under a constant key: moving to another frame replaces the pictures instead of
    // adding to them.
    const auto pictures = ui.memory().shared<ReviewPictures>(ui_support::key_id("review_pictures"));
    // Rendering both previews is the costly part, so it runs only when a document or the frame
    // differs from what the pictures were made from.
    if (pictures->main != c.main || pictures->branch != c.branch || pictures->frame != c.frame) {
        *pictures = {c.main, c.branch, c.frame, branch_review_preview(c.main, c.frame),
                     branch_review_preview(c.branch, c.frame)};
    }
    compare_view(ui, ui.tokens(), pane, pictures->main_side, tr("Main"), pictures->branch_side, tr("Branch"),
                 state.compare_mode, state.compare_split, state.hovered_layer, "review");
}

void show_branch_review_list(Ui& ui, float width, float height, const std::function<void(Ui&)>& rows) {
    ImGui::BeginChild(static_cast<ImGuiID>(ui_support::imgui_id(ui_support::key_id("branch_review_list"))),
                      ImVec2(width, height), false, ImGuiWindowFlags_NoBackground);
    // Zero spacing makes the list's height the plain sum of the allocated rows; the gaps are the
    // explicit 6 and 8 high allocations. The push and pop stay inside the child window, so its
    // style stack balances.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    {
        // The inner scope makes this object's destructor run while the child window is still the
        // current one.
        const ChildListPainting painting(ui);
        rows(ui);
    }
    ImGui::PopStyleVar();
    // ImGui needs EndChild after every BeginChild, whatever BeginChild returned, so there is no
    // early exit above.
    ImGui::EndChild();
}

void branch_review_window(AppState& app, Ui& ui) {
    if (!app.branch_review) return;
    // From here until the state is put back, the app holds no review. When the refresh below
    // fails, returning is therefore enough to close the window.
    BranchReviewState state = std::move(*app.branch_review);
    app.branch_review.reset();
    if (!refresh_branch_review(app.session, state)) return;
    const Rect screen = ui.screen();
    const ReviewWindowSize size = review_window_size(screen.width(), screen.height());
    const float inner_w = size.width - 2 * kDialogMargin;
    const float body_h = size.height - 2 * kDialogMargin - kDialogTitleHeight;
    // The corner that centres the window: a 1000 by 700 screen gives a 936 by 604 window at (32,
    // 48).
    const Point at{screen.x0 + (screen.width() - size.width) / 2,
                   screen.y0 + (screen.height() - size.height) / 2};
    // Kept until after drawing, because carrying out an action needs the review back in the app
    // and may close it.
    std::optional<ReviewAction> action;
    std::optional<engine::NodeId> hovered;
    const bool open = styled_window(
        ui, ui_support::key_id("branch_review_window"), tr("Review and merge"), at, inner_w,
        [&](Ui& u, float w) {
            const auto& t = u.tokens();
            const Point origin = u.layout_cursor();
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
            // Without a result the body's space is still taken, so the window keeps its size. The
            // early return has to pop the style pushed above.
            if (!state.review) {
                u.allocate(w, body_h);
                ImGui::PopStyleVar();
                return;
            }
            // The outcome holds a report or an error text; the list below dereferences `report`
            // whenever `error` is null.
            const auto* report = std::get_if<BranchReviewReport>(&state.review->outcome);
            const auto* error = std::get_if<std::string>(&state.review->outcome);
            if (compare_header(u, w, tr("Review and merge"), report ? std::string_view(report->name) : "",
                               state.compare_mode))
                action = ReviewAction{ReviewAction::Kind::close, 0, {}, {}};
            // The minimum of 40 here and for the pane's width keeps both sizes positive when
            // little room is left.
            const float content_h = std::max(body_h - 98, 40.0f);
            const float top = origin.y + kHeaderHeight;
            // The extra 1 is the dividing line's column: for w = 900 the pane takes 569, the line
            // is centred at 569.5 and the list covers 570 to 900.
            const Rect pane{origin.x, top, origin.x + std::max(w - kListWidth - 1, 40.0f), top + content_h};
            frame_comparison_pane(u, pane, state);
            u.painter().line({pane.x1 + 0.5f, top}, {pane.x1 + 0.5f, top + content_h}, t[3], 1);
            move_to(pane.x1 + 1, top);
            show_branch_review_list(u, kListWidth, content_h, [&](Ui& list) {
                if (error)
                    branch_review_side(list, *error);
                else
                    branch_review_side(list, *report, state, hovered, action);
            });
            // The list was placed by hand in the right column, so the cursor goes back to the left
            // edge for a footer of full width.
            move_to(origin.x, top + content_h);
            // Allocated for an error too, so the layout stays the same; the status and the buttons
            // need a report.
            const Rect footer = u.allocate(w, kFooterHeight);
            if (report) {
                u.painter().line({footer.x0, footer.y0 + 0.5f}, {footer.x1, footer.y0 + 0.5f}, t[3], 1);
                const ReviewFooter f = review_footer(*report, state.resolutions);
                text_at(u, f.status, footer.x0 + 16, (footer.y0 + footer.y1) / 2, f.warning ? t[22] : t[6]);
                const float cy = (footer.y0 + footer.y1) / 2;
                float x = footer.x1;
                // Places buttons from right to left, so the first call ends up rightmost. `x` is
                // the next button's right edge: from 900, a 120 wide button covers 780 to 900 and
                // the next one ends at 772.
                const auto button = [&](std::string_view key, std::string_view label, bool primary,
                                        bool enabled, std::string_view hover) {
                    const float bw = text_button_width(u, label);
                    const Rect r{x - bw, cy - kControlHeight / 2, x, cy + kControlHeight / 2};
                    x -= bw + 8;
                    const WidgetId id = ui_support::key_id(key);
                    const Response resp = text_button_at(u, id, r, label, primary, enabled);
                    if (resp.hovered && !hover.empty()) u.set_tooltip(id, hover);
                    // A disabled button can still show its tooltip, but a click on it is not
                    // reported.
                    return resp.clicked && enabled;
                };
                if (button("review_merge", tr("Merge into main"), true, f.merge_enabled,
                           tr("Merge the branch into the main file (one undo step) and archive it")))
                    action = ReviewAction{ReviewAction::Kind::merge, 0, {}, {}};
                if (button("review_update", tr("Update from main"), false, f.update_enabled,
                           tr("Bring the main file's changes into the branch")))
                    action = ReviewAction{ReviewAction::Kind::update_from_main, 0, {}, {}};
                if (button("review_close", tr("Close"), false, true, {}))
                    action = ReviewAction{ReviewAction::Kind::close, 0, {}, {}};
            }
            ImGui::PopStyleVar();
        });
    // Overwritten on each frame, even with none, so the highlight goes away when the pointer
    // leaves the rows.
    state.hovered_layer = hovered;
    // Has to come before the action is applied, which works on the app's open review.
    app.branch_review = std::move(state);
    // Closing the window wins over an action recorded in the same frame: that action is dropped.
    if (!open) {
        app.branch_review.reset();
        return;
    }
    if (action) apply_review_action(app, *action);
}

void branch_banner(AppState& app, Ui& ui, Rect canvas) {
    const engine::DocumentTab* tab = active_tab(app);
    // An earlier version in preview and an open review both hide the banner. The second check also
    // means that the assignment at the end can't replace a review in progress.
    if (!tab || !tab->branch_of || tab->preview || app.branch_review) return;
    // The branch tab refers to its main file by tab id, so the lookup fails once that tab is
    // closed, and the banner is left out.
    const engine::DocumentTab* main = engine::tab_by_id(app.session, tab->branch_of->tab);
    if (!main) return;
    const engine::BranchRecord* record = nullptr;
    for (const engine::BranchRecord& b : main->branches)
        if (b.id == tab->branch_of->branch) record = &b;
    if (!record) return;
    // A merged or archived branch keeps its banner; only the active flag passed on differs.
    const BranchBannerInputs in{record->name, main->document ? main->document->name : std::string(),
                                record->state == engine::BranchState::active};
    if (banner_row(ui, ui_support::key_id("branch_banner"), canvas, [&](BannerRow& row) {
            return branch_banner_content(row, in, ui.tokens()[5], ui.tokens()[6]);
        }))
        app.branch_review = fresh_branch_review(record->id, main->id);
}

}  // namespace brendosta::ui
