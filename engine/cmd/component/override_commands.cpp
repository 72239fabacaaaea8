/*
 * Registers the commands that undo, publish or dissolve what instances change about their main.
 * Each layer carries a set of override group names, and most handlers work by emptying that set,
 * copying the named groups to the layer in the main, or dropping it when an instance becomes a
 * frame or a main. Property values sit apart from that set, in the instance kind, so resets treat
 * them separately. Handlers resolve their targets, take the mutable document, and usually compare
 * before opening a node for writing. Node pointers are looked up again after such writes.
 */
#include "engine/cmd/component/override_commands.h"

#include <algorithm>
#include <array>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/unicode.h"
#include "engine/components/component_lookups.h"
#include "engine/components/instance_links.h"
#include "engine/components/instance_refresh.h"
#include "engine/components/override_groups.h"
#include "engine/components/property_edits.h"
#include "engine/dispatcher.h"
#include "engine/instance_rules.h"
#include "engine/layers/layer_queries.h"
#include "engine/library/asset_names.h"
#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// The names component_reset_override accepts. The array size must match the list: a larger number
// would leave empty entries, and an empty group name would then count as known.
constexpr std::array<std::string_view, 21> kGroups = {
    "fills",        "strokes",   "effects",  "opacity",  "visible",   "name",  "corners",
    "characters",   "textStyle", "padding",  "gap",      "alignment", "grids", "exports",
    "interactions", "size",      "resizing", "position", "component", "props", "slot"};

constexpr std::string_view kDeletedMain = "the main component was deleted (use component.restoreMain)";

bool is_component_property_key(const std::string& key) {
    return key.starts_with(kComponentPropertyPrefix);
}

// A deleted main gives an empty map, so resetting an instance whose main is gone empties its
// property values.
std::map<std::string, model::PropValue> main_defaults(const model::Document& doc, NodeId main) {
    const model::Node* m = doc.nodes.find(main);
    return m ? default_property_values(*m) : std::map<std::string, model::PropValue>{};
}

// Gives a top-level instance its main's default property values; true when they differed.
bool reset_property_values(model::Document& doc, NodeId instance) {
    // The id must belong to an existing instance, which both callers establish first: the lookup
    // isn't tested for null, and `std::get` throws on another kind.
    const model::Node* i = doc.nodes.find(instance);
    auto defaults = main_defaults(doc, std::get<model::Instance>(i->kind).component);
    if (std::get<model::Instance>(i->kind).props == defaults) return false;
    std::get<model::Instance>(model::node_mut(doc, instance)->kind).props = std::move(defaults);
    return true;
}

// Clears one override group, or every group when none is given, on the first target. `changed` is
// false when there was nothing to clear and the property values already matched the main's
// defaults.
CommandResult component_reset_override(Session& s, const json::Json& params) {
    constexpr std::string_view command = "component.resetOverride";
    auto ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(command, "select a layer inside an instance");
    auto group = text_param(params, "group");
    if (group && std::find(kGroups.begin(), kGroups.end(), *group) == kGroups.end())
        return invalid_params(
            command, fmt::format("unknown group `{}` (known: {})", *group, fmt::join(kGroups, ", ")));
    auto docp = document_mut(s);
    if (!docp) return fail(docp.error());
    model::Document& doc = **docp;
    const NodeId id = ids.front();
    const model::Node* layer = doc.nodes.find(id);
    if (!layer) return fail(NoSuchNode{id});
    if (!enclosing_instance_or_self(doc, id) || !layer->source)
        return invalid_params(command, "not a layer of an instance");
    bool changed = false;
    if (group ? layer->overrides->contains(*group) : !layer->overrides->empty()) {
        model::Node* n = model::node_mut(doc, id);
        if (group)
            n->overrides->erase(*group);
        else
            n->overrides->clear();
        changed = true;
    }
    // Looked up again because the write above went through node_mut, so the earlier pointer may no
    // longer show the current node.
    layer = doc.nodes.find(id);
    // Property values aren't covered by clearing the set, so an outermost instance resets them
    // here, for no group or for "props". The reset stands left of `|| changed` so that an earlier
    // change can't short-circuit it away.
    if (model::is_kind<model::Instance>(layer->kind) && !enclosing_instance(doc, id) &&
        (!group || *group == "props"))
        changed = reset_property_values(doc, id) || changed;
    return json::Json{{"changed", changed}};
}

