/*
 * Reads and edits the node tree of a document: inserting, copying, deleting and moving nodes,
 * walking up and down, and working out which modes apply. A link is stored twice, as the child's
 * `parent` and in the parent's `children`, so code that attaches or moves a node has to keep both
 * in step. The insert, delete and move functions test their conditions before touching the tree,
 * then write through node_mut or call record_change so that the changed layers are marked. Walks
 * are bounded by depth or count, so even a cycle in the links ends them.
 */
#include "model/tree.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include <fmt/format.h>

#include "base/number_text.h"
#include "base/unicode.h"
#include "model/prototype.h"

namespace brendosta::model {

namespace {

std::string id_text(NodeId id) {
    return base::format_uint(id);
}

DocError no_such_node(NodeId id) {
    return DocError{NoSuchNode{id}};
}
DocError message(std::string text) {
    return DocError{DocMessage{std::move(text)}};
}
tl::unexpected<DocError> fail(DocError e) {
    return tl::unexpected<DocError>(std::move(e));
}

// Takes out every occurrence, so an id listed twice leaves no stale entry behind.
void erase_all(std::vector<NodeId>& list, NodeId id) {
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}
void erase_all(ChildList& list, NodeId id) {
    list.erase_value(id);
}

// No index, or one past the end, appends.
void insert_at(ChildList& list, NodeId id, std::optional<std::size_t> index) {
    if (index && *index <= list.size())
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(*index), id);
    else
        list.push_back(id);
}

// Pre-order subtree walk; stops once the list holds more than `limit` ids.
std::vector<NodeId> subtree_ids(const Document& doc, NodeId root, std::size_t limit) {
    std::vector<NodeId> out;
    std::vector<NodeId> stack{root};
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        const Node* n = doc.nodes.find(id);
        if (n == nullptr) continue;
        out.push_back(id);
        // The test follows the push, so the result can reach limit + 1 ids; subtree_snapshot uses
        // this to tell a full list from one cut short. It also ends the walk on a cycle, since
        // visited ids aren't remembered and a node listed twice appears twice.
        if (out.size() > limit) break;
        // Pushed in reverse so that the first child is popped first, which gives the pre-order.
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(*it);
    }
    return out;
}

// The node's transform composed with those of its ancestors below the page, each parent's applied
// after its child's; stops at a page, a missing node or after kMaxAncestors levels.
geom::Affine page_transform(const Document& doc, NodeId id) {
    geom::Affine t;
    NodeId cur = id;
    for (std::size_t level = 0; level < kMaxAncestors; ++level) {
        const Node* n = doc.nodes.find(cur);
        if (n == nullptr || is_kind<Page>(n->kind)) break;
        // The parent goes on the left and so applies last: a layer at x 10 in a frame at x 100
        // comes out at 110. The page's own transform is left out by the break above.
        t = n->transform * t;
        if (!n->parent) break;
        cur = *n->parent;
    }
    return t;
}

// The inverse without a check: a singular transform gives non-finite values, which the engine's
// check of changed layers then refuses.
geom::Affine unchecked_inverse(const geom::Affine& m) {
    // One over the determinant. A scale of 2 with offset e = 10 gives k = 0.25, so the inverse has
    // a = 0.5 and e = -5, which takes 10 back to 0.
    const double k = 1 / (m.a * m.d - m.b * m.c);
    return geom::Affine{
        m.d * k, -m.b * k, -m.c * k, m.a * k, (m.c * m.f - m.d * m.e) * k, (m.b * m.e - m.a * m.f) * k};
}

// True when `id` is `start` or one of the first `limit - 1` ancestors above it.
bool meets_on_way_up(const Document& doc, NodeId start, NodeId id, std::size_t limit) {
    NodeId cur = start;
    for (std::size_t looked = 0; looked < limit; ++looked) {
        // Compared before the lookup, so a node meets itself at once and moving it into itself is
        // refused as a cycle.
        if (cur == id) return true;
        const Node* n = doc.nodes.find(cur);
        if (n == nullptr || !n->parent) return false;
        cur = *n->parent;
    }
    return false;
}

// The functions that attach a node call this before their first write. That is why they can use
// node_mut on the parent afterwards without testing for null.
DocResult<const Node*> container(const Document& doc, NodeId parent) {
    const Node* p = doc.nodes.find(parent);
    if (p == nullptr) return fail(no_such_node(parent));
    if (!is_container(p->kind)) return fail(DocError{CannotContainChildren{parent}});
    return p;
}

