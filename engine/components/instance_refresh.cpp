/*
 * Matches the layers of an instance with those of its main, deletes them and builds them again,
 * reusing the matched ids. refresh_instance saves records and slot content, runs rebuild_instance,
 * then puts back what survived. rebuild_instance works in fixed phases: match against old records,
 * clear, build and insert copies, rewrite the instance's own record, apply sizes, measure texts,
 * then call itself for nested instances of other mains. The Rebuild struct carries the document,
 * the shared budget and the stack of mains under way through that recursion. Matching has to
 * finish before the clearing, because it reads the old layers from the document.
 */
#include "engine/components/instance_refresh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/components/component_lookups.h"
#include "engine/components/instance_links.h"
#include "engine/components/override_groups.h"
#include "engine/instance_rules.h"
#include "layout/resize.h"
#include "layout/scale_geometry.h"
#include "model/style_runs.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::Document;
using model::Node;

// Ends the walk up the parents even if the parent links form a loop; the answer is then that the
// target was not met.
constexpr std::size_t kMaxUpWalk = 10'000;
// Parents looked at above an old record when searching for the nested instance it lay under. A
// record deeper than this is not handed on, so its id is not offered for reuse there.
constexpr std::size_t kMaxHandedWalk = 64;
constexpr double kSameSize = 0.000000001;
constexpr double kMeasureTolerance = 0.000001;

const Node* find(const Document& doc, NodeId id) {
    return doc.nodes.find(id);
}

std::optional<NodeId> main_of(const Node& n) {
    const auto* inst = std::get_if<model::Instance>(&n.kind);
    if (!inst) return std::nullopt;
    return inst->component;
}

// Whether `target` is `from` or one of its ancestors, within the walk limit.
bool meets_going_up(const Document& doc, NodeId from, NodeId target) {
    std::optional<NodeId> at = from;
    for (std::size_t steps = 0; at && steps <= kMaxUpWalk; ++steps) {
        if (*at == target) return true;
        const Node* n = find(doc, *at);
        if (!n) return false;
        at = n->parent;
    }
    return false;
}

