/*
 * Copies layers into the session's clipboard and pastes them into a parent, beside a copy, over
 * the selection or in place of other layers. A copy stores whole subtrees, with each root's
 * transform in page coordinates, along with the document and tab they came from. The paste
 * commands choose a parent, position and index, and the shared paste routine then shifts the
 * roots, gives the layers new ids and inserts them. Between documents, links to main components
 * are settled after all items are in. Pasted layers become the selection and are remembered, which
 * decides where the next paste goes.
 */
#include "engine/cmd/edit/clipboard.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/cmd/edit/delete_duplicate.h"
#include "engine/cmd/edit/design_layers.h"
#include "engine/components/layer_copies.h"
#include "engine/instance_rules.h"
#include "engine/layers/layer_lists.h"
#include "engine/library/paste_links.h"
#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Pastes remembered for pasting beside them; past this many the clipboard stops noting more.
constexpr std::size_t kMaxRememberedPastes = 100'000;

json::Json id_list(const std::vector<NodeId>& ids) {
    json::Json out = json::Json::array();
    for (NodeId id : ids)
        out.push_back(id);
    return out;
}

json::Json paste_result(const PasteOutcome& pasted) {
    json::Json out{{"ids", id_list(pasted.ids)}};
    // The warnings key is left out of the answer when there are none.
    if (!pasted.warnings.empty()) {
        json::Json list = json::Json::array();
        for (const auto& w : pasted.warnings)
            list.push_back(w);
        out["warnings"] = std::move(list);
    }
    return out;
}

bool is_page(const model::Document& doc, NodeId id) {
    auto n = model::node_by_id(doc, id);
    return n && model::is_kind<model::Page>(n->kind);
}

// The layer's own transform composed with its ancestors' up to the page.
geom::Affine page_transform(const model::Document& doc, NodeId id) {
    return model::node_transform_to_page(doc, id);
}

// The seen set is shared by all copied roots, so an image used many times is stored once. One that
// the document does not hold is passed over and not marked as seen.
void add_images(const model::Document& doc, const model::Node& node, std::vector<model::StoredImage>& images,
                std::set<std::string>& seen) {
    for (const auto* list : {&node.fills, &node.strokes})
        for (const model::Paint& p : *list) {
            const auto* image = model::paint_if<model::ImagePaint>(&p.kind);
            if (!image || seen.count(image->image)) continue;
            if (const model::StoredImage* stored = doc.images.find(image->image)) {
                seen.insert(image->image);
                images.push_back(*stored);
            }
        }
}

EngineResult<void> copy_to_clipboard(Session& s, std::string_view command, const std::vector<NodeId>& ids) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const DocumentTab& t = **tab;
    std::vector<NodeId> kept;
    for (NodeId id : ids)
        if (!is_page(*t.document, id)) kept.push_back(id);
    // Refused only when every requested layer is a page. In a mixed request the pages are dropped
    // and the rest is copied.
    if (!ids.empty() && kept.empty())
        return unavailable(command, "pages can't be copied; use page.duplicate");
    // Filled in as a local and handed to the session on the last step, so a refused copy leaves
    // the old clipboard as it was. The new one starts with no remembered pastes.
    Clipboard c = build_clipboard(*t.document, kept);
    c.source = t.document;
    c.source_tab = t.id;
    c.source_path = t.path;
    // Only a copy notes main components, not a cut. The paste turns noted ones into instances,
    // whereas a cut component has to come back as the component itself because its original is
    // gone.
    if (command == "edit.copy") {
        for (const auto& item : c.items) {
            if (item.nodes.empty()) continue;
            const auto& kind = item.nodes.front().kind;
            if (model::is_kind<model::Component>(kind) || model::is_kind<model::ComponentSet>(kind))
                c.copied_components.insert(item.root);
        }
    }
    s.clipboard = std::move(c);
    return {};
}

CommandResult edit_copy(Session& s, const json::Json& params) {
    auto targets = target_ids_param("edit.copy", s, params);
    if (!targets) return fail(targets.error());
    if (auto ok = copy_to_clipboard(s, "edit.copy", *targets); !ok) return fail(ok.error());
    // Counts copied roots, so a frame with three children counts as one.
    return json::Json{{"copied", s.clipboard.items.size()}};
}

