#pragma once
// A page with frames, a collection with two modes and a few variables for the prototype tests, and the
// stored interactions read back as JSON.

#include <string>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "model/json/action_codec.h"
#include "model/json/interaction_codec.h"

namespace brendosta::engine::testing {

inline constexpr const char* kTheme = "VariableCollectionId:7";
inline constexpr const char* kLightMode = "VariableCollectionId:7/mode1";
inline constexpr const char* kDarkMode = "VariableCollectionId:7/mode2";

struct ProtoDoc : DocBuilder {
    ProtoDoc() {
        model::Collection c;
        c.id = kTheme;
        c.name = "Theme";
        c.modes = {{kLightMode, "Light"}, {kDarkMode, "Dark"}};
        doc.variables.collections.push_back(c);
    }
    // A variable of the theme collection with a value per mode; its id is "VariableID:" and the name.
    std::string variable(std::string name, model::VariableType type, model::VariableValue light,
                         std::optional<model::VariableValue> dark = {}) {
        model::Variable v;
        v.id = "VariableID:" + name;
        v.name = std::move(name);
        v.collection = kTheme;
        v.resolved_type = type;
        v.values = {{kLightMode, light}, {kDarkMode, dark.value_or(light)}};
        doc.variables.variables.push_back(v);
        return v.id;
    }
};

inline const std::vector<model::Interaction>& interactions(const Session& s, NodeId id) {
    return doc_of(s).nodes.find(id)->interactions;
}
inline Json interaction_json(const Session& s, NodeId id, std::size_t i = 0) {
    return model::json::interaction_to_value(interactions(s, id).at(i));
}
inline Json actions_json(const Session& s, NodeId id, std::size_t i = 0) {
    return model::json::action_list_to_value(interactions(s, id).at(i).actions);
}

}  // namespace brendosta::engine::testing
