#pragma once
// What the property menus of a main component send: binding a layer's field to a property (or creating,
// detaching, making or removing a slot), a variant property's default, and a component's description.
// Pure: entries and commands for the drawing to run.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

using model::NodeId;

// The suggested name when it is free, else it with " 2", " 3", … the first that is free.
std::string fresh_property_name(std::string_view suggested, std::span<const std::string> in_use);

struct BindMenuInput {
    NodeId layer = 0;
    std::string field;                    // visible, characters, mainComponent, slot
    std::string type;                     // boolean, text, instanceSwap, slot
    std::vector<std::string> candidates;  // the component's properties of the type, in its order
    std::vector<std::string> in_use;      // every property name of the component
    std::string suggested;
    bool bound = false;  // the field is bound; for a slot: the layer is a slot
};
struct BindMenuEntry {
    std::string label;
    bool translate = false;  // a fixed text, not a property's name
    Command command;
};
std::vector<BindMenuEntry> bind_property_entries(const BindMenuInput& in);

// `component.editProperty {id, name, default}`: a variant value as text.
Command variant_default_command(NodeId owner, std::string_view property, std::string_view value);

// `node.set {ids: [id], props: {description}}` with the text cut to its first 10,000 scalars.
inline constexpr std::size_t kMaxDescriptionScalars = 10000;
Command description_command(NodeId id, std::string_view text);

}  // namespace brendosta::ui
