/*
 * Turns frames of a main component into slots and back, and fills or resets those slots inside
 * instances. Making and removing a slot builds a parameter object and hands it to the shared code
 * for adding and deleting component properties, because a slot is a component property bound to a
 * frame. The two instance commands first agree on one slot frame through resolve_instance_slot,
 * then change that frame alone.
 */
#include "engine/cmd/component/slot_commands.h"

#include <fmt/format.h>

#include "engine/cmd/component/property_commands.h"
#include "engine/components/component_lookups.h"
#include "engine/components/component_properties.h"
#include "engine/components/instance_links.h"
#include "engine/components/property_edits.h"
#include "engine/instance_rules.h"
#include "engine/layers/layer_queries.h"
#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// The slot frame of an instance the command means: the slot of that name below the layer, else the
// layer itself.
EngineResult<NodeId> resolve_instance_slot(std::string_view command, const model::Document& doc, NodeId layer,
                                           const std::optional<std::string>& slot) {
    NodeId candidate = layer;
    if (slot) {
        // A given name that matches nothing is an error and doesn't fall back to the layer. When
        // several frames share the name, the first one is used.
        std::optional<NodeId> found;
        for (const auto& [id, name] : slot_frames_in(doc, layer))
            if (name == *slot) {
                found = id;
                break;
            }
        if (!found) return invalid_params(command, fmt::format("no slot named `{}`", *slot));
        candidate = *found;
    }
    // Applies to both ways of finding the frame: it must have a slot property and lie in an
    // instance. The second test keeps a main component's own slot frame out, since that has a slot
    // property too.
    if (!slot_property_of(doc, candidate) || !enclosing_instance_or_self(doc, candidate))
        return invalid_params(
            command, "not a slot of an instance (a main component's slot takes layers like any frame)");
    return candidate;
}

// Checks that the frame may become a slot, then leaves the change itself to
// add_component_property.
CommandResult component_make_slot(Session& s, const json::Json& params) {
    constexpr std::string_view command = "component.makeSlot";
    auto ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(command, "select a frame inside a main component");
    auto docp = document_mut(s);
    if (!docp) return fail(docp.error());
    const model::Document& doc = **docp;
    const NodeId id = ids.front();
    const model::Node* frame = doc.nodes.find(id);
    if (!frame) return fail(NoSuchNode{id});
    // The component itself is ruled out by comparing ids, as enclosing_component_or_self returns
    // the layer when it is a component.
    auto component = enclosing_component_or_self(doc, id);
    if (!model::is_kind<model::Frame>(frame->kind) || !component || *component == id ||
        enclosing_instance_or_self(doc, id))
        return invalid_params(
            command, "only a frame inside a main component (not inside an instance) can become a slot");
    if (slot_property_of(doc, id))
        return unavailable(command, fmt::format("\"{}\" is already a slot", frame->name));
    if (!property_holder_of(doc, id)) return invalid_params(command, "the frame isn't inside a component");
    // Without a name parameter, one is derived from the frame's name with the component at hand.
    std::string name;
    if (auto given = text_param(params, "name"))
        name = *given;
    else
        name = slot_property_name(doc, frame->name, *component);
    const json::Json* preferred = param_value(params, "preferred");
    // The frame appears twice: id leads to the component or set that gets the property, and layer
    // is the frame bound to it. A missing preferred is sent as null.
    json::Json body{{"id", id},
                    {"layer", id},
                    {"name", name},
                    {"type", "slot"},
                    {"preferred", preferred ? *preferred : json::Json()}};
    // The command name is passed along so that errors speak of component.makeSlot and not of
    // component.addProperty.
    return add_component_property(command, s, body);
}

CommandResult component_remove_slot(Session& s, const json::Json& params) {
    constexpr std::string_view command = "component.removeSlot";
    auto ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(command, "select a slot frame of a main component");
    auto docp = document_mut(s);
    if (!docp) return fail(docp.error());
    const NodeId id = ids.front();
    // Has to come before the slot test, because a slot frame inside an instance has a slot
    // property as well and would pass it.
    if (enclosing_instance_or_self(**docp, id))
        return unavailable(command, "slots are removed on the main component");
    auto slot = slot_property_of(**docp, id);
    if (!slot) return invalid_params(command, "not a slot frame of a main component");
    // Copied before the deletion, since the result still reports it.
    const std::string name = slot->first;
    // The frame's id is enough: component_delete_property finds the holder from it and erases the
    // definition from each carrier that has it.
    auto deleted = component_delete_property(s, json::Json{{"id", id}, {"name", name}});
    if (!deleted) return fail(deleted.error());
    return json::Json{{"id", id}, {"name", name}};
}

