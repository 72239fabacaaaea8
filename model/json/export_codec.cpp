/*
 * Reads and writes a layer's export presets. Reading is driven by constexpr tables that tie each
 * key to a struct member and a codec, with the size split by its `by` tag. Writing is done by
 * hand, once into a value tree and once into compact text, and the two writers share the helpers
 * that decide what is left out and what replaces a number that is not finite. A change to a field
 * therefore touches its table and both writers.
 */
#include "model/json/export_codec.h"

#include <cmath>
#include <iterator>
#include <utility>

#include "json/record.h"
#include "json/scalars.h"
#include "json/tagged.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/enums.h"

namespace brendosta::model::json {

namespace {

using FormatEnum = UnitEnumCodec<ExportFormat, kExportFormatTable>;

// The number is required in all three size bodies: an object that carries only the tag is refused
// rather than given a default size.
struct ScaleBody : RecordCodec<ScaleBody, ExportScale> {
    static constexpr FieldDesc kFields[] = {
        field<&ExportScale::value, F64Codec>("value", Presence::Required)};
    static constexpr RecordDesc kRecord{"struct variant ExportSize::Scale", kFields};
};
struct WidthBody : RecordCodec<WidthBody, ExportWidth> {
    static constexpr FieldDesc kFields[] = {
        field<&ExportWidth::value, F64Codec>("value", Presence::Required)};
    static constexpr RecordDesc kRecord{"struct variant ExportSize::Width", kFields};
};
struct HeightBody : RecordCodec<HeightBody, ExportHeight> {
    static constexpr FieldDesc kFields[] = {
        field<&ExportHeight::value, F64Codec>("value", Presence::Required)};
    static constexpr RecordDesc kRecord{"struct variant ExportSize::Height", kFields};
};

// The numbers 0, 1 and 2 are alternative indexes of ExportSize. The writers look up the tag with
// `index()`, so the alternatives, this list and the name tables must keep one order, or a width
// would be written under another tag.
struct SizeTagged : TaggedCodec<SizeTagged, ExportSize> {
    static constexpr std::string_view kTypeName = "ExportSize";
    static constexpr TaggedDesc kTagged{"by", &kExportSizeTable, "internally tagged enum ExportSize"};
    static constexpr VariantBody<ExportSize> kVariants[] = {
        body_variant<ExportSize, 0, ScaleBody>("Scale"),
        body_variant<ExportSize, 1, WidthBody>("Width"),
        body_variant<ExportSize, 2, HeightBody>("Height"),
    };
};

// None of these fields is marked required, so an object may leave out any of them.
struct PrintRecord : RecordCodec<PrintRecord, PrintSettings> {
    static constexpr FieldDesc kFields[] = {
        field<&PrintSettings::bleed, F64Codec>("bleed"),
        field<&PrintSettings::cropMarks, BoolCodec>("cropMarks"),
        field<&PrintSettings::bleedMarks, BoolCodec>("bleedMarks"),
        field<&PrintSettings::cmyk, BoolCodec>("cmyk"),
    };
    static constexpr RecordDesc kRecord{"struct PrintSettings", kFields};
};

// The order of this table is part of the format: a preset may come as an array of its fields, and
// export_setting_field_from_str reports positions in it. Inserting a field in the middle shifts
// both.
struct SettingRecord : RecordCodec<SettingRecord, ExportSetting> {
    static constexpr FieldDesc kFields[] = {
        field<&ExportSetting::size, ExportSizeCodec>("size"),
        field<&ExportSetting::suffix, TextCodec>("suffix"),
        field<&ExportSetting::format, FormatEnum>("format"),
        field<&ExportSetting::print, PrintSettingsCodec>("print"),
        field<&ExportSetting::contentsOnly, BoolCodec>("contentsOnly"),
        field<&ExportSetting::includeBoundingBox, BoolCodec>("includeBoundingBox"),
        field<&ExportSetting::svgOutlineText, BoolCodec>("svgOutlineText"),
        field<&ExportSetting::svgIdAttribute, BoolCodec>("svgIdAttribute"),
        field<&ExportSetting::svgSimplifyStroke, BoolCodec>("svgSimplifyStroke"),
    };
    static constexpr RecordDesc kRecord{"struct ExportSetting", kFields};
};

// Written only when it differs from the default; a bleed that is not a number differs.
bool print_written(const PrintSettings& p) {
    // For a NaN bleed `p.bleed == 0` is false, so the negation is true and the settings are
    // written, with bleed 0 from written_bleed. A bleed of -0 equals 0 and alone does not cause
    // writing.
    return !(p.bleed == 0) || p.cropMarks || p.bleedMarks || p.cmyk;
}

// A size whose number is not finite is written as the default size.
ExportSize written_size(const ExportSize& s) {
    // The whole size is replaced, not just its number: a width of infinity becomes a scale of 1.
    // Callers must take both the tag and the number from the result.
    return std::isfinite(export_size_value(s)) ? s : ExportSize(ExportScale{1});
}

double written_bleed(const PrintSettings& p) {
    return std::isfinite(p.bleed) ? p.bleed : 0.0;
}

}  // namespace

// The codecs are bound after the tables because SettingRecord itself names the public
// ExportSizeCodec and PrintSettingsCodec, which the header declares.
BRENDOSTA_JSON_CODEC_BY(ExportFormatCodec, FormatEnum)
BRENDOSTA_JSON_CODEC_BY(ExportSizeCodec, SizeTagged)
BRENDOSTA_JSON_CODEC_BY(PrintSettingsCodec, PrintRecord)
BRENDOSTA_JSON_CODEC_BY(ExportSettingCodec, SettingRecord)

#undef BRENDOSTA_EXPORT_CODEC_BY

CodecResult<ExportSetting> export_setting_from_value(const Json& v) {
    return ExportSettingCodec::from_value(v);
}
CodecResult<ExportSize> export_size_from_value(const Json& v) {
    return ExportSizeCodec::from_value(v);
}
CodecResult<ExportFormat> export_format_from_value(const Json& v) {
    return ExportFormatCodec::from_value(v);
}
CodecResult<PrintSettings> print_settings_from_value(const Json& v) {
    return PrintSettingsCodec::from_value(v);
}

CodecResult<ExportFormat> export_format_from_str(std::string_view name) {
    auto i = variant_from_name(name, kExportFormatTable);
    if (!i) return CodecFailure(std::move(i.error()));
    // The position in the name table becomes the enumerator, so the table must follow the order of
    // ExportFormat.
    return static_cast<ExportFormat>(*i);
}

// Gives only the kind of size, without a number; the cast relies on ExportSizeBy following the
// order of kExportSizeTable.
CodecResult<ExportSizeBy> export_size_from_str(std::string_view name) {
    auto i = variant_from_name(name, kExportSizeTable);
    if (!i) return CodecFailure(std::move(i.error()));
    return static_cast<ExportSizeBy>(*i);
}

std::size_t export_setting_field_from_str(std::string_view key) {
    // An unknown key gives the length of the table, one past the last index: "size" gives 0,
    // "print" gives 3 and an unlisted key gives 9. Adding a field moves that last value.
    return SettingRecord::kRecord.field_index(key).value_or(std::size(SettingRecord::kFields));
}

CodecResult<std::vector<ExportSetting>> deserialize_export_setting_list(TextReader& r) {
    return ListCodec<ExportSettingCodec>::from_text(r);
}

// --- Value-tree writers ------------------------------------------------------------------------------

Json export_format_to_value(ExportFormat f) {
    return Json(base::name_of(f));
}

Json export_size_to_value(const ExportSize& s) {
    // Tag and number both come from this one copy, so a width of NaN comes out as a scale of 1 and
    // never as a width tag beside a replaced number.
    ExportSize w = written_size(s);
    Json out = Json::object();
    out["by"] = kExportSizeByNames[w.index()];
    out["value"] = json_f64(export_size_value(w));
    return out;
}

// Writes all four keys, defaults included; leaving the whole object out is the caller's decision
// through print_written.
Json print_settings_to_value(const PrintSettings& p) {
    Json out = Json::object();
    out["bleed"] = json_f64(written_bleed(p));
    out["cropMarks"] = p.cropMarks;
    out["bleedMarks"] = p.bleedMarks;
    out["cmyk"] = p.cmyk;
    return out;
}

// Size, suffix and format are written in every case, the rest only when they differ from their
// defaults.
Json export_setting_to_value(const ExportSetting& s) {
    Json out = Json::object();
    out["size"] = export_size_to_value(s.size);
    out["suffix"] = s.suffix;
    out["format"] = export_format_to_value(s.format);
    if (print_written(s.print)) out["print"] = print_settings_to_value(s.print);
    // The switches tested with `!` default to true and the others to false. These tests must agree
    // with the defaults in ExportSetting, since a key left out is read back as that default.
    if (!s.contentsOnly) out["contentsOnly"] = false;
    if (s.includeBoundingBox) out["includeBoundingBox"] = true;
    if (!s.svgOutlineText) out["svgOutlineText"] = false;
    if (s.svgIdAttribute) out["svgIdAttribute"] = true;
    if (!s.svgSimplifyStroke) out["svgSimplifyStroke"] = false;
    return out;
}

// --- Compact text ------------------------------------------------------------------------------------

void serialize_export_format(JsonWriter& w, ExportFormat f) {
    w.value(f);
}

// Applies the same replacement as the value-tree writer, so both outputs carry the same tag and
// number.
void serialize_export_size(JsonWriter& w, const ExportSize& s) {
    ExportSize written = written_size(s);
    JsonObject o = w.object();
    o.field("by", kExportSizeByNames[written.index()]);
    o.field("value", export_size_value(written), 1.0);
    o.end();
}

void serialize_print_settings(JsonWriter& w, const PrintSettings& p) {
    JsonObject o = w.object();
    o.field("bleed", written_bleed(p), 0.0);
    o.field("cropMarks", p.cropMarks);
    o.field("bleedMarks", p.bleedMarks);
    o.field("cmyk", p.cmyk);
    o.end();
}

// Must keep the same keys and the same omission tests as export_setting_to_value, or the two forms
// of one preset would read back differently.
void serialize_export_setting(JsonWriter& w, const ExportSetting& s) {
    JsonObject o = w.object();
    // `key` hands back the writer for that key's value, and the nested call has to write exactly
    // one value before the next field.
    serialize_export_size(o.key("size"), s.size);
    o.field("suffix", s.suffix);
    serialize_export_format(o.key("format"), s.format);
    if (print_written(s.print)) serialize_print_settings(o.key("print"), s.print);
    if (!s.contentsOnly) o.field("contentsOnly", false);
    if (s.includeBoundingBox) o.field("includeBoundingBox", true);
    if (!s.svgOutlineText) o.field("svgOutlineText", false);
    if (s.svgIdAttribute) o.field("svgIdAttribute", true);
    if (!s.svgSimplifyStroke) o.field("svgSimplifyStroke", false);
    o.end();
}

}  // namespace brendosta::model::json
