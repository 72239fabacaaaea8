#pragma once
// The component code model that every component code generator works from (type name, set, properties
// with parameter and enumeration names, defaults), the values an instance gives its properties, the
// literals of those values in each language, and the pieces made one stop at a time.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/dev/code_languages.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

enum class CodePropKind : std::uint8_t { boolean, text, instanceSwap, variant, slot };
inline constexpr std::array<std::string_view, 5> kCodePropKindNames = {"boolean", "text", "instanceSwap",
                                                                       "variant", "slot"};

// One property as code generation sees it.
struct CodeProp {
    std::string name;       // as the document holds it
    std::string param;      // unique within the model
    std::string enum_type;  // variant properties only, unique within the model
    CodePropKind kind = CodePropKind::boolean;
    std::vector<std::string> options;  // variant properties
    json::Json default_;
};

struct ComponentCodeModel {
    std::optional<model::NodeId> set;
    std::string type_name;
    std::vector<CodeProp> props;
    model::NodeId component = 0;  // for a set, its default variant
};

// A component name read as (property, value) pairs, split at ",", trimmed; the last pair of a property
// counts.
std::vector<std::pair<std::string, std::string>> variant_pairs(std::string_view name);

// None unless the id names a component: the set's variant properties first (defaults from the
// component's own name), then its own definitions in name order.
std::optional<ComponentCodeModel> component_code_model(const model::Document& doc, model::NodeId component);
// A model of no properties standing for a plain layer.
ComponentCodeModel plain_layer_code_model(const model::Document& doc, model::NodeId layer);

using InstanceValues = std::vector<std::pair<std::string, json::Json>>;
// One value per property of the model, for an instance; none for any other layer.
std::optional<InstanceValues> instance_prop_values(const model::Document& doc, const model::Node& layer,
                                                   const ComponentCodeModel& model);

// The component that code of the layer is about: a component itself, an instance's main component, a
// set's default variant (also for a variant or an instance of one); none for anything else.
std::optional<model::NodeId> resolve_code_component(const model::Document& doc, model::NodeId layer);

// {"default", "name", "param", "type"} per property and, with instance values, "value" (null when none
// is paired).
json::Json code_prop_report_entries(std::span<const CodeProp> props, const InstanceValues* values);

// The component an instance-swap value names (a node-id text or a non-negative integer of an existing
// component or set); none otherwise.
std::optional<model::NodeId> swap_component_id(const model::Document& doc, const json::Json& value);
// A value read as a node id without checking the document (for comparing instance-swap values).
std::optional<model::NodeId> json_node_id(const json::Json& value);

// The source literal of one property value in react, leptos, swiftui or compose.
std::string prop_value_literal(const model::Document& doc, const ComponentCodeModel& model,
                               const CodeProp& prop, const json::Json& value, CodeLanguage language);
// "param" for a slot, else "param = ‹default literal›" in React.
std::vector<std::string> react_prop_destructuring(const model::Document& doc,
                                                  const ComponentCodeModel& model);

// "{css colour} {round(position × 100)}%".
std::string css_gradient_stop(const model::ColorStop& stop);
// The stop position as a whole percentage, computed in 32-bit floats ("13%", "-0%").
std::string stop_percent_text(float position);

}  // namespace brendosta::engine
