/*
 * Turns a comment thread and its messages into plain values a card can show, and carries out the
 * action a click leaves pending. The builders take the thread id, the message and the user's name
 * and return labels, chips or a ThreadAction without touching application state. Menu labels and
 * tooltips of the toggle are translation keys, not translated text. apply_thread_action is the one
 * function here that changes AppState: it runs the command first and updates drafts only once that
 * has given a result.
 */
#include "ui/panels/comments/thread_card.h"

#include <algorithm>

#include "base/overloaded.h"
#include "base/unicode.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/comments/comment_state.h"
#include "ui/state/app_state.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

// The first field mirrors the current state while the click carries the opposite one: a resolved
// thread shows as selected, offers "Unresolve" and sends resolved = false.
ResolveToggle resolve_toggle(std::uint64_t thread, bool resolved) {
    return {
        resolved, resolved ? i18n::tr_key("Unresolve") : i18n::tr_key("Resolve"),
        RunCommand{"comment.resolve", json::Json{{"id", json::json_uint(thread)}, {"resolved", !resolved}}}};
}

std::vector<CardMenuEntry> thread_menu_entries(std::uint64_t thread, bool resolved, std::string_view author,
                                               std::string_view user) {
    const json::Json id{{"id", json::json_uint(thread)}};
    std::vector<CardMenuEntry> out;
    out.push_back({i18n::tr_key("Mark as unread"), MarkUnread{}});
    out.push_back({i18n::tr_key("Copy link"), CopyLink{}});
    if (resolved)
        out.push_back({i18n::tr_key("Mark as unresolved"),
                       RunCommand{"comment.resolve",
                                  json::Json{{"id", json::json_uint(thread)}, {"resolved", false}}}});
    else
        out.push_back(
            {i18n::tr_key("Mark as resolved"),
             RunCommand{"comment.resolve", json::Json{{"id", json::json_uint(thread)}, {"resolved", true}}}});
    // These params hold the id alone. With no "reply" key, apply_thread_action takes the command
    // as deleting the whole thread and resets the draft.
    if (author == user) out.push_back({i18n::tr_key("Delete thread"), RunCommand{"comment.delete", id}});
    return out;
}

bool message_has_more(const model::Message& m, std::string_view user) {
    return m.author == user;
}

std::vector<CardMenuEntry> message_menu_entries(std::uint64_t thread, std::size_t index,
                                                const model::Message& m) {
    // The entry carries the message's current text, which becomes the starting text of the edit in
    // apply_thread_action.
    return {{i18n::tr_key("Edit"), EditMessage{index, m.text}},
            {index == 0 ? i18n::tr_key("Delete thread") : i18n::tr_key("Delete"),
             RunCommand{"comment.delete", comment_ref_args(thread, index)}}};
}

namespace {

bool reacted(const model::Reaction& r, std::string_view user) {
    return std::find(r.users.begin(), r.users.end(), user) != r.users.end();
}

}  // namespace

std::array<ReactionPick, 8> reaction_picker(const model::Message& m, std::string_view user) {
    // The size must match kReactionEmoji, whose length bounds the loop that writes into this
    // array.
    std::array<ReactionPick, 8> out;
    for (std::size_t i = 0; i < kReactionEmoji.size(); ++i) {
        out[i].emoji = kReactionEmoji[i];
        // Emoji and user must match within the same reaction. The emoji comparison is exact, so a
        // heart stored with a trailing variation selector does not match the plain U+2764.
        out[i].mine = std::any_of(m.reactions.begin(), m.reactions.end(), [&](const model::Reaction& r) {
            return r.emoji == kReactionEmoji[i] && reacted(r, user);
        });
    }
    return out;
}

