/*
 * Answers two read-only requests for the code of a layer: one for the layer itself, the other for
 * the component behind it. Both take the first given or selected layer, settle the language, look
 * up the document in the current tab, and pass the writing of code to the helpers under
 * `engine/dev`. The results are capped in length and returned as JSON together with any link to
 * real code. `code_commands` gives both handlers to the registry.
 */
#include "engine/cmd/dev/code_commands.h"

#include <cmath>

#include "base/ascii.h"
#include "engine/dev/code_links.h"
#include "engine/dev/code_templates.h"
#include "engine/dev/component_code.h"
#include "engine/dev/component_definitions.h"
#include "engine/dev/instance_usage.h"
#include "engine/dev/layer_code.h"
#include "engine/params/params.h"
#include "engine/session.h"

namespace brendosta::engine {
namespace {

// These names go into error messages. The records at the end spell the command names out again, so
// a rename has to be made in both places.
constexpr std::string_view kCode = "inspect.code";
constexpr std::string_view kComponentCode = "inspect.componentCode";

// Only the first id is used, even when several are given or selected. Parameters are checked
// before the tab is fetched, so a bad language or unit is reported first.
CommandResult inspect_code(Session& s, const json::Json& params) {
    const std::vector<NodeId> ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(kCode, "select a layer");
    CodeLanguage language = CodeLanguage::Css;
    if (auto text = text_param(params, "language")) {
        auto parsed = parse_code_language(*text);
        if (!parsed) return invalid_params(kCode, "language: css|html|react|leptos|swiftui|compose");
        language = *parsed;
    }
    bool rem = false;
    double root = 16;
    if (auto unit = text_param(params, "unit")) {
        const std::string u = base::ascii_lowered(*unit);
        if (u == "rem") {
            rem = true;
            // A missing or null size keeps 16, and so does a value that cannot be read as a
            // number. The size is read only for `rem`; with `px` it is ignored, even if it is out
            // of range.
            if (const json::Json* v = param_value(params, "rootFontSize"); v && !v->is_null())
                root = value_as_number(*v).value_or(16);
            // The finite check refuses NaN and infinity, the second refuses zero and negatives,
            // and exactly 1000 is still allowed.
            if (!std::isfinite(root) || !(root > 0) || root > 1000)
                return invalid_params(kCode, "rootFontSize: a positive number of pixels (up to 1000)");
        } else if (u != "px") {
            return invalid_params(kCode, "unit: px|rem");
        }
    }
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    // An id passed by the caller may not belong to this document, so it is checked before any code
    // is made for it.
    if (doc.nodes.find(ids.front()) == nullptr) return invalid_params(kCode, "no such layer");
    std::string code = layer_code(doc, ids.front(), language);
    // SwiftUI and Compose are left out: asking for `rem` with them is not an error, but their code
    // is returned unconverted.
    const bool converts = language == CodeLanguage::Css || language == CodeLanguage::Html ||
                          language == CodeLanguage::React || language == CodeLanguage::Leptos;
    // Units are converted before the text is capped below, so the limit applies to the final text
    // and the conversion sees all of it.
    if (rem && converts) code = code_px_to_rem(code, root);
    json::Json out = json::Json::object();
    out["code"] = cap_layer_code(std::move(code), language);
    // Here `connected` is only true or false; the component command returns the link's details
    // under the same key.
    out["connected"] = code_link_for(doc, ids.front(), language) != nullptr;
    out["language"] = std::string(code_language_id(language));
    return out;
}

// The default is React, not CSS as in the layer command. CSS and HTML are refused even though the
// parser knows them, because this command offers only component languages.
CommandResult inspect_component_code(Session& s, const json::Json& params) {
    const std::vector<NodeId> ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(kComponentCode, "select a component or instance");
    CodeLanguage language = CodeLanguage::React;
    if (auto text = text_param(params, "language")) {
        auto parsed = parse_code_language(*text);
        if (!parsed || *parsed == CodeLanguage::Css || *parsed == CodeLanguage::Html)
            return invalid_params(kComponentCode, "language: react|leptos|swiftui|compose");
        language = *parsed;
    }
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    const NodeId layer = ids.front();
    std::optional<ComponentCodeModel> model;
    // Two steps can come up empty: finding the component behind the layer, and building its model.
    // Either one leaves `model` unset and leads to the same error below.
    if (auto component = resolve_code_component(doc, layer)) model = component_code_model(doc, *component);
    if (!model) return invalid_params(kComponentCode, "not a component, set or instance");
    const model::Node* n = doc.nodes.find(layer);
    // `values` is set only when the layer has instance values to report. It decides both whether
    // the property entries carry values and whether `usage` appears.
    const auto values = instance_prop_values(doc, *n, *model);

    json::Json out = json::Json::object();
    out["component"] = json::json_uint(model->component);
    out["name"] = model->type_name;
    out["set"] = model->set ? json::json_uint(*model->set) : json::Json(nullptr);
    out["properties"] = code_prop_report_entries(model->props, values ? &*values : nullptr);
    // A component of many layers is bounded as layer code is.
    out["definition"] = cap_layer_code(component_definition(doc, *model, language), language);
    out["language"] = std::string(code_language_id(language));
    // Without instance values the `usage` key is absent. With them it is present, but null if no
    // usage could be written.
    if (values) {
        auto usage = instance_usage(doc, layer, language, 0);
        out["usage"] = usage ? json::Json(cap_layer_code(std::move(*usage), language)) : json::Json(nullptr);
    }
    // Stays null when the layer has no link for this language. With a link, the object is filled
    // in even if the snippet cannot be made, and then only its `code` is null.
    json::Json connected(nullptr);
    if (const model::CodeLink* link = code_link_for(doc, layer, language)) {
        const auto code = code_link_snippet(doc, layer, language, *link);
        connected = json::Json{{"code", code ? json::Json(*code) : json::Json(nullptr)},
                               {"import", code_link_import_line(*link, language)},
                               {"importPath", link->import_path},
                               {"name", link->name},
                               {"template", link->template_}};
    }
    out["connected"] = std::move(connected);
    return out;
}

}  // namespace

// The help text states the defaults and accepted languages a second time, so it has to be kept in
// step with the checks in the handlers.
std::vector<CommandRecord> code_commands() {
    return {
        {"inspect.code", "Code for layer",
         "{id?, language?: css|html|react|leptos|swiftui|compose (default css; html, react and leptos are "
         "the "
         "whole layer tree; components take their properties as parameters, instances pass their values; a "
         "component connected to code (codeConnect.set) gives its import and snippet instead), unit?: px|rem "
         "(CSS, HTML, React and Leptos; default px), rootFontSize? (rem: pixels per rem, default 16), ids? "
         "(in place of id)} → "
         "{code, "
         "language, connected}",
         inspect_code, false},
        {"inspect.componentCode", "Component code",
         "{id? (component, set or instance; default the selection), language?: react|leptos|swiftui|compose "
         "(default react), ids? (in place of id)} → {component, name, set, properties: [{name, param, type, "
         "default, value? "
         "(instances)}], definition, usage? (instances; the connected snippet when the component is "
         "connected to "
         "code), connected: {importPath, name, template, import, code} | null}",
         inspect_component_code, false},
    };
}

}  // namespace brendosta::engine
