#pragma once
// The bodies of the team-library exchanges with a relay server, as they travel in a `LibraryRequest`
// and come back in its `LibraryAnswer`: a library asked for, uploaded or its usage asked about, and a
// file kept on a server so it can hold a library. Archives travel base64-coded. The answers come from
// the network, so their readers check every member and bound every list.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "engine/live/library_reply.h"
#include "json/value.h"

namespace brendosta::engine {

inline constexpr std::size_t kMaxUsageFiles = 10000;
inline constexpr std::size_t kMaxReplyArchiveBytes = std::size_t{1} << 30;

// {"fetch": {"since": version or null}}
json::Json library_fetch_body(std::optional<std::uint64_t> since);
// {"upload": {"archive": base64}}
json::Json library_upload_body(std::string_view archive);
// {"usage": {}}
json::Json library_usage_body();
// {"keep": {"key": text or null, "name": text, "archive": base64}}
json::Json keep_file_body(const std::optional<std::string>& key, std::string_view name,
                          std::string_view archive);

// One member naming the reply: {"ready": {"access": "edit" | "view"}}, {"library": {"version", "archive"}},
// {"unchanged": {"version"}}, {"empty": {}}, {"published": {"version"}}, {"usage": {"files": [{"file",
// "updated", "components": [[id, count], …]}]}}, {"failed": {"reason"}}.
json::Json library_reply_to_json(const LibraryReply& reply);
tl::expected<LibraryReply, std::string> library_reply_from_json(const json::Json& body);

// What a server said to keeping a file: its links, or the reason it refused.
struct KeptFile {
    std::string file, edit, view;
    bool operator==(const KeptFile&) const = default;
};
struct KeepRefused {
    std::string reason;
    bool operator==(const KeepRefused&) const = default;
};
using KeepReply = std::variant<KeptFile, KeepRefused>;
// {"kept": {"file", "edit", "view"}} or {"failed": {"reason"}}.
json::Json keep_reply_to_json(const KeepReply& reply);
tl::expected<KeepReply, std::string> keep_reply_from_json(const json::Json& body);

}  // namespace brendosta::engine
