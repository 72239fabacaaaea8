#pragma once
// Small steps of code connect and component code generation: the order of exported code links, the
// message of a template that does not parse, CSS selectors of variant values, attributes of generated
// views, the enumeration types generated for variant properties, and the component and language that
// key a code-connect link.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/layers/variant_values.h"
#include "json/value.h"

namespace brendosta::engine {

// (component, language) of a link object; each empty when missing or not a string.
std::pair<std::string, std::string> code_link_sort_key(const json::Json& link);
bool code_link_order(const json::Json& a, const json::Json& b);
// Stable, by component then language, bytewise.
void sort_code_links(std::vector<json::Json>& links);

// "template: {parser message}".
std::string template_error_text(std::string_view parser_message);

// [attribute="value"] with `"` and `\` removed from the value; none when the variant has no value.
std::optional<std::string> variant_attribute_selector(const VariantValues& values, std::string_view property,
                                                      std::string_view attribute);

struct ViewAttribute {
    std::string value;
    std::string name;
    bool literal = false;  // written as it stands, else in braces
};
// " name=value" or " name={value}"; the name in snake case with `snake_names` (Leptos).
std::string view_attribute_text(const ViewAttribute& attribute, bool snake_names);

struct RegisteredProperty {
    std::string name;
    std::vector<std::string> options;
    json::Json descriptor;
    std::string type_name;  // empty for a property that is not a variant property
    std::string member;
};
struct VariantEnumRun {
    std::vector<std::string> used_types;
    std::vector<std::string> used_members;
    std::vector<RegisteredProperty> properties;
};
// Names the property's enumeration type (none without options) and member, and records the property.
void register_variant_enum(VariantEnumRun& run, std::string_view name,
                           const std::optional<std::vector<std::string>>& options, json::Json descriptor);

// The `component` and `language` texts of a code-connect link (empty when missing or not texts).
std::pair<std::string, std::string> connect_link_key(const json::Json& link);

}  // namespace brendosta::engine
