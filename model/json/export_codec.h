#pragma once
// A layer's export presets in JSON: ExportSetting with its ExportSize (internally tagged by `by`, each
// variant holding the number `value`), ExportFormat and PrintSettings. The records are objects or arrays
// of their fields in declaration order, every field with a default; the keys are camelCase and have no
// second spelling. Read from a value tree, buffered content and text by the frame's engines; a size is
// always split through buffered content, since its tag may follow the body. Written as value trees and
// as compact text, a preset leaving out what is at its default.
//
// A size or bleed that is not finite is written as its field's default (a size of scale 1, a bleed of
// 0): the readers refuse null, and one such number would make the whole document unreadable.

#include <cstddef>
#include <string_view>
#include <vector>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/text_reader.h"
#include "model/export_settings.h"
#include "model/json/frame.h"

namespace brendosta::json {
class JsonWriter;
}

namespace brendosta::model::json {

#define BRENDOSTA_EXPORT_CODEC(Name, Type)                              \
    struct Name {                                                       \
        using Value = Type;                                             \
        static CodecResult<Type> from_value(const Json& v);             \
        static CodecResult<Type> from_buffered(const BufferedValue& v); \
        static CodecResult<Type> from_text(TextReader& r);              \
    }

BRENDOSTA_EXPORT_CODEC(ExportFormatCodec, ExportFormat);    // a unit enumeration
BRENDOSTA_EXPORT_CODEC(ExportSizeCodec, ExportSize);        // "internally tagged enum ExportSize"
BRENDOSTA_EXPORT_CODEC(PrintSettingsCodec, PrintSettings);  // "struct PrintSettings"
BRENDOSTA_EXPORT_CODEC(ExportSettingCodec, ExportSetting);  // "struct ExportSetting"

#undef BRENDOSTA_EXPORT_CODEC

// --- Value trees -------------------------------------------------------------------------------------

CodecResult<ExportSetting> export_setting_from_value(const Json& v);
CodecResult<ExportSize> export_size_from_value(const Json& v);
CodecResult<ExportFormat> export_format_from_value(const Json& v);
CodecResult<PrintSettings> print_settings_from_value(const Json& v);

// `print` only when it differs from the default (a bleed that is not a number counts as different),
// each switch only when it differs from its default.
Json export_setting_to_value(const ExportSetting& s);
Json export_size_to_value(const ExportSize& s);
Json export_format_to_value(ExportFormat f);
Json print_settings_to_value(const PrintSettings& p);

// --- Document text -----------------------------------------------------------------------------------

CodecResult<ExportFormat> export_format_from_str(std::string_view name);
// The variant a `by` text names.
CodecResult<ExportSizeBy> export_size_from_str(std::string_view name);

// The field a key names, by declaration index; any other key (to be skipped) gives 9.
std::size_t export_setting_field_from_str(std::string_view key);

inline CodecResult<ExportSetting> deserialize_export_setting(TextReader& r) {
    return ExportSettingCodec::from_text(r);
}
inline CodecResult<ExportSize> deserialize_export_size(TextReader& r) {
    return ExportSizeCodec::from_text(r);
}
inline CodecResult<ExportFormat> deserialize_export_format(TextReader& r) {
    return ExportFormatCodec::from_text(r);
}
inline CodecResult<PrintSettings> deserialize_print_settings(TextReader& r) {
    return PrintSettingsCodec::from_text(r);
}
// A node's `exports`: an array only ("a sequence").
CodecResult<std::vector<ExportSetting>> deserialize_export_setting_list(TextReader& r);

void serialize_export_setting(JsonWriter& w, const ExportSetting& s);
void serialize_export_size(JsonWriter& w, const ExportSize& s);
void serialize_export_format(JsonWriter& w, ExportFormat f);
void serialize_print_settings(JsonWriter& w, const PrintSettings& p);

}  // namespace brendosta::model::json