CommandResult instance_slot_insert(Session& s, const json::Json& params) {
    constexpr std::string_view command = "instance.slotInsert";
    auto component = required_node_id_param(command, params, "component");
    if (!component) return fail(component.error());
    auto ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(command, "select a slot inside an instance");
    // Stays empty when index is missing or null, which puts the new instance on top.
    std::optional<std::size_t> index;
    if (const json::Json* v = param_value(params, "index"); v && !v->is_null()) {
        if (v->is_number_unsigned())
            index = v->get<std::uint64_t>();
        else if (v->is_number_integer() && v->get<std::int64_t>() >= 0)
            index = static_cast<std::size_t>(v->get<std::int64_t>());
        else
            return invalid_params(command, "`index`: a child index (0 = bottom)");
    }
    auto docp = document_mut(s);
    if (!docp) return fail(docp.error());
    model::Document& doc = **docp;
    auto frame = resolve_instance_slot(command, doc, ids.front(), text_param(params, "slot"));
    if (!frame) return fail(frame.error());
    // Resolved before replace clears anything, so an unsuitable component is refused while the
    // slot still has its content.
    auto main = component_of_layer(doc, *component);
    if (!main) return invalid_params(command, "`component` must be a component or component set");
    if (bool_param(params, "replace").value_or(false)) {
        // Copied because deleting a child changes the frame's own list during the loop.
        const std::vector<NodeId> children = doc.nodes.find(*frame)->children;
        for (NodeId c : children)
            if (auto gone = model::delete_node(doc, c); !gone)
                return fail(engine_error_from_doc(gone.error()));
    }
    // Created after the clearing, so with replace the index counts within the emptied slot. The
    // zeros are the position inside the frame.
    auto made = create_instance(doc, *main, *frame, 0, 0, index);
    if (!made) return fail(made.error());
    // The new instance becomes the selection, so a following command without ids acts on it.
    set_selection(s, {*made});
    return json::Json{{"id", *made}, {"slot", *frame}};
}

CommandResult instance_reset_slot(Session& s, const json::Json& params) {
    constexpr std::string_view command = "instance.resetSlot";
    auto ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(command, "select a slot inside an instance");
    auto docp = document_mut(s);
    if (!docp) return fail(docp.error());
    model::Document& doc = **docp;
    auto frame = resolve_instance_slot(command, doc, ids.front(), text_param(params, "slot"));
    if (!frame) return fail(frame.error());
    // The handler removes the override mark and touches no child layer itself. A slot without the
    // mark is left alone and reported with changed false, which is a success and not an error.
    const bool changed = doc.nodes.find(*frame)->overrides->contains("slot");
    if (changed) model::node_mut(doc, *frame)->overrides->erase("slot");
    return json::Json{{"id", *frame}, {"changed", changed}};
}

}  // namespace

// All four are marked as changing the document, and all of them open it through document_mut.
std::vector<CommandRecord> slot_commands() {
    return {
        {"component.makeSlot", "Make slot",
         "{id? (a frame inside a main component), name? (the slot property's name; the frame's by default), "
         "preferred? [component or set ids], ids? (in place of id)}  (its instances take any content there)",
         component_make_slot, true},
        {"component.removeSlot", "Remove slot",
         "{id? (a slot frame of a main component), ids? (in place of id)}  (instances lose their own content "
         "in it)",
         component_remove_slot, true},
        {"instance.slotInsert", "Insert into slot",
         "{id? (a slot inside an instance, or the instance with `slot`), slot? (slot property name), "
         "component, "
         "index? (child index; on top when omitted), replace? (clear the slot first), ids? (in place of id)}",
         instance_slot_insert, true},
        {"instance.resetSlot", "Reset slot",
         "{id? (a slot inside an instance, or the instance with `slot`), slot?, ids? (in place of id)}  "
         "(back to the main's default "
         "content)",
         instance_reset_slot, true},
    };
}

}  // namespace brendosta::engine
