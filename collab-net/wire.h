#pragma once
// The binary wire of live sessions and relay exchanges: one frame per binary WebSocket message, a
// version byte and then one message in a field-order encoding (LEB128 varints, length-prefixed texts,
// byte strings and lists, one-byte booleans and option tags, little-endian doubles, enumerations as their
// variant index). Nothing on the wire names a field: the records are the change model's message records,
// whose declaration order is the protocol.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "collab/change_ops.h"
#include "collab/errors.h"
#include "collab/messages.h"

namespace brendosta::collab_net {

using collab::Accepted;
using collab::ChangeBatch;
using collab::ChangeOp;
using collab::CollabError;
using collab::CollabResult;
using collab::NodeId;

using collab::Access;
using collab::ClientMessage;
using collab::Cursor;
using collab::DirectoryReply;
using collab::DirectoryRequest;
using collab::EditingText;
using collab::FileInfo;
using collab::FileRow;
using collab::FileUsage;
using collab::HostInfo;
using collab::LibraryReply;
using collab::LibraryRequest;
using collab::LinkInfo;
using collab::ManageAction;
using collab::ManageReply;
using collab::NewLink;
using collab::OwnedFile;
using collab::Peer;
using collab::PluginEntry;
using collab::Presence;
using collab::Processed;
using collab::ReportInfo;
using collab::Resume;
using collab::ServerMessage;
using collab::Signal;
using collab::Usage;
using collab::Viewport;
namespace client = collab::client;
namespace directory = collab::directory;
namespace directory_reply = collab::directory_reply;
namespace library = collab::library;
namespace library_reply = collab::library_reply;
namespace manage = collab::manage;
namespace manage_reply = collab::manage_reply;
namespace server = collab::server;

inline constexpr std::uint8_t kWireVersion = 1;
inline constexpr std::uint32_t kProtocol = collab::kProtocolVersion;
inline constexpr std::string_view kClientShort = collab::kClientVersion;
inline constexpr std::string_view kClientLong = collab::kClientLongVersion;

// ---- Framing. Encoding fails only on a value that cannot be written; decoding checks the limit, the
// emptiness, the version byte, the message and the leftover bytes, in that order, and leaves nothing
// half-built behind.

CollabResult<std::string> encode_client_message(const ClientMessage& m);
CollabResult<ClientMessage> decode_client_message(std::string_view frame, std::size_t limit);
CollabResult<std::string> encode_server_message(const ServerMessage& m);
CollabResult<ServerMessage> decode_server_message(std::string_view frame, std::size_t limit);

// A display name as the host keeps it: control characters dropped, at most `limit` characters.
std::string clean_display_name(std::string_view text, std::size_t limit);

// The answer in the form an exchange quotes when a server answers something unexpected:
// `Failed { reason: "x" }`, `Ready`, `Library(…)`.
std::string debug_form(const ManageReply& r);
std::string debug_form(const LibraryReply& r);
std::string debug_form(const DirectoryReply& r);

// The texts of the encoding's failures.
inline constexpr std::string_view kEndOfBuffer = "Hit the end of buffer, expected more data";
inline constexpr std::string_view kVarintUnterminated = "a varint didn't terminate within its size";
inline constexpr std::string_view kBadBool = "Found a bool that wasn't 0 or 1";
inline constexpr std::string_view kBadUtf8 = "Tried to parse invalid utf-8";
inline constexpr std::string_view kBadOption = "Found an Option discriminant that wasn't 0 or 1";
inline constexpr std::string_view kDeserializeFailed = "deserialization failed";
inline constexpr std::string_view kSerializeFailed = "serialization failed";

}  // namespace brendosta::collab_net
