/*
 * Writes a layer's own fields: its look, layout, shape, links to styles and variables, and the
 * outlines of its fill and stroke. write_fig_layer is the entry; it adds the shared fields through
 * write_fig_layer_props, then those of the layer's kind, then the outlines. With as_override set,
 * the same path gives the shorter lists by which instances are compared. The exporter carries the
 * shared state: track ids of grids, outline caches, interned blobs and notes on what was left out.
 * A grid has to be written before its children, which look up its track ids.
 */
#include <cmath>
#include <cstring>

#include "format/fig/export/fig_exporter.h"
#include "format/fig/vector_network_blob.h"
#include "geom/shapes.h"
#include "model/outlines.h"
#include "model/vector_network_paths.h"

namespace brendosta::format::fig {

namespace {

using model::Node;

template <class... K>
bool kind_in(const Node& n) {
    return (std::holds_alternative<K>(n.kind) || ...);
}
bool is_corner_kind(const Node& n) {
    return kind_in<model::Frame, model::Section, model::Rectangle, model::Polygon, model::Star, model::Vector,
                   model::Component, model::ComponentSet, model::Instance>(n);
}
// Kinds whose outline is a rectangle with four corners. Besides the separate radii this decides
// the stroke outline, which write_stroke_geometry builds for them as a ring between two boxes.
bool is_box_kind(const Node& n) {
    return kind_in<model::Frame, model::Section, model::Rectangle, model::Component, model::ComponentSet,
                   model::Instance>(n);
}
// Sections are boxes but not in this list, so they get no auto layout, layout grids or grid style.
bool is_frame_kind(const Node& n) {
    return kind_in<model::Frame, model::Component, model::ComponentSet, model::Instance>(n);
}

// The table follows the order of the enum's values, so a new cap needs its name at the same place
// and a larger table. Two values share ARROW_EQUILATERAL, as a reversed triangle is written as a
// plain one with a note. The remainder keeps the index inside the table: 9 would give ROUND.
std::string_view cap_name(model::StrokeCap cap) {
    static constexpr std::array<std::string_view, 8> kCaps = {
        "NONE",          "ROUND",         "SQUARE", "ARROW_LINES", "ARROW_EQUILATERAL", "ARROW_EQUILATERAL",
        "CIRCLE_FILLED", "DIAMOND_FILLED"};
    return kCaps[static_cast<std::size_t>(cap) % 8];
}
std::string_view join_name(model::StrokeJoin join) {
    static constexpr std::array<std::string_view, 3> kJoins = {"MITER", "BEVEL", "ROUND"};
    return kJoins[static_cast<std::size_t>(join) % 3];
}

// The layer a frame, its copies and its instances derive from.
model::NodeId root_layer(const FigExporter& ex, model::NodeId id) {
    // Follows the source link first, and an instance's component where there is none. The result
    // is the key to ex.grid_tracks, so an instance and its main meet at one entry. A link to a
    // layer that isn't in the document ends the walk at the last one found, and the 32 steps end a
    // loop of links.
    model::NodeId cur = id;
    for (int step = 0; step < 32; ++step) {
        const Node* n = ex.node(cur);
        if (n == nullptr) break;
        std::optional<model::NodeId> next = n->source;
        if (!next)
            if (const auto* inst = std::get_if<model::Instance>(&n->kind)) next = inst->component;
        if (!next || ex.node(*next) == nullptr) break;
        cur = *next;
    }
    return cur;
}

// The index of an id becomes its position text, so the order of ids is the order of the tracks.
KiwiValue track_map(const std::vector<std::uint32_t>& ids) {
    KiwiArray entries;
    for (std::size_t i = 0; i < ids.size(); ++i)
        entries.push_back(
            fig_object({{"id", fig_guid(2, ids[i])}, {"position", fig_str_value(fig_position(i))}}));
    return fig_object({{"entries", KiwiValue{std::move(entries)}}});
}

// Needs layer.layout to be set. Sizing is read from the layer's own child_layout. Hugging belongs
// to the frame itself and is written here, while filling depends on the parent and is left to
// write_child_layout, so it shows up as FIXED.
void write_auto_layout(FigExporter& ex, const Node& layer, KiwiObject& f) {
    const model::AutoLayout& l = *layer.layout;
    static constexpr std::array<std::string_view, 3> kModes = {"HORIZONTAL", "VERTICAL", "GRID"};
    static constexpr std::array<std::string_view, 6> kMain = {
        "MIN", "CENTER", "MAX", "SPACE_BETWEEN", "SPACE_AROUND", "SPACE_EVENLY_CSS"};
    static constexpr std::array<std::string_view, 4> kCross = {"MIN", "CENTER", "MAX", "BASELINE"};
    add_fig_field(f, "stackMode", fig_enum(kModes[static_cast<std::size_t>(l.mode) % 3]));
    add_fig_field(f, "stackWrap", fig_enum(l.wrap ? "WRAP" : "NO_WRAP"));
    // Padding is kept in the order top, right, bottom, left. The format's horizontal and vertical
    // padding take the left and top sides, beside separate fields for right and bottom.
    add_fig_field(f, "stackHorizontalPadding", fig_float(l.padding[3]));
    add_fig_field(f, "stackVerticalPadding", fig_float(l.padding[0]));
    add_fig_field(f, "stackPaddingRight", fig_float(l.padding[1]));
    add_fig_field(f, "stackPaddingBottom", fig_float(l.padding[2]));
    add_fig_field(f, "stackPrimaryAlignItems", fig_enum(kMain[static_cast<std::size_t>(l.main_align) % 6]));
    add_fig_field(f, "stackCounterAlignItems", fig_enum(kCross[static_cast<std::size_t>(l.cross_align) % 4]));
    // A grid is treated like a horizontal layout here, so its primary size is the width.
    const bool vertical = l.mode == model::LayoutMode::vertical;
    const model::ChildLayout& own = *layer.child_layout;
    const model::Sizing primary = vertical ? own.sizing_v : own.sizing_h;
    const model::Sizing counter = vertical ? own.sizing_h : own.sizing_v;
    add_fig_field(f, "stackPrimarySizing",
                  fig_enum(primary == model::Sizing::hug ? "RESIZE_TO_FIT" : "FIXED"));
    add_fig_field(f, "stackCounterSizing",
                  fig_enum(counter == model::Sizing::hug ? "RESIZE_TO_FIT" : "FIXED"));
    add_fig_field(f, "bordersTakeSpace", fig_bool(l.strokes_included));
    add_fig_field(f, "stackReverseZIndex", fig_bool(l.reverse_z));
    if (l.mode != model::LayoutMode::grid) {
        add_fig_field(f, "stackSpacing", fig_float(l.gap));
        add_fig_field(f, "stackCounterSpacing", fig_float(l.cross_gap));
        f.push_back(
            {"stackCounterAlignContent",
             fig_enum(l.content_align == model::ContentAlign::spaceBetween ? "SPACE_BETWEEN" : "AUTO")});
        return;
    }
    const model::NodeId root = root_layer(ex, layer.id);
    const std::uint32_t c = std::min<std::uint32_t>(l.grid_columns, 1000);
    const std::uint32_t r = std::min<std::uint32_t>(l.grid_rows, 1000);
    std::vector<std::uint32_t> columns, rows;
    // Ids are reused while both counts match, so that an instance names the tracks of its main. A
    // main of 3 by 2 takes five ids and an instance of 3 by 2 shares them; one of 4 by 2 takes six
    // new ids, which then replace the entry.
    if (auto it = ex.grid_tracks.find(root);
        it != ex.grid_tracks.end() && it->second.first.size() == c && it->second.second.size() == r) {
        columns = it->second.first;
        rows = it->second.second;
    } else {
        for (std::uint32_t i = 0; i < c; ++i)
            columns.push_back(++ex.second_counter);
        for (std::uint32_t i = 0; i < r; ++i)
            rows.push_back(++ex.second_counter);
    }
    add_fig_field(f, "gridColumnGap", fig_float(l.gap));
    add_fig_field(f, "gridRowGap", fig_float(l.cross_gap));
    add_fig_field(f, "gridColumns", track_map(columns));
    add_fig_field(f, "gridRows", track_map(rows));
    auto not_fill = [](const std::vector<model::GridTrack>& tracks) {
        for (const auto& t : tracks)
            if (t.sizing != model::Sizing::fill) return true;
        return false;
    };
    if (not_fill(l.column_tracks) || not_fill(l.row_tracks))
        add_export_note(ex, "grid tracks of fixed or content size were written as equal tracks");
    // Stored last, as track_map has read the ids by then and they can be moved. Children written
    // from here on take their anchors from this entry.
    ex.grid_tracks[root] = {std::move(columns), std::move(rows)};
}

// Size limits are written for a layer under any parent; a limit on one side brings in the other
// side as 0 if it isn't set. The rest describes the layer's place in an auto layout and is skipped
// when the parent has none.
void write_child_layout(FigExporter& ex, const Node& layer, const Node* parent, KiwiObject& f) {
    const model::ChildLayout& c = *layer.child_layout;
    if (c.min_w || c.min_h)
        f.push_back(
            {"minSize", fig_object({{"value", fig_vector_value(c.min_w.value_or(0), c.min_h.value_or(0))}})});
    if (c.max_w || c.max_h)
        f.push_back(
            {"maxSize", fig_object({{"value", fig_vector_value(c.max_w.value_or(0), c.max_h.value_or(0))}})});
    if (parent == nullptr || !parent->layout) return;
    // The axes are the parent's here, not the layer's own as in write_auto_layout. Under a
    // vertical parent, a layer that fills its height grows along the stack and one that fills its
    // width is stretched.
    const bool vertical = parent->layout->mode == model::LayoutMode::vertical;
    const model::Sizing on_primary = vertical ? c.sizing_v : c.sizing_h;
    const model::Sizing on_counter = vertical ? c.sizing_h : c.sizing_v;
    if (on_primary == model::Sizing::fill) add_fig_field(f, "stackChildPrimaryGrow", fig_float(1.0));
    if (on_counter == model::Sizing::fill) add_fig_field(f, "stackChildAlignSelf", fig_enum("STRETCH"));
    if (c.absolute) add_fig_field(f, "stackPositioning", fig_enum("ABSOLUTE"));
    if (parent->layout->mode != model::LayoutMode::grid) return;
    // Without an entry for the parent's grid, both anchors and spans are left out.
    auto it = ex.grid_tracks.find(root_layer(ex, parent->id));
    if (it == ex.grid_tracks.end()) return;
    const auto& [columns, rows] = it->second;
    // The cell index picks the track's id: with columns 11, 12 and 13, index 1 is anchored to 12.
    // An index past the last track gives no anchor.
    if (c.grid_column && *c.grid_column < columns.size())
        add_fig_field(f, "gridColumnAnchor", fig_guid(2, columns[*c.grid_column]));
    if (c.grid_row && *c.grid_row < rows.size())
        add_fig_field(f, "gridRowAnchor", fig_guid(2, rows[*c.grid_row]));
    if (c.grid_column_span != 0)
        add_fig_field(f, "gridColumnSpan", fig_int(std::min<std::int64_t>(c.grid_column_span, 2147483647)));
    if (c.grid_row_span != 0)
        add_fig_field(f, "gridRowSpan", fig_int(std::min<std::int64_t>(c.grid_row_span, 2147483647)));
    // The format places a layer in its cell by the grid's own alignment only.
    if (c.grid_align_h || c.grid_align_v)
        add_export_note(ex, "layers' own alignment in their grid cell was left out");
}

// Joins a layer's field with its names in the file: type is the second half of the key to
// ex.prop_defs, while resolved and variable_field go into the written entry.
struct PropRefKind {
    std::string_view field, type, resolved, variable_field;
};
constexpr std::array<PropRefKind, 3> kPropRefs = {
    {{"visible", "BOOL", "BOOLEAN", "VISIBLE"},
     {"characters", "TEXT", "TEXT_DATA", "TEXT_DATA"},
     {"mainComponent", "INSTANCE_SWAP", "SYMBOL_ID", "OVERRIDDEN_SYMBOL_ID"}}};

void write_prop_refs(FigExporter& ex, const Node& layer, KiwiObject& f) {
    KiwiArray entries;
    for (const auto& [field, key] : *layer.prop_refs) {
        const PropRefKind* kind = nullptr;
        for (const auto& k : kPropRefs)
            if (k.field == field) kind = &k;
        if (kind == nullptr) {
            add_export_note(ex, "slot layers were written as plain layers");
            continue;
        }
        // A property that got no id has nothing to point at, so the reference is dropped.
        auto it = ex.prop_defs.find({key, std::string(kind->type)});
        if (it == ex.prop_defs.end()) continue;
        entries.push_back(fig_object(
            {{"variableData",
              fig_object({{"value",
                           fig_object({{"propRefValue", fig_object({{"defId", fig_guid(2, it->second)}})}})},
                          {"dataType", fig_enum("PROP_REF")},
                          {"resolvedDataType", fig_enum(kind->resolved)}})},
             {"variableField", fig_enum(kind->variable_field)}}));
    }
    if (!entries.empty())
        add_fig_field(f, "parameterConsumptionMap", fig_object({{"entries", KiwiValue{std::move(entries)}}}));
}

}  // namespace

// Runs for plain and comparison lists alike, so a field added here also takes part in the
// comparison of an instance's layers with their counterparts. The bindings are gathered once for
// paints, effects and grids; their consumption list is moved out near the end, after the last use.
void write_fig_layer_props(FigExporter& ex, const Node& layer, const Node* parent, KiwiObject& f) {
    add_fig_field(f, "visible", fig_bool(layer.visible));
    add_fig_field(f, "locked", fig_bool(layer.locked));
    add_fig_field(f, "opacity", fig_float(layer.opacity));
    add_fig_field(f, "blendMode", fig_enum(fig_blend_mode_name(layer.blend)));
    add_fig_field(f, "size", fig_vector_value(layer.width, layer.height));
    add_fig_field(f, "transform", fig_matrix_value(layer.transform));
    if (layer.is_mask) {
        static constexpr std::array<std::string_view, 3> kMask = {"ALPHA", "OUTLINE", "LUMINANCE"};
        add_fig_field(f, "mask", fig_bool(true));
        add_fig_field(f, "maskType", fig_enum(kMask[static_cast<std::size_t>(layer.mask_type) % 3]));
    }
    FigBindings bindings = fig_variable_bindings(ex, *layer.bound);
    // Paints of a style bound to variables carry the style's bindings, so that a reader keeps the
    // layer's own values (those of its variable modes) beside the link.
    for (bool is_fill : {true, false}) {
        const std::optional<std::string>& ref = is_fill ? layer.styles->fill : layer.styles->stroke;
        const model::Style* style = ref ? ex.doc.styles.find(*ref) : nullptr;
        if (style == nullptr || style->bound.empty()) continue;
        FigBindings own = fig_variable_bindings(ex, style->bound);
        // The style's entries marked as fills are taken and filed under the side of the layer that
        // uses the style. try_emplace leaves a binding the layer has itself in place.
        for (auto& [key, alias] : own.paint_colors)
            if (key.first) bindings.paint_colors.try_emplace({is_fill, key.second}, std::move(alias));
    }
    // The paint writer isn't given the layer, so the size goes to it through the exporter and has
    // to be set before the paint lists below.
    ex.paint_box = {layer.width, layer.height};
    const auto* text = std::get_if<model::Text>(&layer.kind);
    // Fills set on the text's own style come before the layer's. They get empty bindings, as the
    // ones gathered above belong to the layer.
    if (text != nullptr && (*text)->style.fills)
        add_fig_field(f, "fillPaints", write_fig_paint_list(ex, *(*text)->style.fills, true, FigBindings{}));
    else
        add_fig_field(f, "fillPaints", write_fig_paint_list(ex, layer.fills, true, bindings));
    add_fig_field(f, "strokePaints", write_fig_paint_list(ex, layer.strokes, false, bindings));
    const model::StrokeProps& s = *layer.stroke;
    static constexpr std::array<std::string_view, 3> kAlign = {"INSIDE", "CENTER", "OUTSIDE"};
    add_fig_field(f, "strokeWeight", fig_float(s.weight));
    add_fig_field(f, "strokeAlign", fig_enum(kAlign[static_cast<std::size_t>(s.align) % 3]));
    add_fig_field(f, "strokeJoin", fig_enum(join_name(s.join)));
    // One cap stands for the whole stroke, the start's. Vectors and lines can get differing ends
    // from write_vector_data; for other kinds a note below reports the loss.
    add_fig_field(f, "strokeCap", fig_enum(cap_name(s.cap_start)));
    add_fig_field(f, "miterLimit", fig_float(s.miter_limit));
    if (!s.dashes.empty()) {
        KiwiArray dashes;
        for (double d : s.dashes)
            dashes.push_back(fig_float(d));
        add_fig_field(f, "dashPattern", KiwiValue{std::move(dashes)});
    }
    if (s.sides) {
        add_fig_field(f, "borderStrokeWeightsIndependent", fig_bool(true));
        add_fig_field(f, "borderTopWeight", fig_float((*s.sides)[0]));
        add_fig_field(f, "borderRightWeight", fig_float((*s.sides)[1]));
        add_fig_field(f, "borderBottomWeight", fig_float((*s.sides)[2]));
        add_fig_field(f, "borderLeftWeight", fig_float((*s.sides)[3]));
    }
    // Ascent and descent are the two halves of the width at a point: a scale of 1 gives 0.5 and
    // 0.5, a scale of 3 gives 1.5 and 1.5. Equal halves can't show a bias towards one side, hence
    // the note.
    if (s.width_profile && !s.width_profile->points.empty() && std::isfinite(s.weight) && s.weight > 0) {
        const model::WidthProfile profile = model::normalize_width_profile(s.width_profile->points);
        KiwiArray points;
        bool one_sided = false;
        for (const auto& p : profile.points) {
            if (std::abs(p.bias) > 1e-6) one_sided = true;
            points.push_back(fig_object({{"position", fig_float(p.t)},
                                         {"ascent", fig_float(0.5 * p.scale)},
                                         {"descent", fig_float(0.5 * p.scale)}}));
        }
        if (one_sided)
            add_export_note(
                ex, "strokes wider on one side of their path were written with that width on both sides");
        add_fig_field(f, "variableWidthPoints", KiwiValue{std::move(points)});
    }
    if (s.brush) add_export_note(ex, "brush strokes were written as plain strokes");
    if (s.cap_start == model::StrokeCap::reversedTriangle || s.cap_end == model::StrokeCap::reversedTriangle)
        add_export_note(ex, "reversed triangle stroke ends were written as triangle arrows");
    if (!kind_in<model::Vector, model::Line>(layer) && s.cap_start != s.cap_end)
        add_export_note(ex, "lines with different stroke ends use the start's at both ends");
    if (!layer.effects.empty()) {
        KiwiArray effects;
        for (std::size_t i = 0; i < layer.effects.size(); ++i)
            effects.push_back(write_fig_effect(ex, layer.effects[i], i, bindings));
        add_fig_field(f, "effects", KiwiValue{std::move(effects)});
    }
    if (is_corner_kind(layer)) {
        const auto& r = layer.corners.radii;
        add_fig_field(f, "cornerRadius", fig_float(r[0]));
        if (is_box_kind(layer)) {
            // cornerRadius holds the first corner alone; the four fields below run from top left
            // clockwise. Radii of 8, 8, 8, 8 write the four without the independent flag, 8, 0, 0,
            // 8 write them with it, and four zeros write neither. NaN in the first corner counts
            // as unequal.
            const bool equal = r[1] == r[0] && r[2] == r[0] && r[3] == r[0] && !std::isnan(r[0]);
            if (!equal) add_fig_field(f, "rectangleCornerRadiiIndependent", fig_bool(true));
            if (!equal || r[0] > 0) {
                add_fig_field(f, "rectangleTopLeftCornerRadius", fig_float(r[0]));
                add_fig_field(f, "rectangleTopRightCornerRadius", fig_float(r[1]));
                add_fig_field(f, "rectangleBottomRightCornerRadius", fig_float(r[2]));
                add_fig_field(f, "rectangleBottomLeftCornerRadius", fig_float(r[3]));
            }
        }
        if (layer.corners.smoothing > 0)
            add_fig_field(f, "cornerSmoothing", fig_float(layer.corners.smoothing));
    }
    static constexpr std::array<std::string_view, 5> kConstraints = {"MIN", "MAX", "STRETCH", "CENTER",
                                                                     "SCALE"};
    add_fig_field(f, "horizontalConstraint",
                  fig_enum(kConstraints[static_cast<std::size_t>(layer.constraints.horizontal) % 5]));
    add_fig_field(f, "verticalConstraint",
                  fig_enum(kConstraints[static_cast<std::size_t>(layer.constraints.vertical) % 5]));
    // The format stores the opposite of clip. Groups aren't in the list and get no such field.
    if (kind_in<model::Frame, model::Section, model::Component, model::ComponentSet, model::Instance>(layer))
        add_fig_field(f, "frameMaskDisabled", fig_bool(!layer.clip));
    if (is_frame_kind(layer)) {
        if (layer.layout) write_auto_layout(ex, layer, f);
        if (!layer.grids().empty()) {
            KiwiArray grids;
            for (std::size_t i = 0; i < layer.grids().size(); ++i)
                grids.push_back(write_fig_layout_grid(layer.grids()[i], i, bindings));
            add_fig_field(f, "layoutGrids", KiwiValue{std::move(grids)});
        }
    }
    write_child_layout(ex, layer, parent, f);
    if (!layer.exports().empty()) {
        // PNG stands in the table a second time for WebP, which the note below reports.
        static constexpr std::array<std::string_view, 5> kFormats = {"PNG", "JPEG", "SVG", "PDF", "PNG"};
        static constexpr std::array<std::string_view, 3> kBy = {"CONTENT_SCALE", "CONTENT_WIDTH",
                                                                "CONTENT_HEIGHT"};
        KiwiArray settings;
        for (const auto& e : layer.exports()) {
            if (e.format == model::ExportFormat::webp)
                add_export_note(ex, "WebP export settings were written as PNG");
            // The index of the alternative held by size also picks the name from kBy, so the table
            // has to keep the order of the variant.
            const double value = std::visit([](const auto& v) { return v.value; }, e.size);
            settings.push_back(fig_object(
                {{"suffix", fig_str_value(e.suffix)},
                 {"imageType", fig_enum(kFormats[static_cast<std::size_t>(e.format) % 5])},
                 {"constraint",
                  fig_object({{"type", fig_enum(kBy[e.size.index() % 3])}, {"value", fig_float(value)}})}}));
        }
        add_fig_field(f, "exportSettings", KiwiValue{std::move(settings)});
    }
    write_fig_prototype_fields(ex, layer, f);
    write_prop_refs(ex, layer, f);
    const model::StyleRefs& refs = *layer.styles;
    const std::array<std::pair<const std::optional<std::string>*, std::string_view>, 5> slots = {
        {{&refs.fill, "styleIdForFill"},
         {&refs.stroke, "styleIdForStrokeFill"},
         {&refs.effect, "styleIdForEffect"},
         {&refs.grid, "styleIdForGrid"},
         {&refs.text, "styleIdForText"}}};
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const auto& [slot, field] = slots[i];
        if (!*slot) continue;
        // Fill, stroke and effect styles fit any layer, a grid style needs a frame kind and a text
        // style a text layer. A link that doesn't fit is dropped with the same note as one whose
        // style has no id.
        const bool allowed = i < 3 || (i == 3 && is_frame_kind(layer)) || (i == 4 && text != nullptr);
        auto it = ex.styles.find(**slot);
        if (it != ex.styles.end() && allowed)
            add_fig_field(f, std::string(field), fig_object({{"guid", fig_guid(1, it->second)}}));
        else
            add_export_note(ex,
                            "links to shared styles that aren't in the document were left out (their layers "
                            "keep the values)");
    }
    if (!bindings.consumption.empty())
        add_fig_field(f, "variableConsumptionMap",
                      fig_object({{"entries", KiwiValue{std::move(bindings.consumption)}}}));
    write_fig_variable_modes(ex, layer, f);
    if (!layer.guides().empty()) add_export_note(ex, "ruler guides were left out");
    if (!layer.annotations().empty() || !layer.code_links().empty() || !layer.dev_resources().empty() ||
        layer.dev_status != model::DevStatus::none)
        add_export_note(ex, "Dev Mode annotations, statuses, resources and code links were left out");
    if (!layer.plugin_data->empty()) add_export_note(ex, "plugin data was left out");
}

