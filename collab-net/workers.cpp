/*
 * Carries out relay requests and the thread bodies of live sessions by chaining the exchange,
 * upload and connection calls and turning their results into engine answers or events. The
 * dispatcher picks a runner by the request's variant alternative, and an error from a step becomes
 * that kind's failure text. The joining and publishing bodies end in the same guest connection
 * call, once a file and token have been written into the guest's configuration where needed. They
 * tell the engine what happened through the outbox and read its commands from the receiver, so the
 * order of pushes is the order in which the engine learns of the steps.
 */
#include "collab-net/workers.h"

#include <fmt/format.h>

#include "base/log.h"
#include "base/overloaded.h"
#include "format/native_archive.h"

namespace brendosta::collab_net {

namespace {

using std::chrono::milliseconds;
using Status = engine::event::Status;

// Used by the request runners and the library fetches; the join and publish threads pass the
// timeout from their own configuration instead.
constexpr milliseconds kRequestTimeout = kConnectTimeout;

// Wraps a text as the error side of an expected, so one helper serves the answer types with
// different success values.
tl::unexpected<std::string> fail(std::string text) {
    return tl::unexpected(std::move(text));
}

// ---- Team libraries.

// A file kept on a server so that it can hold a library: the upload of a document with the key.
engine::LibraryAnswer keep_file(const std::string& address, const engine::KeepFile& keep,
                                const NetSettings& settings) {
    // The key is settled before the archive is read and the archive is read before anything is
    // sent, so a bad address, a missing key or an unreadable document ends here without an upload.
    auto parsed = parse_server_address(address);
    if (!parsed) return {fail(std::move(parsed.error()))};
    std::optional<std::string> key = keep.key;
    // A blank key counts as not given, which lets the key in the address's query take its place. A
    // key that isn't blank wins over the one in the address.
    if (key && blank(*key)) key.reset();
    if (!key) key = usable_key(parsed->query);
    if (!key) return {fail(std::string(kMissingKey))};
    auto loaded = format::read_native_document(keep.archive);
    if (!loaded) return {fail(format::load_error_text(loaded.error()))};
    auto up = upload_file(parsed->address, key, keep.name, loaded->document, settings, kRequestTimeout);
    if (!up) return {fail(std::move(up.error()))};
    return {engine::KeepReply{engine::KeptFile{up->file.id, up->edit_link, up->view_link}}};
}

// ---- One management action.

// The kinds a management request expects; any other is a failure that quotes it.
ManageReply expected_reply(ManageReply r) {
    // Failed is among the expected kinds, so a server's own refusal passes through with its reason
    // untouched. Only the remaining kinds are replaced by a new Failed built from their debug
    // form.
    const bool expected =
        std::holds_alternative<manage_reply::Failed>(r) || std::holds_alternative<manage_reply::Links>(r) ||
        std::holds_alternative<manage_reply::Link>(r) || std::holds_alternative<manage_reply::Done>(r) ||
        std::holds_alternative<manage_reply::Owned>(r);
    if (expected) return r;
    return manage_reply::Failed{fmt::format("the server answered {}", debug_form(r))};
}

engine::SharedLink shared_link(const ShareCode& c) {
    return engine::SharedLink{c.id, c.link, c.code};
}

// The failure of a join code's lookup as the person joining reads it.
std::string code_failure(const std::string& error, const ServerAddress& server) {
    // The prefix separates a server that answered from one that could not be asked. For example,
    // "the server refused: no such code" is shown as "no such code", while an error without the
    // prefix is put in brackets after "Couldn't reach the server".
    constexpr std::string_view refused = "the server refused: ";
    if (error.starts_with(refused)) {
        std::string reason = error.substr(refused.size());
        // This matches on the wording of the refusal, so a change to that phrase would let the raw
        // reason through in place of the advice to use the invite link.
        if (reason.find("couldn't be read") != std::string::npos) {
            return fmt::format(
                "{} doesn't know join codes yet (it runs an older version): ask for the invite link instead",
                short_server_text(server));
        }
        return reason;
    }
    return fmt::format("Couldn't reach the server ({})", error);
}

// Both bounds are inclusive and count bytes. The explicit ASCII ranges keep the result independent
// of the locale and refuse spaces, slashes and non-ASCII bytes.
bool id_text(std::string_view s, std::size_t lo, std::size_t hi) {
    if (s.size() < lo || s.size() > hi) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    });
}

}  // namespace