void map_destination(NodeId& dest, const IdMap& ids) {
    // An id without an entry stays as it is, so a reference to a layer outside the copied set
    // keeps its original target.
    if (auto it = ids.find(dest); it != ids.end()) dest = it->second;
}

// Points references inside a copied node at the copies.
void remap_references(Node& n, const IdMap& ids) {
    if (!n.interactions.empty())
        n.interactions.edit([&](std::vector<Interaction>& interactions) {
            for (Interaction& interaction : interactions)
                for_each_action(interaction.actions, [&](Action& action) {
                    std::visit(
                        [&](auto& a) {
                            using A = std::decay_t<decltype(a)>;
                            if constexpr (std::is_same_v<A, Navigate> || std::is_same_v<A, ScrollTo> ||
                                          std::is_same_v<A, OpenOverlay> || std::is_same_v<A, SwapOverlay> ||
                                          std::is_same_v<A, ChangeTo>)
                                map_destination(a.dest, ids);
                        },
                        action.kind);
                });
        });
    // An instance copied together with its component follows the copied component; copied alone,
    // it stays with the original.
    if (auto* instance = std::get_if<Instance>(&n.kind)) map_destination(instance->component, ids);
    // A layer mirroring a main layer copied alongside mirrors the copy.
    if (n.source) map_destination(*n.source, ids);
    for (auto* paints : {&n.fills, &n.strokes})
        for (Paint& p : *paints)
            if (auto* pattern = paint_if<PatternPaint>(&p.kind)) map_destination(pattern->source, ids);
}

// The existing nodes of a subtree, each once, in pre-order.
std::vector<Node> copy_subtree_nodes(const Document& doc, NodeId source) {
    // A node reachable by two ways is taken once, as insert_subtree refuses two nodes with the
    // same new id. The lookup can be dereferenced because subtree_ids lists only ids it has found.
    std::vector<Node> nodes;
    std::unordered_set<NodeId> seen;
    for (NodeId id : subtree_ids(doc, source, kMaxSubtreeIds))
        if (seen.insert(id).second) nodes.push_back(*doc.nodes.find(id));
    return nodes;
}

}  // namespace

std::string DocError::text() const {
    return std::visit(
        [](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, NoSuchNode>)
                return fmt::format("no such node {}", id_text(e.id));
            else if constexpr (std::is_same_v<E, CannotContainChildren>)
                return fmt::format("{} can't contain children", id_text(e.id));
            else if constexpr (std::is_same_v<E, WouldCreateCycle>)
                return fmt::format("moving {} into {} would create a cycle", id_text(e.moved),
                                   id_text(e.target));
            else
                return e.text;
        },
        kind);
}

// ---- Access

NodeRecord node_by_id(const Document& doc, NodeId id) {
    return doc.nodes.get(id);
}

DocResult<NodeRecord> node_or_error(const Document& doc, NodeId id) {
    NodeRecord r = doc.nodes.get(id);
    if (!r) return fail(no_such_node(id));
    return r;
}

bool contains_node(const Document& doc, NodeId id) {
    return doc.nodes.contains(id);
}

std::optional<Node> copy_of_node(const Document& doc, NodeId id) {
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return std::nullopt;
    return *n;
}

// Gives write access without recording a change; node_mut does the same and records it.
Node* make_node_unique(Document& doc, NodeId id) {
    return doc.nodes.mutate(id);
}

Node* node_mut(Document& doc, NodeId id) {
    Node* n = doc.nodes.mutate(id);
    // Recorded when the pointer is handed out, before the caller has written anything, so ask for
    // it only when a change will follow. An unknown id records nothing.
    if (n != nullptr) record_change(doc, id);
    return n;
}

DocResult<Node*> node_mut_or_error(Document& doc, NodeId id) {
    Node* n = node_mut(doc, id);
    if (n == nullptr) return fail(no_such_node(id));
    return n;
}

// Puts `record` in place of one with equal content, so the document reads the same afterwards and
// no change is recorded. Unless the layer was touched before, its mark is taken off as well. A
// record that differs, or whose node is gone, is refused.
bool replace_node(Document& doc, NodeRecord record, bool was_touched) {
    if (!record) return false;
    const NodeId id = record->id;
    NodeRecord current = doc.nodes.get(id);
    if (!current || (current != record && !(*current == *record))) return false;
    doc.nodes.insert_or_assign(id, std::move(record));
    if (!was_touched) doc.touched.erase(id);
    return true;
}