// Packs a path into a binary blob and refers to it by its index, for fill and stroke outlines
// alike. An empty path, or a blob that intern_blob gives no index for, leaves the field out.
void write_fig_geometry(FigExporter& ex, std::string_view field, const geom::Path& path, bool even_odd,
                        KiwiObject& fields) {
    if (path.empty()) return;
    // A command byte and up to three points each: sized once, written through a cursor.
    std::string bytes(path.els.size() * 25, '\0');
    // A cubic takes the full 25 bytes, one for the command and 4 for each of six numbers. A
    // triangle of a move, two lines and a close takes 9 + 9 + 9 + 1 = 28 of the 100 reserved, so
    // the string is cut to length at the end.
    char* at = bytes.data();
    auto put = [&at](double v) {
        const float f = fig_float_number(v);
        // Copied as bytes, because the one-byte commands leave the cursor unaligned for a float.
        std::memcpy(at, &f, 4);
        at += 4;
    };
    auto point = [&](const geom::Point& p) {
        put(p.x);
        put(p.y);
    };
    // Control points come before the end point, and a close is a single 0 byte without points.
    for (const auto& el : path.els) {
        std::visit(
            [&](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, geom::MoveTo>) {
                    *at++ = 1;
                    point(e.p);
                } else if constexpr (std::is_same_v<E, geom::LineTo>) {
                    *at++ = 2;
                    point(e.p);
                } else if constexpr (std::is_same_v<E, geom::QuadTo>) {
                    *at++ = 3;
                    point(e.c);
                    point(e.p);
                } else if constexpr (std::is_same_v<E, geom::CubicTo>) {
                    *at++ = 4;
                    point(e.c1);
                    point(e.c2);
                    point(e.p);
                } else {
                    *at++ = 0;
                }
            },
            el);
    }
    bytes.resize(static_cast<std::size_t>(at - bytes.data()));
    auto index = intern_blob(ex, std::move(bytes));
    if (!index) return;
    KiwiArray paths;
    paths.push_back(fig_object({{"windingRule", fig_enum(even_odd ? "ODD" : "NONZERO")},
                                {"commandsBlob", fig_uint(*index)},
                                {"styleID", fig_uint(0)}}));
    add_fig_field(fields, std::string(field), KiwiValue{std::move(paths)});
}