CommandResult edit_cut(Session& s, const json::Json& params) {
    auto targets = target_ids_param("edit.cut", s, params);
    if (!targets) return fail(targets.error());
    // Has to come before the delete, while the layers can still be read. If it fails, nothing is
    // removed.
    if (auto ok = copy_to_clipboard(s, "edit.cut", *targets); !ok) return fail(ok.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    json::Json ids = json::Json::array();
    // Pages were not copied, so they are kept out of the delete as well and are not lost.
    for (NodeId id : *targets)
        if (!is_page(*(*tab)->document, id)) ids.push_back(id);
    return edit_delete(s, json::Json{{"ids", std::move(ids)}});
}

// Whether the layer is what the clipboard holds: one of its roots in the document it was copied from, or
// a top layer one of its pastes made.
bool is_clipboard_copy(const Clipboard& c, const DocumentTab& t, NodeId id) {
    // Ids are unique only within a document, so a remembered paste is looked up by tab and id
    // together.
    if (c.pasted.contains({t.id, id})) return true;
    if (c.source_tab != t.id) return false;
    return std::any_of(c.items.begin(), c.items.end(), [&](const ClipboardItem& i) { return i.root == id; });
}

struct PastePlace {
    NodeId parent = 0;
    // False only for the fallback to the current page. The position is then judged by what the
    // view shows instead of by the parent's bounds.
    bool chosen = false;
    std::optional<std::size_t> index;   // in the parent's children; appended without
    std::optional<geom::Point> beside;  // where the copies go beside the selected layer
};

// A paste with a copy of the clipboard selected goes beside it, into its parent just above it, moved as
// a duplicate of it would be; none when that parent can't take layers of its own.
std::optional<PastePlace> paste_beside(const DocumentTab& t, NodeId sel) {
    const model::Document& doc = *t.document;
    auto n = model::node_by_id(doc, sel);
    // A page has no parent, so nothing can go beside it.
    if (!n || !n->parent || !model::contains_node(doc, *n->parent)) return std::nullopt;
    // Layers inside an instance can't be added to, so the caller falls back to the page.
    if (enclosing_instance_or_self(doc, *n->parent)) return std::nullopt;
    PastePlace out{*n->parent, true, {}, {}};
    // One past the selected layer in its parent's children, which puts the copy directly above it.
    if (auto at = model::index_in_parent(doc, sel)) out.index = *at + 1;
    if (auto b = model::node_page_bounds(doc, sel)) {
        auto p = model::node_by_id(doc, *n->parent);
        const bool top_level_frame =
            p && model::is_kind<model::Page>(p->kind) && model::is_frame_like(n->kind);
        // Frames directly on a page are set side by side with a gap of 100: one at x 50 that is
        // 200 wide gets its copy at 350. Other layers get theirs at the same spot, and so does a
        // frame whose width is not finite.
        const double ox = top_level_frame && std::isfinite(n->width) ? n->width + 100 : 0;
        out.beside = geom::Point{b->x0 + ox, b->y0};
    }
    return out;
}

// The parent of a paste: the selected frame when one alone is selected and it may take the paste.
PastePlace paste_parent(const Session& s, const DocumentTab& t, const json::Json& params) {
    const model::Document& doc = *t.document;
    // A parent passed by the caller wins over the selection. It may be a whole number of zero or
    // more, or an id as text, and other values are ignored as if none was given.
    if (const json::Json* p = param_value(params, "parent")) {
        if (p->is_number_unsigned()) return {p->get<std::uint64_t>(), true, {}, {}};
        if (p->is_number_integer() && p->get<std::int64_t>() >= 0)
            return {static_cast<NodeId>(p->get<std::int64_t>()), true, {}, {}};
        if (p->is_string())
            if (auto id = model::parse_node_id(p->get_ref<const std::string&>())) return {*id, true, {}, {}};
    }
    const PastePlace page{t.page, false, {}, {}};
    if (t.selection.size() == 1) {
        NodeId sel = t.selection.front();
        // Checked before the frame rule below. A copied frame is usually still selected, and the
        // paste would otherwise go inside it instead of next to it.
        if (is_clipboard_copy(s.clipboard, t, sel)) return paste_beside(t, sel).value_or(page);
        auto n = model::node_by_id(doc, sel);
        if (n && (model::is_kind<model::Frame>(n->kind) || model::is_kind<model::Component>(n->kind) ||
                  model::is_kind<model::ComponentSet>(n->kind))) {
            bool other_document = s.clipboard.source_tab != t.id;
            bool inside_copied = false;
            if (!other_document) {
                NodeId at = sel;
                // Climbs from the selected layer through its parents to see whether it lies inside
                // a copied main component. Pasting there would put an instance of a component
                // inside that same component, so the page is used instead. The step limit ends the
                // climb even if parent links form a loop.
                for (std::size_t step = 0; step <= model::kMaxUpSteps; ++step) {
                    if (s.clipboard.copied_components.count(at)) {
                        inside_copied = true;
                        break;
                    }
                    auto a = model::node_by_id(doc, at);
                    if (!a || !a->parent) break;
                    at = *a->parent;
                }
            }
            if (other_document || !inside_copied) return {sel, true, {}, {}};
        }
    }
    return page;
}

std::optional<geom::Point> paste_position(const Session& s, const DocumentTab& t, const json::Json& params,
                                          NodeId parent, bool chosen) {
    auto x = number_param(params, "x");
    auto y = number_param(params, "y");
    // Both numbers are needed; one alone has no effect.
    if (x && y) return geom::Point{*x, *y};
    const auto& bounds = s.clipboard.bounds;
    // No position means the layers keep the page coordinates they were copied at.
    if (!bounds) return std::nullopt;
    const double w = bounds->x1 - bounds->x0;
    const double h = bounds->y1 - bounds->y0;
    if (!chosen) {
        const ViewState& v = t.view;
        // The lower bound keeps a zoom of zero from causing a division by zero.
        const double zoom = std::max(v.zoom, 1e-9);
        // Turns the view into page coordinates. A view 1000 wide, centred at 500 with a zoom of 2,
        // shows 1000 / 2 = 500 page units, from 250 to 750.
        const double vx0 = v.center_x - v.width / (2 * zoom);
        const double vy0 = v.center_y - v.height / (2 * zoom);
        const double vx1 = vx0 + v.width / zoom;
        const double vy1 = vy0 + v.height / zoom;
        const double ox = std::min(bounds->x1, vx1) - std::max(bounds->x0, vx0);
        const double oy = std::min(bounds->y1, vy1) - std::max(bounds->y0, vy0);
        // Layers that would land out of sight are centred in the view. The tests are written as
        // negations so that an overlap that is NaN counts as none, just like edges that only
        // touch.
        if (!(ox > 0) || !(oy > 0)) return geom::Point{v.center_x - w / 2, v.center_y - h / 2};
        return std::nullopt;
    }
    auto pb = model::node_page_bounds(*t.document, parent);
    if (!pb) return std::nullopt;
    // The copied bounds must lie fully within the parent, with its right and bottom edges
    // excluded. Bounds from 0 to 100 in a parent from 0 to 100 therefore do not count as inside,
    // and centring gives 50 - 50 = 0, the same place.
    bool inside = bounds->x0 >= pb->x0 && bounds->x0 < pb->x1 && bounds->x1 >= pb->x0 &&
                  bounds->x1 < pb->x1 && bounds->y0 >= pb->y0 && bounds->y0 < pb->y1 &&
                  bounds->y1 >= pb->y0 && bounds->y1 < pb->y1;
    if (inside) return std::nullopt;
    return geom::Point{(pb->x0 + pb->x1) / 2 - w / 2, (pb->y0 + pb->y1) / 2 - h / 2};
}

CommandResult edit_paste_over(Session& s, const json::Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const DocumentTab& t = **tab;
    NodeId parent = t.page;
    std::optional<geom::Point> position;
    // Only the first selected layer matters: the paste goes into its parent, at its top-left
    // corner. With nothing selected it goes to the current page at the copied coordinates.
    if (!t.selection.empty()) {
        NodeId first = t.selection.front();
        if (auto n = model::node_by_id(*t.document, first); n && n->parent) parent = *n->parent;
        if (auto b = model::node_page_bounds(*t.document, first)) position = geom::Point{b->x0, b->y0};
    }
    auto pasted = paste_clipboard(s, parent, position);
    if (!pasted) return fail(pasted.error());
    set_selection(s, pasted->ids);
    return paste_result(*pasted);
}

std::size_t clipboard_layer_count(const Clipboard& c) {
    std::size_t n = 0;
    // An item without layers still counts as one, so every item adds to the paste budget.
    for (const auto& item : c.items)
        n += std::max<std::size_t>(item.nodes.size(), 1);
    return n;
}

CommandResult edit_paste_replace(Session& s, const json::Json& params) {
    constexpr std::string_view id = "edit.pasteReplace";
    auto targets = target_ids_param(id, s, params);
    if (!targets) return fail(targets.error());
    const std::size_t per_paste = clipboard_layer_count(s.clipboard);
    std::size_t pasted_layers = 0;
    PasteOutcome all;
    for (NodeId target : *targets) {
        auto tab = current_tab(s);
        if (!tab) return fail(tab.error());
        const model::Document& doc = *(*tab)->document;
        auto n = model::node_by_id(doc, target);
        // A target may be gone by now, for example when it lay inside one that was already
        // replaced.
        if (!n) continue;
        if (!n->parent) return invalid_params(id, "can't replace a page");
        // With an empty clipboard the budget is skipped, so that the paste below reports the real
        // reason.
        if (!s.clipboard.items.empty())
            if (auto ok = paste_budget_check(pasted_layers, per_paste); !ok) return fail(ok.error());
        // The parent, index and position are read before the paste, because it changes the
        // document that the node was looked up in.
        const NodeId parent = *n->parent;
        const std::size_t index = model::index_in_parent(doc, target).value_or(0);
        std::optional<geom::Point> position;
        if (auto b = model::node_page_bounds(doc, target)) position = geom::Point{b->x0, b->y0};
        auto pasted = paste_clipboard(s, parent, position);
        if (!pasted) return fail(pasted.error());
        pasted_layers += per_paste;
        model::Document& d = document_make_mut((*tab)->document);
        // The copies were appended to the parent and are now moved to the target's place. For a
        // target at index 3 and two copies, they go to 3 and 4 and push the target to 5.
        for (std::size_t k = 0; k < pasted->ids.size(); ++k)
            if (auto moved = from_doc(model::reorder_in_parent(d, pasted->ids[k], index + k)); !moved)
                return fail(moved.error());
        // Removed only after the copies are in place, so the index taken from the target holds
        // during the moves.
        if (auto gone = from_doc(model::delete_node(d, target)); !gone) return fail(gone.error());
        all.ids.insert(all.ids.end(), pasted->ids.begin(), pasted->ids.end());
        // Each target can bring the same warning, so a text already in the list is not added
        // again.
        for (auto& w : pasted->warnings)
            if (std::find(all.warnings.begin(), all.warnings.end(), w) == all.warnings.end())
                all.warnings.push_back(std::move(w));
    }
    set_selection(s, all.ids);
    return paste_result(all);
}

// Instances whose main component did not come along point at ids of the source document, which may be
// other layers here: they become plain frames. Each pasted layer is judged by its record in the source,
// so that source ids are compared only with source ids and target ids only with target ids.
std::size_t detach_foreign_instances(model::Document& doc, const model::Document& source,
                                     const model::IdMap& ids, const PastedLinks& linked) {
    std::size_t detached = 0;
    // The map leads from ids in the source document to ids in this one. Pairs missing on either
    // side are skipped.
    for (const auto& [old, now] : ids) {
        const model::Node* from = source.nodes.find(old);
        const model::Node* n = doc.nodes.find(now);
        if (!from || !n) continue;
        std::optional<NodeId> source_now = n->source;
        // A source link set by the library step is kept. Any other is translated through the map:
        // if source layer 7 was pasted as 42, a link to 7 becomes 42, and if 7 was not pasted the
        // link is cleared.
        if (!linked.sources.count(now)) {
            source_now.reset();
            if (from->source)
                if (auto it = ids.find(*from->source); it != ids.end()) source_now = it->second;
        }
        std::optional<NodeId> main_now;
        bool foreign = false;
        // Instances whose main component the library step has linked are left alone. For the
        // others the component id in the source record decides: it is translated when that
        // component was pasted too, and foreign when it was not.
        if (std::holds_alternative<model::Instance>(n->kind) && !linked.mains.count(now)) {
            const auto* was = std::get_if<model::Instance>(&from->kind);
            auto it = was ? ids.find(was->component) : ids.end();
            if (it != ids.end())
                main_now = it->second;
            else
                foreign = true;
        }
        const auto* inst = std::get_if<model::Instance>(&n->kind);
        // Leaves layers that need no change unopened. The instance pointer is only used when a new
        // main was found, which happens for instances alone.
        if (source_now == n->source && !foreign && (!main_now || inst->component == *main_now)) continue;
        model::Node* w = model::node_mut(doc, now);
        w->source = source_now;
        if (foreign) {
            // Only the kind changes, so the layer keeps its other fields, such as its name and
            // fills.
            w->kind = model::Frame{};
            ++detached;
        } else if (main_now) {
            std::get<model::Instance>(w->kind).component = *main_now;
        }
    }
    return detached;
}

}  // namespace

