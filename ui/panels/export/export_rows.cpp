/*
 * Works out the widths of an export row and turns each edit of it into a command; the document
 * itself is not touched. An edit starts from export_row_params, which names the layers and the
 * setting's index, then adds the keys to change and goes out as export.update, while a removal
 * sends those parameters alone. Size and suffix edits can return nothing when the value is
 * unchanged; the other edits return a command each time. Widths take two steps: export_columns
 * fits the shared columns, then export_row_layout gives the suffix what is left.
 */
#include "ui/panels/export/export_rows.h"

#include <algorithm>
#include <cmath>

#include "base/gcc_warnings.h"
#include "ui/panels/export/export_options.h"

namespace brendosta::ui {

using json::Json;

std::string_view export_format_label(model::ExportFormat format) {
    for (const ExportFormatRow& row : kExportFormatRows)
        if (row.format == format) return row.label;
    // Reached by a value outside the table, which then reads as the first row, PNG.
    return kExportFormatRows.front().label;
}

std::vector<std::string> export_size_presets() {
    std::vector<std::string> out;
    // Spelled by format_export_size, the same function that export_format_edit uses to recognise a
    // suffix made from a scale.
    for (double scale : {0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0})
        out.push_back(model::format_export_size(model::ExportScale{scale}));
    out.emplace_back("512w");
    out.emplace_back("512h");
    return out;
}

bool export_has_size_field(model::ExportFormat format) {
    return format != model::ExportFormat::svg && format != model::ExportFormat::pdf;
}

ExportColumns export_columns(float widest_size_text, float widest_format_label) {
    // The presets field's text starts 8 in and its button is 18 wide; the dropdown's label starts 8 in
    // and keeps 20 for its chevron. NaN gives the defaults. The format may grow past its default, so that
    // "WebP" is not cut.
    const auto fit = [](float text, float pad, float low, float high, float fallback) {
        // NaN has to be caught before the clamp: its comparisons are all false, so std::clamp
        // would pass it through into the layout.
        return std::isnan(text) ? fallback : std::clamp(std::ceil(text + pad), low, high);
    };
    // A size text 17.2 wide gives ceil(47.2) = 48, and a label 30.5 wide gives ceil(58.5) = 59. A
    // size text of 30 would need 60 and is held to 52.
    return {fit(widest_size_text, 8 + 18 + 4, 36, kExportSizeWidth, kExportSizeWidth),
            fit(widest_format_label, 8 + 20, 44, kExportMaxFormat, kExportFormatWidth)};
}

ExportRowLayout export_row_layout(model::ExportFormat format, float width, ExportColumns columns) {
    ExportRowLayout l;
    l.size_field = export_has_size_field(format);
    l.size_width = l.size_field ? columns.size : 0;
    l.format_width = columns.format;
    const float size_room = l.size_field ? l.size_width + kExportGap : 0;
    // The size column brings its own gap, so three gaps remain between suffix, format and the two
    // buttons. At width 240 with default columns a PNG row leaves 240 - 56 - 54 - 44 - 12 = 74, an
    // SVG row 130. Below the minimum of 32 the row becomes wider than `width`.
    l.suffix_width = std::max(kExportMinSuffix,
                              width - size_room - l.format_width - 2 * kExportButtonSide - 3 * kExportGap);
    l.widgets = l.size_field ? 5 : 4;
    return l;
}

json::Json export_row_params(const ExportRowTarget& target) {
    Json params = Json::object();
    params["ids"] = ids_json(target.ids);
    params["index"] = json::json_uint(target.index);
    return params;
}

namespace {

// The key is written after the target's parameters, so passing "ids" or "index" here would
// overwrite the target.
Command update_with(const ExportRowTarget& target, std::string_view key, Json value) {
    Json params = export_row_params(target);
    params[std::string(key)] = std::move(value);
    return Command{"export.update", std::move(params)};
}

}  // namespace

std::optional<Command> export_size_edit(const ExportRowTarget& target, const model::ExportSize& current,
                                        std::string_view text) {
    if (const std::optional<model::ExportSize> parsed = model::parse_export_size(text);
        parsed && *parsed == current)
        return std::nullopt;
    return update_with(target, "size", Json(std::string(text)));
}

std::optional<Command> export_suffix_edit(const ExportRowTarget& target, std::string_view current,
                                          std::string_view text) {
    if (text == current) return std::nullopt;
    return update_with(target, "suffix", Json(std::string(text)));
}

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
Command export_format_edit(const ExportRowTarget& target, model::ExportFormat format,
                           const model::ExportSetting* current) {
    // The name is looked up by the enumerator's number, so kExportFormatNames must keep the order
    // of the enum.
    Command c = update_with(target, "format",
                            Json(std::string(model::kExportFormatNames[static_cast<std::size_t>(format)])));
    if (!current || export_has_size_field(format)) return c;
    // A vector format has no size: a row turned to it drops the size it would ignore (and would show
    // again as the asset's "2x SVG"), and the suffix that only named that scale.
    if (!(current->size == model::ExportSize{model::ExportScale{1}})) c.params["size"] = "1x";
    // From 2x with suffix "@2x", a switch to SVG sends size "1x" and an empty suffix. A suffix
    // such as "@2x-dark" is not an exact match and stays, and so does one beside a fixed width or
    // height, which holds no scale.
    if (const auto* scale = std::get_if<model::ExportScale>(&current->size);
        scale && !current->suffix.empty() &&
        current->suffix == "@" + model::format_export_size(model::ExportSizeBy::scale, scale->value))
        c.params["suffix"] = "";
    return c;
}
PELTO_GCC12_END

Command export_option_edit(const ExportRowTarget& target, const json::Json& patch) {
    Json params = export_row_params(target);
    // The target's own keys are skipped so that a patch cannot redirect the edit to other layers
    // or another position. A patch that is not an object adds nothing, and the command then
    // carries the target alone.
    if (patch.is_object())
        for (const auto& [key, value] : patch.items())
            if (key != "ids" && key != "index") params[key] = value;
    return Command{"export.update", std::move(params)};
}

Command export_print_edit(const ExportRowTarget& target, const model::PrintSettings& print) {
    Json params = export_row_params(target);
    // Held in a named local so that the object outlives the loop over its items.
    const Json keys = print_options_to_json(print);
    for (const auto& [key, value] : keys.items())
        params[key] = value;
    return Command{"export.update", std::move(params)};
}

Command export_remove(const ExportRowTarget& target) {
    return Command{"export.remove", export_row_params(target)};
}

}  // namespace brendosta::ui
