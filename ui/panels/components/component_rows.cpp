/*
 * Read-only builders between the document and the component section: one group of functions copies
 * names, values and ids out of a const Document into row structs, and another turns such a row,
 * plus what the user chose, into a Command. No function here edits the document or keeps state
 * between calls, so a row is a snapshot and a command built from it carries the values seen when
 * the row was built. Instance rows combine the main component's definitions with the instance's
 * stored overrides, while definition rows read the component or its set directly. The pickers and
 * menus start from a list of component choices and filter or mark it for one owner, instance or
 * slot.
 */
#include "ui/panels/components/component_rows.h"

#include <algorithm>
#include <set>

#include "engine/components/component_lookups.h"
#include "engine/components/variant_names.h"
#include "model/tree.h"
#include "ui/panels/ui_step.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

using model::Document;
using model::Node;

namespace {

// Upper bound on steps up a parent chain, so that a chain that loops back on itself ends the walk
// instead of hanging the frame.
constexpr int kParentWalk = 10'000;

json::Json id_json(NodeId id) {
    return json::Json(static_cast<std::uint64_t>(id));
}

Command command(std::string id, json::Json params) {
    return Command{std::move(id), std::move(params)};
}

// Null when the id names no node, which happens when a stored reference outlives its layer;
// callers test the result unless an earlier check has already proved the node exists.
const Node* find(const Document& doc, NodeId id) {
    return doc.nodes.find(id);
}

std::string name_or(const Document& doc, NodeId id, std::string_view missing) {
    const Node* n = find(doc, id);
    return n != nullptr ? n->name : std::string(missing);
}

// The walk starts at the layer itself, so a page id gives that same page. A chain that ends
// without meeting a page gives none.
std::optional<NodeId> page_of(const Document& doc, NodeId id) {
    const Node* n = find(doc, id);
    for (int step = 0; n != nullptr && step <= kParentWalk; ++step) {
        if (model::is_kind<model::Page>(n->kind)) return n->id;
        n = n->parent ? find(doc, *n->parent) : nullptr;
    }
    return std::nullopt;
}

// The nearest main component above the layer (not the layer itself).
std::optional<NodeId> enclosing_component(const Document& doc, NodeId id) {
    const Node* n = find(doc, id);
    // Starting from the parent is what keeps a main component from being reported as enclosing
    // itself.
    n = n != nullptr && n->parent ? find(doc, *n->parent) : nullptr;
    for (int step = 0; n != nullptr && step <= kParentWalk; ++step) {
        if (model::is_kind<model::Component>(n->kind)) return n->id;
        n = n->parent ? find(doc, *n->parent) : nullptr;
    }
    return std::nullopt;
}

// An instance that is itself the outermost one does not count as inside; the comparison with id
// rules that case out.
bool inside_instance(const Document& doc, NodeId id) {
    const std::optional<NodeId> outer = engine::outermost_instance(doc, id);
    return outer && *outer != id;
}

std::optional<std::string> bound_variable(const Node& n, std::string_view field) {
    if (auto it = n.bound->find(std::string(field)); it != n.bound->end()) return it->second;
    return std::nullopt;
}

const model::Component* component_kind(const Document& doc, NodeId id) {
    const Node* n = find(doc, id);
    return n != nullptr ? std::get_if<model::Component>(&n->kind) : nullptr;
}

// The mark is part of the label text, so an entry's label is for display and its id must be used
// to identify the component.
std::string marked_label(std::string_view name, bool marked) {
    return marked ? "\u2713 " + std::string(name) : std::string(name);
}

}  // namespace

// A set and the variants below it are separate entries, because the walk visits all descendants of
// a page. Entries of one page stay together, which swap_list relies on for its headings.
std::vector<ComponentChoice> component_choices(const Document& doc) {
    std::vector<ComponentChoice> out;
    for (NodeId page : doc.pages)
        for (NodeId id : model::node_and_descendants(doc, page)) {
            const Node* n = find(doc, id);
            if (n != nullptr &&
                (model::is_kind<model::Component>(n->kind) || model::is_kind<model::ComponentSet>(n->kind)))
                out.push_back({id, n->name});
        }
    return out;
}

// The cast works because PropKind lists its enumerators in the order of PropDef's alternatives.
// Adding or moving one without the other would give rows the wrong kind.
PropKind prop_kind(const model::PropDef& def) {
    return static_cast<PropKind>(def.index());
}

