/*
 * Turns a component and its set into a language-neutral model for code generators, and writes
 * property values as source literals. resolve_code_component picks the component,
 * component_code_model collects its properties through ModelBuilder, and instance_prop_values
 * pairs each property with what one instance gives it. prop_value_literal then puts such a value
 * into the syntax of the requested language. Variant values are read from component names by
 * variant_pairs, while the other kinds come from definitions, instance overrides or slot frames.
 */
#include "engine/dev/component_code.h"

#include <algorithm>
#include <cmath>

#include "base/number_text.h"
#include "base/unicode.h"
#include "engine/components/component_lookups.h"
#include "engine/components/component_properties.h"
#include "engine/dev/code_names.h"
#include "json/print.h"
#include "model/tree.h"

namespace brendosta::engine {

namespace {

// Null for a missing id as well as for a layer of another kind, so callers need one check only.
const model::Node* component_node(const model::Document& doc, model::NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    return n && model::is_kind<model::Component>(n->kind) ? n : nullptr;
}

// Null unless the parent is a component set; a non-null answer therefore means that the component
// is a variant.
const model::Node* set_parent(const model::Document& doc, const model::Node& n) {
    if (!n.parent) return nullptr;
    const model::Node* p = doc.nodes.find(*n.parent);
    return p && model::is_kind<model::ComponentSet>(p->kind) ? p : nullptr;
}

// Appends properties to a model it only refers to, so that model must outlive the builder. The two
// lists remember the names already taken, which is why one builder has to serve all properties of
// a model.
struct ModelBuilder {
    ComponentCodeModel& model;
    std::vector<std::string> used_types;
    std::vector<std::string> used_params;

    void add(std::string name, CodePropKind kind, std::vector<std::string> options, json::Json def) {
        CodeProp p;
        if (kind == CodePropKind::variant) {
            std::string base_name = pascal_type_name(name);
            // The suffix keeps the enumeration clear of reserved type names and of a type called
            // "Component".
            if (base_name == "Component" || is_reserved_type_name(base_name)) base_name += "Variant";
            std::string candidate = base_name;
            // Numbering starts at 2: three properties that all come out as "Size" get "Size",
            // "Size2" and "Size3".
            for (std::uint64_t n = 2;
                 std::find(used_types.begin(), used_types.end(), candidate) != used_types.end(); ++n)
                candidate = base_name + base::format_uint(n);
            used_types.push_back(candidate);
            p.enum_type = std::move(candidate);
        }
        // `name` is read here and moved on the next line, so the order matters.
        p.param = unique_param_identifier(name, used_params);
        p.name = std::move(name);
        p.kind = kind;
        p.options = std::move(options);
        p.default_ = std::move(def);
        model.props.push_back(std::move(p));
    }
};

// Searches from the back so that the last pair wins: "Size=S, Size=M" gives "M". The view points
// into `pairs` and must not outlive it. An absent key and an empty value both give an empty view;
// has_pair tells them apart.
std::string_view pair_value(const std::vector<std::pair<std::string, std::string>>& pairs,
                            std::string_view key) {
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
        if (it->first == key) return it->second;
    return {};
}

bool has_pair(const std::vector<std::pair<std::string, std::string>>& pairs, std::string_view key) {
    return std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == key; });
}

// Compose strings are Kotlin templates: "$" must not start one.
std::string text_literal(CodeLanguage language, std::string_view text) {
    switch (language) {
        case CodeLanguage::Leptos:
            return leptos_text_literal(text);
        case CodeLanguage::SwiftUI:
            return code_string_literal(text, false);
        case CodeLanguage::Compose:
            return code_string_literal(text, true);
        default:
            return json_string_literal(text);
    }
}

}  // namespace

// Splits each piece at its first "=", so "Size=Large, Mode=a=b" gives ("Size", "Large") and
// ("Mode", "a=b"). Pieces without "=" are dropped, and repeated properties are all kept; it is
// pair_value that prefers the last.
std::vector<std::pair<std::string, std::string>> variant_pairs(std::string_view name) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t start = 0;
    // When no comma is left, `comma` becomes the name's length and `start` ends one past it, which
    // stops the loop. An empty piece at the end holds no "=" and adds nothing.
    while (start <= name.size()) {
        std::size_t comma = name.find(',', start);
        if (comma == std::string_view::npos) comma = name.size();
        std::string_view piece = name.substr(start, comma - start);
        if (auto eq = piece.find('='); eq != std::string_view::npos)
            out.emplace_back(std::string(base::trim_white_space(piece.substr(0, eq))),
                             std::string(base::trim_white_space(piece.substr(eq + 1))));
        start = comma + 1;
    }
    return out;
}

