#pragma once
// The conditions commands use to find the layers they act on. Walks over the whole document visit layers
// in ascending id order (the node map's order) and give every passing layer in that order; yes-or-no
// queries stop at the first layer that passes. The nearest component enclosing a layer.

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

// Steps of the walk up to a page before a layer counts as on no page.
inline constexpr std::size_t kMaxPageWalk = 10000;

// Every layer on every page, depth first from each page, pages in order.
std::vector<NodeId> layers_depth_first(const model::Document& doc);
// The layer's page is the excluded one (never with no excluded page).
bool on_excluded_page(const model::Document& doc, NodeId id, std::optional<NodeId> excluded);
// An instance among the layer's proper ancestors, below any slot boundary.
std::optional<NodeId> enclosing_instance(const model::Document& doc, NodeId id);
// The outermost component or component set among the layer and its ancestors up to the page.
std::optional<NodeId> outermost_component(const model::Document& doc, NodeId id);

// For each instance off the excluded page and not inside an instance whose main component lies in a
// component: the outermost such component (or set).
std::vector<NodeId> used_component_roots(const model::Document& doc, std::optional<NodeId> excluded);
// Auto-sized text layers whose natural size differs from their stored size by more than 1e-6, limited to
// `ids` and to texts using one of `families` (base style or a run) when those are given.
std::vector<NodeId> texts_needing_refit(const model::Document& doc, const std::set<NodeId>* ids,
                                        const std::set<std::string, std::less<>>* families);
// Component sets, and components not in a set, off the library page and not inside an instance.
std::vector<NodeId> publishable_components(const model::Document& doc);
// (instance, the id its main component maps to) for instances off the excluded page, not inside an
// instance, whose main component is a key of `ids`.
std::vector<std::pair<NodeId, NodeId>> instances_to_swap(const model::Document& doc,
                                                         std::optional<NodeId> excluded,
                                                         const std::map<NodeId, NodeId>& ids);
std::vector<NodeId> layers_in_annotation_category(const model::Document& doc, std::string_view category);
// Component sets, and components whose parent is not a set.
std::vector<NodeId> component_roots(const model::Document& doc);
std::vector<NodeId> layers_off_page(const model::Document& doc, std::optional<NodeId> excluded);
std::vector<NodeId> layers_with_mode(const model::Document& doc, std::string_view collection,
                                     std::string_view mode);
std::vector<NodeId> layers_bound_to_any(const model::Document& doc,
                                        const std::set<std::string, std::less<>>& variables);
std::vector<NodeId> layers_with_collection_mode(const model::Document& doc, std::string_view collection);

// Over the given ids (ids naming no layer are passed over).
bool any_frame_like(const model::Document& doc, std::span<const NodeId> ids);
bool any_component_with_property(const model::Document& doc, std::span<const NodeId> ids,
                                 std::string_view name);
// The largest bottom edge of the layers' boxes in their parents' space; never below 0.
double variants_bottom(const model::Document& doc, std::span<const NodeId> ids);

// ---- Matching rules

// How many of the wanted (property, value) pairs the layer's variant name assigns; none for a missing layer.
std::optional<std::size_t> variant_match_count(const model::Document& doc, NodeId id,
                                               const std::map<std::string, std::string, std::less<>>& wanted);
// A style slot of the layer, or a style run of its text, names one of the styles.
bool uses_any_style(const model::Node& layer, const std::set<std::string, std::less<>>& styles);
// The name an instance of the component takes: its component set's for a variant, else its own.
std::optional<std::string> instance_default_name(const model::Document& doc, NodeId component);
// An instance whose name is not the one it would take from its main component.
bool instance_name_overridden(const model::Document& doc, NodeId id);
// Groups and boolean operations, and layers of an instance (itself included) outside its slots, select as
// a whole.
bool selects_as_whole(const model::Document& doc, NodeId id);

// The hit test's walk over a layer's children: from the last (painted on top) to the first, each tested
// with the depth one greater; the first child that reports a hit ends the walk with it.
template <class List, class Test>
auto topmost_child_hit(const List& children, std::size_t depth, Test&& test)
    -> decltype(test(NodeId{}, depth)) {
    for (auto it = std::rbegin(children); it != std::rend(children); ++it)
        if (auto hit = test(*it, depth + 1)) return hit;
    return {};
}

// Over records with a `name`.
template <class R>
bool any_named(std::span<const R> records, std::string_view name) {
    return std::any_of(records.begin(), records.end(), [&](const R& r) { return r.name == name; });
}
template <class R>
const R* find_named(std::span<const R> records, std::string_view name) {
    for (const R& r : records) {
        if (r.name == name) return &r;
    }
    return nullptr;
}

// The nearest component among the layer and its ancestors, or none.
std::optional<NodeId> enclosing_component_or_self(const model::Document& doc, NodeId id);

}  // namespace brendosta::engine
