#pragma once
// Small REST API file JSON trees for the import tests: a page of layers, a layer with a plain placement,
// an instance of a component by id.

#include <string>

#include "json/json_type.h"

namespace brendosta::format::rest::testing {

inline brendosta::json::Json page_of(brendosta::json::Json layers) {
    return {{"document",
             {{"type", "DOCUMENT"}, {"children", {{{"type", "CANVAS"}, {"children", std::move(layers)}}}}}}};
}

inline brendosta::json::Json layer(std::string type, std::string id,
                                   brendosta::json::Json children = brendosta::json::Json::array()) {
    return {{"type", std::move(type)},
            {"id", std::move(id)},
            {"relativeTransform", {{1, 0, 0}, {0, 1, 0}}},
            {"children", std::move(children)}};
}

inline brendosta::json::Json instance_of(std::string id, std::string component,
                                         brendosta::json::Json children = brendosta::json::Json::array()) {
    brendosta::json::Json i = layer("INSTANCE", std::move(id), std::move(children));
    i["componentId"] = std::move(component);
    return i;
}

}  // namespace brendosta::format::rest::testing