// The file id may be 1 to 64 characters and the token 16 to 128, so a 15-character token is
// refused even when the file id is good. Both values come from the server's answer and go into the
// guest's configuration, which is why they are checked first.
bool resolved_file_ok(const ResolvedFile& r) {
    return id_text(r.file, 1, 64) && id_text(r.token, 16, 128);
}

engine::DirectoryAnswer run_publish_request(const engine::DirectoryRequest& request,
                                            const NetSettings& settings) {
    auto parsed = parse_server_address(request.server);
    if (!parsed) return {fail(std::move(parsed.error()))};
    // An address without a key is not an error here, unlike when keeping a file: the exchange is
    // still made, with empty text for the key.
    const std::string key = server_key_param(parsed->query).value_or("");
    auto reply = publish_exchange(parsed->address, key, request.request, settings, kRequestTimeout);
    if (!reply) return {fail(std::move(reply.error()))};
    return {std::move(*reply)};
}

engine::LibraryAnswer run_library_request(const engine::LibraryRequest& request,
                                          const NetSettings& settings) {
    // Keeping a file is an upload, not a library question, so it must be taken out first; the
    // std::get below throws if the variant holds anything but a LibraryRequest.
    if (const auto* keep = std::get_if<engine::KeepFile>(&request.request))
        return keep_file(request.address, *keep, settings);
    auto reply =
        ask_server(request.address, std::get<LibraryRequest>(request.request), settings, kRequestTimeout);
    if (!reply) return {fail(std::move(reply.error()))};
    return {std::move(*reply)};
}

engine::LibraryFetchResult fetch_library(const engine::LibraryFetchItem& item, const NetSettings& settings) {
    using K = engine::LibraryFetchResult::Kind;
    library::Fetch fetch;
    fetch.version = item.version;
    // Usage is attached only when it names a file or at least one component; otherwise the
    // optional stays unset.
    if (!item.usage.file.empty() || !item.usage.components.empty()) fetch.usage = item.usage;
    auto reply = ask_server(item.address, fetch, settings, kRequestTimeout);
    if (!reply) return {K::error, {}, std::move(reply.error())};
    // The archive is moved out of the reply, so it must not be read again afterwards. Unchanged
    // and Empty are results of their own, not errors, and any other reply is kept as Kind::other
    // with its debug form as the text.
    if (auto* l = std::get_if<library_reply::Library>(&*reply)) return {K::bytes, std::move(l->archive), {}};
    if (std::holds_alternative<library_reply::Unchanged>(*reply)) return {K::unchanged, {}, {}};
    if (std::holds_alternative<library_reply::Empty>(*reply)) return {K::no_library, {}, {}};
    return {K::other, {}, debug_form(*reply)};
}

engine::ShareAnswer run_manage_request(const engine::ShareRequest& request, const NetSettings& settings) {
    auto parsed = parse_server_address(request.server);
    if (!parsed) return {fail(std::move(parsed.error()))};
    auto shared = manage_files(parsed->address, usable_key(parsed->query), request.file, request.owner,
                               request.revoke, request.share, settings, kRequestTimeout);
    if (!shared) return {fail(std::move(shared.error()))};
    // Success without links is passed on as an empty optional, which keeps it distinct from a
    // failure. The edit and view links below are read only after this check.
    if (!*shared) return {std::optional<engine::Shared>{}};
    return {engine::Shared{shared_link((*shared)->edit), shared_link((*shared)->view)}};
}

