#pragma once
// What changed in one layer between two versions of a document, in the words of the property table: the
// layer-level changes (parent, order, name, visibility, blend, clipping, text, component and its property
// values, kind) and then the table rows section by section.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dev/compare_report.h"
#include "engine/dev/inspect_reports.h"
#include "model/document.h"

namespace brendosta::engine {

// The row's value, with its token in parentheses where the other side lacks it or has another; a
// missing row reads as the label's default ("0", "100%", "0°", or "none").
std::string row_compare_text(std::string_view label, const InspectRow* row, const InspectRow* other);
// The first 60 characters in curly quotes, "…" added when cut.
std::string quoted_excerpt(std::string_view text);
// The changes between the two versions of one section's rows, appended to `out`.
void compare_section_rows(std::string_view title, const std::vector<InspectRow>& before,
                          const std::vector<InspectRow>& after, std::vector<PropertyChange>& out);
// Empty when either document lacks the layer.
std::vector<PropertyChange> layer_property_diff(const model::Document& before, const model::Document& after,
                                                model::NodeId id);

}  // namespace brendosta::engine
