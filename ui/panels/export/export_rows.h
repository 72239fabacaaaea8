#pragma once
// One export setting's row of the Export section, as values: which widgets it shows and how wide, the
// format and size choices, and the one command each edit sends. Every edit names the layers and the
// setting's position; the engine applies the keys present and keeps the rest of the setting.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "model/export_settings.h"
#include "model/node.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

using model::NodeId;

inline constexpr float kExportGap = 4;
inline constexpr float kExportSizeWidth = 52;
inline constexpr float kExportFormatWidth = 54;
inline constexpr float kExportMaxFormat = 60;
inline constexpr float kExportButtonSide = 22;
inline constexpr float kExportMinSuffix = 32;
inline constexpr float kExportOptionsWidth = 216;

struct ExportFormatRow {
    std::string_view label;  // shown as it stands
    std::string_view value;  // as commands take it
    model::ExportFormat format;
};
inline constexpr std::array<ExportFormatRow, 5> kExportFormatRows = {{
    {"PNG", "png", model::ExportFormat::png},
    {"JPG", "jpg", model::ExportFormat::jpg},
    {"SVG", "svg", model::ExportFormat::svg},
    {"PDF", "pdf", model::ExportFormat::pdf},
    {"WebP", "webp", model::ExportFormat::webp},
}};
std::string_view export_format_label(model::ExportFormat format);

// 0.5x … 4x, then 512w and 512h.
std::vector<std::string> export_size_presets();

// Raster formats carry a size field; SVG and PDF give its room to the suffix.
bool export_has_size_field(model::ExportFormat format);
// The widths of the size and format columns, shared by a section's rows so that they line up.
struct ExportColumns {
    float size = kExportSizeWidth;
    float format = kExportFormatWidth;
};
// Columns as wide as the widest size text and format label drawn in them (with the field's padding and
// chevron), within [36, 52] and [44, 60]: a row of "1x" and "PNG" gives the room to its suffix.
ExportColumns export_columns(float widest_size_text, float widest_format_label);

struct ExportRowLayout {
    bool size_field = false;
    float size_width = 0;
    float suffix_width = 0;
    float format_width = 0;
    std::size_t widgets = 0;  // size (when shown), suffix, format, options, remove
};
ExportRowLayout export_row_layout(model::ExportFormat format, float width, ExportColumns columns = {});

// The layers a row acts on and the setting's position in their lists.
struct ExportRowTarget {
    std::vector<NodeId> ids;
    std::size_t index = 0;
};
json::Json export_row_params(const ExportRowTarget& target);

// A size text that means the current size sends nothing; any other text, parsed or not, goes as typed.
std::optional<Command> export_size_edit(const ExportRowTarget& target, const model::ExportSize& current,
                                        std::string_view text);
std::optional<Command> export_suffix_edit(const ExportRowTarget& target, std::string_view current,
                                          std::string_view text);
// Also when it is the current format. With `current`, a suffix that only names its scale ("@2x", as a
// new row gets) goes when the format turns to one that takes no scale (SVG, PDF).
Command export_format_edit(const ExportRowTarget& target, model::ExportFormat format,
                           const model::ExportSetting* current = nullptr);
// `patch`: the one toggled key and its new value.
Command export_option_edit(const ExportRowTarget& target, const json::Json& patch);
// The four print keys together, the bleed within 0 … 144.
Command export_print_edit(const ExportRowTarget& target, const model::PrintSettings& print);
Command export_remove(const ExportRowTarget& target);

}  // namespace brendosta::ui
