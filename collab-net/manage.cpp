/*
 * Turns sharing, unsharing and uploading into lists of manage actions, sends a list over one
 * connection and matches the answers to it by position. `manage_files` and `upload_file` both go
 * through `run_actions`, which picks the keyed exchange or the owner's, so the code after it sees
 * one list of replies either way. Sharing takes two exchanges, because the join codes are asked
 * for with tokens that the first one's answers bring. Failures travel back as text in the
 * `Exchange` result.
 */
#include "collab-net/manage.h"

#include <fmt/format.h>

#include "base/log.h"
#include "collab/host_checks.h"
#include "collab/position_keys.h"

namespace brendosta::collab_net {

namespace {

tl::unexpected<std::string> fail(std::string text) {
    return tl::unexpected(std::move(text));
}

// The replies of one exchange, keyed or as the owner.
Exchange<std::vector<ManageReply>> run_actions(const ServerAddress& address,
                                               const std::optional<std::string>& key, std::string_view file,
                                               std::string_view owner,
                                               const std::vector<ManageAction>& actions,
                                               const NetSettings& settings,
                                               std::chrono::milliseconds connect_timeout) {
    // A key that is present wins; `file` and `owner` then play no part in opening the exchange.
    if (key) return manage_with_key(address, *key, actions, settings, connect_timeout);
    auto hosted = send_server_request(address, file, owner, actions, settings, connect_timeout);
    if (!hosted) return fail(std::move(hosted.error()));
    // The owner's exchange also returns the hosting answer, which is dropped here: callers read
    // just the replies to their actions.
    return std::move(hosted->replies);
}

// `reply` may be null or hold something other than a code. The link is still returned then, with
// `code` left empty.
ShareCode share_code(const ServerAddress& address, std::string_view file, const NewLink& link,
                     const ManageReply* reply) {
    ShareCode c{link.link.id, invite_link_text(address, file, link.token), std::nullopt};
    if (reply) {
        if (const auto* code = std::get_if<manage_reply::Code>(reply)) c.code = code->code;
    }
    return c;
}

}  // namespace

// An empty text counts as blank too, since the search finds nothing in it.
bool blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

std::optional<std::string> usable_key(const QueryPairs& query) {
    auto key = server_key_param(query);
    // White space matters to this test alone: a key with spaces around it is returned with them,
    // not trimmed.
    if (!key || blank(*key)) return std::nullopt;
    return key;
}

Exchange<std::optional<SharedCodes>> manage_files(const ServerAddress& address,
                                                  const std::optional<std::string>& key,
                                                  std::string_view file, std::string_view owner,
                                                  const std::vector<std::string>& revoke, bool make_links,
                                                  const NetSettings& settings,
                                                  std::chrono::milliseconds connect_timeout) {
    // Revokes go first, then the edit link, then the view link. The code below depends on this
    // order, because replies come back one per action in the order sent.
    std::vector<ManageAction> actions;
    for (const std::string& link : revoke)
        actions.emplace_back(manage::Revoke{std::string(file), link});
    if (make_links) {
        actions.emplace_back(manage::CreateLink{std::string(file), Access::edit, "Shared (edit)"});
        actions.emplace_back(manage::CreateLink{std::string(file), Access::view, "Shared (view)"});
    }
    auto replies = run_actions(address, key, file, owner, actions, settings, connect_timeout);
    if (!replies) return fail(std::move(replies.error()));

    std::vector<NewLink> made;
    for (const ManageReply& r : *replies) {
        if (const auto* link = std::get_if<manage_reply::Link>(&r)) {
            made.push_back(link->link);
        } else if (const auto* failed = std::get_if<manage_reply::Failed>(&r)) {
            // Only a revoke of a link that is already gone may fail, and only before links are made.
            if (!made.empty() || failed->reason.find("no such link") == std::string::npos)
                return fail(failed->reason);
        }
    }
    // Without `make_links` no link is expected, so an empty optional is the success result. With
    // it, fewer than two links means that the sharing failed.
    if (made.size() < 2) {
        if (make_links) return fail("the server didn't make the links");
        return std::optional<SharedCodes>{};
    }
    // With two revokes before them the replies are revoke, revoke, edit, view; `made` keeps the
    // last two, so edit is the one before the end.
    const NewLink& edit = made[made.size() - 2];
    const NewLink& view = made.back();

    std::vector<ManageAction> codes{manage::Code{std::string(file), edit.token},
                                    manage::Code{std::string(file), view.token}};
    auto answered = run_actions(address, key, file, owner, codes, settings, connect_timeout);
    // The links exist on the server by now, so a failure is logged and both codes stay empty,
    // rather than losing the links to an error.
    if (!answered) {
        if (base::log_enabled(kManageLogTarget, base::LogLevel::Info)) {
            base::log(kManageLogTarget, base::LogLevel::Info,
                      fmt::format("live session: no join codes from {}: {}", short_server_text(address),
                                  answered.error()));
        }
    }
    // Null stands both for a failed exchange and for a reply list that is too short. The pointer
    // leads into `answered`, so it must not outlive it.
    auto reply_at = [&](std::size_t i) -> const ManageReply* {
        return answered && i < answered->size() ? &(*answered)[i] : nullptr;
    };
    return SharedCodes{share_code(address, file, edit, reply_at(0)),
                       share_code(address, file, view, reply_at(1))};
}

Exchange<Uploaded> upload_file(const ServerAddress& address, const std::optional<std::string>& key,
                               std::string_view file_name, const model::Document& document,
                               const NetSettings& settings, std::chrono::milliseconds connect_timeout) {
    // The document gets position keys before it is turned into ops; a document that can't be
    // expressed as ops fails here, before a connection is opened.
    auto ops = collab::document_as_ops(collab::assign_position_keys(document));
    if (!ops) return fail(collab::fmt_collab_error(ops.error()));
    std::vector<ManageAction> actions{manage::Publish{std::string(file_name), std::move(*ops)}};
    auto replies = run_actions(address, key, "", "", actions, settings, connect_timeout);
    if (!replies) return fail(std::move(replies.error()));
    if (replies->empty()) return fail("the server didn't say where the file is");
    ManageReply& r = replies->front();
    // Reads the id and tokens from `u`, because the reply's own fields have been moved out by
    // then. The two empty strings in the initialisers below are the invite links filled in here.
    auto links = [&](Uploaded& u) {
        u.edit_link = invite_link_text(address, u.file.id, u.edit.token);
        u.view_link = invite_link_text(address, u.file.id, u.view.token);
        return u;
    };
    if (auto* p = std::get_if<manage_reply::Published>(&r)) {
        Uploaded u{std::move(p->file), std::move(p->edit), std::move(p->view), {}, {},
                   std::nullopt,       std::nullopt};
        return links(u);
    }
    // This answer also carries the owner token and the expiry, which `Published` leaves empty.
    if (auto* h = std::get_if<manage_reply::Hosted>(&r)) {
        Uploaded u{std::move(h->file),  std::move(h->edit), std::move(h->view), {}, {},
                   std::move(h->owner), h->expires};
        return links(u);
    }
    if (auto* f = std::get_if<manage_reply::Failed>(&r)) return fail(std::move(f->reason));
    return fail("the server didn't say where the file is");
}

}  // namespace brendosta::collab_net
