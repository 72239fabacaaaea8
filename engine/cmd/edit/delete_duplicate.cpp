/*
 * Deletes, duplicates and reparents layers. All three commands resolve their target ids and reduce
 * them to the topmost layers, so a layer listed together with its ancestor is handled once,
 * through the ancestor; duplicating and reparenting also put them in document order. A duplicate
 * selects its copies and records sources and copies in the tab, and the next duplicate reads that
 * record to repeat the distance the copies were moved in between. Deleting clears the selection,
 * while reparenting leaves it alone.
 */
#include "engine/cmd/edit/delete_duplicate.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/canvas/page_offsets.h"
#include "engine/components/layer_copies.h"
#include "engine/layers/layer_lists.h"
#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

json::Json id_list(const std::vector<NodeId>& ids) {
    json::Json out = json::Json::array();
    for (NodeId id : ids)
        out.push_back(id);
    return out;
}

// False for an id that the document does not hold, as well as for a layer that is no page.
bool is_page(const model::Document& doc, NodeId id) {
    auto n = model::node_by_id(doc, id);
    return n && model::is_kind<model::Page>(n->kind);
}

// The offset between the last duplicate's sources and copies, when the roots are exactly its copies.
std::optional<geom::Vec2> repeated_offset(const model::Document& doc, const DocumentTab& tab,
                                          const std::vector<NodeId>& roots) {
    if (!tab.last_duplicate || tab.last_duplicate->copies.empty()) return std::nullopt;
    const LastDuplicate& last = *tab.last_duplicate;
    // Compared as sets because the order of the ids doesn't matter; one layer more or less than
    // the last copies ends the repetition.
    std::set<NodeId> a(roots.begin(), roots.end());
    std::set<NodeId> b(last.copies.begin(), last.copies.end());
    if (a != b) return std::nullopt;
    for (NodeId id : last.copies) {
        auto n = model::node_by_id(doc, id);
        if (!n) return std::nullopt;
        auto parent = n->parent ? model::node_by_id(doc, *n->parent) : nullptr;
        // A child that takes part in its parent's layout is placed by that layout, so its distance
        // from the source says nothing about a move to repeat.
        if (parent && parent->layout && !n->child_layout->absolute) return std::nullopt;
    }
    // With a source gone there is nothing left to measure from.
    for (NodeId id : last.sources)
        if (!model::contains_node(doc, id)) return std::nullopt;
    auto copies = model::nodes_page_bounds(doc, last.copies);
    auto sources = model::nodes_page_bounds(doc, last.sources);
    if (!copies || !sources) return std::nullopt;
    // Measured between the top-left corners of the two groups' page bounds. With a source at x 0
    // and its copy moved to x 120 the offset is 120, and the next copy lands at x 240.
    geom::Vec2 d{copies->x0 - sources->x0, copies->y0 - sources->y0};
    // A zero offset means the copies were not moved, so the caller falls back to its default
    // placement.
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || (d.x == 0 && d.y == 0)) return std::nullopt;
    return d;
}

bool top_level_frame(const model::Document& doc, const model::Node& n) {
    if (!n.parent || !is_page(doc, *n.parent)) return false;
    return model::is_frame_like(n.kind);
}