EngineResult<void> paste_budget_check(std::size_t done, std::size_t more) {
    // Compares without adding, since the sum of two large counts could wrap. If the limit were 10
    // with 7 done, 4 more would fail because 4 > 10 - 7.
    if (done > kMaxPastedLayers || more > kMaxPastedLayers - done)
        return fail(Message{
            fmt::format("pasting to replace stops at {} layers: replace fewer layers at a time or copy fewer",
                        kMaxPastedLayers)});
    return {};
}

Clipboard build_clipboard(const model::Document& doc, std::span<const NodeId> ids) {
    Clipboard c;
    // Layers that lie inside another requested one are dropped, as they come along with it.
    // Document order keeps the stacking the same after a paste, whatever order the ids came in.
    std::vector<NodeId> roots = sort_by_document_order(doc, topmost_layers(doc, ids));
    std::set<std::string> seen_images;
    for (NodeId root : roots) {
        ClipboardItem item{root, {}};
        // The root comes first in the list, and both the code below and the paste read it from the
        // front.
        for (NodeId id : model::node_and_descendants(doc, root)) {
            if (auto n = model::node_by_id(doc, id)) item.nodes.push_back(*n);
        }
        // Stored relative to the page, so the root can be pasted into a different parent by
        // applying that parent's inverse transform. The layers under it keep their own transforms.
        if (!item.nodes.empty()) item.nodes.front().transform = page_transform(doc, root);
        for (const model::Node& n : item.nodes)
            add_images(doc, n, c.images, seen_images);
        c.items.push_back(std::move(item));
    }
    for (NodeId root : roots) {
        auto b = model::node_page_bounds(doc, root);
        if (!b) continue;
        // The first root with bounds starts the box and the later ones widen it. If none has
        // bounds, the clipboard has none and a paste is not shifted.
        if (!c.bounds) {
            c.bounds = *b;
            continue;
        }
        // A comparison with NaN keeps the value held.
        geom::Rect& u = *c.bounds;
        if (b->x0 < u.x0) u.x0 = b->x0;
        if (b->y0 < u.y0) u.y0 = b->y0;
        if (b->x1 > u.x1) u.x1 = b->x1;
        if (b->y1 > u.y1) u.y1 = b->y1;
    }
    return c;
}

