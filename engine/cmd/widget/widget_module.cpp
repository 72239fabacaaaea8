/*
 * Places, clicks and lists widgets, which are document frames whose layers a plug-in draws. The
 * two changing commands check their parameters and fetch the plug-in's manifest first, so a bad
 * request fails before a `SessionFrame` is opened. With the frame open, `run_widget` redraws the
 * document in place; a failure rolls the frame back, and success commits it under the plug-in's
 * name. The answer is then read from the document as it stands after the drawing. The detached
 * click sends a copy of a document through the same click code in a session of its own.
 */
#include "engine/cmd/widget/widget_module.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/cmd/plugin/installed_plugins.h"
#include "engine/cmd/plugin/plugin_run.h"
#include "engine/cmd/plugin/session_frame.h"
#include "engine/cmd/widget/widget_layers.h"
#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "engine/plugins/widget_targets.h"
#include "model/tree.h"
#include "plugin/validation.h"

namespace brendosta::engine {
namespace {

// These two names go into error messages; `widget_commands` spells the same names out again, so a
// rename has to change both places.
constexpr std::string_view kInsert = "widget.insert";
constexpr std::string_view kClick = "widget.click";
constexpr double kMaxPosition = 10000000;

// Looks the plug-in up, then turns its stored manifest into JSON and validates that again, so a
// manifest that no longer passes is refused before anything runs. The caller gets a manifest of
// its own, not a pointer into the session's list.
EngineResult<plugin::Manifest> widget_plugin_manifest(const Session& s, std::string_view command,
                                                      std::string_view id) {
    auto entry = find_installed_plugin(s, command, id);
    if (!entry) return fail(entry.error());
    auto manifest = plugin::validate_manifest_value(plugin::manifest_to_json((*entry)->manifest));
    if (!manifest) return invalid_params(command, manifest.error());
    if (!manifest->widget)
        return invalid_params(command, fmt::format("{} doesn't draw a widget", manifest->name));
    return std::move(*manifest);
}

// A missing `fuel` and one that isn't a number both give no value; neither is an error.
std::optional<double> fuel_param(const json::Json& params) {
    const json::Json* v = param_value(params, "fuel");
    return v ? value_as_number(*v) : std::nullopt;
}

std::optional<double> position_param(const json::Json& params, std::string_view key) {
    const json::Json* v = param_value(params, key);
    if (!v) return std::nullopt;
    auto n = value_as_number(*v);
    // The bound is exclusive, and the negated test also turns away NaN, for which each comparison
    // is false. 9999999.5 passes, while 10000000 counts as not given, so `widget_insert` falls
    // back to the view for it.
    if (!n || !(std::abs(*n) < kMaxPosition)) return std::nullopt;
    return n;
}

// `drawn`: the targets as the drawing told them, when it did.
CommandResult widget_result(const Session& s, NodeId widget, std::string_view plugin,
                            const plugin::RunOutput& out, std::optional<std::vector<std::string>> drawn) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    json::Json targets = json::Json::array();
    // A list that is present but empty is still an answer and saves the walk; only an absent one
    // makes `widget_targets` go through the layers.
    for (auto& t : drawn ? std::move(*drawn) : widget_targets(doc, widget))
        targets.push_back(std::move(t));
    json::Json logs = json::Json::array();
    for (const auto& l : out.logs)
        logs.push_back(l);
    return json::Json{{"calls", json::json_uint(out.calls)},
                      {"fuel", json::json_uint(out.fuel_used)},
                      {"id", json::json_uint(widget)},
                      {"logs", std::move(logs)},
                      {"output", plugin_output_value(out.output)},
                      {"plugin", std::string(plugin)},
                      {"state", widget_state(doc, widget)},
                      {"targets", std::move(targets)}};
}

CommandResult widget_insert(Session& s, const json::Json& params) {
    const auto fuel = fuel_param(params);
    auto plugin_id = text_param(params, "plugin");
    if (!plugin_id)
        return invalid_params(kInsert, "`plugin` required (a widget plugin's id; see plugin.list)");
    auto manifest = widget_plugin_manifest(s, kInsert, *plugin_id);
    if (!manifest) return fail(manifest.error());
    const auto x = position_param(params, "x");
    const auto y = position_param(params, "y");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const NodeId page = (*tab)->page;
    // The centre is read before the plug-in runs, so the first placement and the later centring
    // use the same point.
    const double cx = (*tab)->view.center_x;
    const double cy = (*tab)->view.center_y;

    SessionFrame frame(s);
    // Every failure after the frame is opened leaves through this lambda, so the rollback below is
    // written once and also takes back the inserted node.
    auto body = [&]() -> EngineResult<std::pair<NodeId, plugin::RunOutput>> {
        model::Document& doc = document_make_mut((*tab)->document);
        model::Node n = model::new_node(0, model::Frame{}, manifest->name, 100, 100);
        // Each coordinate falls back by itself: with the view centred on (500, 300) and only x =
        // 40 given, the top-left corner lands on (40, 300) and is not centred afterwards.
        n.transform = geom::Affine{1, 0, 0, 1, x.value_or(cx), y.value_or(cy)};
        auto data = *n.plugin_data;
        // This entry ties the frame to its plug-in; `widget_click` reads it back to learn which
        // plug-in to call.
        data[std::string(kWidgetKey)] = manifest->id;
        n.plugin_data = std::move(data);
        n.id = model::take_new_id(doc);
        auto id = model::insert_node(doc, std::move(n), page);
        if (!id) return fail(engine_error_from_doc(id.error()));
        auto out = run_widget(s, *manifest, *id, std::nullopt, fuel);
        if (!out) return fail(out.error());
        // The run had the session to change, so the tab and the node are looked up afresh instead
        // of through what was held before it.
        auto now = current_tab(s);
        if (!now) return fail(now.error());
        // Centring waits until now because the 100 by 100 size is only a start and the drawing may
        // change it. A 201 by 120 widget in a view centred on (500, 300) gets x = round(399.5) =
        // 400 and y = 240.
        if (!x && !y) {
            model::Document& d = document_make_mut((*now)->document);
            model::Node* w = model::node_mut(d, *id);
            if (!w) return fail(NoSuchNode{*id});
            w->transform =
                geom::Affine{1, 0, 0, 1, std::round(cx - w->width / 2), std::round(cy - w->height / 2)};
        }
        (*now)->selection = {*id};
        return std::pair{*id, std::move(*out)};
    };
    auto done = body();
    if (!done) {
        frame.roll_back();
        return fail(done.error());
    }
    frame.commit(manifest->name);
    return widget_result(s, done->first, manifest->id, done->second, std::nullopt);
}

CommandResult widget_click(Session& s, const json::Json& params) {
    auto id = node_id_param(params, "id");
    if (!id) return invalid_params(kClick, "`id` required (a widget, or a layer in one)");
    auto target = text_param(params, "target");
    if (!target) return invalid_params(kClick, "`target` required (see widget.list)");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    // The id may be that of a layer inside the widget; from here on the widget found around it is
    // used.
    auto widget = enclosing_widget(doc, *id);
    if (!widget) return invalid_params(kClick, fmt::format("{} isn't a widget or inside one", *id));
    // Checked against the targets now in the document, so an unknown one is answered with the list
    // of valid ones and the plug-in isn't run.
    if (!widget_has_target(doc, *widget, *target))
        return invalid_params(kClick, fmt::format("the widget has no `{}` to click (it has: {})", *target,
                                                  fmt::join(widget_targets(doc, *widget), ", ")));
    std::string plugin_id;
    {
        const model::NodeRecord w = model::node_by_id(doc, *widget);
        if (auto it = w->plugin_data->find(std::string(kWidgetKey)); it != w->plugin_data->end())
            plugin_id = it->second;
    }
    const auto fuel = fuel_param(params);
    auto manifest = widget_plugin_manifest(s, kClick, plugin_id);
    if (!manifest) return fail(manifest.error());
    if (auto again = current_tab(s); !again) return fail(again.error());

    SessionFrame frame(s);
    // Stays empty when the drawing can't tell the targets; `widget_result` then collects them
    // itself.
    std::optional<std::vector<std::string>> drawn;
    auto out = run_widget(s, *manifest, *widget, *target, fuel, &drawn);
    if (!out) {
        frame.roll_back();
        return fail(out.error());
    }
    frame.commit(manifest->name);
    return widget_result(s, *widget, manifest->id, *out, std::move(drawn));
}

CommandResult widget_list(Session& s, const json::Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    std::vector<NodeId> ids;
    for (const auto& [id, node] : doc.nodes)
        if (is_widget(node)) ids.push_back(id);
    // Sorting by id makes the list's order independent of how the document iterates its nodes.
    std::sort(ids.begin(), ids.end());
    json::Json widgets = json::Json::array();
    for (NodeId id : ids)
        if (auto summary = widget_summary(doc, id)) widgets.push_back(std::move(*summary));
    return json::Json{{"widgets", std::move(widgets)}};
}

}  // namespace

