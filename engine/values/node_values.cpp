/*
 * Builds the body of a new text layer and the manifest entry of a component being published. For
 * the entry, the id is looked up in the current document, then in the previous manifest; only when
 * an earlier entry is found are the two subtrees compared, and the outcome picks the version.
 * Neither document is modified.
 */
#include "engine/values/node_values.h"

#include "model/node_equality.h"
#include "model/tree.h"

namespace brendosta::engine {

model::TextData new_text_data() {
    model::TextData data;
    data.style = model::default_text_style();
    return data;
}

namespace {

// The component and its descendants are as published: the same ids in the same order, the component
// equal once given its current place, every descendant equal.
bool unchanged_since(const model::Document& doc, const model::Document& published, model::NodeId id) {
    const std::vector<model::NodeId> now = model::node_and_descendants(doc, id);
    const std::vector<model::NodeId> then = model::node_and_descendants(published, id);
    // Settles added, removed and reordered layers at once, so the loop can look up one id in both
    // documents.
    if (now != then) return false;
    for (model::NodeId n : now) {
        const model::Node* current = doc.nodes.find(n);
        const model::Node* old = published.nodes.find(n);
        if (current == nullptr || old == nullptr) return false;
        if (n == id) {
            // The change is made on a copy, which leaves the published document as it was.
            // Descendants get no such allowance: they are compared with their own stored place.
            model::Node placed = *old;
            placed.transform = current->transform;
            placed.parent = current->parent;
            if (!model::node_eq(placed, *current)) return false;
        } else if (!model::node_eq(*old, *current)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<model::LibraryAsset> component_unchanged_since_publish(
    model::NodeId id, const model::Document& doc, std::optional<PreviousPublication> previous,
    std::uint64_t new_version, const std::set<model::NodeId>& published) {
    const model::Node* node = doc.nodes.find(id);
    if (node == nullptr) return std::nullopt;
    std::uint64_t version = new_version;
    // Both halves are needed, the manifest for the old version and the document for the
    // comparison; without either, the component takes the new version.
    if (previous && previous->manifest != nullptr && previous->document != nullptr) {
        for (const model::LibraryAsset& entry : previous->manifest->components) {
            // The first entry with the id decides. If it has version 3 and `new_version` is 7, an
            // unchanged component stays at 3 and an edited one gets 7.
            if (entry.id != id) continue;
            if (unchanged_since(doc, *previous->document, id)) version = entry.version;
            break;
        }
    }
    // An id outside `published` still gets an entry, with its flag false.
    return model::LibraryAsset{.id = id,
                               .name = node->name,
                               .set = model::is_kind<model::ComponentSet>(node->kind),
                               .version = version,
                               .published = published.contains(id)};
}

}  // namespace brendosta::engine