std::optional<NodeId> swap_value_component(const json::Json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    // Covers non-negative values held as signed integers. A value of -1 fails this test and the
    // string test below, and so ends as none.
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
        return static_cast<NodeId>(value.get<std::int64_t>());
    if (value.is_string()) {
        if (auto id = model::parse_node_id(value.get<std::string>())) return *id;
    }
    return std::nullopt;
}

// The key under which a node's bound map holds the variable for a component property: "Size"
// becomes "componentProperties/Size". Both variant rows and property rows look their binding up
// through it.
std::string property_binding_field(std::string_view name) {
    return "componentProperties/" + std::string(name);
}

// Without an instance, or when its main is gone or is not a component, the result has the id
// filled in and no rows, so callers need no separate failure path.
InstanceProperties instance_properties(const Document& doc, NodeId instance) {
    InstanceProperties out;
    out.instance = instance;
    const Node* n = find(doc, instance);
    const auto* inst = n != nullptr ? std::get_if<model::Instance>(&n->kind) : nullptr;
    if (inst == nullptr) return out;
    const Node* main = find(doc, inst->component);
    const auto* comp = main != nullptr ? std::get_if<model::Component>(&main->kind) : nullptr;
    if (comp == nullptr) return out;

    // Variant rows exist only for a main inside a set. The names and choices come from the set,
    // but the current value is parsed from the main component's own name, not from the instance's
    // stored properties.
    if (auto set = engine::containing_component_set(doc, inst->component)) {
        const engine::VariantNameValues current = engine::variant_values_of_name(main->name);
        for (auto& [name, values] : engine::variant_properties_of_set(doc, *set)) {
            InstanceVariantRow row{name, values, {}, bound_variable(*n, property_binding_field(name))};
            if (auto it = current.find(name); it != current.end()) row.current = it->second;
            out.variants.push_back(std::move(row));
        }
    }
    // Fetched once before the loop, since each slot property below searches the same list.
    const std::vector<std::pair<NodeId, std::string>> slots = engine::slot_frames_in(doc, instance);
    for (const auto& [name, def] : comp->props) {
        InstancePropertyRow row;
        row.name = name;
        row.kind = prop_kind(def);
        // Variant properties already have their rows in out.variants; listing them here too would
        // show them twice.
        if (row.kind == PropKind::variant) continue;
        auto stored = inst->props.find(name);
        // A value stored on the instance overrides the definition's default. The loop runs over
        // the definitions, so a stored value whose property no longer exists produces no row.
        row.value = stored != inst->props.end() ? stored->second.get() : engine::property_default_value(def);
        switch (row.kind) {
            case PropKind::boolean:
                // The type is tested before the value is read, so a stored value of another type
                // shows as unchecked. The text case below likewise falls back to an empty string.
                row.checked = row.value.is_boolean() && row.value.get<bool>();
                break;
            case PropKind::text:
                row.text = row.value.is_string() ? row.value.get<std::string>() : "";
                break;
            case PropKind::instance_swap: {
                const std::optional<NodeId> id = swap_value_component(row.value);
                // The component is set only when its layer exists, so the name lookup on the next
                // line cannot meet null. A value pointing at a deleted layer shows "None", though
                // row.value still holds the original.
                if (id && find(doc, *id) != nullptr) row.component = id;
                row.swap_label = row.component ? find(doc, *row.component)->name : std::string(tr("None"));
                for (NodeId p : std::get<model::PropInstanceSwap>(def).preferred)
                    if (find(doc, p) != nullptr) row.preferred.push_back(p);
                break;
            }
            case PropKind::slot:
                for (const auto& [frame, prop] : slots)
                    if (prop == name) {
                        row.slot_frame = frame;
                        break;
                    }
                break;
            case PropKind::variant:
                break;
        }
        // Swap and slot rows leave bound_variable empty even if the node has a binding under their
        // name.
        if (row.kind == PropKind::boolean || row.kind == PropKind::text)
            row.bound_variable = bound_variable(*n, property_binding_field(name));
        out.rows.push_back(std::move(row));
    }
    return out;
}

Command set_instance_property(NodeId instance, std::string_view name, json::Json value) {
    json::Json props = json::Json::object();
    props[std::string(name)] = std::move(value);
    const NodeId ids[] = {instance};
    return command("instance.setProperties", {{"ids", ids_json(ids)}, {"properties", std::move(props)}});
}

