/*
 * Implements the handlers of the `select.` commands and the table that registers them. Most
 * handlers read the current tab, gather layer ids from its document, pass the list to
 * `set_selection` and answer with `selection_result`. The front of the selection serves as the
 * reference for context and likeness commands, while sibling steps start from its last entry, so
 * the order of the ids matters. An empty result is treated in two ways: parent and children steps
 * keep the old selection, whereas select all, inverse, matching, likeness and area replace it with
 * nothing.
 */
#include "engine/cmd/edit/selection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "base/unicode.h"
#include "engine/canvas/marquee.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/tabs/selection_steps.h"
#include "engine/ui_requests.h"
#include "model/hit_test.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::Node;

// The list goes through `select_layers`, whose refusal becomes the command's error; add and remove
// call `set_selection` directly. The answer is read back from the session, not from the request.
CommandResult select_set(Session& s, const json::Json& params) {
    if (auto ok = select_layers(s, ids_from_params(params)); !ok) return fail(ok.error());
    return selection_result(selected_ids(s));
}

// Keeps the present order and appends new ids at the end, so the reference layer at the front
// stays the same. Ids already selected or repeated in the request go in once: [1, 2] plus [2, 3,
// 3] gives [1, 2, 3].
CommandResult select_add(Session& s, const json::Json& params) {
    std::vector<NodeId> ids = selected_ids(s);
    for (NodeId id : ids_from_params(params))
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    set_selection(s, std::move(ids));
    return selection_result(selected_ids(s));
}

// The remaining ids keep their order, and ids that were not selected are ignored: [1, 2, 3] less
// [2, 9] gives [1, 3].
CommandResult select_remove(Session& s, const json::Json& params) {
    std::vector<NodeId> drop = ids_from_params(params);
    std::vector<NodeId> ids = selected_ids(s);
    std::erase_if(ids, [&](NodeId id) { return std::find(drop.begin(), drop.end(), id) != drop.end(); });
    set_selection(s, std::move(ids));
    return selection_result(selected_ids(s));
}

CommandResult select_none(Session& s, const json::Json&) {
    // Text and vector editing end together with the selection. Having no current tab only skips
    // this step; it is not reported as an error here.
    if (auto tab = current_tab(s)) {
        (*tab)->text_edit.reset();
        (*tab)->vector_edit.reset();
    }
    set_selection(s, {});
    return json::Json{{"ok", true}};
}

// Sets the list unless it is empty; answers what was set, else the selection as it stands.
json::Json select_unless_empty(Session& s, std::vector<NodeId> ids) {
    // A step with nowhere to go, such as the parent of a top-level layer, leaves the selection
    // alone instead of clearing it.
    if (ids.empty()) return selection_result(selected_ids(s));
    set_selection(s, ids);
    return selection_result(ids);
}

// Moves each selected layer up one level. In a mixed selection the top-level layers drop out,
// while the parents of the others are selected.
CommandResult select_parent(Session& s, const json::Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    std::vector<NodeId> out;
    for (NodeId id : (*tab)->selection) {
        auto n = model::node_by_id(doc, id);
        if (!n || !n->parent) continue;
        auto p = model::node_by_id(doc, *n->parent);
        // The parent of a top-level layer is the page, which this command does not select.
        if (p && model::is_kind<model::Page>(p->kind)) continue;
        // Siblings share a parent, so it is added just once, at the place where it was first met.
        if (std::find(out.begin(), out.end(), *n->parent) == out.end()) out.push_back(*n->parent);
    }
    return select_unless_empty(s, std::move(out));
}

// Lists the children of the first selected layer, then those of the second, and so on. Hidden and
// locked children are included, unlike in select all.
CommandResult select_children(Session& s, const json::Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    std::vector<NodeId> out;
    for (NodeId id : (*tab)->selection)
        if (auto n = model::node_by_id(doc, id))
            out.insert(out.end(), n->children.begin(), n->children.end());
    return select_unless_empty(s, std::move(out));
}

// The first selected layer's parent, else the current page.
NodeId context_layer(const DocumentTab& t) {
    // The page is also the fallback when the first selected id is no longer in the document or
    // that layer has no parent.
    if (!t.selection.empty())
        if (auto n = model::node_by_id(*t.document, t.selection.front()); n && n->parent) return *n->parent;
    return t.page;
}

// Looks at direct children only, in child order, and leaves out the hidden and the locked ones.
std::vector<NodeId> selectable_children(const model::Document& doc, const Node& parent) {
    std::vector<NodeId> out;
    for (NodeId c : parent.children)
        if (auto n = model::node_by_id(doc, c); n && n->visible && !n->locked) out.push_back(c);
    return out;
}

