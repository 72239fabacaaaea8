/*
 * Applies change operations to a keyed document in place. apply_ops sends each operation through
 * apply_one, which dispatches on its type to a handler; the handler edits the tree, the key table
 * or a document-level table and returns an effect. Effects are gathered over the batch, so that
 * the page list is rebuilt once, after the last operation. A strict batch stops at the first
 * failure and ends by checking the pages and the touched nodes, while a lenient one counts
 * failures and goes on. A SiblingCache lives for one batch and must be told of changes to siblings
 * before they happen.
 */
#include "collab/apply_ops.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "base/overloaded.h"
#include "collab/node_props.h"
#include "model/json/entry_values.h"
#include "model/tree.h"

namespace brendosta::collab {

namespace mj = model::json;
using model::Document;
using model::Node;

namespace {

// Inclusive bound for a node's width and height and for the magnitude of each of its six transform
// numbers.
constexpr double kMaxCoordinate = 1e9;

tl::unexpected<CollabError> no_such_node(NodeId id) {
    return tl::unexpected(CollabError(NoSuchNode{id}));
}

// Keeps a missing node as a typed error, so a caller can tell it from other failures; the rest is
// reduced to its text.
tl::unexpected<CollabError> doc_fail(const model::DocError& e) {
    if (const auto* n = std::get_if<model::NoSuchNode>(&e.kind)) return no_such_node(n->id);
    return collab_fail(e.text());
}

tl::unexpected<CollabError> key_fail(const PositionKeyError& e) {
    return collab_fail(e.message());
}

constexpr std::string_view kParentRule = "pages, and only pages, have no parent";

// Unwraps a decoded value; a failure is already worded "{name}: {cause}".
#define BRENDOSTA_APPLY_TRY(var, expr) \
    auto var = (expr);                 \
    if (!var) return collab_fail(std::move(var.error()))

// The parent must exist, as its record is dereferenced without a check; callers test contains_node
// first.
std::size_t index_among(const KeyedDocument& keyed, NodeId parent, NodeId id, std::string_view key) {
    const model::NodeRecord p = model::node_by_id(keyed.doc, parent);
    return sibling_index_for_key(keyed, p->children, id, key);
}

// Within one batch, the children of a parent that receives many Creates as (key, id) in ascending
// order, so that each Create finds its index by binary search instead of a pass over every sibling
// (n Creates into one parent would otherwise be quadratic). An entry is dropped whenever anything but
// a Create changes that parent's children or their keys.
class SiblingCache {
  public:
    // Below this size a linear pass is used and no entry is built: a parent with 31 children goes
    // straight to sibling_index_for_key, one with 32 gets a sorted list.
    static constexpr std::size_t kMinSiblings = 32;

    // The result is the number of entries ordered before (key, id), which serves as the child
    // index, so it relies on the children standing in that same order. With entries (k, 4) and (k,
    // 9), a new (k, 7) gets index 1.
    std::size_t index(const KeyedDocument& keyed, NodeId parent, NodeId id, std::string_view key) {
        const model::NodeRecord p = model::node_by_id(keyed.doc, parent);
        if (p->children.size() < kMinSiblings) return sibling_index_for_key(keyed, p->children, id, key);
        auto it = sorted_.find(parent);
        if (it == sorted_.end()) {
            std::vector<Entry> entries;
            entries.reserve(p->children.size());
            for (NodeId c : p->children) {
                const PositionKey* k = keyed.key_of(c);
                // A child without a recorded key still gets an entry, under a default key: leaving
                // it out would make the later indices too small.
                entries.push_back({k ? *k : PositionKey(), c});
            }
            std::sort(entries.begin(), entries.end());
            it = sorted_.emplace(parent, std::move(entries)).first;
        }
        const auto& v = it->second;
        return static_cast<std::size_t>(std::lower_bound(v.begin(), v.end(), Entry{PositionKey(key), id}) -
                                        v.begin());
    }
    // Must follow each successful Create, or the next index for this parent would be computed from
    // a list that lacks the new node. A parent with no entry is left alone, since its list is
    // built from the document when first needed.
    void inserted(NodeId parent, NodeId id, std::string_view key) {
        auto it = sorted_.find(parent);
        if (it == sorted_.end()) return;
        Entry e{PositionKey(key), id};
        // std::move is only a cast here: the entry is moved from inside insert, after lower_bound
        // has read it.
        it->second.insert(std::lower_bound(it->second.begin(), it->second.end(), e), std::move(e));
    }
    void drop(NodeId parent) { sorted_.erase(parent); }
    void clear() { sorted_.clear(); }

