/*
 * Builds the small JSON objects and label texts that command answers repeat for each listed item,
 * such as categories, reactions, font axes, lasso layers and styles. The builders keep no state
 * between calls: they take a model value or a pair of parallel lists and return a fresh result.
 * Ids and counts pass through json_uint and coordinates through json_f64, so they share one number
 * form. The constant tables supply export format names and theme colours, while style_type_text
 * and property_identifier feed the entries and names built on top of them.
 */
#include "engine/reports/answer_entries.h"

#include <algorithm>
#include <cassert>

#include "base/unicode.h"
#include "model/json/dev_records_codec.h"
#include "model/tree.h"

namespace brendosta::engine {

namespace {

// Indexed by the numeric value of the setting's format in export_setting_label, with no bounds
// check. The order must follow that enumeration, and a new format needs its label at the matching
// place.
constexpr std::array<std::string_view, 5> kExportFormatLabels = {"PNG", "JPG", "SVG", "PDF", "WebP"};

struct ThemeRow {
    std::string_view name, light, dark;
};
constexpr std::array<ThemeRow, 9> kThemeColors = {{
    {"Surface", "#FFFFFF", "#121816"},
    {"Surface raised", "#F5F7F6", "#1C2421"},
    {"Text", "#14201C", "#F2F5F4"},
    {"Text muted", "#5C6B66", "#9FADA8"},
    {"Primary", "#1F6F5C", "#58C2A6"},
    {"Primary hover", "#185848", "#7AD3BA"},
    {"On primary", "#FFFFFF", "#0C1A16"},
    {"Border", "#D8DFDC", "#34403B"},
    {"Danger", "#B4472E", "#F08A72"},
}};

json::Json uint_list(std::span<const std::uint64_t> values) {
    json::Json a = json::Json::array();
    for (std::uint64_t v : values)
        a.push_back(json::json_uint(v));
    return a;
}

}  // namespace

json::Json annotation_category_entry(const model::AnnotationCategory& category,
                                     const std::map<std::string, std::size_t, std::less<>>& counts) {
    json::Json o = model::json::annotation_category_to_value(category);
    auto it = counts.find(category.id);
    // The look-up takes the category id as it is; a category that no annotation uses has no key in
    // the map and is given 0 rather than left without the member.
    o["count"] = json::json_uint(it == counts.end() ? 0 : it->second);
    return o;
}

json::Json object_in_key_order(std::span<KeyedValue> members) {
    // adjacent_find stops at the first neighbouring pair that does not ascend, so equal keys trip
    // the assertion as well as swapped ones. With assertions compiled out the order rests entirely
    // on the caller.
    assert(std::adjacent_find(members.begin(), members.end(), [](const KeyedValue& a, const KeyedValue& b) {
               return !(a.first < b.first);
           }) == members.end());
    json::Json out(json::Json::value_t::object);
    out.get_ref<json::Json::object_t&>().assign_sorted_unique(members.begin(), members.size());
    return out;
}

json::Json reaction_entry(const model::Reaction& reaction) {
    json::Json users = json::Json::array();
    for (const auto& u : reaction.users)
        users.push_back(u);
    return json::Json{{"emoji", reaction.emoji}, {"users", std::move(users)}};
}

json::Json font_axis_entry(const text::FontAxis& axis) {
    json::Json o = json::Json::object();
    o["tag"] = axis.tag;
    o["name"] = axis.name;
    o["min"] = json::json_f64(axis.min);
    o["default"] = json::json_f64(axis.def);
    o["max"] = json::json_f64(axis.max);
    o["hidden"] = axis.hidden;
    return o;
}

json::Json font_instance_entry(const text::NamedInstance& instance, std::span<const text::FontAxis> axes) {
    json::Json variations = json::Json::object();
    // Axes and coordinates are matched by position, so the shorter list sets how many pairs there
    // are and neither is read past its end.
    const std::size_t n = std::min(axes.size(), instance.coords.size());
    for (std::size_t i = 0; i < n; ++i)
        variations[axes[i].tag] = json::json_f64(instance.coords[i]);
    return json::Json{{"name", instance.name}, {"variations", std::move(variations)}};
}

json::Json lasso_layer_entry(std::uint64_t id, std::span<const std::uint64_t> vertices) {
    return json::Json{{"id", json::json_uint(id)}, {"vertices", uint_list(vertices)}};
}

json::Json renamed_layer_entry(std::uint64_t id, std::string_view name) {
    return json::Json{{"id", json::json_uint(id)}, {"name", std::string(name)}};
}

std::string_view style_type_text(const model::Style& style) {
    return model::kStyleKindNames[style.kind.index()];
}

json::Json document_style_entry(const model::Style& style) {
    return json::Json{{"id", style.id}, {"name", style.name}, {"type", std::string(style_type_text(style))}};
}

std::string export_setting_label(const model::ExportSetting& setting) {
    return std::string(kExportFormatLabels[static_cast<std::size_t>(setting.format)]) + " " +
           model::format_export_size(setting.size);
}

std::vector<std::string> pinned_property_texts(std::span<const InspectionRow> rows) {
    std::vector<std::string> out;
    out.reserve(rows.size());
    for (const auto& r : rows)
        out.push_back(r.label == "Solid" ? r.value : r.label + " " + r.value);
    return out;
}

std::string property_identifier(std::string_view name) {
    std::string out;
    bool gap = false;
    for (char c : name) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!keep) {
            gap = true;
            continue;
        }
        // The dash is written when the next kept character arrives, so leading and trailing runs
        // leave none: " Icon / Left!" becomes "Icon-Left".
        if (gap && !out.empty()) out += '-';
        gap = false;
        out += c;
        if (out.size() >= 40) break;
    }
    // A dash and a character can be added in one turn: from 39 characters the text grows to 41, is
    // cut back to 40, and then ends in the dash that the loop below removes, leaving 39.
    if (out.size() > 40) out.resize(40);
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    return out;
}

std::string variant_attribute_name(std::string_view property) {
    return "data-" + property_identifier(property);
}

std::vector<ThemeColorVariable> theme_color_variables() {
    std::vector<ThemeColorVariable> out;
    out.reserve(kThemeColors.size());
    for (const auto& row : kThemeColors)
        out.push_back({row.name, "color", {row.light, row.dark}});
    return out;
}

std::vector<std::pair<std::string, json::Json>> font_axis_values(std::span<const text::FontAxis> axes,
                                                                 std::span<const double> coords) {
    std::vector<std::pair<std::string, json::Json>> out;
    const std::size_t n = std::min(axes.size(), coords.size());
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.emplace_back(axes[i].tag, json::json_f64(coords[i]));
    return out;
}

}  // namespace brendosta::engine
