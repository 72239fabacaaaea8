#include "collab-net/workers.h"

#include <fmt/format.h>

#include "base/base64.h"
#include "base/log.h"
#include "base/overloaded.h"
#include "engine/library/server_exchange.h"
#include "format/native_archive.h"

namespace brendosta::collab_net {

namespace {

using json::Json;
using std::chrono::milliseconds;
using Status = engine::event::Status;

constexpr milliseconds kRequestTimeout = kConnectTimeout;

tl::unexpected<std::string> fail(std::string text) {
    return tl::unexpected(std::move(text));
}

// The one member of a request body, with its object.
std::optional<std::pair<std::string, const Json*>> only_member(const Json& body) {
    if (!body.is_object() || body.size() != 1) return std::nullopt;
    auto it = body.begin();
    if (!it->is_object()) return std::nullopt;
    return std::pair<std::string, const Json*>{it.key(), &*it};
}
std::optional<std::string> text_of(const Json& o, std::string_view key) {
    auto it = o.find(std::string(key));
    if (it == o.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}
std::optional<std::uint64_t> whole_of(const Json& o, std::string_view key) {
    auto it = o.find(std::string(key));
    if (it == o.end() || !it->is_number_unsigned()) return std::nullopt;
    return it->get<std::uint64_t>();
}

constexpr std::string_view kUnreadableRequest = "this request can't be sent: it isn't one the server knows";

// ---- Team libraries.

tl::expected<LibraryRequest, std::string> wire_library_request(const Json& body) {
    auto member = only_member(body);
    if (!member) return fail(std::string(kUnreadableRequest));
    const auto& [name, v] = *member;
    if (name == "fetch") {
        library::Fetch f;
        f.version = whole_of(*v, "since");
        return f;
    }
    if (name == "upload") {
        auto archive = text_of(*v, "archive");
        auto bytes = archive ? base::base64_decode(*archive) : std::nullopt;
        if (!bytes) return fail(std::string(kUnreadableRequest));
        return library::Publish{std::move(*bytes)};
    }
    if (name == "usage") return library::Usage{};
    return fail(std::string(kUnreadableRequest));
}

engine::LibraryReply engine_library_reply(LibraryReply r) {
    namespace er = engine::library_reply;
    return std::visit(
        base::Overloaded{
            [](library_reply::Ready& x) -> engine::LibraryReply {
                return er::Ready{x.access == Access::view ? engine::LibraryAccess::View
                                                          : engine::LibraryAccess::Edit};
            },
            [](library_reply::Library& x) -> engine::LibraryReply {
                return er::Library{x.version, std::vector<std::uint8_t>(x.archive.begin(), x.archive.end())};
            },
            [](library_reply::Unchanged& x) -> engine::LibraryReply { return er::Unchanged{x.version}; },
            [](library_reply::Empty&) -> engine::LibraryReply { return er::Empty{}; },
            [](library_reply::Published& x) -> engine::LibraryReply { return er::Published{x.version}; },
            [](library_reply::Usage& x) -> engine::LibraryReply {
                er::Usage u;
                for (FileUsage& f : x.files) {
                    engine::FileUsage e;
                    e.usage.file = std::move(f.usage.file);
                    for (const auto& [id, n] : f.usage.components)
                        e.usage.components.emplace_back(id, n);
                    e.updated = f.updated;
                    u.files.push_back(std::move(e));
                }
                return u;
            },
            [](library_reply::Failed& x) -> engine::LibraryReply { return er::Failed{std::move(x.reason)}; },
        },
        r);
}

// A file kept on a server so that it can hold a library: the upload of a document with the key.
engine::LibraryAnswer keep_file(const std::string& address, const Json& v, const NetSettings& settings) {
    auto parsed = parse_server_address(address);
    if (!parsed) return {fail(std::move(parsed.error()))};
    std::optional<std::string> key = text_of(v, "key");
    if (key && blank(*key)) key.reset();
    if (!key) key = usable_key(parsed->query);
    if (!key) return {fail(std::string(kMissingKey))};
    auto name = text_of(v, "name");
    auto archive = text_of(v, "archive");
    auto bytes = archive ? base::base64_decode(*archive) : std::nullopt;
    if (!name || !bytes) return {fail(std::string(kUnreadableRequest))};
    auto loaded = format::read_native_document(*bytes);
    if (!loaded) return {fail(format::load_error_text(loaded.error()))};
    auto up = upload_file(parsed->address, key, *name, loaded->document, settings, kRequestTimeout);
    if (!up) return {fail(std::move(up.error()))};
    return {engine::keep_reply_to_json(engine::KeptFile{up->file.id, up->edit_link, up->view_link})};
}

// ---- The plug-in directory.

Json entry_json(const PluginEntry& e) {
    Json commands = Json::array();
    for (const std::string& c : e.commands)
        commands.push_back(c);
    Json versions = Json::array();
    for (const std::string& v : e.versions)
        versions.push_back(v);
    return Json{{"access", e.access},
                {"api", json::json_uint(e.api)},
                {"author", e.author},
                {"bytes", json::json_uint(e.bytes)},
                {"commands", std::move(commands)},
                {"description", e.description},
                {"id", e.id},
                {"name", e.name},
                {"published", json::json_uint(e.published)},
                {"sha256", e.sha256},
                {"version", e.version},
                {"versions", std::move(versions)},
                {"widget", e.widget}};
}

// The engine's bodies: {"kind": "list", "query"} | {"kind": "fetch" or "unpublish", "id", "version"} |
// {"kind": "publish", "bundle"} (base64), answered in the same tagged form.
tl::expected<DirectoryRequest, std::string> wire_directory_request(const Json& body) {
    if (!body.is_object()) return fail(std::string(kUnreadableRequest));
    const std::optional<std::string> kind = text_of(body, "kind");
    if (!kind) return fail(std::string(kUnreadableRequest));
    if (*kind == "list") return directory::List{text_of(body, "query").value_or("")};
    if (*kind == "fetch" || *kind == "unpublish") {
        auto id = text_of(body, "id");
        if (!id) return fail(std::string(kUnreadableRequest));
        if (*kind == "fetch") return directory::Fetch{std::move(*id), text_of(body, "version")};
        return directory::Unpublish{std::move(*id), text_of(body, "version")};
    }
    if (*kind == "publish") {
        auto bundle = text_of(body, "bundle");
        auto bytes = bundle ? base::base64_decode(*bundle) : std::nullopt;
        if (!bytes) return fail(std::string(kUnreadableRequest));
        return directory::Publish{std::move(*bytes)};
    }
    return fail(std::string(kUnreadableRequest));
}

Json directory_reply_json(const DirectoryReply& r) {
    return std::visit(base::Overloaded{
                          [](const directory_reply::Ready& x) {
                              return Json{{"kind", "ready"}, {"publisher", x.publisher}};
                          },
                          [](const directory_reply::List& x) {
                              Json entries = Json::array();
                              for (const PluginEntry& e : x.entries)
                                  entries.push_back(entry_json(e));
                              return Json{{"kind", "list"}, {"plugins", std::move(entries)}};
                          },
                          [](const directory_reply::Bundle& x) {
                              return Json{{"kind", "bundle"},
                                          {"bundle", base::base64_encode(x.bundle)},
                                          {"entry", entry_json(x.entry)}};
                          },
                          [](const directory_reply::Published& x) {
                              return Json{{"kind", "published"}, {"entry", entry_json(x.entry)}};
                          },
                          [](const directory_reply::Removed& x) {
                              Json versions = Json::array();
                              for (const std::string& v : x.versions)
                                  versions.push_back(v);
                              return Json{{"kind", "removed"}, {"versions", std::move(versions)}};
                          },
                          [](const directory_reply::Failed& x) {
                              return Json{{"kind", "failed"}, {"reason", x.reason}};
                          },
                      },
                      r);
}

// ---- One management action.

// The kinds a management request expects; any other is a failure that quotes it.
ManageReply expected_reply(ManageReply r) {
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
    constexpr std::string_view refused = "the server refused: ";
    if (error.starts_with(refused)) {
        std::string reason = error.substr(refused.size());
        if (reason.find("couldn't be read") != std::string::npos) {
            return fmt::format(
                "{} doesn't know join codes yet (it runs an older version): ask for the invite link instead",
                short_server_text(server));
        }
        return reason;
    }
    return fmt::format("Couldn't reach the server ({})", error);
}

bool id_text(std::string_view s, std::size_t lo, std::size_t hi) {
    if (s.size() < lo || s.size() > hi) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    });
}

}  // namespace

