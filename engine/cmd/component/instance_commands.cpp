/*
 * Places instances of components, points existing ones at another main and sets their property
 * values. The four commands that take a `component` first resolve it to one main. Creating and
 * placing then work out a position and end in create_instance, while both swaps end in
 * swap_instance_main. An instance holds the id of its main and a map of property values by name;
 * swapping and setting properties rewrite these two, and the map has to be fitted to the
 * properties the new main defines.
 */
#include "engine/cmd/component/instance_commands.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/canvas/drop_placement.h"
#include "engine/components/component_lookups.h"
#include "engine/components/component_properties.h"
#include "engine/components/instance_links.h"
#include "engine/components/property_edits.h"
#include "engine/components/variant_names.h"
#include "engine/dispatcher.h"
#include "engine/instance_rules.h"
#include "engine/params/command_errors.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "json/print.h"
#include "model/hit_test.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr double kInstanceGap = 40;

// Unlike the optional x and y of instance_create, a missing or non-numeric coordinate is an error
// here, because the commands that work at a point have no position to fall back on.
EngineResult<double> coordinate_param(std::string_view command, const json::Json& params,
                                      std::string_view key) {
    const json::Json* v = param_value(params, key);
    auto n = v ? value_as_number(*v) : std::nullopt;
    if (!n) return invalid_params(command, fmt::format("`{}` must be a number", key));
    return *n;
}

// A layer a placed instance may go into: a page, or a frame, group, section or component outside every
// instance. The layer hit at a point may be a shape, whose nearest such ancestor takes the instance.
NodeId placement_container(const model::Document& doc, NodeId hit, NodeId page) {
    auto node = model::node_by_id(doc, hit);
    // A text in a frame in an instance climbs past both the frame and the instance to the first
    // suitable layer outside. A node that isn't found, a missing parent or too many steps gives
    // the page.
    for (std::size_t step = 0; node && step < model::kMaxUpSteps; ++step) {
        if (model::is_kind<model::Page>(node->kind)) return node->id;
        const bool holds =
            model::is_kind<model::Frame>(node->kind) || model::is_kind<model::Group>(node->kind) ||
            model::is_kind<model::Section>(node->kind) || model::is_kind<model::Component>(node->kind);
        if (holds && !enclosing_instance_or_self(doc, node->id)) return node->id;
        if (!node->parent) break;
        node = model::node_by_id(doc, *node->parent);
    }
    return page;
}

// The instance an Alt-drop at the point swaps: among the instances under the point, topmost first (an
// instance before those inside it), the first whose main lies in a set of the preferred name, else the
// first; instances inside the main itself are passed over.
std::optional<NodeId> instance_to_swap_at(const model::Document& doc, NodeId page, double x, double y,
                                          const std::optional<std::string>& set_name, NodeId main) {
    std::vector<NodeId> candidates;
    for (const model::LayerHit& hit : model::layers_at_point(doc, page, geom::Point{x, y}, 0)) {
        const model::Node* n = doc.nodes.find(hit.id);
        // Swapping an instance inside the main would make the component contain itself;
        // swap_instance_main refuses the same case.
        if (!n || !model::is_kind<model::Instance>(n->kind) || model::is_same_or_ancestor(doc, main, hit.id))
            continue;
        candidates.push_back(hit.id);
    }
    if (candidates.empty()) return std::nullopt;
    if (set_name)
        for (NodeId id : candidates) {
            // Sets are compared by name, not by id, so an instance from a different set of the
            // same name is preferred as well.
            auto set =
                containing_component_set(doc, std::get<model::Instance>(doc.nodes.find(id)->kind).component);
            if (set && doc.nodes.find(*set)->name == *set_name) return id;
        }
    return candidates.front();
}

