/*
 * Answers the commands that open, step through, zoom to and list comment threads, and builds the
 * JSON rows they report. A listing filters the document's threads into small records, sorts those
 * and turns them into rows; stepping picks its target from the same filtered order and then takes
 * the path of a direct open. Opening may switch the tab's page, move its view and add the person
 * to the thread's readers, which writes to the document. Listings and rows borrow pointers into
 * the document, so they must be finished before it changes.
 */
#include "engine/cmd/comment/reading.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/unicode.h"
#include "engine/cmd/comment/comment_params.h"
#include "engine/cmd/view/view_steps.h"
#include "engine/params/params.h"
#include "engine/reports/answer_entries.h"
#include "engine/session.h"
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
    KeyedValue members[] = {{"author", m.author},
                            {"created", json::json_uint(m.created)},
                            {"edited", json::json_uint(m.edited)},
                            {"reactions", std::move(reactions)},
                            {"text", m.text}};
    return object_in_key_order(members);
}

// Asks for one address per 64 bytes, so a record of 200 bytes takes four requests, at 0, 64, 128
// and 192. It covers the record itself, not texts or replies stored elsewhere, and being a hint it
// changes no result.
void prefetch_thread(const Comment& thread) {
    const char* at = reinterpret_cast<const char*>(&thread);
    for (std::size_t offset = 0; offset < sizeof(Comment); offset += 64)
        __builtin_prefetch(at + offset);
}

// A missing id becomes null, so the key stays in the row and no reader has to tell 0 from none.
json::Json id_or_null(std::optional<NodeId> id) {
    return id ? json::json_uint(*id) : json::Json();
}

// What the rows of one listing share: the frames of the pins, and the page and frame looked up last
// (neighbouring threads mostly sit on the same ones).
class RowContext {
  public:
    // Keeps a reference to the document and node pointers found in it, so a context must not
    // outlive the document or be used across a change to it.
    explicit RowContext(const model::Document& doc) : doc_(doc), frames_(doc) {}
    CommentFrames& frames() { return frames_; }
    const model::Node* page(NodeId id) { return page_.find(doc_, id); }
    const model::Node* frame(NodeId id) { return frame_.find(doc_, id); }

  private:
    // A cache of one entry: looking up pages 5, 5, 7 searches the nodes twice. A failed search is
    // remembered too, as a null node, and `known` keeps the initial id 0 from passing for a search
    // already made.
    struct LastFound {
        bool known = false;
        NodeId id = 0;
        const model::Node* node = nullptr;
        const model::Node* find(const model::Document& doc, NodeId wanted) {
            if (!known || id != wanted) {
                known = true;
                id = wanted;
                node = doc.nodes.find(wanted);
            }
            return node;
        }
    };
    const model::Document& doc_;
    CommentFrames frames_;
    LastFound page_;
    LastFound frame_;
};

// Fills `out` with the thread's row.
void put_comment_row(json::Json& out, const model::Document& doc, const Comment& thread,
                     std::string_view person, RowContext& context) {
    const model::Node* page = context.page(thread.page);
    const geom::Point pin = model::comment_page_position(doc, thread);
    const std::optional<NodeId> frame = context.frames().frame_of(thread);
    // The frame is found per thread, but its node goes through the cache. Without a frame, or
    // without its node, `frameName` is null.
    const model::Node* frame_node = frame ? context.frame(*frame) : nullptr;
    json::Json reactions = json::Json::array();
    for (const model::Reaction& r : thread.message.reactions)
        reactions.push_back(reaction_entry(r));
    json::Json replies = json::Json::array();
    // Works on the underlying array so that room for the replies is reserved once, before they are
    // added in thread order.
    auto& messages = replies.get_ref<json::Json::array_t&>();
    messages.reserve(thread.replies.size());
    for (const model::Message& reply : thread.replies)
        messages.push_back(message_json(reply));
    KeyedValue members[] = {
        {"anchor", id_or_null(thread.anchor)},
        {"author", thread.message.author},
        {"created", json::json_uint(thread.message.created)},
        {"edited", json::json_uint(thread.message.edited)},
        {"frame", id_or_null(frame)},
        {"frameName", frame_node ? json::Json(frame_node->name) : json::Json()},
        {"id", json::json_uint(thread.id)},
        {"link", comment_link(thread.id)},
        {"page", json::json_uint(thread.page)},
        {"pageName", page ? json::Json(page->name) : json::Json()},
        {"reactions", std::move(reactions)},
        {"replies", std::move(replies)},
        {"resolved", thread.resolved},
        {"text", thread.message.text},
        {"unread", model::thread_is_unread(thread, person)},
        {"x", json::json_f64(pin.x)},
        {"y", json::json_f64(pin.y)},
    };
    out = object_in_key_order(members);
}