std::optional<Command> commit_instance_text(const InstancePropertyRow& row, NodeId instance,
                                            std::string_view committed) {
    // row.text is the shown text, which is empty for a stored value that is not a string.
    // Committing an empty text on such a row therefore sends nothing.
    if (committed == row.text) return std::nullopt;
    return set_instance_property(instance, row.name, json::Json(std::string(committed)));
}

std::optional<InstanceSection> instance_section(const Document& doc, NodeId layer) {
    const Node* n = find(doc, layer);
    const auto* inst = n != nullptr ? std::get_if<model::Instance>(&n->kind) : nullptr;
    if (inst == nullptr) return std::nullopt;
    InstanceSection s;
    s.instance = layer;
    s.main = inst->component;
    const Node* main = find(doc, inst->component);
    s.main_missing = main == nullptr;
    // The order of the branches below matters: missing main first, then set, then the main's own
    // name. The last branch dereferences main, which is valid only because the first has handled
    // null.
    if (main != nullptr) s.set = engine::containing_component_set(doc, inst->component);
    if (s.main_missing) {
        s.shown_name = tr("Main component deleted");
    } else if (s.set) {
        s.shown_name = find(doc, *s.set)->name;
    } else {
        s.shown_name = main->name;
    }
    if (const auto* c = main != nullptr ? std::get_if<model::Component>(&main->kind) : nullptr) {
        s.description = c->description;
        // A variant without its own description shows that of its set.
        if (s.description.empty() && s.set)
            if (const auto* set = std::get_if<model::ComponentSet>(&find(doc, *s.set)->kind))
                s.description = set->description;
    }
    s.nested = inside_instance(doc, layer);
    s.title = s.nested ? tr("Nested instance") : tr("Instance");
    const std::optional<NodeId> enclosing = enclosing_component(doc, layer);
    // Exposure is offered only to an outer instance placed within some main component. An instance
    // lying directly on a page has no enclosing component and gets no toggle.
    s.show_exposure = !s.nested && enclosing.has_value();
    s.exposed = n->exposed;
    s.properties = instance_properties(doc, layer);
    // A nested instance does not list further instances below it; the rows of exposed ones are
    // gathered on the outer instance, each with its own id so that edits go to the right layer.
    if (!s.nested)
        for (NodeId nested : engine::exposed_instances(doc, layer))
            if (const Node* e = find(doc, nested))
                s.exposed_nested.push_back({nested, e->name, instance_properties(doc, nested)});
    return s;
}

// Leaves 32 of the row for what stands beside the field, with a floor of 80: a remaining width of
// 200 gives 168, and 100 gives 80 rather than 68.
float main_component_field_width(float remaining) {
    return std::max(80.0f, remaining - 32);
}
float swap_popup_width(float field_width) {
    return std::max(field_width, 200.0f);
}

// Both commands carry the instance's id rather than the main's, so the request can still be formed
// when the main component no longer exists.
Command main_component_button_command(const InstanceSection& s) {
    return command(s.main_missing ? "component.restoreMain" : "component.goToMain",
                   {{"id", id_json(s.instance)}});
}

// Sends the opposite of the state captured in the section, so an outdated section would send an
// outdated value.
Command expose_instance_command(const InstanceSection& s) {
    return command("component.exposeInstance", {{"id", id_json(s.instance)}, {"exposed", !s.exposed}});
}

// ---- Definitions

