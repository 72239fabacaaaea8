#pragma once
// The text measuring that auto layout calls, built on the text layout and its cache. Callers (the
// engine's synchronisation) hand it to the layout pass.

#include <cstdint>
#include <unordered_map>

#include "layout/text_measure.h"

namespace brendosta::text {

class LayoutTextMeasure final : public layout::TextMeasure {
  public:
    std::optional<layout::TextSize> measure_natural_size(const model::Document& doc,
                                                         model::NodeId id) const override;
    std::optional<double> measure_height_at_width(const model::Document& doc, model::NodeId id,
                                                  double width) const override;
    std::optional<double> measure_baseline(const model::Document& doc, model::NodeId id) const override;
};

// The same answers, each text's remembered for as long as this lives: a synchronisation measures a text
// where it sizes it and again where auto layout places it. A text is known by its record, which is held
// while remembered, so that a write to it copies it first and is never taken for it; sizes at a width
// are also known by the width.
class EditTextMeasure final : public layout::TextMeasure {
  public:
    std::optional<layout::TextSize> measure_natural_size(const model::Document& doc,
                                                         model::NodeId id) const override;
    std::optional<double> measure_height_at_width(const model::Document& doc, model::NodeId id,
                                                  double width) const override;
    std::optional<double> measure_baseline(const model::Document& doc, model::NodeId id) const override;
    // measure_natural_size of the layer whose record this is.
    std::optional<layout::TextSize> natural_size_of(const model::Node& node) const;

  private:
    struct Key {
        const model::TextData* text = nullptr;
        std::uint64_t width = 0;  // bits; 0 for a natural size that no width decides
        bool at_width = false;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };
    struct Answer {
        model::Text held;
        std::optional<layout::TextSize> size;
    };
    LayoutTextMeasure stock_;
    mutable std::unordered_map<Key, Answer, KeyHash> known_;
};

}  // namespace brendosta::text