// Gives the outline of the layer's box or ellipse moved outwards by d, or inwards if d is
// negative, in the layer's own coordinates. A box of 100 by 40 with radius 8 and d = -4 becomes 92
// by 32 with radius 4, moved 4 right and down. With d = -20 no height is left and the result is
// empty.
std::optional<geom::Path> offset_box_outline(const Node& layer, double w, double h, bool ellipse, double d) {
    const double W = w + 2 * d, H = h + 2 * d;
    if (!(W > 0) || !(H > 0)) return std::nullopt;
    geom::Path p;
    if (ellipse) {
        p = geom::ellipse_arc_path(W, H, 0, 6.283185307179586, 0);
    } else {
        std::array<double, 4> radii{};
        for (std::size_t i = 0; i < 4; ++i) {
            const double r = layer.corners.radii[i];
            // A sharp corner stays sharp when the box grows, and a rounded one stops at 0 when it
            // shrinks.
            radii[i] = r > 0 ? std::max(0.0, r + d) : 0;
        }
        p = geom::rounded_rect_path(W, H, radii, layer.corners.smoothing);
    }
    // The path starts from its own corner, so moving it by -d on both axes centres it on the layer
    // again.
    auto shift = [d](geom::Point& q) {
        q.x -= d;
        q.y -= d;
    };
    for (auto& el : p.els)
        std::visit(
            [&](auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, geom::MoveTo> || std::is_same_v<E, geom::LineTo>) {
                    shift(e.p);
                } else if constexpr (std::is_same_v<E, geom::QuadTo>) {
                    shift(e.c);
                    shift(e.p);
                } else if constexpr (std::is_same_v<E, geom::CubicTo>) {
                    shift(e.c1);
                    shift(e.c2);
                    shift(e.p);
                }
            },
            el);
    return p;
}