std::vector<ReactionChip> reaction_chips(const model::Message& m, std::string_view user) {
    std::vector<ReactionChip> out;
    out.reserve(m.reactions.size());
    // Chips keep the order of the stored reactions and include emoji the picker lacks. A reaction
    // without users still gives a chip, with count "0" and an empty tooltip.
    for (const model::Reaction& r : m.reactions) {
        ReactionChip chip;
        chip.emoji = r.emoji;
        chip.count = std::to_string(r.users.size());
        for (const std::string& u : r.users) {
            if (!chip.tooltip.empty()) chip.tooltip += ", ";
            chip.tooltip += u;
        }
        chip.mine = reacted(r, user);
        out.push_back(std::move(chip));
    }
    return out;
}

ThreadAction react_action(std::uint64_t thread, std::size_t index, std::string_view emoji) {
    json::Json params = comment_ref_args(thread, index);
    params["emoji"] = std::string(emoji);
    return RunCommand{"comment.react", std::move(params)};
}

std::string message_age_text(const model::Message& m, std::uint64_t now) {
    std::string age = short_relative_time(m.created, now);
    // An edited value of 0 means the message was never edited, so the age stands alone.
    if (m.edited == 0) return age;
    return tr_format("{when} · edited", {{"when", age}});
}

std::optional<ThreadAction> reply_action(std::uint64_t thread, std::string_view text) {
    // The trimmed view points into text, so it is copied into the params below. "  hi " sends
    // "hi", and "   " gives no action.
    const std::string_view trimmed = base::trim_white_space(text);
    if (trimmed.empty()) return std::nullopt;
    return RunCommand{"comment.reply",
                      json::Json{{"id", json::json_uint(thread)}, {"text", std::string(trimmed)}}};
}

ThreadAction edit_action(std::uint64_t thread, std::size_t index, std::string_view text) {
    json::Json params = comment_ref_args(thread, index);
    // Unlike reply_action, nothing is trimmed or rejected, so an empty text also yields a command.
    params["text"] = std::string(text);
    return RunCommand{"comment.edit", std::move(params)};
}

void apply_thread_action(AppState& app, std::uint64_t thread, const ThreadAction& action) {
    CommentUiState& c = app.comments;
    // The visitor needs a handler for each alternative of ThreadAction; a new one without a
    // handler does not compile.
    std::visit(base::Overloaded{
                   [&](const CloseCard&) { comment_draft_reset(app); },
                   [&](const RunCommand& run) {
                       // Params {"id": 7} mean the whole thread, while a "reply" key limits the
                       // delete to one message.
                       const bool whole_thread = run.id == "comment.delete" &&
                                                 !(run.params.is_object() && run.params.contains("reply"));
                       // A command without a result stops here, which keeps the typed reply or
                       // edit for another try.
                       if (!run_ui_command(app, run.id, run.params)) return;
                       if (run.id == "comment.edit") {
                           c.edit.reset();
                           c.mentions.clear();
                       } else if (run.id == "comment.reply") {
                           c.reply_text.clear();
                       } else if (whole_thread) {
                           comment_draft_reset(app);
                       }
                   },
                   [&](const CopyLink&) {
                       const std::optional<json::Json> r =
                           run_ui_command(app, "comment.link", json::Json{{"id", json::json_uint(thread)}});
                       if (!r || !r->is_object()) return;
                       const auto link = r->find("link");
                       if (link == r->end() || !link->is_string()) return;
                       if (app.platform.clipboard_set_text)
                           app.platform.clipboard_set_text(link->get_ref<const std::string&>());
                       set_status(app, tr("Link copied"));
                   },
                   [&](const MarkUnread&) {
                       if (run_ui_command(app, "comment.markRead",
                                          json::Json{{"id", json::json_uint(thread)}, {"read", false}}))
                           comment_draft_reset(app);
                   },
                   [&](const EditMessage& e) {
                       // No command runs yet; this replaces any edit in progress. The thread id is
                       // stored too, because a message index has meaning only within its thread.
                       c.edit = MessageEdit{thread, e.index, e.text};
                       c.mentions.clear();
                   },
               },
               action);
}

}  // namespace brendosta::ui
