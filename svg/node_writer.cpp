// The node writer: one group per layer with its id, opacity, blend, effect filter and clip; the layer's
// own drawing; its children with their masks; and the clip paths and masks that go into the
// definitions.

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "base/unicode.h"
#include "geom/path_ops.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "model/vector_network_paths.h"
#include "render/outlines.h"
#include "svg/markup.h"
#include "svg/svg_writer.h"
#include "text/glyph_outlines.h"
#include "text/layout_cache.h"
#include "text/text_on_path.h"

namespace brendosta::svg {
namespace {

// Counted in decoded characters, not bytes, and applied before any suffix, so a finished id can be
// a little longer.
constexpr std::size_t kMaxIdBaseChars = 200;

bool is_any_container_kind(const model::NodeKind& k) {
    return model::is_kind<model::Page>(k) || model::is_kind<model::Frame>(k) ||
           model::is_kind<model::Group>(k) || model::is_kind<model::Section>(k) ||
           model::is_kind<model::Component>(k) || model::is_kind<model::ComponentSet>(k) ||
           model::is_kind<model::Instance>(k);
}

// The kinds whose own clip flag cuts their children. Pages, groups and sections are containers
// too, but write_children ignores the flag on them.
bool clips_kind(const model::NodeKind& k) {
    return model::is_kind<model::Frame>(k) || model::is_kind<model::Component>(k) ||
           model::is_kind<model::ComponentSet>(k) || model::is_kind<model::Instance>(k);
}

template <class K>
bool has_visible(const model::Node& n) {
    return std::any_of(n.effects.begin(), n.effects.end(),
                       [](const model::Effect& e) { return e.visible && std::holds_alternative<K>(e.kind); });
}

// Picks layers that write_svg_node first tries to replace by one image: a visible texture, a
// progressive blur, noise together with a layer blur, or an inner shadow on a group. Noise or an
// ordinary layer blur alone does not qualify. If no image can be made, the layer is still written
// as vectors.
bool needs_whole_raster(const model::Node& n) {
    const bool progressive = std::any_of(n.effects.begin(), n.effects.end(), [](const model::Effect& e) {
        const auto* b = std::get_if<model::LayerBlur>(&e.kind);
        return e.visible && b && b->blur_type == model::BlurType::progressive;
    });
    return has_visible<model::Texture>(n) || progressive ||
           (has_visible<model::Noise>(n) && has_visible<model::LayerBlur>(n)) ||
           (model::is_kind<model::Group>(n.kind) && has_visible<model::InnerShadow>(n));
}

// A layer id must not read like a definition id, or url(#clip1) could find the layer.
bool looks_like_definition_id(std::string_view s) {
    for (std::string_view prefix : {"clip", "mask", "filter", "paint", "pattern", "image"}) {
        // The prefix alone is passed over here, since all_of is true for an empty rest. So "clip"
        // is no match, "clip12" is one, and "clip1a" is not.
        if (s.size() <= prefix.size() || s.substr(0, prefix.size()) != prefix) continue;
        const std::string_view rest = s.substr(prefix.size());
        if (std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
    }
    return false;
}

std::string layer_id_attribute(SvgWriter& w, const model::Node& n) {
    std::string base = layer_id_base(n.name);
    if (looks_like_definition_id(base)) base += '_';
    std::string id = base;
    // Repeated names get a counter from 2: "Icon", "Icon_2", "Icon_3". Each candidate is checked
    // against the set, so a layer really named "Icon_2" is stepped round. The set holds unescaped
    // ids; escaping happens only on output.
    for (std::uint64_t k = 2; w.layer_ids.count(id); ++k)
        id = fmt::format("{}_{}", base, k);
    w.layer_ids.insert(id);
    return fmt::format(" id=\"{}\"", escape_xml(id));
}

struct Geometry {
    geom::Path path;
    bool even_odd = false;
};

std::optional<Geometry> geometry_of(const model::Document& doc, const model::Node& n) {
    // Pages and groups have no shape of their own, so they get no fill, clip outline or inner
    // shadow from this path.
    if (model::is_kind<model::Page>(n.kind) || model::is_kind<model::Group>(n.kind)) return std::nullopt;
    auto g = render::node_geometry(doc, n);
    if (!g) return std::nullopt;
    return Geometry{std::move(g->path), g->rule == render::FillRule::evenodd};
}

// Whether the shape has an area to fill: not for lines, and for vectors only if their network has
// regions. write_svg_node also uses the answer as the closed flag when it outlines a stroke.
bool fill_flag(const model::Node& n) {
    if (model::is_kind<model::Line>(n.kind)) return false;
    if (const auto* v = std::get_if<model::Vector>(&n.kind)) return !v->network.regions.empty();
    return true;
}

// Glyph outlines grouped by resolved style, each with the fills it is painted with; false when no line
// holds glyphs.
bool outlined_text(SvgWriter& w, const model::Node& n, const geom::Affine& m, std::string& own) {
    auto laid = text::layout_node_text(n);
    if (!laid || !laid->layout) return false;
    const text::TextLayout& layout = *laid->layout;
    bool any = false;
    for (const text::LayoutLine& line : layout.lines)
        any |= line.glyph_end > line.glyph_start;
    if (!any) return false;
    // Text on a path gets no vertical offset; only ordinary layout is shifted by it.
    const double dy = layout.path ? 0 : laid->offset_y;
    // Merging by style index gives one element per style and paint instead of one per glyph. The
    // ordered map makes the output order follow the index.
    std::map<unsigned, geom::Path> by_style;
    auto append = [&](unsigned style, const geom::Path& p) {
        auto& into = by_style[style].els;
        into.insert(into.end(), p.els.begin(), p.els.end());
    };
    for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
        const text::LayoutGlyph& g = layout.glyphs[i];
        append(g.style, text::glyph_outline_path(g, g.glyph_id, layout.transform_of(i)));
    }
    // Decorations join the path of their style, so they are painted by the same element as its
    // glyphs.
    for (const text::LayoutDecoration& d : layout.decorations)
        append(d.style, layout.path ? text::layout_decoration_path(layout, d) : text::decoration_path(d));
    const std::string matrix = svg_matrix(m);
    for (auto& [style, path] : by_style) {
        if (dy != 0) geom::apply_affine(path, geom::Affine::translate(0, dy));
        const std::vector<model::Paint>* fills = &n.fills;
        // A style's own fills replace the node's. An index beyond the style table falls back to
        // the node's fills. The pointer borrows from the layout, which laid keeps alive until the
        // function ends.
        if (style < layout.styles.size() && layout.styles[style].fills) fills = &*layout.styles[style].fills;
        const std::string d = svg_path_data(path);
        for (const model::Paint& p : *fills)
            if (auto attrs = paint_attributes(w, p, n.width, n.height))
                own += fmt::format("<path transform=\"{}\" d=\"{}\" {}/>", matrix, d, *attrs);
    }
    // True even when no paint gave any markup, so the caller does not go on to fill the text's
    // geometry instead.
    return true;
}

void write_children(SvgWriter& w, const model::Node& n, const geom::Affine& m, unsigned depth,
                    const std::optional<Geometry>& geometry,
                    const std::optional<std::string>& children_clip) {
    const model::Document& doc = *w.document;
    std::optional<std::string> clip = children_clip;
    // The outline is transformed by m because layer groups carry no transform and the clip must be
    // in the same space as the finished paths. The new clipPath refers to the outer clip, if there
    // is one, so children are cut by both.
    if (n.clip && clips_kind(n.kind) && geometry) {
        const std::string id = new_clip_id(w);
        w.defs += fmt::format("<clipPath id=\"{}\"{}><path d=\"{}\"/></clipPath>", id,
                              clip_path_attribute(clip), svg_path_data(geom::transformed(geometry->path, m)));
        clip = id;
    }
    // Children read their clip from the writer's shared field, not from an argument. The old value
    // must come back at the end of this function, or the node's later siblings would be cut by
    // this node's clip.
    const std::optional<std::string> incoming = w.inherited_clip;
    w.inherited_clip = clip;
    const std::size_t count = n.children.size();
    for (const model::IndexRange& run : model::child_mask_groups(doc, n)) {
        if (run.begin >= count) continue;
        const std::size_t end = std::min(run.end, count);
        const model::Node* first = doc.nodes.find(n.children[run.begin]);
        // A run counts as masked only if its first child is a visible mask. With a hidden one the
        // others are drawn unmasked, and the mask itself is dropped by write_svg_node.
        if (!(first && first->is_mask && first->visible)) {
            write_svg_node(w, n.children[run.begin], m, depth + 1);
            for (std::size_t i = run.begin + 1; i < end; ++i)
                write_svg_node(w, n.children[i], m, depth + 1);
            continue;
        }
        // A vector mask becomes a clipPath made from its flattened outline. The flag is cleared on
        // a copy, so the document stays unchanged. No link to the outer clip is needed here,
        // because the children of the run still inherit it themselves.
        if (first->mask_type == model::MaskType::vector) {
            const std::string id = new_clip_id(w);
            model::Node plain = *first;
            plain.is_mask = false;
            auto flat = render::flatten_node_paths(doc, plain, int(depth + 1));
            // Kept when flattening gives nothing. A clipPath with an empty path cuts away
            // everything, so the run vanishes instead of showing unmasked.
            std::string attrs = " d=\"\"";
            if (flat)
                attrs = fmt::format(" transform=\"{}\" d=\"{}\"{}", svg_matrix(m * first->transform),
                                    svg_path_data(flat->path),
                                    flat->rule == render::FillRule::evenodd ? " clip-rule=\"evenodd\"" : "");
            w.defs += fmt::format("<clipPath id=\"{}\"><path{}/></clipPath>", id, attrs);
            w.body += fmt::format("<g clip-path=\"url(#{})\">", id);
        } else {
            const std::string id = w.new_def_id("mask");
            std::string saved_body;
            // Puts an empty buffer in place of the body, so the recursive call writes the mask's
            // markup there. The second swap puts the page text back and leaves the mask's markup
            // in saved_body.
            std::swap(saved_body, w.body);
            const std::optional<model::NodeId> saved_target = w.mask_target;
            const std::optional<std::string> saved_clip = w.inherited_clip;
            // Names the one mask node that write_svg_node may draw. The clip is cleared for the
            // mask's content, as the masked children carry it themselves. Both fields are saved
            // and restored, since masks can nest.
            w.mask_target = first->id;
            w.inherited_clip.reset();
            write_svg_node(w, first->id, m, depth + 1);
            w.mask_target = saved_target;
            w.inherited_clip = saved_clip;
            std::swap(saved_body, w.body);
            // SVG masks work by luminance unless told otherwise, so only alpha masks need the
            // style. Definitions made while drawing the mask's content are already in defs at this
            // point.
            w.defs += fmt::format(
                "<mask id=\"{}\" maskUnits=\"userSpaceOnUse\"{}>{}</mask>", id,
                first->mask_type == model::MaskType::alpha ? " style=\"mask-type:alpha\"" : "", saved_body);
            w.body += fmt::format("<g mask=\"url(#{})\">", id);
        }
        // Starts after the mask, which has been turned into a definition and is not painted
        // itself.
        for (std::size_t i = run.begin + 1; i < end; ++i)
            write_svg_node(w, n.children[i], m, depth + 1);
        w.body += "</g>";
    }
    w.inherited_clip = incoming;
}

}  // namespace

std::string new_clip_id(SvgWriter& w) {
    return w.new_def_id("clip");
}

std::string layer_id_base(std::string_view name) {
    const std::u32string chars = base::decode_utf8(name);
    std::u32string out;
    for (std::size_t i = 0; i < chars.size() && i < kMaxIdBaseChars; ++i) {
        const char32_t c = chars[i];
        // Covers the C0 controls, delete and the C1 controls. Each replaced character becomes one
        // underscore, so "My Icon" gives "My_Icon".
        const bool control = c < 32 || (c >= 127 && c <= 159);
        out += control || base::is_white_space(c) ? U'_' : c;
    }
    if (out.empty()) return "layer";
    return base::encode_utf8(out);
}

std::string_view blend_name(model::BlendMode blend) {
    // Normal and pass-through share the empty name, so blend_style writes nothing for either;
    // write_svg_node tells them apart when it decides on isolation.
    switch (blend) {
        case model::BlendMode::passThrough:
        case model::BlendMode::normal:
            return {};
        case model::BlendMode::darken:
            return "darken";
        case model::BlendMode::multiply:
            return "multiply";
        case model::BlendMode::plusDarker:
            return "plus-darker";
        case model::BlendMode::colorBurn:
            return "color-burn";
        case model::BlendMode::lighten:
            return "lighten";
        case model::BlendMode::screen:
            return "screen";
        case model::BlendMode::plusLighter:
            return "plus-lighter";
        case model::BlendMode::colorDodge:
            return "color-dodge";
        case model::BlendMode::overlay:
            return "overlay";
        case model::BlendMode::softLight:
            return "soft-light";
        case model::BlendMode::hardLight:
            return "hard-light";
        case model::BlendMode::difference:
            return "difference";
        case model::BlendMode::exclusion:
            return "exclusion";
        case model::BlendMode::hue:
            return "hue";
        case model::BlendMode::saturation:
            return "saturation";
        case model::BlendMode::color:
            return "color";
        case model::BlendMode::luminosity:
            return "luminosity";
    }
    return {};
}

std::string blend_style(model::BlendMode blend) {
    const std::string_view name = blend_name(blend);
    if (name.empty()) return {};
    return fmt::format(" style=\"mix-blend-mode:{}\"", name);
}

// Writes one layer and, through write_children, its subtree. The parent matrix is accumulated and
// goes onto the paths, not the groups. Painting order is the order of appending: backdrop, fills,
// inner shadow, children, strokes, noise. The early returns before the attributes are built leave
// the writer untouched.
void write_svg_node(SvgWriter& w, model::NodeId id, const geom::Affine& parent, unsigned depth) {
    if (depth > model::kMaxExportDepth) return;
    const model::Document& doc = *w.document;
    const model::Node* found = doc.nodes.find(id);
    // A layer at no opacity draws nothing, as in the PNG and PDF exports (pattern sources kept aside so).
    if (!found || !found->visible || !(found->opacity > 0)) return;
    // A mask is drawn only while write_children has named it as the target; reached in any other
    // way it leaves no markup.
    if (found->is_mask && w.mask_target != id) return;
    const model::Node& n = *found;
    const geom::Affine m = parent * n.transform;

    std::string attrs;
    // Comes before the raster attempt so that an image standing in for the layer carries the id
    // too. The call reserves the id, so it must run once per layer.
    if (w.options.id_attribute) attrs += layer_id_attribute(w, n);
    if (needs_whole_raster(n))
        if (auto raster = raster_layer_markup(w, n, m, attrs)) {
            w.body += *raster;
            return;
        }
    if (n.opacity < 0.999f) attrs += fmt::format(" opacity=\"{}\"", svg_number(n.opacity));
    // Built early because its presence decides the isolation below, but appended last so that it
    // covers the layer.
    const std::string noise = noise_overlay_markup(w, n);
    const std::string blend = blend_style(n.blend);
    if (!blend.empty()) {
        // An element can have only one style attribute, so it is either blend or isolation. A
        // blend mode isolates the group anyway. Normal containers with children are isolated
        // explicitly, while a pass-through one without noise is not, which lets its children blend
        // with what lies beneath.
        attrs += blend;
    } else if (!noise.empty() || (n.blend == model::BlendMode::normal && is_any_container_kind(n.kind) &&
                                  !n.children.empty())) {
        attrs += " style=\"isolation:isolate\"";
    }

    const std::optional<std::string> incoming = w.inherited_clip;
    bool drew_spread = false;
    const bool spread_shadows = std::any_of(n.effects.begin(), n.effects.end(), [](const model::Effect& e) {
        const auto* s = std::get_if<model::DropShadow>(&e.kind);
        return e.visible && s && s->spread != 0;
    });
    // Must run before effects_filter, which is told whether the spread shadows have been drawn
    // already.
    if (spread_shadows) drew_spread = spread_shadow_markup(w, n, m, incoming);
    if (auto filter = effects_filter(w, n, m, drew_spread))
        attrs += fmt::format(" filter=\"url(#{})\"", *filter);

    const bool any_effect =
        std::any_of(n.effects.begin(), n.effects.end(), [](const model::Effect& e) { return e.visible; });
    const bool boolean = model::is_kind<model::BooleanOp>(n.kind);
    // True for a mere container: no opacity, style, filter or visible effect, but with children.
    // The search for " style=" cannot be misled by the layer's name, as white space in ids has
    // become underscores.
    const bool plain = !(n.opacity < 0.999f) && attrs.find(" style=") == std::string::npos &&
                       attrs.find(" filter=") == std::string::npos && !any_effect && !n.children.empty() &&
                       !boolean;
    std::optional<std::string> children_clip;
    std::string own_wrap;
    // A mere container leaves its group unclipped and hands the incoming clip to its own drawing
    // and its children, where it can be chained with the node's own clip. Otherwise the group
    // takes the clip once, and the children start with none because the group already cuts them.
    if (plain) {
        own_wrap = clip_path_attribute(incoming);
        children_clip = incoming;
    } else {
        attrs += clip_path_attribute(incoming);
    }
    w.body += "<g" + attrs + ">";

    // Own drawing.
    const std::optional<Geometry> geometry = geometry_of(doc, n);
    const bool backdrop = std::any_of(n.effects.begin(), n.effects.end(), [](const model::Effect& e) {
        return e.visible &&
               (std::holds_alternative<model::Glass>(e.kind) || model::effect_backdrop_reach(e) > 0);
    });
    // First inside the group, so the layer's own fills lie over it.
    if (backdrop)
        if (auto image = backdrop_image_element(w, n.id, false, n.opacity)) w.body += *image;
    std::string own;
    bool text_done = false;
    if (model::is_kind<model::Text>(n.kind)) {
        // Live text is tried first unless outlines are asked for, then glyph outlines. If neither
        // gives a result, the text node is treated like any other shape below.
        if (!w.options.outline_text)
            if (auto live = text_markup(w, n, m)) {
                own += *live;
                text_done = true;
            }
        if (!text_done) text_done = outlined_text(w, n, m, own);
    }
    if (!text_done && fill_flag(n) && geometry) {
        const std::string matrix = svg_matrix(m);
        const std::string d = svg_path_data(geometry->path);
        // Paints are stacked in list order, later ones on top. A paint without attributes is
        // skipped and the rest still drawn.
        for (const model::Paint& p : n.fills)
            if (auto paint = paint_attributes(w, p, n.width, n.height))
                own += fmt::format("<path transform=\"{}\" d=\"{}\" {}{}/>", matrix, d, *paint,
                                   geometry->even_odd ? " fill-rule=\"evenodd\"" : "");
    }
    w.body += wrap_group(own_wrap, own);
    if (geometry) inner_shadow_markup(w, n, m, {geometry->path, geometry->even_odd});

    // The operands of a boolean operation are not written, since its combined geometry has already
    // been drawn.
    if (!boolean && !n.children.empty()) write_children(w, n, m, depth, geometry, children_clip);

    // Strokes.
    const bool stroke_visible =
        std::any_of(n.strokes.begin(), n.strokes.end(), [](const model::Paint& p) { return p.visible; });
    if (stroke_visible && n.stroke->weight > 0) {
        std::optional<std::string> stroked;
        // A simplified stroke is only an attempt; without a result the stroke is converted to a
        // filled outline below.
        if (w.options.simplify_stroke) stroked = stroke_paths_markup(w, n, m);
        if (!stroked) {
            std::optional<geom::Path> source;
            // Text and boolean operations are stroked along their computed geometry. A vector uses
            // its network rather than its fill shape, so one with no regions can still have a
            // stroke.
            if (model::is_kind<model::Text>(n.kind) || boolean) {
                if (geometry) source = geometry->path;
            } else if (const auto* v = std::get_if<model::Vector>(&n.kind)) {
                source = model::vector_network_path(v->network);
            } else {
                source = model::node_shape_path(n);
            }
            if (source) {
                const bool closed = fill_flag(n);
                render::SharedPath outline = render::node_stroke_outline(n, *source, closed);
                if (outline && !outline->empty()) {
                    // The outline is painted as an area, so it needs a fill rule. Even-odd applies
                    // to strokes with separate sides and to closed, undashed ones that are not
                    // centred; a centred stroke without sides keeps the nonzero default.
                    const bool even_odd =
                        n.stroke->sides.has_value() ||
                        (closed && n.stroke->dashes.empty() && n.stroke->align != model::StrokeAlign::center);
                    const std::string matrix = svg_matrix(m);
                    const std::string d = svg_path_data(*outline);
                    std::string text;
                    for (const model::Paint& p : n.strokes)
                        if (auto paint = paint_attributes(w, p, n.width, n.height))
                            text += fmt::format("<path transform=\"{}\" d=\"{}\" {}{}/>", matrix, d, *paint,
                                                even_odd ? " fill-rule=\"evenodd\"" : "");
                    stroked = std::move(text);
                }
            }
        }
        // Uses the same wrapper as the fills, so only the incoming clip cuts the stroke. The
        // node's own clip applies to its children alone.
        if (stroked) w.body += wrap_group(own_wrap, *stroked);
    }
    w.body += noise;
    w.body += "</g>";
}

}  // namespace brendosta::svg