std::optional<DefinitionsModel> property_definitions(const Document& doc, NodeId layer) {
    const Node* n = find(doc, layer);
    if (n == nullptr) return std::nullopt;
    DefinitionsModel out;
    // Two ids are tracked: owner is what the commands address, and holder is the component whose
    // definitions are read. They are the same for a component outside any set.
    NodeId holder = layer;
    if (model::is_kind<model::ComponentSet>(n->kind)) {
        out.owner = layer;
        out.is_set = true;
        // A set has no property map read here, so its first component child stands for all
        // variants. The 0 means that none has been found yet.
        holder = 0;
        for (NodeId child : n->children)
            if (component_kind(doc, child) != nullptr) {
                holder = child;
                break;
            }
    } else if (model::is_kind<model::Component>(n->kind)) {
        out.owner = layer;
        // Selecting a variant gives the same model as selecting its set: the owner moves up to the
        // set, and the definitions come from the first variant, which need not be the selected
        // one.
        if (auto set = engine::containing_component_set(doc, layer)) {
            out.owner = *set;
            out.is_set = true;
            holder = 0;
            for (NodeId child : find(doc, *set)->children)
                if (component_kind(doc, child) != nullptr) {
                    holder = child;
                    break;
                }
        }
    } else {
        return std::nullopt;
    }
    if (out.is_set)
        for (auto& [name, values] : engine::variant_properties_of_set(doc, out.owner))
            out.variants.push_back({name, values});
    if (const model::Component* c = component_kind(doc, holder))
        for (const auto& [name, def] : c->props) {  // the map keeps byte order
            DefinitionRow row;
            row.name = name;
            row.kind = prop_kind(def);
            // Variant properties are listed from the set above, with their values, so they are
            // left out of these rows.
            if (row.kind == PropKind::variant) continue;
            if (const auto* b = std::get_if<model::PropBoolean>(&def)) row.checked = b->default_;
            if (const auto* t = std::get_if<model::PropText>(&def)) row.text = t->default_;
            if (const auto* sw = std::get_if<model::PropInstanceSwap>(&def)) {
                // The default id is kept even when its component is gone, with only the label
                // telling so. The preferred ids are likewise copied unfiltered, unlike those in an
                // instance row.
                row.swap_default = sw->default_;
                row.swap_label = name_or(doc, sw->default_, tr("Missing"));
                row.preferred = sw->preferred;
            }
            if (const auto* sl = std::get_if<model::PropSlot>(&def)) row.preferred = sl->preferred;
            out.rows.push_back(std::move(row));
        }
    return out;
}

std::vector<std::vector<std::string>> variant_value_rows(const std::vector<std::string>& values) {
    std::vector<std::vector<std::string>> rows;
    // Seven values give rows of 3, 3 and 1; the min stops the last slice at the end of the list.
    // An empty list gives no rows.
    for (std::size_t i = 0; i < values.size(); i += 3)
        rows.emplace_back(values.begin() + static_cast<std::ptrdiff_t>(i),
                          values.begin() + static_cast<std::ptrdiff_t>(std::min(values.size(), i + 3)));
    return rows;
}

std::string next_variant_value(const std::vector<std::string>& values) {
    // The views point into values, which outlives this set.
    const std::set<std::string_view> taken(values.begin(), values.end());
    // Starting above the count usually hits a free name at once. For "Default" and "Value 3" the
    // count is 2, so "Value 3" is tried and found taken, and "Value 4" is returned. The search
    // ends because the list is finite.
    for (std::size_t n = values.size() + 1;; ++n) {
        std::string name = "Value " + std::to_string(n);
        if (taken.count(name) == 0) return name;
    }
}

// Meant for boolean rows: checked is filled only for that kind and stays false for the others.
Command flip_default_command(NodeId owner, const DefinitionRow& row) {
    return command("component.editProperty",
                   {{"id", id_json(owner)}, {"name", row.name}, {"default", json::Json(!row.checked)}});
}

std::optional<Command> text_default_command(NodeId owner, const DefinitionRow& row,
                                            std::string_view committed) {
    if (committed == row.text) return std::nullopt;
    return command("component.editProperty",
                   {{"id", id_json(owner)}, {"name", row.name}, {"default", std::string(committed)}});
}

Command swap_default_command(NodeId owner, std::string_view name, NodeId component) {
    return command("component.editProperty",
                   {{"id", id_json(owner)}, {"name", std::string(name)}, {"default", id_json(component)}});
}

Command rename_property_command(NodeId owner, std::string_view name, std::string_view new_name) {
    return command("component.editProperty",
                   {{"id", id_json(owner)}, {"name", std::string(name)}, {"newName", std::string(new_name)}});
}

Command delete_property_command(NodeId owner, std::string_view name) {
    return command("component.deleteProperty", {{"id", id_json(owner)}, {"name", std::string(name)}});
}

// The old value is sent along with the property name, since the pair is what identifies the value
// being renamed.
std::optional<Command> rename_variant_value_command(NodeId owner, std::string_view property,
                                                    std::string_view value, std::string_view committed) {
    if (committed == value) return std::nullopt;
    return command("component.editProperty", {{"id", id_json(owner)},
                                              {"name", std::string(property)},
                                              {"value", std::string(value)},
                                              {"newValue", std::string(committed)}});
}

