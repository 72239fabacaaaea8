#pragma once
// The comments panel as values: the header's filter state, the filter notice, the rows (with their page
// headers when sorted by page) or the empty state, and the steps its clicks ask for; and the filter and
// sort menu. The drawing lives in comments_panel_draw.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cmd/comment/comment_refs.h"
#include "model/document.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

struct InterfaceSettings;

struct CommentListSettings {
    engine::CommentFilter filter = engine::CommentFilter::open;
    bool by_page = false;
    std::string search;  // as typed
};
CommentListSettings comment_list_settings(const InterfaceSettings& settings);

// What one row shows, made only for the rows on screen.
struct CommentRow {
    std::uint64_t id = 0;
    // Before the row when sorted by page: the page's name (empty for a page that is gone).
    std::optional<std::string> page_header;
    std::string author;
    std::string time;  // short relative time of the latest activity
    std::string body;  // the first message's text
    std::string meta;  // empty: no meta line
    bool unread = false;
    bool open = false;
    bool operator==(const CommentRow&) const = default;
};

struct CommentsPanelModel {
    bool filter_highlighted = false;    // away from Open
    std::optional<std::string> notice;  // the filter's English label while the filter is not Open
    // The listed threads in the panel's order; a row's texts come from `row` when it is drawn, so a long
    // list costs its listing and not ten thousand texts each frame.
    std::vector<const model::Comment*> threads;
    // When there are no rows: the English title and hint.
    std::optional<std::pair<std::string_view, std::string_view>> empty;

    std::size_t size() const { return threads.size(); }
    bool has_page_header(std::size_t i) const;
    CommentRow row(std::size_t i) const;

    // What the rows' texts read: the document the threads belong to and the listing's settings.
    const model::Document* doc = nullptr;
    model::NodeId page = 0;
    bool by_page = false;
    std::string user;
    std::optional<std::uint64_t> open;
    std::uint64_t now = 0;
};

// The threads of `doc` the settings list, in the panel's order. `page` is the tab's current page. The
// model points into `doc`, which must outlive it.
CommentsPanelModel build_comments_panel(const model::Document& doc, model::NodeId page,
                                        const CommentListSettings& settings, std::string_view user,
                                        std::optional<std::uint64_t> open, std::uint64_t now);

// A row of `lines` wrapped lines of body text: three show at most; an empty text keeps one line's room.
float comment_row_height(std::size_t lines);
inline constexpr float kCommentRowTextLine = 16;

// A row click (or an activation through the access tree).
std::vector<UiStep> act_open_comment(std::uint64_t id);

// ---- The filter and sort menu

enum class FilterMenuChoice : std::uint8_t { filter, sort_by_date, sort_by_page, mark_all_read };
struct FilterMenuRow {
    std::string_view label;      // English key
    std::string_view label_key;  // translation key when it differs from the label ("Open|comments")
    FilterMenuChoice choice = FilterMenuChoice::filter;
    engine::CommentFilter filter = engine::CommentFilter::open;  // for a filter row
    bool checkable = true;
    bool checked = false;
    bool separator_before = false;
};
std::vector<FilterMenuRow> comments_filter_menu_rows(engine::CommentFilter filter, bool by_page);
// Applies a chosen row to the settings; answers the steps it asks for ("Mark all as read").
std::vector<UiStep> act_comments_filter_menu(InterfaceSettings& settings, const FilterMenuRow& row);

}  // namespace brendosta::ui
