#pragma once
// The one error type of the change model, the texts that describe keyed entries in messages, which
// client owns an entry, and the notices a guest shows when the host refused one of its changes.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "collab/change_ops.h"

namespace brendosta::collab {

struct NoSuchNode {
    NodeId id = 0;
    bool operator==(const NoSuchNode&) const = default;
};
struct CollabMessage {
    std::string text;
    bool operator==(const CollabMessage&) const = default;
};
struct EncodeError {
    std::string text;
    bool operator==(const EncodeError&) const = default;
};
struct DecodeError {
    std::string text;
    bool operator==(const DecodeError&) const = default;
};
struct ProtocolError {
    std::string text;
    bool operator==(const ProtocolError&) const = default;
};
using CollabError = std::variant<NoSuchNode, CollabMessage, EncodeError, DecodeError, ProtocolError>;

template <class T>
using CollabResult = tl::expected<T, CollabError>;

inline tl::unexpected<CollabError> collab_fail(std::string text) {
    return tl::unexpected(CollabError(CollabMessage{std::move(text)}));
}

std::string fmt_collab_error(const CollabError& e);

std::string describe_entry_key(const EntryKey& key);
// The client whose id space holds the entry's id: the upper 32 bits of the number; 0 for ids that carry
// no number; none for dev snapshots and images.
std::optional<std::uint32_t> client_of_entry_key(const EntryKey& key);

enum class BatchKind { Edit, Undo, Redo, FixUp };
struct RefusalNotice {
    std::string reason;
    std::uint64_t batch_id = 0;
    BatchKind kind = BatchKind::Edit;
    bool operator==(const RefusalNotice&) const = default;
};
struct RestartNotice {
    std::size_t lost = 0;
    bool operator==(const RestartNotice&) const = default;
};
using Notice = std::variant<RefusalNotice, RestartNotice>;

std::string change_rejected_text(const Notice& notice);
// What the host tells a guest whose batch it refused.
std::string reject_reason(const CollabError& e);
std::string not_a_colour(std::string_view text);

}  // namespace brendosta::collab
