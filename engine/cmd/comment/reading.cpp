#include "engine/cmd/comment/reading.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/cmd/comment/comment_params.h"
#include "engine/cmd/view/view_steps.h"
#include "engine/session.h"
#include "engine/support/answer_entries.h"
#include "engine/support/params.h"
#include "engine/ui_requests.h"
#include "engine/values/element_filters.h"
#include "model/comment_anchors.h"
#include "model/node_geometry.h"

namespace brendosta::engine {
namespace {

using model::Comment;

enum class OpenView : std::uint8_t { fit, center, keep };

json::Json message_json(const model::Message& m) {
    json::Json reactions = json::Json::array();
    for (const model::Reaction& r : m.reactions)
        reactions.push_back(reaction_entry(r));
    return json::Json{{"author", m.author},
                      {"created", json::json_uint(m.created)},
                      {"edited", json::json_uint(m.edited)},
                      {"reactions", std::move(reactions)},
                      {"text", m.text}};
}

void prefetch_thread(const Comment& thread) {
    const char* at = reinterpret_cast<const char*>(&thread);
    for (std::size_t offset = 0; offset < sizeof(Comment); offset += 64)
        __builtin_prefetch(at + offset);
}

// Every key of a thread's row, each null.
const json::Json& comment_row_template() {
    static const json::Json row = [] {
        json::Json out = json::Json::object();
        for (const char* key :
             {"anchor", "author", "created", "edited", "frame", "frameName", "id", "link", "page", "pageName",
              "reactions", "replies", "resolved", "text", "unread", "x", "y"})
            out[key] = nullptr;
        return out;
    }();
    return row;
}

json::Json id_or_null(std::optional<NodeId> id) {
    return id ? json::json_uint(*id) : json::Json();
}

bool on_a_page(const model::Document& doc, NodeId page) {
    return std::find(doc.pages.begin(), doc.pages.end(), page) != doc.pages.end();
}

void centre_on(ViewState& view, geom::Point p) {
    view.center_x = p.x;
    view.center_y = p.y;
}

// Opens the thread on the tab: its page, the view, its read state, and the request to the interface.
CommandResult open_comment(Session& s, std::string_view command, std::uint64_t id, OpenView view,
                           std::string_view person) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    const Comment* thread = t.document->comments.find(id);
    if (thread == nullptr) return invalid_params(command, fmt::format("no comment {}", id));
    if (!on_a_page(*t.document, thread->page))
        return invalid_params(command, fmt::format("comment {} is on a deleted page", id));
    const geom::Point pin = model::comment_page_position(*t.document, *thread);
    std::optional<geom::Rect> frame_box;
    if (auto frame = model::comment_thread_frame(*t.document, *thread))
        frame_box = model::node_page_bounds(*t.document, *frame);
    const bool switched = t.page != thread->page;
    if (switched) {
        t.text_edit.reset();
        t.page = thread->page;
        set_selection(s, {});
        zoom_to_fit_page(t);
    }
    switch (view) {
        case OpenView::fit:
            if (frame_box) {
                zoom_view_to_rect(t.view, frame_box->union_with(pin), 1);
            } else {
                set_view_zoom(t.view, std::max(t.view.zoom, 1.0));
                centre_on(t.view, pin);
            }
            break;
        case OpenView::center:
            centre_on(t.view, pin);
            break;
        case OpenView::keep:
            if (switched) centre_on(t.view, pin);
            break;
    }
    if (model::thread_is_unread(*thread, person)) {
        Comment* w = document_make_mut(t.document).comments.mutate(id);
        w->read_by->emplace_back(person);
    }
    emit_ui_event(s, "comment.open", json::Json{{"id", id}});
    return comment_json(*t.document, *t.document->comments.find(id), person);
}

EngineResult<CommentListOptions> list_options_param(std::string_view command, const Session& s,
                                                    const json::Json& params) {
    auto filter = comment_list_filter(command, s, params);
    if (!filter) return fail(filter.error());
    return CommentListOptions{std::move(*filter), node_id_param(params, "frame")};
}

CommandResult comment_open(Session& s, const json::Json& params) {
    constexpr std::string_view command = "comment.open";
    auto id = comment_id_param(command, params, s);
    if (!id) return fail(id.error());
    OpenView view = OpenView::fit;
    if (auto text = text_param(params, "view")) {
        if (*text == "fit")
            view = OpenView::fit;
        else if (*text == "center")
            view = OpenView::center;
        else if (*text == "keep")
            view = OpenView::keep;
        else
            return invalid_params(command, "`view` must be fit, center or keep");
    }
    return open_comment(s, command, *id, view, acting_author(s, params));
}

CommandResult comment_next(Session& s, const json::Json& params) {
    constexpr std::string_view command = "comment.next";
    const std::optional<double> dir = number_param(params, "dir");
    const bool backwards = dir && *dir < 0;
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const std::string person = acting_author(s, params);
    auto options = list_options_param(command, s, params);
    if (!options) return fail(options.error());
    const std::vector<const Comment*> list = list_comments(*(*tab)->document, *options, person);
    if (list.empty()) return invalid_params(command, "no comments in the list");
    std::size_t target = backwards ? list.size() - 1 : 0;
    if (auto from = node_id_param(params, "id")) {
        auto it = std::find_if(list.begin(), list.end(), [&](const Comment* c) { return c->id == *from; });
        if (it != list.end()) {
            const auto i = static_cast<std::size_t>(it - list.begin());
            target = backwards ? (i == 0 ? 0 : i - 1) : std::min(i + 1, list.size() - 1);
        }
    }
    return open_comment(s, command, list[target]->id, OpenView::center, person);
}

// A JSON number that is a whole number and not negative.
std::optional<std::uint64_t> whole_number(const json::Json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer()) {
        const std::int64_t i = v.get<std::int64_t>();
        return i >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(i)) : std::nullopt;
    }
    if (v.is_number_float()) {
        const double f = v.get<double>();
        if (f >= 0 && f < 18446744073709551616.0 && std::floor(f) == f) return static_cast<std::uint64_t>(f);
    }
    return std::nullopt;
}

