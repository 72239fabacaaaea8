/*
 * Writes a layer's size, layout, look and typography as CSS declarations. css_layout_code appends
 * them to one string in a fixed order, with helpers for padding, grid tracks, gradients, strokes
 * and text. Values that a variable may drive pass through css_value_with_variable, which wraps
 * them in var() and records the variable in a list owned by the caller. css_root_block turns that
 * list into a :root rule, so it belongs after the layers that fill it. With for_page set, some
 * declarations are added or changed so that a browser lays the box out as designed.
 */
#include "engine/dev/layer_css.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/dev/code_names.h"
#include "engine/dev/component_code.h"
#include "engine/dev/layer_property_table.h"
#include "engine/values/code_numbers.h"
#include "engine/values/item_steps.h"
#include "layout/grid_placement.h"
#include "layout/primitives.h"
#include "model/text_format.h"

namespace brendosta::engine {

namespace {

using Keys = std::initializer_list<std::string_view>;

// Indexed by the value of model::BlendMode, so the order must follow that enum. The blank entries
// have no CSS name; the lookup is skipped for passThrough and normal.
constexpr std::array<std::string_view, 19> kBlendCss = {
    "",           "",           "darken",     "multiply",     "plus-darker",
    "color-burn", "lighten",    "screen",     "plus-lighter", "color-dodge",
    "overlay",    "soft-light", "hard-light", "difference",   "exclusion",
    "hue",        "saturation", "color",      "luminosity",
};

std::string px(double v) {
    return number_text(v) + "px";
}

// The test for NaN comes first because std::clamp would hand a NaN back unchanged.
float clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

// Folds a paint's opacity into the colour's alpha, since a CSS colour has no separate opacity:
// alpha 0.5 at opacity 0.5 becomes 0.25.
model::Color with_opacity(model::Color c, float opacity) {
    c.a = clamp01(c.a * opacity);
    return c;
}

// Lets callers write the keys as a braced list. The span points into that list, which lives until
// the call has returned, so the keys must not be kept beyond it.
std::string with_var(const model::Document& doc, const model::Node& layer, Keys keys, std::string literal,
                     CssCustomProperties& props) {
    return css_value_with_variable(doc, layer, std::span<const std::string_view>(keys.begin(), keys.size()),
                                   std::move(literal), props);
}

bool has_auto_layout(const model::Node& n) {
    return n.layout.has_value();
}

double degrees(double rad) {
    return rad * 180.0 / std::numbers::pi;
}

// Converts the gradient's handles, given as fractions of the box, into CSS terms; `w` and `h` are
// the box in px. The stops are sorted first and shared by the three forms.
std::string gradient_css(const model::Gradient& g, double w, double h) {
    std::string stops;
    for (const model::ColorStop& s : model::sorted_gradient_stops(g)) {
        if (!stops.empty()) stops += ", ";
        stops += css_gradient_stop(s);
    }
    // Scaling to px before taking the angle matters when the box is not square. From 0,0 to 1,1 in
    // a box of 200 by 100 the direction is 200,100, which gives about 116.57 degrees and not 135.
    const double dx = (g.to.x - g.from.x) * w, dy = (g.to.y - g.from.y) * h;
    // Handles that coincide have no direction; 180 degrees, from top to bottom, is also the CSS
    // default of a linear gradient.
    double angle = 180;
    if (dx != 0 || dy != 0) {
        // CSS counts from upwards and clockwise while y grows downwards, hence the swapped
        // arguments and the minus sign. Rightwards (100, 0) gives 90, downwards (0, 100) gives
        // 180, and leftwards gives -90, which becomes 270.
        angle = std::fmod(degrees(std::atan2(dx, -dy)), 360.0);
        if (angle < 0) angle += 360;
    }
    const std::string at = "at " + number_text(g.from.x * 100) + "% " + number_text(g.from.y * 100) + "%";
    switch (g.kind) {
        case model::GradientKind::linear:
            return "linear-gradient(" + number_text(angle) + "deg, " + stops + ")";
        case model::GradientKind::angular:
            return "conic-gradient(from " + number_text(angle) + "deg " + at + ", " + stops + ")";
        default: {
            // The `width` handle gives the horizontal radius and the `to` handle the vertical one.
            // A CSS ellipse has upright axes, so just the lengths of the handles count here, not
            // their direction.
            const double wx = (g.width.x - g.from.x) * w, wy = (g.width.y - g.from.y) * h;
            return "radial-gradient(" + css_percent_of(std::hypot(wx, wy), w) + " " +
                   css_percent_of(std::hypot(dx, dy), h) + " " + at + ", " + stops + ")";
        }
    }
}

// A dashed stroke as dashes; dots where every dash is shorter than the weight and round caps make each
// a dot.
std::string_view border_style(const model::StrokeProps& s) {
    // Without a single finite dash above 0 there is nothing to draw as a pattern, so an empty list
    // and a list of zeros are both solid.
    if (std::none_of(s.dashes.begin(), s.dashes.end(), [](double d) { return std::isfinite(d) && d > 0; }))
        return "solid";
    bool short_dashes = true;
    // Dashes stand at the even places and gaps at the odd ones, hence the step of two. At weight 4
    // with a round cap, {1, 6} is dotted and {8, 4} is dashed. The negated test makes a NaN count
    // as not short.
    for (std::size_t i = 0; i < s.dashes.size(); i += 2)
        if (!(s.dashes[i] < s.weight)) short_dashes = false;
    const bool round = s.cap_start == model::StrokeCap::round || s.cap_end == model::StrokeCap::round;
    return short_dashes && round ? "dotted" : "dashed";
}

// None for a value that is neither pixels nor percent; the callers then write no declaration and
// leave CSS its default.
std::optional<std::string> length_text(const model::LineHeight& v) {
    if (const auto* p = std::get_if<model::LineHeightPixels>(&v)) return px(p->value);
    if (const auto* p = std::get_if<model::LineHeightPercent>(&v)) return number_text(p->value) + "%";
    return std::nullopt;
}

// Writes the text's style, leaving out most values that equal the CSS default. Family, size, line
// height in px and letter spacing in px can be bound to variables; the percent forms are written
// as literals.
void typography(std::string& out, const model::Document& doc, const model::Node& layer,
                const model::TextData& t, CssCustomProperties& props) {
    const model::TextStyle& s = t.style;
    std::string family = s.font_family;
    // The family is put between double quotes below, so a double quote inside the name would end
    // the string early.
    std::replace(family.begin(), family.end(), '"', '\'');
    append_css_declaration(out, "font-family",
                           with_var(doc, layer, {"fontFamily"}, "\"" + family + "\"", props));
    append_css_declaration(out, "font-size", with_var(doc, layer, {"fontSize"}, px(s.font_size), props));
    append_css_declaration(out, "font-weight", std::to_string(model::text_style_weight(s)));
    if (model::style_is_italic(s)) append_css_declaration(out, "font-style", "italic");
    if (const auto* p = std::get_if<model::LineHeightPixels>(&s.line_height))
        append_css_declaration(out, "line-height", with_var(doc, layer, {"lineHeight"}, px(p->value), props));
    else if (const auto* q = std::get_if<model::LineHeightPercent>(&s.line_height))
        append_css_declaration(out, "line-height", number_text(q->value) + "%");
    if (const auto* p = std::get_if<model::LetterSpacingPixels>(&s.letter_spacing)) {
        if (p->value != 0)
            append_css_declaration(out, "letter-spacing",
                                   with_var(doc, layer, {"letterSpacing"}, px(p->value), props));
    } else if (const auto* q = std::get_if<model::LetterSpacingPercent>(&s.letter_spacing)) {
        // Percent spacing is relative to the font size, which CSS writes in em: 5 percent becomes
        // "0.05em".
        if (q->value != 0) append_css_declaration(out, "letter-spacing", number_text(q->value / 100) + "em");
    }
    switch (t.align_h) {
        case model::TextAlignH::center:
            append_css_declaration(out, "text-align", "center");
            break;
        case model::TextAlignH::right:
            append_css_declaration(out, "text-align", "right");
            break;
        case model::TextAlignH::justified:
            append_css_declaration(out, "text-align", "justify");
            break;
        default:
            break;
    }
    switch (s.text_case) {
        case model::TextCase::upper:
            append_css_declaration(out, "text-transform", "uppercase");
            break;
        case model::TextCase::lower:
            append_css_declaration(out, "text-transform", "lowercase");
            break;
        case model::TextCase::title:
            append_css_declaration(out, "text-transform", "capitalize");
            break;
        case model::TextCase::smallCaps:
            // Small capitals are a font variant in CSS; text-transform has no value for them.
            append_css_declaration(out, "font-variant", "small-caps");
            break;
        default:
            break;
    }
    if (s.decoration != model::TextDecoration::none) {
        const bool underline = s.decoration == model::TextDecoration::underline;
        // The text-decoration shorthand resets style, thickness and colour, so it must come before
        // the declarations that set these.
        append_css_declaration(out, "text-decoration", underline ? "underline" : "line-through");
        const auto& look = s.decoration_look;
        if (look) {
            if (look->style == model::DecorationStyle::dotted)
                append_css_declaration(out, "text-decoration-style", "dotted");
            else if (look->style == model::DecorationStyle::wavy)
                append_css_declaration(out, "text-decoration-style", "wavy");
            if (auto v = length_text(look->thickness))
                append_css_declaration(out, "text-decoration-thickness", *v);
            if (look->color)
                append_css_declaration(out, "text-decoration-color", model::color_to_css(*look->color));
        }
        // Offset and ink skipping concern underlines, so a line-through gets neither. CSS skips
        // ink by default, and the design does so only when its look says so; "none" is therefore
        // written when there is no look at all.
        if (underline) {
            if (look)
                if (auto v = length_text(look->offset))
                    append_css_declaration(out, "text-underline-offset", *v);
            if (!look || !look->skip_ink) append_css_declaration(out, "text-decoration-skip-ink", "none");
        }
    }
    if (t.leading_trim == model::LeadingTrim::capHeight)
        append_css_declaration(out, "text-box", "trim-both cap alphabetic");
}

}  // namespace

// Tells an arc or a ring from a full disc. css_layout_code uses it to decide whether the 50%
// radius would describe the shape.
bool is_ellipse_arc(const model::Node& layer) {
    const auto* e = std::get_if<model::Ellipse>(&layer.kind);
    if (!e) return false;
    // No sweep at all stays the disc it has always been written as.
    const double sweep = std::isfinite(e->sweep) ? std::abs(e->sweep) : 0;
    // The margins absorb rounding at both ends: a sweep within 1e-6 of a full turn is still a
    // disc. A half turn is a part, and a full turn is reported only when it has a hole.
    const bool part = sweep > 1e-9 && sweep < 2 * std::numbers::pi - 1e-6;
    return part || (std::isfinite(e->inner) && e->inner > 0);
}

// Returns the literal, or a var() around it when one of the keys is bound. The first bound key
// wins, so callers list the most specific key first, such as "topLeftRadius" before
// "cornerRadius".
std::string css_value_with_variable(const model::Document& doc, const model::Node& layer,
                                    std::span<const std::string_view> keys, std::string literal,
                                    CssCustomProperties& properties) {
    if (layer.bound->empty()) return literal;
    for (std::string_view key : keys) {
        const model::Variable* v = bound_variable_for(doc, layer, key);
        if (!v) continue;
        std::string name = css_variable_reference(*v);
        // A variable is recorded once, with the literal of its first use. A later use with another
        // literal adds no second entry but still carries its own literal as the fallback.
        if (std::none_of(properties.begin(), properties.end(), [&](const auto& p) { return p.name == name; }))
            properties.push_back({name, literal});
        return "var(" + name + ", " + literal + ")";
    }
    return literal;
}

// The corners run clockwise from the top left, which is the order of `radii` and of the CSS
// border-radius shorthand alike. A corner's own variable goes before the common one.
std::array<std::string, 4> corner_radius_css(const std::array<double, 4>& radii, const model::Document& doc,
                                             const model::Node& layer, CssCustomProperties& properties) {
    static constexpr std::array<std::string_view, 4> kCornerKeys = {"topLeftRadius", "topRightRadius",
                                                                    "bottomRightRadius", "bottomLeftRadius"};
    std::array<std::string, 4> out;
    for (std::size_t i = 0; i < 4; ++i)
        out[i] = with_var(doc, layer, {kCornerKeys[i], "cornerRadius"}, px(radii[i]), properties);
    return out;
}

namespace {

// Writes `count` tracks even when the design defines fewer; the missing ones take the default
// GridTrack.
std::string track_list(std::span<const model::GridTrack> tracks, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ' ';
        const model::GridTrack t = i < tracks.size() ? tracks[i] : model::GridTrack{};
        // A value that is not finite or not above 0 counts as 0, which gives a fixed track "0px"
        // and a fill track one share.
        const double v = std::isfinite(t.value) && t.value > 0 ? t.value : 0;
        switch (t.sizing) {
            case model::Sizing::fixed:
                out += px(v);
                break;
            case model::Sizing::hug:
                out += "auto";
                break;
            case model::Sizing::fill:
                // A bare "2fr" never gets smaller than its content; the minimum of 0 lets the
                // track keep to its share. A fixed track of 100 and a fill track of 2 give "100px
                // minmax(0, 2fr)".
                out += "minmax(0, " + number_text(v > 0 ? v : 1) + "fr)";
                break;
        }
    }
    return out;
}

// The layer must have an auto layout, as this reads it without a test. The sides go top, right,
// bottom, left as in the CSS shorthand, and each tries its own variable, then that of its axis,
// then the common one.
std::string padding_css(const model::Document& doc, const model::Node& layer, CssCustomProperties& props) {
    const model::AutoLayout& l = *layer.layout;
    return with_var(doc, layer, {"paddingTop", "paddingVertical", "padding"}, px(l.padding[0]), props) + " " +
           with_var(doc, layer, {"paddingRight", "paddingHorizontal", "padding"}, px(l.padding[1]), props) +
           " " +
           with_var(doc, layer, {"paddingBottom", "paddingVertical", "padding"}, px(l.padding[2]), props) +
           " " +
           with_var(doc, layer, {"paddingLeft", "paddingHorizontal", "padding"}, px(l.padding[3]), props);
}

}  // namespace

