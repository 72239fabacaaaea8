/*
 * Writes the full source of a component in React, Leptos, SwiftUI or Compose from one
 * ComponentCodeModel. component_definition picks the generator; each declares the properties with
 * their types and defaults, then adds the body. React and Leptos take markup and CSS together from
 * component_markup_and_styles, while SwiftUI and Compose have the layer's code appended straight
 * to the output. Enumerations and default literals are produced in separate places, so their names
 * must agree with those of prop_value_literal.
 */
#include "engine/dev/component_definitions.h"

#include <algorithm>

#include "engine/dev/code_names.h"
#include "engine/dev/markup_writer.h"
#include "engine/dev/native_code.h"
#include "engine/values/list_rules.h"

namespace brendosta::engine {

// The result is one text holding two files: the module, then its stylesheet under a comment with
// the name that the import at the top uses.
std::string react_component_definition(const model::Document& doc, const ComponentCodeModel& model) {
    const ComponentMarkup m = component_markup_and_styles(doc, model, CodeLanguage::React);
    const std::string name = react_type_name(model.type_name);
    std::string out = "import \"./" + m.root_class + ".css\";\n\n";
    // Without properties both the interface and the parameter object are left out, giving a plain
    // `Name()`.
    if (!model.props.empty()) {
        out += "export interface " + name + "Props {\n";
        for (const CodeProp& p : model.props) {
            std::string type;
            switch (p.kind) {
                case CodePropKind::boolean:
                    type = "boolean";
                    break;
                case CodePropKind::text:
                    type = "string";
                    break;
                case CodePropKind::variant:
                    // Options become a union of string literals: "S" and "M" give `"S" | "M"`. The
                    // separator depends on `type` still being empty at the first option.
                    for (const std::string& o : p.options) {
                        if (!type.empty()) type += " | ";
                        type += json_string_literal(o);
                    }
                    break;
                // Instance swaps and slots both accept any renderable content.
                default:
                    type = "React.ReactNode";
            }
            // Each property is optional, because the destructuring below supplies defaults for all
            // but slots.
            out += "  " + p.param + "?: " + type + ";\n";
        }
        out += "}\n\nexport function " + name + "({\n";
        for (const std::string& e : react_prop_destructuring(doc, model))
            out += "  " + e + ",\n";
        out += "}: " + name + "Props) {\n";
    } else {
        out += "export function " + name + "() {\n";
    }
    out += "  return (\n" + m.markup + "  );\n}\n\n/* " + m.root_class + ".css */\n" + m.css;
    return out;
}

// Enumerations come first, then the component function, then the stylesheet as trailing text.
// Variant properties are visited twice, and both passes build the enumeration's name from the same
// two parts so that declaration and parameter match.
std::string leptos_component_definition(const model::Document& doc, const ComponentCodeModel& model) {
    const ComponentMarkup m = component_markup_and_styles(doc, model, CodeLanguage::Leptos);
    std::string out = "use leptos::prelude::*;\n\n";
    for (const CodeProp& p : model.props) {
        if (p.kind != CodePropKind::variant) continue;
        const std::string en = leptos_enum_type_name(model.type_name, p.enum_type);
        const auto cases = leptos_variant_names(variant_case_names(p.options, false));
        // Index 0 stands when the default is not among the options, the same fallback that
        // prop_value_literal uses.
        std::size_t def = 0;
        if (p.default_.is_string())
            if (auto it =
                    std::find(p.options.begin(), p.options.end(), p.default_.get_ref<const std::string&>());
                it != p.options.end())
                def = static_cast<std::size_t>(it - p.options.begin());
        out += "#[derive(Clone, Copy, Debug, Default, PartialEq, Eq)]\npub enum " + en + " {\n";
        for (std::size_t i = 0; i < cases.size(); ++i) {
            // The derived `Default` needs exactly one marked case, and the `optional` attribute on
            // the parameter relies on it for an omitted value.
            if (i == def) out += "    #[default]\n";
            out += "    " + cases[i] + ",\n";
        }
        out += "}\n\nimpl " + en +
               " {\n    /// The variant's name, as its `data-*` attribute.\n    pub fn as_str(self) -> "
               "&'static str {\n"
               "        match self {\n";
        // Pairs each case with the option at the same index, so as_str gives back the document's
        // wording rather than the adapted identifier.
        for (std::size_t i = 0; i < cases.size(); ++i)
            out += "            Self::" + cases[i] + " => " + leptos_text_literal(p.options[i]) + ",\n";
        out += "        }\n    }\n}\n\n";
    }
    out += "#[component]\npub fn " + leptos_type_name(model.type_name) + "(";
    if (!model.props.empty()) {
        out += "\n";
        for (const CodeProp& p : model.props) {
            const std::string lit = prop_value_literal(doc, model, p, p.default_, CodeLanguage::Leptos);
            std::string attr, type;
            switch (p.kind) {
                case CodePropKind::boolean:
                    attr = "default = " + lit;
                    type = "bool";
                    break;
                case CodePropKind::text:
                    // The literal is a string slice while the parameter is a `String`, hence the
                    // conversion in the default; `into` lets callers pass a slice too.
                    attr = "into, default = " + lit + ".to_string()";
                    type = "String";
                    break;
                case CodePropKind::instanceSwap:
                    attr = "into, default = (" + lit + ").into()";
                    type = "ViewFn";
                    break;
                case CodePropKind::variant:
                    // No literal is needed here: the enumeration's `#[default]` case already
                    // carries the default.
                    attr = "optional";
                    type = leptos_enum_type_name(model.type_name, p.enum_type);
                    break;
                case CodePropKind::slot:
                    // An omitted slot arrives as `None`.
                    attr = "optional, into";
                    type = "Option<ViewFn>";
                    break;
            }
            out += "    #[prop(" + attr + ")] " + snake_identifier(p.param) + ": " + type + ",\n";
        }
    }
    out += ") -> impl IntoView {\n    view! {\n" + m.markup + "    }\n}\n\n/* " + m.root_class + ".css */\n" +
           m.css;
    return out;
}

std::string swiftui_component_definition(const model::Document& doc, const ComponentCodeModel& model) {
    std::string out = "struct " + swift_type_name(model.type_name) + ": View {\n";
    for (const CodeProp& p : model.props) {
        if (p.kind != CodePropKind::variant) continue;
        // Nested in the struct, so the name needs no component prefix. The raw value keeps the
        // option's text, while the case is an adapted identifier.
        out += "    enum " + swift_type_name(p.enum_type) + ": String, CaseIterable {\n";
        const auto cases = variant_case_names(p.options, true);
        for (std::size_t i = 0; i < cases.size(); ++i)
            out += "        case " + cases[i] + " = " + code_string_literal(p.options[i], false) + "\n";
        out += "    }\n";
    }
    for (const CodeProp& p : model.props) {
        // Indexed by CodePropKind. The variant entry is empty because its type is the
        // enumeration's name, chosen below.
        static constexpr std::array<std::string_view, 5> kTypes = {"Bool", "String", "AnyView", "",
                                                                   "AnyView?"};
        const std::string type = p.kind == CodePropKind::variant
                                     ? swift_type_name(p.enum_type)
                                     : std::string(kTypes[static_cast<std::size_t>(p.kind)]);
        // Swift has no `null`, which is what prop_value_literal gives for a slot, so `nil` is
        // written here.
        const std::string value = p.kind == CodePropKind::slot
                                      ? std::string("nil")
                                      : prop_value_literal(doc, model, p, p.default_, CodeLanguage::SwiftUI);
        // Swift's memberwise initializer takes arguments in declaration order, so the properties
        // must stay in model order.
        out += "    var " + p.param + ": " + type + " = " + value + "\n";
    }
    if (!model.props.empty()) out += "\n";
    out += "    var body: some View {\n";
    // The context holds pointers to the document and the model's properties, so both must stay
    // alive while the body is written.
    const LayerCodeContext ctx{&doc, model.component, &model.props, 2};
    swiftui_layer_with_visibility(ctx, model.component, 2, out);
    out += "    }\n}\n";
    return out;
}

std::string compose_component_definition(const model::Document& doc, const ComponentCodeModel& model) {
    std::string out;
    for (const CodeProp& p : model.props) {
        if (p.kind != CodePropKind::variant) continue;
        std::string cases;
        for (const std::string& c : variant_case_names(p.options, false))
            cases += (cases.empty() ? "" : ", ") + c;
        // These enumerations stand at the top level, so the component's type name goes in front to
        // keep equal property names of different components apart. prop_value_literal builds the
        // same prefix for the defaults.
        out += "enum class " + model.type_name + p.enum_type + " { " + cases + " }\n\n";
    }
    out += "@Composable\nfun " + compose_type_name(model.type_name) + "(";
    if (!model.props.empty()) {
        out += "\n";
        for (const CodeProp& p : model.props) {
            // Indexed by CodePropKind, with the variant entry again unused. The slot's function
            // type is in parentheses so that "?" makes the whole function nullable, not its
            // result.
            static constexpr std::array<std::string_view, 5> kTypes = {
                "Boolean", "String", "@Composable () -> Unit", "", "(@Composable () -> Unit)?"};
            const std::string type = p.kind == CodePropKind::variant
                                         ? model.type_name + p.enum_type
                                         : std::string(kTypes[static_cast<std::size_t>(p.kind)]);
            const std::string value =
                p.kind == CodePropKind::slot
                    ? std::string("null")
                    : prop_value_literal(doc, model, p, p.default_, CodeLanguage::Compose);
            // The comma after the last parameter is valid Kotlin, so it needs no special case.
            out += "    " + p.param + ": " + type + " = " + value + ",\n";
        }
    }
    out += ") {\n";
    const LayerCodeContext ctx{&doc, model.component, &model.props, 1};
    compose_layer_with_visibility(ctx, model.component, 1, out);
    out += "}\n";
    return out;
}

std::string component_definition(const model::Document& doc, const ComponentCodeModel& model,
                                 CodeLanguage language) {
    switch (language) {
        case CodeLanguage::Leptos:
            return leptos_component_definition(doc, model);
        case CodeLanguage::SwiftUI:
            return swiftui_component_definition(doc, model);
        case CodeLanguage::Compose:
            return compose_component_definition(doc, model);
        // React also serves any language without a generator of its own here.
        default:
            return react_component_definition(doc, model);
    }
}

}  // namespace brendosta::engine