// Widens each target to the instance around it and clears that whole subtree. Targets outside any
// instance are skipped, and the command fails only if none is left.
CommandResult component_reset_instance(Session& s, const json::Json& params) {
    constexpr std::string_view command = "component.resetInstance";
    auto ids = target_ids_param(command, s, params);
    if (!ids) return fail(ids.error());
    auto docp = document_mut(s);
    if (!docp) return fail(docp.error());
    model::Document& doc = **docp;
    json::Json out = json::Json::array();
    for (NodeId id : *ids) {
        auto instance = enclosing_instance_or_self(doc, id);
        if (!instance) continue;
        const bool top_level = !enclosing_instance(doc, *instance);
        for (NodeId layer : model::node_and_descendants(doc, *instance)) {
            const model::Node* n = doc.nodes.find(layer);
            if (!n) continue;
            // An outermost instance keeps its own size through a reset: overrides {fills, size}
            // become {size}, and {size} alone is left untouched. Layers inside it, and nested
            // instances chosen as the target, lose theirs.
            const bool keep_size = top_level && layer == *instance && n->overrides->contains("size");
            if (n->overrides->empty() || (keep_size && n->overrides->size() == 1)) continue;
            model::Node* m = model::node_mut(doc, layer);
            m->overrides->clear();
            if (keep_size) m->overrides->insert("size");
        }
        // Only an outermost instance has its property values and property bindings reset. Bindings
        // are erased by key prefix, so those on other fields stay, and the search beforehand
        // avoids a write when there are none.
        if (top_level) {
            reset_property_values(doc, *instance);
            const model::Node* i = doc.nodes.find(*instance);
            if (std::any_of(i->bound->begin(), i->bound->end(),
                            [](const auto& e) { return is_component_property_key(e.first); }))
                std::erase_if(*model::node_mut(doc, *instance)->bound,
                              [](const auto& e) { return is_component_property_key(e.first); });
        }
        out.push_back(*instance);
    }
    if (out.empty()) return unavailable(command, "select an instance");
    return json::Json{{"ids", out}};
}

// Starts from the outermost instance, even when the chosen layer lies in a nested one, and moves
// overrides from its layers onto the matching layers of its main. The result counts layers, not
// groups.
CommandResult component_push_changes(Session& s, const json::Json& params) {
    constexpr std::string_view command = "component.pushChanges";
    auto ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(command, "select an instance");
    auto docp = document_mut(s);
    if (!docp) return fail(docp.error());
    model::Document& doc = **docp;
    auto instance = outermost_instance(doc, ids.front());
    if (!instance) return invalid_params(command, "not an instance");
    const NodeId main = std::get<model::Instance>(doc.nodes.find(*instance)->kind).component;
    if (!doc.nodes.find(main)) return unavailable(command, std::string(kDeletedMain));
    std::uint64_t counted = 0;
    for (NodeId id : model::node_and_descendants(doc, *instance)) {
        const model::Node* l = doc.nodes.find(id);
        if (!l) continue;
        // The instance itself pairs with the main, while a layer inside it pairs with the layer
        // its `source` names.
        const std::optional<NodeId> target = id == *instance ? std::optional(main) : l->source;
        if (!target || l->overrides->empty() || !doc.nodes.find(*target)) continue;
        // A source outside the main's subtree is skipped, so pushing can't edit some other
        // component.
        if (!model::is_same_or_ancestor(doc, main, *target)) continue;
        std::vector<std::string> groups;
        for (const std::string& g : *l->overrides) {
            // These groups stay on the instance as overrides. The name is held back only on the
            // instance itself, so its own label doesn't rename the main: with {fills, name, size}
            // there, just fills is pushed, while a renamed inner layer does pass its name on.
            if (g == "size" || g == "resizing" || g == "position" || g == "component" || g == "props" ||
                g == "slot" || (g == "name" && id == *instance))
                continue;
            groups.push_back(g);
        }
        if (groups.empty()) continue;
        // Copied by value because opening the target for writing could invalidate `l`, which the
        // group copies still need to read from.
        const model::Node source = *l;
        model::Node* t = model::node_mut(doc, *target);
        for (const std::string& g : groups)
            copy_override_group(source, *t, g);
        // Once the main holds the values, the pushed groups stop being overrides, so this layer
        // can follow the main again for them.
        model::Node* m = model::node_mut(doc, id);
        for (const std::string& g : groups)
            m->overrides->erase(g);
        ++counted;
    }
    return json::Json{{"layers", counted}};
}

