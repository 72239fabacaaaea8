/*
 * Keeps a layer's paint, effect and grid lists in step with the variable bindings that point into
 * them. A binding key such as `fills/2/color` names its item by position, so removing or moving an
 * item must also rename or drop keys. `list_item_key` parses keys and `key_text` writes them; the
 * list edits change the list first and then pass an index mapping to `rekey_bindings`.
 * `reconcile_paint_bindings` does the like for gradient stops after a paint was replaced. The grid
 * functions at the end go the other way and write bound values into the grids.
 */
#include "engine/cmd/list/list_items.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/sync/variable_apply.h"
#include "engine/values/binding_pruning.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

std::optional<PaintList> list_of_word(std::string_view word) {
    if (word == "fills") return PaintList::fills;
    if (word == "strokes") return PaintList::strokes;
    if (word == "effects") return PaintList::effects;
    if (word == "layoutGrids") return PaintList::layoutGrids;
    return std::nullopt;
}

// Accepts plain digits only: no sign, no spaces, not empty. Leading zeros pass, so `007` gives 7.
std::optional<std::uint64_t> digits_value(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests for overflow before multiplying. After 1844674407370955161 a digit 5 still fits,
        // giving exactly UINT64_MAX, while a digit 6 lowers the limit to 1844674407370955160 and
        // is refused.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::string key_text(PaintList list, std::uint64_t index, std::string_view property) {
    std::string out(paint_list_word(list));
    out += '/';
    out += std::to_string(index);
    out += '/';
    out += property;
    return out;
}

// Gives every binding of the list the index `renumber` decides (none deletes it). All removals come
// before the insertions, so a moving binding never overwrites another one that moves too.
template <class Renumber>
void rekey_bindings(model::Node& node, PaintList list, Renumber&& renumber) {
    if (std::as_const(node).bound->empty()) return;
    std::vector<std::pair<std::string, std::string>> moved;
    std::vector<std::string> dropped;
    for (const auto& [key, variable] : *std::as_const(node).bound) {
        auto slot = list_item_key(key);
        if (!slot || slot->list != list) continue;
        const std::optional<std::uint64_t> now = renumber(slot->index);
        // An item that keeps its index keeps its key as spelled. A moved one is rewritten in the
        // long form: `fill` moved to index 2 becomes `fills/2/color`.
        if (now && *now == slot->index) continue;
        // Keys are only collected here, since erasing or inserting would disturb the map being
        // walked.
        dropped.push_back(key);
        if (now) moved.emplace_back(key_text(list, *now, slot->property), variable);
    }
    if (dropped.empty()) return;
    auto& bound = *node.bound;
    for (const auto& key : dropped)
        bound.erase(key);
    for (auto& [key, variable] : moved)
        bound[std::move(key)] = std::move(variable);
}

// Calls `f` on the list that `list` selects. The lists hold different element types, so `f` must
// be generic, and it must return the same type for each of them.
template <class F>
decltype(auto) with_list(model::Node& node, PaintList list, F&& f) {
    switch (list) {
        case PaintList::fills:
            return f(node.fills);
        case PaintList::strokes:
            return f(node.strokes);
        case PaintList::effects:
            return f(node.effects);
        case PaintList::layoutGrids:
            break;
    }
    return f(node.extras->grids);
}

}  // namespace

// Splits a key at its first two slashes only, so the property may hold slashes itself:
// `fills/1/stops/2/color` gives fills, 1 and `stops/2/color`. The short forms stand for the colour
// of item 0. Anything else that lacks a known list, a numeric index or a property gives nullopt.
std::optional<ListItemKey> list_item_key(std::string_view key) {
    if (key == "fill" || key == "fills" || key == "fills/0") return ListItemKey{PaintList::fills, 0, "color"};
    if (key == "stroke") return ListItemKey{PaintList::strokes, 0, "color"};
    const auto first = key.find('/');
    if (first == std::string_view::npos) return std::nullopt;
    const auto list = list_of_word(key.substr(0, first));
    if (!list) return std::nullopt;
    const std::string_view rest = key.substr(first + 1);
    const auto second = rest.find('/');
    if (second == std::string_view::npos) return std::nullopt;
    const auto index = digits_value(rest.substr(0, second));
    if (!index) return std::nullopt;
    const std::string_view property = rest.substr(second + 1);
    if (property.empty()) return std::nullopt;
    return ListItemKey{*list, *index, property};
}

