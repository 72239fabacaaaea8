/*
 * Writes an object of properties onto one layer by finding a handler for each key. The key arrays
 * of the property families are merged once into a lookup table; the entries of the object are then
 * sorted by stage and handed to their handlers, together with the whole object so that a handler
 * can read sibling keys. The first handler that fails ends the run, while unknown keys are
 * gathered and reported together at the end. The property groups touched are recorded as overrides
 * only after the other checks pass.
 */
#include "engine/cmd/node/apply_properties.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/cmd/node/apply_keys.h"
#include "engine/cmd/node/property_language.h"
#include "engine/layers/layer_queries.h"
#include "engine/values/property_groups.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// `start` and `end` change nothing by themselves; the text handlers read them from `props`. They
// need an entry so they are not reported as unknown.
EngineResult<void> skip_key(const KeyCall&) {
    return {};
}

constexpr PropertyKey kRangeKeys[] = {{"start", skip_key}, {"end", skip_key}};

using KeyTable = std::unordered_map<std::string_view, KeyHandler>;

const KeyTable& key_table() {
    static const KeyTable table = [] {
        // `emplace` keeps the first entry for a key, so if two families held the same name, the
        // earlier family would win.
        KeyTable t;
        for (auto family : {identity_keys(), geometry_keys(), paint_keys(), layout_keys(),
                            child_layout_keys(), text_keys(), std::span<const PropertyKey>(kRangeKeys)}) {
            for (const PropertyKey& k : family)
                t.emplace(k.key, k.apply);
        }
        return t;
    }();
    return table;
}

bool finite_geometry(const model::Node& n) {
    const auto& t = n.transform;
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.e) && std::isfinite(t.f) && std::isfinite(n.width) && std::isfinite(n.height);
}

// Only a layer with a `source` records overrides.
void record_overrides(model::Document& doc, NodeId id, const json::Json& props) {
    model::NodeRecord node = model::node_by_id(doc, id);
    if (!node || !node->source) return;
    const bool top_instance = model::is_kind<model::Instance>(node->kind) && !enclosing_instance(doc, id);
    std::vector<std::string_view> groups;
    for (auto it = props.begin(); it != props.end(); ++it) {
        std::string_view group = property_group_of(it.key());
        if (group == "other") continue;
        // An instance that lies in no other instance does not record these three groups.
        if (top_instance && (group == "exports" || group == "interactions" || group == "resizing")) continue;
        if (!node->overrides->contains(std::string(group))) groups.push_back(group);
    }
    // Returning here avoids asking for a writable node when every group is already recorded.
    if (groups.empty()) return;
    model::Node* w = model::node_mut(doc, id);
    for (std::string_view g : groups)
        w->overrides->insert(std::string(g));
}

}  // namespace

KeyHandler property_key_handler(std::string_view key) {
    // Longer names are turned away before hashing. `textDecorationThickness` has 23 characters; a
    // key above 24 could not be found until this limit is raised.
    if (key.size() > 24) return nullptr;
    const KeyTable& t = key_table();
    auto it = t.find(key);
    return it == t.end() ? nullptr : it->second;
}

std::size_t property_key_count() {
    return key_table().size();
}

EngineResult<void> apply_node_properties(std::string_view command, model::Document& document, NodeId id,
                                         const json::Json& props) {
    // The entries hold views and pointers into `props`, which must not change while the handlers
    // run.
    struct Entry {
        std::string_view key;
        const json::Json* value;
        std::uint8_t stage;
    };
    std::vector<Entry> entries;
    if (props.is_object()) {
        entries.reserve(props.size());
        for (auto it = props.begin(); it != props.end(); ++it)
            entries.push_back({it.key(), &it.value(), property_apply_stage(it.key())});
    }
    // The stable sort keeps the object's own order among keys of one stage.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.stage < b.stage; });

    std::vector<std::string_view> unknown;
    for (const Entry& e : entries) {
        KeyHandler handler = property_key_handler(e.key);
        if (!handler) {
            unknown.push_back(e.key);
            continue;
        }
        const KeyCall call{command, document, id, props, e.key, *e.value};
        if (auto r = handler(call); !r) return r;
    }
    // Read after the handlers have run, so the check sees the new values.
    model::NodeRecord node = model::node_by_id(document, id);
    // Values written by callers outside the dispatcher (bound variables among them) never reach its
    // check, and a layer with a non-finite place or size cannot be saved.
    if (node && !finite_geometry(*node))
        return invalid_params(
            command, fmt::format("\"{}\" would get a position or size beyond the number range", node->name));
    if (!unknown.empty())
        return invalid_params(command, fmt::format("unknown properties: {} (known: {})",
                                                   fmt::join(unknown, ", "), known_properties_text()));
    if (!node) return fail(NoSuchNode{id});
    record_overrides(document, id, props);
    return {};
}

}  // namespace brendosta::engine
