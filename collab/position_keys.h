#pragma once
// Fractional order keys of siblings and pages: base-62 texts that compare as byte strings, so that a key
// strictly between any two can always be made (within 128 characters) and concurrent inserts commute.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "base/pmap.h"
#include "model/document.h"

namespace brendosta::collab {

using model::NodeId;
using PositionKey = std::string;

inline constexpr std::size_t kMaxPositionKeyLength = 128;

struct PositionKeyError {
    enum class Kind { invalid_key, out_of_order, no_key_fits };
    Kind kind = Kind::invalid_key;
    std::string key;  // the first 40 characters of an invalid key
    std::string message() const;
    bool operator==(const PositionKeyError&) const = default;
};

template <class T>
using KeyResult = tl::expected<T, PositionKeyError>;

KeyResult<void> validate_position_key(std::string_view key);
KeyResult<PositionKey> key_between(const std::optional<std::string_view>& lower,
                                   const std::optional<std::string_view>& upper);
KeyResult<std::vector<PositionKey>> keys_between(const std::optional<std::string_view>& lower,
                                                 const std::optional<std::string_view>& upper,
                                                 std::size_t count);

// The document a shared session works on: every node's key beside it. A node without a key counts
// with the empty key, which sorts before every valid key.
struct KeyedDocument {
    model::Document doc;
    base::PMap<PositionKey> keys;

    const PositionKey* key_of(NodeId id) const { return keys.find(id); }
    void set_key(NodeId id, PositionKey key) {
        keys.insert_or_assign(id, std::make_shared<PositionKey>(std::move(key)));
    }
};

// Gives the ids, in order, the keys "a0", "a1", ...; existing keys of these ids are replaced.
void spread_position_keys(base::PMap<PositionKey>& keys, const std::vector<NodeId>& ids);
// Keys for a document that starts to be shared: pages in page order, each node's children in order,
// "a0" for a parentless node off the page list. Lazy values and touched ids are dropped.
KeyedDocument assign_position_keys(model::Document doc);
// Where the node belongs among the siblings (itself not counted): ordered by (key, id).
std::size_t sibling_index_for_key(const KeyedDocument& keyed, const std::vector<NodeId>& siblings,
                                  NodeId node, std::string_view key);

}  // namespace brendosta::collab
