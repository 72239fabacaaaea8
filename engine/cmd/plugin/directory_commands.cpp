/*
 * Runs the four plug-in directory commands: each checks its parameters, sends one request over the
 * server link and turns the typed reply into JSON. A shared helper sorts out the ways an exchange
 * can fail, so the commands handle only the reply they expect. Listing remembers the server's
 * label in the session, and later lists and installs fall back to it. Publishing and unpublishing
 * need the server named each time. Entries received as JSON are read leniently, with only the id
 * required.
 */
#include "engine/cmd/plugin/directory_commands.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/cmd/plugin/directory.h"
#include "engine/live/live_link.h"
#include "engine/live/server_replay.h"
#include "engine/params/params.h"
#include "engine/session.h"

namespace brendosta::engine {
namespace {

using json::Json;

// These names go into the error texts and must stay equal to the ids in the command table at the
// end.
constexpr std::string_view kList = "plugin.directory.list";
constexpr std::string_view kInstall = "plugin.directory.install";
constexpr std::string_view kPublish = "plugin.directory.publish";
constexpr std::string_view kUnpublish = "plugin.directory.unpublish";
constexpr std::string_view kSomethingElse = "the server answered something else";

// A missing key and a value of another type both give an empty text, so one odd member doesn't
// reject a whole entry.
std::string text_member(const Json& o, std::string_view key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only unsigned integers count: a negative number, a fraction or a text gives 0.
std::uint64_t count_member(const Json& o, std::string_view key) {
    auto it = o.find(key);
    return it != o.end() && it->is_number_unsigned() ? it->get<std::uint64_t>() : 0;
}

// Elements that aren't texts are dropped and the rest keep their order: ["a", 1, "b"] gives a and
// b.
std::vector<std::string> texts_member(const Json& o, std::string_view key) {
    std::vector<std::string> out;
    auto it = o.find(key);
    if (it == o.end() || !it->is_array()) return out;
    for (const auto& e : *it)
        if (e.is_string()) out.push_back(e.get<std::string>());
    return out;
}

// The reply of one exchange, checked to be of the kind asked for.
template <class Expected>
EngineResult<Expected> ask_directory(Session& s, std::string_view command, std::string server,
                                     collab::DirectoryRequest request) {
    // Failures are peeled off from the outside in: the request itself, an answer of another kind,
    // an error in place of a reply, a refusal by the directory, and last a reply of the wrong
    // type.
    auto answer = request_from_server(s, DirectoryRequest{std::move(server), std::move(request)});
    if (!answer) return fail(answer.error());
    auto* directory = std::get_if<DirectoryAnswer>(&*answer);
    if (!directory) return fail(Message{std::string(kSomethingElse)});
    if (!directory->reply) return fail(Message{directory->reply.error()});
    collab::DirectoryReply& reply = *directory->reply;
    if (const auto* failed = std::get_if<collab::directory_reply::Failed>(&reply))
        return fail(Message{failed->reason});
    auto* expected = std::get_if<Expected>(&reply);
    if (!expected) return fail(Message{fmt::format("{}: {}", command, kSomethingElse)});
    // Moved out of the local answer, so a bundle's bytes aren't copied.
    return std::move(*expected);
}

// A blank `server` counts as absent and falls back to the one listed last. A given address is
// returned untrimmed, with whatever follows its `?`, because the request may need it.
EngineResult<std::string> directory_server_param(const Session& s, std::string_view command,
                                                 const Json& params) {
    if (auto server = text_param(params, "server"); server && !base::trim_white_space(*server).empty())
        return std::move(*server);
    if (!s.plugin_directory.empty()) return s.plugin_directory;
    return invalid_params(command, "`server` required: the server's address, like ws://host:47900/");
}

CommandResult directory_list(Session& s, const Json& params) {
    auto server = directory_server_param(s, kList, params);
    if (!server) return fail(server.error());
    const std::string query = text_param(params, "query").value_or("");
    auto reply =
        ask_directory<collab::directory_reply::List>(s, kList, *server, collab::directory::List{query});
    if (!reply) return fail(reply.error());
    const std::string label = directory_server_label(*server);
    Json plugins = Json::array();
    for (const PluginEntry& entry : reply->entries)
        plugins.push_back(directory_entry_status(entry, s));
    // Remembered only after a successful reply, so a mistyped address doesn't replace a working
    // one. The label is stored instead of the address, which keeps the part after `?` out of the
    // session.
    s.plugin_directory = label;
    s.plugins_changed = true;
    return Json{{"plugins", std::move(plugins)}, {"server", label}};
}

CommandResult directory_install(Session& s, const Json& params) {
    auto id = text_param(params, "id");
    if (!id) return invalid_params(kInstall, "`id` required (see plugin.directory.list)");
    const Json* confirm = param_value(params, "confirm");
    // Only the boolean true passes; 1 and "true" are refused. This comes before any contact with
    // the server, so nothing is downloaded without consent.
    if (!confirm || !confirm->is_boolean() || !confirm->get<bool>())
        return invalid_params(
            kInstall,
            "installing a plugin runs its code on this machine: check the permissions it asks "
            "for (plugin.directory.list) and pass `confirm: true`");
    auto server = directory_server_param(s, kInstall, params);
    if (!server) return fail(server.error());
    // Used twice: in the request, and again in the check that the server sent this version.
    const auto version = text_param(params, "version");
    auto reply = ask_directory<collab::directory_reply::Bundle>(s, kInstall, *server,
                                                                collab::directory::Fetch{*id, version});
    if (!reply) return fail(reply.error());
    return install_directory_download(s,
                                      DirectoryDownload{*id, version, text_param(params, "sha256"), *server},
                                      reply->entry, reply->bundle);
}

CommandResult directory_publish(Session& s, const Json& params) {
    // There is no fallback to the remembered server here, since its label was cut before the `?`
    // and so lacks the key.
    auto server = text_param(params, "server");
    if (!server || base::trim_white_space(*server).empty())
        return invalid_params(kPublish,
                              "`server` required: ws://host:port/?key=… (`brendosta-server key` prints it)");
    // Packed and checked before the server is contacted, so an invalid plug-in fails locally
    // without an upload.
    auto bundle = directory_publish_bundle(s, params);
    if (!bundle) return fail(bundle.error());
    auto reply = ask_directory<collab::directory_reply::Published>(
        s, kPublish, *server, collab::directory::Publish{std::move(*bundle)});
    if (!reply) return fail(reply.error());
    // The label is returned instead of the address, so the key given in `server` doesn't appear in
    // the result.
    return Json{{"published", plugin_entry_to_value(reply->entry)},
                {"server", directory_server_label(*server)}};
}

CommandResult directory_unpublish(Session& s, const Json& params) {
    auto id = text_param(params, "id");
    if (!id) return invalid_params(kUnpublish, "`id` required");
    auto server = text_param(params, "server");
    if (!server || base::trim_white_space(*server).empty())
        return invalid_params(kUnpublish, "`server` required: ws://host:port/?key=…");
    // Without a `version` the request covers every version; the reply lists those that were
    // removed.
    auto reply = ask_directory<collab::directory_reply::Removed>(
        s, kUnpublish, *server, collab::directory::Unpublish{*id, text_param(params, "version")});
    if (!reply) return fail(reply.error());
    Json removed = Json::array();
    for (std::string& v : reply->versions)
        removed.push_back(std::move(v));
    return Json{{"id", *id}, {"removed", std::move(removed)}};
}

}  // namespace

// Gives nothing unless the value is an object with a text `id`; any other member that is missing
// or malformed falls back to a default.
std::optional<PluginEntry> plugin_entry_from_value(const Json& v) {
    if (!v.is_object()) return std::nullopt;
    auto id = v.find("id");
    if (id == v.end() || !id->is_string()) return std::nullopt;
    PluginEntry e;
    e.id = id->get<std::string>();
    e.name = text_member(v, "name");
    e.version = text_member(v, "version");
    e.description = text_member(v, "description");
    e.author = text_member(v, "author");
    // Clamped before narrowing: 4294967297 becomes 4294967295, where a plain cast would wrap it
    // round to 1.
    e.api = static_cast<std::uint32_t>(std::min<std::uint64_t>(count_member(v, "api"), UINT32_MAX));
    e.access = text_member(v, "access");
    e.commands = texts_member(v, "commands");
    // Anything but a boolean leaves the default that PluginEntry sets.
    if (auto w = v.find("widget"); w != v.end() && w->is_boolean()) e.widget = w->get<bool>();
    e.bytes = count_member(v, "bytes");
    e.sha256 = text_member(v, "sha256");
    e.published = count_member(v, "published");
    e.versions = texts_member(v, "versions");
    return e;
}

// The handlers are local to this file and are reached only through these records. The usage texts
// list the keys the handlers read and return, so both have to change together.
std::vector<CommandRecord> directory_commands() {
    return {
        {"plugin.directory.list", "Browse plugin directory",
         "{server? (ws://host:port/; default: the one browsed last), query?} → {server, plugins: [{id, name, "
         "version, description, author, api, access, commands, widget, bytes, sha256, published, versions, "
         "installed, update}]}",
         directory_list, false},
        {"plugin.directory.install", "Install plugin from directory",
         "{id, version? (default: the latest), confirm: true (required: installing runs the plugin's code), "
         "server?, sha256? (the one shown)} downloads, checks the SHA-256 and installs or updates it → "
         "{installed, name, version, permissions, sha256, path, source, replaced}",
         directory_install, false},
        {"plugin.directory.publish", "Publish plugin to directory",
         "{path (a plugin folder or its brendosta-plugin.json) | plugin (an installed plugin's id), server "
         "(ws://host:port/?key=…)} → {published: entry, server}",
         directory_publish, false},
        {"plugin.directory.unpublish", "Unpublish plugin from directory",
         "{id, version? (default: every version), server (ws://host:port/?key=…)} → {id, removed: "
         "[versions]}",
         directory_unpublish, false},
    };
}

}  // namespace brendosta::engine