// Turns CR LF, a lone CR and the three-byte UTF-8 forms of U+2028 and U+2029 into one LF each, so
// "a\r\nb" shrinks from four bytes to three. Near the end of the text compare looks at fewer than
// three bytes and simply fails to match.
std::string normalized_line_breaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += '\n';
        } else if (text.compare(i, 3, "\xE2\x80\xA8") == 0 || text.compare(i, 3, "\xE2\x80\xA9") == 0) {
            out += '\n';
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Kinds whose width and height may be carried over from the old record when layout decided them;
// other kinds, such as groups, keep the size copied from the main layer.
bool sizable_kind(const Node& n) {
    return model::is_kind<model::Frame>(n.kind) || model::is_kind<model::Rectangle>(n.kind) ||
           model::is_kind<model::Ellipse>(n.kind) || model::is_kind<model::Text>(n.kind) ||
           model::is_kind<model::Component>(n.kind) || model::is_kind<model::ComponentSet>(n.kind) ||
           model::is_kind<model::Instance>(n.kind);
}

// Kinds whose children are resized along with them in the size pass of rebuild_instance, provided
// they have no auto layout.
bool frame_like(const Node& n) {
    return model::is_kind<model::Frame>(n.kind) || model::is_kind<model::Component>(n.kind) ||
           model::is_kind<model::ComponentSet>(n.kind) || model::is_kind<model::Instance>(n.kind);
}

using PropValues = std::map<std::string, model::PropValue>;

// Applies the property values of one instance to the component-property bindings of `driver` (a main layer
// or a layer it copies), writing into the new record.
void apply_property_bindings(const Document& doc, const Node& driver, const PropValues& values, const Node& m,
                             bool outer_position, Node& record) {
    for (const auto& [field, prop] : *driver.prop_refs) {
        // The names of bound fields and of override groups differ for mainComponent, whose group
        // is "component". A field outside these three gives an empty group and is passed over.
        std::string_view group = field == "visible"         ? "visible"
                                 : field == "characters"    ? "characters"
                                 : field == "mainComponent" ? "component"
                                                            : "";
        if (group.empty()) continue;
        // An override on the instance layer beats a property value. For a driver further down the
        // source chain, an override on the main layer beats it too: the value already copied from
        // that layer is nearer to the user than an inner instance's property.
        if (record.overrides->contains(std::string(group))) continue;
        if (!outer_position && m.overrides->contains(std::string(group))) continue;
        auto it = values.find(prop);
        if (it == values.end()) continue;
        // A value of the wrong JSON type is ignored, which leaves what was copied from the main
        // layer.
        const json::Json& v = it->second.get();
        if (field == "visible") {
            if (v.is_boolean()) record.visible = v.get<bool>();
        } else if (field == "characters") {
            auto* text = std::get_if<model::Text>(&record.kind);
            if (!text || !v.is_string()) continue;
            // Compared after the line breaks are made alike, so a text that differs only by CR LF
            // is not rewritten.
            std::string wanted = normalized_line_breaks(v.get_ref<const std::string&>());
            if ((*text)->characters != wanted)
                model::replace_text_range(**text, 0, model::text_char_count(**text), wanted);
        } else {
            auto* inst = std::get_if<model::Instance>(&record.kind);
            if (!inst) continue;
            // The id may arrive as an unsigned number, a signed one or a string. A negative number
            // is refused, since the cast would wrap it to a huge id. The instance is switched only
            // when the id leads to an existing component.
            std::optional<NodeId> id;
            if (v.is_number_unsigned()) {
                id = v.get<std::uint64_t>();
            } else if (v.is_number_integer() && v.get<std::int64_t>() >= 0) {
                id = static_cast<NodeId>(v.get<std::int64_t>());
            } else if (v.is_string()) {
                if (auto parsed = model::parse_node_id(v.get_ref<const std::string&>())) id = *parsed;
            }
            const Node* target = id ? find(doc, *id) : nullptr;
            if (target && model::is_kind<model::Component>(target->kind)) inst->component = *id;
        }
    }
}

// Gives a text its natural size, if there is a measurer and it returns one. Differences within the
// tolerance are left alone, so rounding noise does not turn an unchanged layer into a changed one.
void remeasure(Document& doc, NodeId id, const InstanceBuild& build) {
    if (!build.measure) return;
    const Node* n = find(doc, id);
    if (!n || !model::is_kind<model::Text>(n->kind)) return;
    auto size = build.measure->measure_natural_size(doc, id);
    if (!size) return;
    if (std::abs(size->width - n->width) > kMeasureTolerance ||
        std::abs(size->height - n->height) > kMeasureTolerance)
        layout::scale_node_geometry(doc, id, size->width, size->height);
}

struct Rebuild {
    Document& doc;
    InstanceBuild& build;
    std::vector<NodeId> expanding;  // mains whose rebuild is under way, outermost first
};

// Rebuilds one instance and, through recursion, the nested ones that show another main. `handed`
// holds old records from below this instance that the enclosing rebuild has already deleted from
// the document; their ids can still be reused here. The early returns come before any write, so an
// instance that cannot be rebuilt stays as it is.
void rebuild_instance(Rebuild& r, NodeId instance, int depth,
                      const std::map<NodeId, model::NodeRecord>& handed) {
    Document& doc = r.doc;
    if (depth > kMaxRebuildDepth || r.build.over_budget) return;
    const Node* inst_node = find(doc, instance);
    if (!inst_node || !model::is_kind<model::Instance>(inst_node->kind)) return;
    const NodeId main = std::get<model::Instance>(inst_node->kind).component;
    model::NodeRecord main_rec = model::node_by_id(doc, main);
    if (!main_rec || !model::is_kind<model::Component>(main_rec->kind)) return;
    // A main inside its own instance, or an instance inside its own main, would contain itself.
    // The next check stops the indirect case, where A holds an instance of B and B one of A.
    if (meets_going_up(doc, main, instance) || meets_going_up(doc, instance, main)) return;
    if (std::find(r.expanding.begin(), r.expanding.end(), main) != r.expanding.end()) return;
    const Node& M = *main_rec;
    model::NodeRecord inst_rec = model::node_by_id(doc, instance);
    const Node& I = *inst_rec;

    // Property values: the main's defaults, then the instance's own for properties the main defines.
    PropValues values = default_property_values(M);
    // Values for properties the main no longer defines stay in the instance's record but drive
    // nothing.
    const auto& comp = std::get<model::Component>(M.kind);
    for (const auto& [name, value] : std::get<model::Instance>(I.kind).props)
        if (comp.props.contains(name)) values[name] = value;

    // Old records and the indexes that match main layers to them.
    std::vector<NodeId> old_ids = instance_subtree_ids(doc, instance);
    for (const auto& [id, rec] : handed)
        old_ids.push_back(id);
    // An id can be both in the subtree and among the handed records; it must be indexed once, or
    // its source would look ambiguous below.
    std::sort(old_ids.begin(), old_ids.end());
    old_ids.erase(std::unique(old_ids.begin(), old_ids.end()), old_ids.end());
    std::map<NodeId, model::NodeRecord> old;
    std::map<std::pair<NodeId, NodeId>, NodeId> by_parent_source;
    std::map<NodeId, std::optional<NodeId>> by_source;
    // The document's record goes before the handed one. When two old layers share a source,
    // by_source keeps the key with an empty value: if 7 and 9 both copy 3, the entry for 3 is 7 at
    // first, then empty, and 3 can be matched through its parent or its path only.
    for (NodeId id : old_ids) {
        model::NodeRecord rec = model::node_by_id(doc, id);
        if (!rec) {
            auto h = handed.find(id);
            if (h == handed.end()) continue;
            rec = h->second;
        }
        if (rec->source) {
            auto [it, fresh] = by_source.try_emplace(*rec->source, id);
            if (!fresh) it->second.reset();
            if (rec->parent) by_parent_source[{*rec->parent, *rec->source}] = id;
        }
        old.emplace(id, std::move(rec));
    }

    // The list starts with the main itself, which is handled apart from its layers. Parents come
    // before their children, and the loops below rely on that.
    std::vector<NodeId> main_layers = model::node_and_descendants(doc, main);
    if (!main_layers.empty()) main_layers.erase(main_layers.begin());
    std::vector<model::NodeRecord> main_recs;
    main_recs.reserve(main_layers.size());
    for (NodeId id : main_layers)
        main_recs.push_back(model::node_by_id(doc, id));

    std::optional<std::map<std::string, NodeId>> main_paths, inst_paths;
    std::map<NodeId, std::string> main_path_of;
    // Matches by layer path. The maps are built on first use, as many rebuilds never need them,
    // and must be built while the instance still has its old layers.
    auto path_candidate = [&](NodeId m) -> std::optional<NodeId> {
        if (!main_paths) {
            main_paths = layer_path_map(doc, main, false);
            inst_paths = layer_path_map(doc, instance, true);
            for (const auto& [path, id] : *main_paths)
                main_path_of[id] = path;
        }
        auto p = main_path_of.find(m);
        if (p == main_path_of.end()) return std::nullopt;
        auto hit = inst_paths->find(p->second);
        if (hit == inst_paths->end()) return std::nullopt;
        return hit->second;
    };

    // From main layer to instance layer id, seeded with the two roots. `taken` holds old ids
    // already claimed, `keep` the slot frames whose content stays the user's, and `skip` the main
    // layers that get no copy.
    std::map<NodeId, NodeId> mapping{{main, instance}};
    std::set<NodeId> taken, keep, skip;
    std::vector<NodeId> create;
    r.expanding.push_back(main);
    for (std::size_t k = 0; k < main_layers.size(); ++k) {
        const NodeId m = main_layers[k];
        const Node& mn = *main_recs[k];
        const NodeId parent = mn.parent.value_or(0);
        // A skipped layer takes its whole subtree with it, since its children find it in `skip`
        // when their turn comes.
        if (skip.contains(parent)) {
            skip.insert(m);
            continue;
        }
        auto pm = mapping.find(parent);
        // The content of a kept slot is not copied from the main; refresh_instance puts the user's
        // layers back instead.
        if (pm != mapping.end() && keep.contains(pm->second)) {
            skip.insert(m);
            continue;
        }
        // A nested instance of a main being expanded would show itself: it stays empty.
        if (pm != mapping.end() && parent != main) {
            const Node* pn = find(doc, parent);
            auto pmain = pn ? main_of(*pn) : std::nullopt;
            if (pmain && std::find(r.expanding.begin(), r.expanding.end(), *pmain) != r.expanding.end()) {
                skip.insert(m);
                continue;
            }
        }
        // Tries the strictest match first. Source plus parent tells duplicates apart, a source
        // used only once finds a layer that moved to another parent, and the path finds layers
        // whose source belongs to a different main, as after a swap.
        std::optional<NodeId> candidate;
        if (pm != mapping.end())
            if (auto it = by_parent_source.find({pm->second, m}); it != by_parent_source.end())
                candidate = it->second;
        if (!candidate)
            if (auto it = by_source.find(m); it != by_source.end() && it->second) candidate = *it->second;
        // With no old layers (a new instance) there is nothing to find by path.
        if (!candidate && !old.empty()) candidate = path_candidate(m);
        // An old id serves one main layer only; a second claimant gets a new id.
        if (!candidate || taken.contains(*candidate)) {
            create.push_back(m);
            continue;
        }
        taken.insert(*candidate);
        // The adjusted record replaces the entry in `old` rather than being written into the
        // shared one, which the snapshot in refresh_instance may also hold.
        if (auto o = old.find(*candidate); o != old.end()) {
            if (auto adjusted = carry_variant_overrides(doc, m, *o->second))
                o->second = std::make_shared<Node>(std::move(*adjusted));
            if (o->second->overrides->contains("slot") && slot_property_of(doc, m)) keep.insert(*candidate);
        }
        mapping[m] = *candidate;
    }

    // Clear the instance; the old records stay at hand.
    for (NodeId c : std::vector<NodeId>(I.children))
        (void)model::delete_node(doc, c);

    for (NodeId m : create) {
        // Only layers without a reusable id count. The instance is already emptied when the budget
        // runs out, so the flag makes further rebuilds return at once and sync_instances report an
        // error.
        if (r.build.new_layers >= kMaxNewLayersPerSync) {
            r.build.over_budget = true;
            r.expanding.pop_back();
            return;
        }
        ++r.build.new_layers;
        mapping[m] = model::take_new_id(doc);
    }

    auto old_of = [&](NodeId id) -> const Node* {
        auto it = old.find(id);
        return it == old.end() ? nullptr : it->second.get();
    };

    // For each possible parent, the instances around its children, outermost first. Below a nested
    // instance B of instance A the scope is {A, B}, and scope_values holds the property values of
    // each.
    std::map<NodeId, std::vector<NodeId>> scopes{{instance, {instance}}};
    std::map<NodeId, PropValues> scope_values{{instance, values}};
    std::vector<NodeId> nested;
    std::vector<NodeId> measure_list;
    std::vector<Node> built;
    built.reserve(main_layers.size());
    std::vector<std::pair<NodeId, const Node*>> pairs;  // (instance layer, main layer) in depth-first order
    for (std::size_t k = 0; k < main_layers.size(); ++k) {
        const NodeId m = main_layers[k];
        const Node& mn = *main_recs[k];
        auto mine = mapping.find(m);
        if (mine == mapping.end() || !mn.parent) continue;
        auto pmap = mapping.find(*mn.parent);
        if (pmap == mapping.end()) continue;
        const NodeId id = mine->second;
        const NodeId p = pmap->second;
        // Starts as a full copy of the main layer, then gets its own identity. Children without a
        // mapping, such as skipped ones, drop out of the list.
        Node rec = mn;
        rec.id = id;
        rec.parent = p;
        rec.children.clear();
        for (NodeId c : mn.children)
            if (auto cm = mapping.find(c); cm != mapping.end()) rec.children.push_back(cm->second);
        // The source is the main layer itself, not that layer's own source, so links go one step
        // at a time. The main layer's overrides and bindings are not inherited as the copy's own.
        rec.source = m;
        rec.overrides->clear();
        rec.prop_refs->clear();
        const Node* o = old_of(id);
        model::set_extra(rec, &model::NodeExtras::annotations,
                         o ? o->annotations() : std::vector<model::Annotation>{});
        if (o) {
            reapply_overrides(*o, rec, 0);
            const bool geometry = o->overrides->contains("size") || o->overrides->contains("position");
            // Places and sizes that auto layout worked out inside the instance are kept, because
            // the main's belong to the main's size. If a filling child is 180 wide in the main and
            // 280 in a wider instance, 280 stays. This holds only under the same parent and
            // without a size or position override.
            if (o->parent == rec.parent && !geometry) {
                const Node* mparent = find(doc, *mn.parent);
                const bool placed = !rec.child_layout->absolute && mparent && mparent->layout;
                if (placed) {
                    rec.transform.e = o->transform.e;
                    rec.transform.f = o->transform.f;
                }
                if (sizable_kind(rec)) {
                    using model::Sizing;
                    if ((rec.child_layout->sizing_h == Sizing::fill && placed) ||
                        (rec.child_layout->sizing_h == Sizing::hug && rec.layout))
                        rec.width = o->width;
                    if ((rec.child_layout->sizing_v == Sizing::fill && placed) ||
                        (rec.child_layout->sizing_v == Sizing::hug && rec.layout))
                        rec.height = o->height;
                }
            }
        }
        // Without a place in `keep` the slot mark goes, and refresh_instance will then not restore
        // content into this frame.
        if (!keep.contains(id)) rec.overrides->erase("slot");

        // Component-property bindings: the chain m, its source, … driven by the scopes, outermost last.
        const std::vector<NodeId>& scope = scopes[p];
        // Link i of the chain is driven by instance i of the scope. With scope {A, B}, B's values
        // go to the bindings of the source of m first and A's to those of m last, so the outer
        // instance wins. The chain may end early when a source is missing.
        std::vector<const Node*> chain{&mn};
        while (chain.size() < scope.size()) {
            const Node* last = chain.back();
            const Node* next = last->source ? find(doc, *last->source) : nullptr;
            if (!next) break;
            chain.push_back(next);
        }
        for (std::size_t pos = chain.size(); pos-- > 0;)
            apply_property_bindings(doc, *chain[pos], scope_values[scope[pos]], mn, pos == 0, rec);

        // Scopes are looked up by parent only: leaves need none.
        if (model::is_kind<model::Instance>(rec.kind)) {
            // Read after the overrides and bindings were applied, so layers below see the final
            // property values of this nested instance.
            scope_values[id] = std::get<model::Instance>(rec.kind).props;
            if (!mn.children.empty()) {
                std::vector<NodeId> passed = scope;
                passed.push_back(id);
                scopes[id] = std::move(passed);
            }
            // With the same component as in the main, the copied layers are already the right
            // content. Only a differing component needs a rebuild of its own.
            auto mm = main_of(mn);
            if (!mm || *mm != std::get<model::Instance>(rec.kind).component) nested.push_back(id);
        } else if (!mn.children.empty()) {
            scopes[id] = scope;
        }
        // An unchanged text keeps the size copied from the main; a changed one has to be measured.
        const auto* mt = std::get_if<model::Text>(&mn.kind);
        const auto* rt = std::get_if<model::Text>(&rec.kind);
        if (mt && rt && !(**mt == **rt)) measure_list.push_back(id);
        pairs.emplace_back(id, &mn);
        built.push_back(std::move(rec));
    }

    // Parents come before their children, and a built parent already lists them: the id the insert
    // appends is dropped again at once. (Searching the whole list for repeats on every insert made a
    // wide component quadratic.) The instance's own list is set below.
    for (Node& rec : built) {
        // Both are read before the record is moved from, as they are still needed afterwards.
        const NodeId id = rec.id;
        const std::optional<NodeId> parent = rec.parent;
        if (parent && model::insert_node(doc, std::move(rec), *parent)) {
            if (*parent != instance)
                if (Node* p = model::node_mut(doc, *parent)) p->children.pop_back();
            continue;
        }
        // A refused insert would leave its id in the parent's list with no layer behind it.
        if (parent)
            if (Node* p = model::node_mut(doc, *parent)) model::erase(p->children, id);
    }

    // The instance itself: the main's record with the instance's own fields.
    {
        // What is not set below follows the main, for example fills and size. A field that should
        // belong to the instance has to be added to this list.
        Node rec = M;
        rec.id = I.id;
        rec.parent = I.parent;
        rec.transform = I.transform;
        rec.kind = I.kind;
        rec.constraints = I.constraints;
        rec.child_layout = I.child_layout;
        rec.interactions = I.interactions;
        rec.prop_refs = I.prop_refs;
        rec.plugin_data = I.plugin_data;
        rec.visible = I.visible;
        rec.locked = I.locked;
        rec.var_modes = I.var_modes;
        rec.is_mask = I.is_mask;
        rec.exposed = I.exposed;
        rec.dev_status = I.dev_status;
        rec.dev_changed = I.dev_changed;
        rec.constrain_proportions = I.constrain_proportions;
        rec.bool_op = I.bool_op;
        rec.children.clear();
        for (NodeId c : M.children)
            if (auto cm = mapping.find(c); cm != mapping.end()) {
                // Takes only children that really arrived under the instance, in the main's order;
                // a refused insert is left out.
                const Node* placed = find(doc, cm->second);
                if (placed && placed->parent == I.id) rec.children.push_back(cm->second);
            }
        // The instance's extras but the main's grids, and no code links of its own.
        {
            // The grids live in the extras, so they are taken out before the extras are
            // overwritten with the instance's.
            std::vector<model::LayoutGrid> grids = rec.grids();
            rec.extras = I.extras;
            model::set_extra(rec, &model::NodeExtras::grids, std::move(grids));
            model::set_extra(rec, &model::NodeExtras::code_links, {});
        }
        copy_property_bindings(I, rec);
        // A nested instance keeps pointing at the layer it copies in the outer main; an outer one
        // points at its main.
        const bool nested_in = instance_around(doc, instance).has_value();
        rec.source = nested_in ? I.source : std::optional<NodeId>(main);
        const Node* src = I.source ? find(doc, *I.source) : nullptr;
        rec.name = nested_in && src && has_custom_instance_name(doc, *src) ? I.name
                                                                           : default_instance_name(doc, main);
        // For an outer instance the source still names the previous main. When that and the new
        // main are in the same component set, overrides of groups in which the two differ are
        // dropped, so the new variant shows through. The source was updated in `rec`, so the next
        // rebuild does not drop them again.
        Node carried = I;
        if (src && I.source != main && model::is_kind<model::Component>(src->kind)) {
            auto s1 = containing_component_set(doc, *I.source);
            auto s2 = containing_component_set(doc, main);
            if (s1 && s2 && *s1 == *s2)
                for (const std::string& g : changed_override_groups(*src, M))
                    carried.overrides->erase(g);
        }
        reapply_overrides(carried, rec, 1);
        if (Node* w = model::node_mut(doc, instance)) *w = std::move(rec);
    }

    // The instance's size, then sizes and positions the layers override.
    if (const Node* now = find(doc, instance);
        now && (std::abs(now->width - M.width) > kSameSize || std::abs(now->height - M.height) > kSameSize)) {
        // The layers were copied for the main's size while the instance record already has its
        // own. With a main 100 wide and an instance 150 wide, the call gets 100 as the size to
        // start from. Texts may change width with it, so the built layers are all measured again.
        layout::resize_node(doc, instance, M.width, M.height);
        for (const auto& [id, m] : pairs)
            measure_list.push_back(id);
    }
    // Parents are handled before children, so an override on a child is applied after its parent's
    // resizing has moved it.
    for (const auto& [id, m] : pairs) {
        const Node* o = old_of(id);
        const Node* n = find(doc, id);
        if (!o || !n) continue;
        const bool size = o->overrides->contains("size");
        const bool position = o->overrides->contains("position");
        if (o->overrides->contains("resizing") && !size && frame_like(*n) && !n->layout)
            layout::resize_node(doc, id, m->width, m->height);
        if (size || position) {
            measure_list.push_back(id);
            if (size) {
                // The size before scaling is noted first, because resizing the children needs the
                // size they were laid out for.
                const double w0 = n->width, h0 = n->height;
                const bool frame = frame_like(*n) && !n->layout;
                layout::scale_node_geometry(doc, id, o->width, o->height);
                if (frame) layout::resize_node(doc, id, w0, h0);
            }
            // Looked up again, since scaling and resizing write to the document; the overrides go
            // on last so that they have the final word.
            if (Node* w = model::node_mut(doc, id)) reapply_overrides(*o, *w, 2);
        }
    }
    for (NodeId id : measure_list)
        remeasure(doc, id, r.build);

    // Nested instances of other mains, with the old records that lay below them.
    for (NodeId n : nested) {
        // Hands on the unclaimed old records that lay below this nested instance, so their ids
        // survive. The walk uses the old parents, as the document no longer has these layers:
        // record 12 under 11 under n is found in two steps. A claimed record is in use already and
        // must not be offered twice.
        std::map<NodeId, model::NodeRecord> hand;
        for (const auto& [id, rec] : old) {
            if (taken.contains(id)) continue;
            std::optional<NodeId> up = rec->parent;
            for (std::size_t steps = 0; up && steps < kMaxHandedWalk; ++steps) {
                if (*up == n) {
                    hand.emplace(id, rec);
                    break;
                }
                auto o = old.find(*up);
                if (o == old.end()) break;
                up = o->second->parent;
            }
        }
        rebuild_instance(r, n, depth + 1, hand);
    }
    // Mains leave the stack only after their nested instances are done; that is what catches a
    // main that contains itself through others.
    r.expanding.pop_back();
}

}  // namespace

