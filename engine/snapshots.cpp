/*
 * Compares whole documents by content, going from the cheapest evidence to the dearest: sizes
 * first, then shared storage, and the records themselves only when neither settles it.
 * document_snapshot_eq joins the member comparisons with short-circuiting, so the first difference
 * ends the work. Nothing here writes to either side or keeps state between calls.
 */
#include "engine/snapshots.h"

#include <algorithm>

#include "model/node_equality.h"

namespace brendosta::engine {

model::Document document_copy(const model::Document& doc) {
    return doc;
}

bool node_maps_eq(const model::NodeMap& a, const model::NodeMap& b) {
    if (a.size() != b.size()) return false;
    if (a.same_as(b)) return true;
    // Each visit overwrites this verdict instead of combining it with the last, so the result
    // relies on the walk ending at the first false returned. With no visit at all, the maps count
    // as equal.
    bool equal = true;
    // The diff visits only keys whose records are different objects; shared subtrees are skipped.
    a.diff(b, [&](std::uint64_t, const model::Node* x, const model::Node* y) {
        // A null side means the key exists in one map only. Equal sizes do not rule that out, as
        // one key may have replaced another.
        equal = x != nullptr && y != nullptr && model::node_eq(*x, *y);
        return equal;
    });
    return equal;
}

bool image_stores_eq(const model::ImageStore& a, const model::ImageStore& b) {
    if (a.size() != b.size()) return false;
    if (a.same_as(b)) return true;
    for (const model::StoredImage& x : a) {
        // With equal counts, finding each id of `a` in `b` is enough; no second pass from `b` is
        // needed.
        const model::StoredImage* y = b.find(x.id);
        if (y == nullptr || x.width != y->width || x.height != y->height) return false;
        if (x.bytes == y->bytes) continue;
        // Reached only when the buffers differ as objects, so one missing buffer means a
        // difference, while two missing ones already matched above.
        if (!x.bytes || !y->bytes || *x.bytes != *y->bytes) return false;
    }
    return true;
}

bool published_libraries_eq(const std::shared_ptr<const model::PublishedLibrary>& a,
                            const std::shared_ptr<const model::PublishedLibrary>& b) {
    if (!a || !b) return !a && !b;
    if (a == b || a->document == b->document) return true;
    return a->manifest == b->manifest;
}

namespace {

bool dev_snapshots_eq(const base::PMap<model::DevSnapshot>& a, const base::PMap<model::DevSnapshot>& b) {
    if (a.size() != b.size()) return false;
    if (a.same_as(b)) return true;
    bool equal = true;
    a.diff(b, [&](std::uint64_t, const model::DevSnapshot* x, const model::DevSnapshot* y) {
        // Node lists are compared in order, so the same nodes in another order differ. The size
        // test must come first, because std::equal is given no end for the second list.
        equal = x != nullptr && y != nullptr && x->nodes.size() == y->nodes.size() &&
                std::equal(x->nodes.begin(), x->nodes.end(), y->nodes.begin(),
                           [](const model::NodeRecord& p, const model::NodeRecord& q) {
                               if (p == q) return true;
                               return p && q && model::node_eq(*p, *q);
                           });
        return equal;
    });
    return equal;
}

bool libraries_eq(const std::shared_ptr<const model::Libraries>& a,
                  const std::shared_ptr<const model::Libraries>& b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return *a == *b;
}

}  // namespace

bool document_snapshot_eq(const model::Document& a, const model::Document& b) {
    if (&a == &b) return true;
    return a.name == b.name && a.pages == b.pages && node_maps_eq(a.nodes, b.nodes) && a.styles == b.styles &&
           a.variables == b.variables && image_stores_eq(a.images, b.images) &&
           a.current_page == b.current_page && a.document_colors == b.document_colors &&
           a.comments == b.comments && libraries_eq(a.libraries, b.libraries) &&
           published_libraries_eq(a.published_library, b.published_library) &&
           a.color_profile == b.color_profile && a.image_presets == b.image_presets &&
           a.annotation_categories == b.annotation_categories &&
           dev_snapshots_eq(a.dev_snapshots, b.dev_snapshots);
}

}  // namespace brendosta::engine