// ---- Insertion

DocResult<NodeId> insert_node(Document& doc, Node node, NodeId parent, std::optional<std::size_t> index) {
    if (auto p = container(doc, parent); !p) return fail(p.error());
    const NodeId id = node.id;
    if (doc.nodes.contains(id)) return fail(message(fmt::format("node {} already exists", id_text(id))));
    adopt_id(doc, id);
    // Replaces whatever parent the node came with; its `children` stay as given.
    node.parent = parent;
    doc.nodes.insert_or_assign(id, std::make_shared<Node>(std::move(node)));
    record_change(doc, id);
    insert_at(node_mut(doc, parent)->children, id, index);
    return id;
}

DocResult<NodeId> add_new_node(Document& doc, NodeId parent, NodeKind kind, std::string name, double x,
                               double y, double width, double height) {
    // The id is drawn before insert_node looks at the parent, so a refused parent comes after that
    // step.
    const NodeId id = take_new_id(doc);
    Node n = new_node(id, std::move(kind), std::move(name), width, height);
    n.transform = geom::Affine{1, 0, 0, 1, x, y};
    return insert_node(doc, std::move(n), parent);
}

DocResult<NodeId> insert_page(Document& doc, Node node) {
    const NodeId id = node.id;
    if (!is_kind<Page>(node.kind)) return fail(message(fmt::format("{} is not a page", id_text(id))));
    if (doc.nodes.contains(id)) return fail(message(fmt::format("node {} already exists", id_text(id))));
    // Whatever the caller's node says, a page has no parent and starts without children; layers
    // are put into it afterwards.
    node.parent.reset();
    node.children.clear();
    adopt_id(doc, id);
    doc.nodes.insert_or_assign(id, std::make_shared<Node>(std::move(node)));
    record_change(doc, id);
    doc.pages.push_back(id);
    return id;
}

// `nodes` still carry their old ids and `ids` maps old to new. Nodes without an entry are left out
// and links to them dropped: with 5 -> 20 and 6 -> 21, a node 5 with children 6 and 7 becomes node
// 20 with the single child 21.
DocResult<NodeId> insert_subtree(Document& doc, std::vector<Node> nodes, const IdMap& ids, NodeId old_root,
                                 NodeId parent, std::optional<std::size_t> index) {
    if (auto p = container(doc, parent); !p) return fail(p.error());
    const auto root_it = ids.find(old_root);
    if (root_it == ids.end()) return fail(no_such_node(old_root));
    const NodeId new_root = root_it->second;

    // Refuse before changing anything when a copy would land on an existing node or on another copy,
    // or when the root itself is not among the nodes (its id would dangle in the parent).
    {
        bool has_root = false;
        std::unordered_set<NodeId> placed;
        for (const Node& n : nodes) {
            const auto it = ids.find(n.id);
            if (it == ids.end()) continue;
            has_root = has_root || n.id == old_root;
            if (doc.nodes.contains(it->second) || !placed.insert(it->second).second)
                return fail(message(fmt::format("node {} already exists", id_text(it->second))));
        }
        if (!has_root) return fail(no_such_node(old_root));
    }

    for (Node& n : nodes) {
        const auto it = ids.find(n.id);
        if (it == ids.end()) continue;
        // Kept because the next line overwrites the id, and the test for the root below needs the
        // old one.
        const NodeId old_id = n.id;
        n.id = it->second;
        std::vector<NodeId> children;
        children.reserve(n.children.size());
        for (NodeId c : n.children)
            if (auto m = ids.find(c); m != ids.end()) children.push_back(m->second);
        n.children = std::move(children);
        if (old_id == old_root) {
            n.parent = parent;
        } else if (n.parent) {
            auto m = ids.find(*n.parent);
            // A node whose parent isn't mapped ends up without one; only the root is given
            // `parent`.
            n.parent = m != ids.end() ? std::optional<NodeId>(m->second) : std::nullopt;
        }
        remap_references(n, ids);
        // Read before the node is moved into the map, as is the remapping above, which needs the
        // node still in hand.
        const NodeId new_id = n.id;
        adopt_id(doc, new_id);
        doc.nodes.insert_or_assign(new_id, std::make_shared<Node>(std::move(n)));
        record_change(doc, new_id);
    }
    // The parent lists the root only after all the nodes are in the map, so it doesn't name an id
    // that has no node.
    insert_at(node_mut(doc, parent)->children, new_root, index);
    return new_root;
}

