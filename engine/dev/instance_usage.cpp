/*
 * Writes the code that places one instance of a component. The layer is resolved to its component,
 * the component to a code model, and the instance to one value per prop; a failure on the way
 * gives no snippet. A connected code template takes precedence and ends the work there. Otherwise
 * the props that differ from their defaults become a list of arguments, with slot layers rendered
 * to nested code, and the list is then printed as a markup element or as a call, depending on the
 * language.
 */
#include "engine/dev/instance_usage.h"

#include <algorithm>

#include "base/gcc_warnings.h"
#include "engine/components/component_lookups.h"
#include "engine/dev/code_links.h"
#include "engine/dev/code_names.h"
#include "engine/dev/code_templates.h"
#include "engine/dev/component_code.h"
#include "engine/dev/markup_writer.h"
#include "engine/dev/native_code.h"

namespace brendosta::engine {

namespace {

// Counts the children that are kept, not those looked at; children after the limit are left out of
// the snippet.
constexpr std::size_t kMaxSlotChildren = 200;

// React indents by two spaces a level, the other languages by four.
std::string unit_indent(CodeLanguage language, std::size_t n) {
    return std::string(n * (language == CodeLanguage::React ? 2 : 4), ' ');
}

// One argument of the snippet, collected before the language decides how it is printed. A bare
// value goes into a markup attribute as it stands, any other inside braces; the call syntax of
// SwiftUI and Compose ignores the flag.
struct Argument {
    std::string param;
    std::string value;
    bool bare = false;
};

// A component connected to code for the language is used through its template, with the instance's
// values.
std::optional<std::string> connected_snippet(const model::Document& doc, model::NodeId layer,
                                             CodeLanguage language, const ComponentCodeModel& model,
                                             const InstanceValues& values, const std::string& indent) {
    const model::CodeLink* link = code_link_for(doc, layer, language);
    if (link == nullptr) return std::nullopt;
    return render_code_template(doc, model, values, link->template_, language, indent);
}

// True when the layer's `key` property refers to a prop that the model really has. A reference to
// a name missing from the model counts as no reference.
bool prop_named(const ComponentCodeModel& model, const model::Node& n, const char* key) {
    if (n.prop_refs->empty()) return false;
    auto it = n.prop_refs->find(key);
    if (it == n.prop_refs->end()) return false;
    return std::any_of(model.props.begin(), model.props.end(),
                       [&](const CodeProp& p) { return p.name == it->second; });
}

// Renders the children of a slot layer, not the slot layer itself. The indentation has to match
// the wrapper that instance_usage puts around the result.
std::string slot_contents(const model::Document& doc, const model::Node& slot_layer,
                          const ComponentCodeModel& model, CodeLanguage language, std::size_t depth,
                          UsageHost host) {
    std::vector<model::NodeId> kids;
    for (model::NodeId c : slot_layer.children) {
        if (kids.size() >= kMaxSlotChildren) break;
        const model::Node* n = doc.nodes.find(c);
        // A hidden child is kept when a prop drives its visibility, because the code can then
        // still show it.
        if (n && (n->visible || prop_named(model, *n, "visible"))) kids.push_back(c);
    }
    if (language == CodeLanguage::React || language == CodeLanguage::Leptos) {
        MarkupWriter scratch;
        // The host's writer already knows its document, language and model, so only the scratch
        // writer is set up here.
        MarkupWriter& w = host.markup ? *host.markup : scratch;
        if (!host.markup) {
            scratch.document = &doc;
            scratch.language = language;
            scratch.model = &model;
            scratch.root = slot_layer.id;
            scratch.base_depth = depth;
        }
        // React puts the contents inside both a parenthesis and a fragment, so they sit two levels
        // down; the Leptos closure adds one level.
        const std::size_t child_depth = language == CodeLanguage::React ? depth + 2 : depth + 1;
        // The writer's text is set aside so that its buffer holds nothing but the slot's children,
        // then put back. Without this the slot code would land in the surrounding markup instead
        // of in the argument. What else the writer gathers stays with it.
        std::string saved = std::move(w.markup);
        w.markup.clear();
        for (model::NodeId c : kids) {
            const model::Node* n = doc.nodes.find(c);
            // The lookup cannot fail here: kids holds only ids that were found above.
            emit_node_markup(w, c, "/" + n->name, child_depth);
        }
        std::string out = std::move(w.markup);
        w.markup = std::move(saved);
        return out;
    }
    LayerCodeContext own{&doc, model.component, &model.props, depth};
    const LayerCodeContext& ctx = host.native ? *host.native : own;
    std::string out;
    for (model::NodeId c : kids) {
        if (language == CodeLanguage::SwiftUI)
            swiftui_layer_with_visibility(ctx, c, depth + 2, out);
        else
            compose_layer_with_visibility(ctx, c, depth + 2, out);
    }
    return out;
}

}  // namespace

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
std::optional<std::string> instance_usage(const model::Document& doc, model::NodeId layer,
                                          CodeLanguage language, std::size_t depth, UsageHost host) {
    const model::Node* n = doc.nodes.find(layer);
    if (!n || !model::is_kind<model::Instance>(n->kind)) return std::nullopt;
    const auto component = resolve_code_component(doc, layer);
    if (!component) return std::nullopt;
    const auto model = component_code_model(doc, *component);
    if (!model) return std::nullopt;
    const auto values = instance_prop_values(doc, *n, *model);
    if (!values) return std::nullopt;
    const std::string ind = unit_indent(language, depth);
    // Tried before any argument is built, since a template decides the whole form of the snippet.
    if (auto connected = connected_snippet(doc, layer, language, *model, *values, ind)) return connected;

    std::vector<std::pair<model::NodeId, std::string>> slots;
    std::vector<Argument> args;
    // Props and values are matched by index; the smaller count keeps both lookups in range.
    const std::size_t count = std::min(model->props.size(), values->size());
    for (std::size_t i = 0; i < count; ++i) {
        const CodeProp& p = model->props[i];
        const json::Json& v = (*values)[i].second;
        if (p.kind == CodePropKind::slot) {
            // A slot that is not switched on adds no argument, so the component's own default
            // applies.
            if (!v.is_boolean() || !v.get<bool>()) continue;
            // The search for slot frames is put off until a filled slot needs it, and a non-empty
            // result serves the later slots too.
            if (slots.empty()) slots = slot_frames_in(doc, layer);
            auto s =
                std::find_if(slots.begin(), slots.end(), [&](const auto& e) { return e.second == p.name; });
            if (s == slots.end()) continue;
            const model::Node* slot_layer = doc.nodes.find(s->first);
            if (!slot_layer) continue;
            const std::string children = slot_contents(doc, *slot_layer, *model, language, depth, host);
            std::string value;
            // Each wrapper closes on its own indentation. At depth 0 the React value opens with
            // "(", has "<>" at two spaces and the children at four, and closes with ")" at the
            // margin.
            switch (language) {
                case CodeLanguage::Leptos:
                    value = "|| view! {\n" + children + ind + "}";
                    break;
                case CodeLanguage::SwiftUI:
                    value = "AnyView(Group {\n" + children + unit_indent(language, depth + 1) + "})";
                    break;
                case CodeLanguage::Compose:
                    value = "{\n" + children + unit_indent(language, depth + 1) + "}";
                    break;
                default:
                    value = "(\n" + unit_indent(language, depth + 1) + "<>\n" + children +
                            unit_indent(language, depth + 1) + "</>\n" + ind + ")";
            }
            args.push_back({p.param, std::move(value), false});
            continue;
        }
        if (json::json_value_eq(v, p.default_)) continue;
        // Two swap values can differ as JSON and still name the same node, which is no change from
        // the default.
        if (p.kind == CodePropKind::instanceSwap && json_node_id(v) == json_node_id(p.default_)) continue;
        std::string literal = prop_value_literal(doc, *model, p, v, language);
        // JSX does not read backslash escapes in a plain attribute string, so a literal with a
        // backslash goes into braces, where it is read as an expression.
        const bool bare = (p.kind == CodePropKind::text || p.kind == CodePropKind::variant) &&
                          literal.find('\\') == std::string::npos;
        args.push_back({p.param, std::move(literal), bare});
    }

    std::string out = ind;
    if (language == CodeLanguage::React || language == CodeLanguage::Leptos) {
        const bool lep = language == CodeLanguage::Leptos;
        out += "<" + (lep ? leptos_type_name(model->type_name) : react_type_name(model->type_name));
        for (const Argument& a : args) {
            out += " " + (lep ? snake_identifier(a.param) : a.param) + "=";
            out += a.bare ? a.value : "{" + a.value + "}";
        }
        out += " />\n";
        return out;
    }
    out += (language == CodeLanguage::SwiftUI ? swift_type_name(model->type_name)
                                              : compose_type_name(model->type_name)) +
           "(";
    // The arguments keep the order of the model's props. Swift needs this, as labelled arguments
    // must come in the order of their declaration.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) out += ", ";
        out += args[i].param + (language == CodeLanguage::SwiftUI ? ": " : " = ") + args[i].value;
    }
    out += ")\n";
    return out;
}
PELTO_GCC12_END

}  // namespace brendosta::engine
