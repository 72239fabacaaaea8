#pragma once
// A layer's layout records in JSON: Constraints, AutoLayout with its GridTracks, ChildLayout, Corners,
// LayoutGrid and Guide, and the layout enumerations. Each record is an object or the array of its fields
// in declaration order, read from a value tree, buffered content and text by the frame's engines; every
// field has a default except the two of a Guide. Written as value trees and as compact text.
//
// A float that is not finite is written as the field's default where its reader refuses null (a
// ChildLayout limit, which reads null as none, is written as null), so a written record always reads back.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/text_reader.h"
#include "model/json/frame.h"
#include "model/layout_records.h"
#include "model/node.h"

namespace brendosta::json {
class JsonWriter;
}

namespace brendosta::model::json {

#define BRENDOSTA_LAYOUT_CODEC(Name, Type)                              \
    struct Name {                                                       \
        using Value = Type;                                             \
        static CodecResult<Type> from_value(const Json& v);             \
        static CodecResult<Type> from_buffered(const BufferedValue& v); \
        static CodecResult<Type> from_text(TextReader& r);              \
    }

// Unit enumerations: the name, or an object whose one key is the name with null.
BRENDOSTA_LAYOUT_CODEC(HConstraintCodec, HConstraint);
BRENDOSTA_LAYOUT_CODEC(VConstraintCodec, VConstraint);
BRENDOSTA_LAYOUT_CODEC(LayoutModeCodec, LayoutMode);
BRENDOSTA_LAYOUT_CODEC(MainAlignCodec, MainAlign);
BRENDOSTA_LAYOUT_CODEC(CrossAlignCodec, CrossAlign);
BRENDOSTA_LAYOUT_CODEC(ContentAlignCodec, ContentAlign);
BRENDOSTA_LAYOUT_CODEC(CellAlignCodec, CellAlign);
BRENDOSTA_LAYOUT_CODEC(SizingCodec, Sizing);
BRENDOSTA_LAYOUT_CODEC(GridKindCodec, GridKind);
BRENDOSTA_LAYOUT_CODEC(GridAlignCodec, GridAlign);

BRENDOSTA_LAYOUT_CODEC(ConstraintsCodec, Constraints);  // "struct Constraints"
BRENDOSTA_LAYOUT_CODEC(GridTrackCodec, GridTrack);      // "struct GridTrack"
BRENDOSTA_LAYOUT_CODEC(AutoLayoutCodec, AutoLayout);    // "struct AutoLayout"
BRENDOSTA_LAYOUT_CODEC(ChildLayoutCodec, ChildLayout);  // "struct ChildLayout"
BRENDOSTA_LAYOUT_CODEC(CornersCodec, Corners);          // "struct Corners"
BRENDOSTA_LAYOUT_CODEC(LayoutGridCodec, LayoutGrid);    // "struct LayoutGrid"
BRENDOSTA_LAYOUT_CODEC(GuideCodec, Guide);              // "struct Guide"; both fields required

#undef BRENDOSTA_LAYOUT_CODEC

// --- Value trees -------------------------------------------------------------------------------------

// Null is none.
CodecResult<std::optional<AutoLayout>> auto_layout_from_value(const Json& v);
CodecResult<GridTrack> grid_track_from_value(const Json& v);
CodecResult<ChildLayout> child_layout_from_value(const Json& v);
CodecResult<Constraints> constraints_from_value(const Json& v);
CodecResult<Corners> corners_from_value(const Json& v);
CodecResult<LayoutGrid> layout_grid_from_value(const Json& v);
CodecResult<Guide> guide_from_value(const Json& v);
// Null is none.
CodecResult<std::optional<CellAlign>> cell_align_from_value(const Json& v);
CodecResult<LayoutMode> layout_mode_from_value(const Json& v);
CodecResult<MainAlign> main_align_from_value(const Json& v);
CodecResult<CrossAlign> cross_align_from_value(const Json& v);
CodecResult<ContentAlign> content_align_from_value(const Json& v);
CodecResult<Sizing> sizing_from_value(const Json& v);
CodecResult<GridKind> grid_kind_from_value(const Json& v);
CodecResult<GridAlign> grid_align_from_value(const Json& v);

// Null for none; all fourteen keys otherwise.
Json auto_layout_to_value(const std::optional<AutoLayout>& a);
Json auto_layout_to_value(const AutoLayout& a);
Json grid_track_to_value(const GridTrack& t);
// `grid_align_h` and `grid_align_v` left out when absent; the limits and grid cell null when absent.
Json child_layout_to_value(const ChildLayout& c);
Json constraints_to_value(const Constraints& c);
Json corners_to_value(const Corners& c);
Json layout_grid_to_value(const LayoutGrid& g);
Json guide_to_value(const Guide& g);
Json layout_mode_to_value(LayoutMode m);
Json main_align_to_value(MainAlign a);
Json cross_align_to_value(CrossAlign a);
Json content_align_to_value(ContentAlign a);
Json cell_align_to_value(CellAlign a);
Json sizing_to_value(Sizing s);
Json grid_kind_to_value(GridKind k);
Json grid_align_to_value(GridAlign a);
Json h_constraint_to_value(HConstraint h);
Json v_constraint_to_value(VConstraint v);

// --- Buffered content --------------------------------------------------------------------------------

// A grid style's grids and a page's guides.
CodecResult<std::vector<LayoutGrid>> layout_grids_from_buffered(const BufferedValue& v);
CodecResult<std::vector<Guide>> guides_from_buffered(const BufferedValue& v);

// --- Document text -----------------------------------------------------------------------------------

// Name matching alone: exact, case-sensitive; the unknown-variant error lists the names in order.
CodecResult<HConstraint> h_constraint_from_str(std::string_view name);
CodecResult<VConstraint> v_constraint_from_str(std::string_view name);
CodecResult<LayoutMode> layout_mode_from_str(std::string_view name);
CodecResult<MainAlign> main_align_from_str(std::string_view name);
CodecResult<CrossAlign> cross_align_from_str(std::string_view name);
CodecResult<ContentAlign> content_align_from_str(std::string_view name);
CodecResult<CellAlign> cell_align_from_str(std::string_view name);
CodecResult<Sizing> sizing_from_str(std::string_view name);
CodecResult<GridKind> grid_kind_from_str(std::string_view name);
CodecResult<GridAlign> grid_align_from_str(std::string_view name);

// The field a key names, by declaration index; any other key (to be skipped) gives the field count.
std::size_t auto_layout_field_from_str(std::string_view key);   // 14: skip
std::size_t child_layout_field_from_str(std::string_view key);  // 13: skip
std::size_t layout_grid_field_from_str(std::string_view key);   // 8: skip

inline CodecResult<Constraints> deserialize_constraints(TextReader& r) {
    return ConstraintsCodec::from_text(r);
}
inline CodecResult<AutoLayout> deserialize_auto_layout(TextReader& r) {
    return AutoLayoutCodec::from_text(r);
}
inline CodecResult<GridTrack> deserialize_grid_track(TextReader& r) {
    return GridTrackCodec::from_text(r);
}
inline CodecResult<ChildLayout> deserialize_child_layout(TextReader& r) {
    return ChildLayoutCodec::from_text(r);
}
inline CodecResult<Corners> deserialize_corners(TextReader& r) {
    return CornersCodec::from_text(r);
}
inline CodecResult<LayoutGrid> deserialize_layout_grid(TextReader& r) {
    return LayoutGridCodec::from_text(r);
}
inline CodecResult<Guide> deserialize_guide(TextReader& r) {
    return GuideCodec::from_text(r);
}
// A node's `grids` and `guides`: arrays only ("a sequence").
CodecResult<std::vector<LayoutGrid>> deserialize_layout_grid_list(TextReader& r);
CodecResult<std::vector<Guide>> deserialize_guide_list(TextReader& r);

// Compact text, keys in declaration order, with the omissions of the value-tree writers.
void serialize_constraints(JsonWriter& w, const Constraints& c);
void serialize_auto_layout(JsonWriter& w, const AutoLayout& a);
void serialize_grid_track(JsonWriter& w, const GridTrack& t);
void serialize_child_layout(JsonWriter& w, const ChildLayout& c);
void serialize_corners(JsonWriter& w, const Corners& c);
void serialize_layout_grid(JsonWriter& w, const LayoutGrid& g);
void serialize_guide(JsonWriter& w, const Guide& g);
void serialize_h_constraint(JsonWriter& w, HConstraint h);
void serialize_v_constraint(JsonWriter& w, VConstraint v);
void serialize_layout_mode(JsonWriter& w, LayoutMode m);
void serialize_main_align(JsonWriter& w, MainAlign a);
void serialize_cross_align(JsonWriter& w, CrossAlign a);
void serialize_content_align(JsonWriter& w, ContentAlign a);
void serialize_cell_align(JsonWriter& w, CellAlign a);
void serialize_sizing(JsonWriter& w, Sizing s);
void serialize_grid_kind(JsonWriter& w, GridKind k);
void serialize_grid_align(JsonWriter& w, GridAlign a);

}  // namespace brendosta::model::json
