/*
 * Turns Escape, pin clicks, arrow keys and a posted draft into changes of the application state or
 * into commands run through run_ui_command. A click or a posted draft opens a thread through
 * comment_draft_begin, and closing goes through comment_draft_reset. In the Present view the pins
 * computed for the frame go to present_card_pin, which closes the open thread if its pin is not
 * among them. The tests for Escape and the arrows only read state, and the matching actions do not
 * repeat them, so callers ask first.
 */
#include "ui/panels/comments/comment_overlays.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "engine/cmd/comment/reading.h"
#include "model/comment_anchors.h"
#include "model/node_geometry.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {
namespace {

// JSON has no NaN or infinity, so such a coordinate goes to the command as null.
json::Json coordinate(double v) {
    return std::isfinite(v) ? json::json_f64(v) : json::Json(nullptr);
}

// Null both without an active tab and for a tab without a document; the pointer is borrowed from
// the tab, which keeps ownership.
const model::Document* active_document(const AppState& app) {
    const engine::DocumentTab* tab = active_tab(app);
    return tab && tab->document ? tab->document.get() : nullptr;
}

}  // namespace

bool comment_escape_applies(const AppState& app) {
    return (app.comments.open_thread || app.comment_draft) && !app.comments.mentions.shown();
}

bool comment_escape(AppState& app) {
    if (app.comments.edit) {
        // With an edit under way, closing takes two presses: this one ends the edit and leaves the
        // thread open, the next reaches the reset below.
        app.comments.edit.reset();
        return false;
    }
    comment_draft_reset(app);
    return true;
}

bool mark_open_thread_read(AppState& app, const model::Comment& thread) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || tab->preview) return false;
    // Keeps repeated calls cheap: the command runs only while the thread still counts as unread
    // for this user.
    if (!model::thread_is_unread(thread, comment_user_name(app.session))) return false;
    run_ui_command(app, "comment.markRead", json::Json{{"id", json::json_uint(thread.id)}});
    return true;
}

void drop_stale_edit(AppState& app, const model::Comment& thread) {
    const std::optional<MessageEdit>& e = app.comments.edit;
    // An index equal to the reply count is kept: with 2 replies, 0 to 2 are valid and 3 is
    // dropped.
    if (e && (e->thread != thread.id || e->index > thread.replies.size())) app.comments.edit.reset();
}

geom::Point draft_screen_point(const AppState& app) {
    const std::optional<PinCanvas> m = pin_canvas(app);
    if (!m || !app.comment_draft) return {0, 0};
    return m->to_screen({app.comment_draft->x, app.comment_draft->y});
}

bool submit_comment_draft(AppState& app) {
    if (!app.comment_draft || base::trim_white_space(app.comment_draft->text).empty()) return false;
    // Copied because the reset on the next line destroys the draft the command's parameters are
    // built from.
    const CommentDraft draft = *app.comment_draft;
    app.comment_draft.reset();
    const std::optional<json::Json> r =
        run_ui_command(app, "comment.add",
                       json::Json{{"x", coordinate(draft.x)},
                                  {"y", coordinate(draft.y)},
                                  {"text", std::string(base::trim_white_space(draft.text))},
                                  {"anchor", true}});
    if (r && r->is_object()) {
        const auto id = r->find("id");
        // Without an unsigned id in the answer no thread is opened, yet the result is still true:
        // it tells that the draft was submitted, not that the command succeeded.
        if (id != r->end() && id->is_number_unsigned()) comment_draft_begin(app, id->get<std::uint64_t>());
    }
    return true;
}

