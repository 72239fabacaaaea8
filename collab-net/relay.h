#pragma once
// Short exchanges with a relay server: one WebSocket connection per exchange that opens with the
// service's opening message, waits for its first answer, sends the requests one at a time with one
// answer read after each, and closes. Nothing survives an exchange and nothing is retried; every
// failure is one sentence. Also the two connection steps every client connection shares: the TCP (and
// TLS) stream, and the upgrade.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "collab-net/address.h"
#include "collab-net/net_stream.h"
#include "collab-net/wire.h"
#include "collab-net/ws_frames.h"

namespace brendosta::collab_net {

// Every caller waits this long for a TCP connect.
inline constexpr std::chrono::milliseconds kConnectTimeout{5'000};

template <class T>
using Exchange = tl::expected<T, std::string>;

// The reading and the writing half of a connected stream (TLS established for a secure address), the
// read time-out set to the handshake's.
Exchange<std::pair<NetStream, NetStream>> connect_stream(const ServerAddress& address,
                                                         std::chrono::milliseconds connect_timeout,
                                                         const NetSettings& settings);

// One exchange's connection; owned by the exchange's thread alone.
struct RelayConnection {
    std::unique_ptr<WsConnection> ws;
};

Exchange<RelayConnection> connect_relay(const ServerAddress& address, const NetSettings& settings,
                                        std::chrono::milliseconds connect_timeout);
Exchange<void> send_message(RelayConnection& connection, const ClientMessage& message);
// A close without a code, then whatever arrives is read away until the end.
void close_connection(RelayConnection& connection);

struct HostedAnswers {
    HostInfo host;
    std::vector<ManageReply> replies;  // one per action, in order
};
struct ResolvedFile {
    std::string file;
    std::string token;
    bool operator==(const ResolvedFile&) const = default;
};

Exchange<std::vector<ManageReply>> manage_with_key(const ServerAddress& address, std::string_view key,
                                                   const std::vector<ManageAction>& actions,
                                                   const NetSettings& settings,
                                                   std::chrono::milliseconds connect_timeout);
Exchange<HostedAnswers> send_server_request(const ServerAddress& address, std::string_view file,
                                            std::string_view owner, const std::vector<ManageAction>& actions,
                                            const NetSettings& settings,
                                            std::chrono::milliseconds connect_timeout);
// `invite` is the file's invite link; a join-code link is refused.
Exchange<LibraryReply> ask_server(std::string_view invite, const LibraryRequest& request,
                                  const NetSettings& settings, std::chrono::milliseconds connect_timeout);
Exchange<DirectoryReply> publish_exchange(const ServerAddress& address, std::string_view key,
                                          const DirectoryRequest& request, const NetSettings& settings,
                                          std::chrono::milliseconds connect_timeout);
Exchange<ResolvedFile> resolve_code(const ServerAddress& address, std::string_view code,
                                    const NetSettings& settings, std::chrono::milliseconds connect_timeout);

}  // namespace brendosta::collab_net
