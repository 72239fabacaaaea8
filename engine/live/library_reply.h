#pragma once
// A library server's answer to a publish, fetch or usage request, and the text a request fails with when
// the answer is not the one it expects: "the server answered {reply}", the reply in its debug form on one
// line. An archive is listed byte by byte up to 4 KiB; a larger one is written "[… {n} bytes]" so that
// the error stays readable and small.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model/node.h"

namespace brendosta::engine {

enum class LibraryAccess : std::uint8_t { Edit, View };

struct LibraryUsage {
    std::string file;
    std::vector<std::pair<model::NodeId, std::uint64_t>> components;  // component, count
    bool operator==(const LibraryUsage&) const = default;
};

struct FileUsage {
    LibraryUsage usage;
    std::uint64_t updated = 0;
    bool operator==(const FileUsage&) const = default;
};

namespace library_reply {
struct Ready {
    LibraryAccess access = LibraryAccess::Edit;
    bool operator==(const Ready&) const = default;
};
struct Library {
    std::uint64_t version = 0;
    std::vector<std::uint8_t> archive;
    bool operator==(const Library&) const = default;
};
struct Unchanged {
    std::uint64_t version = 0;
    bool operator==(const Unchanged&) const = default;
};
struct Empty {
    bool operator==(const Empty&) const = default;
};
struct Published {
    std::uint64_t version = 0;
    bool operator==(const Published&) const = default;
};
struct Usage {
    std::vector<FileUsage> files;
    bool operator==(const Usage&) const = default;
};
struct Failed {
    std::string reason;
    bool operator==(const Failed&) const = default;
};
}  // namespace library_reply

using LibraryReply =
    std::variant<library_reply::Ready, library_reply::Library, library_reply::Unchanged, library_reply::Empty,
                 library_reply::Published, library_reply::Usage, library_reply::Failed>;

// Archives longer than this are summarised rather than listed.
inline constexpr std::size_t kMaxListedArchiveBytes = 4096;

// "Ready { access: View }", "Empty", "Usage([FileUsage { usage: Usage { file: \"Home\", components:
// [(NodeId(12), 3)] }, updated: 2 }])".
std::string library_reply_debug_text(const LibraryReply& reply);
// "the server answered {debug text}".
std::string unexpected_reply_text(const LibraryReply& reply);

}  // namespace brendosta::engine
