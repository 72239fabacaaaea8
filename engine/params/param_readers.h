#pragma once
// The readers of whole records in command parameters under the names the handlers call them by, and the
// table that reaches every one of them (the fuzz target walks it). Each takes a value tree and gives the
// record or the reading error whose text the handler puts after the parameter's key; a record reader
// never gives a partly read record. Line heights and letter spacings are read by unit_values.h.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layers/paint_targets.h"
#include "engine/params/unit_values.h"
#include "json/errors.h"
#include "json/value.h"
#include "model/easing.h"
#include "model/effect.h"
#include "model/export_settings.h"
#include "model/expr.h"
#include "model/layout_records.h"
#include "model/node.h"
#include "model/paint.h"
#include "model/prototype.h"
#include "model/stroke.h"
#include "model/text.h"
#include "model/variables.h"

namespace brendosta::engine {

json::CodecResult<model::VariableValue> variable_value_from_value(const json::Json& v);
json::CodecResult<model::BoolOp> bool_op_from_value(const json::Json& v);
json::Json bool_op_to_value(model::BoolOp op);
// An object of numbers (a text style's `variations`): "a map", each value "f64".
json::CodecResult<std::map<std::string, double>> number_map_from_value(const json::Json& v);
json::CodecResult<model::Expr> expr_from_value(const json::Json& v);
json::CodecResult<model::Easing> easing_from_value(const json::Json& v);

json::CodecResult<PaintTarget> paint_target_from_value(const json::Json& v);
json::CodecResult<std::vector<PaintTarget>> paint_targets_from_value(const json::Json& v);
json::CodecResult<model::Paint> paint_from_value(const json::Json& v);
json::CodecResult<model::Effect> effect_from_value(const json::Json& v);
json::CodecResult<model::TextStyle> text_style_from_value(const json::Json& v);
json::CodecResult<model::DecorationLook> text_decoration_look_from_value(const json::Json& v);

json::CodecResult<model::AutoLayout> auto_layout_from_value(const json::Json& v);
json::CodecResult<model::GridTrack> grid_track_from_value(const json::Json& v);
json::CodecResult<model::LayoutGrid> layout_grid_from_value(const json::Json& v);
json::CodecResult<model::ExportSetting> export_setting_from_value(const json::Json& v);
json::CodecResult<model::PrintSettings> print_settings_from_value(const json::Json& v);
json::CodecResult<model::Brush> brush_from_value(const json::Json& v);
json::CodecResult<model::Interaction> interaction_from_value(const json::Json& v);
json::CodecResult<std::vector<model::Interaction>> interactions_from_value(const json::Json& v);
json::CodecResult<std::vector<model::ConditionalBlock>> conditional_blocks_from_value(const json::Json& v);

// The tags of the types that carry theirs as a value of its own: a string naming the variant gives its
// number ("variant identifier" for any other value).
enum class TagType : std::uint8_t {
    LetterSpacing,
    LineHeight,
    ExportSize,
    Transition,
    Action,
    Trigger,
    VariableValue,
};
json::CodecResult<std::size_t> variant_tag_from_value(TagType type, const json::Json& v);

// One reader of the table: none when the value reads, else the reading error's text.
struct ParamReader {
    std::string_view name;
    std::optional<std::string> (*read)(const json::Json& v);
};
std::span<const ParamReader> param_readers();

}  // namespace brendosta::engine