// Targets that aren't instances are passed over, but a missing id or a nested instance ends the
// command with an error.
CommandResult component_detach(Session& s, const json::Json& params) {
    constexpr std::string_view command = "component.detach";
    auto ids = target_ids_param(command, s, params);
    if (!ids) return fail(ids.error());
    auto docp = document_mut(s);
    if (!docp) return fail(docp.error());
    model::Document& doc = **docp;
    std::vector<NodeId> detached;
    for (NodeId id : *ids) {
        const model::Node* n = doc.nodes.find(id);
        if (!n) return fail(NoSuchNode{id});
        if (!model::is_kind<model::Instance>(n->kind)) continue;
        if (enclosing_instance(doc, id))
            return unavailable(
                command, "a nested instance can't be detached on its own: detach the outer instance first");
        const NodeId main = std::get<model::Instance>(n->kind).component;
        // The nested instances this returns are kept for later: they are refreshed only after the
        // outer node has become a frame and no longer encloses them as an instance.
        const std::vector<NodeId> nested = release_instance_layers(doc, id, id);
        std::map<std::string, std::string> modes;
        // Modes are copied out before the instance is opened for writing. A deleted main simply
        // contributes none.
        if (const model::Node* m = doc.nodes.find(main)) modes = *m->var_modes;
        model::Node* i = model::node_mut(doc, id);
        // `emplace` leaves existing entries alone, so the instance's own modes win. With
        // Theme=Dark on the instance and Theme=Light, Density=Compact on the main, the frame ends
        // with Dark and Compact.
        for (auto& [collection, mode] : modes)
            i->var_modes->emplace(collection, mode);
        // From here the node is a plain frame, so everything that tied it to a main goes too:
        // source, overrides, the main component reference and the bindings to component
        // properties.
        i->kind = model::Frame{};
        i->source.reset();
        i->overrides->clear();
        i->prop_refs->erase("mainComponent");
        std::erase_if(*i->bound, [](const auto& e) { return is_component_property_key(e.first); });
        InstanceBuild build;
        for (NodeId inner : nested)
            refresh_instance(doc, inner, build);
        detached.push_back(id);
    }
    if (detached.empty()) return unavailable(command, "select an instance");
    set_selection(s, detached);
    json::Json out = json::Json::array();
    for (NodeId id : detached)
        out.push_back(id);
    return json::Json{{"ids", out}};
}

// The nearest instance among the layer's ancestors, parent first, within the subtree of `root`.
std::optional<NodeId> owner_within(const model::Document& doc, NodeId id, NodeId root) {
    const model::Node* n = doc.nodes.find(id);
    for (std::size_t step = 0; n && n->parent && step < model::kMaxUpSteps; ++step) {
        const model::Node* p = doc.nodes.find(*n->parent);
        if (!p) return std::nullopt;
        // The instance test comes before the root test, so a root that is itself an instance is
        // returned. component_restore_main depends on this to tell directly owned layers from
        // those of nested instances.
        if (model::is_kind<model::Instance>(p->kind)) return p->id;
        if (p->id == root) return std::nullopt;
        n = p;
    }
    return std::nullopt;
}

