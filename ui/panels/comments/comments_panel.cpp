/*
 * Turns a document's comments and the interface settings into plain values for the comments panel
 * and its filter menu, without drawing anything. build_comments_panel lists the threads once and
 * keeps pointers to them together with the inputs that row() needs to make a single row's texts on
 * demand. Clicks go the other way: the act functions either change the settings in place or answer
 * commands for the caller to run.
 */
#include "ui/panels/comments/comments_panel.h"

#include <algorithm>

#include "engine/cmd/comment/reading.h"
#include "model/comment_anchors.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/comments/comment_state.h"
#include "ui/state/app_state.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

// A node that no longer exists gives an empty name: meta_line leaves it out, while a page header
// stays but is blank.
std::string node_name(const model::Document& doc, model::NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    return n ? n->name : std::string();
}

bool on_some_page(const model::Document& doc, const model::Comment& c) {
    return std::find(doc.pages.begin(), doc.pages.end(), c.page) != doc.pages.end();
}

// Joins only the parts that apply, for example "Card · 2 replies · Resolved". The page is named
// only when the list is not grouped by page and the thread is on another page than the current
// one, since a header or the current view tells it otherwise.
std::string meta_line(const model::Document& doc, const model::Comment& c, model::NodeId current_page,
                      bool by_page) {
    std::vector<std::string> items;
    if (const std::optional<model::NodeId> frame = model::comment_thread_frame(doc, c)) {
        if (std::string name = node_name(doc, *frame); !name.empty()) items.push_back(std::move(name));
    }
    if (!by_page && c.page != current_page) {
        if (std::string name = node_name(doc, c.page); !name.empty()) items.push_back(std::move(name));
    }
    if (!c.replies.empty()) items.push_back(tr_plural("{n} reply", "{n} replies", c.replies.size()));
    if (c.resolved) items.emplace_back(tr("Resolved"));
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out += " · ";
        out += item;
    }
    return out;
}

}  // namespace

// The fields are filled by position, so their order must follow CommentListSettings.
CommentListSettings comment_list_settings(const InterfaceSettings& settings) {
    return {comment_filter_setting(settings), comment_sort_by_page(settings), settings.comment_search};
}

CommentsPanelModel build_comments_panel(const model::Document& doc, model::NodeId page,
                                        const CommentListSettings& settings, std::string_view user,
                                        std::optional<std::uint64_t> open, std::uint64_t now) {
    CommentsPanelModel m;
    m.filter_highlighted = settings.filter != engine::CommentFilter::open;
    if (m.filter_highlighted) m.notice = std::string(comment_filter_label(settings.filter));
    engine::CommentListOptions options;
    options.filter.filter = settings.filter;
    options.filter.sort = settings.by_page ? engine::CommentSort::page : engine::CommentSort::date;
    options.filter.query = settings.search;
    m.threads = engine::list_comments(doc, options, user);
    // Kept for row(), which runs after this function has returned; the document must stay alive
    // and unchanged for as long as the model is used.
    m.doc = &doc;
    m.page = page;
    m.by_page = settings.by_page;
    m.user = std::string(user);
    m.open = open;
    m.now = now;
    if (m.threads.empty()) {
        // Tells a list emptied by the search or filter from a document with nothing to list.
        // Comments whose page is gone do not count, so a document holding only those says "No
        // comments yet".
        const bool any = std::any_of(doc.comments.begin(), doc.comments.end(),
                                     [&](const model::Comment& c) { return on_some_page(doc, c); });
        if (any)
            m.empty = {i18n::tr_key("No matching comments"), i18n::tr_key("Try another search or filter.")};
        else
            m.empty = {i18n::tr_key("No comments yet"),
                       i18n::tr_key("Click anywhere on the canvas to leave one.")};
    }
    return m;
}

// A header comes where the page differs from the row before. This relies on the listing being
// grouped by page, which the same by_page setting asks for; an index past the end has no header.
bool CommentsPanelModel::has_page_header(std::size_t i) const {
    return by_page && i < threads.size() && (i == 0 || threads[i - 1]->page != threads[i]->page);
}

