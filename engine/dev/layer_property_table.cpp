/*
 * Turns one layer of a document into titled sections of label and value rows. Small builders make
 * one row or nothing, section functions gather them in display order, and three ways of asking
 * share them: the whole table, one section handed row by row to a visitor, and a single row by
 * title and label. The three must agree, so a change to a section's rows or conditions has to hold
 * on each path that shows it. Nothing here changes the document or keeps state; names of variables
 * and styles are looked up afresh and copied into the rows.
 */
#include "engine/dev/layer_property_table.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "engine/dev/inspect_rows.h"
#include "engine/interface_text.h"
#include "engine/values/code_numbers.h"
#include "engine/values/text_cutting.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "model/text_format.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::Node;

std::string d(double x) {
    return decimal_text(x);
}

// round(x · 100) as a plain whole number.
std::string whole_percent(double x) {
    // The finite check comes before the cast because converting NaN or infinity to an integer is
    // undefined. 0.256 gives "26%", NaN gives "0%".
    const double r = std::round(x * 100);
    return fmt::format("{}%", std::isfinite(r) ? static_cast<long long>(r) : 0LL);
}

// A row with neither swatch nor token; callers that have one fill it in afterwards.
InspectRow row(std::string_view label, std::string value) {
    return InspectRow{std::string(label), std::move(value), std::nullopt, std::nullopt};
}

// `token_key` is the key in the layer's variable bindings, not the label shown: the "Radius" row
// asks for "cornerRadius". Without a binding that resolves, the token stays empty.
InspectRow row(const model::Document& doc, const Node& n, std::string_view label, std::string value,
               std::string_view token_key) {
    InspectRow r = row(label, std::move(value));
    r.token = bound_variable_name(doc, n, token_key);
    return r;
}

// A reference may hold a style's id or its name. One that does not resolve gives none, just like a
// missing one, so the row goes without a style name.
std::optional<std::string> style_name(const model::Document& doc, const std::optional<std::string>& ref) {
    if (!ref) return std::nullopt;
    const model::Style* style = model::style_by_id_or_name(doc, *ref);
    return style ? std::optional<std::string>(style->name) : std::nullopt;
}

// Decides by kind alone: a layer of a kind not listed, such as text, gets no "Radius" row whatever
// its corner values are.
bool shows_radius(const model::NodeKind& k) {
    using namespace model;
    return is_kind<Frame>(k) || is_kind<Section>(k) || is_kind<Rectangle>(k) || is_kind<Polygon>(k) ||
           is_kind<Star>(k) || is_kind<Vector>(k) || is_kind<Component>(k) || is_kind<ComponentSet>(k) ||
           is_kind<Instance>(k);
}

// The nearest frame, section, component, component set or instance above the layer.
std::optional<model::NodeId> nearest_frame_ancestor(const model::Document& doc, model::NodeId id) {
    // Returns at the first match, so "nearest" rests on ancestor_ids running from the parent
    // upward. Ids the document cannot find are passed over.
    for (model::NodeId a : model::ancestor_ids(doc, id)) {
        const Node* n = doc.nodes.find(a);
        if (n != nullptr && model::is_frame_like_or_section(n->kind)) return a;
    }
    return std::nullopt;
}

// The layer's top left corner on the page against the nearest frame above it; none without bounds.
std::optional<geom::Point> frame_position(const model::Document& doc, const Node& n) {
    auto box = model::node_page_bounds(doc, n.id);
    if (!box) return std::nullopt;
    // The page origin stands in when there is no such ancestor or it has no bounds. A layer at x
    // 130 in a frame at x 100 gives 30; without the frame it gives 130.
    geom::Point reference{0, 0};
    if (auto frame = nearest_frame_ancestor(doc, n.id))
        if (auto fb = model::node_page_bounds(doc, *frame)) reference = {fb->x0, fb->y0};
    return geom::Point{box->x0 - reference.x, box->y0 - reference.y};
}

std::optional<InspectRow> rotation_row(const Node& n) {
    // The factor is 180/π with the sign turned, so a transform with a = 0 and b = 1 reads as -90°.
    // The step below moves -180 to 180, which leaves a range above -180 and up to 180.
    double angle = std::atan2(n.transform.b, n.transform.a) * -57.29577951308232;
    if (std::abs(angle) < 1e-9) angle = 0;
    if (angle <= -180) angle += 360;
    // Tiny angles left over from arithmetic get no row. NaN fails the comparison too and also
    // gives none.
    if (std::abs(angle) > 0.01) return row(interface_text("Rotation"), d(angle) + "°");
    return std::nullopt;
}