// Decides in write_fig_layer between INSTANCE and FRAME, and so whether write_fig_instance runs.
// The main has to be in the document, be a component and have a GUID in this export.
bool fig_instance_qualifies(const FigExporter& ex, const Node& instance) {
    const auto* inst = std::get_if<model::Instance>(&instance.kind);
    if (inst == nullptr || !ex.guid_of(inst->component)) return false;
    const Node* main = ex.node(inst->component);
    return main != nullptr && std::holds_alternative<model::Component>(main->kind);
}

namespace {

void write_vector_data(FigExporter& ex, const Node& layer, const model::VectorNetwork& net, KiwiObject& f) {
    // The limit counts vertices, segments and the entries of all region loops together. Above it
    // the editable network is dropped, but the fill outline further down is still written.
    std::uint64_t total = net.vertices.size() + net.segments.size();
    for (const auto& r : net.regions)
        for (const auto& loop : r.loops)
            total += loop.size();
    if (total > kMaxFigNetworkItems) {
        add_export_note(ex, "vector networks too large for the format were written as outlines");
    } else {
        // An open path ends at vertices with one segment. The first and last of these by index
        // stand for the stroke's start and end: segments 0-1 and 1-2 give the degrees 1, 2, 1, so
        // vertex 0 can take the start cap and vertex 2 the end cap. A vertex index out of range
        // isn't counted.
        std::vector<std::uint32_t> degree(net.vertices.size(), 0);
        for (const auto& s : net.segments) {
            if (s.a < degree.size()) ++degree[s.a];
            if (s.b < degree.size()) ++degree[s.b];
        }
        std::optional<std::size_t> first_end, last_end;
        for (std::size_t i = 0; i < degree.size(); ++i)
            if (degree[i] == 1) {
                if (!first_end) first_end = i;
                last_end = i;
            }
        const model::StrokeProps& s = *layer.stroke;
        // Caps go on vertices if the two ends differ or a vertex has a cap of its own; otherwise
        // the layer's strokeCap is enough.
        bool per_vertex = s.cap_start != s.cap_end;
        for (const auto& v : net.vertices)
            if (v.cap) per_vertex = true;
        std::vector<KiwiObject> styles;
        FigVectorNetwork out;
        for (std::size_t i = 0; i < net.vertices.size(); ++i) {
            const auto& v = net.vertices[i];
            KiwiObject list;
            if (v.radius > 0) add_fig_field(list, "cornerRadius", fig_float(v.radius));
            if (v.mirror) {
                static constexpr std::array<std::string_view, 3> kMirror = {"NONE", "ANGLE",
                                                                            "ANGLE_AND_LENGTH"};
                list.push_back(
                    {"handleMirroring", fig_enum(kMirror[static_cast<std::size_t>(*v.mirror) % 3])});
            }
            // The vertex's own cap comes first. A lone open end is both first and last and takes
            // the start's cap. Further open ends between the two get no cap here.
            if (v.cap)
                add_fig_field(list, "strokeCap", fig_enum(cap_name(*v.cap)));
            else if (per_vertex && first_end == i)
                add_fig_field(list, "strokeCap", fig_enum(cap_name(s.cap_start)));
            else if (per_vertex && last_end == i)
                add_fig_field(list, "strokeCap", fig_enum(cap_name(s.cap_end)));
            if (v.join) add_fig_field(list, "strokeJoin", fig_enum(join_name(*v.join)));
            // Ids count from 1, as 0 means no style. Equal lists share an id: vertices with the
            // lists A, none, A, B get 1, 0, 1, 2, and the table written below has two entries with
            // the same numbers.
            std::uint32_t id = 0;
            if (!list.empty()) {
                for (std::size_t k = 0; k < styles.size() && id == 0; ++k)
                    if (styles[k] == list) id = static_cast<std::uint32_t>(k + 1);
                if (id == 0) {
                    styles.push_back(std::move(list));
                    id = static_cast<std::uint32_t>(styles.size());
                }
            }
            // Vertices keep their order, empty styles included, since segments and loops refer to
            // them by index.
            out.vertices.push_back({v.x, v.y, id});
        }
        for (const auto& seg : net.segments)
            out.segments.push_back({seg.ta.x, seg.ta.y, seg.tb.x, seg.tb.y, static_cast<std::uint32_t>(seg.a),
                                    static_cast<std::uint32_t>(seg.b), 0});
        for (const auto& r : net.regions) {
            FigRegion region;
            for (const auto& loop : r.loops) {
                std::vector<std::uint32_t> l;
                for (auto i : loop)
                    l.push_back(static_cast<std::uint32_t>(i));
                region.loops.push_back(std::move(l));
            }
            region.non_zero = r.winding == model::WindingRule::nonZero;
            out.regions.push_back(std::move(region));
        }
        const auto blob = encode_vector_network_blob(out);
        if (auto index = intern_blob(ex, std::string(blob.begin(), blob.end()))) {
            KiwiArray table;
            for (std::size_t k = 0; k < styles.size(); ++k) {
                KiwiObject entry = fig_fields({{"styleID", fig_uint(k + 1)}});
                for (auto& e : styles[k])
                    entry.push_back(std::move(e));
                table.push_back(fig_object(std::move(entry)));
            }
            f.push_back(
                {"vectorData", fig_object({{"vectorNetworkBlob", fig_uint(*index)},
                                           {"normalizedSize", fig_vector_value(layer.width, layer.height)},
                                           {"styleOverrideTable", KiwiValue{std::move(table)}}})});
        }
    }
    // Without filled areas there is no fill outline, as with the two-point network that
    // write_fig_layer passes in for a line.
    if (net.regions.empty()) return;
    const auto rule = net.regions.front().winding;
    for (const auto& r : net.regions)
        if (r.winding != rule)
            add_export_note(ex,
                            "vectors whose filled areas use different winding rules use the first one's in "
                            "their outline");
    // Vectors with the same network share one outline. Once the cache is full, further outlines
    // are still written but not kept.
    std::string key = vector_network_key(net);
    auto cached = ex.fill_outlines.find(key);
    if (cached != ex.fill_outlines.end()) {
        write_fig_geometry(ex, "fillGeometry", cached->second, rule == model::WindingRule::evenOdd, f);
        return;
    }
    geom::Path path = model::vector_network_fill_path(net);
    write_fig_geometry(ex, "fillGeometry", path, rule == model::WindingRule::evenOdd, f);
    if (ex.fill_outlines.size() < kMaxFigOutlineCache)
        ex.fill_outlines.emplace(std::move(key), std::move(path));
}

// The centred stroke outline, shared by vectors of the same network and stroke settings.
std::optional<geom::Path> cached_centred_stroke_outline(FigExporter& ex, const Node& layer) {
    const auto* vector = std::get_if<model::Vector>(&layer.kind);
    if (vector == nullptr) return centred_stroke_outline(layer);
    const model::StrokeProps& s = *layer.stroke;
    std::string key = vector_network_key(vector->network);
    // Adds a value's raw bytes to the key. Whatever the outline depends on has to be part of the
    // key, or two layers would share an outline that fits one of them.
    auto put = [&key](const auto& v) {
        char b[sizeof(v)];
        std::memcpy(b, &v, sizeof(v));
        key.append(b, sizeof(v));
    };
    put(s.weight);
    put(s.miter_limit);
    put(s.join);
    put(s.cap_start);
    if (auto it = ex.stroke_outlines.find(key); it != ex.stroke_outlines.end()) return it->second;
    std::optional<geom::Path> outline = centred_stroke_outline(layer);
    // An empty result is stored as well, so a stroke without an outline isn't worked out again.
    if (ex.stroke_outlines.size() < kMaxFigOutlineCache) ex.stroke_outlines.emplace(std::move(key), outline);
    return outline;
}

// Covers plain strokes: at least one visible paint, a finite weight above 0, and no separate side
// weights, dashes, width profile or brush. In the other cases the field is left out and the
// stroke's settings stand alone.
void write_stroke_geometry(FigExporter& ex, const Node& layer, KiwiObject& f) {
    bool visible = false;
    for (const auto& p : layer.strokes)
        if (p.visible) visible = true;
    const model::StrokeProps& s = *layer.stroke;
    if (!visible || s.sides || !s.dashes.empty() || (s.width_profile && !s.width_profile->points.empty()) ||
        s.brush)
        return;
    if (!(s.weight > 0) || !std::isfinite(s.weight) || !std::isfinite(layer.width) ||
        !std::isfinite(layer.height))
        return;
    const auto* ellipse = std::get_if<model::Ellipse>(&layer.kind);
    // The limit lies 1e-9 below a full turn, so that rounding doesn't make an arc of a whole
    // ellipse. Rings and partial arcs are handled like free shapes.
    const bool full_ellipse =
        ellipse != nullptr && ellipse->inner == 0 && std::abs(ellipse->sweep) >= 6.283185306179586;
    // Free shapes get an outline if the stroke is centred; one inside or outside the edge is left
    // out.
    if (!is_box_kind(layer) && !full_ellipse) {
        if (s.align != model::StrokeAlign::center) return;
        if (auto outline = cached_centred_stroke_outline(ex, layer))
            write_fig_geometry(ex, "strokeGeometry", *outline, false, f);
        return;
    }
    const double w = s.weight;
    // o is how far the stroke reaches out from the edge and i how far in. A weight of 4 gives 2
    // and 2 when centred, 0 and 4 inside, 4 and 0 outside.
    double o = w / 2, i = w / 2;
    if (s.align == model::StrokeAlign::inside) o = 0, i = w;
    if (s.align == model::StrokeAlign::outside) o = w, i = 0;
    auto outer = offset_box_outline(layer, layer.width, layer.height, full_ellipse, o);
    if (!outer) return;
    // Both outlines run the same way round, so it takes the even-odd rule below to leave the
    // middle open; the non-zero rule would fill it. If the stroke is too wide for an inner
    // outline, the outer one is filled whole, as for a box 10 wide with an inside stroke of 6.
    if (auto inner = offset_box_outline(layer, layer.width, layer.height, full_ellipse, -i))
        outer->els.insert(outer->els.end(), inner->els.begin(), inner->els.end());
    write_fig_geometry(ex, "strokeGeometry", *outer, true, f);
}

// Declares the properties that prop_assignments sets and write_prop_refs points to. A property
// without an id is left out, and slots are gathered into a single note at the end.
void write_prop_defs(FigExporter& ex, const model::Component& c, KiwiObject& f) {
    KiwiArray defs;
    bool slot = false;
    for (const auto& [key, def] : c.props) {
        std::string_view type;
        KiwiValue initial;
        if (const auto* b = std::get_if<model::PropBoolean>(&def)) {
            type = "BOOL";
            initial = fig_object({{"boolValue", fig_bool(b->default_)}});
        } else if (const auto* t = std::get_if<model::PropText>(&def)) {
            type = "TEXT";
            initial = fig_object({{"textValue", fig_object({{"characters", fig_str_value(t->default_)}})}});
        } else if (const auto* s = std::get_if<model::PropInstanceSwap>(&def)) {
            type = "INSTANCE_SWAP";
            if (!s->preferred.empty())
                add_export_note(ex, "preferred values of instance swap properties were left out");
            // The initial value of a swap is the GUID of its default component, so the definition
            // is left out when that component has none.
            auto g = ex.guid_of(s->default_);
            if (!g) continue;
            initial = fig_object({{"guidValue", fig_guid(1, *g)}});
        } else {
            if (std::holds_alternative<model::PropSlot>(def)) slot = true;
            continue;
        }
        auto it = ex.prop_defs.find({key, std::string(type)});
        if (it == ex.prop_defs.end()) continue;
        defs.push_back(fig_object({{"id", fig_guid(2, it->second)},
                                   {"name", fig_str_value(key)},
                                   {"initialValue", std::move(initial)},
                                   {"type", fig_enum(type)}}));
    }
    if (!defs.empty()) add_fig_field(f, "componentPropDefs", KiwiValue{std::move(defs)});
    if (!c.description.empty()) add_fig_field(f, "symbolDescription", fig_str_value(c.description));
    if (slot) add_export_note(ex, "slot properties were left out");
}

// The table is indexed by the kind's place in the variant, so each kind needs its entry at the
// same place. Groups and component sets are frames in the format, told apart by resizeToFit and
// isStateGroup. Instances are settled before the table, as one that doesn't qualify is a frame.
std::string_view type_name(const Node& layer, bool qualifies) {
    static constexpr std::array<std::string_view, 16> kTypes = {
        "CANVAS",   "FRAME", "FRAME",  "SECTION", "ROUNDED_RECTANGLE", "ELLIPSE", "REGULAR_POLYGON",
        "STAR",     "LINE",  "VECTOR", "TEXT",    "BOOLEAN_OPERATION", "SYMBOL",  "FRAME",
        "INSTANCE", "SLICE"};
    if (std::holds_alternative<model::Instance>(layer.kind)) return qualifies ? "INSTANCE" : "FRAME";
    return kTypes[layer.kind.index()];
}

}  // namespace

