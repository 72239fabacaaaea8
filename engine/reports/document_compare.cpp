/*
 * Walks two versions of a document together and records what differs as a flat list of entries.
 * compare_documents starts the walk at each page of the second version, compare_subtree descends
 * through layers present in both, and record_subtree_change writes one entry for a whole subtree
 * found on one side. They share the DocumentComparison, whose truncated flag ends the walk once
 * the entry limit is met.
 */
#include "engine/reports/document_compare.h"

#include <algorithm>

#include "engine/dev/compare_report.h"
#include "model/tree.h"

namespace brendosta::engine {

namespace {

bool push_entry(ChangeReport& report, ChangeEntry entry) {
    // The flag is set by the entry that no longer fits, so a report of exactly 2000 entries is not
    // marked as truncated. The counts cover kept entries alone.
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
    return layer_type_name(kind);
}

void record_subtree_change(ChangeReport& report, const model::Document& doc, NodeId id, std::size_t depth,
                           ChangeKind change) {
    const model::Node* n = doc.nodes.find(id);
    if (!n) return;
    push_entry(report, ChangeEntry{n->name,
                                   {},
                                   node_kind_label(n->kind),
                                   id,
                                   depth,
                                   static_cast<std::size_t>(subtree_layer_count(doc, id, kMaxCountedSubtree)),
                                   change});
}

void compare_subtree(DocumentComparison& cmp, NodeId id, std::size_t depth) {
    if (depth > kMaxChangeDepth || cmp.report.truncated) return;
    model::NodeRecord after = cmp.second.nodes.get(id);
    if (!after) return;
    model::NodeRecord before = cmp.first.nodes.get(id);
    bool shared = before == after;
    // A layer whose own record is unchanged is still compared when its parent's record differs
    // between the versions.
    if (shared && after->parent)
        shared = cmp.first.nodes.get(*after->parent) == cmp.second.nodes.get(*after->parent);
    if (!shared) {
        std::vector<ComparedProperty> rows = cmp.diff(cmp.first, cmp.second, id);
        // No rows means no entry, yet the walk goes on to the children: a parent lists them by id,
        // so a child can differ while its parent does not.
        if (!rows.empty() &&
            !push_entry(cmp.report, ChangeEntry{after->name, std::move(rows), node_kind_label(after->kind),
                                                id, depth, 1, ChangeKind::changed}))
            return;
    }
    for (auto it = after->children.rbegin(); it != after->children.rend(); ++it) {
        if (cmp.report.truncated) return;
        if (cmp.first.nodes.contains(*it))
            compare_subtree(cmp, *it, depth + 1);
        else
            record_subtree_change(cmp.report, cmp.second, *it, depth + 1, ChangeKind::added);
    }
    // The starting layer may be absent from the first version, in which case there are no former
    // children to look for.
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
    // Removed pages come after every entry of the second version's pages, whatever their place in
    // the first.
    for (NodeId page : first.pages) {
        if (!second.nodes.contains(page))
            record_subtree_change(cmp.report, first, page, 0, ChangeKind::removed);
    }
    cmp.report.changed = !cmp.report.entries.empty();
    return std::move(cmp.report);
}

}  // namespace brendosta::engine
