/*
 * Publishes the open file's library to a relay server, and reports which files use a team library.
 * Both commands first settle on a server link and then send their requests through
 * library_server_request, which turns refusals and replies of the wrong kind into errors.
 * Publishing fetches the version the server holds, builds the next one from it and uploads that.
 * It leaves the open document unchanged and puts the result into the session's library cache.
 * Refusal reasons and file names from the server are cut to printable characters and a length
 * limit before they are passed on.
 */
#include "engine/cmd/library/server_commands.h"

#include <algorithm>
#include <limits>
#include <map>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/cmd/library/library_lookup.h"
#include "engine/cmd/library/library_rows.h"
#include "engine/cmd/library/publish_commands.h"
#include "engine/library/library_entries.h"
#include "engine/library/server.h"
#include "engine/live/invite_links.h"
#include "engine/live/live_link.h"
#include "engine/live/server_replay.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/values/text_cutting.h"
#include "format/native_archive.h"

namespace brendosta::engine {

using json::Json;

namespace {

// Shared by the checks at each level: a wrong kind of answer, a wrong kind of reply, and links
// that can't be used.
constexpr std::string_view kSomethingElse = "the server answered something else";

// Counts from a server saturate rather than wrap.
std::uint64_t add_counts(std::uint64_t a, std::uint64_t b) {
    // The test subtracts instead of adding, so it can't wrap itself: with b = 1 it holds only when
    // a is already the maximum.
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                             : a + b;
}

// The reply of a library exchange, or why there is none.
EngineResult<std::variant<LibraryReply, KeepReply>> library_exchange(Session& s, std::string_view address,
                                                                     LibraryRequest::Ask ask) {
    auto answer = request_from_server(s, LibraryRequest{std::string(address), std::move(ask)});
    if (!answer) return fail(answer.error());
    auto* library = std::get_if<LibraryAnswer>(&*answer);
    if (!library) return fail(Message{std::string(kSomethingElse)});
    // Failure has two levels here: the request may fail, or it may succeed and carry a reply that
    // is an error. Callers see both in the same form.
    if (!library->reply) return fail(Message{library->reply.error()});
    return std::move(*library->reply);
}

// The publication's own errors name the command that publishes here; this one publishes too.
EngineError as_command_error(EngineError e, std::string_view command) {
    // Without this a failed library.publishToServer would say that `library.publish` is not
    // available. Just these two error kinds get the new id; others pass through as they came.
    if (auto* u = std::get_if<Unavailable>(&e.kind)) u->id = std::string(command);
    if (auto* p = std::get_if<InvalidParams>(&e.kind)) p->id = std::string(command);
    return e;
}

// Blank text counts as missing, so a `server` of spaces is treated like no `server` at all.
std::optional<std::string> trimmed_text(const Json& params, std::string_view key) {
    auto text = text_param(params, key);
    if (!text) return std::nullopt;
    std::string out(base::trim_white_space(*text));
    if (out.empty()) return std::nullopt;
    return out;
}

// Keeps the open file on a server: its links there.
EngineResult<KeptFile> keep_file(Session& s, std::string_view command, const std::string& server,
                                 const std::optional<std::string>& key, const model::Document& doc) {
    // Checked before the file is packed, so a session without a link fails without that work.
    if (!s.live.link) return fail(Message{std::string(kNoPublishingLink)});
    auto bytes = format::write_native_document(doc, std::nullopt);
    if (!bytes)
        return fail(
            Message{fmt::format("couldn't pack the file: {}", format::load_error_text(bytes.error()))});
    auto answer = library_exchange(s, server, KeepFile{key, doc.name, std::move(*bytes)});
    if (!answer) return fail(answer.error());
    const auto* reply = std::get_if<KeepReply>(&*answer);
    if (!reply) return fail(Message{std::string(kSomethingElse)});
    // The server's refusal is reported as a parameter error of the command, since the address and
    // key came from its parameters.
    if (const auto* refused = std::get_if<KeepRefused>(reply))
        return invalid_params(command, take_printable_chars(refused->reason, kMaxReasonChars));
    const KeptFile& kept = std::get<KeptFile>(*reply);
    // The links come from the server: one to edit is needed, and none is taken whole if it is huge.
    if (kept.edit.empty() || kept.file.size() > kMaxLinkBytes || kept.edit.size() > kMaxLinkBytes ||
        kept.view.size() > kMaxLinkBytes)
        return fail(Message{std::string(kSomethingElse)});
    return kept;
}

// Fails when the archive can't be read or holds no library, so a success has a library behind the
// pointer.
EngineResult<SharedLibrary> library_in_reply(const library_reply::Library& sent) {
    auto library = read_server_library(sent.archive);
    if (!library) return fail(Message{library.error()});
    return std::make_shared<const model::PublishedLibrary>(std::move(*library));
}

// The order matters: settle the link, fetch what the server holds, choose and build the next
// version, then upload. Version numbers and the check for changes must count from the server's
// copy, which may differ from the one in the document.
CommandResult publish_to_server(Session& s, const Json& params) {
    constexpr std::string_view command = "library.publishToServer";
    const std::optional<std::string> key = trimmed_text(params, "key");
    const std::optional<std::string> server = trimmed_text(params, "server");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    const std::uint64_t tab_id = (*tab)->id;

    std::string link;
    std::optional<KeptFile> kept;
    if (!server) {
        auto online = active_online_server(s);
        if (!online)
            return invalid_params(command,
                                  "give `server` (an edit link of this file on a server, or the server's "
                                  "address with its key), or publish this file to a server first (Share ▸ "
                                  "Publish to server…)");
        link = *online;
    } else if (!key &&
               (server->find("key=") == std::string::npos || server->find("token=") != std::string::npos)) {
        link = *server;
    } else {
        auto file = keep_file(s, command, *server, key, doc);
        if (!file) return fail(file.error());
        // The edit link of the newly kept file is the address for the fetch and upload below. It
        // is copied out before `*file` is moved away.
        link = file->edit;
        kept = std::move(*file);
    }

    auto held = library_server_request(s, link, collab::library::Fetch{});
    if (!held) return fail(held.error());
    SharedLibrary previous;
    // Remembered because having no library yet is no error, and it matters again if building the
    // next version fails.
    const bool server_has_none = std::holds_alternative<library_reply::Empty>(*held);
    if (const auto* sent = std::get_if<library_reply::Library>(&*held)) {
        auto library = library_in_reply(*sent);
        if (!library) return fail(library.error());
        previous = std::move(*library);
    } else if (server_has_none) {
        // Numbering then carries on from the document's own library: one at version 2 here leads
        // to version 3 on the server. The pointer may be null, which makes this a first
        // publication.
        previous = doc.published_library;
    } else {
        return fail(Message{unexpected_reply_text(*held)});
    }

    auto selection = publish_selection(command, doc, params, previous.get());
    if (!selection) return fail(selection.error());
    SharedLibrary next;
    auto published = publish_library(doc, previous.get(), *selection, tab_id);
    if (published) {
        next = std::make_shared<const model::PublishedLibrary>(std::move(*published));
    } else {
        // Covers a library published in the document at version 1 and unchanged since.
        // publish_library finds nothing new, yet the server has no copy, so version 1 itself is
        // uploaded. An empty choice stays an error.
        const bool chosen =
            !selection->components.empty() || !selection->styles.empty() || !selection->collections.empty();
        // A file published here first goes to its server as it is.
        if (!(server_has_none && doc.published_library && chosen))
            return fail(as_command_error(published.error(), command));
        next = doc.published_library;
    }

    auto bytes = pack_library_for_upload(*next);
    if (!bytes) return fail(bytes.error());
    auto stored = library_server_request(s, link, collab::library::Publish{std::move(*bytes)});
    if (!stored) return fail(stored.error());
    // The server may send a library back in place of a plain confirmation. That one replaces the
    // local `next`, so the reported version and the cached copy are the server's.
    if (const auto* sent = std::get_if<library_reply::Library>(&*stored)) {
        auto library = library_in_reply(*sent);
        if (!library) return fail(library.error());
        next = std::move(*library);
    } else if (!std::holds_alternative<library_reply::Published>(*stored)) {
        return fail(Message{unexpected_reply_text(*stored)});
    }

    // The counts of chosen assets come from the selection made here, but id, version and variable
    // count come from `next`, which the server may have replaced.
    Json out = publish_result_json(*selection, *next);
    // Stored under the same link the requests used, so a later lookup of that link finds the new
    // version.
    cache_fetched_library(s.libraries, link, next);
    // The links are added just when this call put the file on the server.
    if (kept) {
        out["edit"] = kept->edit;
        out["file"] = kept->file;
        out["view"] = kept->view;
    }
    return out;
}

CommandResult library_usage_command(Session& s, const Json& params) {
    constexpr std::string_view command = "library.usage";
    const std::optional<std::string> name = text_param(params, "library");
    std::string link;
    if (!name) {
        auto online = active_online_server(s);
        if (!online)
            return invalid_params(command, "name an enabled team library, or open this file from its server");
        link = *online;
    } else {
        auto tab = current_tab(s);
        if (!tab) return fail(tab.error());
        auto enabled = find_enabled_library(*(*tab)->document, *name);
        if (!enabled) return invalid_params(command, fmt::format("no enabled library `{}`", *name));
        // Usage reports are kept by servers, so a library enabled from a file path has nobody to
        // ask.
        if (!is_server_link(enabled->path))
            return invalid_params(
                command,
                fmt::format(
                    "\"{}\" is a library file, not a team library: only a server knows which files use it",
                    enabled->name));
        link = enabled->path;
    }
    // The usage reply carries component ids and counts; the manifest loaded here supplies the
    // library's id and name and the component list for the result.
    auto library = load_library_ref(s, link, false);
    if (!library) return fail(library.error());
    auto reply = library_server_request(s, link, collab::library::Usage{});
    if (!reply) return fail(reply.error());
    const auto* usage = std::get_if<library_reply::Usage>(&*reply);
    if (!usage) return fail(Message{unexpected_reply_text(*reply)});

    struct Tally {
        std::uint64_t instances = 0, files = 0;
    };
    // Ordered by component id, which later settles the order of rows with equal counts.
    std::map<std::uint64_t, Tally> tally;
    std::uint64_t total = 0;
    Json files = Json::array();
    // If one file reports 2 of component 7 and 1 of component 9, and another reports 3 of
    // component 7, both files sum to 3. Component 7 then has 5 instances in 2 files, component 9
    // has 1 in 1, and the total is 6.
    for (const FileUsage& f : usage->files) {
        std::uint64_t sum = 0;
        for (const auto& [id, n] : f.usage.components) {
            sum = add_counts(sum, n);
            Tally& t = tally[id];
            t.instances = add_counts(t.instances, n);
            ++t.files;
        }
        total = add_counts(total, sum);
        files.push_back(Json{{"instances", json::json_uint(sum)},
                             {"name", f.usage.file},
                             {"updated", json::json_uint(f.updated)}});
    }
    std::vector<ComponentUsage> rows;
    rows.reserve(tally.size());
    for (const auto& [id, t] : tally)
        rows.push_back({id, t.instances, t.files});
    // Most used first. The sort is stable over ascending ids, so ties come out in the same order
    // on each run.
    std::stable_sort(rows.begin(), rows.end(), [](const ComponentUsage& a, const ComponentUsage& b) {
        return a.instances > b.instances;
    });
    Json out = Json::object();
    out["components"] = library_usage_component_entries(rows, (*library)->manifest.components);
    out["files"] = std::move(files);
    out["id"] = (*library)->manifest.id;
    out["instances"] = json::json_uint(total);
    out["name"] = (*library)->manifest.name;
    return out;
}

}  // namespace

EngineResult<LibraryReply> library_server_request(Session& s, std::string_view address,
                                                  collab::LibraryRequest request) {
    auto answer = library_exchange(s, address, std::move(request));
    if (!answer) return fail(answer.error());
    auto* reply = std::get_if<LibraryReply>(&*answer);
    if (!reply) return fail(Message{std::string(kSomethingElse)});
    // Callers therefore don't need to handle a Failed reply; they get it as an error.
    if (const auto* failed = std::get_if<library_reply::Failed>(reply))
        return fail(Message{take_printable_chars(failed->reason, kMaxReasonChars)});
    // File names come from other people's files: shown, so cut like every name from a server.
    if (auto* usage = std::get_if<library_reply::Usage>(reply))
        for (FileUsage& f : usage->files)
            f.usage.file = take_printable_chars(f.usage.file, kMaxOnlineNameChars);
    // `reply` points into the local `answer`, so the content is moved out before that goes away.
    return std::move(*reply);
}

std::vector<CommandRecord> library_server_commands() {
    return {
        {"library.publishToServer", "Publish library to server", kLibraryPublishToServerParams,
         publish_to_server, false},
        {"library.usage", "Library usage", kLibraryUsageParams, library_usage_command, false},
    };
}

}  // namespace brendosta::engine