// Names the property and a fresh value for the new variant, whereas add_variant_command sends just
// the owner and states neither.
Command add_variant_value_command(NodeId owner, const VariantPropertyRows& property) {
    return command("component.addVariant", {{"id", id_json(owner)},
                                            {"property", property.name},
                                            {"value", next_variant_value(property.values)}});
}

Command add_variant_command(NodeId owner) {
    return command("component.addVariant", {{"id", id_json(owner)}});
}

std::string preferred_components_label(std::size_t n) {
    // Zero has its own wording, so the plural form is chosen only for counts of one or more.
    if (n == 0) return std::string(tr("No preferred components"));
    return tr_plural("{n} preferred component", "{n} preferred components", n);
}

// ---- Slot and binding rows

std::optional<BindingSection> binding_section(const Document& doc, NodeId layer) {
    const Node* n = find(doc, layer);
    if (n == nullptr || model::is_kind<model::Component>(n->kind) ||
        model::is_kind<model::ComponentSet>(n->kind))
        return std::nullopt;
    // Tested before the enclosing component is sought, because a layer inside an instance may well
    // have a main component further up and would otherwise get rows.
    if (inside_instance(doc, layer)) return std::nullopt;
    const std::optional<NodeId> component = enclosing_component(doc, layer);
    if (!component) return std::nullopt;
    BindingSection out{layer, *component, {}};
    struct Field {
        std::string_view field, label, type;
        bool offered;
    };
    // The type strings are compared with kPropDefNames below, so they must be spelled exactly as
    // there; a mismatch would leave the row without candidates. A text layer is offered visible
    // and characters, a frame visible and slot, an instance visible and mainComponent, and other
    // layers just visible.
    const Field fields[] = {
        {"visible", "Visibility", "boolean", true},
        {"characters", "Text", "text", model::is_kind<model::Text>(n->kind)},
        {"slot", "Slot", "slot", model::is_kind<model::Frame>(n->kind)},
        {"mainComponent", "Instance", "instanceSwap", model::is_kind<model::Instance>(n->kind)},
    };
    const model::Component* c = component_kind(doc, *component);
    for (const Field& f : fields) {
        if (!f.offered) continue;
        BindingRow row{std::string(f.field), std::string(tr(f.label)), std::string(f.type), std::nullopt, {}};
        // The bound name is shown as stored, whether or not the component still defines a property
        // of that name.
        if (auto it = n->prop_refs->find(row.field); it != n->prop_refs->end()) row.bound = it->second;
        // Candidates are the component's own properties whose type name equals the field's, taken
        // in map order.
        if (c != nullptr)
            for (const auto& [name, def] : c->props)
                if (model::kPropDefNames[def.index()] == f.type) row.candidates.push_back(name);
        out.rows.push_back(std::move(row));
    }
    return out;
}

// ---- Pickers

std::vector<PickerEntry> swap_list(std::span<const ComponentChoice> choices, const Document& doc,
                                   std::optional<NodeId> set, NodeId main) {
    std::vector<PickerEntry> out;
    bool any_heading = false;
    // A heading goes on the first entry of each run from one page: entries from pages A, A, B get
    // "A", none, "B". The choices must therefore come grouped by page, or a page's heading would
    // repeat. An entry without a page gets an empty heading after a paged one, and none at the
    // start of the list.
    std::optional<NodeId> last_page;
    for (const ComponentChoice& c : choices) {
        PickerEntry e;
        e.id = c.id;
        const std::optional<NodeId> page = page_of(doc, c.id);
        if (page != last_page && (page || any_heading)) {
            e.heading = page ? find(doc, *page)->name : std::string();
            any_heading = true;
        }
        last_page = page;
        // Both the current main and its set are marked, so swap_choice returns no command for
        // either.
        e.marked = c.id == main || (set && c.id == *set);
        e.label = marked_label(c.name, e.marked);
        out.push_back(std::move(e));
    }
    return out;
}

std::optional<Command> swap_choice(const PickerEntry& entry, NodeId instance) {
    if (entry.marked) return std::nullopt;
    const NodeId ids[] = {instance};
    return command("instance.swap", {{"ids", ids_json(ids)}, {"component", id_json(entry.id)}});
}