CommandResult edit_duplicate(Session& s, const json::Json& params) {
    constexpr std::string_view id = "edit.duplicate";
    auto dx = number_param(params, "dx");
    auto dy = number_param(params, "dy");
    // Giving either value, even 0, turns off the repeated offset, the variant handling and the gap
    // for top-level frames; the one left out counts as 0. With dx 0 alone, a top-level frame is
    // copied in place.
    const bool explicit_offset = dx || dy;
    auto targets = target_ids_param(id, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    std::vector<NodeId> roots = sort_by_document_order(*t.document, topmost_layers(*t.document, *targets));
    std::optional<geom::Vec2> repeat;
    // Has to run before the record in the tab is overwritten at the end of this command.
    if (!explicit_offset) repeat = repeated_offset(*t.document, t, roots);

    model::Document& doc = document_make_mut(t.document);
    std::vector<NodeId> copies;
    for (NodeId root : roots) {
        auto n = model::node_by_id(doc, root);
        if (!n) return fail(NoSuchNode{root});
        if (!n->parent) return invalid_params(id, "pages are duplicated with page.duplicate");
        const bool frame = top_level_frame(doc, *n);
        const NodeId parent = *n->parent;
        std::optional<std::size_t> index;
        // The copy goes right after its source. The index is looked up for each root because
        // earlier copies shift later siblings: for roots at 0 and 1, the first copy goes to 1, the
        // second root is then at 2 and its copy goes to 3.
        if (auto at = model::index_in_parent(doc, root)) index = *at + 1;
        auto copy = duplicate_layer(doc, root, parent, index);
        if (!copy) return fail(copy.error());
        const model::Node* set = doc.nodes.find(parent);
        // Judged by the source's kind, not the copy's, since the copy of a main component may be
        // an instance. This case comes before the repeated offset.
        const bool variant = !explicit_offset && model::is_kind<model::Component>(n->kind) && set &&
                             model::is_kind<model::ComponentSet>(set->kind);
        if (variant) {
            // A copy on top of its source with the same name would be no variant of its own.
            settle_copied_variant(doc, parent, *copy);
        } else if (repeat) {
            // The offset was measured between page bounds, so it is applied as a page offset too.
            if (auto moved = move_by_page_offset(doc, *copy, repeat->x, repeat->y); !moved)
                return fail(moved.error());
        } else {
            double ox = dx.value_or(0);
            double oy = dy.value_or(0);
            // A frame 400 wide gets its copy 500 to the right, which leaves the gap of 100.
            if (!explicit_offset && frame) ox = n->width + 100;
            model::Node* w = model::node_mut(doc, *copy);
            w->transform.e += ox;
            w->transform.f += oy;
        }
        // Variants and instances keep the name they have at this point, whatever the preference
        // says.
        if (s.prefs.rename_duplicates && !variant) {
            model::Node* w = model::node_mut(doc, *copy);
            if (!model::is_kind<model::Instance>(w->kind)) w->name = duplicate_name(w->name);
        }
        copies.push_back(*copy);
    }
    // Selecting the copies is what lets the same command, run again without ids, find them as its
    // roots and repeat the offset.
    set_selection(s, copies);
    t.last_duplicate = LastDuplicate{roots, copies};
    return json::Json{{"ids", id_list(copies)}};
}

CommandResult node_reparent(Session& s, const json::Json& params) {
    constexpr std::string_view id = "node.reparent";
    auto targets = target_ids_param(id, s, params);
    if (!targets) return fail(targets.error());
    auto parent = required_node_id_param(id, params, "parent");
    if (!parent) return fail(parent.error());
    std::optional<std::uint64_t> index;
    // A missing, null or non-numeric index leaves the position open, and the layers are then moved
    // without one.
    if (const json::Json* v = param_value(params, "index"); v && !v->is_null()) {
        if (auto x = value_as_number(*v)) {
            // Clamped before the cast, because converting a NaN, a negative or a too large double
            // to an unsigned integer is undefined. Fractions are cut off, so 2.7 becomes 2.
            if (std::isnan(*x) || *x <= 0)
                index = 0;
            else if (*x >= 18446744073709551616.0)
                index = std::numeric_limits<std::uint64_t>::max();
            else
                index = static_cast<std::uint64_t>(*x);
        }
    }
    auto doc = document_mut(s);
    if (!doc) return fail(doc.error());
    model::Document& d = **doc;
    std::vector<NodeId> moving = sort_by_document_order(d, topmost_layers(d, *targets));
    std::optional<NodeId> anchor;
    if (index) {
        // The index is turned into a sibling to insert before, since positions shift while layers
        // move. Moving layers can't serve as that sibling: with children A B C D, B and D moving
        // and index 1, B is skipped and C is the anchor, which gives A B D C. An index at or past
        // the end yields no anchor.
        if (auto p = model::node_by_id(d, *parent); p && *index <= p->children.size()) {
            std::set<NodeId> moved(moving.begin(), moving.end());
            for (std::size_t i = static_cast<std::size_t>(*index); i < p->children.size(); ++i) {
                if (!moved.count(p->children[i])) {
                    anchor = p->children[i];
                    break;
                }
            }
        }
    }
    for (NodeId layer : moving) {
        std::optional<std::size_t> at;
        if (anchor) {
            // Looked up again for each layer, as the previous move may have shifted the anchor.
            // Inserting each layer right before the same anchor keeps them in document order.
            auto p = model::node_by_id(d, *parent);
            auto pos = std::find(p->children.begin(), p->children.end(), *anchor);
            // Counted with the layer still in place, as move_node takes it.
            at = static_cast<std::size_t>(pos - p->children.begin());
        }
        if (auto moved = from_doc(model::move_node(d, layer, *parent, at)); !moved)
            return fail(moved.error());
    }
    return json::Json{{"ok", true}};
}

}  // namespace

CommandResult edit_delete(Session& s, const json::Json& params) {
    auto targets = target_ids_param("edit.delete", s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    model::Document& doc = document_make_mut(t.document);
    std::vector<NodeId> top = topmost_layers(doc, *targets);
    for (NodeId layer : top) {
        // Pages among the targets are passed over and stay in the document.
        if (is_page(doc, layer)) continue;
        if (auto gone = from_doc(model::delete_node(doc, layer)); !gone) return fail(gone.error());
    }
    // The whole selection is dropped, even when the ids came from the parameters, so it can't name
    // a deleted layer.
    set_selection(s, {});
    return json::Json{{"deleted", id_list(top)}};
}

// Counts up a number after the last space, else appends " 2": "Card" gives "Card 2", "Card 2"
// gives "Card 3", and "Card2" gives "Card2 2". A plus sign and leading zeros are lost, so "Card
// +07" gives "Card 8". Names of siblings are not looked at, so the result need not be unique.
std::string duplicate_name(std::string_view name) {
    auto space = name.rfind(' ');
    if (space != std::string_view::npos) {
        std::string_view head = name.substr(0, space);
        std::string_view tail = name.substr(space + 1);
        std::string_view digits = tail.starts_with('+') ? tail.substr(1) : tail;
        std::uint64_t n = 0;
        bool all_digits = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
        if (all_digits) {
            // A number too large for 64 bits fails to parse, and the largest one is excluded
            // because n + 1 would wrap to 0; both get " 2" appended instead.
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
            if (ec == std::errc() && end == digits.data() + digits.size() &&
                n < std::numeric_limits<std::uint64_t>::max())
                return fmt::format("{} {}", head, n + 1);
        }
    }
    return fmt::format("{} 2", name);
}

std::vector<CommandRecord> delete_duplicate_commands() {
    return {
        {"edit.delete", "Delete", "{ids?}", edit_delete, true},
        {"edit.duplicate", "Duplicate",
         "{ids?, dx?, dy? (page offset; default: the offset of the last duplicate when ids are its copies, "
         "still selected; else top-level frames to the right with a 100 gap, everything else in place)}  a "
         "main component's copy is an instance of it (a variant stays a new variant in its set)",
         edit_duplicate, true},
        {"node.reparent", "Move layer into", "{ids?, parent, index?}", node_reparent, true},
    };
}

}  // namespace brendosta::engine
