/*
 * Forwards each call to the codec or reader function for its type and hands back that CodecResult
 * unchanged, value or failure. No state is kept and no rule of a format is applied here, so a
 * change in what is accepted belongs in the codec. Text readers take a mutable TextReader and move
 * it along; value trees and buffered content come in by const reference, except for the one map of
 * kept entries, which is handed over by move.
 */
#pragma once
// The readers of the JSON codec under the names their record formats use, beside the descriptor-driven
// codecs that do the work: `deserialize_*` reads JSON text, `*_from_value` a value tree, and
// `*_from_buffered` / `*_from_content` buffered content. Each is a thin call of its codec.

#include <utility>
#include <vector>

#include "model/json/action_codec.h"
#include "model/json/colour_codec.h"
#include "model/json/effect_codec.h"
#include "model/json/expr_codec.h"
#include "model/json/flow_codec.h"
#include "model/json/interaction_codec.h"
#include "model/json/node_codec.h"
#include "model/json/node_kind_codec.h"
#include "model/json/original_codec.h"
#include "model/json/paint_codec.h"
#include "model/json/prop_def_codec.h"
#include "model/json/style_codec.h"
#include "model/json/variable_codec.h"
#include "model/json/vector_network_codec.h"

namespace brendosta::model::json {

inline CodecResult<Action> action_from_buffered(const BufferedValue& v) {
    return ActionCodec::from_buffered(v);
}
// The list is one result, either the whole vector or a failure, so a caller tests it before using
// an action.
inline CodecResult<std::vector<Action>> action_list_from_buffered(const BufferedValue& v) {
    return ActionListCodec::from_buffered(v);
}
inline CodecResult<OverlayPosition> overlay_position_from_buffered(const BufferedValue& v) {
    return OverlayPositionCodec::from_buffered(v);
}
inline CodecResult<ConditionalBlock> conditional_block_from_buffered(const BufferedValue& v) {
    return ConditionalBlockCodec::from_buffered(v);
}
inline CodecResult<std::vector<ConditionalBlock>> conditional_block_list_from_buffered(
    const BufferedValue& v) {
    return ConditionalBlockListCodec::from_buffered(v);
}
// Ends in color_from_text, which tries an object in place and, if that fails, rewinds and reads
// the value again as buffered content. For example {"r":2,"g":0,"b":0} gives r clamped to 1 and a
// filled in as 1, while [1,0.5] has two components and fails with the array length error.
inline CodecResult<Color> deserialize_color(TextReader& r) {
    return ColorCodec::from_text(r);
}
// A value tree cannot hold a key twice, so a repetition that text or buffered content would still
// show is gone before this reader runs.
inline CodecResult<Expr> expr_from_value(const Json& v) {
    return ExprCodec::from_value(v);
}
inline CodecResult<Expr> expr_from_buffered(const BufferedValue& v) {
    return ExprCodec::from_buffered(v);
}
// Content is already a BufferedValue, so this takes the same route as expr_from_buffered and gives
// the same result for the same input.
inline CodecResult<Expr> expr_from_content(const BufferedValue& v) {
    return ExprCodec::from_buffered(v);
}
inline CodecResult<ExprOp> expr_op_from_value(const Json& v) {
    return ExprOpCodec::from_value(v);
}
inline CodecResult<ExprOp> expr_op_from_buffered(const BufferedValue& v) {
    return ExprOpCodec::from_buffered(v);
}
inline CodecResult<ExprOp> expr_op_from_content(const BufferedValue& v) {
    return ExprOpCodec::from_buffered(v);
}
inline CodecResult<Flow> flow_from_buffered(const BufferedValue& v) {
    return FlowCodec::from_buffered(v);
}
inline CodecResult<PrototypeSettings> prototype_settings_from_buffered(const BufferedValue& v) {
    return PrototypeSettingsCodec::from_buffered(v);
}
// The codec, not the returned Orientation type, decides which forms are accepted here.
inline CodecResult<Orientation> device_rotation_from_buffered(const BufferedValue& v) {
    return DeviceRotationCodec::from_buffered(v);
}
inline CodecResult<Trigger> deserialize_trigger(TextReader& r) {
    return TriggerCodec::from_text(r);
}
inline CodecResult<Transition> deserialize_transition(TextReader& r) {
    return TransitionCodec::from_text(r);
}
inline CodecResult<Direction> direction_from_buffered(const BufferedValue& v) {
    return DirectionCodec::from_buffered(v);
}
inline CodecResult<Easing> deserialize_easing(TextReader& r) {
    return EasingCodec::from_text(r);
}
inline CodecResult<CustomBezier> custom_bezier_from_value(const Json& v) {
    return CustomBezierCodec::from_value(v);
}
// Reads from the reader's current position, so the caller must stand at the start of the value;
// custom_bezier_from_value has no position to keep.
inline CodecResult<CustomBezier> deserialize_custom_bezier(TextReader& r) {
    return CustomBezierCodec::from_text(r);
}
inline CodecResult<CustomSpring> custom_spring_from_value(const Json& v) {
    return CustomSpringCodec::from_value(v);
}
inline CodecResult<CustomSpring> deserialize_custom_spring(TextReader& r) {
    return CustomSpringCodec::from_text(r);
}
inline CodecResult<Overflow> deserialize_overflow(TextReader& r) {
    return OverflowCodec::from_text(r);
}
inline CodecResult<ScrollPosition> deserialize_scroll_position(TextReader& r) {
    return ScrollPositionCodec::from_text(r);
}
inline CodecResult<Node> deserialize_node(TextReader& r) {
    return NodeCodec::from_text(r);
}
inline CodecResult<NodeKind> node_kind_from_buffered(const BufferedValue& v) {
    return NodeKindCodec::from_buffered(v);
}
// The entries of a layer's object that its own fields did not claim, in input order.
inline CodecResult<NodeKind> node_kind_from_content(BufferedValue::Map&& kept) {
    // A named rvalue reference is itself an lvalue, so std::move is needed to pass the map on as
    // one that may be emptied. The caller gives the map up and must not rely on its entries
    // afterwards, even when the read fails.
    return NodeKindCodec::from_kept(std::move(kept));
}
inline CodecResult<Original> original_from_value(const Json& v) {
    return OriginalCodec::from_value(v);
}
inline CodecResult<PropDef> prop_def_from_buffered(const BufferedValue& v) {
    return PropDefCodec::from_buffered(v);
}
inline CodecResult<PropDef> prop_def_from_content(const BufferedValue& v) {
    return PropDefCodec::from_buffered(v);
}
inline CodecResult<PropDef> deserialize_prop_def(TextReader& r) {
    return PropDefCodec::from_text(r);
}
// The result is a std::map, so the definitions come out sorted by key and their order in the
// content is lost.
inline CodecResult<std::map<std::string, PropDef>> prop_def_map_from_content(const BufferedValue& v) {
    return PropDefMapCodec::from_buffered(v);
}
inline CodecResult<Style> style_from_value(const Json& v) {
    return StyleCodec::from_value(v);
}
inline CodecResult<StyleRefs> style_refs_from_value(const Json& v) {
    return StyleRefsCodec::from_value(v);
}
inline CodecResult<VariableValue> variable_value_from_value(const Json& v) {
    return VariableValueCodec::from_value(v);
}
inline CodecResult<VariableValue> variable_value_from_content(const BufferedValue& v) {
    return VariableValueCodec::from_buffered(v);
}
inline CodecResult<VariableType> variable_type_from_value(const Json& v) {
    return VariableTypeCodec::from_value(v);
}
inline CodecResult<VariableType> deserialize_variable_type(TextReader& r) {
    return VariableTypeCodec::from_text(r);
}
inline CodecResult<Mode> mode_from_value(const Json& v) {
    return ModeCodec::from_value(v);
}
inline CodecResult<Collection> collection_from_value(const Json& v) {
    return CollectionCodec::from_value(v);
}
inline CodecResult<Variable> variable_from_value(const Json& v) {
    return VariableCodec::from_value(v);
}
// Vertex, segment and region have four names each but three routes: value, buffered and text. The
// content name shares the buffered route, so those two cannot drift apart.
inline CodecResult<Vertex> vertex_from_value(const Json& v) {
    return VertexCodec::from_value(v);
}
inline CodecResult<Vertex> vertex_from_buffered(const BufferedValue& v) {
    return VertexCodec::from_buffered(v);
}
inline CodecResult<Vertex> vertex_from_content(const BufferedValue& v) {
    return VertexCodec::from_buffered(v);
}
inline CodecResult<Vertex> deserialize_vertex(TextReader& r) {
    return VertexCodec::from_text(r);
}
inline CodecResult<Segment> segment_from_value(const Json& v) {
    return SegmentCodec::from_value(v);
}
inline CodecResult<Segment> segment_from_buffered(const BufferedValue& v) {
    return SegmentCodec::from_buffered(v);
}
inline CodecResult<Segment> segment_from_content(const BufferedValue& v) {
    return SegmentCodec::from_buffered(v);
}
inline CodecResult<Segment> deserialize_segment(TextReader& r) {
    return SegmentCodec::from_text(r);
}
inline CodecResult<Region> region_from_value(const Json& v) {
    return RegionCodec::from_value(v);
}
inline CodecResult<Region> region_from_buffered(const BufferedValue& v) {
    return RegionCodec::from_buffered(v);
}
inline CodecResult<Region> region_from_content(const BufferedValue& v) {
    return RegionCodec::from_buffered(v);
}
inline CodecResult<Region> deserialize_region(TextReader& r) {
    return RegionCodec::from_text(r);
}
inline CodecResult<VectorNetwork> vector_network_from_content(const BufferedValue& v) {
    return VectorNetworkCodec::from_buffered(v);
}
inline CodecResult<VectorNetwork> deserialize_vector_network(TextReader& r) {
    return VectorNetworkCodec::from_text(r);
}
inline CodecResult<Effect> deserialize_effect(TextReader& r) {
    return effect_from_text(r);
}
// The names cross over here: effect_from_content does the reading and the buffered name forwards
// to it, whereas for expressions both names go to the codec's from_buffered.
inline CodecResult<Effect> effect_from_buffered(const BufferedValue& v) {
    return effect_from_content(v);
}
inline CodecResult<Paint> deserialize_paint(TextReader& r) {
    return paint_from_text(r);
}
// Since this relies on paint_from_content, that function must not be written in terms of this one,
// or the two would call each other without end.
inline CodecResult<Paint> paint_from_buffered(const BufferedValue& v) {
    return paint_from_content(v);
}

}  // namespace brendosta::model::json