bool resolved_file_ok(const ResolvedFile& r) {
    return id_text(r.file, 1, 64) && id_text(r.token, 16, 128);
}

engine::DirectoryAnswer run_publish_request(const engine::DirectoryRequest& request,
                                            const NetSettings& settings) {
    auto parsed = parse_server_address(request.server);
    if (!parsed) return {fail(std::move(parsed.error()))};
    auto wire = wire_directory_request(request.body);
    if (!wire) return {fail(std::move(wire.error()))};
    const std::string key = server_key_param(parsed->query).value_or("");
    auto reply = publish_exchange(parsed->address, key, *wire, settings, kRequestTimeout);
    if (!reply) return {fail(std::move(reply.error()))};
    return {directory_reply_json(*reply)};
}

engine::LibraryAnswer run_library_request(const engine::LibraryRequest& request,
                                          const NetSettings& settings) {
    if (auto member = only_member(request.body); member && member->first == "keep")
        return keep_file(request.address, *member->second, settings);
    auto wire = wire_library_request(request.body);
    if (!wire) return {fail(std::move(wire.error()))};
    auto reply = ask_server(request.address, *wire, settings, kRequestTimeout);
    if (!reply) return {fail(std::move(reply.error()))};
    return {engine::library_reply_to_json(engine_library_reply(std::move(*reply)))};
}

