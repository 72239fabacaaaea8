#pragma once
// The key table of the property applier, one part per key family. Each entry reads its value, takes the
// layer for writing and changes it; the applier walks a property object through this table.

#include <span>
#include <string>
#include <string_view>

#include "engine/errors.h"
#include "json/value.h"
#include "model/document.h"
#include "model/tree.h"

namespace brendosta::engine {

using model::NodeId;

// One key of one property object being applied to one layer.
struct KeyCall {
    std::string_view command;
    model::Document& doc;
    NodeId id;
    const json::Json& props;  // the whole object: some keys read their neighbours
    std::string_view key;
    const json::Json& value;
};

using KeyHandler = EngineResult<void> (*)(const KeyCall& call);

struct PropertyKey {
    std::string_view key;
    KeyHandler apply;
};

std::span<const PropertyKey> identity_keys();
std::span<const PropertyKey> geometry_keys();
std::span<const PropertyKey> paint_keys();
std::span<const PropertyKey> layout_keys();
std::span<const PropertyKey> child_layout_keys();
std::span<const PropertyKey> text_keys();

// The handler of a key, or nullptr when the key is not part of the language.
KeyHandler property_key_handler(std::string_view key);
// The number of keys the language knows.
std::size_t property_key_count();

// ---- Shared by the families

// The layer for writing; NoSuchNode for a missing one.
inline EngineResult<model::Node*> layer_mut(const KeyCall& call) {
    model::Node* n = model::node_mut(call.doc, call.id);
    if (!n) return fail(NoSuchNode{call.id});
    return n;
}
inline EngineResult<model::NodeRecord> layer(const KeyCall& call) {
    model::NodeRecord n = model::node_by_id(call.doc, call.id);
    if (!n) return fail(NoSuchNode{call.id});
    return n;
}
inline tl::unexpected<EngineError> refuse(const KeyCall& call, std::string message) {
    return invalid_params(call.command, std::move(message));
}
// Numbers above 1 are per cent.
inline double percent_or_fraction(double v) {
    return v > 1 ? v / 100 : v;
}

}  // namespace brendosta::engine
