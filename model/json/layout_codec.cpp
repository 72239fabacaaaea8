/*
 * Converts layout settings between their model structs and JSON, in both directions. Reading is
 * driven by tables: each record lists its fields once, and the value-tree, buffered and text
 * readers all go through codecs bound to those tables. Writing is spelled out by hand twice, once
 * as functions that build a Json tree and once as functions that stream into a JsonWriter. A
 * field's key therefore stands in three places, and its number fallback in both writers, so a
 * change to one must be made in the others. Enumerations travel as names, with the enumerator's
 * number used as the index into a name table.
 */
#include "model/json/layout_codec.h"

#include <cmath>
#include <iterator>
#include <span>
#include <string>
#include <utility>

#include "json/record.h"
#include "json/scalars.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/colour_codec.h"
#include "model/json/enums.h"

namespace brendosta::model::json {

namespace {

using HConstraintEnum = UnitEnumCodec<HConstraint, kHConstraintTable>;
using VConstraintEnum = UnitEnumCodec<VConstraint, kVConstraintTable>;
using LayoutModeEnum = UnitEnumCodec<LayoutMode, kLayoutModeTable>;
using MainAlignEnum = UnitEnumCodec<MainAlign, kMainAlignTable>;
using CrossAlignEnum = UnitEnumCodec<CrossAlign, kCrossAlignTable>;
using ContentAlignEnum = UnitEnumCodec<ContentAlign, kContentAlignTable>;
using CellAlignEnum = UnitEnumCodec<CellAlign, kCellAlignTable>;
using SizingEnum = UnitEnumCodec<Sizing, kSizingTable>;
using GridKindEnum = UnitEnumCodec<GridKind, kGridKindTable>;
using GridAlignEnum = UnitEnumCodec<GridAlign, kGridAlignTable>;

// Neither field passes Presence::Required; in these tables only the guide record does.
struct ConstraintsRecord : RecordCodec<ConstraintsRecord, Constraints> {
    static constexpr FieldDesc kFields[] = {
        field<&Constraints::horizontal, HConstraintEnum>("horizontal"),
        field<&Constraints::vertical, VConstraintEnum>("vertical"),
    };
    // The first argument is the type's descriptive label, and the second ties the record to the
    // table just above, so kFields has to be declared first.
    static constexpr RecordDesc kRecord{"struct Constraints", kFields};
};

// A track has the same table whether it is read alone or inside an auto layout, because the auto
// layout's track lists name GridTrackCodec, which is bound to this record further down.
struct GridTrackRecord : RecordCodec<GridTrackRecord, GridTrack> {
    static constexpr FieldDesc kFields[] = {
        field<&GridTrack::sizing, SizingEnum>("sizing"),
        field<&GridTrack::value, F64Codec>("value"),
    };
    static constexpr RecordDesc kRecord{"struct GridTrack", kFields};
};

struct AutoLayoutRecord : RecordCodec<AutoLayoutRecord, AutoLayout> {
    // The order of entries matters as well as their keys: auto_layout_field_from_str hands out
    // positions in this table, so "mode" is 0 and "reverse_z" is 13. Inserting an entry in the
    // middle shifts the number of each later one.
    static constexpr FieldDesc kFields[] = {
        field<&AutoLayout::mode, LayoutModeEnum>("mode"),
        field<&AutoLayout::wrap, BoolCodec>("wrap"),
        field<&AutoLayout::gap, F64Codec>("gap"),
        field<&AutoLayout::cross_gap, F64Codec>("cross_gap"),
        field<&AutoLayout::padding, NumberArrayCodec<4>>("padding"),
        field<&AutoLayout::main_align, MainAlignEnum>("main_align"),
        field<&AutoLayout::cross_align, CrossAlignEnum>("cross_align"),
        field<&AutoLayout::content_align, ContentAlignEnum>("content_align"),
        field<&AutoLayout::grid_columns, U32Codec>("grid_columns"),
        field<&AutoLayout::grid_rows, U32Codec>("grid_rows"),
        field<&AutoLayout::column_tracks, ListCodec<GridTrackCodec>>("column_tracks"),
        field<&AutoLayout::row_tracks, ListCodec<GridTrackCodec>>("row_tracks"),
        field<&AutoLayout::strokes_included, BoolCodec>("strokes_included"),
        field<&AutoLayout::reverse_z, BoolCodec>("reverse_z"),
    };
    static constexpr RecordDesc kRecord{"struct AutoLayout", kFields};
};

// The optional fields have defaults in the array form too: a short array leaves them absent.
struct ChildLayoutRecord : RecordCodec<ChildLayoutRecord, ChildLayout> {
    // OptCodec marks the fields whose model member is a std::optional, so that "no limit" or "no
    // cell" stays distinct from 0. The two spans are plain numbers and have no absent state.
    static constexpr FieldDesc kFields[] = {
        field<&ChildLayout::sizing_h, SizingEnum>("sizing_h"),
        field<&ChildLayout::sizing_v, SizingEnum>("sizing_v"),
        field<&ChildLayout::absolute, BoolCodec>("absolute"),
        field<&ChildLayout::min_w, OptCodec<F64Codec>>("min_w"),
        field<&ChildLayout::max_w, OptCodec<F64Codec>>("max_w"),
        field<&ChildLayout::min_h, OptCodec<F64Codec>>("min_h"),
        field<&ChildLayout::max_h, OptCodec<F64Codec>>("max_h"),
        field<&ChildLayout::grid_column, OptCodec<U32Codec>>("grid_column"),
        field<&ChildLayout::grid_row, OptCodec<U32Codec>>("grid_row"),
        field<&ChildLayout::grid_column_span, U32Codec>("grid_column_span"),
        field<&ChildLayout::grid_row_span, U32Codec>("grid_row_span"),
        field<&ChildLayout::grid_align_h, OptCodec<CellAlignEnum>>("grid_align_h"),
        field<&ChildLayout::grid_align_v, OptCodec<CellAlignEnum>>("grid_align_v"),
    };
    static constexpr RecordDesc kRecord{"struct ChildLayout", kFields};
};

struct CornersRecord : RecordCodec<CornersRecord, Corners> {
    static constexpr FieldDesc kFields[] = {
        field<&Corners::radii, NumberArrayCodec<4>>("radii"),
        field<&Corners::smoothing, F64Codec>("smoothing"),
    };
    static constexpr RecordDesc kRecord{"struct Corners", kFields};
};

struct LayoutGridRecord : RecordCodec<LayoutGridRecord, LayoutGrid> {
    // Entries are laid out two to a line but count left to right, then down: kind is 0, size 1,
    // count 2, and visible is 7.
    static constexpr FieldDesc kFields[] = {
        field<&LayoutGrid::kind, GridKindEnum>("kind"), field<&LayoutGrid::size, F64Codec>("size"),
        field<&LayoutGrid::count, U32Codec>("count"),   field<&LayoutGrid::gutter, F64Codec>("gutter"),
        field<&LayoutGrid::offset, F64Codec>("offset"), field<&LayoutGrid::align, GridAlignEnum>("align"),
        field<&LayoutGrid::color, ColorCodec>("color"), field<&LayoutGrid::visible, BoolCodec>("visible"),
    };
    static constexpr RecordDesc kRecord{"struct LayoutGrid", kFields};
};

struct GuideRecord : RecordCodec<GuideRecord, Guide> {
    // Both entries are required, unlike those of the other records here, so a guide has to state
    // its direction as well as its offset.
    static constexpr FieldDesc kFields[] = {
        field<&Guide::vertical, BoolCodec>("vertical", Presence::Required),
        field<&Guide::offset, F64Codec>("offset", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct Guide", kFields};
};

// Turns a bare name into an enumerator by looking up its position in the table and casting that
// position. This holds only while the table lists names in the order of the enumerators' values: a
// name found at position 2 becomes the enumerator with value 2.
template <class T>
CodecResult<T> from_name(std::string_view name, const NameTable& table) {
    auto i = variant_from_name(name, table);
    // An unknown name leaves here with the lookup's own error moved into the result, before the
    // index is dereferenced.
    if (!i) return CodecFailure(std::move(i.error()));
    return static_cast<T>(*i);
}

// The written name of an enumeration value.
template <class E>
std::string_view name_in(const NameTable& table, E e) {
    // The inverse of from_name: the value itself is the index, so an enumerator added to the enum
    // needs its name added at the same position in the table. The view points at the table's text
    // and copies nothing.
    return table.names[static_cast<std::size_t>(e)];
}

// A float that is not finite takes `fallback`: its reader refuses null.
Json number(double v, double fallback) {
    // With a fallback of 10, a NaN or infinite gap is written as 10, while 3.5 stays 3.5.
    return json_f64(std::isfinite(v) ? v : fallback);
}

// The fallback applies to each element separately, so the length is kept: {1, infinity, 3, 4} with
// fallback 10 becomes [1, 10, 3, 4]. Padding and radii depend on this, since their reader is a
// codec for exactly four numbers.
Json numbers(std::span<const double> v, double fallback) {
    Json out = Json::array();
    for (double d : v)
        out.push_back(number(d, fallback));
    return out;
}

// Takes no fallback, unlike number: a present value goes to json_f64 as it is, and an absent one
// becomes a default Json.
Json optional_number(const std::optional<double>& v) {
    return v ? json_f64(*v) : Json();
}

// The test is on the optional and not on the number, so a present 0 is written as 0 and is not
// mistaken for an absent value.
Json optional_uint(const std::optional<std::uint32_t>& v) {
    return v ? json_uint(*v) : Json();
}

// Keeps the tracks in order, as their position is the only thing that tells them apart. An empty
// list gives an empty array, not a missing value.
Json tracks_to_value(const std::vector<GridTrack>& tracks) {
    Json out = Json::array();
    for (const auto& t : tracks)
        out.push_back(grid_track_to_value(t));
    return out;
}

// Takes a plain index instead of an enumerator, so one function serves all the enumerations;
// callers do the cast. The index must lie within the table.
void write_name(JsonWriter& w, const NameTable& table, std::size_t i) {
    w.value(table.names[i]);
}

// Streams the same array that tracks_to_value builds. Each track asks for its own element slot
// just before it is written.
void write_tracks(JsonWriter& w, const std::vector<GridTrack>& tracks) {
    JsonArray a = w.array();
    for (const auto& t : tracks)
        serialize_grid_track(a.element(), t);
    // The array is closed before control returns to the caller, which goes on to write the next
    // key of the enclosing object.
    a.end();
}

// The caller has already written the key, so something must follow it even when the optional is
// empty; the whole optional is passed on and the writer deals with both states.
void write_optional_number(JsonWriter& w, const std::optional<double>& v) {
    w.value(v);
}

}  // namespace

// These lines bind the codec names used outside the unnamed namespace to the private enumeration
// codecs and records above. The readers below and the nested lists use the bound names, so they
// share one table per type.
BRENDOSTA_JSON_CODEC_BY(HConstraintCodec, HConstraintEnum)
BRENDOSTA_JSON_CODEC_BY(VConstraintCodec, VConstraintEnum)
BRENDOSTA_JSON_CODEC_BY(LayoutModeCodec, LayoutModeEnum)
BRENDOSTA_JSON_CODEC_BY(MainAlignCodec, MainAlignEnum)
BRENDOSTA_JSON_CODEC_BY(CrossAlignCodec, CrossAlignEnum)
BRENDOSTA_JSON_CODEC_BY(ContentAlignCodec, ContentAlignEnum)
BRENDOSTA_JSON_CODEC_BY(CellAlignCodec, CellAlignEnum)
BRENDOSTA_JSON_CODEC_BY(SizingCodec, SizingEnum)
BRENDOSTA_JSON_CODEC_BY(GridKindCodec, GridKindEnum)
BRENDOSTA_JSON_CODEC_BY(GridAlignCodec, GridAlignEnum)
BRENDOSTA_JSON_CODEC_BY(ConstraintsCodec, ConstraintsRecord)
BRENDOSTA_JSON_CODEC_BY(GridTrackCodec, GridTrackRecord)
BRENDOSTA_JSON_CODEC_BY(AutoLayoutCodec, AutoLayoutRecord)
BRENDOSTA_JSON_CODEC_BY(ChildLayoutCodec, ChildLayoutRecord)
BRENDOSTA_JSON_CODEC_BY(CornersCodec, CornersRecord)
BRENDOSTA_JSON_CODEC_BY(LayoutGridCodec, LayoutGridRecord)
BRENDOSTA_JSON_CODEC_BY(GuideCodec, GuideRecord)

#undef BRENDOSTA_LAYOUT_CODEC_BY

// --- Value-tree readers ------------------------------------------------------------------------------

CodecResult<std::optional<AutoLayout>> auto_layout_from_value(const Json& v) {
    // Two outcomes stay apart here: a successful result holding no layout, and a failure. This is
    // the counterpart of the auto_layout_to_value overload that takes an optional.
    return OptCodec<AutoLayoutCodec>::from_value(v);
}
CodecResult<GridTrack> grid_track_from_value(const Json& v) {
    return GridTrackCodec::from_value(v);
}
CodecResult<ChildLayout> child_layout_from_value(const Json& v) {
    return ChildLayoutCodec::from_value(v);
}
CodecResult<Constraints> constraints_from_value(const Json& v) {
    return ConstraintsCodec::from_value(v);
}
CodecResult<Corners> corners_from_value(const Json& v) {
    return CornersCodec::from_value(v);
}
CodecResult<LayoutGrid> layout_grid_from_value(const Json& v) {
    return LayoutGridCodec::from_value(v);
}
CodecResult<Guide> guide_from_value(const Json& v) {
    return GuideCodec::from_value(v);
}
CodecResult<std::optional<CellAlign>> cell_align_from_value(const Json& v) {
    // The only enumeration reader here that returns an optional, in line with grid_align_h and
    // grid_align_v, which may be unset on a child.
    return OptCodec<CellAlignCodec>::from_value(v);
}
CodecResult<LayoutMode> layout_mode_from_value(const Json& v) {
    return LayoutModeCodec::from_value(v);
}
CodecResult<MainAlign> main_align_from_value(const Json& v) {
    return MainAlignCodec::from_value(v);
}
CodecResult<CrossAlign> cross_align_from_value(const Json& v) {
    return CrossAlignCodec::from_value(v);
}
CodecResult<ContentAlign> content_align_from_value(const Json& v) {
    return ContentAlignCodec::from_value(v);
}
CodecResult<Sizing> sizing_from_value(const Json& v) {
    return SizingCodec::from_value(v);
}
CodecResult<GridKind> grid_kind_from_value(const Json& v) {
    return GridKindCodec::from_value(v);
}
CodecResult<GridAlign> grid_align_from_value(const Json& v) {
    return GridAlignCodec::from_value(v);
}

// --- Value-tree writers ------------------------------------------------------------------------------

Json layout_mode_to_value(LayoutMode m) {
    // The name is written, never the number, and layout_mode_from_value reads it back through the
    // same table. The other enumeration writers below work alike.
    return Json(name_in(kLayoutModeTable, m));
}
Json main_align_to_value(MainAlign a) {
    return Json(name_in(kMainAlignTable, a));
}
Json cross_align_to_value(CrossAlign a) {
    return Json(name_in(kCrossAlignTable, a));
}
Json content_align_to_value(ContentAlign a) {
    return Json(name_in(kContentAlignTable, a));
}
Json cell_align_to_value(CellAlign a) {
    return Json(name_in(kCellAlignTable, a));
}
Json sizing_to_value(Sizing s) {
    return Json(name_in(kSizingTable, s));
}
Json grid_kind_to_value(GridKind k) {
    return Json(name_in(kGridKindTable, k));
}
Json grid_align_to_value(GridAlign a) {
    return Json(name_in(kGridAlignTable, a));
}
Json h_constraint_to_value(HConstraint h) {
    return Json(name_in(kHConstraintTable, h));
}
Json v_constraint_to_value(VConstraint v) {
    return Json(name_in(kVConstraintTable, v));
}

Json auto_layout_to_value(const std::optional<AutoLayout>& a) {
    // Dereferencing picks the overload for a plain AutoLayout, so this does not call itself. An
    // empty optional gives a default Json instead of an object without keys.
    return a ? auto_layout_to_value(*a) : Json();
}

// Writes all fourteen fields, whatever they hold, with the same keys, order and fallbacks as
// serialize_auto_layout.
Json auto_layout_to_value(const AutoLayout& a) {
    Json out = Json::object();
    out["mode"] = layout_mode_to_value(a.mode);
    out["wrap"] = a.wrap;
    // 10 stands in for a gap that is not finite, as it does for the cross gap and for each side of
    // the padding.
    out["gap"] = number(a.gap, 10);
    out["cross_gap"] = number(a.cross_gap, 10);
    out["padding"] = numbers(a.padding, 10);
    out["main_align"] = main_align_to_value(a.main_align);
    out["cross_align"] = cross_align_to_value(a.cross_align);
    out["content_align"] = content_align_to_value(a.content_align);
    out["grid_columns"] = json_uint(a.grid_columns);
    out["grid_rows"] = json_uint(a.grid_rows);
    // Tracks are written for any mode, so a layout without them still carries two empty arrays.
    out["column_tracks"] = tracks_to_value(a.column_tracks);
    out["row_tracks"] = tracks_to_value(a.row_tracks);
    out["strokes_included"] = a.strokes_included;
    out["reverse_z"] = a.reverse_z;
    return out;
}

Json grid_track_to_value(const GridTrack& t) {
    Json out = Json::object();
    out["sizing"] = sizing_to_value(t.sizing);
    // A track's fallback is 1 and not the 10 used for gaps; serialize_grid_track uses 1.0 to
    // match.
    out["value"] = number(t.value, 1);
    return out;
}

// Treats absent fields in two ways: limits and grid positions keep their key with a default Json
// as the value, while the cell alignments drop the key. The object therefore has 11 to 13 keys.
Json child_layout_to_value(const ChildLayout& c) {
    Json out = Json::object();
    out["sizing_h"] = sizing_to_value(c.sizing_h);
    out["sizing_v"] = sizing_to_value(c.sizing_v);
    out["absolute"] = c.absolute;
    out["min_w"] = optional_number(c.min_w);
    out["max_w"] = optional_number(c.max_w);
    out["min_h"] = optional_number(c.min_h);
    out["max_h"] = optional_number(c.max_h);
    out["grid_column"] = optional_uint(c.grid_column);
    out["grid_row"] = optional_uint(c.grid_row);
    out["grid_column_span"] = json_uint(c.grid_column_span);
    out["grid_row_span"] = json_uint(c.grid_row_span);
    // Tested before the dereference, and the key is touched only inside the branch: indexing out
    // with it first would risk leaving an entry behind for an unset alignment.
    if (c.grid_align_h) out["grid_align_h"] = cell_align_to_value(*c.grid_align_h);
    if (c.grid_align_v) out["grid_align_v"] = cell_align_to_value(*c.grid_align_v);
    return out;
}

Json constraints_to_value(const Constraints& c) {
    Json out = Json::object();
    out["horizontal"] = h_constraint_to_value(c.horizontal);
    out["vertical"] = v_constraint_to_value(c.vertical);
    return out;
}

Json corners_to_value(const Corners& c) {
    Json out = Json::object();
    // Radii fall back to 0 one by one, so a single bad corner leaves the other three as they were.
    out["radii"] = numbers(c.radii, 0);
    out["smoothing"] = number(c.smoothing, 0);
    return out;
}

Json layout_grid_to_value(const LayoutGrid& g) {
    Json out = Json::object();
    out["kind"] = grid_kind_to_value(g.kind);
    out["size"] = number(g.size, 10);
    out["count"] = json_uint(g.count);
    // Fallbacks differ within this record: 10 for size, 20 for gutter and 0 for offset.
    // serialize_layout_grid repeats the same three.
    out["gutter"] = number(g.gutter, 20);
    out["offset"] = number(g.offset, 0);
    out["align"] = grid_align_to_value(g.align);
    out["color"] = color_to_value(g.color);
    out["visible"] = g.visible;
    return out;
}

Json guide_to_value(const Guide& g) {
    Json out = Json::object();
    // Both keys are always written, which the reader needs because it marks them as required.
    out["vertical"] = g.vertical;
    out["offset"] = number(g.offset, 0);
    return out;
}

// --- Buffered content and text -----------------------------------------------------------------------

CodecResult<std::vector<LayoutGrid>> layout_grids_from_buffered(const BufferedValue& v) {
    // Uses the element codec that layout_grid_from_value uses, so a grid read from buffered
    // content follows the same field table as one read from a tree.
    return ListCodec<LayoutGridCodec>::from_buffered(v);
}
CodecResult<std::vector<Guide>> guides_from_buffered(const BufferedValue& v) {
    return ListCodec<GuideCodec>::from_buffered(v);
}
CodecResult<std::vector<LayoutGrid>> deserialize_layout_grid_list(TextReader& r) {
    // The same list codec again, taking its input from a text reader.
    return ListCodec<LayoutGridCodec>::from_text(r);
}
CodecResult<std::vector<Guide>> deserialize_guide_list(TextReader& r) {
    return ListCodec<GuideCodec>::from_text(r);
}

std::size_t auto_layout_field_from_str(std::string_view key) {
    // A known key gives its position in kFields, for example 4 for "padding". An unknown key gives
    // the table's size, 14, one past the last position, so callers must test for that before using
    // the result as an index.
    return AutoLayoutRecord::kRecord.field_index(key).value_or(std::size(AutoLayoutRecord::kFields));
}
std::size_t child_layout_field_from_str(std::string_view key) {
    // Here an unknown key gives 13, the number of entries in the child layout table.
    return ChildLayoutRecord::kRecord.field_index(key).value_or(std::size(ChildLayoutRecord::kFields));
}
std::size_t layout_grid_field_from_str(std::string_view key) {
    // Unknown keys give 8 here. As the size is taken from the table itself, adding a field moves
    // this value, and callers should not hard-code it.
    return LayoutGridRecord::kRecord.field_index(key).value_or(std::size(LayoutGridRecord::kFields));
}

CodecResult<HConstraint> h_constraint_from_str(std::string_view name) {
    // Works on the bare name without a Json value around it; an unknown name comes back as a
    // failure. The enumerations below differ only in their type and table, which must be changed
    // together.
    return from_name<HConstraint>(name, kHConstraintTable);
}
CodecResult<VConstraint> v_constraint_from_str(std::string_view name) {
    return from_name<VConstraint>(name, kVConstraintTable);
}
CodecResult<LayoutMode> layout_mode_from_str(std::string_view name) {
    return from_name<LayoutMode>(name, kLayoutModeTable);
}
CodecResult<MainAlign> main_align_from_str(std::string_view name) {
    return from_name<MainAlign>(name, kMainAlignTable);
}
CodecResult<CrossAlign> cross_align_from_str(std::string_view name) {
    return from_name<CrossAlign>(name, kCrossAlignTable);
}
CodecResult<ContentAlign> content_align_from_str(std::string_view name) {
    return from_name<ContentAlign>(name, kContentAlignTable);
}
CodecResult<CellAlign> cell_align_from_str(std::string_view name) {
    return from_name<CellAlign>(name, kCellAlignTable);
}
CodecResult<Sizing> sizing_from_str(std::string_view name) {
    return from_name<Sizing>(name, kSizingTable);
}
CodecResult<GridKind> grid_kind_from_str(std::string_view name) {
    return from_name<GridKind>(name, kGridKindTable);
}
CodecResult<GridAlign> grid_align_from_str(std::string_view name) {
    return from_name<GridAlign>(name, kGridAlignTable);
}

// --- Compact text ------------------------------------------------------------------------------------

void serialize_h_constraint(JsonWriter& w, HConstraint h) {
    // The cast turns the enumerator into the table index that write_name expects. Type and table
    // must belong together, because after the cast nothing ties the number to its enumeration.
    write_name(w, kHConstraintTable, static_cast<std::size_t>(h));
}
void serialize_v_constraint(JsonWriter& w, VConstraint v) {
    write_name(w, kVConstraintTable, static_cast<std::size_t>(v));
}
void serialize_layout_mode(JsonWriter& w, LayoutMode m) {
    write_name(w, kLayoutModeTable, static_cast<std::size_t>(m));
}
void serialize_main_align(JsonWriter& w, MainAlign a) {
    write_name(w, kMainAlignTable, static_cast<std::size_t>(a));
}
void serialize_cross_align(JsonWriter& w, CrossAlign a) {
    write_name(w, kCrossAlignTable, static_cast<std::size_t>(a));
}
void serialize_content_align(JsonWriter& w, ContentAlign a) {
    write_name(w, kContentAlignTable, static_cast<std::size_t>(a));
}
void serialize_cell_align(JsonWriter& w, CellAlign a) {
    write_name(w, kCellAlignTable, static_cast<std::size_t>(a));
}
void serialize_sizing(JsonWriter& w, Sizing s) {
    write_name(w, kSizingTable, static_cast<std::size_t>(s));
}
void serialize_grid_kind(JsonWriter& w, GridKind k) {
    write_name(w, kGridKindTable, static_cast<std::size_t>(k));
}
void serialize_grid_align(JsonWriter& w, GridAlign a) {
    write_name(w, kGridAlignTable, static_cast<std::size_t>(a));
}

// Shows the pattern of the record writers below: open the object, let key() write the key and hand
// back the writer for its value, then close with end().
void serialize_constraints(JsonWriter& w, const Constraints& c) {
    JsonObject o = w.object();
    serialize_h_constraint(o.key("horizontal"), c.horizontal);
    serialize_v_constraint(o.key("vertical"), c.vertical);
    o.end();
}

void serialize_grid_track(JsonWriter& w, const GridTrack& t) {
    JsonObject o = w.object();
    serialize_sizing(o.key("sizing"), t.sizing);
    // The third argument mirrors the fallback of 1 in grid_track_to_value.
    o.field("value", t.value, 1.0);
    o.end();
}

// Streams the fields in the order of auto_layout_to_value, without building a tree first.
void serialize_auto_layout(JsonWriter& w, const AutoLayout& a) {
    JsonObject o = w.object();
    serialize_layout_mode(o.key("mode"), a.mode);
    o.field("wrap", a.wrap);
    o.field("gap", a.gap, 10.0);
    o.field("cross_gap", a.cross_gap, 10.0);
    // Padding is passed as a span with one fallback for its elements, matching numbers(a.padding,
    // 10) in the tree writer.
    o.key("padding").value(std::span<const double>(a.padding), 10.0);
    serialize_main_align(o.key("main_align"), a.main_align);
    serialize_cross_align(o.key("cross_align"), a.cross_align);
    serialize_content_align(o.key("content_align"), a.content_align);
    o.field("grid_columns", a.grid_columns);
    o.field("grid_rows", a.grid_rows);
    write_tracks(o.key("column_tracks"), a.column_tracks);
    write_tracks(o.key("row_tracks"), a.row_tracks);
    o.field("strokes_included", a.strokes_included);
    o.field("reverse_z", a.reverse_z);
    o.end();
}

void serialize_child_layout(JsonWriter& w, const ChildLayout& c) {
    JsonObject o = w.object();
    serialize_sizing(o.key("sizing_h"), c.sizing_h);
    serialize_sizing(o.key("sizing_v"), c.sizing_v);
    o.field("absolute", c.absolute);
    // From here to max_h the key is written even when the limit is unset, as in the tree form.
    write_optional_number(o.key("min_w"), c.min_w);
    write_optional_number(o.key("max_w"), c.max_w);
    write_optional_number(o.key("min_h"), c.min_h);
    write_optional_number(o.key("max_h"), c.max_h);
    // The optional grid positions go to field() whole, without being unwrapped, so unset ones need
    // no branch here.
    o.field("grid_column", c.grid_column);
    o.field("grid_row", c.grid_row);
    o.field("grid_column_span", c.grid_column_span);
    o.field("grid_row_span", c.grid_row_span);
    // Key and value are both inside the condition: a key written without a value after it would
    // leave the object malformed. Unset alignments are thus left out, as in child_layout_to_value.
    if (c.grid_align_h) serialize_cell_align(o.key("grid_align_h"), *c.grid_align_h);
    if (c.grid_align_v) serialize_cell_align(o.key("grid_align_v"), *c.grid_align_v);
    o.end();
}

void serialize_corners(JsonWriter& w, const Corners& c) {
    JsonObject o = w.object();
    // All four radii share the fallback 0.0, as in corners_to_value.
    o.key("radii").value(std::span<const double>(c.radii), 0.0);
    o.field("smoothing", c.smoothing, 0.0);
    o.end();
}

void serialize_layout_grid(JsonWriter& w, const LayoutGrid& g) {
    JsonObject o = w.object();
    serialize_grid_kind(o.key("kind"), g.kind);
    o.field("size", g.size, 10.0);
    o.field("count", g.count);
    o.field("gutter", g.gutter, 20.0);
    o.field("offset", g.offset, 0.0);
    serialize_grid_align(o.key("align"), g.align);
    // The colour is first rendered into its own string, because color_to_json_text fills a string
    // and does not write to the JsonWriter.
    std::string colour;
    color_to_json_text(colour, g.color);
    // The string already holds JSON text, so it is inserted raw; passing it as an ordinary string
    // value would quote it a second time.
    o.key("color").raw(colour);
    o.field("visible", g.visible);
    o.end();
}

void serialize_guide(JsonWriter& w, const Guide& g) {
    JsonObject o = w.object();
    o.field("vertical", g.vertical);
    // An offset that is not finite becomes 0.0, so this required field still reaches the reader as
    // a number.
    o.field("offset", g.offset, 0.0);
    o.end();
}

}  // namespace brendosta::model::json