std::optional<ComponentCodeModel> component_code_model(const model::Document& doc, model::NodeId component) {
    const model::Node* c = component_node(doc, component);
    if (!c) return std::nullopt;
    ComponentCodeModel out;
    const model::Node* set = set_parent(doc, *c);
    if (set) out.set = set->id;
    // A variant takes the name of its set, since its own name holds property pairs such as
    // "Size=Large".
    out.type_name = component_type_name(set ? set->name : c->name);
    out.component = component;
    // The type name counts as taken from the start, so no variant enumeration can end up with the
    // component's own name.
    ModelBuilder b{out, {out.type_name}, {}};
    std::vector<std::string> variant_names;
    if (set) {
        const auto own = variant_pairs(c->name);
        for (auto& [prop, values] : variant_properties_of_set(doc, set->id)) {
            // The component's own name decides the default, even when the value there is empty;
            // the set's first value serves only when the name lacks the property.
            std::string def = has_pair(own, prop) ? std::string(pair_value(own, prop))
                                                  : (values.empty() ? std::string() : values.front());
            variant_names.push_back(prop);
            b.add(prop, CodePropKind::variant, values, json::Json(std::move(def)));
        }
    }
    for (const auto& [name, def] : std::get<model::Component>(c->kind).props) {
        // A property already added from the set must not appear a second time through the
        // component's definitions.
        if (std::find(variant_names.begin(), variant_names.end(), name) != variant_names.end()) continue;
        // The cast relies on CodePropKind listing its values in the order of the definition's
        // alternatives; reordering either one would mislabel properties.
        const auto kind = static_cast<CodePropKind>(def.index());
        std::vector<std::string> options;
        if (const auto* v = std::get_if<model::PropVariant>(&def)) options = v->options;
        b.add(name, kind, std::move(options), property_default_value(def));
    }
    return out;
}

// A missing layer still gives a model, with its type name made from an empty name.
ComponentCodeModel plain_layer_code_model(const model::Document& doc, model::NodeId layer) {
    ComponentCodeModel out;
    const model::Node* n = doc.nodes.find(layer);
    out.type_name = component_type_name(n ? std::string_view(n->name) : std::string_view());
    out.component = layer;
    return out;
}

// Each value starts as the model's default and is replaced only when the instance has something to
// say, so the result has one entry per property, in model order. A missing main component leaves
// the variant properties at their defaults.
std::optional<InstanceValues> instance_prop_values(const model::Document& doc, const model::Node& layer,
                                                   const ComponentCodeModel& model) {
    const auto* inst = std::get_if<model::Instance>(&layer.kind);
    if (!inst) return std::nullopt;
    const model::Node* main = doc.nodes.find(inst->component);
    const auto pairs = main ? variant_pairs(main->name) : std::vector<std::pair<std::string, std::string>>{};
    const auto slots = slot_frames_in(doc, layer.id);
    InstanceValues out;
    out.reserve(model.props.size());
    for (const CodeProp& p : model.props) {
        json::Json value = p.default_;
        if (p.kind == CodePropKind::variant) {
            if (model.set && has_pair(pairs, p.name)) value = std::string(pair_value(pairs, p.name));
        } else if (p.kind == CodePropKind::slot) {
            // For a slot the value is a boolean: whether a slot frame in the instance belongs to
            // this property. The slot's content is not carried.
            value =
                std::any_of(slots.begin(), slots.end(), [&](const auto& s) { return s.second == p.name; });
        } else if (auto own = inst->props.find(p.name); own != inst->props.end()) {
            value = own->second.get();
        }
        out.emplace_back(p.name, std::move(value));
    }
    return out;
}

std::optional<model::NodeId> resolve_code_component(const model::Document& doc, model::NodeId layer) {
    const model::Node* n = doc.nodes.find(layer);
    if (!n) return std::nullopt;
    model::NodeId id = 0;
    if (model::is_kind<model::ComponentSet>(n->kind)) return default_variant(doc, n->id);
    if (model::is_kind<model::Component>(n->kind))
        id = n->id;
    else if (const auto* inst = std::get_if<model::Instance>(&n->kind))
        id = inst->component;
    else
        return std::nullopt;
    const model::Node* c = component_node(doc, id);
    if (!c) return std::nullopt;
    // A variant, or an instance of one, leads to the default variant of its set, so the whole set
    // shares one definition.
    if (const model::Node* set = set_parent(doc, *c)) return default_variant(doc, set->id);
    return id;
}

json::Json code_prop_report_entries(std::span<const CodeProp> props, const InstanceValues* values) {
    json::Json out = json::Json::array();
    for (const CodeProp& p : props) {
        json::Json o = json::Json::object();
        o["name"] = p.name;
        o["param"] = p.param;
        o["type"] = std::string(kCodePropKindNames[static_cast<std::size_t>(p.kind)]);
        o["default"] = p.default_;
        if (values) {
            // Stays null when the instance values hold no entry of this name; without `values` the
            // key is left out altogether.
            json::Json v = nullptr;
            for (const auto& [name, value] : *values) {
                if (name == p.name) {
                    v = value;
                    break;
                }
            }
            o["value"] = std::move(v);
        }
        out.push_back(std::move(o));
    }
    return out;
}

