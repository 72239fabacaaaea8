#include "ui/panels/export/panel_fragments.h"

#include "base/unicode.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

std::optional<render::OutlinePath> overlap_candidate_bounds(const model::Document& doc,
                                                            std::span<const model::NodeId> selected,
                                                            model::NodeId candidate) {
    constexpr int kMaxWalk = 10001;
    for (model::NodeId id : selected) {
        std::optional<model::NodeId> at = id;
        for (int steps = 0; at && steps < kMaxWalk; ++steps) {
            if (*at == candidate) return std::nullopt;
            const model::Node* n = doc.nodes.find(*at);
            if (n == nullptr) break;
            at = n->parent;
        }
    }
    const model::Node* c = doc.nodes.find(candidate);
    if (c == nullptr) return std::nullopt;
    return render::node_geometry(doc, *c);
}

std::string_view layers_empty_text(std::string_view filter) {
    return filter.empty() ? tr("Add a frame (F) or a shape (R) to get started") : tr("No matching layers");
}

std::string_view versions_empty_text() {
    return tr("No saved versions yet. Save a version to mark a point in your work you can come back to.");
}

}  // namespace brendosta::ui