engine::ManageAnswer run_server_request(const engine::ManageRequest& request, const NetSettings& settings) {
    auto parsed = parse_server_address(request.server);
    if (!parsed) return {fail(std::move(parsed.error()))};
    std::vector<ManageAction> actions;
    // At most one action is sent. Without one the list stays empty and the request is still made,
    // which brings back the host information alone.
    if (request.action) actions.push_back(*request.action);
    auto hosted =
        send_server_request(parsed->address, request.file, request.owner, actions, settings, kRequestTimeout);
    if (!hosted) return {fail(std::move(hosted.error()))};
    engine::ManageAnswer::Ok ok;
    ok.host = std::move(hosted->host);
    if (!hosted->replies.empty()) {
        // With a single action only the first reply matters. The link text has to be built before
        // the reply is moved into expected_reply, because it reads the token from inside it.
        ManageReply& r = hosted->replies.front();
        if (const auto* l = std::get_if<manage_reply::Link>(&r))
            ok.link = invite_link_text(parsed->address, request.file, l->link.token);
        ok.reply = expected_reply(std::move(r));
    }
    return {std::move(ok)};
}

engine::ServerAnswer run_request(const engine::ServerRequest& request, const NetSettings& settings) {
    // Each lambda names the common return type, since std::visit needs the same type from every
    // alternative while the runners return different ones.
    return std::visit(base::Overloaded{
                          [&](const engine::DirectoryRequest& r) -> engine::ServerAnswer {
                              return run_publish_request(r, settings);
                          },
                          [&](const engine::LibraryRequest& r) -> engine::ServerAnswer {
                              return run_library_request(r, settings);
                          },
                          [&](const engine::LibraryFetchItem& r) -> engine::ServerAnswer {
                              return engine::LibraryFetchAnswer{fetch_library(r, settings)};
                          },
                          [&](const engine::ShareRequest& r) -> engine::ServerAnswer {
                              return run_manage_request(r, settings);
                          },
                          [&](const engine::ManageRequest& r) -> engine::ServerAnswer {
                              return run_server_request(r, settings);
                          },
                      },
                      request);
}

// The cases follow the order of alternatives in ServerRequest: 0 directory, 1 library, 2 library
// fetch, 3 share, and the rest manage. Reordering the variant would still compile but give an
// answer of the wrong kind, so both must change together.
engine::ServerAnswer failed_answer(const engine::ServerRequest& request, std::string text) {
    switch (request.index()) {
        case 0:
            return engine::DirectoryAnswer{fail(std::move(text))};
        case 1:
            return engine::LibraryAnswer{fail(std::move(text))};
        case 2:
            return engine::LibraryFetchAnswer{
                engine::LibraryFetchResult{engine::LibraryFetchResult::Kind::error, {}, std::move(text)}};
        case 3:
            return engine::ShareAnswer{fail(std::move(text))};
        default:
            return engine::ManageAnswer{fail(std::move(text))};
    }
}

void join_worker(GuestConfig config, GuestOutbox& outbox, GuestReceiver& commands, GuestClock& clock,
                 const CodeResolver& resolve) {
    if (!config.code) {
        guest_connect(config, outbox, commands, clock);
        return;
    }
    // Pushed before the lookup, so the engine sees a connecting status while the code is being
    // resolved. Both calls that pass true to guest_connect come after this status has already been
    // pushed.
    outbox.push(engine::event::StatusChanged{Status::connecting, 0, {}});
    auto resolved = resolve(config.server, *config.code, config.settings, config.connect_timeout);
    std::string failure;
    if (!resolved) {
        failure = code_failure(resolved.error(), config.server);
    } else if (!resolved_file_ok(*resolved)) {
        failure = "the server answered the join code with something that isn't a file";
    } else {
        // The code is exchanged for a file and token and then cleared, so the configuration handed
        // on looks like one that named its file from the start.
        config.file = std::move(resolved->file);
        config.token = std::move(resolved->token);
        config.code.reset();
        guest_connect(config, outbox, commands, clock, true);
        return;
    }
    // A failed lookup never reaches guest_connect. It is reported as a fatal end with zero
    // attempts, and an event is pushed only if the decision carries one.
    std::uint32_t attempts = 0;
    EndDecision d =
        end_decision({EndReason::Kind::fatal, std::move(failure)}, false, attempts, config, outbox);
    if (d.event) outbox.push(std::move(*d.event));
}