// The document's page list decides whether a page still counts; a thread can remain after its page
// has left that list.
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
    // The checks that can refuse the thread come before the first change to the tab, so a refused
    // open leaves page, selection and view as they were.
    if (!on_a_page(*t.document, thread->page))
        return invalid_params(command, fmt::format("comment {} is on a deleted page", id));
    const geom::Point pin = model::comment_page_position(*t.document, *thread);
    std::optional<geom::Rect> frame_box;
    if (auto frame = model::comment_thread_frame(*t.document, *thread))
        frame_box = model::node_page_bounds(*t.document, *frame);
    // Remembered here because t.page is overwritten below, and the `keep` case still has to know
    // whether the page changed.
    const bool switched = t.page != thread->page;
    if (switched) {
        // Text editing and the selection end with the change of page. The page is fitted before
        // the view mode is applied, so `center` and `keep` retain this fitted zoom and just move
        // the centre to the pin.
        t.text_edit.reset();
        t.page = thread->page;
        set_selection(s, {});
        zoom_to_fit_page(t);
    }
    switch (view) {
        case OpenView::fit:
            if (frame_box) {
                // The frame's box is widened to take in the pin, so a pin lying outside its
                // frame's bounds is part of what is fitted.
                zoom_view_to_rect(t.view, frame_box->union_with(pin), 1);
            } else {
                // Without a frame box there is nothing to fit, so the zoom is raised to at least 1
                // and never lowered: 0.25 asks for 1, while 3 stays 3.
                set_view_zoom(t.view, std::max(t.view.zoom, 1.0));
                centre_on(t.view, pin);
            }
            break;
        case OpenView::center:
            centre_on(t.view, pin);
            break;
        case OpenView::keep:
            // On the same page `keep` leaves the view alone; after a switch the old centre says
            // nothing about the new page, so the pin is centred.
            if (switched) centre_on(t.view, pin);
            break;
    }
    // Writing just when the thread is unread spares the document a change when a read thread is
    // opened again. An unread thread is one that tracks readers, which is why read_by can be
    // dereferenced. The change goes through document_make_mut and mutate, so `thread` must not be
    // used after this block.
    if (model::thread_is_unread(*thread, person)) {
        Comment* w = document_make_mut(t.document).comments.mutate(id);
        w->read_by->emplace_back(person);
    }
    emit_ui_event(s, "comment.open", json::Json{{"id", id}});
    // The thread is looked up afresh, so the answer is built from the record that now counts the
    // person among its readers.
    return comment_json(*t.document, *t.document->comments.find(id), person);
}

// `frame` is a further condition and does not widen the page: with `page` omitted, a thread has to
// be on the current page and in the frame.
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
    // The acting person matters here because the read state that opening changes is theirs.
    return open_comment(s, command, *id, view, acting_author(s, params));
}