namespace {

// One entry of the plug-in data Pelto keeps for itself, with the layer's other entries.
void add_pelto_data(KiwiObject& f, std::string_view key, std::string value) {
    KiwiValue entry = fig_object(
        {{"pluginID", fig_str_value("pelto")}, {"value", fig_str_value(value)}, {"key", fig_str_value(key)}});
    // The field may be there already, so the entry joins its list instead of adding a second field
    // of the same name. It is moved away in this branch, which therefore has to return.
    for (auto& field : f)
        if (field.name == "pluginData")
            if (auto* list = std::get_if<KiwiArray>(&field.value.v)) {
                list->push_back(std::move(entry));
                return;
            }
    add_fig_field(f, "pluginData", KiwiValue{KiwiArray{std::move(entry)}});
}

}  // namespace

// Returns false for an instance that qualifies, whose layers are described by symbolData and
// derivedSymbolData, and true for other layers, including an instance written as a frame.
// as_override leaves out the type, property definitions, component set fields, instance data and
// the exposed mark, which have no place in a comparison of values.
bool write_fig_layer(FigExporter& ex, const Node& layer, const Node* parent, KiwiObject& f,
                     bool as_override) {
    const FigNoteLayer named(ex, layer);
    // Writes the outlined form of the layer in its place. That form must not have a one-sided
    // stroke itself, or the calls wouldn't end. The original stroke is added after the inner call,
    // so that it joins any pluginData written there.
    if (auto outlined = outline_one_sided_stroke(layer)) {
        add_export_note(
            ex,
            "strokes wider on one side of their path were written as filled outlines (the stroke itself is "
            "kept for Pelto)");
        const bool result = write_fig_layer(ex, outlined->first, parent, f, as_override);
        add_pelto_data(f, "stroke", std::move(outlined->second));
        return result;
    }
    const bool is_instance = std::holds_alternative<model::Instance>(layer.kind);
    const bool qualifies = is_instance && fig_instance_qualifies(ex, layer);
    if (is_instance && !qualifies && !as_override)
        add_export_note(ex, "instances of components that aren't in the file were written as frames");
    if (!as_override) add_fig_field(f, "type", fig_enum(type_name(layer, qualifies)));
    add_fig_field(f, "name", fig_str_value(layer.name));
    write_fig_layer_props(ex, layer, parent, f);
    // The file has no field for a nested instance that its main component shows on its instances.
    if (is_instance && layer.exposed && !as_override) add_pelto_data(f, "exposed", "true");
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, model::Group>) {
                add_fig_field(f, "resizeToFit", fig_bool(true));
            } else if constexpr (std::is_same_v<K, model::Section>) {
                add_fig_field(f, "sectionContentsHidden", fig_bool(k.contents_hidden));
            } else if constexpr (std::is_same_v<K, model::Ellipse>) {
                add_fig_field(f, "arcData",
                              fig_object({{"startingAngle", fig_float(k.start)},
                                          {"endingAngle", fig_float(k.start + k.sweep)},
                                          {"innerRadius", fig_float(k.inner)}}));
            } else if constexpr (std::is_same_v<K, model::Polygon>) {
                add_fig_field(f, "count", fig_uint(k.count));
            } else if constexpr (std::is_same_v<K, model::Star>) {
                add_fig_field(f, "count", fig_uint(k.count));
                add_fig_field(f, "starInnerScale", fig_float(k.inner_ratio));
            } else if constexpr (std::is_same_v<K, model::Vector>) {
                write_vector_data(ex, layer, k.network, f);
            } else if constexpr (std::is_same_v<K, model::Line>) {
                // Ends that differ are caps of the line's two points.
                if (layer.stroke->cap_start != layer.stroke->cap_end) {
                    // Two vertices and one segment make a small open network, so write_vector_data
                    // gives vertex 0 the start cap and vertex 1, at the layer's width, the end
                    // cap.
                    model::VectorNetwork net;
                    net.vertices = {model::Vertex{}, model::Vertex{}};
                    net.vertices[1].x = layer.width;
                    model::Segment seg;
                    seg.a = 0;
                    seg.b = 1;
                    net.segments = {seg};
                    write_vector_data(ex, layer, net, f);
                }
            } else if constexpr (std::is_same_v<K, model::Text>) {
                write_fig_text(ex, *k, layer.fills, f);
            } else if constexpr (std::is_same_v<K, model::BooleanOp>) {
                static constexpr std::array<std::string_view, 4> kOps = {"UNION", "SUBTRACT", "INTERSECT",
                                                                         "XOR"};
                add_fig_field(f, "booleanOperation", fig_enum(kOps[static_cast<std::size_t>(k.op) % 4]));
                for (model::NodeId child : layer.children)
                    if (const Node* c = ex.node(child); c != nullptr && c->bool_op)
                        add_export_note(ex,
                                        "boolean groups whose layers combine in different ways use the "
                                        "group's operation");
            } else if constexpr (std::is_same_v<K, model::Component>) {
                if (!as_override) write_prop_defs(ex, k, f);
            } else if constexpr (std::is_same_v<K, model::ComponentSet>) {
                if (!as_override) {
                    add_fig_field(f, "isStateGroup", fig_bool(true));
                    if (!k.description.empty())
                        add_fig_field(f, "symbolDescription", fig_str_value(k.description));
                }
            } else if constexpr (std::is_same_v<K, model::Instance>) {
                // Has to run before the outlines below are added, as it reads f as the instance's
                // own values and compares it with a list that holds no geometry.
                if (qualifies && !as_override) write_fig_instance(ex, layer, f);
            }
        },
        layer.kind);
    // Vectors are missing from this list because write_vector_data has already written their fill
    // outline, under the winding rule of their regions.
    if (kind_in<model::Frame, model::Section, model::Rectangle, model::Ellipse, model::Polygon, model::Star,
                model::Component, model::ComponentSet, model::Instance>(layer))
        if (auto path = model::node_shape_path(layer))
            write_fig_geometry(ex, "fillGeometry", *path, false, f);
    write_stroke_geometry(ex, layer, f);
    return !qualifies;
}

}  // namespace brendosta::format::fig
