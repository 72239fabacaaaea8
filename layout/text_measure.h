#pragma once
// How the layout measures text layers. The engine hands in one built on the text layout; the layout only
// calls it, and must get the same answers for the same document state.

#include <optional>

#include "model/document.h"

namespace brendosta::layout {

using model::Document;
using model::NodeId;

struct TextSize {
    double width = 0;
    double height = 0;
    bool operator==(const TextSize&) const = default;
};

class TextMeasure {
  public:
    virtual ~TextMeasure() = default;
    // The layer's natural size; none for a layer that is not text.
    virtual std::optional<TextSize> measure_natural_size(const Document& doc, NodeId id) const = 0;
    // The height of the layer's text laid out at `width` as auto-height text; none for other layers.
    virtual std::optional<double> measure_height_at_width(const Document& doc, NodeId id,
                                                          double width) const = 0;
    // From the layer's top to its first line's baseline; none without a line or for other layers.
    virtual std::optional<double> measure_baseline(const Document& doc, NodeId id) const = 0;
};

// Measures nothing: text layers keep the sizes they have.
class NoTextMeasure final : public TextMeasure {
  public:
    std::optional<TextSize> measure_natural_size(const Document&, NodeId) const override { return {}; }
    std::optional<double> measure_height_at_width(const Document&, NodeId, double) const override {
        return {};
    }
    std::optional<double> measure_baseline(const Document&, NodeId) const override { return {}; }
};

}  // namespace brendosta::layout
