/*
 * Converts text content between the model structs and JSON, with reading driven by tables and
 * writing done by hand-written functions. The tables describe the fields and variants of each
 * struct, and the macro lines after them turn these into the codecs that the tables of larger
 * structs refer to. Writing exists twice, into a value tree and as compact text, and in both the
 * function for a struct calls those for its parts, from whole text data down to a line height.
 * Writers leave out certain default values and count on the reader to restore them, so a new field
 * belongs in the table and in both writers.
 */
#include "model/json/text_codec.h"

#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "json/adjacent.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/colour_codec.h"
#include "model/json/paint_codec.h"

namespace brendosta::model::json {

namespace {

// The tag and its content sit side by side in one object, under the keys unit and value.
// unit_value and serialize_unit_value spell out the same two keys, so a key changed here has to
// change there too.
struct LineHeightAdjacent : AdjacentCodec<LineHeightAdjacent, LineHeight> {
    static constexpr AdjacentDesc kAdjacent{"unit", "value", &kLineHeightUnitTable, "LineHeight",
                                            "adjacently tagged enum LineHeight"};
    // The numbers 1 and 2 are positions in the LineHeight variant, where the alternative without a
    // number comes first. The writers pick the unit name by the same position, so the order of the
    // alternatives and of the unit names must stay in step.
    static constexpr AdjacentVariant<LineHeight> kVariants[] = {
        bare_adjacent<LineHeight>("Auto"),
        content_adjacent<LineHeight, 1, F64Codec>("Pixels"),
        content_adjacent<LineHeight, 2, F64Codec>("Percent"),
    };
};

// Both alternatives carry a number, so there is no bare entry and positions start at 0. Pixels is
// 0 here but 1 in LineHeight, which is why each type needs its own list of unit names.
struct LetterSpacingAdjacent : AdjacentCodec<LetterSpacingAdjacent, LetterSpacing> {
    static constexpr AdjacentDesc kAdjacent{"unit", "value", &kLetterSpacingUnitTable, "LetterSpacing",
                                            "adjacently tagged enum LetterSpacing"};
    static constexpr AdjacentVariant<LetterSpacing> kVariants[] = {
        content_adjacent<LetterSpacing, 0, F64Codec>("Pixels"),
        content_adjacent<LetterSpacing, 1, F64Codec>("Percent"),
    };
};

// Thickness and offset are read as line heights, so each comes with a unit. The colour goes
// through OptCodec because both writers put null there when none is set.
struct DecorationLookRecord : RecordCodec<DecorationLookRecord, DecorationLook> {
    static constexpr FieldDesc kFields[] = {
        field<&DecorationLook::style, DecorationStyleCodec>("style"),
        field<&DecorationLook::thickness, LineHeightCodec>("thickness"),
        field<&DecorationLook::offset, LineHeightCodec>("offset"),
        field<&DecorationLook::skip_ink, BoolCodec>("skip_ink"),
        field<&DecorationLook::color, OptCodec<ColorCodec>>("color"),
    };
    // kFields has to be declared first, because this initialiser uses it. The other records keep
    // the same order.
    static constexpr RecordDesc kRecord{"struct DecorationLook", kFields};
};

using OptText = OptCodec<TextCodec>;

// The member text_case has the JSON key case, which is a reserved word in C++ and could not be the
// member's name. The strings in this table decide the document format, so a member can be renamed
// without touching them.
struct TextStyleRecord : RecordCodec<TextStyleRecord, TextStyle> {
    static constexpr FieldDesc kFields[] = {
        field<&TextStyle::font_family, TextCodec>("font_family"),
        field<&TextStyle::font_style, TextCodec>("font_style"),
        field<&TextStyle::font_size, F64Codec>("font_size"),
        field<&TextStyle::line_height, LineHeightCodec>("line_height"),
        field<&TextStyle::letter_spacing, LetterSpacingCodec>("letter_spacing"),
        field<&TextStyle::decoration, TextDecorationCodec>("decoration"),
        field<&TextStyle::decoration_look, OptCodec<DecorationLookCodec>>("decoration_look"),
        field<&TextStyle::text_case, TextCaseCodec>("case"),
        field<&TextStyle::fills, OptCodec<ListCodec<PaintCodec>>>("fills"),
        field<&TextStyle::link, OptText>("link"),
        field<&TextStyle::variations, TextMapCodec<F64Codec, std::map<std::string, double>>>("variations"),
        field<&TextStyle::style_id, OptText>("style_id"),
    };
    static constexpr RecordDesc kRecord{"struct TextStyle", kFields};
};

// The three fields are marked Required, unlike those of the other tables here, and both writers
// write them without condition.
struct StyleRunRecord : RecordCodec<StyleRunRecord, StyleRun> {
    static constexpr FieldDesc kFields[] = {
        field<&StyleRun::start, UsizeCodec>("start", Presence::Required),
        field<&StyleRun::end, UsizeCodec>("end", Presence::Required),
        field<&StyleRun::style, TextStyleCodec>("style", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct StyleRun", kFields};
};

// The indent is read as an 8-bit unsigned number, so 255 is the largest, and start_offset as a
// 32-bit one. Only start_offset may be left out by the writers, when it is 0.
struct ParaListRecord : RecordCodec<ParaListRecord, ParaList> {
    static constexpr FieldDesc kFields[] = {
        field<&ParaList::list, ListStyleCodec>("list"),
        field<&ParaList::indent, U8Codec>("indent"),
        field<&ParaList::start_offset, U32Codec>("start_offset"),
    };
    static constexpr RecordDesc kRecord{"struct ParaList", kFields};
};

// The writers add flip only when it is true, so a path without that key has to read as not
// flipped.
struct TextPathRecord : RecordCodec<TextPathRecord, TextPath> {
    static constexpr FieldDesc kFields[] = {
        field<&TextPath::d, TextCodec>("d"),
        field<&TextPath::start, F64Codec>("start"),
        field<&TextPath::flip, BoolCodec>("flip"),
    };
    static constexpr RecordDesc kRecord{"struct TextPath", kFields};
};

// No field is marked Required, because the writers leave out much of what is at its default. Among
// these fields only characters and style are written in every case; for the others a missing key
// has to read as the member's default.
struct TextDataRecord : RecordCodec<TextDataRecord, TextData> {
    static constexpr FieldDesc kFields[] = {
        field<&TextData::characters, TextCodec>("characters"),
        field<&TextData::style, TextStyleCodec>("style"),
        field<&TextData::runs, ListCodec<StyleRunCodec>>("runs"),
        field<&TextData::auto_resize, TextAutoResizeCodec>("auto_resize"),
        field<&TextData::align_h, TextAlignHCodec>("align_h"),
        field<&TextData::align_v, TextAlignVCodec>("align_v"),
        field<&TextData::paragraph_spacing, F64Codec>("paragraph_spacing"),
        field<&TextData::paragraph_indent, F64Codec>("paragraph_indent"),
        field<&TextData::list, ListStyleCodec>("list"),
        field<&TextData::paragraphs, ListCodec<ParaListCodec>>("paragraphs"),
        field<&TextData::list_spacing, F64Codec>("list_spacing"),
        field<&TextData::hanging_punctuation, BoolCodec>("hanging_punctuation"),
        field<&TextData::hanging_list, BoolCodec>("hanging_list"),
        field<&TextData::leading_trim, LeadingTrimCodec>("leading_trim"),
        field<&TextData::max_lines, U32Codec>("max_lines"),
        field<&TextData::features, TextMapCodec<BoolCodec, std::map<std::string, bool>>>("features"),
        field<&TextData::path, OptCodec<TextPathCodec>>("path"),
    };
    static constexpr RecordDesc kRecord{"struct TextData", kFields};
};

}  // namespace

// The records above live in an unnamed namespace, so the codecs built on them have to be defined
// in this source file. The tables already name codecs such as LineHeightCodec before this point
// and rely on their earlier declarations.
BRENDOSTA_JSON_CODEC_BY(LineHeightCodec, LineHeightAdjacent)
BRENDOSTA_JSON_CODEC_BY(LetterSpacingCodec, LetterSpacingAdjacent)
BRENDOSTA_JSON_CODEC_BY(DecorationLookCodec, DecorationLookRecord)
BRENDOSTA_JSON_CODEC_BY(TextStyleCodec, TextStyleRecord)
BRENDOSTA_JSON_CODEC_BY(StyleRunCodec, StyleRunRecord)
BRENDOSTA_JSON_CODEC_BY(ParaListCodec, ParaListRecord)
BRENDOSTA_JSON_CODEC_BY(TextPathCodec, TextPathRecord)
BRENDOSTA_JSON_CODEC_BY(TextDataCodec, TextDataRecord)

const RecordDesc kTextDataRecord = TextDataRecord::kRecord;

// Looks up member in node and returns nullopt for whatever does not fit, without telling the
// reasons apart. With {"unit":"PERCENT","value":150} the result is LineHeightPercent{150}; with
// the value 10001, or with no value, it is nullopt.
std::optional<LineHeight> rest_unit_value_from_value(const Json& node, std::string_view member) {
    if (!node.is_object()) return std::nullopt;
    auto m = node.find(member);
    if (m == node.end() || !m->is_object()) return std::nullopt;
    double value = 0;
    bool valid = false;
    // A missing or non-numeric value is not yet a failure, because AUTO needs none. The outcome is
    // kept in valid until the unit is known.
    if (auto v = m->find("value"); v != m->end() && v->is_number()) {
        value = v->get<double>();
        // The limit is inclusive and applies to the magnitude, so -10000 passes and 10000.5 does
        // not.
        valid = std::isfinite(value) && std::fabs(value) <= 10000;
    }
    auto unit = m->find("unit");
    if (unit == m->end() || !unit->is_string()) return std::nullopt;
    const auto& name = unit->get_ref<const std::string&>();
    // AUTO is settled before valid is looked at, so {"unit":"AUTO","value":99999} still gives
    // LineHeightAuto. The names are compared exactly, and another spelling falls through to the
    // final nullopt.
    if (name == "AUTO") return LineHeight(LineHeightAuto{});
    if (!valid) return std::nullopt;
    if (name == "PIXELS") return LineHeight(LineHeightPixels{value});
    if (name == "PERCENT") return LineHeight(LineHeightPercent{value});
    return std::nullopt;
}

// --- Value trees ------------------------------------------------------------------------------------

namespace {

template <class E>
Json enum_value(E v) {
    return Json(base::name_of(v));
}

// {"unit": name} and, for a variant with a number, "value".
template <class V>
Json unit_value(const V& v, std::span<const std::string_view> names) {
    Json out = Json::object();
    // The caller must pass the names that belong to this variant type, in the order of its
    // alternatives. A percent line height is alternative 2 and takes names[2].
    out["unit"] = names[v.index()];
    std::visit(
        [&](const auto& x) {
            // Decided at compile time for each alternative: one without a value member adds
            // nothing and leaves only the unit. A NaN or infinite number is stored as null.
            if constexpr (requires { x.value; }) out["value"] = json_f64(x.value);
        },
        v);
    return out;
}

}  // namespace

Json line_height_to_value(const LineHeight& v) {
    return unit_value(v, kLineHeightUnitNames);
}
Json letter_spacing_to_value(const LetterSpacing& v) {
    return unit_value(v, kLetterSpacingUnitNames);
}
Json text_decoration_to_value(TextDecoration v) {
    return enum_value(v);
}
Json decoration_style_to_value(DecorationStyle v) {
    return enum_value(v);
}
Json text_case_to_value(TextCase v) {
    return enum_value(v);
}
Json text_align_h_to_value(TextAlignH v) {
    return enum_value(v);
}
Json text_align_v_to_value(TextAlignV v) {
    return enum_value(v);
}
Json text_auto_resize_to_value(TextAutoResize v) {
    return enum_value(v);
}
Json leading_trim_to_value(LeadingTrim v) {
    return enum_value(v);
}
Json list_style_to_value(ListStyle v) {
    return enum_value(v);
}

Json decoration_look_to_value(const DecorationLook& v) {
    Json out = Json::object();
    out["style"] = enum_value(v.style);
    out["thickness"] = line_height_to_value(v.thickness);
    out["offset"] = line_height_to_value(v.offset);
    out["skip_ink"] = v.skip_ink;
    // The key is written even without a colour, as null, so this object has the same five keys in
    // every case.
    out["color"] = v.color ? color_to_value(*v.color) : Json();
    return out;
}

Json para_list_to_value(const ParaList& v) {
    Json out = Json::object();
    out["list"] = enum_value(v.list);
    out["indent"] = json_uint(v.indent);
    // A missing key stands for 0, so only another offset is written. The indent, by contrast, is
    // written even when it is 0.
    if (v.start_offset != 0) out["start_offset"] = json_uint(v.start_offset);
    return out;
}

// Most keys are written even at their default value; decoration_look, variations and style_id are
// the ones dropped when unset or empty.
Json text_style_to_value(const TextStyle& v) {
    Json out = Json::object();
    out["font_family"] = v.font_family;
    out["font_style"] = v.font_style;
    out["font_size"] = json_f64(v.font_size);
    out["line_height"] = line_height_to_value(v.line_height);
    out["letter_spacing"] = letter_spacing_to_value(v.letter_spacing);
    out["decoration"] = enum_value(v.decoration);
    if (v.decoration_look) out["decoration_look"] = decoration_look_to_value(*v.decoration_look);
    out["case"] = enum_value(v.text_case);
    // Unset fills and an empty list are different states, written as null and as []. Merging the
    // two branches would lose that difference when the style is read back.
    if (v.fills) {
        Json fills = Json::array();
        for (const auto& p : *v.fills)
            fills.push_back(paint_to_value(p));
        out["fills"] = std::move(fills);
    } else {
        out["fills"] = nullptr;
    }
    out["link"] = v.link ? Json(*v.link) : Json();
    // Only emptiness is tested, so an axis with a non-finite value keeps its key and holds null.
    // serialize_text_style drops such an axis instead.
    if (!v.variations.empty()) {
        Json variations = Json::object();
        for (const auto& [axis, value] : v.variations)
            variations[axis] = json_f64(value);
        out["variations"] = std::move(variations);
    }
    if (v.style_id) out["style_id"] = *v.style_id;
    return out;
}

Json style_run_to_value(const StyleRun& v) {
    Json out = Json::object();
    out["start"] = json_uint(v.start);
    out["end"] = json_uint(v.end);
    out["style"] = text_style_to_value(v.style);
    return out;
}

Json text_path_to_value(const TextPath& v) {
    Json out = Json::object();
    out["d"] = v.d;
    out["start"] = json_f64(v.start);
    if (v.flip) out["flip"] = true;
    return out;
}

// Adds keys to an object that the caller already has: its other keys stay, and one of the same
// name is overwritten. The conditions for leaving out a field are repeated in
// serialize_text_data_fields and have to change together.
void text_data_into_object(Json& out, const TextData& v) {
    // A default-constructed value supplies what to compare with, so a new default in TextData also
    // changes which keys are written and what a document without the key means.
    const TextData defaults;
    out["type"] = "text";
    out["characters"] = v.characters;
    out["style"] = text_style_to_value(v.style);
    if (!v.runs.empty()) {
        Json runs = Json::array();
        for (const auto& r : v.runs)
            runs.push_back(style_run_to_value(r));
        out["runs"] = std::move(runs);
    }
    if (v.auto_resize != defaults.auto_resize) out["auto_resize"] = enum_value(v.auto_resize);
    if (v.align_h != defaults.align_h) out["align_h"] = enum_value(v.align_h);
    if (v.align_v != defaults.align_v) out["align_v"] = enum_value(v.align_v);
    // "Not equal to 0" holds for NaN, which the tree then holds as null.
    if (v.paragraph_spacing != 0) out["paragraph_spacing"] = json_f64(v.paragraph_spacing);
    if (v.paragraph_indent != 0) out["paragraph_indent"] = json_f64(v.paragraph_indent);
    if (v.list != defaults.list) out["list"] = enum_value(v.list);
    if (!v.paragraphs.empty()) {
        Json paragraphs = Json::array();
        for (const auto& p : v.paragraphs)
            paragraphs.push_back(para_list_to_value(p));
        out["paragraphs"] = std::move(paragraphs);
    }
    if (v.list_spacing != 0) out["list_spacing"] = json_f64(v.list_spacing);
    if (v.hanging_punctuation) out["hanging_punctuation"] = true;
    if (v.hanging_list) out["hanging_list"] = true;
    if (v.leading_trim != defaults.leading_trim) out["leading_trim"] = enum_value(v.leading_trim);
    if (v.max_lines != 0) out["max_lines"] = json_uint(v.max_lines);
    // A feature that is turned off is written as false and not dropped, which keeps an explicit
    // off apart from a tag that is not mentioned.
    if (!v.features.empty()) {
        Json features = Json::object();
        for (const auto& [tag, on] : v.features)
            features[tag] = on;
        out["features"] = std::move(features);
    }
    if (v.path) out["path"] = text_path_to_value(*v.path);
}

Json text_data_to_value(const TextData& v) {
    Json out = Json::object();
    text_data_into_object(out, v);
    return out;
}

// --- Compact text -----------------------------------------------------------------------------------

namespace {

template <class V>
void serialize_unit_value(JsonWriter& w, const V& v, std::span<const std::string_view> names) {
    // Text comes out in call order, so the unit precedes the value. The object must be ended
    // before the caller writes anything further.
    JsonObject o = w.object();
    o.field("unit", names[v.index()]);
    std::visit(
        [&](const auto& x) {
            // The last argument is written in place of a non-finite number, so a NaN percentage
            // becomes 0.0 here where the tree holds null.
            if constexpr (requires { x.value; }) o.field("value", x.value, 0.0);
        },
        v);
    o.end();
}

}  // namespace

void serialize_line_height(JsonWriter& w, const LineHeight& v) {
    serialize_unit_value(w, v, kLineHeightUnitNames);
}

void serialize_letter_spacing(JsonWriter& w, const LetterSpacing& v) {
    serialize_unit_value(w, v, kLetterSpacingUnitNames);
}

void serialize_decoration_look(JsonWriter& w, const DecorationLook& v) {
    JsonObject o = w.object();
    o.field("style", v.style);
    // The call to key writes the name and hands back the writer, so the nested function has to
    // follow and supply exactly one value.
    serialize_line_height(o.key("thickness"), v.thickness);
    serialize_line_height(o.key("offset"), v.offset);
    o.field("skip_ink", v.skip_ink);
    if (v.color) {
        write_color(o.key("color"), *v.color);
    } else {
        o.key("color").null();
    }
    o.end();
}

void serialize_para_list(JsonWriter& w, const ParaList& v) {
    JsonObject o = w.object();
    o.field("list", v.list);
    o.field("indent", v.indent);
    if (v.start_offset != 0) o.field("start_offset", v.start_offset);
    o.end();
}

void serialize_text_style(JsonWriter& w, const TextStyle& v) {
    // Needed for the font size alone: a non-finite size is replaced by the default size and not by
    // the 0.0 used for other numbers.
    const TextStyle defaults;
    JsonObject o = w.object();
    o.field("font_family", v.font_family);
    o.field("font_style", v.font_style);
    o.field("font_size", v.font_size, defaults.font_size);
    serialize_line_height(o.key("line_height"), v.line_height);
    serialize_letter_spacing(o.key("letter_spacing"), v.letter_spacing);
    o.field("decoration", v.decoration);
    if (v.decoration_look) serialize_decoration_look(o.key("decoration_look"), *v.decoration_look);
    o.field("case", v.text_case);
    if (v.fills) {
        // Each paint needs its own element call, and the array has to be ended before the next key
        // goes into the style object.
        JsonArray fills = o.key("fills").array();
        for (const auto& p : *v.fills)
            write_paint(fills.element(), p);
        fills.end();
    } else {
        o.key("fills").null();
    }
    o.field("link", v.link);
    // The axes are scanned before the key is written, because a key already in the text cannot be
    // taken back. With one axis at 700 and another at NaN only the first is written; with NaN
    // alone the whole variations key is left out.
    bool any_axis = false;
    for (const auto& [axis, value] : v.variations)
        any_axis = any_axis || std::isfinite(value);
    if (any_axis) {
        JsonObject variations = o.key("variations").object();
        for (const auto& [axis, value] : v.variations) {
            if (std::isfinite(value)) variations.field(axis, value, 0.0);
        }
        variations.end();
    }
    if (v.style_id) o.field("style_id", *v.style_id);
    o.end();
}

void serialize_style_run(JsonWriter& w, const StyleRun& v) {
    JsonObject o = w.object();
    o.field("start", v.start);
    o.field("end", v.end);
    serialize_text_style(o.key("style"), v.style);
    o.end();
}

void serialize_text_path(JsonWriter& w, const TextPath& v) {
    JsonObject o = w.object();
    o.field("d", v.d);
    o.field("start", v.start, 0.0);
    if (v.flip) o.field("flip", true);
    o.end();
}

// Writes into an object that the caller has opened and must end, so the caller can put its own
// keys before or after these. No type key is written here, unlike in text_data_into_object.
void serialize_text_data_fields(JsonObject& o, const TextData& v) {
    const TextData defaults;
    o.field("characters", v.characters);
    serialize_text_style(o.key("style"), v.style);
    if (!v.runs.empty()) {
        JsonArray runs = o.key("runs").array();
        for (const auto& r : v.runs)
            serialize_style_run(runs.element(), r);
        runs.end();
    }
    if (v.auto_resize != defaults.auto_resize) o.field("auto_resize", v.auto_resize);
    if (v.align_h != defaults.align_h) o.field("align_h", v.align_h);
    if (v.align_v != defaults.align_v) o.field("align_v", v.align_v);
    // NaN also counts as not equal to 0, so a NaN or infinite spacing does get a key, with 0.0 as
    // its value. The indent and list spacing behave alike.
    if (v.paragraph_spacing != 0) o.field("paragraph_spacing", v.paragraph_spacing, 0.0);
    if (v.paragraph_indent != 0) o.field("paragraph_indent", v.paragraph_indent, 0.0);
    if (v.list != defaults.list) o.field("list", v.list);
    if (!v.paragraphs.empty()) {
        JsonArray paragraphs = o.key("paragraphs").array();
        for (const auto& p : v.paragraphs)
            serialize_para_list(paragraphs.element(), p);
        paragraphs.end();
    }
    if (v.list_spacing != 0) o.field("list_spacing", v.list_spacing, 0.0);
    if (v.hanging_punctuation) o.field("hanging_punctuation", true);
    if (v.hanging_list) o.field("hanging_list", true);
    if (v.leading_trim != defaults.leading_trim) o.field("leading_trim", v.leading_trim);
    if (v.max_lines != 0) o.field("max_lines", v.max_lines);
    if (!v.features.empty()) {
        JsonObject features = o.key("features").object();
        for (const auto& [tag, on] : v.features)
            features.field(tag, on);
        features.end();
    }
    if (v.path) serialize_text_path(o.key("path"), *v.path);
}

// Supplies the braces around the fields for a caller that wants the text data as a value of its
// own.
void serialize_text_data(JsonWriter& w, const TextData& v) {
    JsonObject o = w.object();
    serialize_text_data_fields(o, v);
    o.end();
}

}  // namespace brendosta::model::json