CommandResult comment_zoom(Session& s, const json::Json& params) {
    constexpr std::string_view command = "comment.zoom";
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    std::vector<geom::Point> points;
    if (const json::Json* ids = param_value(params, "ids"); ids && ids->is_array()) {
        for (const json::Json& v : *ids) {
            const auto id = whole_number(v);
            if (!id) continue;
            const Comment* thread = t.document->comments.find(*id);
            if (thread != nullptr && thread->page == t.page)
                points.push_back(model::comment_page_position(*t.document, *thread));
        }
    }
    if (points.empty()) return invalid_params(command, "`ids` names no comment on this page");
    geom::Rect box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const geom::Point& p : points)
        box = box.union_with(p);
    const bool finite =
        std::isfinite(box.x0) && std::isfinite(box.y0) && std::isfinite(box.x1) && std::isfinite(box.y1);
    const double before = t.view.zoom;
    if (finite) {
        const bool extent = box.width() > 0 || box.height() > 0;
        if (extent) {
            const double fx = std::max(t.view.width - 128, 50.0) / std::max(box.width(), 1e-6);
            const double fy = std::max(t.view.height - 128, 50.0) / std::max(box.height(), 1e-6);
            set_view_zoom(t.view, std::min(fx, fy));
        } else {
            // A single point has nothing to fit: step in towards it instead. Doubling after a fit would
            // push the other pins out of view.
            set_view_zoom(t.view, 2 * before);
        }
        centre_on(t.view, {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2});
    }
    return json::Json{{"zoom", json::json_f64(t.view.zoom)}};
}

json::Json rows_of(const model::Document& doc, std::span<const Comment* const> threads,
                   std::string_view person) {
    json::Json out = json::Json::array();
    out.get_ref<json::Json::array_t&>().reserve(threads.size());
    CommentFrames frames(doc);
    for (const Comment* thread : threads)
        out.push_back(comment_json(doc, *thread, person, frames));
    return out;
}

CommandResult comment_list(Session& s, const json::Json& params) {
    constexpr std::string_view command = "comment.list";
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    auto options = list_options_param(command, s, params);
    if (!options) return fail(options.error());
    const std::string person = acting_author(s, params);
    const model::Document& doc = *(*tab)->document;
    return json::Json{{"comments", rows_of(doc, list_comments(doc, *options, person), person)}};
}

}  // namespace

json::Json comment_rows(const model::Document& doc, std::span<const NodeId> ids, std::string_view person) {
    std::vector<const Comment*> threads;
    threads.reserve(ids.size());
    for (NodeId id : ids)
        if (const Comment* thread = doc.comments.find(id)) threads.push_back(thread);
    return rows_of(doc, threads, person);
}

json::Json comment_json(const model::Document& doc, const Comment& thread, std::string_view person) {
    CommentFrames frames(doc);
    return comment_json(doc, thread, person, frames);
}

