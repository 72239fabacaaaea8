/*
 * Turns layers into main components and builds or extends component sets. A handler finds its
 * layers from the parameters or the selection, edits them by id in the session's document, selects
 * what it made and returns the new id or ids as JSON. Creating several components repeats the
 * single creation layer by layer. Combining and adding variants both work on names such as
 * `Size=L, State=Hover`: a variant's property values are kept in its name, so the name is data
 * here and not just a label.
 */
#include "engine/cmd/component/create_commands.h"

#include <set>

#include <fmt/format.h>

#include "base/text_search.h"
#include "base/unicode.h"
#include "engine/components/component_lookups.h"
#include "engine/components/component_sets.h"
#include "engine/components/variant_names.h"
#include "engine/dispatcher.h"
#include "engine/layers/layer_lists.h"
#include "engine/layers/layer_queries.h"
#include "engine/params/command_errors.h"
#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "engine/registry.h"
#include "engine/session.h"
#include "geom/affine.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr double kVariantGap = 20;
// Ends the search for a free `Variant{n}` name.
constexpr int kMaxVariantCounter = 10001;

std::optional<NodeId> id_in_result(const json::Json& result) {
    if (!result.is_object()) return std::nullopt;
    auto it = result.find("id");
    if (it == result.end()) return std::nullopt;
    return value_as_node_id(*it);
}

// A lone frame or group is converted in place and keeps its id; anything else goes through the
// registered object.frameSelection command, and the frame it returns is converted. Layers inside
// instances are refused before the first change.
CommandResult component_create(Session& s, const json::Json& params) {
    constexpr std::string_view command = "component.create";
    auto ids = target_ids_param(command, s, params);
    if (!ids) return fail(ids.error());
    auto docp = document_mut(s);
    if (!docp) return fail(docp.error());
    for (NodeId id : *ids)
        if (enclosing_instance(**docp, id))
            return unavailable(command, "layers inside an instance can't become components");
    const std::vector<NodeId> list = sort_by_document_order(**docp, topmost_layers(**docp, *ids));

    NodeId target = 0;
    const model::Node* only = list.size() == 1 ? (*docp)->nodes.find(list.front()) : nullptr;
    if (only && (model::is_kind<model::Frame>(only->kind) || model::is_kind<model::Group>(only->kind))) {
        target = only->id;
    } else {
        std::optional<std::string> remembered;
        // Copied before the wrap, since `only` points into a document that the other command is
        // about to change.
        if (only && !only->name.empty()) remembered = only->name;
        const CommandRecord* wrap = find_command(s, "object.frameSelection");
        if (wrap == nullptr || wrap->handler == nullptr) return fail(Message{"frame selection unavailable"});
        json::Json ids_json = json::Json::array();
        for (NodeId id : list)
            ids_json.push_back(id);
        auto wrapped = wrap->handler(s, json::Json{{"ids", ids_json}});
        if (!wrapped) return fail(wrapped.error());
        auto frame = id_in_result(*wrapped);
        if (!frame) return fail(wrap_failed_message());
        // The handler worked on the session itself, so the mutable document is fetched again
        // before the new frame is looked up.
        docp = document_mut(s);
        if (!docp) return fail(docp.error());
        model::Node* f = model::node_mut(**docp, *frame);
        if (!f) return fail(NoSuchNode{*frame});
        // The wrapper gets no background of its own. A single wrapped layer lends it its name: a
        // shape `Star` gives a component `Star`.
        f->fills.clear();
        if (remembered) f->name = std::move(*remembered);
        target = *frame;
    }

    model::Node* n = model::node_mut(**docp, target);
    if (!n) return fail(NoSuchNode{target});
    // Read before the kind is overwritten; afterwards a former group can't be told from a former
    // frame.
    const bool was_group = model::is_kind<model::Group>(n->kind);
    n->kind = model::Component{};
    if (was_group) {
        n->fills.clear();
        n->clip = false;
        n->blend = model::BlendMode::passThrough;
    }
    set_selection(s, {target});
    return json::Json{{"id", target}};
}