// Selects the selectable children of the current context layer, less the current selection when
// `inverse`.
CommandResult select_context_children(Session& s, bool inverse) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const DocumentTab& t = **tab;
    NodeId context = context_layer(t);
    auto parent = model::node_by_id(*t.document, context);
    if (!parent) return fail(NoSuchNode{context});
    // With children a (locked), b (selected) and c, select all gives [b, c] and the inverse gives
    // [c].
    std::vector<NodeId> out = selectable_children(*t.document, *parent);
    if (inverse)
        std::erase_if(out, [&](NodeId id) {
            return std::find(t.selection.begin(), t.selection.end(), id) != t.selection.end();
        });
    // An empty list is set as it is: inverting a selection that already holds every selectable
    // child clears it.
    set_selection(s, out);
    return selection_result(out);
}

CommandResult select_inverse(Session& s, const json::Json&) {
    return select_context_children(s, true);
}

// Works among the siblings of the first selected layer, so with a nested layer selected it stays
// inside that parent and does not reach the whole page.
CommandResult select_all(Session& s, const json::Json&) {
    return select_context_children(s, false);
}

// Next walks from the end of the child list towards its start, previous the other way, and both
// wrap around. Only the last selected layer is the starting point; the others are dropped from the
// selection. `command` is used just for the error text.
CommandResult select_sibling(Session& s, std::string_view command, int step) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const DocumentTab& t = **tab;
    const model::Document& doc = *t.document;
    if (t.selection.empty()) {
        auto page = model::node_by_id(doc, t.page);
        if (!page) return fail(NoSuchNode{t.page});
        // With nothing selected, both directions begin at the last child of the page; an empty
        // page gives an empty selection.
        set_selection(
            s, page->children.empty() ? std::vector<NodeId>{} : std::vector<NodeId>{page->children.back()});
        return selection_result(selected_ids(s));
    }
    NodeId last = t.selection.back();
    auto n = model::node_by_id(doc, last);
    if (!n) return fail(NoSuchNode{last});
    if (!n->parent) return invalid_params(command, "no parent");
    auto parent = model::node_by_id(doc, *n->parent);
    if (!parent) return fail(NoSuchNode{*n->parent});
    // At least 1, because the remainder below is computed before the test for an empty child list
    // and must not divide by zero.
    const auto count = static_cast<std::int64_t>(std::max<std::size_t>(parent->children.size(), 1));
    auto it = std::find(parent->children.begin(), parent->children.end(), last);
    const std::int64_t o = it == parent->children.end() ? 0 : it - parent->children.begin();
    // A C++ remainder keeps the sign of its left side, hence the added `count` and the second
    // remainder. With three children, next from index 0 gives -1, then 2; previous from index 2
    // gives 3 % 3, which is 0.
    const std::int64_t at = ((o - step) % count + count) % count;
    if (parent->children.empty()) return selection_result(selected_ids(s));
    NodeId pick = parent->children[static_cast<std::size_t>(at)];
    set_selection(s, {pick});
    return selection_result({pick});
}

CommandResult select_next(Session& s, const json::Json&) {
    return select_sibling(s, "select.next", 1);
}
CommandResult select_previous(Session& s, const json::Json&) {
    return select_sibling(s, "select.previous", -1);
}

// Searches the whole current page at every depth for layers with exactly the same name and the
// same kind; what the kind holds is not compared.
CommandResult select_matching(Session& s, const json::Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const DocumentTab& t = **tab;
    const model::Document& doc = *t.document;
    // With no reference layer the answer is an empty list, and `set_selection` is not called.
    if (t.selection.empty()) return selection_result({});
    auto first = model::node_by_id(doc, t.selection.front());
    if (!first) return selection_result({});
    std::vector<NodeId> out;
    for (NodeId id : model::node_and_descendants(doc, t.page)) {
        auto n = model::node_by_id(doc, id);
        if (n && n->name == first->name && n->kind.index() == first->kind.index()) out.push_back(id);
    }
    set_selection(s, out);
    return selection_result(out);
}

// ---- Alike the first selected layer

using Likeness = bool (*)(const Node& reference, const Node& candidate);

// Null for every kind but text. The pointer refers to data held through `n`, so use it only while
// that node lives.
const model::TextData* text_of(const Node& n) {
    const auto* t = std::get_if<model::Text>(&n.kind);
    return t ? &**t : nullptr;
}

