/*
 * Publishes a plug-in folder by running an engine command in a session made for that purpose, then
 * prints one line about the result. publish_plugin checks that the command exists and that the
 * path is not a plain file, builds the request address, runs the command and formats its reply.
 * The full address, with any key, goes only into the command's parameters; the printed line gets
 * the part before the query.
 */
#include "apps/brendosta-cli/plugin_publish.h"

#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "apps/brendosta-cli/files.h"
#include "apps/brendosta-cli/live_link.h"
#include "base/unicode.h"
#include "engine/dispatcher.h"
#include "engine/registry.h"
#include "engine/session.h"
#include "json/print.h"

namespace brendosta::cli {
namespace {

constexpr std::string_view kPublishCommand = "plugin.directory.publish";

// A value that is not an object, a missing key and a member that is not a string all give empty
// text, so published_line needs no checks of its own.
std::string string_member(const json::Json& object, std::string_view key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// With no "?" find returns npos and substr keeps the whole text. The view points into the caller's
// string.
std::string_view server_base_address(std::string_view server) {
    return server.substr(0, server.find('?'));
}

std::string publish_request_address(std::string_view server, const std::optional<std::string>& env_key) {
    // "key=" anywhere in the server text wins over the environment.
    if (env_key && base::is_valid_utf8(*env_key) && server.find("key=") == std::string_view::npos) {
        std::string_view key = base::trim_white_space(*env_key);
        if (!key.empty()) return fmt::format("{}?key={}", server_base_address(server), key);
    }
    return std::string(server);
}

std::optional<std::string> server_key_from_environment() {
    const char* v = std::getenv("BRENDOSTA_SERVER_KEY");
    if (!v) return std::nullopt;
    std::string key(v);
    if (!base::is_valid_utf8(key)) return std::nullopt;
    return key;
}

// A reply without the expected members still prints: names come out empty and the byte count as
// null, through the shared kNull.
std::string published_line(const json::Json& result, std::string_view base) {
    static const json::Json kNull = nullptr;
    const json::Json* published = &kNull;
    if (result.is_object())
        if (auto it = result.find("published"); it != result.end()) published = &*it;
    const json::Json* bytes = &kNull;
    if (published->is_object())
        if (auto it = published->find("bytes"); it != published->end()) bytes = &*it;
    return fmt::format("Published {} {} ({}) to {}: {} bytes, SHA-256 {}", string_member(*published, "name"),
                       string_member(*published, "version"), string_member(*published, "id"), base,
                       json::json_to_compact_text(*bytes), string_member(*published, "sha256"));
}

ExitResult publish_plugin(Console& io, const std::string& folder, const std::string& server,
                          const std::optional<std::string>& env_key,
                          const engine::CommandRegistry* registry) {
    engine::Session session = engine::session_with_document(new_document_with_page("Untitled"));
    session.registry = registry;
    install_live_link(session);
    if (!engine::find_command(session, kPublishCommand))
        return failed_error(
            "plug-in publishing is not built yet: the engine has no `plugin.directory.publish` command");
    // A plug-in is published from its folder; a file given in its place is named so.
    std::error_code ec;
    // The error-code overloads don't throw. A path that does not exist passes this test and is
    // left to the command.
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec))
        return failed_error(fmt::format("{} is not a folder", folder));
    json::Json params{{"path", folder}, {"server", publish_request_address(server, env_key)}};
    auto result = engine::execute_command(session, kPublishCommand, params);
    if (!result) return failed_error(result.error().text());
    io.out.write(published_line(*result, server_base_address(server)));
    io.out.write("\n");
    return 0;
}

}  // namespace brendosta::cli
