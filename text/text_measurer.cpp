#include "text/text_measurer.h"

#include <algorithm>

#include "text/layout_cache.h"

namespace brendosta::text {

std::optional<layout::TextSize> LayoutTextMeasure::measure_natural_size(const model::Document& doc,
                                                                        model::NodeId id) const {
    const model::Node* node = doc.nodes.find(id);
    if (!node) return std::nullopt;
    const auto size = measure_text_node(*node);
    if (!size) return std::nullopt;
    return layout::TextSize{size->width, size->height};
}

std::optional<double> LayoutTextMeasure::measure_height_at_width(const model::Document& doc, model::NodeId id,
                                                                 double width) const {
    const model::Node* node = doc.nodes.find(id);
    if (!node) return std::nullopt;
    const auto* text = std::get_if<model::Text>(&node->kind);
    if (!text) return std::nullopt;
    // Laid out as auto-height text whatever the layer's own mode, so that the width wraps it.
    model::TextData as_height = **text;
    as_height.auto_resize = model::TextAutoResize::height;
    return std::max(layout_text(as_height, width)->height, 1.0);
}

std::optional<double> LayoutTextMeasure::measure_baseline(const model::Document& doc,
                                                          model::NodeId id) const {
    const model::Node* node = doc.nodes.find(id);
    if (!node) return std::nullopt;
    const auto laid = layout_node_text(*node);
    if (!laid || laid->layout->lines.empty()) return std::nullopt;
    return laid->offset_y + laid->layout->lines.front().baseline;
}

}  // namespace brendosta::text