// Rebuilds a deleted main out of one of its instances, reusing the ids the main and its layers
// had, so that references to them resolve again. It refuses while the main still exists or when
// the instance is nested.
CommandResult component_restore_main(Session& s, const json::Json& params) {
    constexpr std::string_view command = "component.restoreMain";
    auto ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(command, "select an instance");
    auto docp = document_mut(s);
    if (!docp) return fail(docp.error());
    model::Document& doc = **docp;
    const NodeId id = ids.front();
    const model::Node* inst = doc.nodes.find(id);
    if (!inst || !model::is_kind<model::Instance>(inst->kind))
        return invalid_params(command, "select an instance");
    const NodeId main = std::get<model::Instance>(inst->kind).component;
    if (doc.nodes.find(main)) return unavailable(command, "the main component still exists");
    if (enclosing_instance(doc, id)) return unavailable(command, "select the outer instance");
    if (!inst->parent) return invalid_params(command, "no parent");
    const NodeId parent = *inst->parent;
    // Parent, index and subtree are all read before the instance is deleted, since the new main
    // takes exactly that place.
    const std::optional<std::size_t> index = model::index_in_parent(doc, id);
    const std::vector<NodeId> subtree = model::node_and_descendants(doc, id);

    model::IdMap ids_map;
    // Holds the old ids already claimed. If two layers name the same deleted source, the first
    // gets that id and the second a fresh one. With main 10 and its layer 11 deleted, instance 20
    // becomes 10 and its layer 21 with source 11 becomes 11.
    std::set<NodeId> given{main};
    ids_map[id] = main;
    for (std::size_t k = 1; k < subtree.size(); ++k) {
        const model::Node* n = doc.nodes.find(subtree[k]);
        if (n && n->source && !doc.nodes.find(*n->source) && given.insert(*n->source).second)
            ids_map[subtree[k]] = *n->source;
    }
    for (std::size_t k = 1; k < subtree.size(); ++k) {
        if (ids_map.contains(subtree[k])) continue;
        // Fresh ids are handed out only after all old ids are claimed, and a new id that matches a
        // claimed one is thrown away, so no two layers share an id.
        NodeId fresh = model::take_new_id(doc);
        while (given.contains(fresh))
            fresh = model::take_new_id(doc);
        ids_map[subtree[k]] = fresh;
    }

    std::vector<model::Node> copies;
    std::vector<NodeId> nested;
    copies.reserve(subtree.size());
    for (NodeId layer : subtree) {
        const model::Node* n = doc.nodes.find(layer);
        if (!n) continue;
        model::Node copy = *n;
        if (layer == id) {
            model::Component body;
            // The main's property definitions are gone, so they are inferred from the instance's
            // values: a boolean gives a boolean property, a string a text property, and an
            // unsigned number an instance swap if a node with that id exists. Other values are
            // dropped. The current values become the defaults.
            for (const auto& [name, value] : std::get<model::Instance>(n->kind).props) {
                const json::Json& v = value.get();
                if (v.is_boolean()) {
                    body.props[name] = model::PropBoolean{v.get<bool>()};
                } else if (v.is_string()) {
                    body.props[name] = model::PropText{v.get<std::string>()};
                } else if (v.is_number_unsigned() && doc.nodes.find(v.get<std::uint64_t>())) {
                    body.props[name] = model::PropInstanceSwap{v.get<std::uint64_t>(), {}};
                }
            }
            copy.kind = std::move(body);
            copy.source.reset();
            copy.overrides->clear();
            copy.prop_refs->clear();
        } else if (owner_within(doc, layer, id) == id) {
            // Plain layers owned directly by the instance become originals, without source or
            // overrides. Nested instances keep both and are queued under their new ids, and layers
            // inside those nested instances are copied unchanged.
            if (model::is_kind<model::Instance>(n->kind)) {
                nested.push_back(ids_map.at(layer));
            } else {
                copy.source.reset();
                copy.overrides->clear();
            }
        }
        copies.push_back(std::move(copy));
    }
    // The copies are complete by now, so the instance can go before they are inserted. The id map
    // then turns the old ids in the copies into the chosen ones.
    if (auto gone = model::delete_node(doc, id); !gone) return fail(engine_error_from_doc(gone.error()));
    if (auto put = model::insert_subtree(doc, std::move(copies), ids_map, id, parent, index); !put)
        return fail(engine_error_from_doc(put.error()));
    InstanceBuild build;
    // Refreshing has to wait for the insertion, because the queued ids don't exist in the document
    // until then.
    for (NodeId inner : nested)
        refresh_instance(doc, inner, build);
    set_selection(s, {main});
    return json::Json{{"id", main}};
}