// A reference without fills is like nothing, not even itself, so the command then clears the
// selection instead of gathering every unfilled layer. The stroke and effect tests follow the same
// rule.
bool same_fill(const Node& r, const Node& c) {
    return !r.fills.empty() && r.fills == c.fills;
}
// The data behind `stroke` is dereferenced last, once both layers are known to have equal strokes
// that aren't empty.
bool same_stroke(const Node& r, const Node& c) {
    return !r.strokes.empty() && r.strokes == c.strokes && *r.stroke == *c.stroke;
}
bool same_effect(const Node& r, const Node& c) {
    return !r.effects.empty() && r.effects == c.effects;
}
// The whole style has to be equal; the characters of the text play no part.
bool same_text(const Node& r, const Node& c) {
    const auto* a = text_of(r);
    const auto* b = text_of(c);
    return a && b && a->style == b->style;
}
// Looser than the test above: family and font style must agree, while the other style fields may
// differ.
bool same_font(const Node& r, const Node& c) {
    const auto* a = text_of(r);
    const auto* b = text_of(c);
    return a && b && a->style.font_family == b->style.font_family &&
           a->style.font_style == b->style.font_style;
}
// Two instances of one component are alike, whatever else they carry.
bool same_instance(const Node& r, const Node& c) {
    const auto* a = std::get_if<model::Instance>(&r.kind);
    const auto* b = std::get_if<model::Instance>(&c.kind);
    return a && b && a->component == b->component;
}
// Empty lists count as equal here, so two layers of one kind with no fills, strokes or effects
// match if their corners do.
bool same_properties(const Node& r, const Node& c) {
    return r.kind.index() == c.kind.index() && r.fills == c.fills && r.strokes == c.strokes &&
           r.effects == c.effects && r.corners == c.corners;
}

// Runs one likeness test over every layer of the current page. The reference is tested like the
// rest, so it stays selected only if it is like itself and lies on this page.
CommandResult select_alike(Session& s, Likeness alike) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const DocumentTab& t = **tab;
    const model::Document& doc = *t.document;
    if (t.selection.empty()) return selection_result({});
    auto found = model::node_by_id(doc, t.selection.front());
    if (!found) return selection_result({});
    const Node reference = *found;
    std::vector<NodeId> out;
    for (NodeId id : model::node_and_descendants(doc, t.page)) {
        // The walk yields the page as well, which must not be selected as a look-alike.
        if (id == t.page) continue;
        if (auto n = model::node_by_id(doc, id); n && alike(reference, *n)) out.push_back(id);
    }
    set_selection(s, out);
    return selection_result(out);
}

// Makes a separate handler for each likeness test at compile time, since a handler receives a
// session and parameters and has no argument for the test.
template <Likeness L>
CommandResult select_alike_row(Session& s, const json::Json&) {
    return select_alike(s, L);
}

CommandResult select_by_name(Session& s, const json::Json& params) {
    auto query = text_param(params, "query");
    if (!query) return invalid_params("select.byName", "`query` must be a string");
    auto page = text_param(params, "page");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const DocumentTab& t = **tab;
    const model::Document& doc = *t.document;
    // Lowered once before the loops, because `lowered_contains` is handed a needle already in
    // lower case.
    const std::string needle = base::to_lower(*query);
    // Any value but "all", or none, means the current page.
    std::vector<NodeId> pages = page && *page == "all" ? doc.pages : std::vector<NodeId>{t.page};
    std::vector<NodeId> found;
    for (NodeId p : pages) {
        for (NodeId id : model::node_and_descendants(doc, p)) {
            auto n = model::node_by_id(doc, id);
            if (!n || model::is_kind<model::Page>(n->kind)) continue;
            if (base::lowered_contains(n->name, needle)) found.push_back(id);
        }
    }
    // With "all" the list can span several pages; if `select_layers` refuses it, the command fails
    // with that error.
    if (auto ok = select_layers(s, found); !ok) return fail(ok.error());
    return selection_result(found);
}

// ---- Area and point

CommandResult select_area(Session& s, const json::Json& params) {
    constexpr std::string_view id = "select.area";
    const std::array<std::string_view, 4> keys = {"x", "y", "width", "height"};
    // One key is enough to count as a box: {x: 5} fails for the missing numbers, while no key at
    // all asks the app to start drawing.
    bool any = params.is_object() &&
               std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return params.contains(k); });
    if (!any) {
        // The "ok" that follows confirms the request only; nothing has been selected at this
        // point.
        emit_ui_event(s, "selectArea", json::Json::object());
        return json::Json{{"ok", true}};
    }
    std::array<double, 4> v{};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto n = number_param(params, keys[i]);
        if (!n) return invalid_params(id, "pass x, y, width and height (numbers)");
        // NaN needs the separate finite test, since comparing it with 1e9 is false and would let
        // it through.
        if (!std::isfinite(*n) || std::abs(*n) >= 1e9) return invalid_params(id, "the box is out of range");
        v[i] = *n;
    }
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const DocumentTab& t = **tab;
    MarqueeRequest request;
    // Width and height may be negative, as in a drag to the left or upwards: x 100 with width -30
    // becomes the span 70 to 100.
    request.box = geom::Rect{std::min(v[0], v[0] + v[2]), std::min(v[1], v[1] + v[3]),
                             std::max(v[0], v[0] + v[2]), std::max(v[1], v[1] + v[3])};
    request.add = bool_param(params, "add").value_or(false);
    request.deep = bool_param(params, "deep").value_or(false);
    // The present selection is the base only when adding; otherwise the request keeps its default
    // base.
    if (request.add) request.base = t.selection;
    // Uses the corner where the drag began, not the smallest corner of the box: for x 100 and
    // width -30 that is x 100.
    request.start = marquee_container(*t.document, t.page, geom::Point{v[0], v[1]});
    std::vector<NodeId> out = marquee_select(*t.document, t.page, request);
    set_selection(s, out);
    return selection_result(out);
}

