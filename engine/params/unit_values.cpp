/*
 * Reads text units and plain enumeration variants from JSON and writes the units as debug text.
 * The unit readers go straight to the model's codecs. The enumeration readers find a variant's
 * position in the name table that plain_enum_table picks: one takes a name and content already
 * split by the caller, the other takes a whole buffered value and splits it itself.
 */
#include "engine/params/unit_values.h"

#include <variant>

#include "base/number_text.h"
#include "model/json/enums.h"
#include "model/json/text_codec.h"

namespace brendosta::engine {

namespace mj = model::json;

namespace {

// Indexed by the enumerator's number, so the order must follow PlainEnum exactly: MainAlign is 8
// and finds the ninth entry. An entry left off the end would become a null pointer that
// plain_enum_table dereferences.
constexpr std::array<const json::NameTable*, kPlainEnumCount> kTables = {
    &mj::kTextDecorationTable, &mj::kDecorationStyleTable, &mj::kTextCaseTable,     &mj::kExportFormatTable,
    &mj::kStrokeCapTable,      &mj::kHConstraintTable,     &mj::kVConstraintTable,  &mj::kLayoutModeTable,
    &mj::kMainAlignTable,      &mj::kCrossAlignTable,      &mj::kContentAlignTable, &mj::kSizingTable,
    &mj::kGridKindTable,       &mj::kGridAlignTable,       &mj::kPatternTileTable,  &mj::kPatternAlignTable,
    &mj::kGradientKindTable,
};

}  // namespace

// The index is not range-checked, so only declared enumerators may be passed.
const json::NameTable& plain_enum_table(PlainEnum e) {
    return *kTables[static_cast<std::size_t>(e)];
}

json::CodecResult<model::LineHeight> line_height_from_value(const json::Json& value) {
    return mj::LineHeightCodec::from_value(value);
}

json::CodecResult<model::LetterSpacing> letter_spacing_from_value(const json::Json& value) {
    return mj::LetterSpacingCodec::from_value(value);
}

namespace {

std::string with_number(std::string_view unit, double v) {
    return std::string(unit) + "(" + base::format_float(v, base::FloatStyle{.point_zero = true}) + ")";
}

}  // namespace

std::string line_height_debug_text(const model::LineHeight& value) {
    if (const auto* px = std::get_if<model::LineHeightPixels>(&value))
        return with_number("Pixels", px->value);
    if (const auto* pc = std::get_if<model::LineHeightPercent>(&value))
        return with_number("Percent", pc->value);
    return "Auto";
}

std::string letter_spacing_debug_text(const model::LetterSpacing& value) {
    if (const auto* px = std::get_if<model::LetterSpacingPixels>(&value))
        return with_number("Pixels", px->value);
    // std::get throws unless the value holds a percentage, so pixels must be ruled out first.
    return with_number("Percent", std::get<model::LetterSpacingPercent>(value).value);
}

json::CodecResult<std::size_t> unit_variant_from_json(PlainEnum e, std::string_view name,
                                                      const json::Json* content) {
    auto i = json::variant_from_name(name, plain_enum_table(e));
    // The name is checked before the content, so an unknown name is the error reported even when
    // the content is wrong too.
    if (!i) return i;
    if (content != nullptr && !content->is_null())
        return json::de_invalid_type(json::describe_json(*content), "unit");
    return i;
}

json::CodecResult<std::size_t> unit_variant_from_content(PlainEnum e, const json::BufferedValue& value) {
    const auto& table = plain_enum_table(e);
    // A text or an index stands for the variant by itself; a map is considered only after both are
    // ruled out.
    if (value.string() != nullptr || value.index()) return json::variant_from_buffer(value, table);
    if (const auto* m = value.map()) {
        if (m->size() != 1) return json::de_invalid_value("map", "map with a single key");
        const auto& entry = m->front();
        // The key goes through the same lookup as a bare value, so both spellings resolve alike.
        auto i = json::variant_from_buffer(entry.key, table);
        if (!i) return i;
        // An absent content (from an optional) counts like unit.
        if (entry.value.kind() == json::ValueKind::None) return i;
        // Only the failure matters here; it is rewrapped because the two results hold different
        // value types.
        if (auto u = json::unit_content(entry.value); !u) return json::CodecFailure(std::move(u.error()));
        return i;
    }
    return json::de_invalid_type(json::describe(value), "string or map");
}

}  // namespace brendosta::engine