// Works in two passes: the first resolves and checks every target, the second renames. An
// unsuitable target therefore fails the command before any name has changed.
CommandResult component_hide_when_publishing(Session& s, const json::Json& params) {
    constexpr std::string_view command = "component.hideWhenPublishing";
    auto docp = document_mut(s);
    if (!docp) return fail(docp.error());
    auto ids = target_ids_param(command, s, params);
    if (!ids) return fail(ids.error());
    // Taken again because target_ids_param has run on the session since the first call; the
    // document is used only from this point.
    docp = document_mut(s);
    if (!docp) return fail(docp.error());
    model::Document& doc = **docp;
    std::vector<NodeId> assets;
    for (NodeId id : *ids) {
        auto asset = outermost_component(doc, id);
        if (!asset)
            return invalid_params(command,
                                  fmt::format("{} isn't a component, a component set or a layer in one", id));
        if (model::in_library_components_page(doc, *asset))
            return unavailable(command,
                               "library components, styles and variables can't be edited in this file: "
                               "edit them in their library file and publish it");
        // Several chosen layers of one asset lead to the same id, which is kept once, in the order
        // first met, so it is renamed and reported a single time.
        if (std::find(assets.begin(), assets.end(), *asset) == assets.end()) assets.push_back(*asset);
    }
    // Stays empty when `on` is missing or can't be read as a boolean, and the toggle below then
    // decides.
    std::optional<bool> on;
    if (const json::Json* v = param_value(params, "on")) on = value_as_bool(*v);
    bool hidden = false;
    if (on) {
        hidden = *on;
    } else if (!assets.empty()) {
        // Hides unless all are hidden already: with ".Icon" and "Card" chosen the result is to
        // hide, and only when both names count as hidden does the toggle show them.
        hidden = !std::all_of(assets.begin(), assets.end(),
                              [&](NodeId a) { return hidden_by_name(doc.nodes.find(a)->name); });
    }
    json::Json out = json::Json::array();
    for (NodeId a : assets) {
        const std::string& name = doc.nodes.find(a)->name;
        std::string renamed = publishing_name(name, hidden);
        // Written only when the name really differs. `name` refers into the node, so it must not
        // be used after this write.
        if (renamed != name) model::node_mut(doc, a)->name = std::move(renamed);
        out.push_back(a);
    }
    return json::Json{{"ids", out}, {"hidden", hidden}};
}

}  // namespace

// All six entries end in true, since each handler takes document_mut. The group list in the reset
// help is typed by hand, separately from kGroups, so a new group has to be added in both places.
std::vector<CommandRecord> override_commands() {
    return {
        {"component.hideWhenPublishing", "Hide when publishing",
         "{ids? (components, sets or layers in them; default the selection), on? (default: toggle, hiding "
         "unless "
         "all are hidden)}  keeps them out of the library this file publishes, the way a name starting with "
         "`.` or "
         "`_` does: hiding puts a `.` before the name, showing takes the leading `.` and `_` away → {ids, "
         "hidden}",
         component_hide_when_publishing, true},
        {"component.detach", "Detach instance", "{ids?}", component_detach, true},
        {"component.resetInstance", "Reset all changes", "{ids?}", component_reset_instance, true},
        {"component.resetOverride", "Reset override",
         "{id?, group? (fills|strokes|effects|opacity|visible|name|corners|characters|textStyle|padding|gap|"
         "alignment|grids|exports|interactions|size|position|component|props|slot; all when omitted), ids? "
         "(in place of id)}",
         component_reset_override, true},
        {"component.pushChanges", "Push changes to main component", "{id?, ids? (in place of id)}",
         component_push_changes, true},
        {"component.restoreMain", "Restore main component",
         "{id?, ids? (in place of id)}  (an instance whose main was deleted becomes the main again, in its "
         "place)",
         component_restore_main, true},
    };
}

}  // namespace brendosta::engine
