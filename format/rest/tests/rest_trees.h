#pragma once
// Small REST API file JSON trees for the import tests: a page of layers, a layer with a plain placement,
// an instance of a component by id.

#include <initializer_list>
#include <string>

#include "json/json_type.h"

namespace brendosta::format::rest::testing {

// A braced list of one value is taken by some compilers for a copy of that value, by others for an
// array of it: the helpers below take braced lists as arrays whatever their count.
inline brendosta::json::Json array_of(std::initializer_list<brendosta::json::Json> items) {
    brendosta::json::Json list = brendosta::json::Json::array();
    for (const brendosta::json::Json& item : items)
        list.push_back(item);
    return list;
}

inline brendosta::json::Json page_of(brendosta::json::Json layers) {
    return {{"document",
             {{"type", "DOCUMENT"}, {"children", {{{"type", "CANVAS"}, {"children", std::move(layers)}}}}}}};
}
inline brendosta::json::Json page_of(std::initializer_list<brendosta::json::Json> layers) {
    return page_of(array_of(layers));
}

inline brendosta::json::Json layer(std::string type, std::string id,
                                   brendosta::json::Json children = brendosta::json::Json::array()) {
    return {{"type", std::move(type)},
            {"id", std::move(id)},
            {"relativeTransform", {{1, 0, 0}, {0, 1, 0}}},
            {"children", std::move(children)}};
}
inline brendosta::json::Json layer(std::string type, std::string id,
                                   std::initializer_list<brendosta::json::Json> children) {
    return layer(std::move(type), std::move(id), array_of(children));
}

inline brendosta::json::Json instance_of(std::string id, std::string component,
                                         brendosta::json::Json children = brendosta::json::Json::array()) {
    brendosta::json::Json i = layer("INSTANCE", std::move(id), std::move(children));
    i["componentId"] = std::move(component);
    return i;
}
inline brendosta::json::Json instance_of(std::string id, std::string component,
                                         std::initializer_list<brendosta::json::Json> children) {
    return instance_of(std::move(id), std::move(component), array_of(children));
}

}  // namespace brendosta::format::rest::testing