EngineResult<PasteOutcome> paste_clipboard(Session& s, NodeId parent, std::optional<geom::Point> position,
                                           std::optional<std::size_t> index) {
    Clipboard& clip = s.clipboard;
    if (clip.items.empty()) return unavailable("edit.paste", "the clipboard is empty");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    // Judged by tab, and it decides whether copied components become instances and whether links
    // have to be settled.
    const bool same_document = clip.source_tab == t.id;
    const bool cross_document = clip.source && !same_document;
    model::Document& doc = document_make_mut(t.document);
    // Images the document already holds under the same id are not added twice.
    for (const auto& image : clip.images)
        if (!doc.images.find(image.id)) doc.images.push_back(image);

    const NodeId page = model::page_of_node(doc, parent).value_or(parent);
    double dx = 0, dy = 0;
    // One shift is used for all items, so their distances stay the same. With copied bounds
    // starting at x 100 and a position of 250, every root moves by 150.
    if (position && clip.bounds) {
        dx = position->x - clip.bounds->x0;
        dy = position->y - clip.bounds->y0;
    }

    PasteOutcome out;
    // Gathers the new ids of all items, because an instance in one item may have its main
    // component in another. Links are therefore settled after the loop.
    model::IdMap whole;
    for (const ClipboardItem& item : clip.items) {
        if (item.nodes.empty()) continue;
        // Moves on by one for each root already pasted, so an index of 4 gives 4, 5 and 6 and the
        // order is kept.
        const std::optional<std::size_t> at =
            index ? std::optional<std::size_t>(*index + out.ids.size()) : std::nullopt;
        geom::Affine root = item.nodes.front().transform;
        root.e += dx;
        root.f += dy;
        // A main component copied within its document comes back as an instance of it, but into a set as
        // a variant.
        if (same_document && clip.copied_components.contains(item.root) &&
            model::is_kind<model::Component>(item.nodes.front().kind)) {
            if (copies_as_instance(doc, item.root, parent)) {
                // The parent's inverse turns the page transform into one relative to the parent,
                // so the instance shows up at the intended place on the page.
                auto made = instance_with_transform(doc, item.root, parent,
                                                    page_transform(doc, parent).inverse() * root, at);
                if (!made) return fail(made.error());
                out.ids.push_back(*made);
                continue;
            }
        }
        model::IdMap ids;
        for (const model::Node& n : item.nodes)
            ids.emplace(n.id, model::take_new_id(doc));
        NodeId target = parent;
        // A section is only placed in a page or another section. With any other parent it goes to
        // that parent's page.
        if (model::is_kind<model::Section>(item.nodes.front().kind)) {
            auto p = model::node_by_id(doc, parent);
            if (!p || !(model::is_kind<model::Page>(p->kind) || model::is_kind<model::Section>(p->kind)))
                target = page;
        }
        // Pastes a copy of the stored layers, so the clipboard can be pasted again.
        std::vector<model::Node> nodes = item.nodes;
        nodes.front().transform = page_transform(doc, target).inverse() * root;
        // The index refers to the children of the requested parent, so it is dropped when a
        // section was sent to the page instead.
        auto inserted = from_doc(model::insert_subtree(doc, std::move(nodes), ids, item.root, target,
                                                       target == parent ? at : std::nullopt));
        if (!inserted) return fail(inserted.error());
        // A component that ends up directly in a set has become a variant of it and needs an extra
        // step to fit in.
        if (const model::Node* set = doc.nodes.find(target);
            set && model::is_kind<model::ComponentSet>(set->kind) &&
            model::is_kind<model::Component>(item.nodes.front().kind))
            settle_copied_variant(doc, target, *inserted);
        out.ids.push_back(*inserted);
        whole.insert(ids.begin(), ids.end());
    }
    if (cross_document) {
        // Instances of linked library copies, or of components the source publishes, keep their links.
        auto linked = link_pasted_layers(doc, *clip.source, clip.source_path, whole);
        if (!linked) return fail(linked.error());
        // Runs after the library step and is given its result, so that the links just made are not
        // undone here.
        if (std::size_t n = detach_foreign_instances(doc, *clip.source, whole, *linked); n > 0)
            out.warnings.push_back(
                n == 1 ? std::string("1 pasted instance was detached: its main component is in the document "
                                     "it was copied from")
                       : fmt::format("{} pasted instances were detached: their main components are in the "
                                     "document they were copied from",
                                     n));
    }
    // The limit is tested once per paste, before its roots are added, so the set can end somewhat
    // above it. Pastes that are not remembered still work, but selecting them no longer puts the
    // next paste beside them.
    if (clip.pasted.size() < kMaxRememberedPastes)
        for (NodeId id : out.ids)
            clip.pasted.insert({t.id, id});
    return out;
}