CommandResult comment_next(Session& s, const json::Json& params) {
    constexpr std::string_view command = "comment.next";
    const std::optional<double> dir = number_param(params, "dir");
    // The sign alone counts: -0.5 and -3 both step back by one thread, while 0 or no `dir` steps
    // forward.
    const bool backwards = dir && *dir < 0;
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const std::string person = acting_author(s, params);
    auto options = list_options_param(command, s, params);
    if (!options) return fail(options.error());
    const std::vector<const Comment*> list = list_comments(*(*tab)->document, *options, person);
    if (list.empty()) return invalid_params(command, "no comments in the list");
    // The starting point when `id` is omitted or names a thread outside the filtered list. Under
    // the `unread` filter a thread just opened has left the list, so a forward step from it takes
    // the first one still unread.
    std::size_t target = backwards ? list.size() - 1 : 0;
    if (auto from = node_id_param(params, "id")) {
        auto it = std::find_if(list.begin(), list.end(), [&](const Comment* c) { return c->id == *from; });
        if (it != list.end()) {
            const auto i = static_cast<std::size_t>(it - list.begin());
            // Steps stop at the ends and do not wrap: in a list of three, forward from index 2
            // stays at 2 and back from 0 stays at 0. The test for 0 also keeps the unsigned index
            // from wrapping around.
            target = backwards ? (i == 0 ? 0 : i - 1) : std::min(i + 1, list.size() - 1);
        }
    }
    // The id is handed over, not the pointer, since opening finds the thread itself and may change
    // the document. With `page` set to "all" the step can lead to another page.
    return open_comment(s, command, list[target]->id, OpenView::center, person);
}

