#pragma once
// The answer of a relay service on a one-shot connection: messages are read until the expected reply,
// pongs and pings skipped, every other outcome a sentence for the exchange to pass on.

#include <cstddef>
#include <string>

#include <tl/expected.hpp>

#include "collab-net/wire.h"
#include "collab-net/ws_frames.h"

namespace brendosta::collab_net {

tl::expected<ManageReply, std::string> read_manage_reply(WsConnection& connection, std::size_t limit);
tl::expected<LibraryReply, std::string> read_library_reply(WsConnection& connection, std::size_t limit);
tl::expected<DirectoryReply, std::string> read_directory_reply(WsConnection& connection, std::size_t limit);
// The first answers of an owner's connection and of a join-code lookup.
tl::expected<HostInfo, std::string> read_hosting(WsConnection& connection, std::size_t limit);
tl::expected<server::Resolved, std::string> read_resolved(WsConnection& connection, std::size_t limit);

}  // namespace brendosta::collab_net
