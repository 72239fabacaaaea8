/*
 * Answers size, height and baseline questions about text nodes by laying their text out.
 * LayoutTextMeasure starts from the document at each call and remembers nothing itself.
 * EditTextMeasure puts known_ in front of the same measurements, filling it even from const
 * methods, and passes baselines straight through. A node missing from the document gives no value.
 */
#include "text/text_measurer.h"

#include <algorithm>
#include <bit>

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
    // Set on a copy, so the document keeps its own mode.
    as_height.auto_resize = model::TextAutoResize::height;
    // Never below 1: a laid-out height of 0 or 0.4 is reported as 1.
    return std::max(layout_text(as_height, width)->height, 1.0);
}

std::optional<double> LayoutTextMeasure::measure_baseline(const model::Document& doc,
                                                          model::NodeId id) const {
    const model::Node* node = doc.nodes.find(id);
    if (!node) return std::nullopt;
    const auto laid = layout_node_text(*node);
    if (!laid || laid->layout->lines.empty()) return std::nullopt;
    // The line's baseline counts from the layout's origin, so the offset is added: 14 in a layout
    // offset by 6 gives 20.
    return laid->offset_y + laid->layout->lines.front().baseline;
}

// The address identifies the text, not its contents. With width 0 and the flag unset the product
// vanishes and the shifted address alone is hashed.
std::size_t EditTextMeasure::KeyHash::operator()(const Key& k) const noexcept {
    const auto p = reinterpret_cast<std::uintptr_t>(k.text);
    return std::hash<std::uint64_t>{}((p >> 4) ^ (k.width * 0x9e3779b97f4a7c15ULL) ^ (k.at_width ? 1 : 0));
}

std::optional<layout::TextSize> EditTextMeasure::measure_natural_size(const model::Document& doc,
                                                                      model::NodeId id) const {
    const model::Node* node = doc.nodes.find(id);
    if (node == nullptr) return std::nullopt;
    return natural_size_of(*node);
}

std::optional<layout::TextSize> EditTextMeasure::natural_size_of(const model::Node& node) const {
    const auto* text = std::get_if<model::Text>(&node.kind);
    if (text == nullptr) return std::nullopt;
    const model::TextData& data = **text;
    // Only auto-height text reads the layer's width.
    const bool by_width = data.auto_resize == model::TextAutoResize::height;
    // Other modes use width 0, so resizing such a layer still finds its answer. The false flag
    // keeps a natural size at width 200 apart from a height asked for at 200.
    const Key key{&data, by_width ? std::bit_cast<std::uint64_t>(node.width) : 0, false};
    if (auto it = known_.find(key); it != known_.end()) return it->second.size;
    // What the stock measure answers, from the record found already.
    std::optional<layout::TextSize> size;
    if (const auto natural = measure_text_node(node))
        size = layout::TextSize{natural->width, natural->height};
    // A missing size is stored too, so a text that gave none is not measured again.
    known_.emplace(key, Answer{*text, size});
    return size;
}

std::optional<double> EditTextMeasure::measure_height_at_width(const model::Document& doc, model::NodeId id,
                                                               double width) const {
    const model::Node* node = doc.nodes.find(id);
    const auto* text = node != nullptr ? std::get_if<model::Text>(&node->kind) : nullptr;
    if (text == nullptr) return std::nullopt;
    // Widths match by bits: 200 and the next double above it are separate entries.
    const Key key{&**text, std::bit_cast<std::uint64_t>(width), true};
    if (auto it = known_.find(key); it != known_.end())
        return it->second.size ? std::optional<double>(it->second.size->height) : std::nullopt;
    auto height = stock_.measure_height_at_width(doc, id, width);
    // The width stored is just the one asked for; a later hit reads only the height, or returns no
    // value when the size is empty.
    known_.emplace(key,
                   Answer{*text, height ? std::optional<layout::TextSize>({width, *height}) : std::nullopt});
    return height;
}

std::optional<double> EditTextMeasure::measure_baseline(const model::Document& doc, model::NodeId id) const {
    return stock_.measure_baseline(doc, id);
}

}  // namespace brendosta::text
