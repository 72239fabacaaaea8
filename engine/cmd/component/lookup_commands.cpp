/*
 * Registers four component commands, one that marks a nested instance as exposed and three that
 * leave the document's layers as they are. The handlers that start from a layer take the first id
 * of the request or selection and climb to the instance or component around it. Imported library
 * components are recognised through one shared helper, which makes going to a main refuse them and
 * makes the listing name their library. The listing row turns page, ancestors and slash-separated
 * name into a folder path and a label.
 */
#include "engine/cmd/component/lookup_commands.h"

#include <fmt/format.h>

#include "base/text_search.h"
#include "base/unicode.h"
#include "engine/components/component_lookups.h"
#include "engine/instance_rules.h"
#include "engine/layers/layer_queries.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/tabs/selection_steps.h"
#include "model/component_index.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr double kGoToMainZoom = 2;

// The imported-component record whose local copy holds the layer.
const model::ImportedComponent* import_covering(const model::Document& doc, NodeId id) {
    // Testing the page first spares ordinary layers the scan below, which compares the id with the
    // root and every local copy of each import.
    if (!model::in_library_components_page(doc, id)) return nullptr;
    for (const model::ImportedComponent& c : doc.libraries->components) {
        if (c.root == id) return &c;
        // The map is searched by value: its keys aren't the local ids being looked for.
        for (const auto& [key, local] : c.ids)
            if (local == id) return &c;
    }
    return nullptr;
}

// Acts on the first id only. A missing or null `exposed` means true, and so does a value that
// can't be read as a boolean.
CommandResult component_expose_instance(Session& s, const json::Json& params) {
    constexpr std::string_view command = "component.exposeInstance";
    auto ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(command, "select a nested instance");
    bool exposed = true;
    if (const json::Json* v = param_value(params, "exposed"); v && !v->is_null())
        exposed = value_as_bool(*v).value_or(true);
    auto docp = document_mut(s);
    if (!docp) return fail(docp.error());
    model::Document& doc = **docp;
    const NodeId id = ids.front();
    const model::Node* n = doc.nodes.find(id);
    auto component = enclosing_component_or_self(doc, id);
    // Three cases are refused here: an instance outside any main, the main itself, and an instance
    // that already sits inside another instance, where the flag would land on a copy.
    if (!n || !model::is_kind<model::Instance>(n->kind) || !component || *component == id ||
        enclosing_instance(doc, id))
        return invalid_params(command, "only instances nested inside a main component can be exposed");
    // The node is opened for writing only when the flag differs, so repeating the command changes
    // nothing yet still returns the same answer.
    if (n->exposed != exposed) model::node_mut(doc, id)->exposed = exposed;
    return json::Json{{"id", id}, {"exposed", exposed}};
}

// The first id goes to exposed_instances without a check that it is an instance, and returned ids
// that no longer resolve are left out of the list.
CommandResult instance_exposed(Session& s, const json::Json& params) {
    constexpr std::string_view command = "instance.exposed";
    auto ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(command, "select an instance");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    json::Json out = json::Json::array();
    for (NodeId id : exposed_instances(doc, ids.front()))
        if (const model::Node* n = doc.nodes.find(id))
            out.push_back(json::Json{{"id", id}, {"name", n->name}});
    return json::Json{{"instances", out}};
}

CommandResult component_go_to_main(Session& s, const json::Json& params) {
    constexpr std::string_view command = "component.goToMain";
    auto ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(command, "select an instance");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    auto instance = enclosing_instance_or_self(doc, ids.front());
    if (!instance) return invalid_params(command, "not an instance");
    // The `std::get` relies on enclosing_instance_or_self having returned an instance; on any
    // other kind it would throw.
    const NodeId main = std::get<model::Instance>(doc.nodes.find(*instance)->kind).component;
    if (!doc.nodes.find(main))
        return unavailable(command, "the main component was deleted (use component.restoreMain)");
    if (const model::ImportedComponent* record = import_covering(doc, main)) {
        std::string library = record->library;
        // The message falls back to the library's id when no enabled link matches, so it still
        // names something after the library was switched off.
        for (const model::LibraryLink& link : doc.libraries->enabled)
            if (link.id == record->library) {
                library = link.name;
                break;
            }
        return unavailable(
            command,
            fmt::format("the main component is in the library \"{}\": open that file to edit it", library));
    }
    // Selecting comes before zooming, and the tab is fetched again afterwards because
    // select_layers works on the session. The bounds and view then belong to the state it left. A
    // main without bounds is still selected, just not zoomed to.
    if (auto selected = select_layers(s, {main}); !selected) return fail(selected.error());
    auto now = current_tab(s);
    if (!now) return fail(now.error());
    if (auto bounds = model::node_page_bounds(*(*now)->document, main))
        zoom_view_to_rect((*now)->view, *bounds, kGoToMainZoom);
    return json::Json{{"id", main}};
}

