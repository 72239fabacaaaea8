#include "engine/dev/component_code.h"

#include <algorithm>
#include <cmath>

#include "base/number_text.h"
#include "engine/dev/code_names.h"
#include "engine/layers/variant_values.h"
#include "engine/values/code_numbers.h"
#include "json/print.h"
#include "model/tree.h"

namespace brendosta::engine {

namespace {

constexpr std::size_t kMaxSlotWalk = 1'000'000;
constexpr std::array<std::string_view, 4> kCornerFields = {"topLeftRadius", "topRightRadius",
                                                           "bottomRightRadius", "bottomLeftRadius"};

// (layer id, slot property name) of the layers under `root` bound to a slot property, depth first.
std::vector<std::pair<NodeId, std::string>> slot_frames_in(const model::Document& doc, NodeId root) {
    std::vector<std::pair<NodeId, std::string>> out;
    std::vector<NodeId> stack = {root};
    for (std::size_t steps = 0; !stack.empty() && steps < kMaxSlotWalk; ++steps) {
        NodeId id = stack.back();
        stack.pop_back();
        auto node = model::node_by_id(doc, id);
        if (!node) continue;
        if (auto it = node->prop_refs->find("slot"); it != node->prop_refs->end())
            out.emplace_back(id, it->second);
        for (auto c = node->children.rbegin(); c != node->children.rend(); ++c)
            stack.push_back(*c);
    }
    return out;
}

std::string string_literal(CodeLanguage language, std::string_view text) {
    // JSON string form serves React and Leptos; the native emitters have their own escapes for "$".
    std::string out;
    json::append_json_string(out, text);
    if (language == CodeLanguage::Compose) {
        std::string escaped;
        for (char c : out) {
            if (c == '$') escaped += '\\';
            escaped += c;
        }
        return escaped;
    }
    return out;
}

}  // namespace

std::vector<PropertyDefinition> property_definitions(const model::Component& component) {
    std::vector<PropertyDefinition> out;
    std::vector<std::string> used;
    for (const auto& [name, def] : component.props) {
        PropertyDefinition d;
        d.display_name = name;
        d.param = unique_param_identifier(name, used);
        d.kind = static_cast<PropKind>(def.index());
        if (const auto* b = std::get_if<model::PropBoolean>(&def)) {
            d.default_value = b->default_;
        } else if (const auto* t = std::get_if<model::PropText>(&def)) {
            d.default_value = t->default_;
        } else if (const auto* s = std::get_if<model::PropInstanceSwap>(&def)) {
            d.default_value = json::json_uint(s->default_);
        } else if (const auto* v = std::get_if<model::PropVariant>(&def)) {
            d.default_value = v->default_;
            d.options = v->options;
        } else {
            d.default_value = nullptr;
        }
        out.push_back(std::move(d));
    }
    return out;
}

json::Json component_property_entry(const PropertyDefinition& definition, const InstanceValues* values) {
    json::Json o = json::Json::object();
    o["name"] = definition.display_name;
    o["param"] = definition.param;
    o["type"] = std::string(kPropKindNames[static_cast<std::size_t>(definition.kind)]);
    o["default"] = definition.default_value;
    if (values) {
        json::Json v = nullptr;
        for (const auto& [name, value] : *values) {
            if (name == definition.display_name) {
                v = value;
                break;
            }
        }
        o["value"] = std::move(v);
    }
    return o;
}

std::optional<InstanceValues> instance_property_values(const model::Document& doc, const model::Node& layer,
                                                       std::span<const PropertyDefinition> definitions) {
    const auto* inst = std::get_if<model::Instance>(&layer.kind);
    if (!inst) return std::nullopt;
    auto main = model::node_by_id(doc, inst->component);
    if (!main) return std::nullopt;
    bool in_set = false;
    if (main->parent) {
        auto parent = model::node_by_id(doc, *main->parent);
        in_set = parent && model::is_kind<model::ComponentSet>(parent->kind);
    }
    const VariantValues assigned = variant_name_assignments(main->name);
    const auto slots = slot_frames_in(doc, layer.id);

    InstanceValues out;
    out.reserve(definitions.size());
    for (const PropertyDefinition& d : definitions) {
        json::Json value = d.default_value;
        if (d.kind == PropKind::variant && in_set) {
            if (auto it = assigned.find(d.display_name); it != assigned.end()) value = it->second;
        } else if (d.kind == PropKind::slot) {
            value = std::any_of(slots.begin(), slots.end(),
                                [&](const auto& s) { return s.second == d.display_name; });
        } else if (auto own = inst->props.find(d.display_name); own != inst->props.end()) {
            value = own->second.get();
        }
        out.emplace_back(d.display_name, std::move(value));
    }
    return out;
}

InstanceValues property_default_pairs(std::span<const PropertyDefinition> definitions) {
    InstanceValues out;
    out.reserve(definitions.size());
    for (const auto& d : definitions)
        out.emplace_back(d.display_name, d.default_value);
    return out;
}

std::string prop_default_literal(CodeLanguage language, const PropertyDefinition& definition) {
    const json::Json& v = definition.default_value;
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    if (v.is_number()) return number_text(v.get<double>());
    if (v.is_string()) return string_literal(language, v.get_ref<const std::string&>());
    if (v.is_null()) {
        switch (language) {
            case CodeLanguage::SwiftUI:
                return "nil";
            case CodeLanguage::Compose:
                return "null";
            case CodeLanguage::Leptos:
                return "None";
            default:
                return "undefined";
        }
    }
    return string_literal(language, json::json_to_compact_text(v));
}

std::string prop_default_entry(const PropertyDefinition& definition, CodeLanguage language) {
    if (definition.kind == PropKind::slot) return definition.param;
    return definition.param + " = " + prop_default_literal(language, definition);
}

std::string enum_case_name(std::string_view option, bool lower_camel, std::vector<std::string>& used) {
    std::string name;
    if (lower_camel) {
        name = case_identifier(option);
        if (name.ends_with("Value")) {
            std::string_view word(name.data(), name.size() - 5);
            if (is_reserved_param_word(word)) name = "`" + std::string(word) + "`";
        }
    } else {
        name = type_identifier(option);
        if (name == "Component" && !option.empty() && identifier_words(option).empty()) name = "Value";
    }
    std::string candidate = name;
    for (std::uint64_t n = 2; std::find(used.begin(), used.end(), candidate) != used.end(); ++n)
        candidate = name + base::format_uint(n);
    used.push_back(candidate);
    return candidate;
}

std::array<std::string, 4> corner_radius_css(const CornerRadii& radii, const model::Document& doc,
                                             const model::Node& layer, CollectedVariables& collected) {
    std::array<std::string, 4> out;
    for (std::size_t i = 0; i < 4; ++i) {
        std::string px = number_text(radii.radii[i]) + "px";
        const model::Variable* bound = nullptr;
        for (std::string_view field : {kCornerFields[i], std::string_view("cornerRadius")}) {
            auto it = layer.bound->find(std::string(field));
            if (it == layer.bound->end()) continue;
            for (const auto& v : doc.variables.variables) {
                if (v.id == it->second) {
                    bound = &v;
                    break;
                }
            }
            if (bound) break;
        }
        if (!bound) {
            out[i] = std::move(px);
            continue;
        }
        std::string css = css_variable_name(bound->name);
        if (std::none_of(collected.begin(), collected.end(), [&](const auto& c) { return c.first == css; }))
            collected.emplace_back(css, px);
        out[i] = "var(" + css + ", " + px + ")";
    }
    return out;
}

std::string stop_percent_text(float position) {
    const float pct = std::round(position * 100.0f);
    return base::format_positional(pct) + "%";
}

std::string css_gradient_stop(const model::ColorStop& stop) {
    return model::color_to_css(stop.color) + " " + stop_percent_text(stop.position);
}

}  // namespace brendosta::engine
