#pragma once
// Component properties as the component commands change them: the holder of a property and the
// components carrying it, property names, values and bindings checked, a property added, and the
// references that follow a renamed or deleted property.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

struct Session;
using model::NodeId;

struct PropertyHolder {
    NodeId id = 0;
    bool is_set = false;
    std::vector<NodeId> carriers;  // the components storing the definitions, in child order for a set
};
// The target when it is a set; else the nearest component among it and its ancestors, or that
// component's set.
std::optional<PropertyHolder> property_holder_of(const model::Document& doc, NodeId target);
// Whether a carrier defines the name or, for a set, a variant property has it.
bool holder_has_property(const model::Document& doc, const PropertyHolder& holder, std::string_view name);

EngineResult<std::string> check_property_name(std::string_view command, std::string_view text);
EngineResult<std::vector<NodeId>> preferred_param(std::string_view command, const model::Document& doc,
                                                  const json::Json& params);
EngineResult<json::Json> property_value_from_json(std::string_view command, const model::Document& doc,
                                                  std::string_view name, const model::PropDef& def,
                                                  const json::Json& value);
EngineResult<void> bind_layer_to_property(std::string_view command, model::Document& doc, NodeId layer,
                                          const std::optional<std::string>& property,
                                          const std::optional<std::string>& field);
// A property's default changed from the old value to the new one: instances still showing the old value
// show the new one, and so do the component's own layers bound to it (texts and visibility).
EngineResult<void> follow_new_default(model::Document& doc, NodeId component, std::string_view property,
                                      const json::Json& old_value, const json::Json& new_value);
// A text property just bound to a text layer takes the layer's text as its default when no other layer
// shows it yet; instances still showing the old default follow.
EngineResult<void> adopt_layer_text_as_default(model::Document& doc, NodeId layer, std::string_view property);
CommandResult add_component_property(std::string_view command, Session& s, const json::Json& params);
// Layers of the component bound to the old name and the component's instances follow the rename, or
// lose the binding and value when there is no new name.
EngineResult<void> rename_property_references(model::Document& doc, NodeId component,
                                              std::string_view old_name,
                                              const std::optional<std::string>& new_name);

inline constexpr std::string_view kComponentPropertyPrefix = "componentProperties/";

}  // namespace brendosta::engine
