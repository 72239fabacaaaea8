#pragma once
// The text measuring that auto layout calls, built on the text layout and its cache. Callers (the
// engine's synchronisation) hand it to the layout pass.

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

}  // namespace brendosta::text