DocResult<NodeId> copy_subtree_into(Document& doc, NodeId source, NodeId parent,
                                    std::optional<std::size_t> index) {
    // The nodes are copied before anything is inserted, so a subtree can be copied into itself
    // without the copy containing a copy. An unknown source gives no nodes and no ids, and
    // insert_subtree then reports it as missing.
    std::vector<Node> nodes = copy_subtree_nodes(doc, source);
    IdMap ids;
    for (const Node& n : nodes)
        ids.emplace(n.id, take_new_id(doc));
    return insert_subtree(doc, std::move(nodes), ids, source, parent, index);
}

DocResult<std::vector<NodeId>> copy_subtrees_into(Document& doc, const std::vector<NodeId>& sources,
                                                  NodeId parent) {
    std::vector<std::vector<Node>> copies;
    copies.reserve(sources.size());
    // One map serves all sources and is complete before the first insertion, so a reference from
    // one source into another points at the new copy.
    IdMap ids;
    for (NodeId source : sources) {
        copies.push_back(copy_subtree_nodes(doc, source));
        // A node reached through two sources gets one new id, and insert_subtree refuses its
        // second arrival. Sources therefore must not repeat or contain one another.
        for (const Node& n : copies.back())
            if (!ids.count(n.id)) ids.emplace(n.id, take_new_id(doc));
    }
    std::vector<NodeId> roots;
    roots.reserve(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        auto root = insert_subtree(doc, std::move(copies[i]), ids, sources[i], parent);
        // Copies of earlier sources stay in the document when a later one fails.
        if (!root) return fail(root.error());
        roots.push_back(*root);
    }
    return roots;
}

// ---- Removal and moves

DocResult<void> delete_node(Document& doc, NodeId id) {
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return fail(no_such_node(id));
    if (is_kind<Page>(n->kind)) {
        if (doc.pages.size() < 2) return fail(message("a file needs at least one page"));
        erase_all(doc.pages, id);
        // The first remaining page takes over: with pages 1, 2 and 3, deleting the current page 2
        // makes page 1 current.
        if (doc.current_page == id)
            doc.current_page = doc.pages.empty() ? std::nullopt : std::optional<NodeId>(doc.pages.front());
    }
    // Copied out of the node because the steps below edit the map it lives in.
    const std::optional<NodeId> parent = n->parent;
    if (parent)
        if (Node* p = node_mut(doc, *parent)) erase_all(p->children, id);
    // The ids are collected in full before the loop starts, since the walk needs the nodes that
    // the loop erases.
    for (NodeId gone : subtree_ids(doc, id, kMaxSubtreeIds)) {
        doc.nodes.erase(gone);
        // The id is marked although its node is gone, so a reader of the touched set has to expect
        // ids that no longer resolve.
        record_change(doc, gone);
    }
    return {};
}

DocResult<void> move_node(Document& doc, NodeId id, NodeId new_parent, std::optional<std::size_t> index) {
    // Walking up from the new parent meets `id` just when the target is the node itself or lies
    // inside its subtree.
    if (meets_on_way_up(doc, new_parent, id, kMaxAncestors))
        return fail(DocError{WouldCreateCycle{id, new_parent}});
    auto target = container(doc, new_parent);
    if (!target) return fail(target.error());
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return fail(no_such_node(id));
    if (is_kind<Section>(n->kind) && !is_kind<Page>((*target)->kind) && !is_kind<Section>((*target)->kind))
        return fail(message("sections go on the page or in other sections, not in frames or groups"));
    if (is_kind<Page>(n->kind)) return fail(message("pages can't be moved into nodes"));

    // The layer's place on the page, kept so that it doesn't jump when its parent changes. It has
    // to be read while `parent` still names the old one.
    const geom::Affine own = page_transform(doc, id);
    const std::optional<NodeId> old_parent = n->parent;
    std::optional<std::size_t> old_pos;
    if (old_parent && doc.nodes.contains(*old_parent)) {
        Node* p = node_mut(doc, *old_parent);
        auto it = std::find(p->children.begin(), p->children.end(), id);
        if (it != p->children.end()) old_pos = static_cast<std::size_t>(it - p->children.begin());
        erase_all(p->children, id);
    }
    const geom::Affine parent_t = page_transform(doc, new_parent);

    Node* np = node_mut(doc, new_parent);
    // Moving A to index 2 in A, B, C: A is already out and stood before the index, so 2 becomes 1
    // and the result is B, A, C. A lands in front of C, where the caller pointed.
    std::size_t pos = index ? *index : np->children.size();
    // The index counted positions with the node still in place.
    if (index && old_pos && *old_parent == new_parent && *old_pos < *index) --pos;
    pos = std::min(pos, np->children.size());
    np->children.insert(np->children.begin() + static_cast<std::ptrdiff_t>(pos), id);

    Node* moved = node_mut(doc, id);
    moved->parent = new_parent;
    // Expresses the kept place in the new parent's coordinates: a layer at page x 110 moved into a
    // frame at x 30 gets x 80.
    moved->transform = unchecked_inverse(parent_t) * own;
    return {};
}