// An index out of range throws from at(). The time is that of the thread's latest activity, while
// author and body come from its first message.
CommentRow CommentsPanelModel::row(std::size_t i) const {
    const model::Comment& c = *threads.at(i);
    CommentRow row;
    row.id = c.id;
    if (has_page_header(i)) row.page_header = node_name(*doc, c.page);
    row.author = c.message.author;
    row.time = short_relative_time(model::thread_latest_time(c), now);
    row.body = c.message.text;
    row.meta = meta_line(*doc, c, page, by_page);
    row.unread = model::thread_is_unread(c, user);
    // With no thread open the optional is empty and equals no id, so no row is marked open.
    row.open = open == c.id;
    return row;
}

// Zero or one line gives 68, two give 84, and three or more give 100. thread_row clips the body to
// the same three lines, so both limits must change together.
float comment_row_height(std::size_t lines) {
    if (lines == 0) return 52 + kCommentRowTextLine;
    return 52 + kCommentRowTextLine * static_cast<float>(std::min<std::size_t>(lines, 3));
}

std::vector<UiStep> act_open_comment(std::uint64_t id) {
    return {Command{"comment.open", json::Json{{"id", json::json_uint(id)}, {"view", "center"}}}};
}

std::vector<FilterMenuRow> comments_filter_menu_rows(engine::CommentFilter filter, bool by_page) {
    using engine::CommentFilter;
    std::vector<FilterMenuRow> rows;
    // `choice` and `checkable` keep their defaults, which make this a checkable filter row. The
    // key may differ from the label when a short word needs its own translation here, as
    // "Open|comments" does.
    const auto add_filter = [&](std::string_view label, std::string_view key, CommentFilter f) {
        FilterMenuRow r;
        r.label = label;
        r.label_key = key;
        r.filter = f;
        r.checked = filter == f;
        rows.push_back(r);
    };
    add_filter(i18n::tr_key("Open"), i18n::tr_key("Open|comments"), CommentFilter::open);
    add_filter(i18n::tr_key("Resolved"), i18n::tr_key("Resolved"), CommentFilter::resolved);
    add_filter(i18n::tr_key("Only your threads"), i18n::tr_key("Only your threads"), CommentFilter::mine);
    add_filter(i18n::tr_key("Unread"), i18n::tr_key("Unread"), CommentFilter::unread);
    add_filter(i18n::tr_key("All comments"), i18n::tr_key("All comments"), CommentFilter::all);
    // Filled by position: label, key, choice, filter, checkable, checked, separator. The filter is
    // only carried along in these last three rows, as their choices do not read it.
    rows.push_back({i18n::tr_key("Sort by date"), i18n::tr_key("Sort by date"),
                    FilterMenuChoice::sort_by_date, filter, true, !by_page, true});
    rows.push_back({i18n::tr_key("Sort by page"), i18n::tr_key("Sort by page"),
                    FilterMenuChoice::sort_by_page, filter, true, by_page, false});
    rows.push_back({i18n::tr_key("Mark all as read"), i18n::tr_key("Mark all as read"),
                    FilterMenuChoice::mark_all_read, filter, false, false, true});
    return rows;
}

// Filter and sort choices take effect in the settings and answer no steps. Marking as read changes
// the document's side, so it is answered as a command and nothing happens until the caller runs
// it.
std::vector<UiStep> act_comments_filter_menu(InterfaceSettings& settings, const FilterMenuRow& row) {
    switch (row.choice) {
        case FilterMenuChoice::filter:
            set_comment_filter(settings, row.filter);
            return {};
        case FilterMenuChoice::sort_by_date:
            set_comment_sort_by_page(settings, false);
            return {};
        case FilterMenuChoice::sort_by_page:
            set_comment_sort_by_page(settings, true);
            return {};
        case FilterMenuChoice::mark_all_read:
            return {Command{"comment.markRead", json::Json::object()}};
    }
    return {};
}

}  // namespace brendosta::ui
