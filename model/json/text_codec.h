#pragma once
// The text records in JSON: TextData (a text layer's kind body), TextStyle, StyleRun, ParaList,
// TextPath, DecorationLook, the unit values LineHeight and LetterSpacing ({"unit": "pixels", "value":
// 5}; "auto" has no value) and the text enumerations.
//
// Every field of TextData, TextStyle, ParaList, TextPath and DecorationLook has a default, so `{}` and
// `[]` read as the default record; StyleRun needs all three. `fills` null and `[]` stay apart. A unit
// value's "value" met before its "unit" is held until the unit is known, from every source.

#include <optional>
#include <string_view>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/name_table.h"
#include "json/text_reader.h"
#include "model/json/enums.h"
#include "model/json/frame.h"
#include "model/text.h"

namespace brendosta::json {
struct RecordDesc;
}

namespace brendosta::json {
class JsonWriter;
class JsonObject;
}  // namespace brendosta::json

namespace brendosta::model::json {

using TextDecorationCodec = UnitEnumCodec<TextDecoration, kTextDecorationTable>;
using DecorationStyleCodec = UnitEnumCodec<DecorationStyle, kDecorationStyleTable>;
using TextCaseCodec = UnitEnumCodec<TextCase, kTextCaseTable>;
using TextAlignHCodec = UnitEnumCodec<TextAlignH, kTextAlignHTable>;
using TextAlignVCodec = UnitEnumCodec<TextAlignV, kTextAlignVTable>;
using TextAutoResizeCodec = UnitEnumCodec<TextAutoResize, kTextAutoResizeTable>;
using LeadingTrimCodec = UnitEnumCodec<LeadingTrim, kLeadingTrimTable>;
using ListStyleCodec = UnitEnumCodec<ListStyle, kListStyleTable>;

#define BRENDOSTA_TEXT_CODEC(Name, Type)                                \
    struct Name {                                                       \
        using Value = Type;                                             \
        static CodecResult<Type> from_value(const Json& v);             \
        static CodecResult<Type> from_buffered(const BufferedValue& v); \
        static CodecResult<Type> from_text(TextReader& r);              \
    }

BRENDOSTA_TEXT_CODEC(LineHeightCodec, LineHeight);        // "adjacently tagged enum LineHeight"
BRENDOSTA_TEXT_CODEC(LetterSpacingCodec, LetterSpacing);  // "adjacently tagged enum LetterSpacing"
BRENDOSTA_TEXT_CODEC(DecorationLookCodec, DecorationLook);
BRENDOSTA_TEXT_CODEC(TextStyleCodec, TextStyle);
BRENDOSTA_TEXT_CODEC(StyleRunCodec, StyleRun);  // positions "usize"
BRENDOSTA_TEXT_CODEC(ParaListCodec, ParaList);
BRENDOSTA_TEXT_CODEC(TextPathCodec, TextPath);
BRENDOSTA_TEXT_CODEC(TextDataCodec, TextData);  // keys other than its 17 (a layer's own) are skipped

#undef BRENDOSTA_TEXT_CODEC

// The record of TextData, for a text layer's body read straight from the layer's text.
extern const ::brendosta::json::RecordDesc kTextDataRecord;

// The document reader's names for the text entry points.
inline CodecResult<TextData> deserialize_text_data(TextReader& r) {
    return TextDataCodec::from_text(r);
}
inline CodecResult<TextStyle> deserialize_text_style(TextReader& r) {
    return TextStyleCodec::from_text(r);
}
inline CodecResult<LineHeight> deserialize_line_height(TextReader& r) {
    return LineHeightCodec::from_text(r);
}
inline CodecResult<LetterSpacing> deserialize_letter_spacing(TextReader& r) {
    return LetterSpacingCodec::from_text(r);
}
inline CodecResult<DecorationLook> deserialize_decoration_look(TextReader& r) {
    return DecorationLookCodec::from_text(r);
}
inline CodecResult<StyleRun> deserialize_style_run(TextReader& r) {
    return StyleRunCodec::from_text(r);
}
inline CodecResult<ParaList> deserialize_para_list(TextReader& r) {
    return ParaListCodec::from_text(r);
}
inline CodecResult<TextPath> deserialize_text_path(TextReader& r) {
    return TextPathCodec::from_text(r);
}

// A unit value in the foreign REST file form, the member `member` of a node object: {"unit": "AUTO" |
// "PIXELS" | "PERCENT", "value": n}. Pixels and percent need a finite value of at most 10000 in size.
// Anything unusable gives none; it never fails.
std::optional<LineHeight> rest_unit_value_from_value(const Json& node, std::string_view member);

// --- Value trees: declaration-order keys with the omissions of each record; numbers that are not
// finite are null. ------------------------------------------------------------------------------------

Json line_height_to_value(const LineHeight& v);
Json letter_spacing_to_value(const LetterSpacing& v);
Json text_decoration_to_value(TextDecoration v);
Json decoration_style_to_value(DecorationStyle v);
Json text_case_to_value(TextCase v);
Json text_align_h_to_value(TextAlignH v);
Json text_align_v_to_value(TextAlignV v);
Json text_auto_resize_to_value(TextAutoResize v);
Json leading_trim_to_value(LeadingTrim v);
Json list_style_to_value(ListStyle v);
Json decoration_look_to_value(const DecorationLook& v);
Json para_list_to_value(const ParaList& v);
Json text_style_to_value(const TextStyle& v);
Json style_run_to_value(const StyleRun& v);
Json text_path_to_value(const TextPath& v);
// The Text layer kind's body: {"type": "text"} and the keys of the data that differ from their
// defaults ("characters" and "style" always).
Json text_data_to_value(const TextData& v);
// The same entries added to an object the caller is building (a layer's own object).
void text_data_into_object(Json& object, const TextData& v);

// --- Compact text. A number that is not finite is written as its field's default (the readers refuse
// null there); a variation axis that is not finite is left out (the font style's value then holds). ----

void serialize_line_height(JsonWriter& w, const LineHeight& v);
void serialize_letter_spacing(JsonWriter& w, const LetterSpacing& v);
void serialize_decoration_look(JsonWriter& w, const DecorationLook& v);
void serialize_para_list(JsonWriter& w, const ParaList& v);
void serialize_text_style(JsonWriter& w, const TextStyle& v);
void serialize_style_run(JsonWriter& w, const StyleRun& v);
void serialize_text_path(JsonWriter& w, const TextPath& v);
// TextData's keys into the text layer's object, after its "type".
void serialize_text_data_fields(JsonObject& o, const TextData& v);
// TextData as an object of its own (its keys only).
void serialize_text_data(JsonWriter& w, const TextData& v);

}  // namespace brendosta::model::json
