#pragma once
// The developer links a layer shows: its own, and for an instance those of its main component and of
// that component's set. Layers inside an instance show their own copies, marked with the layer they
// come from.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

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

}  // namespace brendosta::engine
