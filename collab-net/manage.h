#pragma once
// Managing files on a relay server: sharing a published file with fresh edit and view links and their
// join codes, or stopping to share it by revoking links, and uploading a document as a new online file.
// The exchanges open with the server's key when there is one, else with the file's owner token.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collab-net/relay.h"
#include "model/document.h"

namespace brendosta::collab_net {

inline constexpr std::string_view kManageLogTarget = "brendosta_collab_net::manage";

struct ShareCode {
    std::string id;    // the link's id
    std::string link;  // its invite link
    std::optional<std::string> code;
    bool operator==(const ShareCode&) const = default;
};
struct SharedCodes {
    ShareCode edit;
    ShareCode view;
    bool operator==(const SharedCodes&) const = default;
};

// Revokes `revoke` (a link already gone counts as revoked), then with `make_links` makes an edit and a
// view link and asks for their join codes; missing codes never fail the sharing. Nothing when no links
// were asked for.
Exchange<std::optional<SharedCodes>> manage_files(const ServerAddress& address,
                                                  const std::optional<std::string>& key,
                                                  std::string_view file, std::string_view owner,
                                                  const std::vector<std::string>& revoke, bool make_links,
                                                  const NetSettings& settings,
                                                  std::chrono::milliseconds connect_timeout);

// A published file as the server reported it.
struct Uploaded {
    FileInfo file;
    NewLink edit;
    NewLink view;
    std::string edit_link;  // invite links
    std::string view_link;
    std::optional<std::string> owner;  // published without the key
    std::optional<std::uint64_t> expires;
};

// The document as a new online file: with the key through the keyed exchange, else as its owner.
Exchange<Uploaded> upload_file(const ServerAddress& address, const std::optional<std::string>& key,
                               std::string_view file_name, const model::Document& document,
                               const NetSettings& settings, std::chrono::milliseconds connect_timeout);

// The address's `key` parameter when it isn't blank.
std::optional<std::string> usable_key(const QueryPairs& query);
bool blank(std::string_view text);

}  // namespace brendosta::collab_net