// Unlike move_node, this leaves the transform alone, has no rule for sections and counts the index
// with the node already taken out: moving A to 2 in A, B, C gives B, C, A. The layer's place on
// the page can therefore change with its parent.
DocResult<void> move_node_for_op(Document& doc, NodeId id, NodeId new_parent, std::size_t index) {
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return fail(no_such_node(id));
    if (is_kind<Page>(n->kind)) return fail(message("pages can't be moved into nodes"));
    if (auto p = container(doc, new_parent); !p) return fail(p.error());
    if (meets_on_way_up(doc, new_parent, id, kMaxAncestors))
        return fail(DocError{WouldCreateCycle{id, new_parent}});

    const std::optional<NodeId> old_parent = n->parent;
    if (old_parent)
        if (Node* p = node_mut(doc, *old_parent)) erase_all(p->children, id);
    Node* np = node_mut(doc, new_parent);
    const std::size_t pos = std::min(index, np->children.size());
    np->children.insert(np->children.begin() + static_cast<std::ptrdiff_t>(pos), id);
    node_mut(doc, id)->parent = new_parent;
    return {};
}

DocResult<void> reorder_in_parent(Document& doc, NodeId id, std::size_t index) {
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return fail(no_such_node(id));
    if (!n->parent) return fail(message("page"));
    const NodeId parent = *n->parent;
    Node* p = node_mut(doc, parent);
    if (p == nullptr) return fail(no_such_node(parent));
    // Removing every entry and inserting one leaves the id listed exactly once, even if it was
    // there twice or not at all. The index counts positions after the removal. Only the parent is
    // recorded, as the node itself stays the same.
    erase_all(p->children, id);
    const std::size_t pos = std::min(index, p->children.size());
    p->children.insert(p->children.begin() + static_cast<std::ptrdiff_t>(pos), id);
    return {};
}

// ---- Walks and queries

std::vector<NodeId> node_and_descendants(const Document& doc, NodeId id) {
    return subtree_ids(doc, id, kMaxSubtreeIds);
}

// Nearest first, which inherited_modes relies on when it goes through the list backwards. A parent
// id is listed even if no node has it, and the walk then ends.
std::vector<NodeId> ancestor_ids(const Document& doc, NodeId id) {
    std::vector<NodeId> out;
    const Node* n = doc.nodes.find(id);
    while (n != nullptr && n->parent && out.size() < kMaxAncestors) {
        out.push_back(*n->parent);
        n = doc.nodes.find(*n->parent);
    }
    return out;
}

std::optional<std::size_t> index_in_parent(const Document& doc, NodeId id) {
    const Node* n = doc.nodes.find(id);
    if (n == nullptr || !n->parent) return std::nullopt;
    const Node* p = doc.nodes.find(*n->parent);
    if (p == nullptr) return std::nullopt;
    auto it = std::find(p->children.begin(), p->children.end(), id);
    // A parent that doesn't list the node gives none, not a position at the end.
    if (it == p->children.end()) return std::nullopt;
    return static_cast<std::size_t>(it - p->children.begin());
}

bool is_same_or_ancestor(const Document& doc, NodeId a, NodeId b) {
    // Equal ids answer true without a lookup, whether or not such a node exists.
    if (a == b) return true;
    NodeId cur = b;
    for (std::size_t step = 0; step < kMaxUpSteps; ++step) {
        const Node* n = doc.nodes.find(cur);
        if (n == nullptr || !n->parent) return false;
        cur = *n->parent;
        if (cur == a) return true;
    }
    return false;
}