// Points the instance at another main; the layers follow at the synchronisation after the command.
std::optional<std::string> swap_instance_main(model::Document& doc, NodeId instance, NodeId main) {
    // A returned text is the reason for a refusal, and an empty optional means success. The checks
    // come before node_mut, so a refused instance is unchanged.
    if (main == instance || model::is_same_or_ancestor(doc, main, instance))
        return std::string("an instance can't show the component it is inside");
    const model::Node* m = doc.nodes.find(main);
    std::map<std::string, model::PropValue> defaults =
        m ? default_property_values(*m) : std::map<std::string, model::PropValue>{};
    const model::Node* i = doc.nodes.find(instance);
    if (!i || !model::is_kind<model::Instance>(i->kind))
        return fmt::format("{} is not an instance", instance);
    model::Node* n = model::node_mut(doc, instance);
    auto& body = std::get<model::Instance>(n->kind);
    body.component = main;
    // Rebuilt from the new main's defaults: shared names keep the instance's value, new names take
    // the default, and the rest are dropped. Values {Label: Buy, Icon: on} with defaults {Label:
    // Button, Size: 2} give {Label: Buy, Size: 2}. If the main isn't found, the map ends up empty.
    std::map<std::string, model::PropValue> props;
    for (auto& [name, value] : defaults) {
        auto it = body.props.find(name);
        props.emplace(name, it != body.props.end() ? it->second : value);
    }
    body.props = std::move(props);
    return std::nullopt;
}

