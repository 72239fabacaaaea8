#pragma once
// Small REST API file JSON trees for the import tests: a page of layers, a layer with a plain placement,
// an instance of a component by id.

#include <string>

#include <nlohmann/json.hpp>

namespace brendosta::format::rest::testing {

inline nlohmann::json page_of(nlohmann::json layers) {
    return {{"document",
             {{"type", "DOCUMENT"}, {"children", {{{"type", "CANVAS"}, {"children", std::move(layers)}}}}}}};
}

inline nlohmann::json layer(std::string type, std::string id,
                            nlohmann::json children = nlohmann::json::array()) {
    return {{"type", std::move(type)},
            {"id", std::move(id)},
            {"relativeTransform", {{1, 0, 0}, {0, 1, 0}}},
            {"children", std::move(children)}};
}

inline nlohmann::json instance_of(std::string id, std::string component,
                                  nlohmann::json children = nlohmann::json::array()) {
    nlohmann::json i = layer("INSTANCE", std::move(id), std::move(children));
    i["componentId"] = std::move(component);
    return i;
}

}  // namespace brendosta::format::rest::testing