engine::LibraryFetchResult fetch_library(const engine::LibraryFetchItem& item, const NetSettings& settings) {
    using K = engine::LibraryFetchResult::Kind;
    library::Fetch fetch;
    fetch.version = item.version;
    if (!item.usage.file.empty() || !item.usage.components.empty()) {
        Usage u;
        u.file = item.usage.file;
        for (const auto& [id, n] : item.usage.components)
            u.components.emplace_back(id, static_cast<std::uint32_t>(std::min<std::uint64_t>(n, UINT32_MAX)));
        fetch.usage = std::move(u);
    }
    auto reply = ask_server(item.address, fetch, settings, kRequestTimeout);
    if (!reply) return {K::error, {}, std::move(reply.error())};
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
    if (!*shared) return {std::optional<engine::Shared>{}};
    return {engine::Shared{shared_link((*shared)->edit), shared_link((*shared)->view)}};
}

engine::ManageAnswer run_server_request(const engine::ManageRequest& request, const NetSettings& settings) {
    auto parsed = parse_server_address(request.server);
    if (!parsed) return {fail(std::move(parsed.error()))};
    std::vector<ManageAction> actions;
    if (request.action) actions.push_back(*request.action);
    auto hosted =
        send_server_request(parsed->address, request.file, request.owner, actions, settings, kRequestTimeout);
    if (!hosted) return {fail(std::move(hosted.error()))};
    engine::ManageAnswer::Ok ok;
    ok.host = std::move(hosted->host);
    if (!hosted->replies.empty()) {
        ManageReply& r = hosted->replies.front();
        if (const auto* l = std::get_if<manage_reply::Link>(&r))
            ok.link = invite_link_text(parsed->address, request.file, l->link.token);
        ok.reply = expected_reply(std::move(r));
    }
    return {std::move(ok)};
}

engine::ServerAnswer run_request(const engine::ServerRequest& request, const NetSettings& settings) {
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
    outbox.push(engine::event::StatusChanged{Status::connecting, 0, {}});
    auto resolved = resolve(config.server, *config.code, config.settings, config.connect_timeout);
    std::string failure;
    if (!resolved) {
        failure = code_failure(resolved.error(), config.server);
    } else if (!resolved_file_ok(*resolved)) {
        failure = "the server answered the join code with something that isn't a file";
    } else {
        config.file = std::move(resolved->file);
        config.token = std::move(resolved->token);
        config.code.reset();
        guest_connect(config, outbox, commands, clock, true);
        return;
    }
    std::uint32_t attempts = 0;
    EndDecision d =
        end_decision({EndReason::Kind::fatal, std::move(failure)}, false, attempts, config, outbox);
    if (d.event) outbox.push(std::move(*d.event));
}

void publish_worker(PublishJob job, GuestOutbox& outbox, GuestReceiver& commands, GuestClock& clock) {
    outbox.push(engine::event::StatusChanged{Status::connecting, 0, {}});
    auto up = upload_file(job.server, job.key, job.file_name, *job.document, job.guest.settings,
                          job.guest.connect_timeout);
    if (!up) {
        outbox.push(engine::event::StatusChanged{
            Status::failed, 0, fmt::format("Couldn't publish to the server: {}", up.error())});
        return;
    }
    engine::PublishedRecord record{job.server_text, up->file.id, up->file.name, up->edit_link,
                                   up->view_link,   up->owner,   up->expires};
    outbox.push(engine::event::Published{std::move(record)});
    if (job.share) {
        auto shared = manage_files(job.server, job.key, up->file.id, up->owner.value_or(""), {}, true,
                                   job.guest.settings, job.guest.connect_timeout);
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
    bool closed = false;
    std::vector<GuestCommand> queued = commands.take_queued(closed);
    const bool left = closed || std::any_of(queued.begin(), queued.end(), [](const GuestCommand& c) {
                          return std::holds_alternative<guest::Leave>(c);
                      });
    if (left) return;
    commands.put_back(std::move(queued));
    GuestConfig config = std::move(job.guest);
    config.server = job.server;
    config.file = up->file.id;
    config.token = up->edit.token;
    guest_connect(config, outbox, commands, clock, true);
}

void library_worker(const std::vector<engine::LibraryFetchItem>& items, const NetSettings& settings,
                    const std::function<void(engine::LiveEvent)>& push, std::atomic<bool>& running) {
    for (const engine::LibraryFetchItem& item : items)
        push(engine::event::LibraryFetched{item.address, fetch_library(item, settings)});
    running.store(false);
}

}  // namespace brendosta::collab_net