void publish_worker(PublishJob job, GuestOutbox& outbox, GuestReceiver& commands, GuestClock& clock) {
    outbox.push(engine::event::StatusChanged{Status::connecting, 0, {}});
    // The document pointer is dereferenced unchecked, so the job must hold one. A failed upload
    // ends the thread with a failed status, before any Published event.
    auto up = upload_file(job.server, job.key, job.file_name, *job.document, job.guest.settings,
                          job.guest.connect_timeout);
    if (!up) {
        outbox.push(engine::event::StatusChanged{
            Status::failed, 0, fmt::format("Couldn't publish to the server: {}", up.error())});
        return;
    }
    // Copies are taken from the upload result because its file id, owner and edit token are needed
    // again below.
    engine::PublishedRecord record{job.server_text, up->file.id, up->file.name, up->edit_link,
                                   up->view_link,   up->owner,   up->expires};
    outbox.push(engine::event::Published{std::move(record)});
    // Sharing comes after the Published event and its failure does not undo the publishing: the
    // error travels in the SharedLinks event and the thread goes on to connect.
    if (job.share) {
        auto shared = manage_files(job.server, job.key, up->file.id, up->owner.value_or(""), {}, true,
                                   job.guest.settings, job.guest.connect_timeout);
        // The empty failure is only an initial value; each of the three branches below replaces it
        // before the event is pushed.
        engine::event::SharedLinks links{fail(std::string())};
        if (!shared) {
            links.shared = fail(std::move(shared.error()));
        } else if (!*shared) {
            links.shared = fail("the server didn't make the links");
        } else {
            links.shared = engine::Shared{shared_link((*shared)->edit), shared_link((*shared)->view)};
        }
        outbox.push(std::move(links));
    }
    // Commands may have queued up during the upload and the link request. They are drained here to
    // look for a Leave anywhere among them, not just at the front.
    bool closed = false;
    std::vector<GuestCommand> queued = commands.take_queued(closed);
    const bool left = closed || std::any_of(queued.begin(), queued.end(), [](const GuestCommand& c) {
                          return std::holds_alternative<guest::Leave>(c);
                      });
    // A closed channel or a Leave ends the thread without connecting and without a further event.
    // The uploaded file is not withdrawn, and the drained commands are dropped.
    if (left) return;
    // Without this the connection would miss what the engine sent while the upload was running.
    commands.put_back(std::move(queued));
    // The guest part is moved out only now, since its settings and timeout were still needed for
    // the upload and sharing. The server, file and token are then filled in from the job and the
    // upload.
    GuestConfig config = std::move(job.guest);
    config.server = job.server;
    config.file = up->file.id;
    config.token = up->edit.token;
    guest_connect(config, outbox, commands, clock, true);
}

void library_worker(const std::vector<engine::LibraryFetchItem>& items, const NetSettings& settings,
                    const std::function<void(engine::LiveEvent)>& push, std::atomic<bool>& running) {
    // Items are fetched one after another and each result is pushed before the next fetch starts.
    // A failed item yields an error result and does not stop the rest.
    for (const engine::LibraryFetchItem& item : items)
        push(engine::event::LibraryFetched{item.address, fetch_library(item, settings)});
    // Cleared after the last push, so whoever sees false can rely on every result having been
    // handed over. An empty list goes straight to this step.
    running.store(false);
}

}  // namespace brendosta::collab_net