  private:
    struct Entry {
        PositionKey key;
        NodeId id = 0;
        // The id breaks ties between equal keys, so the order doesn't depend on the order in which
        // children were collected.
        bool operator<(const Entry& o) const { return key < o.key || (key == o.key && id < o.id); }
    };
    std::map<NodeId, std::vector<Entry>> sorted_;
};

// The checks come before the insertion and the key is recorded after it, so a refused Create
// leaves no key for a node that isn't there. A null cache means a single operation outside a
// batch.
CollabResult<ApplyEffect> apply_create(KeyedDocument& keyed, const CreateOp& op, SiblingCache* cache) {
    if (auto v = validate_position_key(op.position); !v) return key_fail(v.error());
    Document& doc = keyed.doc;
    if (model::contains_node(doc, op.id)) return collab_fail(fmt::format("node {} already exists", op.id));
    BRENDOSTA_APPLY_TRY(kind, mj::decode_node_kind(op.kind));
    Node node = model::new_node(op.id, std::move(*kind), "", 0, 0);
    for (const auto& [prop, value] : op.props) {
        // The kind was already decoded from op.kind; accepting it again here could turn a layer
        // into a page, or the reverse, behind the parent rule below.
        if (prop == NodeProp::kind) return collab_fail("a created node's kind is its own field");
        if (auto w = set_node_prop_from_value(node, prop, value); !w)
            return collab_fail(std::move(w.error()));
    }
    // Read now because the node is moved into the document below, and the answer is needed once
    // more for the returned effect.
    const bool page = model::is_kind<model::Page>(node.kind);
    if (!page) {
        if (!op.parent) return collab_fail(std::string(kParentRule));
        if (!model::contains_node(doc, *op.parent)) return no_such_node(*op.parent);
        const std::size_t index = cache != nullptr ? cache->index(keyed, *op.parent, op.id, op.position)
                                                   : index_among(keyed, *op.parent, op.id, op.position);
        if (auto r = model::insert_node(doc, std::move(node), *op.parent, index); !r)
            return doc_fail(r.error());
        // Only after the insertion succeeded, so the cache never lists a node the tree refused.
        if (cache != nullptr) cache->inserted(*op.parent, op.id, op.position);
    } else {
        if (op.parent) return collab_fail(std::string(kParentRule));
        if (auto r = model::insert_page(doc, std::move(node)); !r) return doc_fail(r.error());
    }
    keyed.set_key(op.id, op.position);
    if (page) return PageEffect{op.id};
    return NoEffect{};
}

// Parent and position also change sibling order, and kind is restricted, so these three have their
// own cases; other properties are written straight to the node. In the three cases the value is
// decoded before the node is looked up, so a bad value is the error reported when both are wrong.
CollabResult<ApplyEffect> apply_set(KeyedDocument& keyed, const SetOp& op) {
    Document& doc = keyed.doc;
    switch (op.prop) {
        case NodeProp::parent: {
            // Two layers: *parent is the decoded optional, **parent the id inside it.
            BRENDOSTA_APPLY_TRY(parent, mj::decode_optional_id(op.value, "parent"));
            const model::NodeRecord node = model::node_by_id(doc, op.id);
            if (!node) return no_such_node(op.id);
            if (model::is_kind<model::Page>(node->kind)) {
                // Setting a page's parent to none is accepted and changes nothing; an actual
                // parent is refused.
                if (*parent) return collab_fail(std::string(kParentRule));
                return NoEffect{};
            }
            if (!*parent) return collab_fail(std::string(kParentRule));
            if (!model::contains_node(doc, **parent)) return no_such_node(**parent);
            const PositionKey* key = keyed.key_of(op.id);
            // A move keeps the node's key and lets that key choose the place among the new
            // siblings. A Set of position later in the batch can then place it anew.
            const std::size_t index = index_among(keyed, **parent, op.id, key ? std::string_view(*key) : "");
            if (auto r = model::move_node_for_op(doc, op.id, **parent, index); !r) return doc_fail(r.error());
            return NoEffect{};
        }
        case NodeProp::position: {
            BRENDOSTA_APPLY_TRY(key, mj::decode_text_value(op.value, "position"));
            if (auto v = validate_position_key(*key); !v) return key_fail(v.error());
            const model::NodeRecord node = model::node_by_id(doc, op.id);
            if (!node) return no_such_node(op.id);
            keyed.set_key(op.id, *key);
            // A parentless node has no sibling list to reorder. Its place comes from relist_pages,
            // which also filters out nodes that aren't pages.
            if (!node->parent) return PageEffect{op.id};
            if (!model::contains_node(doc, *node->parent)) return no_such_node(*node->parent);
            const std::size_t index = index_among(keyed, *node->parent, op.id, *key);
            if (auto r = model::reorder_in_parent(doc, op.id, index); !r) return doc_fail(r.error());
            return NoEffect{};
        }
        case NodeProp::kind: {
            BRENDOSTA_APPLY_TRY(kind, mj::decode_node_kind(op.value));
            const model::NodeRecord node = model::node_by_id(doc, op.id);
            if (!node) return no_such_node(op.id);
            // Changes between two kinds that are both not pages pass here. Whether the new kind
            // may hold the node's existing children is left to check_node at the end of a strict
            // batch.
            if (model::is_kind<model::Page>(node->kind) != model::is_kind<model::Page>(*kind))
                return collab_fail("a node can't become or stop being a page");
            model::node_mut(doc, op.id)->kind = std::move(*kind);
            return NoEffect{};
        }
        default: {
            Node* node = model::node_mut(doc, op.id);
            if (node == nullptr) return no_such_node(op.id);
            if (auto w = set_node_prop_from_value(*node, op.prop, op.value); !w)
                return collab_fail(std::move(w.error()));
            return NoEffect{};
        }
    }
}

// Deleting a node that isn't there succeeds without effect, so a batch may delete an ancestor
// first and its descendant afterwards.
CollabResult<ApplyEffect> apply_delete(KeyedDocument& keyed, const DeleteOp& op,
                                       std::vector<NodeId>& deleted) {
    const model::NodeRecord node = model::node_by_id(keyed.doc, op.id);
    if (!node) return NoEffect{};
    const bool page = model::is_kind<model::Page>(node->kind);
    // Collected before the deletion, because the subtree can't be walked once it is gone; the ids
    // are needed to erase its keys and to report what was deleted.
    std::vector<NodeId> ids = model::node_and_descendants(keyed.doc, op.id);
    if (auto r = model::delete_node(keyed.doc, op.id); !r) return doc_fail(r.error());
    for (NodeId id : ids)
        keyed.keys.erase(id);
    deleted.insert(deleted.end(), ids.begin(), ids.end());
    if (page) return PageEffect{op.id};
    return NoEffect{};
}

CollabResult<ApplyEffect> apply_set_doc(KeyedDocument& keyed, const SetDocOp& op) {
    if (auto r = mj::set_doc_prop_from_value(keyed.doc, op.prop, op.value); !r)
        return collab_fail(std::move(r.error()));
    // Which page counts as the hidden library components page may now differ, so the page list has
    // to be rebuilt.
    if (op.prop == DocProp::libraries) return LibrariesEffect{};
    return NoEffect{};
}

CollabResult<ApplyEffect> apply_put(KeyedDocument& keyed, const PutOp& op) {
    if (auto r = mj::put_entry_checked(keyed.doc, op.entry, op.value); !r) {
        // A mismatch between the key and the id inside the value gets its own wording; other
        // failures keep the text of their cause.
        if (r.error().wrong_key) return collab_fail("an entry's id must match the entry it is put at");
        return collab_fail(std::move(r.error().text));
    }
    return NoEffect{};
}

// The erase results are not looked at, so this has no failure path.
ApplyEffect apply_remove(KeyedDocument& keyed, const RemoveOp& op) {
    Document& doc = keyed.doc;
    std::visit(base::Overloaded{
                   [&](const StyleEntry& e) { doc.styles.erase(e.id); },
                   [&](const CommentEntry& e) { doc.comments.erase(e.number); },
                   [&](const CollectionEntry& e) { doc.variables.collections.erase(e.id); },
                   [&](const VariableEntry& e) { doc.variables.variables.erase(e.id); },
                   [&](const DevSnapshotEntry& e) { doc.dev_snapshots.erase(e.layer); },
                   [&](const ImageEntry& e) { doc.images.erase(e.hash); },
               },
               op.entry);
    return NoEffect{};
}

// Builds the list from the candidates and the current pages. Ids that were deleted, have a parent
// or aren't pages fall out in the loop, so callers may pass ids without checking them.
void relist_pages(KeyedDocument& keyed, std::set<NodeId> candidates, bool libraries_changed) {
    const Document& doc = keyed.doc;
    candidates.insert(doc.pages.begin(), doc.pages.end());
    // A page that was hidden until now is not in doc.pages, so every parentless node has to be
    // considered for it to reappear.
    if (libraries_changed) {
        for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it)
            if (!it.value().parent) candidates.insert(it.key());
    }
    const std::optional<NodeId> hidden = model::existing_library_components_page(doc);
    std::vector<std::pair<std::string_view, NodeId>> pages;
    for (NodeId id : candidates) {
        if (hidden && *hidden == id) continue;
        const Node* n = doc.nodes.find(id);
        if (n == nullptr || n->parent || !model::is_kind<model::Page>(n->kind)) continue;
        const PositionKey* key = keyed.key_of(id);
        // The views point into the key table, which must not change until the sort is done. Equal
        // keys fall back to the id: (k, 5) and (k, 2) are listed as 2, 5.
        pages.emplace_back(key ? std::string_view(*key) : std::string_view(), id);
    }
    std::sort(pages.begin(), pages.end());
    std::vector<NodeId> list;
    list.reserve(pages.size());
    for (const auto& p : pages)
        list.push_back(p.second);
    keyed.doc.pages = std::move(list);
}

bool finite_within(double v, double limit) {
    return std::isfinite(v) && std::fabs(v) <= limit;
}

// Returns the first problem found, or nothing when the node is acceptable.
std::optional<std::string> check_node(const Node& n) {
    if (!n.children.empty() && !model::is_container(n.kind))
        return fmt::format("{} can't contain layers", n.id);
    const auto size_ok = [](double v) { return v >= 0 && v <= kMaxCoordinate; };  // NaN fails both
    if (!size_ok(n.width) || !size_ok(n.height)) return fmt::format("{} has an invalid size", n.id);
    const auto& t = n.transform;
    for (double v : {t.a, t.b, t.c, t.d, t.e, t.f})
        if (!finite_within(v, kMaxCoordinate)) return fmt::format("{} has an invalid transform", n.id);
    // The finite test is needed for NaN, which would slip through both comparisons; 0 and 1
    // themselves are valid.
    if (!std::isfinite(n.opacity) || n.opacity < 0 || n.opacity > 1)
        return fmt::format("{} has an invalid opacity", n.id);
    return std::nullopt;
}

}  // namespace

