#pragma once
// Export settings read from command parameters: the size (2x, 512w, 512h or {by, value}), the suffix, the
// format, the PDF print options and the five switches. The export commands and the export-setting list
// commands read them the same way, over a base setting whose fields the parameters replace. Export names
// become the parts of file names.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "json/value.h"
#include "model/export_settings.h"

namespace brendosta::engine {

// The default of every export that starts from nothing: 1x png, contents only, outlined SVG text.
model::ExportSetting default_export_setting();

// `size`: none when absent or null.
EngineResult<std::optional<model::ExportSize>> export_size_param(std::string_view command,
                                                                 const json::Json& params);
// `bleed`, `cropMarks`, `bleedMarks` and `cmyk` over the base; null leaves a field alone.
EngineResult<model::PrintSettings> print_settings_param(std::string_view command, const json::Json& params,
                                                        const model::PrintSettings& base);
// Every export key the parameters hold, applied to a copy of the base.
EngineResult<model::ExportSetting> export_setting_from_params(std::string_view command,
                                                              const json::Json& params,
                                                              const model::ExportSetting& base);

// Control characters and / \ : * ? " < > | become "_"; only the first 200 characters are kept.
std::string file_name_part_clean(std::string_view text);

// The non-empty parts of an export name split at "/", each cleaned, trimmed and without trailing dots.
std::vector<std::string> export_name_parts(std::string_view name);

}  // namespace brendosta::engine