// Indexed by the position of a kind in the model's variant, so the order must follow that variant.
// A new kind needs its name at the same position, or layers are reported under the wrong name or
// read past the end.
constexpr std::array<std::string_view, 16> kUpperKindNames = {
    "PAGE", "FRAME",  "GROUP", "SECTION",           "RECTANGLE", "ELLIPSE",       "POLYGON",  "STAR",
    "LINE", "VECTOR", "TEXT",  "BOOLEAN_OPERATION", "COMPONENT", "COMPONENT_SET", "INSTANCE", "SLICE"};

// Reports the hits in the order `layers_at_point` returns them and leaves the selection untouched.
CommandResult select_layers_at(Session& s, const json::Json& params) {
    constexpr std::string_view id = "select.layersAt";
    auto x = number_param(params, "x");
    if (!x) return invalid_params(id, "`x` must be a number");
    auto y = number_param(params, "y");
    if (!y) return invalid_params(id, "`y` must be a number");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const DocumentTab& t = **tab;
    // Dividing by the zoom keeps the slack the same size on screen: 1 page unit at zoom 2, 4 at
    // zoom 0.5. The lower bound prevents a division by zero.
    const double tolerance = 2 / std::max(t.view.zoom, 1e-6);
    json::Json layers = json::Json::array();
    for (const model::LayerHit& hit : model::layers_at_point(*t.document, t.page, {*x, *y}, tolerance)) {
        auto n = model::node_by_id(*t.document, hit.id);
        if (!n) continue;
        layers.push_back(json::Json{{"id", hit.id},
                                    {"name", n->name},
                                    {"type", std::string(kUpperKindNames[n->kind.index()])},
                                    {"depth", hit.depth}});
    }
    return json::Json{{"layers", std::move(layers)}};
}

}  // namespace

// Several handlers repeat their id for error messages, such as "select.area" and "select.byName";
// a renamed id has to be changed in both places.
std::vector<CommandRecord> selection_commands() {
    return {
        {"select.set", "Select", "{ids: [..]}  (replace the selection)", select_set, false},
        {"select.add", "Add to selection", "{ids}", select_add, false},
        {"select.remove", "Remove from selection", "{ids}", select_remove, false},
        {"select.layersAt", "Layers at a point",
         "{x, y (page coordinates)} → {layers: [{id, name, type, depth}]} (every layer under the point, "
         "front-most first; what the context menu's Select layer lists)",
         select_layers_at, false},
        {"select.all", "Select all", "{}", select_all, false},
        {"select.none", "Select none", "{}", select_none, false},
        {"select.inverse", "Select inverse", "{}", select_inverse, false},
        {"select.area", "Select area",
         "{x, y, width, height (page units; a marquee from x, y), add? (toggle like a Shift marquee), deep? "
         "(nested layers, like Cmd/Ctrl)} → {selection}; with no box: draw one from the keyboard in the app "
         "(arrows move it, Cmd/Ctrl+arrows or Shift+arrows size it, Enter selects, Escape cancels)",
         select_area, false},
        {"select.children", "Select children", "{}", select_children, false},
        {"select.parent", "Select parent", "{}", select_parent, false},
        {"select.next", "Select next sibling", "{}", select_next, false},
        {"select.previous", "Select previous sibling", "{}", select_previous, false},
        {"select.matching", "Select matching layers", "{}", select_matching, false},
        {"select.sameFill", "Select same fill", "{}", select_alike_row<same_fill>, false},
        {"select.sameStroke", "Select same stroke", "{}", select_alike_row<same_stroke>, false},
        {"select.sameEffect", "Select same effect", "{}", select_alike_row<same_effect>, false},
        {"select.sameText", "Select same text properties", "{}", select_alike_row<same_text>, false},
        {"select.sameFont", "Select same font", "{}", select_alike_row<same_font>, false},
        {"select.sameInstance", "Select same instance", "{}", select_alike_row<same_instance>, false},
        {"select.sameProperties", "Select same properties", "{}", select_alike_row<same_properties>, false},
        {"select.byName", "Select layers by name", "{query, page? (default current; \"all\" for every page)}",
         select_by_name, false},
    };
}

}  // namespace brendosta::engine