std::optional<InspectRow> opacity_row(const model::Document& doc, const Node& n) {
    // Values from 0.999 up count as opaque and get no row; 0.5 gives "50%".
    if (n.opacity < 0.999) return row(doc, n, interface_text("Opacity"), whole_percent(n.opacity), "opacity");
    return std::nullopt;
}

std::optional<InspectRow> blend_row(const Node& n) {
    // The two default-like modes get no row. The label is picked by the enum's number, so
    // kBlendModeLabels has to keep the enum's order.
    if (n.blend != model::BlendMode::passThrough && n.blend != model::BlendMode::normal)
        return row(interface_text("Blend"),
                   std::string(model::kBlendModeLabels[static_cast<std::size_t>(n.blend)]));
    return std::nullopt;
}

std::optional<InspectRow> radius_row(const model::Document& doc, const Node& n) {
    if (!shows_radius(n.kind)) return std::nullopt;
    const auto& r = n.corners.radii;
    // The comparison is exact: even a slight difference lists all four values. Radii 8 8 0 0 are
    // written out in full, four times 8 gives a single 8, and four zeros give no row.
    const bool equal = r[0] == r[1] && r[1] == r[2] && r[2] == r[3];
    if (!equal)
        return row(doc, n, interface_text("Radius"),
                   fmt::format("{} {} {} {}", d(r[0]), d(r[1]), d(r[2]), d(r[3])), "cornerRadius");
    if (r[0] > 0) return row(doc, n, interface_text("Radius"), d(r[0]), "cornerRadius");
    return std::nullopt;
}

// Width and height are there in any case, so this section is never empty; the other rows depend on
// the layer.
std::vector<InspectRow> layout_rows(const model::Document& doc, const Node& n, bool position) {
    std::vector<InspectRow> rows;
    rows.reserve(4);
    rows.push_back(row(doc, n, interface_text("Width"), d(n.width), "width"));
    rows.push_back(row(doc, n, interface_text("Height"), d(n.height), "height"));
    // With `position` false the page bounds are not even computed. "Top" and "Left" come or go
    // together, as both need the layer's bounds.
    if (auto at = position ? frame_position(doc, n) : std::nullopt) {
        rows.push_back(row(interface_text("Top"), d(at->y)));
        rows.push_back(row(interface_text("Left"), d(at->x)));
    }
    if (auto r = rotation_row(n)) rows.push_back(std::move(*r));
    if (auto r = opacity_row(doc, n)) rows.push_back(std::move(*r));
    if (auto r = blend_row(n)) rows.push_back(std::move(*r));
    if (auto r = radius_row(doc, n)) rows.push_back(std::move(*r));
    return rows;
}

// The row of this label in "Layout", built alone.
std::optional<InspectRow> layout_row(const model::Document& doc, const Node& n, std::string_view label) {
    // Mirrors layout_rows one label at a time with the same row builders, so that asking for
    // "Opacity" computes no page bounds. A row added to layout_rows needs a branch here as well,
    // or layer_property_row will not find it.
    if (label == "Width") return row(doc, n, interface_text("Width"), d(n.width), "width");
    if (label == "Height") return row(doc, n, interface_text("Height"), d(n.height), "height");
    if (label == "Top" || label == "Left") {
        auto at = frame_position(doc, n);
        if (!at) return std::nullopt;
        return label == "Top" ? row(interface_text("Top"), d(at->y)) : row(interface_text("Left"), d(at->x));
    }
    if (label == "Rotation") return rotation_row(n);
    if (label == "Opacity") return opacity_row(doc, n);
    if (label == "Blend") return blend_row(n);
    if (label == "Radius") return radius_row(doc, n);
    return std::nullopt;
}

std::string padding_text(const std::array<double, 4>& p) {
    // Shortens as the CSS shorthand does: four equal values give one, equal opposite pairs give
    // two, anything else all four. {8, 16, 8, 16} gives "8 16", while {8, 16, 8, 4} stays "8 16 8
    // 4".
    if (p[0] == p[1] && p[1] == p[2] && p[2] == p[3]) return d(p[0]);
    if (p[0] == p[2] && p[1] == p[3]) return fmt::format("{} {}", d(p[0]), d(p[1]));
    return fmt::format("{} {} {} {}", d(p[0]), d(p[1]), d(p[2]), d(p[3]));
}

