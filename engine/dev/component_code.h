#pragma once
// The pieces of component code generation made one property, option, corner or stop at a time: report
// entries of properties, the values an instance gives them, default-value parameters, enumeration case
// names of variant options, corner radii as CSS values and gradient stops as CSS text.

#include <array>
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

enum class PropKind : std::uint8_t { boolean, text, instanceSwap, variant, slot };
inline constexpr std::array<std::string_view, 5> kPropKindNames = {"boolean", "text", "instanceSwap",
                                                                   "variant", "slot"};

// A property definition as code generation sees it.
struct PropertyDefinition {
    std::string display_name;
    std::string param;
    PropKind kind = PropKind::boolean;
    json::Json default_value;
    std::vector<std::string> options;  // variant properties
};
// One definition per property of the component, in name order, with unique parameter names.
std::vector<PropertyDefinition> property_definitions(const model::Component& component);

using InstanceValues = std::vector<std::pair<std::string, json::Json>>;

// {"default", "name", "param", "type"} and, with instance values, "value" (null when none is paired).
json::Json component_property_entry(const PropertyDefinition& definition, const InstanceValues* values);
// One value per definition for an instance whose main component exists; none for any other layer.
std::optional<InstanceValues> instance_property_values(const model::Document& doc, const model::Node& layer,
                                                       std::span<const PropertyDefinition> definitions);
// (display name, default) pairs in definition order.
InstanceValues property_default_pairs(std::span<const PropertyDefinition> definitions);

// The default written as a literal of the language: booleans and numbers as such, texts as string
// literals, null as the language's empty value.
std::string prop_default_literal(CodeLanguage language, const PropertyDefinition& definition);
// "param = literal"; a slot gives its parameter name alone.
std::string prop_default_entry(const PropertyDefinition& definition, CodeLanguage language);

// A case name of an option, unique in `used` (and appended to it).
std::string enum_case_name(std::string_view option, bool lower_camel, std::vector<std::string>& used);

struct CornerRadii {
    std::array<double, 4> radii{};  // top left, top right, bottom right, bottom left
};
using CollectedVariables = std::vector<std::pair<std::string, std::string>>;  // (CSS name, fallback)
// Each corner as "{n}px", or "var(--name, {n}px)" when the layer binds the corner's own radius field, or
// else "cornerRadius", to a variable; each CSS name collected once.
std::array<std::string, 4> corner_radius_css(const CornerRadii& radii, const model::Document& doc,
                                             const model::Node& layer, CollectedVariables& collected);

// "{css colour} {round(position × 100)}%".
std::string css_gradient_stop(const model::ColorStop& stop);
// The stop position as a whole percentage, computed in 32-bit floats ("13%", "-0%").
std::string stop_percent_text(float position);

}  // namespace brendosta::engine
