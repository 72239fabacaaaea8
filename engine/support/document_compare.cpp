/*
 * Matches the layers of two documents by id and builds a flat, capped list of what was added,
 * removed or changed. compare_documents walks the pages: one present in both goes to the recursive
 * compare_subtree, one present in a single document becomes one entry through
 * record_subtree_change. They share one report, and its truncated flag, set when push_entry
 * refuses an entry, stops the recursion.
 */
#include "engine/support/document_compare.h"

#include <algorithm>

#include "model/tree.h"

namespace brendosta::engine {

namespace {

// Indexed by the variant's index, so the order must follow the alternatives of model::NodeKind.
// The assertion below checks the number only; two swapped labels would still compile.
constexpr std::array<std::string_view, 16> kKindLabels = {
    "PAGE", "FRAME",  "GROUP", "SECTION",           "RECTANGLE", "ELLIPSE",       "POLYGON",  "STAR",
    "LINE", "VECTOR", "TEXT",  "BOOLEAN_OPERATION", "COMPONENT", "COMPONENT_SET", "INSTANCE", "SLICE"};
static_assert(kKindLabels.size() == std::variant_size_v<model::NodeKind>);

// The layer and its descendants, at most kMaxCountedSubtree.
std::size_t count_subtree(const model::Document& doc, NodeId id) {
    std::size_t count = 0;
    std::vector<NodeId> stack = {id};
    while (!stack.empty() && count < kMaxCountedSubtree) {
        NodeId at = stack.back();
        stack.pop_back();
        const model::Node* n = doc.nodes.find(at);
        if (!n) continue;
        ++count;
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(*it);
    }
    return count;
}

// False means the report is full. Counts grow only for entries that are kept, so they stay in step
// with the list.
bool push_entry(ChangeReport& report, ChangeEntry entry) {
    if (report.entries.size() >= kMaxChangeEntries) {
        report.truncated = true;
        return false;
    }
    ++report.counts[static_cast<std::size_t>(entry.change)];
    report.entries.push_back(std::move(entry));
    return true;
}

}  // namespace

std::string_view node_kind_label(const model::NodeKind& kind) {
    return kKindLabels[kind.index()];
}

// One entry stands for the whole subtree, with its size as the count. The document passed must be
// the one that holds the layer: the second for an addition, the first for a removal.
void record_subtree_change(ChangeReport& report, const model::Document& doc, NodeId id, std::size_t depth,
                           ChangeKind change) {
    const model::Node* n = doc.nodes.find(id);
    if (!n) return;
    push_entry(report,
               ChangeEntry{n->name, {}, node_kind_label(n->kind), id, depth, count_subtree(doc, id), change});
}

void compare_subtree(DocumentComparison& cmp, NodeId id, std::size_t depth) {
    if (depth > kMaxChangeDepth || cmp.report.truncated) return;
    model::NodeRecord after = cmp.second.nodes.get(id);
    if (!after) return;
    model::NodeRecord before = cmp.first.nodes.get(id);
    // Equal records skip the diff only if the parent's records are equal too. The children are
    // visited either way, because a record holds their ids and does not show a change inside them.
    bool shared = before == after;
    if (shared && after->parent)
        shared = cmp.first.nodes.get(*after->parent) == cmp.second.nodes.get(*after->parent);
    if (!shared) {
        std::vector<PropertyChange> rows = cmp.diff(cmp.first, cmp.second, id);
        if (!rows.empty() &&
            !push_entry(cmp.report, ChangeEntry{after->name, std::move(rows), node_kind_label(after->kind),
                                                id, depth, 1, ChangeKind::changed}))
            return;
    }
    for (auto it = after->children.rbegin(); it != after->children.rend(); ++it) {
        if (cmp.report.truncated) return;
        // Looked up in the whole first document, not under this parent, so a layer that came from
        // another parent is compared instead of listed as added. The removal loop below tests the
        // second document in the same way.
        if (cmp.first.nodes.contains(*it))
            compare_subtree(cmp, *it, depth + 1);
        else
            record_subtree_change(cmp.report, cmp.second, *it, depth + 1, ChangeKind::added);
    }
    if (!before) return;
    for (NodeId child : before->children) {
        if (cmp.report.truncated) return;
        if (!cmp.second.nodes.contains(child))
            record_subtree_change(cmp.report, cmp.first, child, depth + 1, ChangeKind::removed);
    }
}

ChangeReport compare_documents(const model::Document& first, const model::Document& second,
                               const LayerPropertyDiff& diff) {
    DocumentComparison cmp{first, second, diff, ChangeReport{}};
    cmp.report.name = second.name;
    for (NodeId page : second.pages) {
        if (first.nodes.contains(page))
            compare_subtree(cmp, page, 0);
        else
            record_subtree_change(cmp.report, second, page, 0, ChangeKind::added);
    }
    for (NodeId page : first.pages) {
        if (!second.nodes.contains(page))
            record_subtree_change(cmp.report, first, page, 0, ChangeKind::removed);
    }
    cmp.report.changed = !cmp.report.entries.empty();
    // A member of a local is not moved implicitly on return; without std::move the report would be
    // copied.
    return std::move(cmp.report);
}

}  // namespace brendosta::engine