json::Json comment_json(const model::Document& doc, const Comment& thread, std::string_view person,
                        CommentFrames& frames) {
    const model::Node* page = doc.nodes.find(thread.page);
    const geom::Point pin = model::comment_page_position(doc, thread);
    const std::optional<NodeId> frame = frames.frame_of(thread);
    const model::Node* frame_node = frame ? doc.nodes.find(*frame) : nullptr;
    json::Json replies = json::Json::array();
    replies.get_ref<json::Json::array_t&>().reserve(thread.replies.size());
    for (const model::Message& reply : thread.replies)
        replies.push_back(message_json(reply));
    json::Json reactions = json::Json::array();
    for (const model::Reaction& r : thread.message.reactions)
        reactions.push_back(reaction_entry(r));
    // A copy of the row with every key in place, filled in key order: a listing builds thousands of
    // these, and copying the tree costs less than placing each key.
    json::Json out = comment_row_template();
    auto at = out.get_ref<json::Json::object_t&>().begin();
    auto put = [&at]([[maybe_unused]] std::string_view key, json::Json value) {
        assert(at->first == key);
        (at++)->second = std::move(value);
    };
    put("anchor", id_or_null(thread.anchor));
    put("author", thread.message.author);
    put("created", json::json_uint(thread.message.created));
    put("edited", json::json_uint(thread.message.edited));
    put("frame", id_or_null(frame));
    put("frameName", frame_node ? json::Json(frame_node->name) : json::Json());
    put("id", json::json_uint(thread.id));
    put("link", comment_link(thread.id));
    put("page", json::json_uint(thread.page));
    put("pageName", page ? json::Json(page->name) : json::Json());
    put("reactions", std::move(reactions));
    put("replies", std::move(replies));
    put("resolved", thread.resolved);
    put("text", thread.message.text);
    put("unread", model::thread_is_unread(thread, person));
    put("x", json::json_f64(pin.x));
    put("y", json::json_f64(pin.y));
    return out;
}

std::vector<const Comment*> list_comments(const model::Document& doc, const CommentListOptions& options,
                                          std::string_view person) {
    // Pages by id with their place in the document, searched by halving: a handful of pages each listed
    // thread is looked up on.
    std::vector<std::pair<NodeId, std::size_t>> page_order;
    page_order.reserve(doc.pages.size());
    for (std::size_t i = 0; i < doc.pages.size(); ++i)
        page_order.emplace_back(doc.pages[i], i);
    std::sort(page_order.begin(), page_order.end());
    const CommentListFilter& f = options.filter;
    const std::string query = f.query ? base::to_lower(base::trim_white_space(*f.query)) : std::string();
    struct Entry {
        const Comment* thread;
        std::size_t page;
        std::uint64_t latest;
    };
    std::vector<Entry> kept;
    // Grown as threads pass: most listings keep a few of many, and a buffer for all of them costs a
    // large allocation each time.
    CommentFrames frames(doc);
    // Each thread is a record of its own somewhere on the heap and the filters read several of its
    // lines: asking for the records a few threads ahead overlaps the waits for memory.
    constexpr std::size_t kAhead = 8;
    auto ahead = doc.comments.begin();
    for (std::size_t i = 0; i < kAhead && ahead != doc.comments.end(); ++i, ++ahead)
        prefetch_thread(*ahead);
    for (const Comment& thread : doc.comments) {
        if (ahead != doc.comments.end()) {
            prefetch_thread(*ahead);
            ++ahead;
        }
        auto page = std::lower_bound(page_order.begin(), page_order.end(),
                                     std::pair<NodeId, std::size_t>{thread.page, 0});
        if (page == page_order.end() || page->first != thread.page) continue;
        if (f.page && thread.page != *f.page) continue;
        switch (f.filter) {
            case CommentFilter::all:
                break;
            case CommentFilter::open:
                if (thread.resolved) continue;
                break;
            case CommentFilter::resolved:
                if (!thread.resolved) continue;
                break;
            case CommentFilter::mine:
                if (!model::thread_involves(thread, person)) continue;
                break;
            case CommentFilter::unread:
                if (!model::thread_is_unread(thread, person)) continue;
                break;
        }
        if (options.frame && frames.frame_of(thread) != options.frame) continue;
        if (!comment_matches_search(doc, thread, query, frames)) continue;
        kept.push_back({&thread, page->second, model::thread_latest_time(thread)});
    }
    const bool by_page = f.sort == CommentSort::page;
    std::stable_sort(kept.begin(), kept.end(), [by_page](const Entry& a, const Entry& b) {
        if (by_page && a.page != b.page) return a.page < b.page;
        if (a.latest != b.latest) return a.latest > b.latest;
        return a.thread->id > b.thread->id;
    });
    std::vector<const Comment*> out;
    out.reserve(kept.size());
    for (const Entry& e : kept)
        out.push_back(e.thread);
    return out;
}

std::vector<CommandRecord> reading_commands() {
    return {
        {"comment.open", "Open comment",
         "{id | link, view? (fit: zoom to the thread's frame, default; center: centre the pin; keep), "
         "author?}",
         comment_open, false},
        {"comment.next", "Next comment",
         "{id? (the thread to step from; omitted: the first or last), dir? (1 next, -1 previous; default 1), "
         "page?, filter?, sort?, query? (the list, as comment.list), author?}",
         comment_next, false},
        {"comment.zoom", "Zoom to comments", "{ids (comment ids on the current page)}", comment_zoom, false},
        {"comment.list", "List comments",
         "{page? (default: current; \"all\" for every page), filter? (all|open|resolved|mine|unread; default "
         "all), sort? (date|page; default date), query? (search text), frame? (a top-level frame id), "
         "resolved? (false hides resolved ones), author? (whose threads and read state)}",
         comment_list, false},
    };
}

}  // namespace brendosta::engine
