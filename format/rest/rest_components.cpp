// The finishing pass of an import: once every layer exists, instances are linked to their main
// components, slot layers to their properties, overrides and source links recorded, property names
// shortened, interactions read, and the notes that need the whole import added.

#include <algorithm>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "format/import_note_texts.h"
#include "format/native_archive.h"
#include "format/rest/json_access.h"
#include "format/rest/rest_layers.h"
#include "model/json/library_codec.h"
#include "model/tree.h"

namespace brendosta::format::rest {

using json = brendosta::json::Json;
using model::json::push_import_note;

namespace {

// Caps how much of one outside list is read: the properties of an instance, its override entries,
// and the fields of one entry. Whatever comes after the first 256 is left out without a note.
constexpr std::size_t kMaxListItems = 256;
// Counts the layers looked at, the starting one included, so a walk climbs at most 10000 parents
// and would end even on a parent loop.
constexpr std::size_t kMaxUpWalk = 10001;

// Both places in bind_slots that give up on a slot push this same text, so they add to one counted
// note.
constexpr std::string_view kSlotNote =
    interface_text("slot layers without a matching slot property were imported as frames");

const model::Node* find(const model::Document& doc, model::NodeId id) {
    return doc.nodes.find(id);
}

// True when `top` is the layer or one of its ancestors, within the walk's bound.
bool lies_within(const model::Document& doc, model::NodeId layer, model::NodeId top) {
    // The id is compared before its node is looked up, so a layer lies within itself. An id the
    // document doesn't hold ends the walk with false.
    std::optional<model::NodeId> at = layer;
    for (std::size_t i = 0; at && i < kMaxUpWalk; ++i) {
        if (*at == top) return true;
        const model::Node* n = find(doc, *at);
        if (!n) return false;
        at = n->parent;
    }
    return false;
}

// The strongly connected component of every vertex of the graph, numbered from 0; found without
// recursion (the graph comes from outside data).
std::map<model::NodeId, std::size_t> strong_components(
    const std::map<model::NodeId, std::vector<model::NodeId>>& graph) {
    // Tarjan's algorithm: the order is the number of first visit, and low is the smallest such
    // number found reachable within the current stack. A vertex whose low still equals its order
    // when it is finished closes a component, made of everything above it on the stack. For the
    // edges 1 to 2, 2 to 1 and 2 to 3, vertex 3 gets component 0, and then 1 and 2 share component
    // 1.
    std::map<model::NodeId, std::size_t> component, order, low;
    std::vector<model::NodeId> stack;
    std::set<model::NodeId> on_stack;
    std::size_t next_order = 0, next_component = 0;
    // A vertex that is only the target of an edge has no entry in the graph. It gets this empty
    // list and is still numbered, so the result covers both ends of each edge.
    static const std::vector<model::NodeId> kNone;
    auto edges = [&](model::NodeId v) -> const std::vector<model::NodeId>& {
        auto it = graph.find(v);
        return it == graph.end() ? kNone : it->second;
    };
    // Stands in for a recursive call: the vertex being explored and the index of its next edge, so
    // that work on it resumes where it stopped once a deeper vertex is done.
    struct Frame {
        model::NodeId v;
        std::size_t next = 0;
    };
    for (const auto& [root, unused] : graph) {
        if (order.contains(root)) continue;
        std::vector<Frame> frames{{root}};
        order[root] = low[root] = next_order++;
        stack.push_back(root);
        on_stack.insert(root);
        while (!frames.empty()) {
            Frame& f = frames.back();
            const auto& out = edges(f.v);
            if (f.next < out.size()) {
                // The index moves on before a new frame is pushed, because growing the vector may
                // move its elements and leave the reference to this frame dangling.
                const model::NodeId w = out[f.next++];
                if (!order.contains(w)) {
                    order[w] = low[w] = next_order++;
                    stack.push_back(w);
                    on_stack.insert(w);
                    frames.push_back({w});
                } else if (on_stack.contains(w)) {
                    // Only a vertex still on the stack may lower the number. One that was visited
                    // and has left the stack belongs to a finished component, which has no way
                    // back to this vertex.
                    low[f.v] = std::min(low[f.v], order[w]);
                }
                continue;
            }
            // The vertex is copied out because pop_back ends the frame's life. The line after the
            // pop hands the low number to the parent, as the return from a recursive call would.
            const model::NodeId v = f.v;
            frames.pop_back();
            if (!frames.empty()) low[frames.back().v] = std::min(low[frames.back().v], low[v]);
            if (low[v] != order[v]) continue;
            while (true) {
                const model::NodeId w = stack.back();
                stack.pop_back();
                on_stack.erase(w);
                component[w] = next_component;
                if (w == v) break;
            }
            ++next_component;
        }
    }
    return component;
}

// Runs after the layers exist, since a default is named by its id in the source and has to be
// translated to a document id. It must come before copy_set_definitions, which passes on what is
// written to the set definitions here.
void resolve_swap_defaults(RestImportState& state) {
    for (const auto& swap : state.swap_defaults) {
        const model::NodeId* it = state.ids.find(swap.rest_id);
        const model::Node* target = it ? find(state.doc, *it) : nullptr;
        if (!target || !model::is_kind<model::Component>(target->kind)) {
            push_import_note(
                state.notes,
                std::string(interface_text(
                    "instance swap properties whose default component isn't in the file were skipped")));
            continue;
        }
        model::PropDef def = model::PropInstanceSwap{*it, {}};
        // A component with an entry here is a set, whose definitions wait in this map until they
        // are copied to the variants. Any other id is looked up as a component node, and the
        // definition is dropped without a note if that node is absent or of another kind.
        if (auto set = state.set_props.find(swap.component); set != state.set_props.end()) {
            set->second.insert_or_assign(swap.prop, std::move(def));
            continue;
        }
        model::Node* owner = model::node_mut(state.doc, swap.component);
        if (auto* kind = owner ? std::get_if<model::Component>(&owner->kind) : nullptr)
            kind->props.insert_or_assign(swap.prop, std::move(def));
    }
}

// A component set's definitions reach its variants; a variant's own definition wins.
void copy_set_definitions(RestImportState& state) {
    for (const auto& [set, defs] : state.set_props) {
        const auto owner = model::node_by_id(state.doc, set);
        if (!owner || defs.empty()) continue;
        for (model::NodeId child : owner->children) {
            model::Node* variant = model::node_mut(state.doc, child);
            auto* component = variant ? std::get_if<model::Component>(&variant->kind) : nullptr;
            if (!component) continue;
            // For a name the variant already has, emplace changes nothing; assigning instead would
            // let the set's definition replace the variant's own.
            for (const auto& [name, def] : defs)
                component->props.emplace(name, def);
        }
    }
    state.set_props.clear();
}

// Keeps the property values whose JSON type fits their declared type, under their full names with
// any suffix. Entries of other types, or without a type or value, are passed over without a note.
std::map<std::string, model::PropValue> instance_values(const RestImportState& state,
                                                        const PendingInstance& pending) {
    std::map<std::string, model::PropValue> out;
    const json* props = pending.properties;
    if (!props) return out;
    std::size_t n = 0;
    // The counter also moves for entries that are passed over, so the cap limits the entries read,
    // not the values kept.
    for (auto p = props->begin(); p != props->end() && n < kMaxListItems; ++p, ++n) {
        const std::string* type = text_of(*p, "type");
        const json* value = member(*p, "value");
        if (!type || !value) continue;
        if (*type == "TEXT" && value->is_string()) {
            out.emplace(p.key(), model::PropValue(*value));
        } else if (*type == "BOOLEAN" && (value->is_boolean() || *value == "true" || *value == "false")) {
            // A boolean may arrive as true or as the text "true"; both are stored as a JSON
            // boolean.
            const bool on = value->is_boolean() ? value->get<bool>() : *value == "true";
            out.emplace(p.key(), model::PropValue(json(on)));
        } else if (*type == "INSTANCE_SWAP" && value->is_string()) {
            // The value is the source id of a component. It is stored as the document id of that
            // layer, and the property is left out when the id is unknown or the layer is not a
            // component.
            const model::NodeId* swap = state.ids.find(value->get<std::string>());
            const model::Node* target = swap ? find(state.doc, *swap) : nullptr;
            if (target && model::is_kind<model::Component>(target->kind))
                out.emplace(p.key(), model::PropValue(json(std::uint64_t{*swap})));
        }
    }
    return out;
}

// The instances made, by layer id in ascending order.
using ResolvedInstances = std::vector<std::pair<model::NodeId, const PendingInstance*>>;

// Binary search, so the list must be in ascending order of layer id, which resolve_instances sees
// to before returning. A null result means the layer isn't an instance linked by this pass.
const PendingInstance* resolved_at(const ResolvedInstances& resolved, model::NodeId id) {
    auto it = std::lower_bound(resolved.begin(), resolved.end(), id,
                               [](const auto& entry, model::NodeId key) { return entry.first < key; });
    return it != resolved.end() && it->first == id ? it->second : nullptr;
}

// Instances whose `componentId` names a component outside the instance's own line of ancestors, and
// that would not nest a component inside itself, become instances; the others stay frames. Every layer
// was inserted by this import and is touched already, so the layers are written without recording
// each change; the caller resets the lazy values once.
ResolvedInstances resolve_instances(RestImportState& state) {
    // An instance that passed the first checks and now waits for the nesting graph. The enclosing
    // component is the one at the instance's own frame index, and is empty when that index is
    // negative, meaning that no component lies around it.
    struct Candidate {
        const PendingInstance* pending = nullptr;
        model::NodeId component = 0;
        std::optional<model::NodeId> enclosing;
    };
    // A layer left a frame is no exposed instance, whatever its file said.
    auto stays_frame = [&](const PendingInstance& pending) {
        // The flag is read on the const node first, so that a layer is opened for writing only
        // when it has to change.
        if (const model::Node* n = find(state.doc, pending.layer); n && n->exposed)
            state.doc.nodes.mutate(pending.layer)->exposed = false;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(state.instances.size());
    const auto& frames = state.component_frames;
    for (const PendingInstance& pending : state.instances) {
        // An instance without a component id and one whose id leads to no component in the
        // document are handled alike: both stay frames and count towards the same note.
        const model::NodeId* it = pending.component_id ? state.ids.find(*pending.component_id) : nullptr;
        const model::Node* main = it ? find(state.doc, *it) : nullptr;
        if (!main || !model::is_kind<model::Component>(main->kind)) {
            push_import_note(state.notes,
                             std::string(interface_text(
                                 "instances of components that aren't in the file were imported as frames")));
            stays_frame(pending);
            continue;
        }
        // The main is a component, so it lies around the instance only as one of the components
        // enclosing it.
        Candidate c{&pending, *it, std::nullopt};
        // The first test catches a layer that names itself as its main; the loop then climbs the
        // component frames until a negative parent index. With A at index 0 (parent -1) and B at
        // index 1 (parent 0), an instance inside B that names A checks index 1, then 0, and
        // matches.
        bool inside_main = *it == pending.layer;
        if (pending.enclosing >= 0) c.enclosing = frames[static_cast<std::size_t>(pending.enclosing)].id;
        for (std::int32_t at = pending.enclosing; at >= 0 && !inside_main;
             at = frames[static_cast<std::size_t>(at)].parent)
            inside_main = frames[static_cast<std::size_t>(at)].id == *it;
        if (inside_main) {
            push_import_note(state.notes,
                             std::string(interface_text(
                                 "instances inside their own main component were imported as frames")));
            stays_frame(pending);
            continue;
        }
        candidates.push_back(c);
    }
    // An instance whose main reaches, through the instances inside it, the component enclosing the
    // instance would nest that component inside itself. With the edge enclosing -> main in the graph,
    // that is the two sharing a strongly connected component.
    std::map<model::NodeId, std::vector<model::NodeId>> nesting;
    // If A holds an instance of B and B holds one of A, the edges form a loop and both stay
    // frames. With only the first, A and B get different components and the instance is linked.
    // The graph is complete before any candidate is judged, so the outcome doesn't depend on their
    // order.
    for (const Candidate& c : candidates)
        if (c.enclosing) nesting[*c.enclosing].push_back(c.component);
    const auto components = strong_components(nesting);
    ResolvedInstances resolved;
    resolved.reserve(candidates.size());
    for (const Candidate& c : candidates) {
        // Both lookups succeed, because each enclosing component is a vertex of the graph and each
        // main is the target of one of its edges, and strong_components numbers both.
        if (c.enclosing && components.at(*c.enclosing) == components.at(c.component)) {
            push_import_note(
                state.notes,
                std::string(interface_text(
                    "instances that would nest a component inside itself were imported as frames")));
            stays_frame(*c.pending);
            continue;
        }
        model::Node* layer = state.doc.nodes.mutate(c.pending->layer);
        if (!layer) continue;
        // Variants are told by the component named, never stored.
        layer->kind = model::Instance{c.component, instance_values(state, *c.pending)};
        // As the engine's own instances: the root names its main, so synchronisation sees it linked.
        layer->source = c.component;
        resolved.emplace_back(c.pending->layer, c.pending);
    }
    // The search in resolved_at relies on this order; a list that is already ascending is spared
    // the sort.
    if (!std::is_sorted(resolved.begin(), resolved.end()))
        std::sort(resolved.begin(), resolved.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    return resolved;
}

// JSON values equal by type and content; numbers only within one representation. Without recursion:
// the values come from outside.
bool same_json(const json& a, const json& b) {
    // Pairs still to be compared. Any mismatch returns at once, so running out of pairs means the
    // two values are equal.
    std::vector<std::pair<const json*, const json*>> work{{&a, &b}};
    while (!work.empty()) {
        auto [x, y] = work.back();
        work.pop_back();
        const bool xi = x->is_number_integer(), yi = y->is_number_integer();
        if (x->is_number() && y->is_number()) {
            // The representation is compared before the value, so 1 and 1.0 count as different.
            if (xi != yi || x->is_number_float() != y->is_number_float()) return false;
            if (*x != *y) return false;
            continue;
        }
        if (x->type() != y->type()) return false;
        if (x->is_object()) {
            if (x->size() != y->size()) return false;
            // The sizes are equal at this point, so finding each key of one object in the other
            // proves that both have the same keys, whatever their order.
            for (auto it = x->begin(); it != x->end(); ++it) {
                auto other = y->find(it.key());
                if (other == y->end()) return false;
                work.emplace_back(&*it, &*other);
            }
        } else if (x->is_array()) {
            if (x->size() != y->size()) return false;
            for (std::size_t i = 0; i < x->size(); ++i)
                work.emplace_back(&(*x)[i], &(*y)[i]);
        } else if (*x != *y) {
            return false;
        }
    }
    return true;
}

// Property names made unique in the file ("Label#12:3") and the name without that suffix.
std::string_view base_name(std::string_view name) {
    // Only the last mark can start a suffix, so "A#b#1:2" becomes "A#b". A name comes back whole
    // when nothing stands before or after the mark, as in "#12:3" or "Label#", or when something
    // other than digits and colons follows it. The result is a view into the argument and must not
    // outlive it.
    const std::size_t hash = name.rfind('#');
    if (hash == std::string_view::npos || hash == 0 || hash + 1 == name.size()) return name;
    for (char c : name.substr(hash + 1))
        if (!(c >= '0' && c <= '9') && c != ':') return name;
    return name.substr(0, hash);
}

// Ties each slot layer to a slot property of the component it belongs to. Inside a component the
// layer receives a reference to the property; inside a linked instance it is marked as overridden
// if its content departs from the default. The instance list must still be filled, and set
// definitions must have reached the variants, because the properties are read from the component
// itself.
void bind_slots(RestImportState& state, const ResolvedInstances& resolved) {
    if (state.slots.empty()) return;
    // Holds the layers of all instances read, including those that stayed frames, so that the walk
    // below can recognise the latter.
    std::set<model::NodeId> pending;
    for (const PendingInstance& p : state.instances)
        pending.insert(p.layer);
    // The pairs of component and property already taken by a slot layer; a property can be claimed
    // once in each component.
    std::set<std::pair<model::NodeId, std::string>> bound;
    for (const PendingInstance& slot : state.slots) {
        // The container: a component around the slot layer, or the main of a linked instance around it.
        std::optional<model::NodeId> container;
        const json* instance_node = nullptr;
        bool skip = false;
        // The first ancestor that is a component or a linked instance decides, and the walk looks
        // no further.
        for (model::NodeId a : model::ancestor_ids(state.doc, slot.layer)) {
            const model::Node* n = find(state.doc, a);
            if (!n) break;
            if (model::is_kind<model::Component>(n->kind)) {
                container = a;
                break;
            }
            if (const PendingInstance* made = resolved_at(resolved, a)) {
                container = std::get<model::Instance>(n->kind).component;
                instance_node = made->node;
                break;
            }
            // Reached only when the layer isn't among the linked ones, so this is an instance that
            // stayed a frame. A slot inside it has no main to take properties from and is passed
            // over without a note.
            if (model::is_kind<model::Instance>(n->kind) || pending.contains(a)) {
                skip = true;
                break;
            }
        }
        if (skip) continue;
        if (!container) {
            push_import_note(state.notes, std::string(kSlotNote));
            continue;
        }
        const model::Node* owner = find(state.doc, *container);
        const auto* component = owner ? std::get_if<model::Component>(&owner->kind) : nullptr;
        const model::Node* layer = find(state.doc, slot.layer);
        if (!component || !layer) continue;
        // The names are all slot properties of the component, while the candidates are those still
        // free. For a linked instance nothing is claimed, so there every name is a candidate.
        std::vector<std::string> names, candidates;
        for (const auto& [name, def] : component->props) {
            if (!std::holds_alternative<model::PropSlot>(def)) continue;
            names.push_back(name);
            if (instance_node || !bound.contains({*container, name})) candidates.push_back(name);
        }
        std::set<std::string> refs;
        if (const json* r = member(*slot.node, "componentPropertyReferences"); r && r->is_object())
            for (const json& v : *r)
                if (v.is_string()) refs.insert(v.get<std::string>());
        // Three attempts, the surest first: a property the layer refers to itself, then one whose
        // name without suffix is the layer's name ("Body#4:1" for a layer "Body"), and last the
        // only candidate left.
        std::optional<std::string> chosen;
        for (const std::string& name : names)
            if (refs.contains(name)) {
                chosen = name;
                break;
            }
        if (!chosen)
            for (const std::string& name : names)
                if (base_name(name) == layer->name) {
                    chosen = name;
                    break;
                }
        if (!chosen && candidates.size() == 1) chosen = candidates.front();

        if (!instance_node) {
            // The insert both tests and claims the property. Since the first two attempts also
            // consider names already taken, a second layer "Body" in the same component picks the
            // same property, fails here and stays a frame with a note.
            if (!chosen || !bound.insert({*container, *chosen}).second) {
                push_import_note(state.notes, std::string(kSlotNote));
                continue;
            }
            (*model::node_mut(state.doc, slot.layer)->prop_refs)["slot"] = *chosen;
            continue;
        }
        if (!chosen) continue;
        const json* dflt = nullptr;
        // The default may be recorded for the component itself or, for a variant, for its parent
        // under the same name; the component's own entry comes first.
        if (auto d = state.slot_defaults.find({*container, *chosen}); d != state.slot_defaults.end())
            dflt = d->second;
        else if (owner->parent)
            if (auto p = state.slot_defaults.find({*owner->parent, *chosen}); p != state.slot_defaults.end())
                dflt = p->second;
        // The keys in the source still carry their suffixes, and so does the chosen name. This
        // lookup would miss if the names had been shortened by now.
        const json* props = member(*instance_node, "componentProperties");
        const json* given = props ? member(*props, *chosen) : nullptr;
        const json* value = given ? member(*given, "value") : nullptr;
        const bool filled = !layer->children.empty();
        // With both a value and a default, only their difference counts, even if the layer is
        // empty. With either of them absent there is nothing to compare, and having child layers
        // is taken as the sign of an override.
        const bool overridden =
            (!value && filled) || (!dflt && filled) || (dflt && value && !same_json(*value, *dflt));
        if (overridden) model::node_mut(state.doc, slot.layer)->overrides->insert("slot");
    }
    state.slots.clear();
}

// Marks layers inside linked instances with the groups of fields changed there. Fields of one
// group collapse into one mark: "paddingLeft" and "paddingTop" both add "padding".
void record_overrides(RestImportState& state, const ResolvedInstances& resolved) {
    for (const auto& [instance, pending] : resolved) {
        const json* list = pending->overrides;
        if (!list) continue;
        for (std::size_t i = 0; i < list->size() && i < kMaxListItems; ++i) {
            const json& entry = (*list)[i];
            const std::string* id = text_of(entry, "id");
            const model::NodeId* it = id ? state.ids.find(*id) : nullptr;
            // An entry counts only if its id leads to the instance or a layer beneath it, so a
            // list can't mark layers elsewhere in the document.
            if (!it || !lies_within(state.doc, *it, instance)) continue;
            const json* fields = member(entry, "overriddenFields");
            if (!fields || !fields->is_array()) continue;
            model::Node* layer = model::node_mut(state.doc, *it);
            if (!layer) continue;
            for (std::size_t f = 0; f < fields->size() && f < kMaxListItems; ++f)
                if ((*fields)[f].is_string())
                    if (auto group = override_group_of_field((*fields)[f].get<std::string>()))
                        layer->overrides->emplace(*group);
        }
    }
}

// Prefix of a binding key whose remainder is a property name, such as
// "componentProperties/Label#12:3".
constexpr std::string_view kPropertyBinding = "componentProperties/";

// Names whose suffix is not needed to tell them apart lose it, in components, instances and references.
void shorten_property_names(model::Document& doc) {
    // Groups the full names in use across the whole document by their name without suffix. A group
    // with one member can be shortened: "Label#1:0" alone becomes "Label". If "Label#2:0" or a
    // plain "Label" is used as well, the group has two members and they keep their names.
    std::map<std::string, std::set<std::string>, std::less<>> by_base;
    auto note = [&](const std::string& name) { by_base[std::string(base_name(name))].insert(name); };
    for (const auto& [id, node] : doc.nodes) {
        if (const auto* c = std::get_if<model::Component>(&node.kind))
            for (const auto& [name, def] : c->props)
                note(name);
        if (const auto* i = std::get_if<model::Instance>(&node.kind))
            for (const auto& [name, value] : i->props)
                note(name);
        for (const auto& [key, name] : *node.prop_refs)
            note(name);
    }
    std::map<std::string, std::string, std::less<>> renamed;
    for (const auto& [base, names] : by_base)
        if (names.size() == 1 && *names.begin() != base) renamed.emplace(*names.begin(), base);
    if (renamed.empty()) return;
    // Returns a reference either into the map of new names or to the argument itself, so a
    // temporary passed in must be used up within the same expression, as the binding keys below
    // are.
    auto rename = [&](const std::string& name) -> const std::string& {
        auto it = renamed.find(name);
        return it == renamed.end() ? name : it->second;
    };
    // The keys of a map can't be changed in place, so the entries move into a new map under their
    // new names.
    auto rekey = [&](auto& map) {
        std::remove_reference_t<decltype(map)> out;
        for (auto& [name, value] : map)
            out.emplace(rename(name), std::move(value));
        map = std::move(out);
    };
    // The ids are gathered first and the nodes changed afterwards, so the node store isn't
    // modified while it is being iterated, and nodes without a renamed property are left alone.
    std::vector<model::NodeId> touched;
    for (const auto& [id, node] : doc.nodes) {
        bool hit = std::any_of(node.prop_refs->begin(), node.prop_refs->end(),
                               [&](const auto& ref) { return renamed.contains(ref.second); }) ||
                   std::any_of(node.bound->begin(), node.bound->end(), [&](const auto& b) {
                       return b.first.starts_with(kPropertyBinding) &&
                              renamed.contains(b.first.substr(kPropertyBinding.size()));
                   });
        if (const auto* c = std::get_if<model::Component>(&node.kind))
            hit = hit || std::any_of(c->props.begin(), c->props.end(),
                                     [&](const auto& p) { return renamed.contains(p.first); });
        if (const auto* i = std::get_if<model::Instance>(&node.kind))
            hit = hit || std::any_of(i->props.begin(), i->props.end(),
                                     [&](const auto& p) { return renamed.contains(p.first); });
        if (hit) touched.push_back(id);
    }
    for (model::NodeId id : touched) {
        model::Node* node = model::node_mut(doc, id);
        for (auto& [key, name] : *node->prop_refs)
            name = rename(name);
        if (auto* c = std::get_if<model::Component>(&node->kind)) rekey(c->props);
        if (auto* i = std::get_if<model::Instance>(&node->kind)) rekey(i->props);
        // Bindings of property values name the property too.
        std::map<std::string, std::string> bound;
        for (const auto& [key, variable] : *std::as_const(*node).bound)
            bound.emplace(key.starts_with(kPropertyBinding)
                              ? std::string(kPropertyBinding) + rename(key.substr(kPropertyBinding.size()))
                              : key,
                          variable);
        // The bindings are read through const access and written back only if a key changed.
        if (bound != *std::as_const(*node).bound) *node->bound = std::move(bound);
    }
}

}  // namespace

// The comparison is exact, including case. The list holds each group that override_group_of_field
// can return as well as "slot", which bind_slots records, so a group added in either place belongs
// here too.
bool is_override_group_name(std::string_view group) {
    static constexpr std::string_view kGroups[] = {
        "alignment", "characters", "component",    "corners", "effects", "exports",   "fills",
        "gap",       "grids",      "interactions", "name",    "opacity", "padding",   "position",
        "props",     "resizing",   "size",         "slot",    "strokes", "textStyle", "visible"};
    return std::find(std::begin(kGroups), std::end(kGroups), group) != std::end(kGroups);
}

std::optional<std::string_view> override_group_of_field(std::string_view field) {
    struct Row {
        std::string_view field, group;
    };
    // Must stay sorted by field in byte order, where capitals come before small letters
    // ("fillStyleId" before "fills"); with a row out of place, the binary search could miss fields
    // that are in the table.
    static constexpr Row kRows[] = {
        {"bottomLeftRadius", "corners"},
        {"bottomRightRadius", "corners"},
        {"characters", "characters"},
        {"cornerRadius", "corners"},
        {"cornerSmoothing", "corners"},
        {"counterAxisAlignItems", "alignment"},
        {"counterAxisSizingMode", "resizing"},
        {"counterAxisSpacing", "gap"},
        {"effectStyleId", "effects"},
        {"effects", "effects"},
        {"exportSettings", "exports"},
        {"fillStyleId", "fills"},
        {"fills", "fills"},
        {"fontFamily", "textStyle"},
        {"fontName", "textStyle"},
        {"fontSize", "textStyle"},
        {"fontStyle", "textStyle"},
        {"fontWeight", "textStyle"},
        {"gridStyleId", "grids"},
        {"hangingList", "textStyle"},
        {"hangingPunctuation", "textStyle"},
        {"height", "size"},
        {"horizontalPadding", "padding"},
        {"individualStrokeWeights", "strokes"},
        {"interactions", "interactions"},
        {"itemSpacing", "gap"},
        {"layoutAlign", "resizing"},
        {"layoutGrids", "grids"},
        {"layoutGrow", "resizing"},
        {"layoutSizingHorizontal", "resizing"},
        {"layoutSizingVertical", "resizing"},
        {"letterSpacing", "textStyle"},
        {"lineHeight", "textStyle"},
        {"listSpacing", "textStyle"},
        {"maxHeight", "resizing"},
        {"maxWidth", "resizing"},
        {"minHeight", "resizing"},
        {"minWidth", "resizing"},
        {"name", "name"},
        {"opacity", "opacity"},
        {"paddingBottom", "padding"},
        {"paddingLeft", "padding"},
        {"paddingRight", "padding"},
        {"paddingTop", "padding"},
        {"paragraphIndent", "textStyle"},
        {"paragraphSpacing", "textStyle"},
        {"primaryAxisAlignItems", "alignment"},
        {"primaryAxisSizingMode", "resizing"},
        {"reactions", "interactions"},
        {"rectangleCornerRadii", "corners"},
        {"size", "size"},
        {"strokeAlign", "strokes"},
        {"strokeBottomWeight", "strokes"},
        {"strokeCap", "strokes"},
        {"strokeDashes", "strokes"},
        {"strokeJoin", "strokes"},
        {"strokeLeftWeight", "strokes"},
        {"strokeRightWeight", "strokes"},
        {"strokeStyleId", "strokes"},
        {"strokeTopWeight", "strokes"},
        {"strokeWeight", "strokes"},
        {"strokes", "strokes"},
        {"textAlignHorizontal", "textStyle"},
        {"textAlignVertical", "textStyle"},
        {"textAutoResize", "textStyle"},
        {"textCase", "textStyle"},
        {"textDecoration", "textStyle"},
        {"textDecorationColor", "textStyle"},
        {"textDecorationOffset", "textStyle"},
        {"textDecorationSkipInk", "textStyle"},
        {"textDecorationStyle", "textStyle"},
        {"textDecorationThickness", "textStyle"},
        {"textStyleId", "textStyle"},
        {"topLeftRadius", "corners"},
        {"topRightRadius", "corners"},
        {"verticalPadding", "padding"},
        {"visible", "visible"},
        {"width", "size"},
    };
    auto it = std::lower_bound(std::begin(kRows), std::end(kRows), field,
                               [](const Row& r, std::string_view f) { return r.field < f; });
    // The search stops at the first row not below the field, which may be another name:
    // "fontSizes" lands on "fontStyle". Hence the check for equality; a field without a row has no
    // group, and record_overrides skips it.
    if (it == std::end(kRows) || it->field != field) return std::nullopt;
    return it->group;
}

namespace {

// Each flow start becomes a flow of its page when its layer was mapped onto that page.
void make_flows(RestImportState& state) {
    constexpr std::size_t kMaxWalk = 10000;
    for (RestImportState::FlowStart& start : state.flow_starts) {
        const model::NodeId* it = state.ids.find(start.rest_id);
        if (!it) continue;
        const model::Node* at = state.doc.nodes.find(*it);
        // Climbs to the nearest page. The loop can also end at a missing parent, with null, or at
        // the step limit, on a layer that is no page; the test after it rejects both, along with a
        // page other than the one the flow start was read for.
        for (std::size_t steps = 0; at && !model::is_kind<model::Page>(at->kind) && steps < kMaxWalk; ++steps)
            at = at->parent ? state.doc.nodes.find(*at->parent) : nullptr;
        if (!at || at->id != start.page || !model::is_kind<model::Page>(at->kind)) continue;
        if (model::Node* page = model::node_mut(state.doc, start.page))
            if (auto* kind = std::get_if<model::Page>(&page->kind))
                kind->flows.push_back({std::move(start.name), *it, {}});
    }
    state.flow_starts.clear();
}

}  // namespace

// The order matters. Swap defaults go into the set definitions before these are copied to the
// variants, and slots need both those definitions and the linked instances. Names are shortened
// only after the slots are bound, because that step looks up the source's keys by their full
// names.
void map_rest_components(RestImportState& state) {
    resolve_swap_defaults(state);
    copy_set_definitions(state);
    const auto resolved = resolve_instances(state);
    model::reset_lazy_values(state.doc);
    bind_slots(state, resolved);
    record_overrides(state, resolved);
    link_fig_sources(state);
    if (state.property_names || !state.instances.empty() || !state.slots.empty())
        shorten_property_names(state.doc);
    // The resolved list holds pointers to the elements of this one, so it may be emptied only
    // after bind_slots and record_overrides have run.
    state.instances.clear();
    for (const PendingInstance& pending : state.pending_interactions) {
        // The list is built before the layer is fetched for writing, so no pointer to the layer is
        // held while the mapping works on the state.
        auto list = map_rest_interactions(state, *pending.node);
        if (model::Node* layer = model::node_mut(state.doc, pending.layer))
            layer->interactions = std::move(list);
    }
    make_flows(state);
    if (state.missing_images > 0) {
        const auto n = state.missing_images;
        // The count has to stay the first word and "without image data" has to stay in the text:
        // adapt_note_for_fig recognises the note by that phrase and takes over its first word as
        // the count.
        push_import_note(
            state.notes,
            fmt::format("{} image{} without image data {} a grey placeholder named by its imageRef (put "
                        "the downloaded images, named by imageRef, in an `images` folder next to the JSON)",
                        n, n == 1 ? "" : "s", n == 1 ? "shows" : "show"));
    }
    std::size_t unused_styles = 0;
    // A style counts as unused when the document has no style under its id at this point.
    for (const auto& [style_id, unused] : state.styles)
        if (!state.doc.styles.find(style_id)) ++unused_styles;
    if (unused_styles > 0)
        push_import_note(
            state.notes,
            fmt::format("{} style{} that no layer uses {} skipped (the file JSON carries style values "
                        "only on layers)",
                        unused_styles, unused_styles == 1 ? "" : "s", unused_styles == 1 ? "was" : "were"));
    // One note carries the whole number of refused images, with the limit beside it, instead of
    // one note for each image.
    if (state.refused_images > 0)
        push_import_note(state.notes,
                         fmt::format(kNoteImagesBeyondLimit, fmt::arg("count", state.refused_images),
                                     fmt::arg("limit", kMaxImages)));
}

}  // namespace brendosta::format::rest