// A JSON number that is a whole number and not negative.
std::optional<std::uint64_t> whole_number(const json::Json& v) {
    // Unsigned values are taken first because is_number_integer holds for them too, and reading
    // them as signed would spoil values above the signed range.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer()) {
        const std::int64_t i = v.get<std::int64_t>();
        return i >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(i)) : std::nullopt;
    }
    if (v.is_number_float()) {
        const double f = v.get<double>();
        // The bound is 2 to the 64th, the first double too large for the result; converting it
        // would be undefined. 7.0 gives 7, 7.5 gives none, and NaN fails the first comparison.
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
    // Values that are no id, unknown ids and threads of other pages are passed over silently; the
    // command fails below if no point remains.
    auto add = [&](const json::Json& v) {
        const auto id = whole_number(v);
        if (!id) return;
        const Comment* thread = t.document->comments.find(*id);
        if (thread != nullptr && thread->page == t.page)
            points.push_back(model::comment_page_position(*t.document, *thread));
    };
    // Like the layer commands: `ids`, else one `id`.
    if (const json::Json* ids = param_value(params, "ids"); ids && ids->is_array()) {
        for (const json::Json& v : *ids)
            add(v);
    } else if (const json::Json* id = param_value(params, "id")) {
        add(*id);
    }
    if (points.empty()) return invalid_params(command, "`ids` names no comment on this page");
    // Starts as an empty box on the first pin, so the union covers the pins and nothing else, such
    // as the origin.
    geom::Rect box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const geom::Point& p : points)
        box = box.union_with(p);
    // A pin at an infinite or undefined position would carry into the zoom and centre. The view
    // then stays as it is, and the answer reports the unchanged zoom.
    const bool finite =
        std::isfinite(box.x0) && std::isfinite(box.y0) && std::isfinite(box.x1) && std::isfinite(box.y1);
    const double before = t.view.zoom;
    if (finite) {
        const bool extent = box.width() > 0 || box.height() > 0;
        if (extent) {
            // Taking 128 off leaves a margin of 64 on either side, and the floor of 50 keeps the
            // scale positive in a tiny view. The divisor's floor covers pins on one straight line,
            // whose box has no width or no height.
            const double fx = std::max(t.view.width - 128, 50.0) / std::max(box.width(), 1e-6);
            const double fy = std::max(t.view.height - 128, 50.0) / std::max(box.height(), 1e-6);
            // The smaller scale makes both directions fit: a view of 1128 by 628 and a box of 500
            // by 100 give 2 and 5, so the zoom asked for is 2.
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

// A thread that passed the filters, with what the sort reads.
struct Listed {
    // Borrowed from the document's comments, so a record is good only as long as they stay
    // unchanged.
    const Comment* thread;
    std::size_t page;      // the page's place in the document
    std::uint64_t latest;  // the time of its latest message
    std::size_t order;     // its place in the document's list
};

// A listing's search, lower-cased once and asked of every thread. With an ASCII search, a text is read
// in place up to its first byte outside ASCII, from which on the plain search (through the text's lower
// case) answers: no ASCII letter's lower case depends on its neighbours, so a match found before is one
// that search finds too.
class TextSearch {
  public:
    // Holds a view and no copy: the string behind `lowered` has to outlive the search, and its
    // text must already be lower case.
    explicit TextSearch(std::string_view lowered)
        : lowered_(lowered), ascii_(std::all_of(lowered.begin(), lowered.end(), [](char c) {
              return static_cast<unsigned char>(c) < 0x80;
          })) {}

    bool in(std::string_view text) const {
        if (lowered_.empty()) return true;
        if (!ascii_) return base::lowered_contains(text, lowered_);
        const std::size_t n = text.size();
        const std::size_t m = lowered_.size();
        for (std::size_t i = 0; i < n; ++i) {
            const char c = text[i];
            // A character outside ASCII can have an ASCII lower case, as the Kelvin sign has k, so
            // comparing bytes can no longer rule out a match and the whole text is handed over.
            if (static_cast<unsigned char>(c) >= 0x80) return base::lowered_contains(text, lowered_);
            // With fewer bytes left than the search has, the loop goes on instead of returning,
            // because a later byte outside ASCII must still reach the plain search.
            if (base::ascii_lower(c) != lowered_[0] || n - i < m) continue;
            std::size_t k = 1;
            while (k < m && base::ascii_lower(text[i + k]) == lowered_[k])
                ++k;
            if (k == m) return true;
        }
        return false;
    }

    // The message or author of the thread or a reply has the search.
    bool in_texts(const Comment& thread) const {
        // Frame names are not looked at here; listed() uses this test when no frame name can
        // match.
        if (in(thread.message.text) || in(thread.message.author)) return true;
        return std::any_of(thread.replies.begin(), thread.replies.end(), [this](const model::Message& reply) {
            return in(reply.text) || in(reply.author);
        });
    }

  private:
    std::string_view lowered_;
    bool ascii_;
};

// The threads that pass the options, in list order.
std::vector<Listed> listed(const model::Document& doc, const CommentListOptions& options,
                           std::string_view person) {
    // Pages by id with their place in the document, searched by halving: a handful of pages each listed
    // thread is looked up on.
    std::vector<std::pair<NodeId, std::size_t>> page_order;
    page_order.reserve(doc.pages.size());
    for (std::size_t i = 0; i < doc.pages.size(); ++i)
        page_order.emplace_back(doc.pages[i], i);
    std::sort(page_order.begin(), page_order.end());
    const CommentListFilter& f = options.filter;
    // Trimming makes a search of blanks the same as none, so it filters nothing out. The string is
    // kept in a local because TextSearch only refers to it.
    const std::string query = f.query ? base::to_lower(base::trim_white_space(*f.query)) : std::string();
    CommentFrames frames(doc);
    // Whether a frame's name can match does not depend on the thread: asked once, it spares finding the
    // frame of each thread whose texts don't match.
    const bool frames_may_match = !query.empty() && frames.some_frame_name_contains(query);
    const TextSearch search(query);
    // Grown as threads pass: most listings keep a few of many, and a buffer for all of them costs a
    // large allocation each time.
    std::vector<Listed> kept;
    // Each thread is a record of its own somewhere on the heap and the filters read several of its
    // lines: asking for the records a few threads ahead overlaps the waits for memory.
    constexpr std::size_t kAhead = 8;
    // `ahead` starts eight records in front and moves one per turn, so the turn for thread 0 asks
    // for record 8. Near the end it stops while the loop finishes.
    auto ahead = doc.comments.begin();
    for (std::size_t i = 0; i < kAhead && ahead != doc.comments.end(); ++i, ++ahead)
        prefetch_thread(*ahead);
    std::size_t order = 0;
    for (auto it = doc.comments.begin(); it != doc.comments.end(); ++it, ++order) {
        const Comment& thread = *it;
        if (ahead != doc.comments.end()) {
            prefetch_thread(*ahead);
            ++ahead;
        }
        // The pairs are sorted by id, and a place of 0 is the lowest possible, so the search lands
        // on the first pair of that page.
        auto page = std::lower_bound(page_order.begin(), page_order.end(),
                                     std::pair<NodeId, std::size_t>{thread.page, 0});
        // Threads whose page is no longer in the document drop out even when all pages are listed,
        // in line with open_comment, which refuses them.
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
        // The frame is found after the simpler tests have passed. A thread without a frame never
        // equals the one asked for.
        if (options.frame && frames.frame_of(thread) != options.frame) continue;
        if (!query.empty() && !(frames_may_match ? comment_matches_search(doc, thread, query, frames)
                                                 : search.in_texts(thread)))
            continue;
        kept.push_back({&thread, page->second, model::thread_latest_time(thread), order});
    }
    // The list order breaks the last ties, so the order is the one a stable sort gives, without its
    // buffer.
    const bool by_page = f.sort == CommentSort::page;
    // Newest first, then the higher id. Take threads at page places 0, 1, 0 with latest times 50,
    // 90, 70: by date they come as 90, 70, 50, and by page as 70, 50, 90.
    std::sort(kept.begin(), kept.end(), [by_page](const Listed& a, const Listed& b) {
        if (by_page && a.page != b.page) return a.page < b.page;
        if (a.latest != b.latest) return a.latest > b.latest;
        if (a.thread->id != b.thread->id) return a.thread->id > b.thread->id;
        return a.order < b.order;
    });
    return kept;
}

// The rows of a listing, made in place in the answer.
json::Json rows_of(const model::Document& doc, std::span<const Listed> threads, std::string_view person) {
    json::Json out = json::Json::array();
    auto& rows = out.get_ref<json::Json::array_t&>();
    rows.reserve(threads.size());
    // One context serves all rows, so its cached page and frame carry over from one row to the
    // next.
    RowContext context(doc);
    for (const Listed& l : threads)
        put_comment_row(rows.emplace_back(), doc, *l.thread, person, context);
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
    json::Json out(json::Json::value_t::object);
    // The temporary vector from listed() lives until this whole expression ends, so the span over
    // it holds while the rows are built.
    out.get_ref<json::Json::object_t&>().try_emplace("comments",
                                                     rows_of(doc, listed(doc, *options, person), person));
    return out;
}

}  // namespace

// Keeps the order of the ids, and an id given twice gives two rows. Unlike a listing, it does not
// drop threads of deleted pages; if the page's node is gone, `pageName` is null.
json::Json comment_rows(const model::Document& doc, std::span<const NodeId> ids, std::string_view person) {
    json::Json out = json::Json::array();
    auto& rows = out.get_ref<json::Json::array_t&>();
    rows.reserve(ids.size());
    RowContext context(doc);
    for (NodeId id : ids)
        if (const Comment* thread = doc.comments.find(id))
            put_comment_row(rows.emplace_back(), doc, *thread, person, context);
    return out;
}

json::Json comment_json(const model::Document& doc, const Comment& thread, std::string_view person) {
    RowContext context(doc);
    json::Json out;
    put_comment_row(out, doc, thread, person, context);
    return out;
}

// Shares the filtering and sorting of the list command, so stepping with the same options meets
// the threads in the order a listing shows. The pointers belong to the document.
std::vector<const Comment*> list_comments(const model::Document& doc, const CommentListOptions& options,
                                          std::string_view person) {
    const std::vector<Listed> kept = listed(doc, options, person);
    std::vector<const Comment*> out;
    out.reserve(kept.size());
    for (const Listed& l : kept)
        out.push_back(l.thread);
    return out;
}

// The parameter texts quote defaults that are set elsewhere, in the handlers and in
// comment_list_filter, so a change there has to be repeated here.
std::vector<CommandRecord> reading_commands() {
    return {
        {"comment.open", "Open comment",
         "{id | link, view? (fit: zoom to the thread's frame, default; center: centre the pin; keep), "
         "author?}",
         comment_open, false},
        {"comment.next", "Next comment",
         "{id? (the thread to step from; omitted: the first or last), dir? (1 next, -1 previous; default 1), "
         "page?, filter?, sort?, query? (the list, as comment.list), author?, frame?, resolved?}",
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