// The order matters: records and slot content are saved before the first write, slot content
// returns after the rebuild, and the old records are compared last, when the layers have their
// final state.
void refresh_instance(Document& doc, NodeId instance, InstanceBuild& build) {
    std::vector<std::pair<model::NodeRecord, bool>> snapshot;
    for (NodeId id : model::node_and_descendants(doc, instance))
        snapshot.emplace_back(model::node_by_id(doc, id), doc.touched.contains(id));

    // Slot content that the user placed: saved before the rebuild, put back after it.
    struct Saved {
        NodeId frame = 0;
        std::vector<Node> layers;
    };
    std::vector<Saved> saved;
    {
        const Node* root = find(doc, instance);
        // Starts at the children, so a slot mark on the instance itself is not considered. The
        // walk does not go below a slot frame, because its subtree is saved whole, inner slots
        // included.
        std::vector<NodeId> stack = root ? root->children.to_vector() : std::vector<NodeId>{};
        while (!stack.empty()) {
            NodeId at = stack.back();
            stack.pop_back();
            const Node* n = find(doc, at);
            if (!n) continue;
            if (n->overrides->contains("slot")) {
                Saved s{at, {}};
                for (NodeId c : n->children)
                    for (NodeId d : model::node_and_descendants(doc, c))
                        if (const Node* dn = find(doc, d)) s.layers.push_back(*dn);
                saved.push_back(std::move(s));
                continue;
            }
            stack.insert(stack.end(), n->children.begin(), n->children.end());
        }
    }

    Rebuild r{doc, build, {}};
    rebuild_instance(r, instance, 0, {});

    for (Saved& s : saved) {
        // The frame id is a valid key because a kept slot keeps its id. Content returns only if
        // the frame is still there, still marked and still tied to a slot property.
        const Node* f = find(doc, s.frame);
        if (!f || !f->overrides->contains("slot") || !slot_property_of(doc, s.frame)) continue;
        // All or nothing: if one saved id is in the document again, putting the rest back could
        // give a layer two places.
        if (std::any_of(s.layers.begin(), s.layers.end(),
                        [&](const Node& n) { return doc.nodes.contains(n.id); }))
            continue;
        std::vector<NodeId> ids;
        for (Node& n : s.layers) {
            ids.push_back(n.id);
            (void)reinsert_node_record(doc, std::move(n));
        }
        // The frame is checked along with its content, since its child list may also name layers
        // that did not come back. The test before node_mut avoids writing to records that need no
        // change.
        ids.push_back(s.frame);
        for (NodeId id : ids) {
            const Node* n = find(doc, id);
            if (!n) continue;
            if (std::all_of(n->children.begin(), n->children.end(),
                            [&](NodeId c) { return doc.nodes.contains(c); }))
                continue;
            Node* w = model::node_mut(doc, id);
            model::erase_if(w->children, [&](NodeId c) { return !doc.nodes.contains(c); });
        }
    }

    // Covers only layers that existed before and still do; each is offered its old record together
    // with whether it was touched before this refresh.
    for (auto& [rec, was_touched] : snapshot)
        if (doc.nodes.contains(rec->id)) model::replace_node(doc, rec, was_touched);
}

}  // namespace brendosta::engine