std::vector<PickerEntry> preferred_list(std::span<const ComponentChoice> choices, NodeId owner,
                                        std::optional<NodeId> leave_out, std::span<const NodeId> preferred) {
    std::vector<PickerEntry> out;
    for (const ComponentChoice& c : choices) {
        // The owner cannot be preferred for its own property, and leave_out drops one more id when
        // given. Marked entries keep their place in the order of choices instead of moving to the
        // top.
        if (c.id == owner || (leave_out && c.id == *leave_out)) continue;
        const bool marked = std::find(preferred.begin(), preferred.end(), c.id) != preferred.end();
        out.push_back({std::nullopt, c.id, marked_label(c.name, marked), marked});
    }
    return out;
}

Command toggle_preferred(NodeId owner, std::string_view name, std::span<const NodeId> preferred,
                         NodeId choice) {
    // The command replaces the whole list, so it is rebuilt in full. From 4, 7, choosing 7 sends
    // 4, and choosing 9 sends 4, 7, 9. Removal drops repeated copies of the choice as well.
    std::vector<NodeId> next;
    const bool had = std::find(preferred.begin(), preferred.end(), choice) != preferred.end();
    for (NodeId id : preferred)
        if (id != choice) next.push_back(id);
    if (!had) next.push_back(choice);
    return command("component.editProperty",
                   {{"id", id_json(owner)}, {"name", std::string(name)}, {"preferred", ids_json(next)}});
}

std::vector<PickerEntry> slot_insert_list(std::span<const ComponentChoice> candidates, const Document& doc,
                                          NodeId slot) {
    // Holds the slot and its ancestors. Inserting a component that encloses the slot would make
    // that component contain an instance of itself.
    std::set<NodeId> above;
    const Node* n = find(doc, slot);
    for (int step = 0; n != nullptr && step <= kParentWalk; ++step) {
        above.insert(n->id);
        n = n->parent ? find(doc, *n->parent) : nullptr;
    }
    std::vector<PickerEntry> out;
    for (const ComponentChoice& c : candidates)
        if (above.count(c.id) == 0) out.push_back({std::nullopt, c.id, c.name, false});
    return out;
}

Command slot_insert_command(NodeId slot, NodeId component) {
    return command("instance.slotInsert", {{"id", id_json(slot)}, {"component", id_json(component)}});
}

// ---- Property menus

std::vector<MenuChoice> add_property_menu(NodeId component, std::string_view proposed_name,
                                          std::span<const NodeId> components,
                                          std::optional<NodeId> pass_over) {
    // A swap property needs a component as its default, so the first one that is neither this
    // component nor the one to pass over is taken, in the order given.
    std::optional<NodeId> swap_default;
    for (NodeId id : components)
        if (id != component && (!pass_over || id != *pass_over)) {
            swap_default = id;
            break;
        }
    const auto add = [&](std::string_view type, json::Json def) {
        return command("component.addProperty", {{"id", id_json(component)},
                                                 {"name", std::string(proposed_name)},
                                                 {"type", std::string(type)},
                                                 {"default", std::move(def)}});
    };
    std::vector<MenuChoice> out;
    out.push_back({std::string(tr("Variant")), add("variant", json::Json("Default"))});
    out.push_back({std::string(tr("Boolean")), add("boolean", json::Json(true))});
    out.push_back({std::string(tr("Text")), add("text", json::Json("Text"))});
    // With no eligible component the entry still appears, but without a command, so the menu keeps
    // its four entries and the label tells why this one cannot be chosen.
    if (swap_default)
        out.push_back({std::string(tr("Instance swap")), add("instanceSwap", id_json(*swap_default))});
    else
        out.push_back({std::string(tr("Instance swap (no other component)")), std::nullopt});
    return out;
}

SlotMenu slot_menu(const Document& doc, NodeId slot, std::span<const NodeId> preferred,
                   std::span<const ComponentChoice> all_components, bool has_content) {
    SlotMenu m;
    // Preferred ids whose layer is gone are dropped, so the section can end up empty even when the
    // property lists some.
    for (NodeId id : preferred)
        if (const Node* n = find(doc, id)) m.preferred.push_back({n->name, slot_insert_command(slot, id)});
    // The list passes through slot_insert_list, which removes the slot's ancestors before commands
    // are made.
    for (const PickerEntry& e : slot_insert_list(all_components, doc, slot))
        m.all.push_back({e.label, slot_insert_command(slot, e.id)});
    const NodeId ids[] = {slot};
    m.select = command("select.set", {{"ids", ids_json(ids)}});
    if (has_content) m.reset = command("instance.resetSlot", {{"id", id_json(slot)}});
    return m;
}

}  // namespace brendosta::ui
