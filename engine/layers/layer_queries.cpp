/*
 * Answers questions about layers without changing the document. Document-wide queries scan the
 * node map, mostly through select_layers with a condition, while questions about one layer climb
 * its parent links. The climbing helpers are shared: on_excluded_page, enclosing_instance and
 * outermost_component decide which instances the usage and swap queries report. Step limits bound
 * the climbs written here, so a loop in the parent links cannot hang them. Missing layers are
 * handled as ordinary input, giving false, no value or a skipped entry.
 */
#include "engine/layers/layer_queries.h"

#include <array>
#include <cmath>

#include "engine/layers/variant_values.h"
#include "model/tree.h"
#include "text/layout_cache.h"

namespace brendosta::engine {

namespace {

bool is_component_like(const model::Node& n) {
    return model::is_kind<model::Component>(n.kind) || model::is_kind<model::ComponentSet>(n.kind);
}

bool is_slot_frame(const model::Node& n) {
    return n.prop_refs->contains("slot");
}

// A component set, or a component whose parent is not one.
bool is_component_root(const model::Document& doc, const model::Node& n) {
    // A component whose parent id names no layer counts as a root, just like one without a parent.
    if (model::is_kind<model::ComponentSet>(n.kind)) return true;
    if (!model::is_kind<model::Component>(n.kind)) return false;
    if (!n.parent) return true;
    auto parent = model::node_by_id(doc, *n.parent);
    return !parent || !model::is_kind<model::ComponentSet>(parent->kind);
}

// Scans the whole node map, so layers that hang on no page are tested too, and pages themselves
// are candidates. The condition has to exclude what the caller does not want.
template <class F>
std::vector<NodeId> select_layers(const model::Document& doc, F&& passes) {
    std::vector<NodeId> out;
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
        if (passes(it.value())) out.push_back(it.key());
    }
    return out;
}

}  // namespace

std::vector<NodeId> layers_depth_first(const model::Document& doc) {
    std::vector<NodeId> out;
    // Starting from the pages leaves out layers that no page reaches, unlike the scans of the node
    // map.
    for (NodeId page : doc.pages) {
        auto ids = model::node_and_descendants(doc, page);
        out.insert(out.end(), ids.begin(), ids.end());
    }
    return out;
}

// Climbs until it meets a page and compares that page with the excluded one; a page counts as
// lying on itself. A broken parent link, a missing parent or too long a climb gives false, so such
// a layer is treated as not excluded.
bool on_excluded_page(const model::Document& doc, NodeId id, std::optional<NodeId> excluded) {
    if (!excluded) return false;
    NodeId current = id;
    for (std::size_t step = 0; step < kMaxPageWalk; ++step) {
        auto node = model::node_by_id(doc, current);
        if (!node) return false;
        if (model::is_kind<model::Page>(node->kind)) return current == *excluded;
        if (!node->parent) return false;
        current = *node->parent;
    }
    return false;
}

std::optional<NodeId> enclosing_instance(const model::Document& doc, NodeId id) {
    auto node = model::node_by_id(doc, id);
    // The slot check looks at the current layer before the climb, and the instance check at the
    // parent after it. An instance is therefore never reported as enclosing itself, and a slot
    // frame directly inside an instance already gives none.
    for (std::size_t step = 0; node && node->parent && step < kMaxPageWalk; ++step) {
        // Content placed in a slot belongs to whoever placed it, not to the instance around the slot.
        if (is_slot_frame(*node)) return std::nullopt;
        node = model::node_by_id(doc, *node->parent);
        if (node && model::is_kind<model::Instance>(node->kind)) return node->id;
    }
    return std::nullopt;
}

std::optional<NodeId> outermost_component(const model::Document& doc, NodeId id) {
    std::optional<NodeId> found;
    auto node = model::node_by_id(doc, id);
    for (std::size_t step = 0; node && step < kMaxPageWalk; ++step) {
        if (model::is_kind<model::Page>(node->kind)) break;
        // Later matches overwrite earlier ones, so the last one before the page wins: for a
        // variant inside a component set, the set is returned.
        if (is_component_like(*node)) found = node->id;
        if (!node->parent) break;
        node = model::node_by_id(doc, *node->parent);
    }
    return found;
}

// Roots are not deduplicated: two instances of one component give its root twice. An instance
// whose main component is gone adds nothing.
std::vector<NodeId> used_component_roots(const model::Document& doc, std::optional<NodeId> excluded) {
    std::vector<NodeId> out;
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
        const model::Node& n = it.value();
        const auto* inst = std::get_if<model::Instance>(&n.kind);
        // Instances nested in another instance are skipped, since they come with the outer one's
        // content rather than being placed separately.
        if (!inst || on_excluded_page(doc, n.id, excluded) || enclosing_instance(doc, n.id)) continue;
        if (auto root = outermost_component(doc, inst->component)) out.push_back(*root);
    }
    return out;
}