std::vector<InspectRow> auto_layout_rows(const model::Document& doc, const Node& n,
                                         const model::AutoLayout& l) {
    using model::LayoutMode;
    using model::MainAlign;
    std::vector<InspectRow> rows;
    const bool vertical = l.mode == LayoutMode::vertical;
    // The grid is tested first, so wrapping is mentioned only for the two line directions.
    std::string_view direction =
        l.mode == LayoutMode::grid ? interface_text("Grid")
        : vertical                 ? (l.wrap ? interface_text("Vertical, wrap") : interface_text("Vertical"))
                   : (l.wrap ? interface_text("Horizontal, wrap") : interface_text("Horizontal"));
    rows.push_back(row(interface_text("Direction"), std::string(direction)));
    if (l.mode == LayoutMode::grid) {
        rows.push_back(row(interface_text("Grid"), fmt::format("{} × {}", l.grid_columns, l.grid_rows)));
        // Both gaps share one row, the main one first, and the row names no variable.
        rows.push_back(row(interface_text("Gap"), fmt::format("{} {}", d(l.gap), d(l.cross_gap))));
    } else {
        std::string gap;
        // When the alignment hands out the free space, the stored gap number is not what spaces
        // the children, so words replace it.
        switch (l.main_align) {
            case MainAlign::spaceBetween:
                gap = interface_text("Auto (space between)");
                break;
            case MainAlign::spaceAround:
                gap = interface_text("Auto (space around)");
                break;
            case MainAlign::spaceEvenly:
                gap = interface_text("Auto (space evenly)");
                break;
            default:
                gap = d(l.gap);
        }
        rows.push_back(row(doc, n, interface_text("Gap"), std::move(gap), "gap"));
        // Only wrapping makes several lines and so a gap between them. The lines of a vertical
        // layout are columns, hence "Column gap" there and "Row gap" otherwise.
        if (l.wrap) {
            const std::string_view label =
                vertical ? interface_text("Column gap") : interface_text("Row gap");
            if (l.content_align == model::ContentAlign::spaceBetween)
                rows.push_back(row(label, std::string(interface_text("Auto (space between)"))));
            else
                rows.push_back(row(doc, n, label, d(l.cross_gap), "crossGap"));
        }
    }
    InspectRow padding = row(interface_text("Padding"), padding_text(l.padding));
    // One row shows all four sides but holds one token, so the first key that resolves to a
    // variable wins. A layer with only "paddingVertical" bound still shows that name.
    for (std::string_view key : {"padding", "paddingHorizontal", "paddingVertical"}) {
        if (auto name = bound_variable_name(doc, n, key)) {
            padding.token = std::move(name);
            break;
        }
    }
    rows.push_back(std::move(padding));
    // Both arrays are indexed by enum values below, so the words must stay in the order of
    // MainAlign and CrossAlign. A value added to either enum needs its word here, or the index
    // runs past the end.
    static constexpr std::array<std::string_view, 6> kMain = {
        interface_text("start"),         interface_text("center"),       interface_text("end"),
        interface_text("space between"), interface_text("space around"), interface_text("space evenly")};
    static constexpr std::array<std::string_view, 4> kCross = {
        interface_text("start"), interface_text("center"), interface_text("end"), interface_text("baseline")};
    rows.push_back(
        row(interface_text("Align"), fmt::format("{}, {}", kMain[static_cast<std::size_t>(l.main_align)],
                                                 kCross[static_cast<std::size_t>(l.cross_align)])));
    return rows;
}

