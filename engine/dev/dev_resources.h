#pragma once
// The developer links a layer shows: its own, and for an instance those of its main component and of
// that component's set. Layers inside an instance show their own copies, marked with the layer they
// come from.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

struct LayerDevResource {
    std::optional<std::size_t> index;   // own entries only
    std::optional<model::NodeId> from;  // inherited entries only
    std::string url;
    std::string name;
    bool operator==(const LayerDevResource&) const = default;
};

std::vector<LayerDevResource> dev_resources_of(const model::Document& doc, model::NodeId id);
// {from?, index?, name, url}.
json::Json dev_resource_entry_to_value(const LayerDevResource& entry);
json::Json dev_resources_json(const model::Document& doc, model::NodeId id);

struct DevResourceEntry {
    std::size_t index = 0;
    std::string name;
    std::string link;
    std::optional<NodeId> origin;  // none for the layer's own resources
    bool operator==(const DevResourceEntry&) const = default;
};

std::vector<DevResourceEntry> dev_resource_entries(const model::Node& layer);

}  // namespace brendosta::engine