CommandResult instance_create(Session& s, const json::Json& params) {
    constexpr std::string_view command = "instance.create";
    auto component = required_node_id_param(command, params, "component");
    if (!component) return fail(component.error());
    auto parent_param = optional_node_id_param(command, params, "parent");
    if (!parent_param) return fail(parent_param.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const NodeId parent = parent_param->value_or((*tab)->page);
    model::Document& doc = document_make_mut((*tab)->document);
    auto main = component_of_layer(doc, *component);
    if (!main) return invalid_params(command, "`component` must be a component or component set");
    auto x = number_param(params, "x");
    auto y = number_param(params, "y");
    double px = 0, py = 0;
    // x and y count only as a pair of finite numbers; if one is missing, both are ignored. The
    // instance then goes to the right of the main, level with its top: a main spanning x 100 to
    // 300 from y 50 gives (340, 50). Without bounds for the main it stays at (0, 0).
    if (x && y && std::isfinite(*x) && std::isfinite(*y)) {
        px = *x;
        py = *y;
    } else if (auto b = model::node_page_bounds(doc, *main)) {
        px = b->x1 + kInstanceGap;
        py = b->y0;
    }
    auto made = create_instance(doc, *main, parent, px, py);
    if (!made) return fail(made.error());
    set_selection(s, {*made});
    return json::Json{{"id", *made}};
}

// Finds the container under the point, then the index among its children, then the position in the
// container's own coordinates. The container must be final before the last step, as the conversion
// depends on it.
CommandResult instance_place(Session& s, const json::Json& params) {
    constexpr std::string_view command = "instance.place";
    auto component = required_node_id_param(command, params, "component");
    if (!component) return fail(component.error());
    auto x = coordinate_param(command, params, "x");
    if (!x) return fail(x.error());
    auto y = coordinate_param(command, params, "y");
    if (!y) return fail(y.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const NodeId page = (*tab)->page;
    model::Document& doc = document_make_mut((*tab)->document);
    auto main = component_of_layer(doc, *component);
    if (!main) return invalid_params(command, "`component` must be a component or component set");

    const placement::DropTarget drop = placement::drop_target_at(doc, page, *x, *y);
    NodeId container = placement_container(doc, drop.target, page);
    // The position found with the drop target holds for that target alone. If placement_container
    // climbed to another layer, it is worked out again there; without a position no index is
    // passed on.
    std::optional<DropPosition> position =
        container == drop.target ? drop.position : drop_position_in(doc, container, *x, *y, {});
    std::optional<std::size_t> index;
    if (position) index = position->index;
    // Inside its own main an instance would nest the component in itself, so the page takes it
    // instead. The index was counted among the other container's children and has to go too.
    if (model::is_same_or_ancestor(doc, *main, container)) {
        container = page;
        index.reset();
    }
    const model::Node* m = doc.nodes.find(*main);
    const double w = m && std::isfinite(m->width) ? m->width : 0;
    const double h = m && std::isfinite(m->height) ? m->height : 0;
    const geom::Affine to_local = model::inverse_unchecked(model::node_transform_to_page(doc, container));
    // Half the size is taken off in page space and the corner is converted afterwards. A 100 by 40
    // main dropped at (300, 200) over an unrotated, unscaled frame at (50, 50) has its corner at
    // (250, 180) on the page and (200, 130) in the frame.
    const geom::Point at = to_local.apply(geom::Point{*x - w / 2, *y - h / 2});
    auto made = create_instance(doc, *main, container, at.x, at.y, index);
    if (!made) return fail(made.error());
    set_selection(s, {*made});
    return json::Json{{"id", *made}, {"parent", container}};
}

// Unlike instance_swap_at, this neither calls drop_overrides_for_swap nor changes the selection.
// The first target that is refused ends the command.
CommandResult instance_swap(Session& s, const json::Json& params) {
    constexpr std::string_view command = "instance.swap";
    auto component = required_node_id_param(command, params, "component");
    if (!component) return fail(component.error());
    auto ids = target_ids_param(command, s, params);
    if (!ids) return fail(ids.error());
    auto docp = document_mut(s);
    if (!docp) return fail(docp.error());
    auto main = component_of_layer(**docp, *component);
    if (!main) return invalid_params(command, "`component` must be a component or component set");
    for (NodeId id : *ids)
        if (auto refused = swap_instance_main(**docp, id, *main)) return invalid_params(command, *refused);
    return ok_result();
}

// Picks the instance by point instead of by id. When the new main belongs to no set, set_name
// stays empty and the topmost candidate is taken.
CommandResult instance_swap_at(Session& s, const json::Json& params) {
    constexpr std::string_view command = "instance.swapAt";
    auto component = required_node_id_param(command, params, "component");
    if (!component) return fail(component.error());
    auto x = coordinate_param(command, params, "x");
    if (!x) return fail(x.error());
    auto y = coordinate_param(command, params, "y");
    if (!y) return fail(y.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const NodeId page = (*tab)->page;
    model::Document& doc = document_make_mut((*tab)->document);
    auto main = component_of_layer(doc, *component);
    if (!main) return invalid_params(command, "`component` must be a component or component set");
    auto set = containing_component_set(doc, *main);
    std::optional<std::string> set_name;
    if (set) set_name = doc.nodes.find(*set)->name;
    auto instance = instance_to_swap_at(doc, page, *x, *y, set_name, *main);
    if (!instance) return fail(no_instance_at_point_unavailable(command));
    // Done while the instance still refers to its old main, since swap_instance_main overwrites
    // that id.
    drop_overrides_for_swap(doc, *instance);
    if (auto refused = swap_instance_main(doc, *instance, *main))
        return invalid_params("instance.swap", *refused);
    set_selection(s, {*instance});
    return json::Json{{"id", *instance}, {"component", *main}};
}

// Variant properties select another main in the same set; the others become values on the
// instance. An instance is written only after all names and values given for it have passed their
// checks.
CommandResult instance_set_properties(Session& s, const json::Json& params) {
    constexpr std::string_view command = "instance.setProperties";
    auto ids = target_ids_param(command, s, params);
    if (!ids) return fail(ids.error());
    const json::Json* properties = param_value(params, "properties");
    if (!properties || !properties->is_object())
        return invalid_params(command, "`properties` object required");
    auto docp = document_mut(s);
    if (!docp) return fail(docp.error());
    model::Document& doc = **docp;
    for (NodeId id : *ids) {
        const model::Node* inst = doc.nodes.find(id);
        if (!inst || !model::is_kind<model::Instance>(inst->kind))
            return invalid_params(command, fmt::format("{} is not an instance", id));
        const NodeId main = std::get<model::Instance>(inst->kind).component;
        const model::Node* m = doc.nodes.find(main);
        std::optional<NodeId> set = m ? containing_component_set(doc, main) : std::nullopt;
        std::vector<std::pair<std::string, std::vector<std::string>>> variant_props;
        if (set) variant_props = variant_properties_of_set(doc, *set);
        const VariantNameValues current = m ? variant_values_of_name(m->name) : VariantNameValues{};
        VariantNameValues wanted = current;
        std::vector<std::pair<std::string, const json::Json*>> kept;
        for (auto it = properties->begin(); it != properties->end(); ++it) {
            const std::string& name = it.key();
            auto vp = std::find_if(variant_props.begin(), variant_props.end(),
                                   [&](const auto& e) { return e.first == name; });
            if (vp == variant_props.end()) {
                // Can't be checked yet, because the definitions depend on the main that the
                // variant properties select. The pointer refers into `params`, which outlives the
                // loop.
                kept.emplace_back(name, &it.value());
                continue;
            }
            // Options are text, so a JSON true or 2 is compared as `true` or `2`.
            std::string text = it.value().is_string() ? it.value().get<std::string>()
                                                      : json::json_to_compact_text(it.value());
            if (std::find(vp->second.begin(), vp->second.end(), text) == vp->second.end())
                return invalid_params(
                    command, fmt::format("`{}` must be one of {}", name, bracketed_options(vp->second)));
            // Properties that aren't given keep their current option: on `Size=S, State=Hover`,
            // {Size: L} asks for Size=L with State still Hover.
            wanted[name] = text;
        }
        NodeId new_main = main;
        // Naming the present options again skips the search and keeps the main, and so does a
        // search that finds no match.
        if (set && wanted != current)
            if (auto best = best_variant_match(doc, *set, wanted)) new_main = *best;
        std::map<std::string, model::PropDef> defs;
        // Taken from the new main, so one call can switch the variant and set a property that only
        // the new variant defines.
        if (const model::Node* nm = doc.nodes.find(new_main))
            if (const auto* c = std::get_if<model::Component>(&nm->kind)) defs = c->props;
        std::vector<std::pair<std::string, json::Json>> values;
        for (auto& [name, value] : kept) {
            auto def = defs.find(name);
            if (def == defs.end()) {
                std::vector<std::string> known;
                for (const auto& [k, d] : defs)
                    known.push_back(k);
                for (const auto& [k, v] : variant_props)
                    known.push_back(k);
                return fail(unknown_property_error(command, name, known));
            }
            auto read = property_value_from_json(command, doc, name, def->second, *value);
            if (!read) return fail(read.error());
            values.emplace_back(name, std::move(*read));
        }
        model::Node* n = model::node_mut(doc, id);
        auto& body = std::get<model::Instance>(n->kind);
        body.component = new_main;
        // Given values overwrite stored ones, and other stored values stay, unlike the rebuilt map
        // of a swap.
        for (auto& [name, value] : values)
            body.props[name] = model::PropValue(std::move(value));
        // Properties the new main defines but the instance has no value for get their default;
        // slots are left out.
        for (const auto& [name, def] : defs)
            if (!std::holds_alternative<model::PropSlot>(def) && !body.props.contains(name))
                body.props[name] = model::PropValue(property_default_value(def));
    }
    return ok_result();
}

}  // namespace

std::vector<CommandRecord> instance_commands() {
    return {
        {"instance.create", "Create instance",
         "{component (component or set: its default variant), x?, y?, parent?}", instance_create, true},
        {"instance.place", "Place instance",
         "{component, x, y (page point: the instance is centred there, inside the frame under it; auto "
         "layout "
         "frames insert by position)}",
         instance_place, true},
        {"instance.swap", "Swap instance", "{ids?, component}", instance_swap, true},
        {"instance.swapAt", "Swap instance at point",
         "{component (component or set: its default variant), x, y (page point)}  swaps the instance there "
         "(preferring one showing the same component set; Alt-drop from the Assets panel); only text layers "
         "keep "
         "their overrides (by matching names)",
         instance_swap_at, true},
        {"instance.setProperties", "Set instance properties",
         "{ids?, properties {name: value}} (variant properties switch variants)", instance_set_properties,
         true},
    };
}

}  // namespace brendosta::engine