// Passes component_create one id at a time, so layers are never wrapped together. The first layer
// that fails ends the command.
CommandResult component_create_multiple(Session& s, const json::Json& params) {
    constexpr std::string_view command = "component.createMultiple";
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    json::Json out = json::Json::array();
    std::vector<NodeId> made;
    auto ids = target_ids_param(command, s, params);
    // Having nothing to work on is a success with an empty list: Unavailable is passed over only
    // when neither the parameters nor the selection name a layer.
    if (!ids && !(ids.error().is<Unavailable>() && ids_or_selection(s, params).empty()))
        return fail(ids.error());
    if (ids) {
        for (NodeId id : *ids) {
            json::Json one = json::Json::array();
            one.push_back(id);
            auto r = component_create(s, json::Json{{"ids", one}});
            if (!r) return fail(r.error());
            json::Json value = r->is_object() && r->contains("id") ? (*r)["id"] : json::Json();
            if (auto made_id = value_as_node_id(value)) made.push_back(*made_id);
            out.push_back(std::move(value));
        }
    }
    // Each component_create call selected just its own component, so the whole list is selected at
    // the end.
    set_selection(s, made);
    return json::Json{{"ids", out}};
}

CommandResult component_combine_variants(Session& s, const json::Json& params) {
    constexpr std::string_view command = "component.combineVariants";
    auto ids = target_ids_param(command, s, params);
    if (!ids) return fail(ids.error());
    auto docp = document_mut(s);
    if (!docp) return fail(docp.error());
    model::Document& doc = **docp;
    for (NodeId id : *ids) {
        const model::Node* n = doc.nodes.find(id);
        if (!n || !model::is_kind<model::Component>(n->kind))
            return invalid_params(command, "select components only");
    }
    const std::vector<NodeId> list = sort_by_document_order(doc, *ids);
    auto set = build_component_set(doc, list);
    if (!set) return fail(set.error());
    for (std::size_t k = 0; k < list.size(); ++k) {
        model::Node* n = model::node_mut(doc, list[k]);
        if (!n) return fail(NoSuchNode{list[k]});
        if (base::contains_equals_sign(n->name)) continue;
        // The number is the position in document order, counting layers that keep their name:
        // `Button`, `Size=L`, `Icon` become `Property 1=Default`, `Size=L`, `Property 1=Variant3`.
        n->name = k == 0 ? std::string("Property 1=Default") : fmt::format("Property 1=Variant{}", k + 1);
    }
    set_selection(s, {*set});
    return json::Json{{"id", *set}};
}

