#pragma once
// The shape of one entry of the lists that command answers and reports carry: annotation categories,
// comment reactions, font axes and named instances, lasso layers, renamed layers, document styles,
// export labels, pinned-property texts, variant attribute names and the template's theme colours.

#include <array>
#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/errors.h"
#include "json/value.h"
#include "model/comments.h"
#include "model/dev_records.h"
#include "model/export_settings.h"
#include "model/styles.h"
#include "text/font_face.h"

namespace brendosta::engine {

// One member of an object built in key order.
using KeyedValue = std::pair<std::string_view, json::Json>;
// The object of `members`, whose keys ascend strictly; their values are moved from. The members go into
// one block of their exact count, without a search for each key: listings build thousands of rows.
json::Json object_in_key_order(std::span<KeyedValue> members);

// {"color", "count", "id", "name"}: the category's own form with its annotation count (0 when unused).
json::Json annotation_category_entry(const model::AnnotationCategory& category,
                                     const std::map<std::string, std::size_t, std::less<>>& counts);
// {"emoji", "users"}.
json::Json reaction_entry(const model::Reaction& reaction);
// {"default", "hidden", "max", "min", "name", "tag"}; non-finite numbers null.
json::Json font_axis_entry(const text::FontAxis& axis);
// {"name", "variations": {tag: coordinate}}; pairs as far as both lists go, a later tag winning.
json::Json font_instance_entry(const text::NamedInstance& instance, std::span<const text::FontAxis> axes);
// {"id", "vertices"}.
json::Json lasso_layer_entry(std::uint64_t id, std::span<const std::uint64_t> vertices);
// {"id", "name"}.
json::Json renamed_layer_entry(std::uint64_t id, std::string_view name);
// "paint", "text", "effect" or "grid".
std::string_view style_type_text(const model::Style& style);
// {"id", "name", "type"}.
json::Json document_style_entry(const model::Style& style);
// "PNG 2x", "JPG 512w".
std::string export_setting_label(const model::ExportSetting& setting);

struct InspectionRow {
    std::string label;
    std::string value;
};
// One text per row: "{label} {value}", a "Solid" row its value alone.
std::vector<std::string> pinned_property_texts(std::span<const InspectionRow> rows);
// The property identifier of code generation: letters and digits kept, other runs one "-", trailing
// "-" removed, at most 40 characters.
std::string property_identifier(std::string_view name);
// "data-" and the property identifier.
std::string variant_attribute_name(std::string_view property);

struct ThemeColorVariable {
    std::string_view name;
    std::string_view type;                   // "color"
    std::array<std::string_view, 2> values;  // Light, Dark
};
// The theme colours of the design-system template, in table order.
std::vector<ThemeColorVariable> theme_color_variables();

// (axis tag, coordinate) pairs for as many axes as both lists cover; a non-finite coordinate is null.
std::vector<std::pair<std::string, json::Json>> font_axis_values(std::span<const text::FontAxis> axes,
                                                                 std::span<const double> coords);

}  // namespace brendosta::engine
