/*
 * Tries a component with chosen property values on a copy of the document and reports the result.
 * The command handler checks its parameters, asks playground_preview for a copy holding a fresh
 * instance, then reads properties, code, size and optionally a PNG from that copy. The preview
 * builds the instance by running the ordinary instance commands in a throwaway session, so values
 * follow the same rules as real edits. Nothing flows back into the caller's document; the one
 * lasting effect is the image file, when a path is given.
 */
#include "engine/cmd/dev/playground.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/cmd/component/properties_report.h"
#include "engine/cmd/file/export_commands.h"
#include "engine/dev/code_languages.h"
#include "engine/dev/layer_code.h"
#include "engine/dispatcher.h"
#include "engine/file_access.h"
#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "model/prop_value.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr std::string_view kPlayground = "component.playground";
constexpr std::string_view kPickOne = "select an instance, a component or a component set";
// Page coordinate used for both x and y of the trial instance.
constexpr double kFarAway = 1000000.0;
// Indexed by the numeric value of CodeLanguage, so the order here has to match the enum's. A new
// language needs its entry at the same position.
constexpr std::array<std::string_view, 6> kLanguageNames = {"css",    "html",    "react",
                                                            "leptos", "swiftui", "compose"};

CommandResult component_playground(Session& s, const json::Json& params) {
    const std::vector<NodeId> ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(kPlayground, std::string(kPickOne));
    // An absent or null `properties` leaves this empty object, which means no overrides.
    json::Json properties = json::Json::object();
    if (const json::Json* p = param_value(params, "properties"); p && !p->is_null()) {
        if (!p->is_object()) return invalid_params(kPlayground, "properties: {name: value}");
        properties = *p;
    }
    CodeLanguage language = CodeLanguage::React;
    // A missing language keeps React. One that is given must be text the parser knows, otherwise
    // the command is refused instead of falling back.
    if (param_value(params, "language")) {
        auto text = text_param(params, "language");
        auto parsed = text ? parse_code_language(*text) : std::nullopt;
        // Leptos is taken as the parser takes it, though the message names five languages.
        if (!parsed) return invalid_params(kPlayground, "language: css|html|react|swiftui|compose");
        language = *parsed;
    }
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // Parameters are checked before this point because the preview copies the document. As with
    // measuring, the first layer alone is used.
    auto preview = playground_preview(*(*tab)->document, ids.front(), properties);
    if (!preview) return fail(preview.error());
    // This refers into `preview`, which therefore has to stay alive until the report, the code and
    // the PNG are done.
    const model::Document& copy = preview->first;
    const NodeId instance = preview->second;
    const model::NodeRecord node = model::node_by_id(copy, instance);
    if (!node) return fail(NoSuchNode{instance});

    json::Json out = component_properties_report(copy, instance);
    out["language"] = std::string(kLanguageNames[static_cast<std::size_t>(language)]);
    out["code"] = layer_code(copy, instance, language);
    out["width"] = json::json_f64(node->width);
    out["height"] = json::json_f64(node->height);
    if (auto path = text_param(params, "path")) {
        double scale = 2.0;
        // A scale that isn't a number leaves 2; numbers are held between 0.01 and 16, so 0 becomes
        // 0.01 and 100 becomes 16.
        if (const json::Json* v = param_value(params, "scale"); v && !v->is_null())
            if (auto n = value_as_number(*v)) scale = std::clamp(*n, 0.01, 16.0);
        const model::ExportSetting png;  // PNG at its own size, contents only
        const std::array<NodeId, 1> one = {instance};
        auto bytes = export_item(copy, one, png, scale);
        if (!bytes) return fail(bytes.error());
        // The path is reported after the write succeeds. A failed export or write fails the whole
        // command, and the report built so far is dropped.
        if (auto w = write_file_checked(*path, *bytes); !w) return fail(w.error());
        out["path"] = *path;
    }
    return out;
}

}  // namespace

// Resolves the layer to a component, gathers the property values, then creates and configures an
// instance through the command table of a temporary session. Any failing step ends the preview
// with an error.
EngineResult<std::pair<model::Document, NodeId>> playground_preview(const model::Document& document,
                                                                    NodeId id, const json::Json& properties) {
    const model::NodeRecord chosen = model::node_by_id(document, id);
    if (!chosen) return invalid_params(kPlayground, std::string(kPickOne));
    NodeId component = id;
    json::Json values = json::Json::object();
    if (const auto* inst = std::get_if<model::Instance>(&chosen->kind)) {
        component = inst->component;
        // An instance's own choices come first, so they act as defaults under the requested
        // values.
        for (const auto& [name, value] : inst->props)
            values[name] = value.get();
    } else if (!std::holds_alternative<model::Component>(chosen->kind) &&
               !std::holds_alternative<model::ComponentSet>(chosen->kind)) {
        return invalid_params(kPlayground, std::string(kPickOne));
    }
    // The session gets its own copy of the document, so the commands below change that copy and
    // leave the caller's untouched.
    Session trial = session_with_document(model::Document(document));
    auto made = execute_command(
        trial, "instance.create",
        json::Json{{"component", json::json_uint(component)}, {"x", kFarAway}, {"y", kFarAway}});
    if (!made) return fail(made.error());
    std::optional<NodeId> instance;
    // The new id is accepted both as text and as an unsigned number; any other form leaves
    // `instance` empty and is reported as a failure.
    if (const json::Json* v = param_value(*made, "id")) {
        if (v->is_string()) {
            if (auto parsed = model::parse_node_id(v->get_ref<const std::string&>())) instance = *parsed;
        } else if (v->is_number_unsigned()) {
            instance = v->get<NodeId>();
        }
    }
    if (!instance) return fail(Message{"the playground instance wasn't made"});
    // Requested values replace inherited ones by name: an instance with Size Large and Label Buy,
    // given Label Go, ends with Size Large and Label Go.
    for (const auto& [name, value] : properties.items())
        values[name] = value;
    if (!values.empty()) {
        auto set = execute_command(
            trial, "instance.setProperties",
            json::Json{{"ids", json::Json::array({json::json_uint(*instance)})}, {"properties", values}});
        // The inner error is reworded as a parameter error of the playground, so the caller sees
        // the command it actually ran.
        if (!set) return invalid_params(kPlayground, set.error().text());
    }
    auto tab = current_tab(trial);
    if (!tab) return fail(tab.error());
    // Copied out because the trial session, and the document it holds, end with this function.
    return std::pair{model::Document(*(*tab)->document), *instance};
}

std::vector<CommandRecord> playground_commands() {
    return {
        {"component.playground", "Component playground",
         "{id? (an instance, a component or a component set; default the selection), properties? {name: "
         "value} "
         "(variant, boolean, text and instance-swap properties, as instance.setProperties takes them), "
         "language? "
         "css|html|react|swiftui|compose (default react), path? (write the preview there as a PNG), scale? "
         "(the "
         "PNG's, default 2), ids? (in place of id)} → {component, properties: [{name, type, options?, "
         "value}], language, code, "
         "width, "
         "height, path?}  the component with those property values, tried on a copy: its code and its look. "
         "Nothing in the document changes",
         component_playground, false},
    };
}

}  // namespace brendosta::engine