// A null ids or families pointer means no limit, whereas an empty set lets nothing through. The
// cheap filters run first so that only the remaining texts are measured.
std::vector<NodeId> texts_needing_refit(const model::Document& doc, const std::set<NodeId>* ids,
                                        const std::set<std::string, std::less<>>* families) {
    return select_layers(doc, [&](const model::Node& n) {
        const auto* t = std::get_if<model::Text>(&n.kind);
        if (!t) return false;
        if (ids && !ids->contains(n.id)) return false;
        if (families) {
            // One run in a listed family is enough, even when the base style uses another.
            bool uses = families->contains((*t)->style.font_family);
            for (const auto& run : (*t)->runs)
                uses = uses || families->contains(run.style.font_family);
            if (!uses) return false;
        }
        // No measured size means there is nothing to refit.
        auto natural = text::measure_text_node(n);
        if (!natural) return false;
        // The tolerance absorbs rounding: a stored width of 100 against a measured 100.0000001 is
        // left alone, while 100.01 is reported.
        return std::abs(natural->width - n.width) > 1e-6 || std::abs(natural->height - n.height) > 1e-6;
    });
}

std::vector<NodeId> publishable_components(const model::Document& doc) {
    return select_layers(doc, [&](const model::Node& n) {
        return is_component_root(doc, n) && !model::in_library_components_page(doc, n.id) &&
               !enclosing_instance(doc, n.id);
    });
}

std::vector<std::pair<NodeId, NodeId>> instances_to_swap(const model::Document& doc,
                                                         std::optional<NodeId> excluded,
                                                         const std::map<NodeId, NodeId>& ids) {
    std::vector<std::pair<NodeId, NodeId>> out;
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
        const model::Node& n = it.value();
        const auto* inst = std::get_if<model::Instance>(&n.kind);
        if (!inst) continue;
        // The map lookup comes before the two climbs, so instances of unaffected components cost
        // only the lookup.
        auto to = ids.find(inst->component);
        if (to == ids.end() || on_excluded_page(doc, n.id, excluded) || enclosing_instance(doc, n.id))
            continue;
        out.emplace_back(n.id, to->second);
    }
    return out;
}

std::vector<NodeId> layers_in_annotation_category(const model::Document& doc, std::string_view category) {
    return select_layers(doc, [&](const model::Node& n) {
        // A annotation without a category never matches, not even when the wanted category is
        // empty.
        return std::any_of(n.annotations().begin(), n.annotations().end(),
                           [&](const model::Annotation& a) { return a.category && *a.category == category; });
    });
}

std::vector<NodeId> component_roots(const model::Document& doc) {
    return select_layers(doc, [&](const model::Node& n) { return is_component_root(doc, n); });
}

// With no excluded page this returns the whole node map, pages included. Layers that lead to no
// page are kept as well.
std::vector<NodeId> layers_off_page(const model::Document& doc, std::optional<NodeId> excluded) {
    return select_layers(doc, [&](const model::Node& n) { return !on_excluded_page(doc, n.id, excluded); });
}

std::vector<NodeId> layers_with_mode(const model::Document& doc, std::string_view collection,
                                     std::string_view mode) {
    return select_layers(doc, [&](const model::Node& n) {
        // Compares the mode set on the layer itself; a mode set on an ancestor is not considered.
        auto it = n.var_modes->find(std::string(collection));
        return it != n.var_modes->end() && it->second == mode;
    });
}

std::vector<NodeId> layers_bound_to_any(const model::Document& doc,
                                        const std::set<std::string, std::less<>>& variables) {
    return select_layers(doc, [&](const model::Node& n) {
        // Bindings map a bound field to a variable, so the values are searched, not the keys. One
        // match is enough.
        return std::any_of(n.bound->begin(), n.bound->end(),
                           [&](const auto& entry) { return variables.contains(entry.second); });
    });
}

std::vector<NodeId> layers_with_collection_mode(const model::Document& doc, std::string_view collection) {
    return select_layers(
        doc, [&](const model::Node& n) { return n.var_modes->contains(std::string(collection)); });
}

bool any_frame_like(const model::Document& doc, std::span<const NodeId> ids) {
    return std::any_of(ids.begin(), ids.end(), [&](NodeId id) {
        auto n = model::node_by_id(doc, id);
        // The null check comes first, so ids without a layer are passed over; an empty list gives
        // false.
        return n && (model::is_kind<model::Frame>(n->kind) || is_component_like(*n) ||
                     model::is_kind<model::Instance>(n->kind));
    });
}

bool any_component_with_property(const model::Document& doc, std::span<const NodeId> ids,
                                 std::string_view name) {
    return std::any_of(ids.begin(), ids.end(), [&](NodeId id) {
        auto n = model::node_by_id(doc, id);
        // A component set does not count here, only a component that has the property itself.
        const auto* c = n ? std::get_if<model::Component>(&n->kind) : nullptr;
        return c && c->props.contains(std::string(name));
    });
}