// Copies one variant under a new combination of values. Only the first id counts: a variant is its
// own source, a set offers its last child. The new values are settled before the copy is made, so
// a refusal adds no layer.
CommandResult component_add_variant(Session& s, const json::Json& params) {
    constexpr std::string_view command = "component.addVariant";
    auto ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(command, "select a component set or variant");
    auto docp = document_mut(s);
    if (!docp) return fail(docp.error());
    model::Document& doc = **docp;
    const model::Node* layer = doc.nodes.find(ids.front());
    if (!layer) return fail(NoSuchNode{ids.front()});

    NodeId set = 0, source = 0;
    if (model::is_kind<model::Component>(layer->kind)) {
        const model::Node* parent = layer->parent ? doc.nodes.find(*layer->parent) : nullptr;
        if (!parent || !model::is_kind<model::ComponentSet>(parent->kind))
            return invalid_params(command, "the component isn't a variant (combine as variants first)");
        set = parent->id;
        source = layer->id;
    } else if (model::is_kind<model::ComponentSet>(layer->kind)) {
        if (layer->children.empty()) return invalid_params(command, "the component set is empty");
        set = layer->id;
        source = layer->children.back();
    } else {
        return invalid_params(command, "select a component set or variant");
    }

    const std::vector<std::string> order = variant_property_order(doc, set);
    const model::Node* src = doc.nodes.find(source);
    if (!src) return fail(NoSuchNode{source});
    const VariantNameValues source_values = variant_values_of_name(src->name);
    // Kept as value maps, so `A=1, B=2` and `B=2, A=1` count as the same variant. The source is
    // among them, so asking for its own values is refused as a duplicate.
    std::set<VariantNameValues> existing;
    for (NodeId c : doc.nodes.find(set)->children)
        if (const model::Node* child = doc.nodes.find(c))
            existing.insert(variant_values_of_name(child->name));

    auto property = text_param(params, "property");
    auto value = text_param(params, "value");
    VariantNameValues wanted = source_values;
    if (property && value) {
        const std::string p(base::trim_white_space(*property));
        const std::string v(base::trim_white_space(*value));
        if (std::find(order.begin(), order.end(), p) == order.end())
            return invalid_params(command, fmt::format("unknown variant property `{}`", p));
        if (v.empty() || base::contains_variant_separator(v))
            return invalid_params(command, "`value` must be non-empty without ',' or '='");
        // The other properties keep the source's values: from `Size=S, State=Hover`, setting Size
        // to L asks for `Size=L, State=Hover`.
        wanted[p] = v;
        if (existing.contains(wanted)) return invalid_params(command, "that variant already exists");
    } else if (property) {
        return invalid_params(command, "`value` is required with `property`");
    } else {
        // Without `property` a given `value` is ignored and the first property gets a numbered
        // one. With two distinct variants the search starts at Variant3 and goes on to Variant4 if
        // that combination is taken.
        const std::string p = order.empty() ? std::string("Property 1") : order.front();
        for (std::size_t n = existing.size() + 1;; ++n) {
            wanted[p] = fmt::format("Variant{}", n);
            if (!existing.contains(wanted) || n >= static_cast<std::size_t>(kMaxVariantCounter)) break;
        }
    }

    double bottom = 0;
    bool any = false;
    for (NodeId c : doc.nodes.find(set)->children) {
        const model::Node* child = doc.nodes.find(c);
        if (!child) continue;
        const geom::Rect b =
            geom::transform_rect_bounds(geom::Rect{0, 0, child->width, child->height}, child->transform);
        // The first child sets the value whatever it is, so variants that all end above 0 aren't
        // measured from 0.
        if (!any || b.y1 > bottom) bottom = b.y1;
        any = true;
    }
    auto copy = model::copy_subtree_into(doc, source, set);
    if (!copy) return fail(engine_error_from_doc(copy.error()));
    model::Node* n = model::node_mut(doc, *copy);
    n->name = variant_name_from_values(wanted, order);
    // Measured before the copy existed, so the copy doesn't count itself: variants ending at 60
    // and 120 put it at 140.
    n->transform.f = bottom + kVariantGap;
    // Has to follow the move, since the set must take in the copy at its final place.
    grow_set_to_fit(doc, set);
    set_selection(s, {*copy});
    return json::Json{{"id", *copy}};
}

}  // namespace

// The handlers sit in an unnamed namespace, so other sources reach them through these records.
std::vector<CommandRecord> component_creation_commands() {
    return {
        {"component.create", "Create component",
         "{ids?}  (one frame/group becomes a component; several layers are wrapped in one)", component_create,
         true},
        {"component.createMultiple", "Create multiple components", "{ids?}", component_create_multiple, true},
        {"component.combineVariants", "Combine as variants", "{ids? (components)}",
         component_combine_variants, true},
        {"component.addVariant", "Add variant",
         "{id? (component set or variant), property?, value?, ids? (in place of id)}  (duplicates the "
         "variant; `property`=`value` "
         "names "
         "the new one)",
         component_add_variant, true},
    };
}

}  // namespace brendosta::engine
