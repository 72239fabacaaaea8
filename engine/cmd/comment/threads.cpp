/*
 * Carries out the commands that write comment threads, plus those that give a link or the names of
 * people, and lists them for the registry in thread_commands(). The handlers read their
 * parameters, check them against the active tab's document and return any error before a change is
 * made. Reads go through thread_of() and writes through writable_thread() or document_make_mut(),
 * which may swap in a private copy of the document. References taken for reading must therefore
 * not be relied on after the first write. Several handlers skip the write when the result would be
 * the same.
 */
#include "engine/cmd/comment/threads.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/cmd/comment/comment_params.h"
#include "engine/cmd/comment/comment_refs.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "model/comment_anchors.h"

namespace brendosta::engine {
namespace {

using model::Comment;

// Copies every thread, because the model functions that choose an id and collect names are handed
// a vector rather than the document's own container.
std::vector<Comment> all_threads(const model::Document& doc) {
    return std::vector<Comment>(doc.comments.begin(), doc.comments.end());
}

const json::Json& param_or_null(const json::Json& params, std::string_view key) {
    // A static null gives the reference something to refer to after the call when the key is
    // absent; an ordinary local would be gone by then.
    static const json::Json null_value;
    const json::Json* v = param_value(params, key);
    return v ? *v : null_value;
}

json::Json ok() {
    return json::Json{{"ok", true}};
}

// The thread of the active tab made private for writing; comment_id_param has checked that it exists.
Comment& writable_thread(Session& s, std::uint64_t id) {
    return *document_make_mut((*current_tab(s))->document).comments.mutate(id);
}

// Neither the tab nor the thread is checked here, so call it only with an id that comment_id_param
// has accepted for this session.
const Comment& thread_of(const Session& s, std::uint64_t id) {
    return *(*current_tab(s))->document->comments.find(id);
}

CommandResult comment_add(Session& s, const json::Json& params) {
    constexpr std::string_view command = "comment.add";
    auto x = required_number_param(command, params, "x");
    if (!x) return fail(x.error());
    auto y = required_number_param(command, params, "y");
    if (!y) return fail(y.error());
    auto text = comment_text_param(command, params);
    if (!text) return fail(text.error());
    const std::string person = acting_author(s, params);
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    const NodeId page = node_id_param(params, "page").value_or(t.page);
    const model::Document& now = *t.document;
    if (std::find(now.pages.begin(), now.pages.end(), page) == now.pages.end())
        return invalid_params(command, fmt::format("{} is not a page", page));
    const geom::Point point{*x, *y};
    // An absent `anchor` reaches the model as null here, while comment.move turns it into true, so
    // the two commands differ in their default.
    const std::optional<NodeId> anchor =
        model::resolve_comment_anchor(now, page, point, param_or_null(params, "anchor"));
    const geom::Point stored = model::to_anchor_local(now, anchor, point);
    Comment thread;
    thread.id = model::new_comment_id(all_threads(now), now.client_id);
    thread.page = page;
    thread.anchor = anchor;
    thread.x = stored.x;
    thread.y = stored.y;
    thread.message = model::Message{person, std::move(*text), now_seconds(), 0, {}};
    model::reset_read_by(thread, person);
    // The reads of `now` are finished before the write below, and the id is copied out before the
    // thread is moved into the document.
    const std::uint64_t id = thread.id;
    document_make_mut(t.document).comments.push_back(std::move(thread));
    return json::Json{{"id", id}, {"link", comment_link(id)}};
}

CommandResult comment_reply(Session& s, const json::Json& params) {
    constexpr std::string_view command = "comment.reply";
    auto id = comment_id_param(command, params, s);
    if (!id) return fail(id.error());
    const std::string person = acting_author(s, params);
    auto text = comment_text_param(command, params);
    if (!text) return fail(text.error());
    Comment& thread = writable_thread(s, *id);
    thread.replies.push_back(model::Message{person, std::move(*text), now_seconds(), 0, {}});
    thread.resolved = false;
    // Earlier readers have not seen the new reply, so the list starts again with the replier
    // alone.
    model::reset_read_by(thread, person);
    return json::Json{{"reply", thread.replies.size() - 1}};
}

CommandResult comment_edit(Session& s, const json::Json& params) {
    constexpr std::string_view command = "comment.edit";
    auto id = comment_id_param(command, params, s);
    if (!id) return fail(id.error());
    auto text = comment_text_param(command, params);
    if (!text) return fail(text.error());
    const std::string person = acting_author(s, params);
    // The index counts the opening message as 0, so the parameter `reply` 0 gives 1 and an absent
    // `reply` gives 0.
    auto index = reply_index_param(command, thread_of(s, *id), params);
    if (!index) return fail(index.error());
    const model::Message& current = message_at(thread_of(s, *id), *index);
    if (auto allowed = check_message_author(command, current, person, "edit this message"); !allowed)
        return fail(allowed.error());
    // Comes after the author check, so another person is refused even with the same text, and
    // before the write, so an unchanged text gets no edit time.
    if (current.text == *text) return ok();
    model::Message& message = message_at(writable_thread(s, *id), *index);
    message.text = std::move(*text);
    // An edit time of 0 means never edited, so a clock that reads 0 is stored as 1.
    message.edited = std::max<std::uint64_t>(now_seconds(), 1);
    return ok();
}

// One emoji as a client sends it: a short run of characters without spaces or control characters.
bool one_emoji(std::string_view text) {
    // The limit is in bytes: a plain thumbs-up takes 4, which leaves room for emoji built from
    // several code points.
    if (text.empty() || text.size() > 32) return false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // next_char moves `pos` forward, which is what ends the loop; text it cannot decode is
        // refused.
        const std::optional<char32_t> c = base::next_char(text, pos);
        if (!c) return false;
        if (base::is_white_space(*c) || *c < 0x20 || (*c >= 0x7F && *c <= 0x9F)) return false;
    }
    return true;
}

CommandResult comment_react(Session& s, const json::Json& params) {
    constexpr std::string_view command = "comment.react";
    auto id = comment_id_param(command, params, s);
    if (!id) return fail(id.error());
    auto emoji_text = required_text_param(command, params, "emoji");
    if (!emoji_text) return fail(emoji_text.error());
    const std::string emoji(base::trim_white_space(*emoji_text));
    if (!one_emoji(emoji)) return invalid_params(command, "`emoji` must be one emoji");
    const std::string person = acting_author(s, params);
    auto index = reply_index_param(command, thread_of(s, *id), params);
    if (!index) return fail(index.error());
    const bool present = model::has_reaction(message_at(thread_of(s, *id), *index), emoji, person);
    // Without `on` the opposite of the present state is wanted, which makes a toggle. With it, a
    // state that already holds is answered without a write.
    const bool wanted = bool_param(params, "on").value_or(!present);
    if (wanted != present)
        model::toggle_reaction(message_at(writable_thread(s, *id), *index), emoji, person,
                               wanted ? model::ReactionMode::add : model::ReactionMode::remove);
    return json::Json{{"on", wanted}};
}

CommandResult comment_resolve(Session& s, const json::Json& params) {
    auto id = comment_id_param("comment.resolve", params, s);
    if (!id) return fail(id.error());
    const bool resolved = bool_param(params, "resolved").value_or(true);
    if (thread_of(s, *id).resolved != resolved) writable_thread(s, *id).resolved = resolved;
    return ok();
}

CommandResult comment_move(Session& s, const json::Json& params) {
    constexpr std::string_view command = "comment.move";
    auto id = comment_id_param(command, params, s);
    if (!id) return fail(id.error());
    auto x = required_number_param(command, params, "x");
    if (!x) return fail(x.error());
    auto y = required_number_param(command, params, "y");
    if (!y) return fail(y.error());
    const json::Json* given = param_value(params, "anchor");
    // Null counts as not given, so a client that sends an empty `anchor` still gets the default of
    // pinning to a frame.
    const json::Json anchor_param = given && !given->is_null() ? *given : json::Json(true);
    const model::Document& now = *(*current_tab(s))->document;
    const geom::Point point{*x, *y};
    // The thread's own page is used, not the tab's, so a move never carries a thread to another
    // page.
    const std::optional<NodeId> anchor =
        model::resolve_comment_anchor(now, thread_of(s, *id).page, point, anchor_param);
    const geom::Point stored = model::to_anchor_local(now, anchor, point);
    Comment& thread = writable_thread(s, *id);
    thread.anchor = anchor;
    thread.x = stored.x;
    thread.y = stored.y;
    return ok();
}

CommandResult comment_delete(Session& s, const json::Json& params) {
    constexpr std::string_view command = "comment.delete";
    auto id = comment_id_param(command, params, s);
    if (!id) return fail(id.error());
    const std::string person = acting_author(s, params);
    auto index = reply_index_param(command, thread_of(s, *id), params);
    if (!index) return fail(index.error());
    // Refers into the document as it is before the write, so both author checks must stay ahead of
    // the erasing.
    const model::Message& message = message_at(thread_of(s, *id), *index);
    if (*index > 0) {
        if (auto allowed = check_message_author(command, message, person, "delete this reply"); !allowed)
            return fail(allowed.error());
        Comment& thread = writable_thread(s, *id);
        // Reply 0 arrives as index 1 and is erased at position 0; the replies after it each move
        // down one, so numbers a client holds for them go stale.
        thread.replies.erase(thread.replies.begin() + static_cast<std::ptrdiff_t>(*index - 1));
        return ok();
    }
    if (auto allowed = check_message_author(command, message, person, "delete this thread"); !allowed)
        return fail(allowed.error());
    document_make_mut((*current_tab(s))->document).comments.erase(*id);
    return ok();
}

CommandResult comment_mark_read(Session& s, const json::Json& params) {
    constexpr std::string_view command = "comment.markRead";
    const json::Json* read_value = param_value(params, "read");
    const bool read = (read_value ? value_as_bool(*read_value) : std::nullopt).value_or(true);
    const std::string person = acting_author(s, params);
    std::optional<std::uint64_t> target;
    const json::Json* id_value = param_value(params, "id");
    const json::Json* link_value = param_value(params, "link");
    // An id or link that is given but wrong ends in an error; only when both are absent or null
    // does the command cover every thread.
    if ((id_value && !id_value->is_null()) || (link_value && !link_value->is_null())) {
        auto id = comment_id_param(command, params, s);
        if (!id) return fail(id.error());
        target = *id;
    }
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& now = *(*tab)->document;
    // set_thread_read changes the thread it is given, so the trial runs on a copy. This tells
    // whether there is anything to do before the document is made writable.
    auto would_change = [&](const Comment& thread) {
        Comment copy = thread;
        return model::set_thread_read(copy, person, read);
    };
    std::size_t changed = 0;
    if (target) {
        if (would_change(*now.comments.find(*target))) {
            model::set_thread_read(writable_thread(s, *target), person, read);
            changed = 1;
        }
    } else if (std::any_of(now.comments.begin(), now.comments.end(), would_change)) {
        // Reached only when at least one thread would change, so repeating the command leaves the
        // document untouched. The callback counts the changed threads and also reports each result
        // to update_each.
        document_make_mut((*tab)->document).comments.update_each([&](Comment& thread) {
            const bool did = model::set_thread_read(thread, person, read);
            changed += did ? 1 : 0;
            return did;
        });
    }
    return json::Json{{"changed", changed}};
}

CommandResult comment_link_command(Session& s, const json::Json& params) {
    auto id = comment_id_param("comment.link", params, s);
    if (!id) return fail(id.error());
    return json::Json{{"link", comment_link(*id)}};
}

// The parameters are ignored: `you` is the session's own name, even if an `author` is sent.
CommandResult comment_people_command(Session& s, const json::Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    return json::Json{{"people", model::comment_people(all_threads(*(*tab)->document))},
                      {"you", session_author(s)}};
}

}  // namespace