std::optional<NodeId> page_of_node(const Document& doc, NodeId id) {
    NodeId cur = id;
    for (std::size_t looked = 0; looked < kMaxUpSteps; ++looked) {
        const Node* n = doc.nodes.find(cur);
        if (n == nullptr) return std::nullopt;
        // A page is its own page. A chain that ends before reaching one gives none.
        if (is_kind<Page>(n->kind)) return cur;
        if (!n->parent) return std::nullopt;
        cur = *n->parent;
    }
    return std::nullopt;
}

namespace {

// Depth-limited, and limited in output too: a section listing itself twice would otherwise double
// the work at each of the 64 levels.
void collect_sections(const Document& doc, const Node& n, int level, std::vector<NodeId>& out) {
    if (level > kMaxSectionDepth) return;
    for (NodeId c : n.children) {
        if (out.size() > kMaxSubtreeIds) return;
        const Node* child = doc.nodes.find(c);
        // Only sections directly inside sections are followed; one within a frame is not found.
        if (child == nullptr || !is_kind<Section>(child->kind)) continue;
        out.push_back(c);
        collect_sections(doc, *child, level + 1, out);
    }
}

// Unsigned decimal with an optional leading '+', nothing else.
std::optional<std::uint64_t> plain_number(std::string_view t) {
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char ch : t) {
        if (ch < '0' || ch > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(ch - '0');
        // Tests for overflow before it happens. If the maximum were 255, a 25 could still take the
        // digit 5, as (255 - 5) / 10 is 25, but not a 6, as (255 - 6) / 10 is 24.
        if (v > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        v = v * 10 + digit;
    }
    return v;
}

}  // namespace

std::vector<NodeId> nested_sections(const Document& doc, NodeId id) {
    std::vector<NodeId> out;
    if (const Node* n = doc.nodes.find(id)) collect_sections(doc, *n, 1, out);
    return out;
}

std::vector<NodeId> nodes_matching_name(const Document& doc, std::string_view query,
                                        std::optional<NodeId> page) {
    const std::string needle = base::to_lower(query);
    // The given id is used as a root without asking for its kind. Matches come page by page, in
    // pre-order within each.
    std::vector<NodeId> scope = page ? std::vector<NodeId>{*page} : doc.pages;
    std::vector<NodeId> out;
    for (NodeId p : scope)
        for (NodeId id : subtree_ids(doc, p, kMaxSubtreeIds)) {
            const Node* n = doc.nodes.find(id);
            if (n == nullptr || is_kind<Page>(n->kind)) continue;
            if (base::lowered_contains(n->name, needle)) out.push_back(id);
        }
    return out;
}

std::optional<std::vector<NodeId>> diff_node_ids(const Document& doc, const Document& other,
                                                 std::size_t limit) {
    std::vector<NodeId> out;
    if (doc.nodes.same_as(other.nodes)) return out;
    bool too_many = false;
    doc.nodes.diff(other.nodes, [&](std::uint64_t key, const Node* a, const Node* b) {
        // Two records with equal content are no difference, even if they are separate objects. A
        // null on one side means that only the other document has the node, which counts.
        if (a != nullptr && b != nullptr && *a == *b) return true;
        // Exactly `limit` differences still give a list; the next one stops the comparison, and
        // the answer is none instead of a partial list.
        if (out.size() == limit) {
            too_many = true;
            return false;
        }
        out.push_back(key);
        return true;
    });
    if (too_many) return std::nullopt;
    return out;
}

std::string next_numbered_name(const Document& doc, std::string_view base) {
    const std::string prefix = std::string(base) + " ";
    std::vector<std::uint64_t> used;
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
        const std::string& name = it.value().name;
        if (!name.starts_with(prefix)) continue;
        if (auto v = plain_number(std::string_view(name).substr(prefix.size()))) used.push_back(*v);
    }
    std::uint64_t next = 1;
    if (!used.empty()) {
        const std::uint64_t high = *std::max_element(used.begin(), used.end());
        if (high < std::numeric_limits<std::uint64_t>::max()) {
            // Gaps aren't filled: with "Frame 1", "Frame 3" and "Frame 3b" in the document the
            // next name is "Frame 4", as "3b" is no number.
            next = high + 1;
        } else {
            std::sort(used.begin(), used.end());
            used.erase(std::unique(used.begin(), used.end()), used.end());
            // Finds the smallest free number from 1 up when the highest can't be raised. With 1, 2
            // and the maximum in use, next goes to 2, then 3, and the loop stops at the maximum.
            for (std::uint64_t v : used) {
                if (v < next) continue;
                if (v > next) break;
                ++next;
            }
        }
    }
    return prefix + base::format_uint(next);
}

