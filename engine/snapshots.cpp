#include "engine/snapshots.h"

namespace brendosta::engine {

model::Document document_copy(const model::Document& doc) {
    return doc;
}

bool document_snapshot_eq(const model::Document& a, const model::Document& b) {
    if (&a == &b) return true;
    if (a.name != b.name || a.pages != b.pages) return false;
    return model::same_saved_content(a, b);
}

}  // namespace brendosta::engine