CommandResult edit_paste(Session& s, const json::Json& params) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const PastePlace place = paste_parent(s, **tab, params);
    std::optional<geom::Point> position = paste_position(s, **tab, params, place.parent, place.chosen);
    auto x = number_param(params, "x");
    auto y = number_param(params, "y");
    // A full pair of coordinates from the caller wins over the place beside the selected layer.
    if (place.beside && !(x && y)) position = place.beside;
    auto pasted = paste_clipboard(s, place.parent, position, place.index);
    if (!pasted) return fail(pasted.error());
    // Selecting the new layers makes repeated pastes move along. A copied frame 200 wide at x 0 on
    // the page gets copies at 300 and then 600, each placed beside the one before.
    set_selection(s, pasted->ids);
    return paste_result(*pasted);
}

// The last field is false only for the plain copy, which fills the clipboard and leaves the
// document as it is.
std::vector<CommandRecord> clipboard_commands() {
    return {
        {"edit.copy", "Copy", "{ids?}", edit_copy, false},
        {"edit.cut", "Cut", "{ids?}", edit_cut, true},
        {"edit.paste", "Paste",
         "{parent?, x?, y? (page coordinates of the pasted top-left)}  a copied main component pastes as an "
         "instance of it within its file (cut ones, and pastes into other files, keep the component); with "
         "the "
         "copied layer or an earlier paste of it selected, the paste goes beside that layer",
         edit_paste, true},
        {"edit.pasteDesignLayers", "Paste design layers",
         "{html (the clipboard's HTML) | data (base64 of the clipboard's design data, at most 256 MB), "
         "parent?, "
         "x?, y?}  layers copied from another design app (a .fig canvas in the clipboard's HTML), read like "
         "a "
         ".fig file (best effort, with `warnings`), pasted as edit.paste pastes",
         edit_paste_design_layers, true},
        {"edit.pasteOver", "Paste over selection", "{}", edit_paste_over, true},
        {"edit.pasteReplace", "Paste to replace", "{ids?}", edit_paste_replace, true},
    };
}

}  // namespace brendosta::engine