std::vector<InspectRow> typography_rows(const model::Document& doc, const Node& n, const model::TextData& t) {
    const model::TextStyle& s = t.style;
    std::vector<InspectRow> rows;
    InspectRow font = row(interface_text("Font"), s.font_family);
    // The text style covers the whole section, so its name goes on the first row. The size row can
    // name a variable of its own besides.
    font.token = style_name(doc, n.styles->text);
    rows.push_back(std::move(font));
    rows.push_back(row(interface_text("Style"), s.font_style));
    rows.push_back(row(doc, n, interface_text("Size"), d(s.font_size), "fontSize"));
    rows.push_back(row(interface_text("Line height"), model::format_line_height(s.line_height)));
    rows.push_back(row(interface_text("Letter spacing"), model::format_letter_spacing(s.letter_spacing)));
    // Zero spacing adds no row; the same goes for the list spacing further down.
    if (t.paragraph_spacing > 0)
        rows.push_back(row(interface_text("Paragraph spacing"), d(t.paragraph_spacing)));
    if (t.leading_trim != model::LeadingTrim::none)
        rows.push_back(
            row(interface_text("Vertical trim"), std::string(interface_text("cap height to baseline"))));
    // The model's names of the alignments, as the interface shows them.
    static constexpr std::array<std::string_view, 4> kTextAlign = {
        interface_text("left"), interface_text("center"), interface_text("right"),
        interface_text("justified")};
    // Stops the build when the count differs from the model's list. The order is not checked and
    // has to be kept by hand, since align_h indexes the array.
    static_assert(kTextAlign.size() == model::kTextAlignHNames.size());
    rows.push_back(
        row(interface_text("Align"), std::string(kTextAlign[static_cast<std::size_t>(t.align_h)])));
    if (s.decoration != model::TextDecoration::none) {
        std::string value(s.decoration == model::TextDecoration::underline ? interface_text("underline")
                                                                           : interface_text("strikethrough"));
        // Only dotted and wavy are spelled out; another look, or none set, leaves the bare word. A
        // wavy underline gives "underline, wavy".
        if (s.decoration_look && s.decoration_look->style == model::DecorationStyle::dotted)
            value += fmt::format(", {}", interface_text("dotted"));
        if (s.decoration_look && s.decoration_look->style == model::DecorationStyle::wavy)
            value += fmt::format(", {}", interface_text("wavy"));
        rows.push_back(row(interface_text("Decoration"), std::move(value)));
    }
    if (t.list_spacing > 0) rows.push_back(row(interface_text("List spacing"), d(t.list_spacing)));
    // The text itself is shown only when a variable drives it, cut to 80 characters to keep the
    // row short.
    if (auto name = bound_variable_name(doc, n, "characters")) {
        InspectRow content = row(interface_text("Content"), take_chars(t.characters, 80));
        content.token = std::move(name);
        rows.push_back(std::move(content));
    }
    return rows;
}

void visit_paint_rows(const model::Document& doc, const Node& n, bool fills, ColorFormat format,
                      RowVisitor visit) {
    const std::vector<model::Paint>& paints = fills ? n.fills : n.strokes;
    for (std::size_t i = 0; i < paints.size(); ++i) {
        if (!paints[i].visible) continue;
        InspectRow r = paint_row(paints[i], format);
        // The variable is looked up by the paint's place in the full list, hidden paints included:
        // when the first fill is hidden, the first row shown asks for index 1. Counting only
        // visible paints would name the wrong variable.
        if (auto ref = paint_color_variable(n, fills, i))
            if (const model::Variable* v = model::variable_by_id_or_name(doc.variables, *ref))
                r.token = v->name;
        visit(std::move(r));
    }
}

// The paint rows with the style of the list named on the first.
void visit_styled_paint_rows(const model::Document& doc, const Node& n, bool fills, ColorFormat format,
                             RowVisitor visit) {
    bool first = true;
    // The style stands for the whole list, so its name goes on the first visible paint and
    // replaces a variable's name there. Without a style the variable's name stays, and later rows
    // keep their own.
    visit_paint_rows(doc, n, fills, format, [&](InspectRow&& r) {
        if (first)
            if (auto name = style_name(doc, fills ? n.styles->fill : n.styles->stroke))
                r.token = std::move(name);
        first = false;
        visit(std::move(r));
    });
}

std::vector<InspectRow> styled_paint_rows(const model::Document& doc, const Node& n, bool fills,
                                          ColorFormat format) {
    std::vector<InspectRow> rows;
    // The visitor only borrows this lambda, which is enough because the rows are handed out before
    // the call returns.
    visit_styled_paint_rows(doc, n, fills, format, [&rows](InspectRow&& r) { rows.push_back(std::move(r)); });
    return rows;
}

InspectRow stroke_weight_row(const model::Document& doc, const Node& n) {
    // Reads the stroke properties without a test; callers here come only once the layer has a
    // visible stroke paint. A weight of 2 aligned inside gives "2 inside".
    const model::StrokeProps& st = *n.stroke;
    static constexpr std::array<std::string_view, 3> kAlign = {
        interface_text("inside"), interface_text("center"), interface_text("outside")};
    static_assert(kAlign.size() == model::kStrokeAlignNames.size());
    return row(doc, n, interface_text("Weight"),
               fmt::format("{} {}", d(st.weight), kAlign[static_cast<std::size_t>(st.align)]),
               "strokeWeight");
}

