/*
 * Reads whole records out of JSON values by passing them to their codecs, and offers the same
 * readers behind one uniform signature. The named functions return the record or a codec error.
 * Two templates wrap them, and the tag reader, into plain functions that drop the record and keep
 * just the error text; `kReaders` lists these by name and `param_readers` hands the table out. A
 * new reader is reached through the table only once it has a row there.
 */
#include "engine/params/param_readers.h"

#include <array>

#include "json/name_table.h"
#include "json/record.h"
#include "json/scalars.h"
#include "model/json/action_codec.h"
#include "model/json/effect_codec.h"
#include "model/json/enums.h"
#include "model/json/export_codec.h"
#include "model/json/expr_codec.h"
#include "model/json/interaction_codec.h"
#include "model/json/layout_codec.h"
#include "model/json/paint_codec.h"
#include "model/json/stroke_codec.h"
#include "model/json/text_codec.h"
#include "model/json/variable_codec.h"

namespace brendosta::engine {

namespace mj = model::json;

json::CodecResult<model::VariableValue> variable_value_from_value(const json::Json& v) {
    return mj::VariableValueCodec::from_value(v);
}

json::CodecResult<model::BoolOp> bool_op_from_value(const json::Json& v) {
    return json::UnitEnumCodec<model::BoolOp, mj::kBoolOpTable>::from_value(v);
}

// The enum value is the index, so the names must stay in enum order. Ops are read through
// `mj::kBoolOpTable` but written from `model::kBoolOpNames`, so both have to spell an op alike for
// it to survive a round trip.
json::Json bool_op_to_value(model::BoolOp op) {
    return std::string(model::kBoolOpNames[static_cast<std::size_t>(op)]);
}

json::CodecResult<std::map<std::string, double>> number_map_from_value(const json::Json& v) {
    return json::TextMapCodec<json::F64Codec, std::map<std::string, double>>::from_value(v);
}

json::CodecResult<model::Expr> expr_from_value(const json::Json& v) {
    return mj::ExprCodec::from_value(v);
}

json::CodecResult<model::Easing> easing_from_value(const json::Json& v) {
    return mj::EasingCodec::from_value(v);
}

json::CodecResult<PaintTarget> paint_target_from_value(const json::Json& v) {
    return PaintTargetCodec::from_value(v);
}

json::CodecResult<std::vector<PaintTarget>> paint_targets_from_value(const json::Json& v) {
    return json::ListCodec<PaintTargetCodec>::from_value(v);
}

// The `mj::` prefix is needed: the bare name is this very function, which would then call itself
// without end.
json::CodecResult<model::Paint> paint_from_value(const json::Json& v) {
    return mj::paint_from_value(v);
}

json::CodecResult<model::Effect> effect_from_value(const json::Json& v) {
    return mj::effect_from_value(v);
}

json::CodecResult<model::TextStyle> text_style_from_value(const json::Json& v) {
    return mj::TextStyleCodec::from_value(v);
}

json::CodecResult<model::DecorationLook> text_decoration_look_from_value(const json::Json& v) {
    return mj::DecorationLookCodec::from_value(v);
}

json::CodecResult<model::AutoLayout> auto_layout_from_value(const json::Json& v) {
    return mj::AutoLayoutCodec::from_value(v);
}

json::CodecResult<model::GridTrack> grid_track_from_value(const json::Json& v) {
    return mj::GridTrackCodec::from_value(v);
}

json::CodecResult<model::LayoutGrid> layout_grid_from_value(const json::Json& v) {
    return mj::LayoutGridCodec::from_value(v);
}

json::CodecResult<model::ExportSetting> export_setting_from_value(const json::Json& v) {
    return mj::ExportSettingCodec::from_value(v);
}

json::CodecResult<model::PrintSettings> print_settings_from_value(const json::Json& v) {
    return mj::PrintSettingsCodec::from_value(v);
}

json::CodecResult<model::Brush> brush_from_value(const json::Json& v) {
    return mj::BrushCodec::from_value(v);
}

json::CodecResult<model::Interaction> interaction_from_value(const json::Json& v) {
    return mj::InteractionCodec::from_value(v);
}

json::CodecResult<std::vector<model::Interaction>> interactions_from_value(const json::Json& v) {
    return mj::InteractionListCodec::from_value(v);
}

json::CodecResult<std::vector<model::ConditionalBlock>> conditional_blocks_from_value(const json::Json& v) {
    return mj::ConditionalBlockListCodec::from_value(v);
}

namespace {

// Indexed by `TagType`, so the order here must follow the enum. A new tag needs its table at the
// same position and a larger array size; the lookup below does no bounds check.
constexpr std::array<const json::NameTable*, 7> kTagTables = {
    &mj::kLetterSpacingUnitTable, &mj::kLineHeightUnitTable, &mj::kExportSizeTable,
    &mj::kTransitionTable,        &mj::kActionTable,         &mj::kTriggerTable,
    &mj::kVariableValueKindTable,
};

}  // namespace

json::CodecResult<std::size_t> variant_tag_from_value(TagType type, const json::Json& v) {
    return json::variant_from_value(v, *kTagTables[static_cast<std::size_t>(type)]);
}

namespace {

// The reader is a template argument and not a captured value, so each instance is a plain function
// whose address fits `ParamReader::read`. `Read` must name a single function, as `auto` cannot be
// deduced from an overload set.
template <auto Read>
std::optional<std::string> failure_of(const json::Json& v) {
    auto r = Read(v);
    // The sense turns round here: a value that reads gives none, and the record itself is dropped.
    if (r) return std::nullopt;
    return r.error().to_string();
}

// `variant_tag_from_value` takes the tag type as well and so does not fit `failure_of`; the type
// is fixed as the template argument instead.
template <TagType T>
std::optional<std::string> tag_failure(const json::Json& v) {
    auto r = variant_tag_from_value(T, v);
    if (r) return std::nullopt;
    return r.error().to_string();
}

// A type can have two rows that test different things: `line height` reads the whole record, `line
// height tag` only the name of its variant.
constexpr ParamReader kReaders[] = {
    {"variable value", failure_of<variable_value_from_value>},
    {"bool op", failure_of<bool_op_from_value>},
    {"number map", failure_of<number_map_from_value>},
    {"expression", failure_of<expr_from_value>},
    {"easing", failure_of<easing_from_value>},
    {"paint target", failure_of<paint_target_from_value>},
    {"paint targets", failure_of<paint_targets_from_value>},
    {"paint", failure_of<paint_from_value>},
    {"effect", failure_of<effect_from_value>},
    {"text style", failure_of<text_style_from_value>},
    {"decoration look", failure_of<text_decoration_look_from_value>},
    {"line height", failure_of<line_height_from_value>},
    {"letter spacing", failure_of<letter_spacing_from_value>},
    {"auto layout", failure_of<auto_layout_from_value>},
    {"grid track", failure_of<grid_track_from_value>},
    {"layout grid", failure_of<layout_grid_from_value>},
    {"export setting", failure_of<export_setting_from_value>},
    {"print settings", failure_of<print_settings_from_value>},
    {"brush", failure_of<brush_from_value>},
    {"interaction", failure_of<interaction_from_value>},
    {"interactions", failure_of<interactions_from_value>},
    {"conditional blocks", failure_of<conditional_blocks_from_value>},
    {"letter spacing tag", tag_failure<TagType::LetterSpacing>},
    {"line height tag", tag_failure<TagType::LineHeight>},
    {"export size tag", tag_failure<TagType::ExportSize>},
    {"transition tag", tag_failure<TagType::Transition>},
    {"action tag", tag_failure<TagType::Action>},
    {"trigger tag", tag_failure<TagType::Trigger>},
    {"variable value tag", tag_failure<TagType::VariableValue>},
};

}  // namespace

// The span points at a constant array with static lifetime, so callers may keep it for as long as
// the program runs.
std::span<const ParamReader> param_readers() {
    return kReaders;
}

}  // namespace brendosta::engine