// Transforms all four corners because under rotation or flipping the lowest point can be any of
// them. An unrotated layer 40 high at y = 20 has corners at 20 and 60, so its bottom is 60.
// Starting at 0 means that layers lying wholly above the origin, an empty list and missing layers
// all give 0.
double variants_bottom(const model::Document& doc, std::span<const NodeId> ids) {
    double bottom = 0;
    for (NodeId id : ids) {
        auto n = model::node_by_id(doc, id);
        if (!n) continue;
        const std::array<geom::Point, 4> corners = {geom::Point{0, 0}, geom::Point{n->width, 0},
                                                    geom::Point{n->width, n->height},
                                                    geom::Point{0, n->height}};
        for (const auto& c : corners) {
            double y = n->transform.apply(c).y;
            if (y > bottom) bottom = y;  // a NaN never replaces the value found so far
        }
    }
    return bottom;
}

// Counts exact matches of property and value. If Size=L and State=On are wanted and the name
// assigns Size=L and State=Off, the result is 1. A layer that matches nothing gives 0, which
// callers can tell apart from no value for a missing layer.
std::optional<std::size_t> variant_match_count(
    const model::Document& doc, NodeId id, const std::map<std::string, std::string, std::less<>>& wanted) {
    const model::Node* n = doc.nodes.find(id);
    if (!n) return std::nullopt;
    const VariantValues assigned = variant_name_assignments(n->name);
    std::size_t count = 0;
    for (const auto& [property, value] : wanted) {
        auto it = assigned.find(property);
        if (it != assigned.end() && it->second == value) ++count;
    }
    return count;
}

bool uses_any_style(const model::Node& layer, const std::set<std::string, std::less<>>& styles) {
    // An unset reference never matches.
    auto named = [&](const std::optional<std::string>& ref) { return ref && styles.contains(*ref); };
    const model::StyleRefs& refs = *layer.styles;
    if (named(refs.fill) || named(refs.stroke) || named(refs.effect) || named(refs.grid) || named(refs.text))
        return true;
    // Runs carry their own style ids, so a text can use a style that its layer-level references do
    // not name.
    if (const auto* text = std::get_if<model::Text>(&layer.kind)) {
        const model::TextData& data = **text;
        for (const model::StyleRun& run : data.runs) {
            if (named(run.style.style_id)) return true;
        }
    }
    return false;
}

// A parent that is missing or not a component set falls through to the component's own name. Only
// a missing component gives no value.
std::optional<std::string> instance_default_name(const model::Document& doc, NodeId component) {
    const model::Node* main = doc.nodes.find(component);
    if (!main) return std::nullopt;
    if (main->parent) {
        const model::Node* set = doc.nodes.find(*main->parent);
        if (set && model::is_kind<model::ComponentSet>(set->kind)) return set->name;
    }
    return main->name;
}

bool instance_name_overridden(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    const auto* inst = n ? std::get_if<model::Instance>(&n->kind) : nullptr;
    if (!inst) return false;
    std::optional<std::string> name = instance_default_name(doc, inst->component);
    // With the main component gone there is no default to compare with, so the name does not count
    // as overridden.
    return name && *name != n->name;
}

bool selects_as_whole(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    if (!n) return false;
    if (model::is_kind<model::Group>(n->kind) || model::is_kind<model::BooleanOp>(n->kind)) return true;
    // The nearest instance among the layer and its ancestors, stopping at a slot whose content was replaced;
    // a layer bound to a slot property on the way lies in a slot.
    const model::Node* at = n;
    // The bound is inclusive because step 0 tests the layer itself, leaving kMaxUpSteps steps for
    // its ancestors.
    for (std::size_t step = 0; at && step <= model::kMaxUpSteps; ++step) {
        // The instance test has to come before the slot test: an instance that is itself placed in
        // a slot, or has its slot content replaced, still selects as a whole.
        if (model::is_kind<model::Instance>(at->kind)) return true;
        if (at->overrides->contains("slot") || is_slot_frame(*at)) return false;
        at = at->parent ? doc.nodes.find(*at->parent) : nullptr;
    }
    return false;
}

std::optional<NodeId> enclosing_component_or_self(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    if (!n) return std::nullopt;
    if (model::is_kind<model::Component>(n->kind)) return id;
    // The first component met ends the walk, so the result is the nearest one only as long as
    // ancestor_ids lists parents from the inside out. Component sets are passed over.
    for (NodeId a : model::ancestor_ids(doc, id)) {
        const model::Node* an = doc.nodes.find(a);
        if (an && model::is_kind<model::Component>(an->kind)) return a;
    }
    return std::nullopt;
}

}  // namespace brendosta::engine
