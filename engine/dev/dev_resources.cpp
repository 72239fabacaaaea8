#include "engine/dev/dev_resources.h"

#include "base/unicode.h"
#include "engine/layers/layer_queries.h"

namespace brendosta::engine {

std::vector<LayerDevResource> dev_resources_of(const model::Document& doc, model::NodeId id) {
    std::vector<LayerDevResource> out;
    const model::Node* node = doc.nodes.find(id);
    if (node == nullptr) return out;
    if (enclosing_instance(doc, id)) {
        for (const model::DevResource& r : node->dev_resources)
            out.push_back({std::nullopt, node->source.value_or(id), r.url, r.name});
        return out;
    }
    for (std::size_t i = 0; i < node->dev_resources.size(); ++i)
        out.push_back({i, std::nullopt, node->dev_resources[i].url, node->dev_resources[i].name});
    const auto* instance = std::get_if<model::Instance>(&node->kind);
    if (instance == nullptr) return out;
    const model::Node* main = doc.nodes.find(instance->component);
    if (main == nullptr) return out;
    for (const model::DevResource& r : main->dev_resources)
        out.push_back({std::nullopt, main->id, r.url, r.name});
    if (!main->parent) return out;
    const model::Node* set = doc.nodes.find(*main->parent);
    if (set == nullptr || !model::is_kind<model::ComponentSet>(set->kind)) return out;
    for (const model::DevResource& r : set->dev_resources)
        out.push_back({std::nullopt, set->id, r.url, r.name});
    return out;
}

json::Json dev_resource_entry_to_value(const LayerDevResource& entry) {
    json::Json out{{"name", entry.name}, {"url", entry.url}};
    if (entry.from) out["from"] = json::json_uint(*entry.from);
    if (entry.index) out["index"] = json::json_uint(*entry.index);
    return out;
}

json::Json dev_resources_json(const model::Document& doc, model::NodeId id) {
    json::Json out = json::Json::array();
    for (const LayerDevResource& e : dev_resources_of(doc, id))
        out.push_back(dev_resource_entry_to_value(e));
    return out;
}

std::vector<DevResourceEntry> dev_resource_entries(const model::Node& layer) {
    std::vector<DevResourceEntry> out;
    out.reserve(layer.dev_resources.size());
    for (std::size_t i = 0; i < layer.dev_resources.size(); ++i)
        out.push_back({i, layer.dev_resources[i].name, layer.dev_resources[i].url, std::nullopt});
    return out;
}

}  // namespace brendosta::engine