EngineResult<model::Document> click_widget_detached(const Session& s, model::Document doc, NodeId widget,
                                                    std::string_view target) {
    // The copy is moved into a fresh session, which then borrows the caller's registry, plug-ins,
    // modules and settings so that the click finds the same plug-in.
    Session detached = session_with_document(std::move(doc));
    detached.registry = s.registry;
    detached.plugins = s.plugins;
    detached.plugin_modules = s.plugin_modules;
    // The plug-in reads its settings as in the editor; what it stores there goes with the copy's session.
    detached.plugin_settings = s.plugin_settings;
    // Going through the command gives the same checks and rollback as a click in the editor; its
    // JSON answer is dropped and only an error is passed on.
    auto r =
        widget_click(detached, json::Json{{"id", json::json_uint(widget)}, {"target", std::string(target)}});
    if (!r) return fail(r.error());
    // A copy shares the layers with the snapshot it is made from.
    return model::Document(*detached.tabs[detached.active].document);
}

std::vector<CommandRecord> widget_commands() {
    return {
        {"widget.insert", "Insert widget",
         "{plugin (a widget plugin's id), x?, y? (top-left; default: centred in the view), fuel?} the plugin "
         "draws it; one undo step → {id, plugin, state, targets, output, logs, calls, fuel}",
         widget_insert, false},
        {"widget.click", "Click widget",
         "{id (a widget or a layer in one), target (see widget.list), fuel?} calls the widget's plugin back, "
         "which redraws it; one undo step → like widget.insert",
         widget_click, false},
        {"widget.list", "List widgets", "{} → {widgets: [{id, plugin, name, page, state, targets}]}",
         widget_list, false},
    };
}

}  // namespace brendosta::engine
