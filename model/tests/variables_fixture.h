#pragma once
// Variables for the variable and expression tests: builders of collections and variables, and the
// collection "Theme" whose modes are Light (the default) and Dark.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/variables.h"

namespace brendosta::model {

inline const std::string kTheme = "VariableCollectionId:1";
inline const std::string kLight = "VariableCollectionId:1/mode1";
inline const std::string kDark = "VariableCollectionId:1/mode2";

inline Collection make_collection(std::string id, std::string name, std::vector<Mode> modes) {
    Collection c;
    c.id = std::move(id);
    c.name = std::move(name);
    c.modes = std::move(modes);
    return c;
}

inline Variable make_variable(std::string id, std::string name, std::string collection, VariableType type,
                              std::map<std::string, VariableValue> values = {}) {
    Variable v;
    v.id = std::move(id);
    v.name = std::move(name);
    v.collection = std::move(collection);
    v.resolved_type = type;
    v.values = std::move(values);
    return v;
}

inline Collection theme_collection() {
    return make_collection(kTheme, "Theme", {{kLight, "Light"}, {kDark, "Dark"}});
}

}  // namespace brendosta::model