namespace {

// Keeps the cache true to the document: whatever moves, re-keys or removes layers drops what it may
// have changed.
void forget_changed_parents(const KeyedDocument& keyed, const ChangeOp& op, SiblingCache& cache) {
    // A deletion can remove whole cached parents along with their children, so all entries go
    // rather than only those of the subtree.
    if (std::holds_alternative<DeleteOp>(op)) {
        cache.clear();
        return;
    }
    const auto* set = std::get_if<SetOp>(&op);
    if (set == nullptr || (set->prop != NodeProp::parent && set->prop != NodeProp::position)) return;
    // This is the parent before the change, which is why the function has to run ahead of the
    // operation. Moving node 7 from 3 to 5 drops 3 here and 5 below.
    if (const model::Node* n = keyed.doc.nodes.find(set->id); n != nullptr && n->parent)
        cache.drop(*n->parent);
    if (set->prop == NodeProp::parent && set->value.is_number_unsigned())
        cache.drop(set->value.get<NodeId>());
}

CollabResult<ApplyEffect> apply_one(KeyedDocument& keyed, const ChangeOp& op, std::vector<NodeId>& deleted,
                                    SiblingCache* cache) {
    if (cache) forget_changed_parents(keyed, op, *cache);
    // std::visit needs one return type from all the lambdas, so the Remove one spells it out:
    // apply_remove returns a bare ApplyEffect.
    return std::visit(
        base::Overloaded{
            [&](const CreateOp& x) { return apply_create(keyed, x, cache); },
            [&](const SetOp& x) { return apply_set(keyed, x); },
            [&](const DeleteOp& x) { return apply_delete(keyed, x, deleted); },
            [&](const SetDocOp& x) { return apply_set_doc(keyed, x); },
            [&](const PutOp& x) { return apply_put(keyed, x); },
            [&](const RemoveOp& x) -> CollabResult<ApplyEffect> { return apply_remove(keyed, x); },
        },
        op);
}

}  // namespace