// The last value of each row is the flag for changing the document. markRead has false although it
// writes read state, which is why it adds no undo step.
std::vector<CommandRecord> thread_commands() {
    return {
        {"comment.add", "Add comment",
         "{x, y, text, page?, author?, anchor? (node id to pin to; true = innermost frame under the point)}",
         comment_add, true},
        {"comment.reply", "Reply to comment", "{id, text, author?, link? (in place of id)}", comment_reply,
         true},
        {"comment.edit", "Edit comment",
         "{id, text, reply? (index; omit for the first message), author?, link? (in place of id)}",
         comment_edit, true},
        {"comment.react", "React to comment",
         "{id, emoji, reply? (index; omit for the first message), on? (default: toggle), author?, link? (in "
         "place of id)}",
         comment_react, true},
        {"comment.resolve", "Resolve comment", "{id, resolved? (default true), link? (in place of id)}",
         comment_resolve, true},
        {"comment.move", "Move comment",
         "{id, x, y, anchor? (default true: pin to the innermost frame under the point; false: to the page; "
         "or a node id), link? (in place of id)}",
         comment_move, true},
        {"comment.delete", "Delete comment",
         "{id, reply? (index: delete one reply; omit to delete the thread), author?, link? (in place of id)}",
         comment_delete, true},
        {"comment.markRead", "Mark comment as read",
         "{id? | link? (omit: every thread), read? (default true; false marks it unread), author?}",
         comment_mark_read, false},
        {"comment.link", "Copy link to comment", "{id, link? (in place of id)}", comment_link_command, false},
        {"comment.people", "People in comments", "{}", comment_people_command, false},
    };
}

}  // namespace brendosta::engine