// Empty for a layer that is not a grid, so the result can be appended without a test.
std::string css_grid_templates(const model::Document& doc, const model::Node& layer) {
    if (!layer.layout || layer.layout->mode != model::LayoutMode::grid) return {};
    const model::AutoLayout& l = *layer.layout;
    const std::vector<model::NodeId> flow = layout::flow_child_ids(doc, layer.id);
    // The number of rows comes from placing the children, not from the row tracks, so rows beyond
    // the defined tracks are written too.
    const std::size_t rows = layout::place_grid_items(doc, l, flow).rows;
    std::string out;
    append_css_declaration(out, "grid-template-columns",
                           track_list(l.column_tracks, layout::grid_column_count(l)));
    append_css_declaration(out, "grid-template-rows", track_list(l.row_tracks, rows));
    return out;
}

namespace {

// The stroke that the CSS draws as a border or an outline: the first visible solid one, when any stroke
// is visible and the weight is above 0.
const model::Paint* written_stroke(const model::Node& layer) {
    const bool any_stroke =
        std::any_of(layer.strokes.begin(), layer.strokes.end(), [](const auto& p) { return p.visible; });
    // The negated comparison also turns away a weight that is NaN.
    if (!any_stroke || !(layer.stroke->weight > 0)) return nullptr;
    for (const model::Paint& p : layer.strokes)
        if (p.visible && model::paint_is<model::SolidPaint>(p.kind)) return &p;
    return nullptr;
}

}  // namespace

