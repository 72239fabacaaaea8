#pragma once
// `plugin publish <folder> --server ws://host:port/[?key=KEY]`: the engine's publish command run in a
// headless session, and the directory entry it returns.

#include <optional>
#include <string>
#include <string_view>

#include "apps/brendosta-cli/cli_error.h"
#include "apps/brendosta-cli/console.h"
#include "json/value.h"

namespace brendosta::engine {
class CommandRegistry;
}

namespace brendosta::cli {

// The server text up to its first "?": what the output shows, so a key never reaches it.
std::string_view server_base_address(std::string_view server);
// The address the request goes to: a key from the environment (trimmed, not blank) replaces the query
// unless the server text already carries "key=".
std::string publish_request_address(std::string_view server, const std::optional<std::string>& env_key);
// BRENDOSTA_SERVER_KEY when set and valid UTF-8.
std::optional<std::string> server_key_from_environment();
// "Published {name} {version} ({id}) to {base}: {bytes} bytes, SHA-256 {sha256}".
std::string published_line(const json::Json& result, std::string_view base);

ExitResult publish_plugin(Console& io, const std::string& folder, const std::string& server,
                          const std::optional<std::string>& env_key,
                          const engine::CommandRegistry* registry = nullptr);

}  // namespace brendosta::cli