// Tells whether visit_paint_rows would hand out at least one row, without building any. Both must
// judge visibility alike, or a "Weight" row could appear without paints.
bool has_visible_paint(const std::vector<model::Paint>& paints) {
    return std::any_of(paints.begin(), paints.end(), [](const model::Paint& p) { return p.visible; });
}

std::vector<InspectRow> effect_section_rows(const model::Document& doc, const Node& n, ColorFormat format) {
    std::vector<InspectRow> effects;
    for (EffectRow& e : effect_rows(n.effects, format)) {
        InspectRow r = row(std::move(e.label), std::move(e.value));
        // An effect with several colours shows just the first as its swatch; one without colours
        // shows none.
        if (!e.colors.empty()) r.color = model::color_to_hex(e.colors.front());
        effects.push_back(std::move(r));
    }
    // The effect style covers the whole list, so only the first row names it; the test keeps
    // front() off an empty list.
    if (!effects.empty()) effects.front().token = style_name(doc, n.styles->effect);
    return effects;
}

model::Color clamped_alpha(model::Color c, double factor) {
    const double a = static_cast<double>(c.a) * factor;
    // NaN is caught first because std::clamp would pass it on. Alpha 0.5 with factor 0.5 gives
    // 0.25; with factor 3 the product 1.5 is held at 1.
    c.a = std::isnan(a) ? 0.0f : static_cast<float>(std::clamp(a, 0.0, 1.0));
    return c;
}

}  // namespace

const model::Variable* bound_variable_for(const model::Document& doc, const Node& layer,
                                          std::string_view key) {
    static constexpr std::array<std::string_view, 4> kFill = {"fill", "fills", "fills/0", "fills/0/color"};
    static constexpr std::array<std::string_view, 2> kStroke = {"stroke", "strokes/0/color"};
    // By default a view of the one key given. It points at the parameter and so holds only within
    // this call.
    std::span<const std::string_view> keys(&key, 1);
    if (key == "fill")
        keys = kFill;
    else if (key == "stroke")
        keys = kStroke;
    if (layer.bound->empty()) return nullptr;
    // A key that is present ends the search even if its variable cannot be found: the result is
    // then null and the later aliases are not tried.
    for (std::string_view k : keys) {
        auto it = layer.bound->find(std::string(k));
        if (it == layer.bound->end()) continue;
        return model::variable_by_id_or_name(doc.variables, it->second);
    }
    return nullptr;
}

std::optional<std::string> bound_variable_name(const model::Document& doc, const Node& layer,
                                               std::string_view key) {
    const model::Variable* v = bound_variable_for(doc, layer, key);
    // Copies the name, so the result does not depend on the variable staying in the document.
    return v ? std::optional<std::string>(v->name) : std::nullopt;
}

std::vector<InspectRow> paint_rows(const model::Document& doc, const Node& n, bool fills,
                                   ColorFormat format) {
    std::vector<InspectRow> rows;
    // Unlike the "Fills" and "Strokes" sections, these rows name variables only; the style of the
    // list is left out.
    visit_paint_rows(doc, n, fills, format, [&rows](InspectRow&& r) { rows.push_back(std::move(r)); });
    return rows;
}

InspectRow paint_row(const model::Paint& paint, ColorFormat format) {
    InspectRow out;
    if (const auto* solid = model::paint_if<model::SolidPaint>(&paint.kind)) {
        // The colour's own alpha and the paint's opacity multiply into the one alpha that both the
        // value and the swatch show.
        const model::Color c = clamped_alpha(solid->color, paint.opacity);
        out.label = interface_text("Solid");
        out.value = format_color(format, c);
        out.color = model::color_to_hex(c);
    } else if (const auto* g = model::paint_if<model::Gradient>(&paint.kind)) {
        // Indexed by the gradient's kind, so the words must keep the order of that enum.
        static constexpr std::array<std::string_view, 4> kKinds = {
            interface_text("Linear"), interface_text("Radial"), interface_text("Angular"),
            interface_text("Diamond")};
        out.label = std::string(kKinds[static_cast<std::size_t>(g->kind)]);
        for (const model::ColorStop& stop : g->stops) {
            // An empty value marks the first stop, which needs no separator.
            if (!out.value.empty()) out.value += ", ";
            out.value += gradient_stop_text(stop, format);
        }
        if (!g->stops.empty()) out.color = model::color_to_hex(g->stops.front().color);
    } else {
        out.label = model::paint_is<model::ImagePaint>(paint.kind) ? interface_text("Image")
                                                                   : interface_text("Pattern");
        // Images and patterns have no single colour to write, so the value is the opacity, 0.25
        // giving "25%", and there is no swatch.
        out.value = whole_percent(paint.opacity);
    }
    return out;
}