// Starts at the layer itself, so a page yields its own id. The step limit ends the walk with
// nullopt even if parents formed a loop.
std::optional<NodeId> page_above(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    for (std::size_t step = 0; n && step <= model::kMaxUpSteps; ++step) {
        if (model::is_kind<model::Page>(n->kind)) return n->id;
        if (!n->parent) return std::nullopt;
        n = doc.nodes.find(*n->parent);
    }
    return std::nullopt;
}

// A component named "Buttons/Primary/Large" in the frame "Controls" on the page "Kit" gets the
// folder Kit, Controls, Buttons, Primary and the label "Large".
json::Json component_list_row(const model::Document& doc, const model::Node& layer) {
    const bool set = model::is_kind<model::ComponentSet>(layer.kind);
    json::Json folder = json::Json::array();
    std::vector<NodeId> ancestors = model::ancestor_ids(doc, layer.id);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        const model::Node* a = doc.nodes.find(*it);
        // Pages are skipped here because the page name is put at the front further down.
        if (!a || model::is_kind<model::Page>(a->kind)) continue;
        folder.push_back(std::string(base::trim_white_space(a->name)));
    }
    std::vector<std::string> segments;
    for (std::string_view piece : base::split_at_char(layer.name, U'/')) {
        std::string_view t = base::trim_white_space(piece);
        // Blank pieces are dropped, so "Icons//Arrow/" gives the segments Icons and Arrow. A name
        // with nothing but slashes leaves no segment and keeps the whole name as its label.
        if (!t.empty()) segments.emplace_back(t);
    }
    std::string label = layer.name;
    if (!segments.empty()) {
        label = segments.back();
        segments.pop_back();
    }
    const model::ImportedComponent* record = import_covering(doc, layer.id);
    const std::optional<NodeId> page = page_above(doc, layer.id);
    if (page) folder.insert(folder.begin(), std::string(base::trim_white_space(doc.nodes.find(*page)->name)));
    for (std::string& segment : segments)
        folder.push_back(std::move(segment));
    // An imported component reports a null page, although its folder still starts with the name of
    // the page holding the local copy.
    json::Json row{{"id", layer.id},
                   {"name", layer.name},
                   {"type", set ? "COMPONENT_SET" : "COMPONENT"},
                   {"page", page && !record ? json::Json(*page) : json::Json()},
                   {"instances", static_cast<std::uint64_t>(instances_of(doc, layer.id).size())},
                   {"folder", std::move(folder)},
                   {"label", std::move(label)}};
    if (record) row["library"] = record->library;
    return row;
}

CommandResult component_list(Session& s, const json::Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // A copy is O(1); its index is brought up to date without touching the tab's snapshot.
    model::Document doc = *(*tab)->document;
    model::refresh_component_index(doc);
    // Rows follow the node map's own iteration order; nothing sorts them by page, folder or name.
    json::Json out = json::Json::array();
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
        const model::Node& n = it.value();
        if (model::is_kind<model::Component>(n.kind) || model::is_kind<model::ComponentSet>(n.kind))
            out.push_back(component_list_row(doc, n));
    }
    return out;
}

}  // namespace

// The closing flag is true for the one handler that takes document_mut and false for those that
// read through current_tab. A handler that starts editing layers needs its flag changed too.
std::vector<CommandRecord> lookup_commands() {
    return {
        {"component.exposeInstance", "Expose nested instance",
         "{id? (an instance inside a main component), exposed? (default true), ids? (in place of id)} — its "
         "properties then show on "
         "the "
         "main's instances",
         component_expose_instance, true},
        {"instance.exposed", "Exposed nested instances",
         "{id? (instance), ids? (in place of id)} → the nested instance copies whose properties it exposes",
         instance_exposed, false},
        {"component.goToMain", "Go to main component", "{id?, ids? (in place of id)}", component_go_to_main,
         false},
        {"component.list", "List components",
         "{} → [{id, name, type, page, instances, folder (the Assets panel's folders: page, frames, slash "
         "names), "
         "label, library?}]",
         component_list, false},
    };
}

}  // namespace brendosta::engine
