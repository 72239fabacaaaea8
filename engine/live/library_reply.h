#pragma once
// A library server's answer to a publish, fetch or usage request, and the text a request fails with when
// the answer is not the one it expects: "the server answered {reply}", the reply in its debug form on one
// line. An archive is listed byte by byte up to 4 KiB; a larger one is written "[… {n} bytes]" so that
// the error stays readable and small.

#include <cstddef>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "collab/messages.h"
#include "model/document.h"

namespace brendosta::engine {

// The records are the wire's own.
using LibraryUsage = collab::Usage;
using collab::FileUsage;
using collab::LibraryReply;
namespace library_reply = collab::library_reply;

// Archives longer than this are summarised rather than listed.
inline constexpr std::size_t kMaxListedArchiveBytes = 4096;

// "Ready { access: View }", "Empty", "Usage([FileUsage { usage: Usage { file: \"Home\", components:
// [(NodeId(12), 3)] }, updated: 2 }])".
std::string library_reply_debug_text(const LibraryReply& reply);
// "the server answered {debug text}".
std::string unexpected_reply_text(const LibraryReply& reply);

// The library a server sent as a file: "the server sent a library that can't be read ({error})", or "the
// server sent a file without a library" when the file holds none.
tl::expected<model::PublishedLibrary, std::string> read_server_library(std::string_view bytes);

}  // namespace brendosta::engine