std::vector<InspectSection> layer_property_rows(const model::Document& doc, model::NodeId id,
                                                ColorFormat format) {
    // Empty titles stand for the whole table and the next overload adds the position, so all three
    // forms share the last one's body.
    return layer_property_rows(doc, id, format, {});
}

std::vector<InspectSection> layer_property_rows(const model::Document& doc, model::NodeId id,
                                                ColorFormat format,
                                                std::span<const std::string_view> titles) {
    return layer_property_rows(doc, id, format, titles, true);
}

std::vector<InspectSection> layer_property_rows(const model::Document& doc, model::NodeId id,
                                                ColorFormat format, std::span<const std::string_view> titles,
                                                bool position) {
    std::vector<InspectSection> out;
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return out;
    auto wanted = [titles](std::string_view title) {
        return titles.empty() || std::find(titles.begin(), titles.end(), title) != titles.end();
    };
    // Sections without rows are dropped here, so the calls below need not check for them.
    auto add = [&out](std::string_view title, std::vector<InspectRow> rows) {
        if (!rows.empty()) out.push_back(InspectSection{std::string(title), std::move(rows)});
    };
    if (wanted("Layout")) add("Layout", layout_rows(doc, *n, position));
    if (n->layout && wanted("Auto layout")) add("Auto layout", auto_layout_rows(doc, *n, *n->layout));
    if (const auto* text = std::get_if<model::Text>(&n->kind); text && wanted("Typography"))
        add("Typography", typography_rows(doc, *n, **text));
    if (wanted("Fills")) add(interface_text("Fills"), styled_paint_rows(doc, *n, true, format));
    if (wanted("Strokes")) {
        std::vector<InspectRow> strokes = styled_paint_rows(doc, *n, false, format);
        // The weight counts only together with paints: added to an empty list, it would bring up a
        // section for a stroke that does not show.
        if (!strokes.empty()) strokes.push_back(stroke_weight_row(doc, *n));
        add("Strokes", std::move(strokes));
    }
    if (!wanted("Effects")) return out;
    std::vector<InspectRow> effects = effect_section_rows(doc, *n, format);
    add("Effects", std::move(effects));
    return out;
}

void visit_layer_property_section(const model::Document& doc, const model::Node& layer,
                                  std::string_view title, ColorFormat format, RowVisitor visit) {
    auto each = [&visit](std::vector<InspectRow> rows) {
        for (InspectRow& r : rows)
            visit(std::move(r));
    };
    // Titles are compared as literal text and must match those in layer_property_rows. An unknown
    // title hands over nothing.
    if (title == "Layout") {
        each(layout_rows(doc, layer, true));
    } else if (title == "Auto layout") {
        if (layer.layout) each(auto_layout_rows(doc, layer, *layer.layout));
    } else if (title == "Typography") {
        if (const auto* text = std::get_if<model::Text>(&layer.kind))
            each(typography_rows(doc, layer, **text));
    } else if (title == "Fills" || title == "Strokes") {
        const bool fills = title == "Fills";
        visit_styled_paint_rows(doc, layer, fills, format, visit);
        // The paint rows have already been handed on, so there is no list to test for emptiness;
        // the paints are asked instead. The weight comes last, as in the table.
        if (!fills && has_visible_paint(layer.strokes)) visit(stroke_weight_row(doc, layer));
    } else if (title == "Effects") {
        each(effect_section_rows(doc, layer, format));
    }
}

std::optional<InspectRow> layer_property_row(const model::Document& doc, const model::Node& layer,
                                             std::string_view title, std::string_view label,
                                             ColorFormat format) {
    // "Layout" and the stroke weight can be built as single rows. Other titles build their section
    // and pick from it.
    if (title == "Layout") return layout_row(doc, layer, label);
    if (title == "Strokes" && label == "Weight") {
        if (!has_visible_paint(layer.strokes)) return std::nullopt;
        return stroke_weight_row(doc, layer);
    }
    std::optional<InspectRow> out;
    visit_layer_property_section(doc, layer, title, format, [&out, label](InspectRow&& r) {
        // Several rows can share a label, such as two solid fills. The first counts and later ones
        // are ignored, since the visitor cannot stop the walk.
        if (!out && r.label == label) out = std::move(r);
    });
    return out;
}

}  // namespace brendosta::engine