std::size_t list_length(const model::Node& node, PaintList list) {
    switch (list) {
        case PaintList::fills:
            return node.fills.size();
        case PaintList::strokes:
            return node.strokes.size();
        case PaintList::effects:
            return node.effects.size();
        case PaintList::layoutGrids:
            break;
    }
    return node.grids().size();
}

// Unlinks the shared style of one list and leaves the list's values alone. The link is looked up
// through const access first, so a layer without one returns before the mutable access.
void clear_list_style(model::Node& node, PaintList list) {
    const model::StyleRefs& refs = *std::as_const(node).styles;
    const std::optional<std::string>& link = list == PaintList::fills     ? refs.fill
                                             : list == PaintList::strokes ? refs.stroke
                                             : list == PaintList::effects ? refs.effect
                                                                          : refs.grid;
    if (!link) return;
    model::StyleRefs& w = *node.styles;
    (list == PaintList::fills     ? w.fill
     : list == PaintList::strokes ? w.stroke
     : list == PaintList::effects ? w.effect
                                  : w.grid)
        .reset();
}

void remove_list_item(model::Node& node, PaintList list, std::uint64_t index) {
    if (index >= list_length(node, list)) return;
    with_list(node, list,
              [&](auto& items) { items.erase(items.begin() + static_cast<std::ptrdiff_t>(index)); });
    // The removed item's bindings go and those above it step down: taking out effect 1 turns
    // `effects/2/...` into `effects/1/...`, while `effects/0/...` stays.
    rekey_bindings(node, list, [&](std::uint64_t i) -> std::optional<std::uint64_t> {
        if (i == index) return std::nullopt;
        return i > index ? i - 1 : i;
    });
}

// `to` is the index the item has after the move, not a gap in the old list. It stays valid after
// the erase, because `to` is at most n - 1, which is then the end of the list.
void move_list_item_in(model::Node& node, PaintList list, std::uint64_t from, std::uint64_t to) {
    const std::size_t n = list_length(node, list);
    if (from >= n || to >= n || from == to) return;
    with_list(node, list, [&](auto& items) {
        auto item = std::move(items[from]);
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(from));
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(to), std::move(item));
    });
    rekey_bindings(node, list, [&](std::uint64_t i) -> std::optional<std::uint64_t> {
        if (i == from) return to;
        // Repeats the erase and the insert on the index: close the gap at `from`, then make room
        // at `to`. Moving 1 to 3 in a list of four sends 2 to 1 and 3 to 2, and 0 stays; moving 3
        // to 1 sends 1 to 2 and 2 to 3.
        std::uint64_t j = from < i ? i - 1 : i;
        if (j >= to) ++j;
        return j;
    });
}