// The room that the page's border takes at the left and the top. It has to follow the stroke
// branch of css_layout_code with for_page set: a border per side takes its own widths, an outline
// takes none, and an inside border takes its weight on both sides.
std::pair<double, double> css_page_border_left_top(const model::Node& layer) {
    if (!written_stroke(layer)) return {0, 0};
    // The sides are stored top, right, bottom, left, so 3 is left and 0 is top. Negative weights
    // count as 0, because no border is written for them.
    if (const auto& sides = layer.stroke->sides)
        return {std::max((*sides)[3], 0.0), std::max((*sides)[0], 0.0)};
    if (layer.stroke->align != model::StrokeAlign::inside) return {0, 0};
    return {layer.stroke->weight, layer.stroke->weight};
}

// Builds the declarations of one layer. The omit flags mean that the axis hugs its content, so its
// length in the design is left out. `props` gains the variables met on the way, and callers may
// pass the same list for several layers.
std::string css_layout_code(const model::Document& doc, const model::Node& layer, CssCustomProperties& props,
                            bool omit_width, bool omit_height, bool for_page) {
    std::string out;
    // An axis that hugs is as long as its content, whatever room the parent offers: a block left
    // without a width would take its container's whole width instead.
    if (!omit_width)
        append_css_declaration(out, "width", with_var(doc, layer, {"width"}, px(layer.width), props));
    else if (for_page)
        append_css_declaration(out, "width", "max-content");
    if (!omit_height)
        append_css_declaration(out, "height", with_var(doc, layer, {"height"}, px(layer.height), props));
    else if (for_page)
        append_css_declaration(out, "height", "max-content");
    if (has_auto_layout(layer) && for_page && layer.layout->mode == model::LayoutMode::grid) {
        const model::AutoLayout& l = *layer.layout;
        append_css_declaration(out, "display", "grid");
        out += css_grid_templates(doc, layer);
        // In a grid the main gap lies between columns and the cross gap between rows. CSS rejects
        // negative gaps, so they are raised to 0.
        append_css_declaration(out, "column-gap",
                               with_var(doc, layer, {"gap"}, px(std::max(l.gap, 0.0)), props));
        append_css_declaration(out, "row-gap",
                               with_var(doc, layer, {"crossGap"}, px(std::max(l.cross_gap, 0.0)), props));
        append_css_declaration(out, "padding", padding_css(doc, layer, props));
    } else if (has_auto_layout(layer)) {
        // Without for_page a grid layout also ends up here and is described as a flex row.
        const model::AutoLayout& l = *layer.layout;
        append_css_declaration(out, "display", "flex");
        append_css_declaration(out, "flex-direction",
                               l.mode == model::LayoutMode::vertical ? "column" : "row");
        if (l.wrap) append_css_declaration(out, "flex-wrap", "wrap");
        if (for_page) {
            // Spread children share out the free room, whatever the gap says; wrapped lines are apart
            // by the cross gap. CSS writes the row gap first.
            const bool column = l.mode == model::LayoutMode::vertical;
            // Where the box hugs its children the browser has no room to share out: the design's gap
            // is what keeps them apart.
            const bool main_hugs = column ? omit_height : omit_width;
            const std::string main = l.main_align == model::MainAlign::spaceBetween && !main_hugs
                                         ? std::string("0px")
                                         : with_var(doc, layer, {"gap"}, px(l.gap), props);
            const std::string cross =
                l.wrap ? with_var(doc, layer, {"crossGap"}, px(l.cross_gap), props) : std::string("0px");
            // The main gap lies between rows in a column and between columns in a row, so its
            // place in the shorthand changes. A wrapping row with a gap of 8 and a cross gap of 12
            // gives "12px 8px".
            append_css_declaration(out, "gap", column ? main + " " + cross : cross + " " + main);
        } else {
            append_css_declaration(out, "gap", with_var(doc, layer, {"gap"}, px(l.gap), props));
        }
        append_css_declaration(out, "padding", padding_css(doc, layer, props));
        // Both tables are indexed by enum value and must keep the order of model::MainAlign and
        // model::CrossAlign.
        static constexpr std::array<std::string_view, 6> kJustify = {
            "flex-start", "center", "flex-end", "space-between", "space-around", "space-evenly"};
        static constexpr std::array<std::string_view, 4> kAlign = {"flex-start", "center", "flex-end",
                                                                   "baseline"};
        append_css_declaration(out, "justify-content", kJustify[static_cast<std::size_t>(l.main_align)]);
        const std::string_view align = kAlign[static_cast<std::size_t>(l.cross_align)];
        append_css_declaration(out, "align-items", align);
        // Places the wrapped lines as a group. Baseline alignment works within a line, so the
        // lines themselves are then packed at the start.
        if (l.wrap)
            append_css_declaration(out, "align-content",
                                   l.content_align == model::ContentAlign::spaceBetween ? "space-between"
                                   : align == "baseline"                                ? "flex-start"
                                                                                        : align);
    }
    // What the design clips, the page clips.
    if (for_page && layer.clip && !layer.children.empty()) append_css_declaration(out, "overflow", "hidden");
    const auto& r = layer.corners.radii;
    if (model::is_kind<model::Ellipse>(layer.kind)) {
        // An arc or a ring is handed over as a picture, as vector layers are: its box takes no disc.
        if (!is_ellipse_arc(layer)) append_css_declaration(out, "border-radius", "50%");
    } else if (r[0] == r[1] && r[1] == r[2] && r[2] == r[3]) {
        // Four equal radii take one value and the common variable; a radius of 0 is the CSS
        // default and is left out.
        if (r[0] > 0)
            append_css_declaration(out, "border-radius",
                                   with_var(doc, layer, {"cornerRadius"}, px(r[0]), props));
    } else if (std::any_of(r.begin(), r.end(), [](double v) { return v > 0; })) {
        // One rounded corner is enough for the full list, in which square corners appear as "0px".
        const auto c = corner_radius_css(r, doc, layer, props);
        append_css_declaration(out, "border-radius", c[0] + " " + c[1] + " " + c[2] + " " + c[3]);
    }
    if (layer.opacity < 1)
        append_css_declaration(out, "opacity",
                               with_var(doc, layer, {"opacity"}, number_text(layer.opacity), props));
    if (layer.blend != model::BlendMode::passThrough && layer.blend != model::BlendMode::normal)
        append_css_declaration(out, "mix-blend-mode", kBlendCss[static_cast<std::size_t>(layer.blend)]);
    // Reads the angle from the matrix with its sign turned, and turns it back when writing. For a
    // = 0 and b = 1, atan2 gives 90, `rot` is -90 and the text is "rotate(90deg)".
    double rot = -degrees(std::atan2(layer.transform.b, layer.transform.a));
    // Clears rounding noise; the next line then keeps the angle above -180 and at most 180. Turns
    // of 0.01 degrees or less are not written.
    if (std::abs(rot) < 1e-9) rot = 0;
    if (rot <= -180) rot += 360;
    if (std::isfinite(rot) && std::abs(rot) > 0.01) {
        append_css_declaration(out, "transform", "rotate(" + number_text(-rot) + "deg)");
        // CSS turns a box about its centre unless told otherwise, which would put the layer in
        // another place.
        append_css_declaration(out, "transform-origin", "top left");
    }
    const bool text = model::is_kind<model::Text>(layer.kind);
    // Each visible fill writes its own declaration, in the order of the list. Where several set
    // the same property, CSS keeps the last one.
    for (std::size_t i = 0; i < layer.fills.size(); ++i) {
        const model::Paint& p = layer.fills[i];
        if (!p.visible) continue;
        if (const auto* s = model::paint_if<model::SolidPaint>(&p.kind)) {
            std::string c = model::color_to_css(with_opacity(s->color, p.opacity));
            // The "fill" key stands for the first fill in the list, counted before hidden ones are
            // skipped, so later fills are written as literals.
            if (i == 0) c = with_var(doc, layer, {"fill"}, std::move(c), props);
            append_css_declaration(out, text ? "color" : "background", c);
        } else if (const auto* g = model::paint_if<model::Gradient>(&p.kind)) {
            append_css_declaration(out, text ? "color" : "background",
                                   gradient_css(*g, layer.width, layer.height));
        } else if (model::paint_is<model::ImagePaint>(p.kind)) {
            append_css_declaration(out, "background", "url(image.png) center / cover");
        } else {
            append_css_declaration(out, "background", "url(pattern.png) repeat");
        }
    }
    {
        if (const model::Paint* solid = written_stroke(layer)) {
            const std::string style = " " + std::string(border_style(*layer.stroke)) + " ";
            const std::string colour =
                with_var(doc, layer, {"stroke"},
                         model::color_to_css(with_opacity(
                             model::paint_get<model::SolidPaint>(solid->kind).color, solid->opacity)),
                         props);
            // Weights per side take precedence over the stroke's alignment and are drawn as
            // borders, in a page as well. A side without a positive weight gets no declaration.
            if (const auto& sides = layer.stroke->sides) {
                static constexpr std::array<std::string_view, 4> kSides = {"top", "right", "bottom", "left"};
                static constexpr std::array<std::string_view, 4> kSideKeys = {
                    "strokeTopWeight", "strokeRightWeight", "strokeBottomWeight", "strokeLeftWeight"};
                for (std::size_t i = 0; i < 4; ++i)
                    if ((*sides)[i] > 0)
                        append_css_declaration(
                            out, "border-" + std::string(kSides[i]),
                            with_var(doc, layer, {kSideKeys[i]}, px((*sides)[i]), props) + style + colour);
            } else if (for_page && layer.stroke->align != model::StrokeAlign::inside) {
                // A stroke outside the box, or centred on its edge, takes no room: an outline, not a border.
                const double weight = layer.stroke->weight;
                append_css_declaration(
                    out, "outline",
                    with_var(doc, layer, {"strokeWeight"}, px(weight), props) + style + colour);
                // An outline lies wholly outside the box. Pulling it in by half its weight centres
                // it on the edge: a weight of 4 gives an offset of -2px.
                if (layer.stroke->align == model::StrokeAlign::center)
                    append_css_declaration(out, "outline-offset", px(-weight / 2));
            } else {
                // Reached by inside strokes, and without for_page by strokes of any alignment.
                append_css_declaration(
                    out, "border",
                    with_var(doc, layer, {"strokeWeight"}, px(layer.stroke->weight), props) + style + colour);
            }
        }
    }
    // The shadows are joined into one value because a second box-shadow declaration would replace
    // the first.
    std::string shadows;
    for (const model::Effect& e : layer.effects) {
        if (!e.visible) continue;
        if (auto s = css_box_shadow(e)) {
            if (!shadows.empty()) shadows += ", ";
            shadows += *s;
        }
    }
    if (!shadows.empty()) append_css_declaration(out, "box-shadow", shadows);
    for (const model::Effect& e : layer.effects) {
        if (!e.visible) continue;
        if (const auto* b = std::get_if<model::LayerBlur>(&e.kind)) {
            // A blur that is not uniform has no counterpart in the CSS blur() function and is left
            // out. The radius is halved for CSS: 10 becomes "blur(5px)".
            if (b->blur_type == model::BlurType::uniform)
                append_css_declaration(out, "filter", "blur(" + number_text(b->radius * 0.5) + "px)");
        } else if (const auto* bb = std::get_if<model::BackgroundBlur>(&e.kind)) {
            if (bb->blur_type == model::BlurType::uniform)
                append_css_declaration(out, "backdrop-filter",
                                       "blur(" + number_text(bb->radius * 0.5) + "px)");
        } else if (const auto* g = std::get_if<model::Glass>(&e.kind)) {
            // The frost is held between 0 and 1000 and halved like the blur radii, so 8 gives
            // "blur(4px)". A value that is not finite takes the fixed text "2".
            const std::string v = std::isfinite(g->frost)
                                      ? number_text(std::min(std::max(g->frost, 0.0), 1000.0) * 0.5)
                                      : std::string("2");
            append_css_declaration(out, "backdrop-filter", "blur(" + v + "px)");
        }
    }
    if (const auto* t = std::get_if<model::Text>(&layer.kind)) {
        typography(out, doc, layer, **t, props);
        // A text as wide as its words keeps its lines, whatever room the browser's box gives it.
        if (for_page && omit_width) append_css_declaration(out, "white-space", "nowrap");
    }
    return out;
}

std::string css_root_block(std::span<const CssCustomProperty> properties) {
    // No variables, no block: callers can join the result to other rules without a test.
    if (properties.empty()) return {};
    std::string out = ":root {\n";
    for (const CssCustomProperty& p : properties)
        out += "  " + p.name + ": " + p.value + ";\n";
    out += "}\n";
    return out;
}

// One colour to stand for a list of paints: that of the first visible solid, or the first sorted
// stop of the first visible gradient, whichever comes earlier. Images and other kinds are passed
// over, and none is returned when nothing fits.
std::optional<model::Color> first_fill_color(std::span<const model::Paint> paints) {
    for (const model::Paint& p : paints) {
        if (!p.visible) continue;
        if (const auto* s = model::paint_if<model::SolidPaint>(&p.kind))
            return with_opacity(s->color, p.opacity);
        // Taking the front stop relies on the sorted list not being empty.
        if (const auto* g = model::paint_if<model::Gradient>(&p.kind))
            return model::sorted_gradient_stops(*g).front().color;
    }
    return std::nullopt;
}

}  // namespace brendosta::engine