std::vector<PinInfo> present_comment_pins(const AppState& app, model::NodeId frame,
                                          const PresentPlacement& at) {
    std::vector<PinInfo> out;
    const model::Document* doc = active_document(app);
    if (!doc) return out;
    const std::optional<geom::Rect> bounds = model::node_page_bounds(*doc, frame);
    if (!bounds) return out;
    const std::string user = comment_user_name(app.session);
    engine::CommentListOptions options;
    options.filter.filter = comment_filter_setting(app.settings);
    options.filter.sort = engine::CommentSort::date;
    options.frame = frame;
    std::vector<const model::Comment*> list = engine::list_comments(*doc, options, user);
    std::reverse(list.begin(), list.end());
    const std::optional<std::uint64_t> open = app.comments.open_thread;
    // An open thread the filter left out is added back; otherwise present_card_pin would find no
    // pin for it and close it.
    if (open &&
        std::none_of(list.begin(), list.end(), [&](const model::Comment* c) { return c->id == *open; })) {
        const model::Comment* c = doc->comments.find(*open);
        if (c && model::comment_thread_frame(*doc, *c) == frame) list.push_back(c);
    }
    for (const model::Comment* c : list) {
        const geom::Point p = model::comment_page_position(*doc, *c);
        // With origin_x 100, scale 2 and a frame starting at page x 50, a pin at page x 80 lands
        // at 100 + 30 * 2 = 160.
        const double x = at.origin_x + (p.x - bounds->x0) * at.scale;
        const double y = at.origin_y + (p.y - bounds->y0) * at.scale;
        // Written as a negated range test so that a NaN coordinate, which fails each comparison,
        // is skipped too; points on the edge are kept.
        if (!(x >= at.left && x <= at.right && y >= at.top && y <= at.bottom)) continue;
        out.push_back(comment_pin_record(*c, user, static_cast<float>(x), static_cast<float>(y)));
    }
    return out;
}

void present_pin_clicked(AppState& app, std::uint64_t thread) {
    // An empty open_thread equals no id, so with nothing open a click opens the thread.
    if (app.comments.open_thread == thread)
        comment_draft_reset(app);
    else
        comment_draft_begin(app, thread);
}

std::optional<PinInfo> present_card_pin(AppState& app, const std::vector<PinInfo>& pins) {
    const std::optional<std::uint64_t> open = app.comments.open_thread;
    if (!open) {
        comment_draft_reset(app);
        return std::nullopt;
    }
    const auto it = std::find_if(pins.begin(), pins.end(), [&](const PinInfo& p) { return p.id == *open; });
    // This also happens when the pin merely falls outside the visible rectangle, since
    // present_comment_pins leaves it out.
    if (it == pins.end()) {
        comment_draft_reset(app);
        return std::nullopt;
    }
    return *it;
}

void present_comments_off(AppState& app) {
    comment_draft_reset(app);
}

bool comment_arrows_apply(const AppState& app, std::optional<ui_support::WidgetId> focused_text_field) {
    const CommentUiState& c = app.comments;
    if (app.session.tools.current != engine::Tool::comment || app.comment_draft || c.edit ||
        c.mentions.shown())
        return false;
    if (!focused_text_field) return true;
    // Once the reply holds text, the arrows are left to the text field.
    return c.open_thread && *focused_text_field == comment_reply_id(*c.open_thread) && c.reply_text.empty();
}

std::optional<json::Json> run_comment_next(AppState& app, int dir) {
    const CommentUiState& c = app.comments;
    const json::Json params{
        {"id", c.open_thread ? json::json_uint(*c.open_thread) : json::Json(nullptr)},
        {"dir", dir < 0 ? -1 : 1},
        {"page", "all"},
        {"filter", std::string(comment_filter_name(comment_filter_setting(app.settings)))},
        {"sort", comment_sort_by_page(app.settings) ? "page" : "date"},
        {"query", app.settings.comment_search}};
    // Nowhere to go is no error to show: the status line keeps what it said.
    const StatusMessage status = app.status;
    const std::optional<std::string> last_error = app.last_error;
    std::optional<json::Json> r = run_ui_command(app, "comment.next", params);
    if (!r) {
        app.status = status;
        app.last_error = last_error;
        return std::nullopt;
    }
    // Tested after the command, which may have changed the open thread; the focus position is the
    // reply's character count, so its end, or 0 when it is empty.
    if (app.comments.open_thread) {
        app.comments.scroll_to_open = true;
        app.comments.focus_reply_at = base::char_count(app.comments.reply_text);
    }
    return r;
}

}  // namespace brendosta::ui