// Call it once the node already holds the new paint, with the old one in `previous`. Stop bindings
// are settled first, then each binding left on this paint is dropped if its property no longer
// matches the old value.
void reconcile_paint_bindings(model::Node& node, bool fills, std::uint64_t index,
                              const model::Paint& previous) {
    if (std::as_const(node).bound->empty()) return;
    const PaintList list = fills ? PaintList::fills : PaintList::strokes;
    const std::vector<model::Paint>& paints = fills ? node.fills : node.strokes;
    const model::Paint* now = index < paints.size() ? &paints[index] : nullptr;
    const auto* now_gradient = now != nullptr ? model::paint_if<model::Gradient>(&now->kind) : nullptr;
    const auto* before_gradient = model::paint_if<model::Gradient>(&previous.kind);
    // A copy, because a removed stop is taken out of it below to line its stops up with the new
    // paint's.
    model::Paint before = previous;
    auto& bound = *node.bound;

    // Gives the stop a key is bound to, or nullopt for keys of other paints or other properties.
    auto stop_of = [&](const std::string& key) -> std::optional<std::uint64_t> {
        auto slot = list_item_key(key);
        if (!slot || slot->list != list || slot->index != index) return std::nullopt;
        return stop_color_index(slot->property);
    };
    // Also true when the paint itself is gone, as `now` is then null.
    if (now_gradient == nullptr) {
        prune_entries(bound,
                      [&](const std::string& key, const std::string&) { return stop_of(key).has_value(); });
    } else if (before_gradient != nullptr &&
               before_gradient->stops.size() == now_gradient->stops.size() + 1) {
        const auto& p = before_gradient->stops;
        const auto& c = now_gradient->stops;
        std::size_t o = 0;
        // Finds the first stop that differs. For A, B, C cut to A, C it stops at 1, and the rest,
        // C, matches. If the last stop was removed, `o` ends at `c.size()` and the compared rest
        // is empty. In a run of equal stops the last one counts as removed.
        while (o < c.size() && p[o] == c[o])
            ++o;
        if (std::equal(p.begin() + static_cast<std::ptrdiff_t>(o) + 1, p.end(),
                       c.begin() + static_cast<std::ptrdiff_t>(o))) {
            // One stop was taken out at o: its binding goes, the ones above follow their stops down.
            std::vector<std::pair<std::string, std::string>> moved;
            std::vector<std::string> dropped;
            for (const auto& [key, variable] : bound) {
                auto stop = stop_of(key);
                // Stops below `o` kept their place, so their keys stay.
                if (!stop || *stop < o) continue;
                dropped.push_back(key);
                if (*stop > o)
                    moved.emplace_back(key_text(list, index, "stops/" + std::to_string(*stop - 1) + "/color"),
                                       variable);
            }
            for (const auto& key : dropped)
                bound.erase(key);
            for (auto& [key, variable] : moved)
                bound[std::move(key)] = std::move(variable);
            // Without this, the comparison below would set the new stop 1 against the old stop 1,
            // and the bindings just moved down would be judged by the wrong stop.
            model::paint_get<model::Gradient>(before.kind)
                .stops.erase(model::paint_get<model::Gradient>(before.kind).stops.begin() +
                             static_cast<std::ptrdiff_t>(o));
        }
    }
    prune_entries(bound, [&](const std::string& key, const std::string&) {
        auto slot = list_item_key(key);
        if (!slot || slot->list != list || slot->index != index) return false;
        return now == nullptr || !paint_property_unchanged(*now, before, slot->property);
    });
}

// Compares parsed keys, not text, because a colour may be bound under a short form. The key is
// returned as stored, so for fill 0 it may be `fill` rather than `fills/0/color`.
std::optional<std::string> find_color_binding_key(const model::Node& node, bool fills, std::uint64_t index) {
    const PaintList list = fills ? PaintList::fills : PaintList::strokes;
    for (const auto& [key, variable] : *node.bound) {
        auto slot = list_item_key(key);
        if (slot && slot->list == list && slot->index == index && slot->property == "color") return key;
    }
    return std::nullopt;
}

void apply_grid_binding_value(std::vector<model::LayoutGrid>& grids, std::uint64_t index,
                              std::string_view property, double value) {
    // NaN and infinities are refused up front; a NaN would pass through the clamp below and make
    // the cast to an integer undefined.
    if (index >= grids.size() || !std::isfinite(value)) return;
    model::LayoutGrid& grid = grids[index];
    if (property == "size") {
        grid.size = std::max(value, 0.0);
    } else if (property == "gutter") {
        grid.gutter = std::max(value, 0.0);
    } else if (property == "offset") {
        // Unlike size and gutter, an offset may be negative.
        grid.offset = value;
    } else if (property == "count") {
        // Rounds first, then clamps to 1..1000 so that the cast is in range: 2.5 gives 3, -4 gives
        // 1 and 5000 gives 1000.
        grid.count = static_cast<std::uint32_t>(std::clamp(std::round(value), 1.0, 1000.0));
    }
}

void apply_grid_bindings(model::Document& doc, model::NodeId id,
                         std::span<const std::tuple<std::string, std::uint64_t, double>> entries) {
    const model::Node* node = doc.nodes.find(id);
    if (node == nullptr) return;
    // Works on a copy and asks for the mutable node only if the grids end up different, so values
    // already in place cause no write. Entries apply in order, so a later one for the same
    // property wins.
    std::vector<model::LayoutGrid> grids = node->grids();
    for (const auto& [property, index, value] : entries)
        apply_grid_binding_value(grids, index, property, value);
    if (grids == node->grids()) return;
    if (model::Node* w = model::node_mut(doc, id)) w->extras->grids = std::move(grids);
}

}  // namespace brendosta::engine