// Accepts a parsable text or a non-negative integer. Unsigned numbers are taken first, so large
// ids never pass through the signed type; negative and fractional numbers give none.
std::optional<model::NodeId> json_node_id(const json::Json& value) {
    if (value.is_string()) {
        auto id = model::parse_node_id(value.get_ref<const std::string&>());
        if (id) return *id;
        return std::nullopt;
    }
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
        return static_cast<model::NodeId>(value.get<std::int64_t>());
    return std::nullopt;
}

std::optional<model::NodeId> swap_component_id(const model::Document& doc, const json::Json& value) {
    const auto id = json_node_id(value);
    if (!id) return std::nullopt;
    const model::Node* n = doc.nodes.find(*id);
    if (!n || !(model::is_kind<model::Component>(n->kind) || model::is_kind<model::ComponentSet>(n->kind)))
        return std::nullopt;
    return id;
}

std::string prop_value_literal(const model::Document& doc, const ComponentCodeModel& model,
                               const CodeProp& prop, const json::Json& value, CodeLanguage language) {
    const std::string empty;
    // A value that is not a string reads as empty text, so a text property still gets a valid
    // literal.
    const std::string& text = value.is_string() ? value.get_ref<const std::string&>() : empty;
    switch (prop.kind) {
        case CodePropKind::boolean:
            return value.is_boolean() && value.get<bool>() ? "true" : "false";
        case CodePropKind::slot:
            return "null";
        case CodePropKind::text:
            return text_literal(language, text);
        // The swapped-in component is written under its set's name if it is a variant, matching
        // how component_code_model names types. A value that names no component becomes an empty
        // view in the language at hand.
        case CodePropKind::instanceSwap: {
            std::optional<std::string> name;
            if (auto id = swap_component_id(doc, value)) {
                const model::Node* n = doc.nodes.find(*id);
                const model::Node* set = set_parent(doc, *n);
                name = component_type_name(set ? set->name : n->name);
            }
            switch (language) {
                case CodeLanguage::Leptos:
                    return name ? "|| view! { <" + leptos_type_name(*name) + " /> }" : "|| ()";
                case CodeLanguage::SwiftUI:
                    return name ? "AnyView(" + swift_type_name(*name) + "())" : "AnyView(EmptyView())";
                case CodeLanguage::Compose:
                    return name ? "{ " + compose_type_name(*name) + "() }" : "{}";
                default:
                    return name ? "<" + react_type_name(*name) + " />" : "null";
            }
        }
        case CodePropKind::variant:
            break;
    }
    // React types a variant as a union of strings, so the value itself is the literal and is not
    // checked against the options.
    if (language != CodeLanguage::Leptos && language != CodeLanguage::SwiftUI &&
        language != CodeLanguage::Compose)
        return json_string_literal(text);
    const bool camel = language == CodeLanguage::SwiftUI;
    std::string chosen;
    if (prop.options.empty()) {
        chosen = camel || language == CodeLanguage::Compose ? "unknown" : "Unknown";
    } else {
        const auto cases = variant_case_names(prop.options, camel);
        // Cases run parallel to the options, so an option's position picks its case: with options
        // "Small" and "Large", the value "Large" gives index 1. An unknown value falls back to the
        // first case.
        std::size_t at = 0;
        if (value.is_string())
            if (auto it = std::find(prop.options.begin(), prop.options.end(), text); it != prop.options.end())
                at = static_cast<std::size_t>(it - prop.options.begin());
        chosen = cases[at];
    }
    if (language == CodeLanguage::Leptos)
        return leptos_enum_type_name(model.type_name, prop.enum_type) +
               "::" + (chosen == "Self" ? std::string("SelfValue") : chosen);
    if (language == CodeLanguage::SwiftUI) return "." + chosen;
    return model.type_name + prop.enum_type + "." + chosen;
}

std::vector<std::string> react_prop_destructuring(const model::Document& doc,
                                                  const ComponentCodeModel& model) {
    std::vector<std::string> out;
    // A slot gets no default and is thus undefined in React when the caller leaves it out.
    for (const CodeProp& p : model.props)
        out.push_back(p.kind == CodePropKind::slot
                          ? p.param
                          : p.param + " = " +
                                prop_value_literal(doc, model, p, p.default_, CodeLanguage::React));
    return out;
}

std::string stop_percent_text(float position) {
    // The float overload of round takes halves away from zero: 0.125 becomes 12.5 and then "13%".
    // A position of -0.001 rounds to negative zero, which keeps its sign.
    const float pct = std::round(position * 100.0f);
    return base::format_positional(pct) + "%";
}

std::string css_gradient_stop(const model::ColorStop& stop) {
    return model::color_to_css(stop.color) + " " + stop_percent_text(stop.position);
}

}  // namespace brendosta::engine
