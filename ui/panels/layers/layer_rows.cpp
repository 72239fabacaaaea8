/*
 * Turns the document's node tree into a flat list of rows, either by walking the expanded layers
 * or by searching display names. visible_layer_rows chooses between the two by whether the query
 * is empty. Both walks hand hidden and locked flags down from parent to child, so a row tells what
 * its ancestors impose and not its own state. LayerRowsCache keeps the last list and compares
 * snapshots to avoid building it again after edits that leave the tree rows alone.
 */
#include "ui/panels/layers/layer_rows.h"

#include <array>

#include "base/hash.h"
#include "base/unicode.h"
#include "engine/instance_rules.h"
#include "model/tree.h"
#include "ui/i18n/layer_kinds.h"
#include "ui/i18n/lookup.h"

namespace brendosta::ui {
namespace {

// A section can hide its contents while staying visible itself, so the flag handed to descendants
// needs both tests.
bool hides_contents(const model::Node& n) {
    if (!n.visible) return true;
    const auto* s = std::get_if<model::Section>(&n.kind);
    return s && s->contents_hidden;
}

}  // namespace

namespace {

// The rows below `node`, whose own flags are given; each child is looked up once.
void child_rows(const model::Document& doc, const model::Node& node, std::uint64_t depth, bool hidden,
                bool locked, const std::set<NodeId>& expanded, std::vector<LayerRow>& out) {
    const auto& children = node.children;
    // Counts down with the test before the decrement, so the unsigned index cannot wrap: three
    // children give 2, 1, 0 and an empty list gives no pass.
    for (std::size_t i = children.size(); i-- > 0;) {
        const NodeId id = children[i];
        const model::Node* child = doc.nodes.find(id);
        if (!child) continue;
        // The flags are those from above; the child's own are mixed in further down, for its
        // descendants. A boolean operation counts as having children even when it is empty.
        out.push_back(LayerRow{id, depth,
                               !child->children.empty() || model::is_kind<model::BooleanOp>(child->kind),
                               hidden, locked});
        // The depth test bounds the recursion: a row at depth 63 can still open, while one at
        // depth 64 is listed without its children.
        if (depth < kMaxTreeDepth && !child->children.empty() && expanded.count(id))
            child_rows(doc, *child, depth + 1, hidden || hides_contents(*child), locked || child->locked,
                       expanded, out);
    }
}

}  // namespace

void layer_tree_rows(const model::Document& doc, NodeId start, std::uint64_t depth, bool parent_hidden,
                     bool parent_locked, const std::set<NodeId>& expanded, std::vector<LayerRow>& out) {
    const model::Node* node = doc.nodes.find(start);
    if (!node) return;
    bool hidden = false, locked = false;
    // A page hands down no flags, and the ones passed in are dropped too.
    if (!model::is_kind<model::Page>(node->kind)) {
        hidden = parent_hidden || hides_contents(*node);
        locked = parent_locked || node->locked;
    }
    child_rows(doc, *node, depth, hidden, locked, expanded, out);
}

void layer_search_rows(const model::Document& doc, NodeId page, std::string_view query,
                       std::vector<LayerRow>& out) {
    const model::Node* root = doc.nodes.find(page);
    if (!root) return;
    // Depth-first with an explicit stack, children pushed first-to-last so the last child comes out
    // first; each entry carries the flags its ancestors below the page give it.
    struct Visit {
        NodeId id;
        bool hidden, locked;
    };
    std::vector<Visit> stack;
    for (NodeId c : root->children)
        stack.push_back({c, false, false});
    while (!stack.empty()) {
        const Visit v = stack.back();
        stack.pop_back();
        const model::Node* n = doc.nodes.find(v.id);
        if (!n) continue;
        if (base::lowered_contains(layer_display_name(*n), query))
            out.push_back(LayerRow{v.id, 0, false, v.hidden, v.locked});
        // At the limit the walk stops going deeper but still tests the layers already on the
        // stack, so the list can end somewhat longer than kSearchRowLimit.
        if (out.size() >= kSearchRowLimit) continue;
        const bool hidden = v.hidden || hides_contents(*n);
        const bool locked = v.locked || n->locked;
        for (NodeId c : n->children)
            stack.push_back({c, hidden, locked});
    }
}

// Text of white space alone becomes empty, which visible_layer_rows takes as a request for the
// tree.
std::string normalise_layer_query(std::string_view text) {
    return base::to_lower(base::trim_white_space(text));
}

std::vector<LayerRow> visible_layer_rows(const model::Document& doc, NodeId page, std::string_view query,
                                         const std::set<NodeId>& expanded) {
    std::vector<LayerRow> rows;
    if (query.empty())
        layer_tree_rows(doc, page, 0, false, false, expanded, rows);
    else
        layer_search_rows(doc, page, query, rows);
    return rows;
}

std::string_view layer_kind_label(const model::Node& node) {
    return i18n::layer_kind_key(node);
}

// The view can point into the node's own name, so it must not outlive the node or a change of that
// name.
std::string_view layer_display_name(const model::Node& node) {
    return node.name.empty() ? layer_kind_label(node) : std::string_view(node.name);
}

bool is_component_family(const model::Node& node) {
    return model::is_kind<model::Component>(node.kind) || model::is_kind<model::ComponentSet>(node.kind) ||
           model::is_kind<model::Instance>(node.kind);
}

// The parent must be a page: a frame inside another frame is not semibold, nor is a node without a
// parent.
bool layer_name_semibold(const model::Document& doc, const model::Node& node) {
    if (!node.parent) return false;
    const model::Node* p = doc.nodes.find(*node.parent);
    if (!p || !model::is_kind<model::Page>(p->kind)) return false;
    return model::is_kind<model::Frame>(node.kind) || model::is_kind<model::Section>(node.kind) ||
           is_component_family(node);
}

bool accepts_drop_inside(const model::Node& node) {
    return model::is_kind<model::Frame>(node.kind) || model::is_kind<model::Group>(node.kind) ||
           model::is_kind<model::Section>(node.kind) || model::is_kind<model::BooleanOp>(node.kind) ||
           model::is_kind<model::Component>(node.kind) || model::is_kind<model::ComponentSet>(node.kind);
}

// The set iterates in ascending order, so ids 3 and 7 hash alike whichever was expanded first.
std::uint64_t expanded_set_hash(const std::set<NodeId>& expanded) {
    base::SipHasher13 h;
    for (NodeId id : expanded)
        h.write_u64(id);
    return h.finish();
}

namespace {

// Past this many changed layers the rows are made again rather than compared.
constexpr std::size_t kMaxComparedChanges = 256;

// Whether the tree rows of `doc` are those of `before`: every layer that differs keeps what the rows
// read (its children, its visibility and lock, its kind), so an edit of a property (a drag's move, a
// colour) costs what it changed, not the page.
bool same_tree_rows(const model::Document& doc, const model::Document& before) {
    const auto changed = model::diff_node_ids(doc, before, kMaxComparedChanges);
    if (!changed) return false;
    for (NodeId id : *changed) {
        const model::Node* a = doc.nodes.find(id);
        const model::Node* b = before.nodes.find(id);
        // A layer found in one snapshot alone was added or removed, so the rows must be rebuilt.
        if (!a || !b) return false;
        // The kind index does not reveal a section's contents_hidden, hence the separate
        // hides_contents comparison.
        if (a->kind.index() != b->kind.index() || a->visible != b->visible || a->locked != b->locked ||
            hides_contents(*a) != hides_contents(*b) || !(a->children == b->children))
            return false;
    }
    return true;
}

}  // namespace

// The returned reference is to the cache's own vector, whose contents the next rebuild replaces.
const std::vector<LayerRow>& LayerRowsCache::get(const std::shared_ptr<const model::Document>& doc,
                                                 NodeId page, std::string_view query,
                                                 const std::set<NodeId>& expanded) {
    // Search ignores expansion, so its hash is fixed at 0 and expanding a layer does not repeat
    // the search.
    LayerRowsKey key{doc.get(), page, query.empty() ? expanded_set_hash(expanded) : 0, std::string(query)};
    if (key_ && *key_ == key) return rows_;
    // Reuse across snapshots is limited to the tree, because same_tree_rows does not compare names
    // and a rename can change which layers a search finds.
    if (key_ && doc && held_ && query.empty() && key_->query.empty() && key_->page == page &&
        key_->expanded_hash == key.expanded_hash && same_tree_rows(*doc, *held_)) {
        // Moving on to the new snapshot keeps the next comparison down to the edits made since
        // this call.
        held_ = doc;
        key_ = std::move(key);
        return rows_;
    }
    held_ = doc;
    rows_ = doc ? visible_layer_rows(*doc, page, query, expanded) : std::vector<LayerRow>{};
    key_ = std::move(key);
    ++builds_;
    return rows_;
}

}  // namespace brendosta::ui
