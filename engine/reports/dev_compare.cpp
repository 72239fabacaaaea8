/*
 * Turns the comparison of a layer with its dev snapshot into a report for clients. It fills the
 * report in stages and returns early when the layer is missing, not marked as changed, or without
 * a snapshot, so the flags tell how far it got. Past those checks it runs compare_subtree with the
 * snapshot as the first document and the live one as the second, then moves the entries found into
 * the report's own types.
 */
#include "engine/reports/dev_compare.h"

#include "engine/dev/compare_inputs.h"
#include "engine/dev/layer_property_diff.h"
#include "engine/reports/document_compare.h"

namespace brendosta::engine {

namespace {

std::vector<ComparedProperty> property_rows(const model::Document& before, const model::Document& after,
                                            NodeId id) {
    std::vector<ComparedProperty> rows;
    for (PropertyChange& c : layer_property_diff(before, after, id))
        rows.push_back(
            {std::move(c.property), std::move(c.before), std::move(c.after), std::move(c.section)});
    return rows;
}

LayerChangeKind change_kind(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::added:
            return LayerChangeKind::added;
        case ChangeKind::removed:
            return LayerChangeKind::removed;
        case ChangeKind::changed:
            return LayerChangeKind::changed;
    }
    return LayerChangeKind::changed;
}

}  // namespace

CompareReport compare_with_dev_snapshot(const model::Document& doc, model::NodeId id) {
    CompareReport report;
    report.id = id;
    const model::Node* n = doc.nodes.find(id);
    if (n == nullptr) return report;
    report.name = n->name;
    // Set before the snapshot is looked up, so a report with changed true and snapshot false means
    // that the layer has changed but there is nothing to compare it with.
    report.changed = n->dev_status == model::DevStatus::readyForDev && n->dev_changed;
    if (!report.changed) return report;
    const std::optional<model::Document> then = dev_snapshot_if_changed(doc, id);
    if (!then) return report;
    report.snapshot = true;
    // The comparison holds a reference to this function object, so it is a named local that lives
    // as long as cmp.
    const LayerPropertyDiff diff = property_rows;
    DocumentComparison cmp{*then, doc, diff, ChangeReport{}};
    compare_subtree(cmp, id, 0);
    for (ChangeEntry& e : cmp.report.entries) {
        LayerChange change;
        change.id = e.id;
        change.name = std::move(e.name);
        change.type = std::string(e.kind_label);
        change.change = change_kind(e.change);
        change.depth = e.depth;
        change.layers = e.layers;
        for (ComparedProperty& row : e.rows) {
            // The text is built before the row's strings are moved into the report on the next
            // line, which would leave it nothing to read.
            std::string text = property_change_text(row.property, row.first, row.second);
            change.properties.push_back({std::move(row.section), std::move(row.property),
                                         std::move(row.first), std::move(row.second), std::move(text)});
        }
        report.changes.push_back(std::move(change));
    }
    report.added = cmp.report.counts[static_cast<std::size_t>(ChangeKind::added)];
    report.removed = cmp.report.counts[static_cast<std::size_t>(ChangeKind::removed)];
    report.modified = cmp.report.counts[static_cast<std::size_t>(ChangeKind::changed)];
    report.truncated = cmp.report.truncated;
    return report;
}

}  // namespace brendosta::engine