namespace {

// A later merge overwrites an earlier one for the same collection, so callers go from the weakest
// source to the strongest.
void merge_modes(ChosenModes& into, const std::map<std::string, std::string>& modes) {
    for (const auto& [collection, mode] : modes)
        into.insert_or_assign(collection, mode);
}

void merge_component_modes(const Document& doc, const Node& n, ChosenModes& into) {
    if (const auto* instance = std::get_if<Instance>(&n.kind))
        if (const Node* component = doc.nodes.find(instance->component))
            merge_modes(into, component->var_modes);
}

}  // namespace

ChosenModes inherited_modes(const Document& doc, NodeId id) {
    ChosenModes modes;
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return modes;
    const std::vector<NodeId> up = ancestor_ids(doc, id);
    // Outermost first, so the nearest ancestor wins: "Dark" on a frame replaces "Light" on its
    // page. For an instance the component's modes go in before its own, which can then override
    // them.
    for (auto it = up.rbegin(); it != up.rend(); ++it) {
        const Node* a = doc.nodes.find(*it);
        if (a == nullptr) continue;
        merge_component_modes(doc, *a, modes);
        merge_modes(modes, a->var_modes);
    }
    // The node's own component counts as inherited; its own modes don't, and modes_at_node adds
    // them on top.
    merge_component_modes(doc, *n, modes);
    return modes;
}

ChosenModes modes_at_node(const Document& doc, NodeId id) {
    ChosenModes modes = inherited_modes(doc, id);
    if (const Node* n = doc.nodes.find(id)) merge_modes(modes, n->var_modes);
    return modes;
}

std::optional<std::vector<NodeRecord>> subtree_snapshot(const Document& doc, NodeId id) {
    const std::vector<NodeId> ids = subtree_ids(doc, id, kMaxSnapshotNodes);
    // More ids than the maximum means that the walk was cut short, and a partial snapshot isn't
    // given out.
    if (ids.empty() || ids.size() > kMaxSnapshotNodes) return std::nullopt;
    std::vector<NodeRecord> out;
    out.reserve(ids.size());
    for (NodeId i : ids)
        out.push_back(doc.nodes.get(i));
    return out;
}

std::optional<Document> doc_with_dev_snapshot(const Document& doc, NodeId id) {
    const DevSnapshot* snap = doc.dev_snapshots.find(id);
    // The first record has to be the layer itself; with any other the snapshot isn't used.
    if (snap == nullptr || snap->nodes.empty() || !snap->nodes.front() || snap->nodes.front()->id != id)
        return std::nullopt;
    const Node* now = doc.nodes.find(id);
    if (now == nullptr) return std::nullopt;

    Document copy = doc;
    const std::size_t count = std::min(snap->nodes.size(), kMaxSnapshotNodes);
    std::unordered_set<NodeId> in_snapshot;
    for (const NodeRecord& r : snap->nodes)
        if (r) in_snapshot.insert(r->id);
    // Removes layers that joined the subtree after the snapshot: with 5 and 6 in the snapshot and
    // 5 and 7 there now, 7 goes here and 6 comes back below. The walk reads `doc` while the
    // erasing happens in the copy.
    for (NodeId current : subtree_ids(doc, id, kMaxSubtreeIds))
        if (!in_snapshot.count(current)) copy.nodes.erase(current);

    const std::unordered_set<NodeId> pages(doc.pages.begin(), doc.pages.end());
    for (std::size_t i = 0; i < count; ++i) {
        const NodeRecord& r = snap->nodes[i];
        // Pages are skipped both by the kind in the record and by today's page list, so a snapshot
        // can't replace one.
        if (!r || is_kind<Page>(r->kind) || pages.count(r->id)) continue;
        copy.nodes.insert_or_assign(r->id, r);
    }
    // The layer may have moved since the snapshot, so it keeps the parent it has now.
    if (Node* root = copy.nodes.mutate(id)) root->parent = now->parent;

    copy.dev_snapshots = {};
    copy.touched.clear();
    // Comes after the tree has been changed, so that nothing worked out for the current tree is
    // carried into the copy.
    reset_lazy_values(copy);
    return copy;
}

}  // namespace brendosta::model