// Page relisting and the final checks belong to apply_ops. Here the returned effect tells the
// caller that the page list is affected, and ids are appended to deleted without clearing it.
CollabResult<ApplyEffect> apply_op(KeyedDocument& keyed, const ChangeOp& op, std::vector<NodeId>& deleted) {
    return apply_one(keyed, op, deleted, nullptr);
}

CollabResult<ApplyOutcome> apply_ops(KeyedDocument& keyed, const ChangeBatch& ops, bool lenient) {
    // Emptied first so that the outcome names only what this batch touched.
    keyed.doc.touched.clear();
    ApplyOutcome out;
    std::set<NodeId> relist;
    bool libraries_changed = false;
    SiblingCache cache;
    for (const ChangeOp& op : ops) {
        auto effect = apply_one(keyed, op, out.deleted, &cache);
        if (!effect) {
            if (!lenient) return tl::unexpected(std::move(effect.error()));
            ++out.skipped;
            continue;
        }
        if (const auto* p = std::get_if<PageEffect>(&*effect)) relist.insert(p->id);
        if (std::holds_alternative<LibrariesEffect>(*effect)) libraries_changed = true;
    }
    // Has to come before the test for an empty page list below, which would otherwise judge the
    // list as it was before the batch.
    if (!relist.empty() || libraries_changed) relist_pages(keyed, std::move(relist), libraries_changed);
    for (NodeId id : keyed.doc.touched)
        out.touched.insert(out.touched.end(), id);
    keyed.doc.touched.clear();
    if (lenient) return out;

    if (keyed.doc.pages.empty()) return collab_fail("a file needs at least one page");
    for (NodeId id : out.touched) {
        const Node* n = keyed.doc.nodes.find(id);
        // A node can be touched and then deleted in the same batch, leaving nothing to check.
        if (n == nullptr) continue;
        if (auto problem = check_node(*n)) return collab_fail(std::move(*problem));
    }
    return out;
}

// A failing operation may already have changed part of the document, so it runs on the copy and
// keyed is assigned only on success.
bool try_apply_op(KeyedDocument& keyed, const ChangeOp& op) {
    KeyedDocument copy = keyed;
    std::vector<NodeId> deleted;
    if (!apply_op(copy, op, deleted)) return false;
    keyed = std::move(copy);
    return true;
}

#undef BRENDOSTA_APPLY_TRY

}  // namespace brendosta::collab
