/*
 * Turns the bytes of an SVG document into a tree of groups, paths, texts and images whose styles,
 * references and units are already resolved. parse_svg_tree reads the XML and hands it to a
 * TreeBuilder, whose build walks the elements recursively; read_svg_for_import stands in front,
 * inflating compressed input, checking nesting and supplying an image resolver. Transforms stored
 * on nodes are absolute, leading to the space of the drawing or of a pattern's tile, and do not
 * build on the parent group's. Clip paths, masks, markers, patterns and `use` targets re-enter the
 * same walk, so per-node active flags stop cycles while an element count and a depth counter bound
 * expansion. Overrunning a limit sets a lasting failure, which the loops test and build returns as
 * an error.
 */
#include "svg/tree.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/unicode.h"
#include "geom/affine.h"
#include "geom/path_ops.h"
#include "svg/image_size.h"
#include "svg/import_layers.h"
#include "svg/style.h"
#include "svg/xml_reader.h"

namespace brendosta::svg {

namespace {

constexpr double kKappa = 0.5522847498307936;  // cubic handle length of a quarter ellipse
const std::string kElementLimit = "the maximum number of SVG elements has been reached";
// The import's own nesting limit; expansions count too. 512 frames fit the stack under the sanitizers.
constexpr int kMaxBuildDepth = 512;

// Strips the four XML white-space characters from both ends. The result is a view into the
// caller's characters and lives no longer than they do. A blank string comes out empty, so callers
// need only test empty() for both cases.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool is_xml_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// All six coefficients are checked because a product of large transforms can overflow in one of
// them while the others stay ordinary numbers.
bool finite(const geom::Affine& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

// "url(#id)" (quotes allowed) at the start of v: the id and what follows; none when v is no local url.
std::optional<std::pair<std::string_view, std::string_view>> local_url(std::string_view v) {
    v = trim(v);
    if (!v.starts_with("url(")) return std::nullopt;
    std::size_t close = v.find(')');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view inner = trim(v.substr(4, close - 4));
    if (inner.size() >= 2 && (inner.front() == '"' || inner.front() == '\'') && inner.back() == inner.front())
        inner = trim(inner.substr(1, inner.size() - 2));
    std::string_view rest = trim(v.substr(close + 1));
    // A url that does not begin with `#` still matches, but with an empty id: `url(other.svg#a)
    // red` gives an empty id and the rest `red`, so that paint can go on to the fallback. Callers
    // therefore test the id for emptiness before they look it up.
    if (!inner.starts_with("#")) return std::pair{std::string_view(), rest};
    return std::pair{inner.substr(1), rest};
}

double parse_opacity(std::string_view v, double fallback = 1) {
    if (v == "1") return 1;  // the initial value, met on almost every element
    v = trim(v);
    std::string_view t = v;
    // Reading moves t past the number, so what is left tells the forms apart: `50%` leaves `%` and
    // gives 0.5, `0.5` leaves nothing, and `0.5px` leaves `px` and gives the fallback. Values
    // outside 0 to 1 are then clamped, so `1.7` counts as 1.
    auto n = read_svg_number(t);
    if (!n) return fallback;
    double x = *n;
    if (t == "%")
        x /= 100;
    else if (!t.empty())
        return fallback;
    return std::clamp(x, 0.0, 1.0);
}

// A path without a bounding box gives the default Rect, so PathNode::bounds holds a value for
// every shape.
geom::Rect rect_path_bounds(const geom::Path& p) {
    auto b = geom::bounding_box(p);
    return b ? *b : geom::Rect{};
}

// A radius of zero or below on either axis gives plain corners; rounding needs both. The radii
// must be at most half the width and height, as shape ensures, or the straight edges would run
// backwards: with w = 10 and rx = 6 the top edge would go from x + 6 to x + 4.
geom::Path rect_path(double x, double y, double w, double h, double rx, double ry) {
    geom::Path p;
    if (rx <= 0 || ry <= 0) {
        p.move_to({x, y});
        p.line_to({x + w, y});
        p.line_to({x + w, y + h});
        p.line_to({x, y + h});
        p.close();
        return p;
    }
    // With rx = 10 the handle is about 5.52 long, so the top right curve leaves the edge at x + w
    // - 10 and has its first control point at x + w - 4.48.
    double kx = rx * kKappa, ky = ry * kKappa;
    p.move_to({x + rx, y});
    p.line_to({x + w - rx, y});
    p.cubic_to({x + w - rx + kx, y}, {x + w, y + ry - ky}, {x + w, y + ry});
    p.line_to({x + w, y + h - ry});
    p.cubic_to({x + w, y + h - ry + ky}, {x + w - rx + kx, y + h}, {x + w - rx, y + h});
    p.line_to({x + rx, y + h});
    p.cubic_to({x + rx - kx, y + h}, {x, y + h - ry + ky}, {x, y + h - ry});
    p.line_to({x, y + ry});
    p.cubic_to({x, y + ry - ky}, {x + rx - kx, y}, {x + rx, y});
    p.close();
    return p;
}

// Four quarter curves starting at the rightmost point and, with y pointing down, passing the
// bottom, the left and the top. The starting point matters because a dash pattern begins there.
geom::Path ellipse_path(double cx, double cy, double rx, double ry) {
    geom::Path p;
    double kx = rx * kKappa, ky = ry * kKappa;
    p.move_to({cx + rx, cy});
    p.cubic_to({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    p.cubic_to({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    p.cubic_to({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    p.cubic_to({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    p.close();
    return p;
}

// Names are matched exactly, so callers trim the value first. An unknown name gives normal
// blending and is not reported.
BlendMode parse_blend(std::string_view v) {
    static constexpr std::pair<std::string_view, BlendMode> kModes[] = {
        {"normal", BlendMode::normal},
        {"multiply", BlendMode::multiply},
        {"screen", BlendMode::screen},
        {"overlay", BlendMode::overlay},
        {"darken", BlendMode::darken},
        {"lighten", BlendMode::lighten},
        {"color-dodge", BlendMode::color_dodge},
        {"color-burn", BlendMode::color_burn},
        {"hard-light", BlendMode::hard_light},
        {"soft-light", BlendMode::soft_light},
        {"difference", BlendMode::difference},
        {"exclusion", BlendMode::exclusion},
        {"hue", BlendMode::hue},
        {"saturation", BlendMode::saturation},
        {"color", BlendMode::color},
        {"luminosity", BlendMode::luminosity}};
    for (auto [name, mode] : kModes)
        if (v == name) return mode;
    return BlendMode::normal;
}

// The element's bounding box in its own user space: the union of its paths' fill boxes.
// Texts are laid out for their outlines with the families `fonts` lists.
void add_bounds(const Node& node, const geom::Affine& to_user, std::optional<geom::Rect>& out,
                SvgImportContext& fonts) {
    if (auto g = std::get_if<Group>(&node.value)) {
        // The children carry absolute transforms, so to_user is handed down unchanged. Multiplying
        // it by the group's transform would apply that transform twice.
        for (const auto& c : g->children)
            add_bounds(c, to_user, out, fonts);
    } else if (auto p = std::get_if<PathNode>(&node.value)) {
        // The points are transformed before the box is taken, which keeps the box tight when the
        // transform rotates. Neither stroke width nor visibility plays a part, so a hidden path
        // still widens the box.
        auto b = geom::bounding_box(geom::transformed(p->data, to_user * p->transform));
        if (b) out = out ? out->union_with(*b) : *b;
    } else if (auto im = std::get_if<ImageNode>(&node.value)) {
        geom::Rect b = geom::transform_rect_bounds(im->view, to_user * im->transform);
        out = out ? out->union_with(b) : b;
    } else if (auto t = std::get_if<TextNode>(&node.value)) {
        if (auto b = text_outline_bounds(fonts, *t, to_user)) out = out ? out->union_with(*b) : *b;
    }
}

// In clip mode only geometry counts: build_element_at lets through shapes, texts and uses, shape
// takes the clip rule instead of paints, and finish_group ignores opacity, blending, masks and
// filters.
enum class Mode { normal, clip };

// Characters of one text element; past it the rest are dropped.
inline constexpr std::size_t kMaxTextChars = 1'000'000;
// What the tref elements of one file walk of the elements they reference: one per node plus the bytes of
// its text. Past it the rest is dropped.
inline constexpr std::size_t kMaxReferencedText = 64u << 20;
// Filter functions read from one `filter` list; the rest is ignored.
inline constexpr std::size_t kMaxCssFilterFunctions = 64;

// What the builder does with an element, decided once per DOM node.
enum class Kind : std::uint8_t {
    other,
    g,
    a,
    svg,
    use,
    switch_,
    image,
    text,
    // The shapes must stay together at the end of the list, from here on: is_shape tests for this
    // value or a later one, so a kind added below that is not a shape would be taken for one.
    path,
    rect,
    circle,
    ellipse,
    line,
    polyline,
    polygon
};

// Elements such as defs, symbol, clipPath, marker or linearGradient are not in the table and
// become other. The walk therefore passes over them where they stand, and they take effect only
// through a reference.
Kind kind_of(std::string_view n) {
    static constexpr std::pair<std::string_view, Kind> kKinds[] = {{"g", Kind::g},
                                                                   {"a", Kind::a},
                                                                   {"svg", Kind::svg},
                                                                   {"use", Kind::use},
                                                                   {"switch", Kind::switch_},
                                                                   {"image", Kind::image},
                                                                   {"text", Kind::text},
                                                                   {"path", Kind::path},
                                                                   {"rect", Kind::rect},
                                                                   {"circle", Kind::circle},
                                                                   {"ellipse", Kind::ellipse},
                                                                   {"line", Kind::line},
                                                                   {"polyline", Kind::polyline},
                                                                   {"polygon", Kind::polygon}};
    for (auto [name, kind] : kKinds)
        if (n == name) return kind;
    return Kind::other;
}

// `requiredFeatures`: true only when every feature named is one drawn here. Scripting, animation, SVG
// fonts, events, cursors, views and the feature sets that include them are not; an empty list is false.
bool features_supported(std::string_view list) {
    static constexpr std::string_view kPrefix = "http://www.w3.org/TR/SVG11/feature#";
    static constexpr std::string_view kDrawn[] = {"SVG-static",
                                                  "CoreAttribute",
                                                  "Structure",
                                                  "BasicStructure",
                                                  "ContainerAttribute",
                                                  "ConditionalProcessing",
                                                  "Image",
                                                  "Style",
                                                  "ViewportAttribute",
                                                  "Shape",
                                                  "Text",
                                                  "BasicText",
                                                  "PaintAttribute",
                                                  "BasicPaintAttribute",
                                                  "OpacityAttribute",
                                                  "GraphicsAttribute",
                                                  "BasicGraphicsAttribute",
                                                  "Marker",
                                                  "Gradient",
                                                  "Pattern",
                                                  "Clip",
                                                  "BasicClip",
                                                  "Mask",
                                                  "Filter",
                                                  "BasicFilter",
                                                  "XlinkAttribute"};
    // Tells a list with at least one name from an empty or blank one, which has to come out false
    // although no name in it failed.
    bool any = false;
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && is_xml_space(list[i]))
            ++i;
        std::size_t end = i;
        while (end < list.size() && !is_xml_space(list[end]))
            ++end;
        if (end == i) break;
        const std::string_view one = list.substr(i, end - i);
        // One unlisted name fails the whole list, even after listed ones. The full address is
        // required, so a bare `Shape` fails as well.
        if (!one.starts_with(kPrefix) ||
            std::find(std::begin(kDrawn), std::end(kDrawn), one.substr(kPrefix.size())) == std::end(kDrawn))
            return false;
        any = true;
        i = end;
    }
    return any;
}

// Builds one tree from one parsed document and is meant for a single build() call, since its
// counters and failure flag are not reset. It holds references to the document and the options, so
// both must outlive it. Trouble shows in two ways: an empty or false result drops one element,
// while failed_ ends the whole build.
class TreeBuilder {
  public:
    TreeBuilder(const XmlDocument& doc, const SvgParseOptions& options)
        : doc_(doc), options_(options), styles_(doc), depth_(options.start_depth) {
        // Kinds are worked out once per distinct name and then looked up by name index for each
        // node, so the string comparisons are not repeated for every element.
        std::vector<Kind> by_name;
        for (const auto& n : doc.names)
            by_name.push_back(kind_of(n));
        kinds_.reserve(doc.nodes.size());
        active_.assign(doc.nodes.size(), 0);
        for (const auto& n : doc.nodes) {
            // Namespace 0 is accepted beside the SVG one, the same rule as in is_svg. An element
            // of some other namespace that happens to be called `rect` becomes other and is not
            // drawn.
            bool svg_ns = n.ns == static_cast<std::uint32_t>(XmlNs::svg) || n.ns == 0;
            kinds_.push_back(n.text || !svg_ns ? Kind::other : by_name[n.name]);
        }
        for (std::uint32_t i = 0; i < doc.nodes.size(); ++i) {
            if (doc.nodes[i].text) continue;
            // When an id occurs twice, try_emplace keeps the first one. Elements of any namespace
            // are entered, so a lookup can give one that is not SVG, and callers that need an SVG
            // element of a certain name have to test for it.
            if (const XmlAttribute* id = doc.find_attribute(i, XmlNs::none, "id"))
                ids_.try_emplace(doc.value(*id), i);
        }
    }

    tl::expected<SvgTree, std::string> build() {
        const std::uint32_t root = 0;
        if (!is_svg(root) || name(root) != "svg")
            return tl::unexpected(std::string("SVG data parsing failed cause the root element is not svg"));
        Style style = styles_.cascade(root, initial_style());
        auto vb_text = attr(root, "viewBox");
        auto vb = vb_text ? parse_view_box(*vb_text) : std::nullopt;
        // A missing or unreadable size counts as 100%. Percentages are taken of the view box, or
        // of 100 without one: `50%` gives 100 for a view box 200 wide and 50 for none. They never
        // reach resolve_length below, which is why its viewport can be zero.
        auto size_of = [&](std::string_view attr_name, double vb_size) -> double {
            auto v = attr(root, attr_name);
            auto l = v ? parse_length(*v) : std::nullopt;
            if (!l || l->unit == LengthUnit::percent) {
                double pct = l ? l->value : 100;
                return (vb ? vb_size : 100) * pct / 100;
            }
            LengthContext ctx{0, 0, style.font_size};
            return resolve_length(*l, LengthAxis::x, ctx);
        };
        SvgTree tree;
        tree.width = size_of("width", vb ? vb->width : 0);
        tree.height = size_of("height", vb ? vb->height : 0);
        // Layer sizes are single precision: a size past its range would become infinite.
        constexpr double kMaxSize = 1e30;
        // The comparisons are negated so that NaN, for which each of them is false, is refused
        // together with zero, negative and oversized values.
        if (!(tree.width > 0) || !(tree.height > 0) || !(tree.width <= kMaxSize) ||
            !(tree.height <= kMaxSize))
            return tl::unexpected(std::string("SVG has an invalid size"));
        geom::Affine base;
        LengthContext viewport{tree.width, tree.height, style.font_size};
        if (vb) {
            base = view_box_transform(*vb, preserve_aspect(root), tree.width, tree.height);
            // Inside a view box lengths are in its units, so the children's percentages refer to
            // its size and no longer to the size of the drawing.
            viewport.viewport_width = vb->width;
            viewport.viewport_height = vb->height;
        }
        // The root does not pass through count_element, so it is added here and the total covers
        // it.
        ++count_;
        // Gradients, patterns, markers and clip paths resolve their lengths against this, so it
        // has to be set before the first child is built.
        root_viewport_ = viewport;
        Node node{Group{}};
        Group& g = std::get<Group>(node.value);
        g.transform = base;
        // A root that is not displayed draws nothing, at its size.
        if (trim(style.get(Prop::display)) != "none")
            build_children(root, style, base, viewport, g, Mode::normal);
        // The failure is tested before and after finish_group, because resolving the root's clip
        // path, mask or filter builds further elements and can run into a limit too.
        if (failed_) return tl::unexpected(error_);
        // The root's own opacity, blend, clip, mask and filter apply to the whole drawing.
        Node wrapped = finish_group(style, base, viewport, std::move(g), Mode::normal);
        if (failed_) return tl::unexpected(error_);
        if (auto* wg = std::get_if<Group>(&wrapped.value)) tree.root = std::move(*wg);
        tree.element_count = count_;
        tree.external_references = std::move(external_references_);
        return tree;
    }

  private:
    const XmlDocument& doc_;
    const SvgParseOptions& options_;
    StyleResolver styles_;
    // The number of build_element calls now running, counted from the depth at which the embedding
    // file stands, so that SVG images inside SVG images share one bound.
    int depth_ = 0;
    // The keys are views, so the attribute values they point at must stay in place as long as the
    // builder is used.
    std::unordered_map<std::string_view, std::uint32_t> ids_;
    // Per DOM node, whether it is being expanded right now (use, marker, pattern, clip, mask): cycles are
    // skipped.
    std::vector<std::uint8_t> active_;
    // Finished gradients and patterns by node, so that a server used by many shapes is built once
    // and shared. Results that come down to one colour are not entered: their opacity travels in
    // solid_alpha_, which has to be set anew at each request.
    std::unordered_map<std::uint32_t, std::shared_ptr<const PaintServer>> servers_;
    // Servers found to be unusable, so that further uses skip the work and go straight to their
    // fallback. A pattern met while it is being expanded is not entered, since it remains usable
    // from outside itself.
    std::unordered_set<std::uint32_t> bad_servers_;
    std::vector<Kind> kinds_;
    std::string error_;
    // Counts expansions, not just the elements of the file: three uses of a group of ten shapes
    // add 3 × (1 + 1 + 10) = 36, for the use, the group and the shapes each time.
    std::size_t count_ = 0;
    // Once set it stays set: the loops stop, count_element refuses, and build returns error_
    // instead of a tree. Code that meets it only has to unwind, as half-built results are thrown
    // away.
    bool failed_ = false;
    // Runs on through all filters of the file, so a generated result name does not occur twice
    // among them.
    int result_counter_ = 0;
    std::vector<std::string> external_references_;
    // Lists the installed families for text boxes, once per file.
    model::Document fonts_doc_ = model::new_document("Fonts");
    // Made from fonts_doc_, so it has to be declared after it: members are initialised in the
    // order of their declaration.
    SvgImportContext fonts_ = new_nested_import_context(fonts_doc_);

    // A reference to another file or address is left out unread; it is kept to be told.
    void note_external_reference(std::string_view href) {
        // Control characters become blanks so that a reference fits on one line when shown.
        // Repeats are dropped and at most 64 entries kept. The cut to 200 characters comes before
        // the comparison, so two references that differ only beyond it are listed once.
        constexpr std::size_t kMaxTold = 64, kMaxChars = 200;
        std::string shown(base::char_substr(trim(href), 0, kMaxChars));
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
        if (shown.empty() || external_references_.size() >= kMaxTold) return;
        if (std::find(external_references_.begin(), external_references_.end(), shown) ==
            external_references_.end())
            external_references_.push_back(std::move(shown));
    }

    // --- DOM access ---------------------------------------------------------------------------------

    bool is_svg(std::uint32_t e) const {
        const XmlNode& n = doc_.nodes[e];
        return !n.text && (n.ns == static_cast<std::uint32_t>(XmlNs::svg) || n.ns == 0);
    }
    std::string_view name(std::uint32_t e) const { return doc_.node_name(e); }
    std::optional<std::string_view> attr(std::uint32_t e, std::string_view local) const {
        if (const XmlAttribute* a = doc_.find_attribute(e, XmlNs::none, local)) return doc_.value(*a);
        return std::nullopt;
    }
    // A plain `href` wins over `xlink:href` when both are present, even if its target cannot be
    // found.
    std::optional<std::string_view> href(std::uint32_t e) const {
        if (const XmlAttribute* a = doc_.find_attribute(e, XmlNs::none, "href")) return doc_.value(*a);
        if (const XmlAttribute* a = doc_.find_attribute(e, XmlNs::xlink, "href")) return doc_.value(*a);
        return std::nullopt;
    }
    std::optional<std::uint32_t> element_by_id(std::string_view id) const {
        auto it = ids_.find(id);
        if (it == ids_.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::uint32_t> href_target(std::uint32_t e) const {
        auto h = href(e);
        if (!h) return std::nullopt;
        std::string_view v = trim(*h);
        if (!v.starts_with("#")) return std::nullopt;  // local references only
        return element_by_id(v.substr(1));
    }
    std::string id_of(std::uint32_t e) const { return std::string(attr(e, "id").value_or("")); }
    // The fallback also stands for a value that resolves to infinity or NaN, so the caller gets a
    // finite number as long as its fallback is one.
    double length(std::uint32_t e, std::string_view local, LengthAxis axis, const LengthContext& ctx,
                  double fallback = 0) const {
        auto v = attr(e, local);
        if (!v) return fallback;
        auto l = parse_length(*v);
        if (!l) return fallback;
        double r = resolve_length(*l, axis, ctx);
        return std::isfinite(r) ? r : fallback;
    }
    // Lengths in bounding-box units: plain numbers are fractions, percentages hundredths.
    double fraction(std::uint32_t e, std::string_view local, double fallback) const {
        auto v = attr(e, local);
        if (!v) return fallback;
        auto l = parse_length(*v);
        if (!l) return fallback;
        double r = l->unit == LengthUnit::percent ? l->value / 100 : l->value;
        return std::isfinite(r) ? r : fallback;
    }
    PreserveAspectRatio preserve_aspect(std::uint32_t e) const {
        auto v = attr(e, "preserveAspectRatio");
        return v ? parse_preserve_aspect_ratio(*v) : PreserveAspectRatio{};
    }
    Units units(std::uint32_t e, std::string_view local, Units fallback) const {
        auto v = attr(e, local);
        if (!v) return fallback;
        std::string_view t = trim(*v);
        if (t == "userSpaceOnUse") return Units::user_space_on_use;
        if (t == "objectBoundingBox") return Units::object_bounding_box;
        return fallback;
    }

    // Has to be asked before an element, gradient stop, marker instance or filter primitive is
    // expanded, and false means the caller must stop. The count is raised first and compared
    // afterwards, so max_elements itself still passes and the next one fails.
    bool count_element() {
        if (failed_) return false;
        if (++count_ > options_.max_elements) {
            failed_ = true;
            error_ = kElementLimit;
            return false;
        }
        return true;
    }

    // --- values -------------------------------------------------------------------------------------

    std::optional<CssColor> color_value(std::string_view v, const Style& style) const {
        v = trim(v);
        if (v == "currentColor" || v == "currentcolor") {
            auto c = parse_css_color(style.get(Prop::color));
            // When `color` cannot be read the default CssColor is used, so currentColor gives a
            // colour in every case. Any other unreadable value gives none, which paint turns into
            // no paint.
            return c ? c : CssColor{};
        }
        return parse_css_color(v);
    }

    // A fill or stroke value; none for "none" and for references that resolve to nothing without fallback.
    // The fill and stroke of the element a `use` or a marker draws for: what context-fill and
    // context-stroke paint with.
    std::optional<Paint> context_fill_, context_stroke_;

    std::optional<Paint> paint(std::string_view v, double opacity, const Style& style) {
        v = paint_without_icc(v);
        if (v == "context-fill" || v == "context-stroke") {
            // Works on a copy and changes only its opacity, so the context paint stays as it was
            // for the next element that asks. Outside a `use` or a marker the member is empty and
            // nothing is painted.
            std::optional<Paint> p = v == "context-fill" ? context_fill_ : context_stroke_;
            if (p) p->opacity = opacity;
            return p;
        }
        if (v.empty() || v == "none") return std::nullopt;
        if (auto url = local_url(v)) {
            auto [id, fallback] = *url;
            auto target = id.empty() ? std::nullopt : element_by_id(id);
            // The choices are tried in turn: the server, if it can be built, then the fallback
            // after the url, then nothing. `url(#missing) red` paints red and `url(#missing)`
            // alone paints nothing.
            if (target) {
                // A gradient that comes down to one colour arrives as a Color with its opacity in
                // solid_alpha_. The product has to be taken at once, because the next call of
                // paint_server may overwrite that member.
                if (auto server = paint_server(*target)) {
                    if (auto solid = std::get_if<Color>(&*server))
                        return Paint{*solid, nullptr, opacity * solid_alpha_, nullptr, nullptr};
                    Paint out{
                        {}, std::get<std::shared_ptr<const PaintServer>>(*server), opacity, nullptr, nullptr};
                    // Beside a working server the fallback is kept only when it is a plain colour.
                    // One that is itself a server is dropped, so the fallback of a Paint does not
                    // lead to another server.
                    if (!fallback.empty() && fallback != "none")
                        if (auto f = paint(fallback, opacity, style); f && !f->server)
                            out.fallback = std::make_shared<const Paint>(std::move(*f));
                    return out;
                }
            }
            if (fallback.empty() || fallback == "none") return std::nullopt;
            // The fallback is shorter than v, so the recursion ends. A list of several urls is
            // thereby tried from the left until one of them works.
            return paint(fallback, opacity, style);
        }
        auto c = color_value(v, style);
        if (!c) return std::nullopt;
        // The colour's own alpha and the property's opacity multiply: a colour with alpha 0.5
        // under a fill-opacity of 0.5 is painted at 0.25.
        return Paint{{c->r, c->g, c->b}, nullptr, opacity * c->alpha, nullptr, nullptr};
    }

    // --- paint servers ------------------------------------------------------------------------------

    double solid_alpha_ = 1;  // the opacity of the last single-stop gradient

    std::vector<GradientStop> stops_of(std::uint32_t e) {
        std::vector<GradientStop> stops;
        double last = 0;
        for (std::uint32_t c = doc_.nodes[e].first_child; c != kNoNode; c = doc_.nodes[c].next_sibling) {
            if (!is_svg(c) || name(c) != "stop") continue;
            if (!count_element()) return {};
            // in_place takes only the node, so a stop's style comes from where it stands in the
            // file and not from the shape being painted. The cache in paint_server needs this,
            // since whichever shape asks first fixes the result for the others.
            Style s = styles_.in_place(c);
            GradientStop stop;
            double offset = fraction(c, "offset", 0);
            offset = std::clamp(offset, 0.0, 1.0);
            // An offset may not fall below the one before it: 0.6 followed by 0.3 becomes 0.6 and
            // 0.6, a hard edge at that place, and the list stays in ascending order.
            stop.offset = std::max(offset, last);
            last = stop.offset;
            auto color = color_value(s.get(Prop::stop_color), s);
            if (!color) color = CssColor{};
            stop.color = {color->r, color->g, color->b};
            stop.opacity = parse_opacity(s.get(Prop::stop_opacity)) * color->alpha;
            stops.push_back(stop);
        }
        return stops;
    }

    // The href chain of a gradient or pattern, nearest first; empty when it runs in a cycle.
    std::vector<std::uint32_t> href_chain(std::uint32_t e) {
        std::vector<std::uint32_t> chain{e};
        while (auto next = href_target(chain.back())) {
            // A repeated element means that the references run in a circle. The whole chain is
            // given up, and paint_server records the server as unusable.
            if (std::find(chain.begin(), chain.end(), *next) != chain.end()) return {};
            std::string_view n = name(*next);
            // A reference to some other kind of element ends the chain without spoiling it, so
            // what was gathered up to there still counts.
            if (n != "linearGradient" && n != "radialGradient" && n != "pattern") break;
            chain.push_back(*next);
            if (chain.size() > 256) return {};
        }
        return chain;
    }

    std::optional<std::string_view> chain_attr(const std::vector<std::uint32_t>& chain,
                                               std::string_view local, bool same_kind_only = false) const {
        for (std::uint32_t e : chain) {
            if (same_kind_only && name(e) != name(chain.front())) continue;
            if (auto v = attr(e, local)) return v;
        }
        return std::nullopt;
    }
    // Gives the element and not its value, because the caller reads the attribute again under the
    // rules that fit it, through units, length or fraction.
    std::optional<std::uint32_t> chain_owner(const std::vector<std::uint32_t>& chain,
                                             std::string_view local) const {
        for (std::uint32_t e : chain)
            if (attr(e, local)) return e;
        return std::nullopt;
    }
    // Across a gradient's chain: its own kind's attributes come from gradients of that kind only, the
    // shared ones from any gradient, and a pattern in the chain gives neither.
    std::optional<std::uint32_t> gradient_owner(const std::vector<std::uint32_t>& chain,
                                                std::string_view local, bool own_kind) const {
        for (std::uint32_t e : chain) {
            std::string_view n = name(e);
            if (own_kind ? n != name(chain.front()) : n == "pattern") continue;
            if (attr(e, local)) return e;
        }
        return std::nullopt;
    }

    using ServerResult = std::variant<Color, std::shared_ptr<const PaintServer>>;

    std::optional<ServerResult> paint_server(std::uint32_t e) {
        std::string_view n = name(e);
        if (!is_svg(e) || (n != "linearGradient" && n != "radialGradient" && n != "pattern"))
            return std::nullopt;
        if (bad_servers_.count(e)) return std::nullopt;
        if (auto it = servers_.find(e); it != servers_.end()) return ServerResult{it->second};
        auto chain = href_chain(e);
        if (chain.empty()) {
            bad_servers_.insert(e);
            return std::nullopt;
        }
        if (n == "pattern") {
            if (active_[e]) return std::nullopt;  // painting itself: no paint here, but not broken
            auto p = pattern(e, chain);
            if (!p) {
                bad_servers_.insert(e);
                return std::nullopt;
            }
            servers_.emplace(e, p);
            return ServerResult{p};
        }
        // The stops come as a block from the nearest gradient in the chain that has any. They are
        // not merged, so one stop of its own keeps a gradient from taking over those it refers to.
        std::vector<GradientStop> stops;
        for (std::uint32_t g : chain) {
            if (name(g) == "pattern") continue;
            stops = stops_of(g);
            if (!stops.empty()) break;
        }
        if (stops.empty()) {
            bad_servers_.insert(e);
            return std::nullopt;
        }
        // A single stop is a plain colour without geometry, so it is answered before units,
        // transform and coordinates are read, and none of those can make it unusable.
        if (stops.size() == 1) {
            solid_alpha_ = stops[0].opacity;
            return ServerResult{stops[0].color};
        }
        // When no gradient in the chain names its units, e itself is asked. It lacks the attribute
        // as well, so units gives the bounding-box default.
        Units u = units(gradient_owner(chain, "gradientUnits", false).value_or(e), "gradientUnits",
                        Units::object_bounding_box);
        auto shared = [&](std::string_view local) -> std::optional<std::string_view> {
            if (auto owner = gradient_owner(chain, local, false)) return attr(*owner, local);
            return std::nullopt;
        };
        geom::Affine transform =
            parse_transform_list(shared("gradientTransform").value_or(std::string_view()));
        SpreadMethod spread = SpreadMethod::pad;
        if (auto s = shared("spreadMethod")) {
            if (trim(*s) == "reflect") spread = SpreadMethod::reflect;
            if (trim(*s) == "repeat") spread = SpreadMethod::repeat;
        }
        // Lengths refer to the root viewport and not to that of the shape being painted, so a
        // cached server fits shapes in different nested viewports alike.
        LengthContext ctx = root_viewport();
        // The default depends on the units: a missing x2 is 1 in bounding-box units and the
        // viewport's width in user space, which is 100% in both. Coordinates are looked up only on
        // gradients of the same kind as the first.
        auto coord = [&](std::string_view local, LengthAxis axis, double bbox_default, double user_default) {
            auto owner = gradient_owner(chain, local, true);
            if (!owner) return u == Units::object_bounding_box ? bbox_default : user_default;
            return u == Units::object_bounding_box ? fraction(*owner, local, bbox_default)
                                                   : length(*owner, local, axis, ctx, user_default);
        };
        // A transform that cannot be inverted squeezes the plane onto a line or a point, so there
        // would be no telling which colour belongs to a given place. The server is recorded as
        // unusable and the paint's fallback applies.
        if (!transform.invertible()) {
            bad_servers_.insert(e);
            return std::nullopt;
        }
        std::shared_ptr<PaintServer> server;
        if (n == "linearGradient") {
            LinearGradient g;
            g.id = id_of(e);
            g.units = u;
            g.transform = transform;
            g.spread = spread;
            g.x1 = coord("x1", LengthAxis::x, 0, 0);
            g.y1 = coord("y1", LengthAxis::y, 0, 0);
            g.x2 = coord("x2", LengthAxis::x, 1, ctx.viewport_width);
            g.y2 = coord("y2", LengthAxis::y, 0, 0);
            g.stops = std::move(stops);
            server = std::make_shared<PaintServer>(std::move(g));
        } else {
            RadialGradient g;
            g.id = id_of(e);
            g.units = u;
            g.transform = transform;
            g.spread = spread;
            g.cx = coord("cx", LengthAxis::x, 0.5, ctx.viewport_width / 2);
            g.cy = coord("cy", LengthAxis::y, 0.5, ctx.viewport_height / 2);
            g.r = coord("r", LengthAxis::other, 0.5,
                        resolve_length({50, LengthUnit::percent}, LengthAxis::other, ctx));
            // A missing focal point falls on the centre, wherever inheritance has put it. That is
            // why the owner is tested here and coord is not left to apply a fixed default: with cx
            // = 0.3 and no fx, fx becomes 0.3 and not 0.5.
            g.fx = gradient_owner(chain, "fx", true) ? coord("fx", LengthAxis::x, 0.5, 0) : g.cx;
            g.fy = gradient_owner(chain, "fy", true) ? coord("fy", LengthAxis::y, 0.5, 0) : g.cy;
            g.fr = coord("fr", LengthAxis::other, 0, 0);
            if (!(g.r > 0)) {
                // A zero radius paints the last stop's colour.
                solid_alpha_ = stops.back().opacity;
                return ServerResult{stops.back().color};
            }
            g.stops = std::move(stops);
            server = std::make_shared<PaintServer>(std::move(g));
        }
        servers_.emplace(e, server);
        return ServerResult{std::shared_ptr<const PaintServer>(server)};
    }

    // Builds the tile's content once, independent of the shape that asked. A tile without area or
    // a transform that cannot be inverted gives null, which paint_server remembers so that the
    // shape's fallback is used from then on.
    std::shared_ptr<const PaintServer> pattern(std::uint32_t e, const std::vector<std::uint32_t>& chain) {
        if (active_[e]) return nullptr;
        Pattern p;
        p.id = id_of(e);
        p.units =
            units(chain_owner(chain, "patternUnits").value_or(e), "patternUnits", Units::object_bounding_box);
        p.content_units = units(chain_owner(chain, "patternContentUnits").value_or(e), "patternContentUnits",
                                Units::user_space_on_use);
        p.transform =
            parse_transform_list(chain_attr(chain, "patternTransform").value_or(std::string_view()));
        if (!p.transform.invertible()) return nullptr;
        LengthContext ctx = root_viewport();
        auto coord = [&](std::string_view local, LengthAxis axis) {
            auto owner = chain_owner(chain, local);
            if (!owner) return 0.0;
            return p.units == Units::object_bounding_box ? fraction(*owner, local, 0)
                                                         : length(*owner, local, axis, ctx, 0);
        };
        double x = coord("x", LengthAxis::x), y = coord("y", LengthAxis::y);
        double w = coord("width", LengthAxis::x), h = coord("height", LengthAxis::y);
        if (!(w > 0) || !(h > 0)) return nullptr;
        p.rect = {x, y, x + w, y + h};
        // The content comes whole from the nearest pattern in the chain that has an element child
        // of any kind. Text does not count, so a pattern holding nothing but a line break still
        // takes over the content of the one it refers to.
        std::uint32_t content = e;
        for (std::uint32_t c : chain) {
            bool has = false;
            for (std::uint32_t k = doc_.nodes[c].first_child; k != kNoNode && !has;
                 k = doc_.nodes[k].next_sibling)
                has = !doc_.nodes[k].text;
            if (has) {
                content = c;
                break;
            }
        }
        geom::Affine base;
        LengthContext inner = ctx;
        if (auto vb_owner = chain_owner(chain, "viewBox")) {
            if (auto vb = parse_view_box(*attr(*vb_owner, "viewBox"))) {
                auto par_owner = chain_owner(chain, "preserveAspectRatio");
                PreserveAspectRatio aspect = par_owner ? preserve_aspect(*par_owner) : PreserveAspectRatio{};
                // In bounding-box units the tile's size in user space depends on the shape, so the
                // view box and its aspect are stored with the pattern. In user space w and h are
                // already known, and the mapping goes straight into the content's transform.
                if (p.units == Units::object_bounding_box) {
                    p.view_box = *vb;
                    p.view_aspect = aspect;
                } else {
                    base = view_box_transform(*vb, aspect, w, h);
                }
                p.content_units = Units::user_space_on_use;  // a view box overrides the content units
                inner.viewport_width = vb->width;
                inner.viewport_height = vb->height;
            }
        }
        // The flag goes on e, the pattern that was asked for, even when the content belongs to
        // another one. A shape in the tile that paints with e then finds the flag and gets no
        // paint, where it would otherwise recurse without end.
        active_[e] = 1;
        auto root = std::make_shared<Group>();
        root->transform = base;
        Style style = styles_.in_place(content);
        build_children(content, style, base, inner, *root, Mode::normal);
        // Cleared before the failure test so that no way out leaves it set; a flag left behind
        // would make later references pass over the pattern.
        active_[e] = 0;
        if (failed_) return nullptr;
        p.root = std::move(root);
        return std::make_shared<PaintServer>(std::move(p));
    }

    LengthContext root_viewport() const { return root_viewport_; }
    LengthContext root_viewport_{100, 100, 16};

    // --- structure ----------------------------------------------------------------------------------

    void build_children(std::uint32_t parent, const Style& style, const geom::Affine& abs,
                        const LengthContext& vp, Group& out, Mode mode) {
        // Counts the drawable children first, so that the vector is enlarged once and does not
        // move its nodes again and again in a wide group. Each child adds at most one node, so the
        // count is an upper bound.
        std::size_t elements = 0;
        for (std::uint32_t c = doc_.nodes[parent].first_child; c != kNoNode; c = doc_.nodes[c].next_sibling)
            elements += kinds_[c] != Kind::other;
        out.children.reserve(out.children.size() + elements);
        for (std::uint32_t c = doc_.nodes[parent].first_child; c != kNoNode && !failed_;
             c = doc_.nodes[c].next_sibling)
            if (!doc_.nodes[c].text) build_element(c, style, abs, vp, out, mode);
    }

    bool passes_conditions(std::uint32_t e) const {
        // The attribute fails the element by its mere presence, whatever it holds, even an empty
        // list.
        if (attr(e, "requiredExtensions")) return false;
        if (auto features = attr(e, "requiredFeatures"); features && !features_supported(*features))
            return false;
        if (auto lang = attr(e, "systemLanguage")) {
            // English alone matches: `de, en-GB` passes through its second entry, while `de` or an
            // empty list fails. The attribute decides the result as soon as it is present.
            std::string_view list = *lang;
            std::size_t i = 0;
            while (i <= list.size()) {
                std::size_t comma = list.find(',', i);
                std::string_view one =
                    trim(list.substr(i, comma == std::string_view::npos ? comma : comma - i));
                if (one == "en" || one.starts_with("en-")) return true;
                if (comma == std::string_view::npos) break;
                i = comma + 1;
            }
            return false;
        }
        return true;
    }

    bool is_graphic(std::uint32_t e) const { return kinds_[e] != Kind::other; }
    static bool is_shape(Kind k) { return k >= Kind::path; }

    // Expansions (use chains, markers, patterns, clips) nest deeper than the document: the depth is bounded
    // here so that the recursion stays within the stack.
    void build_element(std::uint32_t e, const Style& parent_style, const geom::Affine& parent_abs,
                       const LengthContext& vp, Group& out, Mode mode) {
        if (failed_) return;
        if (depth_ >= kMaxBuildDepth) {
            failed_ = true;
            error_ = fmt::format("elements nested more than {} deep", kMaxBuildDepth);
            return;
        }
        // build_element_at has many early returns, so the counter is raised and lowered out here,
        // where each of them passes. Counting inside it would leave the depth too high after a
        // return that forgot to lower it.
        ++depth_;
        build_element_at(e, parent_style, parent_abs, vp, out, mode);
        --depth_;
    }

    // Turns one element into at most one node of `out`. Containers fill g; a text, image or shape
    // without group effects is pushed bare and returns early; the rest go through finish_group,
    // which adds what applies to the element as a whole.
    void build_element_at(std::uint32_t e, const Style& parent_style, const geom::Affine& parent_abs,
                          const LengthContext& vp, Group& out, Mode mode) {
        const Kind k = kinds_[e];
        if (k == Kind::other) return;
        if (mode == Mode::clip && k != Kind::use && k != Kind::text && !is_shape(k)) return;
        // Counted before the style and `display` are looked at, so elements that are not displayed
        // use up the limit too, as working out their style takes time as well.
        if (!count_element()) return;
        Style style = styles_.cascade(e, parent_style);
        if (trim(style.get(Prop::display)) == "none") return;
        // Font-relative lengths on this element and below refer to its own font size, while the
        // viewport stays the nearest enclosing one.
        LengthContext ctx = vp;
        ctx.font_size = style.font_size;
        // The attribute or the CSS property of the same name, the latter winning as the cascade says.
        geom::Affine local = parse_transform_list(style.get(Prop::transform));
        geom::Affine abs = parent_abs * local;
        // A transform that cannot be inverted draws nothing, and neither does one past the doubles.
        if (!abs.invertible() || !finite(abs)) return;

        Group g;
        g.id = id_of(e);
        g.transform = abs;
        if (k == Kind::g || k == Kind::a) {
            build_children(e, style, abs, ctx, g, mode);
        } else if (k == Kind::switch_) {
            // Only the first child that passes its conditions is built, even if it then draws
            // nothing, because of `display` for example. Later children are not tried in its
            // place.
            for (std::uint32_t c = doc_.nodes[e].first_child; c != kNoNode; c = doc_.nodes[c].next_sibling) {
                if (!is_graphic(c) || !passes_conditions(c)) continue;
                build_element(c, style, abs, ctx, g, mode);
                break;
            }
        } else if (k == Kind::svg) {
            if (!nested_viewport(e, e, style, abs, ctx, g, mode, std::nullopt, std::nullopt)) return;
        } else if (k == Kind::use) {
            if (!use(e, style, abs, ctx, g, mode)) return;
        } else if (k == Kind::text) {
            auto text = text_node(e, style, abs, ctx);
            if (!text) return;
            if (mode == Mode::clip) {
                // Glyphs clip by their outlines, each under the clip-rule; paint plays no part.
                auto fill = std::make_shared<const Fill>(Fill{Paint{}, clip_rule(style)});
                for (TextChunk& chunk : text->chunks)
                    for (TextSpan& span : chunk.spans) {
                        span.fill = fill;
                        span.stroke = nullptr;
                    }
            }
            // Without group effects the node can go directly into the parent: its transform is
            // absolute and it carries the element's id itself, so a group around it would add
            // nothing.
            if (!needs_group(style)) {
                out.children.push_back(Node{std::move(*text)});
                return;
            }
            g.children.push_back(Node{std::move(*text)});
        } else if (k == Kind::image) {
            if (mode == Mode::clip) return;
            auto image = image_node(e, style, abs, ctx);
            if (!image) return;
            if (!needs_group(style)) {
                out.children.push_back(Node{std::move(*image)});
                return;
            }
            g.children.push_back(Node{std::move(*image)});
        } else {
            auto path = shape(e, style, abs, ctx, mode);
            if (!path) return;
            // Markers go into g next to the path, so the element's opacity, clip path, mask and
            // filters treat the path and its markers as one picture. A shape with neither markers
            // nor group effects skips the group.
            auto markers = mode == Mode::normal ? marker_groups(e, style, *path) : std::vector<Node>{};
            bool plain = markers.empty() && !needs_group(style);
            if (plain) {
                out.children.push_back(Node{std::move(*path)});
                return;
            }
            g.children.push_back(Node{std::move(*path)});
            for (auto& m : markers)
                g.children.push_back(std::move(m));
        }
        if (failed_) return;
        Node node = finish_group(style, abs, ctx, std::move(g), mode);
        // finish_group returns a node in every case and reports a hidden element through this
        // flag. It has to be taken down here, or it would hide the next element to be finished as
        // well.
        if (skip_next_) {
            skip_next_ = false;
            return;
        }
        // Nothing drawn; a filter may still paint (a flood, say), which the import has to say it leaves out.
        if (auto* gg = std::get_if<Group>(&node.value);
            gg != nullptr && gg->children.empty() && gg->filters.empty())
            return;
        out.children.push_back(std::move(node));
    }

    // --- text ---------------------------------------------------------------------------------------

    struct TextChar {
        // One entry stands for one code point and not for a byte, because the x, y, dx, dy and
        // rotate lists count characters. x and y are optional since setting one starts a new
        // chunk, which a zero could not tell from an absent value.
        char32_t c;
        std::uint32_t span;      // index into the element's span styles
        std::uint32_t flow = 0;  // 0: straight; otherwise 1 + index into the element's text paths
        std::optional<double> x{}, y{};
        float dx = 0, dy = 0, rotate = 0;
    };
    // The half-open range of characters that an element's position lists apply to. begin is the
    // number of characters collected when the element opens, and end is filled in when it closes.
    // The context is kept because the lists are read only after the walk, with this element's font
    // size.
    struct TextPositions {
        std::size_t begin = 0, end = 0;
        std::uint32_t element = 0;
        LengthContext ctx;
    };
    struct TextFlow {
        std::shared_ptr<const geom::Path> path;
        double start_offset = 0;
        bool fraction = false;
    };
    // The state of one walk over a text element. styles and anchors run in parallel and are both
    // indexed by TextChar::span, so a push to one needs a push to the other. Entry 0 belongs to
    // the text element itself.
    struct TextCollect {
        std::vector<TextFlow> flows;
        std::uint32_t flow = 0;
        std::vector<TextChar> chars;
        std::vector<TextSpan> styles;
        std::vector<TextAnchor> anchors;       // by span style
        std::vector<TextPositions> positions;  // in document order: outer elements before inner ones
        std::size_t elements = 0;
    };

    // Splits at commas and takes one pair of quotes off each name: `'A B', serif` gives `A B` and
    // `serif`. Empty entries are dropped, and reading stops at 64 families.
    static std::vector<std::string> font_families(std::string_view list) {
        std::vector<std::string> out;
        std::size_t i = 0;
        while (i < list.size() && out.size() < 64) {
            std::size_t comma = list.find(',', i);
            std::string_view one = trim(list.substr(i, comma == std::string_view::npos ? comma : comma - i));
            if (one.size() >= 2 && (one.front() == '"' || one.front() == '\'') && one.back() == one.front())
                one = one.substr(1, one.size() - 2);
            if (!one.empty()) out.emplace_back(one);
            if (comma == std::string_view::npos) break;
            i = comma + 1;
        }
        return out;
    }

    static int font_weight(std::string_view v, int parent) { return resolve_font_weight(v, parent); }

    // The parent span supplies what the cascaded style alone does not: the numeric weight that a
    // relative one starts from, and the decorations of the elements outside. It is null for the
    // text element itself.
    TextSpan text_span_style(const Style& style, const LengthContext& ctx, const TextSpan* parent,
                             std::string_view parent_weight) {
        TextSpan s;
        if (auto fp = paint(style.get(Prop::fill), parse_opacity(style.get(Prop::fill_opacity)), style))
            s.fill = std::make_shared<const Fill>(Fill{
                *fp, trim(style.get(Prop::fill_rule)) == "evenodd" ? FillRule::evenodd : FillRule::nonzero});
        if (auto sp = paint(style.get(Prop::stroke), parse_opacity(style.get(Prop::stroke_opacity)), style))
            if (auto st = stroke(*sp, style, ctx)) s.stroke = std::make_shared<const Stroke>(std::move(*st));
        s.families = font_families(style.get(Prop::font_family));
        // An inherited relative weight was already applied to the parent.
        std::string_view w = trim(style.get(Prop::font_weight));
        // Without a parent span the text's own computed weight holds, taken against its ancestors'.
        if (!parent)
            s.weight = style.font_weight;
        else
            s.weight = (w == "bolder" || w == "lighter") && w == trim(parent_weight)
                           ? parent->weight
                           : font_weight(w, parent->weight);
        std::string_view fs = trim(style.get(Prop::font_style));
        s.italic = fs == "italic" || fs.starts_with("oblique");
        s.font_size = style.font_size;
        std::string_view ls = trim(style.get(Prop::letter_spacing));
        if (ls != "normal") {
            if (auto l = parse_length(ls)) {
                double v = resolve_length(*l, LengthAxis::x, ctx);
                if (std::isfinite(v)) s.letter_spacing = v;
            }
        }
        s.small_caps = trim(style.get(Prop::font_variant)).find("small-caps") != std::string_view::npos;
        std::string_view deco = style.get(Prop::text_decoration);
        // Decorations add up on the way down: a `line-through` tspan in an underlined text shows
        // both lines, and a tspan with `none` does not remove the outer one.
        s.underline = (parent && parent->underline) || deco.find("underline") != std::string_view::npos;
        s.overline = (parent && parent->overline) || deco.find("overline") != std::string_view::npos;
        s.line_through =
            (parent && parent->line_through) || deco.find("line-through") != std::string_view::npos;
        std::string_view vis = trim(style.get(Prop::visibility));
        s.visible = vis != "hidden" && vis != "collapse";
        s.vertical_turn = vertical_turn(style);
        s.stroke_first = stroke_before_fill(style.get(Prop::paint_order));
        return s;
    }

    // The older glyph-orientation-vertical wins over text-orientation when it names an angle.
    static int vertical_turn(const Style& style) {
        // Gives 0, 90, 180 or 270, or -1 when neither property settles the turn. `-90` becomes 270
        // and `100grad` becomes 90. An angle that is no quarter turn, such as 45, is passed over
        // and text-orientation decides.
        std::string_view g = trim(style.get(Prop::glyph_orientation_vertical));
        if (g != "auto") {
            std::optional<double> deg;
            double unit = 1;
            if (g.ends_with("deg")) {
                deg = parse_svg_number(g.substr(0, g.size() - 3));
            } else if (g.ends_with("grad")) {
                // This branch has to come before the one for `rad`, because `100grad` ends in
                // those three letters too.
                deg = parse_svg_number(g.substr(0, g.size() - 4));
                unit = 0.9;
            } else if (g.ends_with("rad")) {
                deg = parse_svg_number(g.substr(0, g.size() - 3));
                unit = 180 / std::numbers::pi;
            } else {
                deg = parse_svg_number(g);
            }
            if (deg) *deg *= unit;
            if (deg && std::isfinite(*deg)) {
                double turn = std::fmod(*deg, 360);
                if (turn < 0) turn += 360;
                // The 360 catches angles just short of a full turn, such as 359.9999999, which lie
                // too far from 0 to match it. The remainder turns it into 0.
                for (int q : {0, 90, 180, 270, 360})
                    if (std::abs(turn - q) < 1e-6) return q % 360;
            }
        }
        std::string_view o = trim(style.get(Prop::text_orientation));
        if (o == "upright") return 0;
        if (o == "sideways" || o == "sideways-right") return 90;
        return -1;
    }

    // The CSS property is asked first. Failing that, the nearest `xml:space` on the element or its
    // ancestors decides whatever its value, so an inner `default` ends an outer `preserve`.
    static bool preserves_space(const XmlDocument& doc, std::uint32_t e, const Style& style) {
        std::string_view ws = trim(style.get(Prop::white_space));
        if (ws == "pre" || ws == "pre-wrap" || ws == "break-spaces" || ws == "pre-line") return true;
        for (std::uint32_t n = e; n != kNoNode; n = doc.nodes[n].parent)
            if (const XmlAttribute* a = doc.find_attribute(n, XmlNs::xml, "space"))
                return trim(doc.value(*a)) == "preserve";
        return false;
    }

    // Without preservation line feeds vanish, tabs become blanks and runs of blanks shrink to one:
    // `a`, a line feed, two blanks and `b` give `a b`. The test looks at what has been collected
    // so far, so runs are joined across element borders and blanks at the very start are dropped.
    // text_node removes the one at the end.
    void append_text_chars(std::string_view text, bool preserve, std::uint32_t span, TextCollect& out) {
        for (char32_t ch : base::decode_utf8(text)) {
            if (ch == '\r') continue;
            if (ch == '\n') {
                if (!preserve) continue;
                ch = ' ';
            }
            if (ch == '\t') ch = ' ';
            if (!preserve && ch == ' ' && (out.chars.empty() || out.chars.back().c == ' ')) continue;
            if (out.chars.size() >= kMaxTextChars) break;
            out.chars.push_back(TextChar{ch, span, out.flow});
        }
    }

    // A tref draws the character data of the element it references, all of its descendants' in document
    // order, in the tref's own style: the referenced element's styles and positions do not come along.
    // It may reference any element of the file, outside the drawing too.
    void referenced_text(std::uint32_t tref, bool preserve, std::uint32_t span, TextCollect& out) {
        auto target = href_target(tref);
        if (!target) return;
        const std::uint32_t top = *target;
        std::uint32_t n = doc_.nodes[top].first_child;
        // Visits the subtree in document order without recursion: down to the first child, else to
        // the next sibling, else up until an ancestor has one. Coming back to `top` ends the walk,
        // which keeps it from running on into the siblings of the referenced element.
        while (n != kNoNode && out.chars.size() < kMaxTextChars) {
            const XmlNode& node = doc_.nodes[n];
            // Every tref walks its target anew: the nodes and bytes walked are bounded across the file.
            std::size_t cost = 1 + (node.text ? node.value_length : 0);
            // Compared by subtraction so that no sum can overflow. referenced_cost_ never passes
            // the limit, as it grows only after this test, so the difference cannot wrap around
            // either.
            if (cost > kMaxReferencedText - referenced_cost_) return;
            referenced_cost_ += cost;
            if (node.text) {
                append_text_chars(doc_.text(n), preserve, span, out);
            } else if (node.first_child != kNoNode) {
                n = node.first_child;
                continue;
            }
            while (n != top && doc_.nodes[n].next_sibling == kNoNode)
                n = doc_.nodes[n].parent;
            if (n == top) break;
            n = doc_.nodes[n].next_sibling;
        }
    }
    std::size_t referenced_cost_ = 0;

    // Walks the content in document order, adding characters and one style for each nested tspan,
    // a, textPath or tref. `span` is the style of e itself, so text that follows a closed tspan
    // goes on in the style it had before.
    void collect_text(std::uint32_t e, const Style& style, const LengthContext& ctx, std::uint32_t span,
                      TextCollect& out, int level) {
        bool preserve = preserves_space(doc_, e, style);
        for (std::uint32_t c = doc_.nodes[e].first_child; c != kNoNode && !failed_;
             c = doc_.nodes[c].next_sibling) {
            if (doc_.nodes[c].text) {
                append_text_chars(doc_.text(c), preserve, span, out);
                continue;
            }
            if (!is_svg(c)) continue;
            std::string_view n = name(c);
            bool path = n == "textPath";
            bool tref = n == "tref";
            if (n != "tspan" && n != "a" && !path && !tref) continue;
            // This recursion does not pass through build_element and its depth check, so it has a
            // limit of its own. Inline elements nested deeper are left out together with their
            // text, without failing the build.
            if (level >= 64 || !count_element()) continue;
            Style cs = styles_.cascade(c, style);
            if (trim(cs.get(Prop::display)) == "none") continue;
            LengthContext cctx = ctx;
            cctx.font_size = cs.font_size;
            // Put back after the child, so that text following a textPath runs straight again.
            std::uint32_t outer_flow = out.flow;
            if (path) {
                if (out.flow != 0) continue;  // a textPath inside a textPath draws nothing
                out.flows.push_back(text_flow(c, cctx));
                out.flow = static_cast<std::uint32_t>(out.flows.size());
            }
            std::uint32_t child_span = static_cast<std::uint32_t>(out.styles.size());
            // The span is finished before it is pushed: it reads its parent through a pointer into
            // the same vector, and a push may move the storage.
            TextSpan st = text_span_style(cs, cctx, &out.styles[span], style.get(Prop::font_weight));
            out.styles.push_back(std::move(st));
            std::string_view anchor = trim(cs.get(Prop::text_anchor));
            out.anchors.push_back(anchor == "middle" ? TextAnchor::middle
                                  : anchor == "end"  ? TextAnchor::end
                                                     : TextAnchor::start);
            // The range is entered before the content is collected, which puts outer elements
            // ahead of inner ones as text_node needs. An index is kept because nested pushes may
            // move the entries. A textPath gets no range, so position lists on it are not read.
            std::size_t at = out.positions.size();
            if (!path) out.positions.push_back(TextPositions{out.chars.size(), 0, c, cctx});
            if (tref)
                referenced_text(c, preserves_space(doc_, c, cs), child_span, out);
            else
                collect_text(c, cs, cctx, child_span, out, level + 1);
            if (!path) out.positions[at].end = out.chars.size();
            out.flow = outer_flow;
        }
    }

    // The outline a textPath follows: its `path` attribute, else the path element it references (with
    // that element's own transform). An empty outline draws nothing.
    TextFlow text_flow(std::uint32_t e, const LengthContext& ctx) {
        TextFlow f;
        geom::Path data;
        if (auto d = attr(e, "path")) {
            data = parse_path_data(*d);
        } else if (auto target = href_target(e); target && is_svg(*target) && name(*target) == "path") {
            data = geom::transformed(
                parse_path_data(attr(*target, "d").value_or(std::string_view())),
                parse_transform_list(attr(*target, "transform").value_or(std::string_view())));
        }
        // Set even when no outline was found, so a chunk on a textPath can be told from straight
        // text, whose chunk has no path at all.
        f.path = std::make_shared<const geom::Path>(std::move(data));
        if (auto so = attr(e, "startOffset")) {
            if (auto l = parse_length(*so)) {
                // A percentage refers to the length of the path, which is not measured here, so it
                // is stored as a fraction: `25%` becomes 0.25 with the flag set, while `25`
                // becomes 25 user units.
                if (l->unit == LengthUnit::percent) {
                    f.start_offset = l->value / 100;
                    f.fraction = true;
                } else {
                    f.start_offset = resolve_length(*l, LengthAxis::x, ctx);
                }
                if (!std::isfinite(f.start_offset)) f.start_offset = 0;
            }
        }
        return f;
    }

    std::vector<double> length_list(std::uint32_t e, std::string_view local, LengthAxis axis,
                                    const LengthContext& ctx) const {
        std::vector<double> out;
        auto v = attr(e, local);
        if (!v) return out;
        std::string_view t = *v;
        // Reading stops at the first entry that cannot be read or is not finite, and the values
        // before it are kept and applied.
        while (!trim(t).empty() && out.size() < kMaxTextChars) {
            auto l = read_length(t);
            if (!l) break;
            double d = resolve_length(*l, axis, ctx);
            if (!std::isfinite(d)) break;
            out.push_back(d);
        }
        return out;
    }

    std::optional<TextNode> text_node(std::uint32_t e, const Style& style, const geom::Affine& abs,
                                      const LengthContext& ctx) {
        // Works in four steps: collect the characters, drop the blanks at the end, lay the
        // position lists over the characters, and cut them into chunks and spans. The first
        // entries of styles, anchors and positions are pushed beforehand, because collect_text
        // starts with span 0 and reads that style as the parent.
        TextCollect col;
        col.styles.push_back(text_span_style(style, ctx, nullptr, {}));
        std::string_view anchor = trim(style.get(Prop::text_anchor));
        col.anchors.push_back(anchor == "middle" ? TextAnchor::middle
                              : anchor == "end"  ? TextAnchor::end
                                                 : TextAnchor::start);
        col.positions.push_back(TextPositions{0, 0, e, ctx});
        collect_text(e, style, ctx, 0, col, 0);
        if (failed_) return std::nullopt;
        if (!preserves_space(doc_, e, style))
            while (!col.chars.empty() && col.chars.back().c == ' ')
                col.chars.pop_back();
        // Taken after the blanks at the end are gone. Ranges of nested elements may still reach
        // past the last character, which is why the loop below takes the smaller of the two ends.
        col.positions[0].end = col.chars.size();
        if (col.chars.empty()) return std::nullopt;
        // Outer elements first, so that a tspan's own lists win for its characters.
        for (const auto& pos : col.positions) {
            std::size_t end = std::min(pos.end, col.chars.size());
            if (pos.begin >= end) continue;
            // The k-th value goes to the k-th character of the range. Surplus values are dropped,
            // and characters beyond the list keep what an outer element gave them. With `1 2 3` on
            // the text and `9` on a tspan around its third character, the x values come out as 1,
            // 2 and 9.
            auto apply = [&](std::string_view local, LengthAxis axis, auto set) {
                auto list = length_list(pos.element, local, axis, pos.ctx);
                for (std::size_t k = 0; k < list.size() && pos.begin + k < end; ++k)
                    set(col.chars[pos.begin + k], list[k]);
            };
            apply("x", LengthAxis::x, [](TextChar& c, double v) { c.x = v; });
            apply("y", LengthAxis::y, [](TextChar& c, double v) { c.y = v; });
            apply("dx", LengthAxis::x, [](TextChar& c, double v) { c.dx = static_cast<float>(v); });
            apply("dy", LengthAxis::y, [](TextChar& c, double v) { c.dy = static_cast<float>(v); });
            if (auto r = attr(pos.element, "rotate")) {
                // An unreadable list counts as empty and turns nothing. A list of `10 20` over
                // four characters gives 10, 20, 20 and 20.
                auto list = parse_number_list(*r).value_or(std::vector<double>{});
                for (std::size_t k = 0; k < list.size() && pos.begin + k < end; ++k)
                    col.chars[pos.begin + k].rotate = static_cast<float>(list[k]);
                // The last value holds for the element's remaining characters.
                if (!list.empty())
                    for (std::size_t k = list.size(); pos.begin + k < end; ++k)
                        col.chars[pos.begin + k].rotate = static_cast<float>(list.back());
            }
        }
        TextNode t;
        t.id = id_of(e);
        t.transform = abs;
        std::string_view wm = trim(style.get(Prop::writing_mode));
        // sideways-rl is a column of glyphs all turned clockwise; sideways-lr one that runs upwards with
        // every glyph turned counter-clockwise.
        bool sideways = wm == "sideways-rl" || wm == "sideways-lr";
        t.vertical = wm.starts_with("tb") || wm.starts_with("vertical") || sideways;
        t.upward = wm == "sideways-lr";
        // The sideways modes fix the turn of all glyphs, so what text_span_style read from the
        // orientation properties is overwritten.
        if (sideways)
            for (TextSpan& st : col.styles)
                st.vertical_turn = t.upward ? 270 : 90;
        t.dx.reserve(col.chars.size());
        for (std::size_t i = 0; i < col.chars.size(); ++i) {
            const TextChar& c = col.chars[i];
            // A new chunk starts at the first character, at each character with an x or y of its
            // own, and where the text enters, leaves or changes a textPath. The chunk takes its
            // anchor from its first character.
            bool new_flow = i > 0 && col.chars[i - 1].flow != c.flow;
            if (i == 0 || c.x || c.y || new_flow) {
                TextChunk chunk;
                chunk.x = c.x;
                chunk.y = c.y;
                chunk.anchor = col.anchors[c.span];
                if (c.flow != 0) {
                    const TextFlow& f = col.flows[c.flow - 1];
                    chunk.path = f.path;
                    chunk.start_offset = f.start_offset;
                    chunk.offset_is_fraction = f.fraction;
                }
                t.chunks.push_back(std::move(chunk));
            }
            TextChunk& chunk = t.chunks.back();
            // Span limits are byte offsets into the chunk's UTF-8 text and not character numbers:
            // a span that follows a single `é` starts at 2.
            std::size_t at = chunk.text.size();
            base::append_utf8(chunk.text, c.c);
            // A span ends where the style changes and also at each new chunk, since its offsets
            // mean something only within one chunk's text.
            if (chunk.spans.empty() || i == 0 || col.chars[i - 1].span != c.span || c.x || c.y || new_flow) {
                TextSpan span = col.styles[c.span];
                span.start = at;
                chunk.spans.push_back(std::move(span));
            }
            chunk.spans.back().end = chunk.text.size();
            // These three lists hold one entry for each character of the whole node and do not
            // start again with a chunk, so a reader has to count characters through all chunks to
            // stay in step.
            t.dx.push_back(c.dx);
            t.dy.push_back(c.dy);
            t.rotate.push_back(c.rotate);
        }
        return t;
    }

    bool skip_next_ = false;  // set when a reference (a missing filter) hides the element

    // Has to name each property that finish_group acts on. Texts, images and shapes skip
    // finish_group when this is false, so a property handled there but missing here would be
    // ignored on them.
    bool needs_group(const Style& style) const {
        return parse_opacity(style.get(Prop::opacity)) < 1 || trim(style.get(Prop::clip_path)) != "none" ||
               trim(style.get(Prop::mask)) != "none" || trim(style.get(Prop::filter)) != "none" ||
               trim(style.get(Prop::mix_blend_mode)) != "normal" ||
               trim(style.get(Prop::isolation)) == "isolate";
    }

    // Opacity, blend, isolation, clip path, mask and filters of the element, on its group.
    Node finish_group(const Style& style, const geom::Affine& abs, const LengthContext& ctx, Group g,
                      Mode mode) {
        g.opacity = parse_opacity(style.get(Prop::opacity));
        g.blend = parse_blend(trim(style.get(Prop::mix_blend_mode)));
        g.isolate = trim(style.get(Prop::isolation)) == "isolate";
        std::optional<geom::Rect> bbox;
        // The box is worked out only when a clip path, mask or filter asks for it, as that copies
        // the children and lays out texts. The nodes' transforms are absolute, and the inverse of
        // abs brings the box back into the element's user space.
        auto bounds = [&]() -> std::optional<geom::Rect> {
            if (!bbox) {
                Node tmp{Group{}};
                std::get<Group>(tmp.value).children = g.children;  // the content as it stands
                add_bounds(tmp, abs.inverse(), bbox, fonts_);
            }
            return bbox;
        };
        if (auto url = local_url(style.get(Prop::clip_path))) {
            auto target = url->first.empty() ? std::nullopt : element_by_id(url->first);
            if (target && is_svg(*target) && name(*target) == "clipPath") {
                Reference<ClipPath> clip = clip_path(*target, abs, bounds());
                g.clip_path = clip.value;
                // No value without `dropped` means that the clip path lets nothing through, so the
                // element is hidden. A reference to a missing element, or to one that is no
                // clipPath, does not get this far and leaves the element unclipped.
                if (!clip.value && !clip.dropped) skip_next_ = true;
            }
        }
        // Inside a clip path only geometry and clip paths count: masks, filters, opacity and blending
        // play no part.
        if (mode == Mode::clip) {
            g.opacity = 1;
            g.blend = BlendMode::normal;
            g.isolate = false;
            return Node{std::move(g)};
        }
        if (auto url = local_url(style.get(Prop::mask))) {
            auto target = url->first.empty() ? std::nullopt : element_by_id(url->first);
            if (target && is_svg(*target) && name(*target) == "mask") {
                Reference<Mask> m = mask(*target, abs, bounds(), ctx);
                g.mask = m.value;
                if (!m.value && !m.dropped) skip_next_ = true;
            }
        }
        std::string_view filter = trim(style.get(Prop::filter));
        if (filter != "none" && !filter.empty()) {
            std::string_view rest = filter;
            // Each round takes one entry off the front, a url or a function, and the filters keep
            // the order in which they were written: `blur(2px) url(#f)` gives two. Both branches
            // shorten `rest`, so the loop ends.
            while (!rest.empty()) {
                auto url = local_url(rest);
                if (!url) {
                    auto fn = css_filter_function(rest, bounds(), style, ctx);
                    if (!fn) {
                        // An unreadable list is no filter at all.
                        g.filters.clear();
                        break;
                    }
                    if (fn->first) g.filters.push_back(std::move(fn->first));
                    rest = trim(fn->second);
                    if (g.filters.size() >= kMaxCssFilterFunctions) break;
                    continue;
                }
                auto target = url->first.empty() ? std::nullopt : element_by_id(url->first);
                auto f = target && is_svg(*target) && name(*target) == "filter"
                             ? filter_of(*target, bounds(), ctx)
                             : nullptr;
                if (!f) {
                    skip_next_ = true;  // a filter that cannot be found hides the element
                    break;
                }
                g.filters.push_back(std::move(f));
                rest = url->second;
            }
        }
        return Node{std::move(g)};
    }

    // A nested svg or a symbol instantiated by `use`: a new viewport with an optional view box.
    bool nested_viewport(std::uint32_t e, std::uint32_t content, const Style& style, const geom::Affine& abs,
                         const LengthContext& ctx, Group& g, Mode mode, std::optional<double> use_w,
                         std::optional<double> use_h) {
        // A symbol's x and y are not read; the position of the `use` is already part of abs. use_w
        // and use_h win over the element's own size when they are given. False, as for a viewport
        // without area, makes the caller drop the element.
        bool symbol = name(e) == "symbol";
        double x = symbol ? 0 : length(e, "x", LengthAxis::x, ctx);
        double y = symbol ? 0 : length(e, "y", LengthAxis::y, ctx);
        double w = use_w ? *use_w : length(e, "width", LengthAxis::x, ctx, ctx.viewport_width);
        double h = use_h ? *use_h : length(e, "height", LengthAxis::y, ctx, ctx.viewport_height);
        if (!(w > 0) || !(h > 0)) return false;
        geom::Affine inner = abs * geom::Affine::translate(x, y);
        LengthContext vp{w, h, style.font_size};
        if (auto v = attr(e, "viewBox")) {
            if (auto vb = parse_view_box(*v)) {
                // From here on the content is measured in view box units, so its percentages refer
                // to the view box. The clip rectangle below stays in the outer units of x, y, w
                // and h.
                inner = inner * view_box_transform(*vb, preserve_aspect(e), w, h);
                vp.viewport_width = vb->width;
                vp.viewport_height = vb->height;
            }
        }
        // Viewports clip to themselves unless their overflow is visible.
        std::string_view overflow = trim(style.get(Prop::overflow));
        if (mode == Mode::normal && overflow != "visible" && overflow != "auto")
            g.clip_path = rect_clip(abs, x, y, w, h);
        if (!finite(inner) || !inner.invertible()) return false;
        Group content_group;
        content_group.transform = inner;
        build_children(content, style, inner, vp, content_group, mode);
        // A group of its own is needed only under a clip path or a changed transform. Otherwise
        // the children go straight into g, which is possible because their transforms do not
        // depend on the group they are in.
        if (g.clip_path || !(inner == abs)) {
            if (!content_group.children.empty()) g.children.push_back(Node{std::move(content_group)});
        } else {
            for (auto& c : content_group.children)
                g.children.push_back(std::move(c));
        }
        return true;
    }

    // The rectangle is given in the space that abs maps from. Root and path both carry abs, which
    // does not apply it twice, as a node's transform does not build on that of its group.
    std::shared_ptr<const ClipPath> rect_clip(const geom::Affine& abs, double x, double y, double w,
                                              double h) {
        auto clip = std::make_shared<ClipPath>();
        clip->root.transform = abs;
        PathNode p;
        p.transform = abs;
        p.data = rect_path(x, y, w, h, 0, 0);
        p.bounds = {x, y, x + w, y + h};
        p.fill = std::make_shared<const Fill>();
        clip->root.children.push_back(Node{std::move(p)});
        return clip;
    }

    // Expands the target with the style of the `use` as its parent style, so inherited properties
    // come from the `use` and not from the place where the target stands. False drops the `use`
    // altogether.
    bool use(std::uint32_t e, const Style& style, const geom::Affine& abs, const LengthContext& ctx, Group& g,
             Mode mode) {
        if (auto h = href(e); h && !trim(*h).empty() && !trim(*h).starts_with("#"))
            note_external_reference(*h);
        auto target = href_target(e);
        if (!target || !is_svg(*target)) return false;
        // A use of itself or of an ancestor would never end; references being expanded are skipped too.
        for (std::uint32_t p = e; p != kNoNode; p = doc_.nodes[p].parent)
            if (p == *target) return false;
        if (active_[*target]) return false;
        // Inside a clip path a use clips only when it refers to a shape or a text directly.
        if (mode == Mode::clip && !is_shape(kinds_[*target]) && kinds_[*target] != Kind::text) return false;
        double x = length(e, "x", LengthAxis::x, ctx), y = length(e, "y", LengthAxis::y, ctx);
        geom::Affine placed = abs * geom::Affine::translate(x, y);
        if (!finite(placed)) return false;
        g.transform = abs;
        // Kept to be put back on each way out after the members change, because uses nest and each
        // one replaces the context for its own content.
        auto saved_fill = context_fill_, saved_stroke = context_stroke_;
        // Servers of the context paints stay in the use's user space, over its bounding box (known once
        // its content is built).
        std::shared_ptr<PaintSpace> space;
        if (mode == Mode::normal) {
            // Both paints are resolved before either member is replaced: the fill of a `use` may
            // itself be `context-fill`, which then means the context outside. The opacity is 1
            // here because paint puts in that of the element which takes the paint.
            auto fill = paint(style.get(Prop::fill), 1, style);
            auto stroke = paint(style.get(Prop::stroke), 1, style);
            if ((fill && fill->server) || (stroke && stroke->server)) {
                space = std::make_shared<PaintSpace>();
                space->transform = placed;  // x and y move the use's own coordinates too
                // A paint that came from an outer context already has its space and keeps it, so
                // it stays bound to the element it was first set on.
                for (auto* p : {&fill, &stroke})
                    if (*p && (*p)->server && !(*p)->space) (*p)->space = space;
            }
            context_fill_ = fill;
            context_stroke_ = stroke;
        }
        active_[*target] = 1;
        std::string_view tn = name(*target);
        if (tn == "symbol" || tn == "svg") {
            // This branch calls nested_viewport directly, without build_element_at, so it has to
            // count the target, work out its style and call finish_group itself.
            if (!count_element()) {
                active_[*target] = 0;
                context_fill_ = saved_fill;
                context_stroke_ = saved_stroke;
                return false;
            }
            Style ts = styles_.cascade(*target, style);
            std::optional<double> w, h;
            if (attr(e, "width")) w = length(e, "width", LengthAxis::x, ctx);
            if (attr(e, "height")) h = length(e, "height", LengthAxis::y, ctx);
            // A symbol without a size fills the current viewport. An svg target keeps its own
            // width and height, so for it the values stay empty and nested_viewport reads its
            // attributes.
            if (tn == "symbol") {
                if (!w) w = ctx.viewport_width;
                if (!h) h = ctx.viewport_height;
            }
            Group inner;
            inner.transform = placed;
            bool ok = trim(ts.get(Prop::display)) != "none" &&
                      nested_viewport(*target, *target, ts, placed, ctx, inner, mode, w, h);
            if (ok) {
                Node node = finish_group(ts, placed, ctx, std::move(inner), mode);
                if (skip_next_)
                    skip_next_ = false;
                else
                    g.children.push_back(std::move(node));
            }
        } else {
            build_element(*target, style, placed, ctx, g, mode);
        }
        if (space) {
            // The content already holds paints that share this PaintSpace, so filling in the box
            // now reaches all of them. The inverse of `placed` gives the box in the coordinates
            // that the space's transform starts from.
            std::optional<geom::Rect> box;
            Node content{Group{}};
            std::get<Group>(content.value).children = g.children;
            add_bounds(content, placed.inverse(), box, fonts_);
            if (box) space->bbox = *box;
        }
        active_[*target] = 0;
        context_fill_ = saved_fill;
        context_stroke_ = saved_stroke;
        return true;
    }

    // --- shapes -------------------------------------------------------------------------------------

    std::optional<PathNode> shape(std::uint32_t e, const Style& style, const geom::Affine& abs,
                                  const LengthContext& ctx, Mode mode) {
        // Each kind of shape becomes path data in the element's own user space, with abs stored
        // beside it and not applied. An empty result means there is nothing to draw, and the
        // markers are skipped with it.
        std::string_view n = name(e);
        geom::Path data;
        if (n == "rect") {
            double x = length(e, "x", LengthAxis::x, ctx), y = length(e, "y", LengthAxis::y, ctx);
            double w = length(e, "width", LengthAxis::x, ctx), h = length(e, "height", LengthAxis::y, ctx);
            if (!(w > 0) || !(h > 0)) return std::nullopt;
            auto radius = [&](std::string_view local, LengthAxis axis) -> std::optional<double> {
                auto v = attr(e, local);
                if (!v || trim(*v) == "auto") return std::nullopt;
                auto l = parse_length(*v);
                if (!l) return std::nullopt;
                double r = resolve_length(*l, axis, ctx);
                if (!(r >= 0) || !std::isfinite(r)) return std::nullopt;
                return r;
            };
            auto rx = radius("rx", LengthAxis::x), ry = radius("ry", LengthAxis::y);
            // One radius stands for a missing other one, and each is then capped at half its side.
            // With w = 10, h = 4 and only rx = 5 given, ry becomes 5 as well and the corners end
            // up as 5 by 2.
            if (!rx) rx = ry;
            if (!ry) ry = rx;
            double rxv = std::min(rx.value_or(0), w / 2), ryv = std::min(ry.value_or(0), h / 2);
            data = rect_path(x, y, w, h, rxv, ryv);
        } else if (n == "circle" || n == "ellipse") {
            double cx = length(e, "cx", LengthAxis::x, ctx), cy = length(e, "cy", LengthAxis::y, ctx);
            double rx, ry;
            if (n == "circle") {
                rx = ry = length(e, "r", LengthAxis::other, ctx);
            } else {
                auto v = attr(e, "rx"), w = attr(e, "ry");
                // The fallback of -1 sends a missing or unreadable radius the same way as a
                // negative one: it counts as auto and takes the other's value. When both are auto
                // both stay below zero, and nothing is drawn.
                rx = length(e, "rx", LengthAxis::x, ctx, -1);
                ry = length(e, "ry", LengthAxis::y, ctx, -1);
                // A negative or unreadable radius is an error, which counts as auto.
                bool rx_auto = !v || trim(*v) == "auto" || rx < 0,
                     ry_auto = !w || trim(*w) == "auto" || ry < 0;
                if (rx_auto && !ry_auto) rx = ry;
                if (ry_auto && !rx_auto) ry = rx;
            }
            if (!(rx > 0) || !(ry > 0)) return std::nullopt;
            data = ellipse_path(cx, cy, rx, ry);
        } else if (n == "line") {
            data.move_to({length(e, "x1", LengthAxis::x, ctx), length(e, "y1", LengthAxis::y, ctx)});
            data.line_to({length(e, "x2", LengthAxis::x, ctx), length(e, "y2", LengthAxis::y, ctx)});
        } else if (n == "polyline" || n == "polygon") {
            std::string_view s = attr(e, "points").value_or(std::string_view());
            std::vector<double> v;
            while (true) {
                auto x = read_svg_number(s);
                if (!x) break;
                v.push_back(*x);
            }
            // Two points are the least that make a line. A last number without a partner is
            // dropped, so `0,0 10,0 10` gives the line from 0,0 to 10,0.
            if (v.size() < 4) return std::nullopt;
            data.move_to({v[0], v[1]});
            for (std::size_t i = 2; i + 1 < v.size(); i += 2)
                data.line_to({v[i], v[i + 1]});
            if (n == "polygon") data.close();
        } else if (n == "path") {
            data = parse_path_data(attr(e, "d").value_or(std::string_view()));
            // A single command can only be a move, which leaves no outline to fill or stroke.
            if (data.els.size() < 2) return std::nullopt;
        } else {
            return std::nullopt;
        }
        PathNode p;
        p.id = id_of(e);
        p.transform = abs;
        p.bounds = rect_path_bounds(data);
        std::string_view vis = trim(style.get(Prop::visibility));
        // Outside a clip path a hidden path is kept and marked, because add_bounds still counts it
        // in the box on which bounding-box units of clips, masks and filters depend.
        p.visible = vis != "hidden" && vis != "collapse";
        if (mode == Mode::clip) {
            if (!p.visible) return std::nullopt;  // a hidden child clips nothing in
            p.fill = std::make_shared<const Fill>(Fill{Paint{}, clip_rule(style)});
            p.data = std::move(data);
            return p;
        }
        if (auto fp = paint(style.get(Prop::fill), parse_opacity(style.get(Prop::fill_opacity)), style))
            p.fill = std::make_shared<const Fill>(Fill{
                *fp, trim(style.get(Prop::fill_rule)) == "evenodd" ? FillRule::evenodd : FillRule::nonzero});
        if (auto sp = paint(style.get(Prop::stroke), parse_opacity(style.get(Prop::stroke_opacity)), style))
            if (auto st = stroke(*sp, style, ctx)) p.stroke = std::make_shared<const Stroke>(std::move(*st));
        p.stroke_first = stroke_before_fill(style.get(Prop::paint_order));
        p.data = std::move(data);
        return p;
    }

    std::optional<Stroke> stroke(const Paint& paint, const Style& style, const LengthContext& ctx) {
        Stroke s;
        s.paint = paint;
        auto w = parse_length(style.get(Prop::stroke_width));
        // An unreadable width counts as 1, the initial value. A width of zero or below, or one
        // that is not finite, means no stroke at all, so the caller leaves its pointer empty.
        s.width = w ? resolve_length(*w, LengthAxis::other, ctx) : 1;
        if (!(s.width > 0) || !std::isfinite(s.width)) return std::nullopt;
        std::string_view cap = trim(style.get(Prop::stroke_linecap));
        s.cap = cap == "round" ? LineCap::round : cap == "square" ? LineCap::square : LineCap::butt;
        std::string_view join = trim(style.get(Prop::stroke_linejoin));
        s.join = join == "round"        ? LineJoin::round
                 : join == "bevel"      ? LineJoin::bevel
                 : join == "miter-clip" ? LineJoin::miter_clip
                 : join == "arcs"       ? LineJoin::arcs
                                        : LineJoin::miter;
        // A limit below 1 is not valid and is treated like an unreadable one, giving the initial
        // value of 4.
        auto ml = parse_svg_number(style.get(Prop::stroke_miterlimit));
        s.miter_limit = ml && *ml >= 1 ? *ml : 4;
        std::string_view dashes = trim(style.get(Prop::stroke_dasharray));
        if (dashes != "none" && !dashes.empty()) {
            std::vector<double> list;
            bool ok = true;
            double sum = 0;
            std::string_view t = dashes;
            while (ok && !trim(t).empty()) {
                auto l = read_length(t);
                if (!l) {
                    ok = false;
                    break;
                }
                double v = resolve_length(*l, LengthAxis::other, ctx);
                if (!(v >= 0) || !std::isfinite(v)) ok = false;
                list.push_back(v);
                sum += v;
            }
            // Negative or unreadable values, or an all-zero list, give a solid line.
            if (ok && sum > 0 && list.size() <= 10000) {
                if (list.size() % 2 == 1) list.insert(list.end(), list.begin(), list.end());
                s.dash_array = std::move(list);
                auto off = parse_length(style.get(Prop::stroke_dashoffset));
                s.dash_offset = off ? resolve_length(*off, LengthAxis::other, ctx) : 0;
                if (!std::isfinite(s.dash_offset)) s.dash_offset = 0;
            }
        }
        return s;
    }

    // --- markers ------------------------------------------------------------------------------------

    std::vector<Node> marker_groups(std::uint32_t e, const Style& style, const PathNode& path) {
        std::vector<Node> out;
        std::string_view n = name(e);
        if (n != "path" && n != "line" && n != "polyline" && n != "polygon") return out;
        // A marker that is being expanded right now counts as absent. This ends the recursion when
        // a shape inside a marker refers to that same marker.
        auto target = [&](Prop p) -> std::optional<std::uint32_t> {
            auto url = local_url(style.get(p));
            if (!url || url->first.empty()) return std::nullopt;
            auto t = element_by_id(url->first);
            if (!t || !is_svg(*t) || name(*t) != "marker" || active_[*t]) return std::nullopt;
            return t;
        };
        auto start = target(Prop::marker_start), mid = target(Prop::marker_mid),
             end = target(Prop::marker_end);
        if (!start && !mid && !end) return out;
        auto vertices = path_vertices(path.data);
        if (vertices.empty()) return out;
        // Markers grow with the stroke width even when no stroke is painted, so without a stroke
        // the property is read directly: with no stroke paint and a width of 3 they are still
        // drawn at three times their size.
        double stroke_width = path.stroke ? path.stroke->width : [&] {
            auto w = parse_length(style.get(Prop::stroke_width));
            return w ? resolve_length(*w, LengthAxis::other, root_viewport_) : 1.0;
        }();
        // The difference is brought into the half turn on either side before it is halved. For
        // 170° in and -170° out it is -340°, which becomes 20° and gives 180°; the plain mean of
        // 0° would point the marker backwards.
        auto bisector = [](double in, double out_angle) {
            double d = out_angle - in;
            while (d > std::numbers::pi)
                d -= 2 * std::numbers::pi;
            while (d < -std::numbers::pi)
                d += 2 * std::numbers::pi;
            return in + d / 2;
        };
        std::shared_ptr<const PaintSpace> path_space;
        for (std::size_t i = 0; i < vertices.size() && !failed_; ++i) {
            std::optional<std::uint32_t> m = i == 0 ? start : i + 1 == vertices.size() ? end : mid;
            if (!m) continue;
            const PathVertex& v = vertices[i];
            double angle = i == 0                     ? v.out_angle
                           : i + 1 == vertices.size() ? v.in_angle
                                                      : bisector(v.in_angle, v.out_angle);
            // The marker's content sees the paints of the marked path as its context. The former
            // ones return after each instance, because the path may itself stand in a `use` or in
            // another marker.
            auto saved_fill = context_fill_, saved_stroke = context_stroke_;
            context_fill_ = path.fill ? std::optional<Paint>(path.fill->paint) : std::nullopt;
            context_stroke_ = path.stroke ? std::optional<Paint>(path.stroke->paint) : std::nullopt;
            // A marker's context servers stay in the marked path's user space, over its box.
            for (auto* p : {&context_fill_, &context_stroke_})
                if (*p && (*p)->server && !(*p)->space) {
                    if (!path_space)
                        path_space =
                            std::make_shared<const PaintSpace>(PaintSpace{path.transform, path.bounds});
                    (*p)->space = path_space;
                }
            auto g = marker_instance(*m, path.transform, v.point, angle, i == 0, stroke_width);
            context_fill_ = saved_fill;
            context_stroke_ = saved_stroke;
            if (g) out.push_back(Node{std::move(*g)});
        }
        return out;
    }

    std::optional<Group> marker_instance(std::uint32_t m, const geom::Affine& abs, geom::Point at,
                                         double auto_angle, bool is_start, double stroke_width) {
        // Lengths refer to the root viewport and the style comes from where the marker stands in
        // the file, so an instance depends on the path only through position, angle, stroke width
        // and context paints.
        LengthContext ctx = root_viewport_;
        Style style = styles_.in_place(m);
        if (trim(style.get(Prop::display)) == "none") return std::nullopt;
        double mw = length(m, "markerWidth", LengthAxis::x, ctx, 3);
        double mh = length(m, "markerHeight", LengthAxis::y, ctx, 3);
        if (!(mw > 0) || !(mh > 0)) return std::nullopt;
        double angle = 0;
        std::string_view orient = trim(attr(m, "orient").value_or("0"));
        if (orient == "auto") {
            angle = auto_angle;
        } else if (orient == "auto-start-reverse") {
            angle = is_start ? auto_angle + std::numbers::pi : auto_angle;
        } else {
            std::string_view t = orient;
            // What follows the number stays in t and names the unit: `0.25turn` gives 0.25 times
            // 2π, a quarter turn. A plain number, or one with an unknown unit, counts as degrees,
            // and an unreadable angle as 0.
            auto deg = read_svg_number(t);
            double factor = std::numbers::pi / 180;
            if (t == "rad")
                factor = 1;
            else if (t == "grad")
                factor = std::numbers::pi / 200;
            else if (t == "turn")
                factor = 2 * std::numbers::pi;
            angle = deg ? *deg * factor : 0;
        }
        // In the default units the marker is measured in stroke widths, so one that is 3 wide on a
        // stroke of 2 comes out 6 user units wide.
        double scale =
            trim(attr(m, "markerUnits").value_or("strokeWidth")) == "userSpaceOnUse" ? 1 : stroke_width;
        // Read from the right: scale, turn, move to the vertex, then apply the path's transform.
        // With another order the scale or the turn would shift the vertex position too.
        geom::Affine outer = abs * geom::Affine::translate(at.x, at.y) * geom::Affine::rotate(angle) *
                             geom::Affine::scale(scale, scale);
        geom::Affine vbt;
        LengthContext vp{mw, mh, style.font_size};
        if (auto v = attr(m, "viewBox")) {
            if (auto vb = parse_view_box(*v)) {
                vbt = view_box_transform(*vb, preserve_aspect(m), mw, mh);
                vp.viewport_width = vb->width;
                vp.viewport_height = vb->height;
            }
        }
        // refX and refY are in view box units, and vbt brings them into the marker's own. The
        // content is then moved so that this point lies on the vertex. For a 3 by 3 marker over
        // the view box `0 0 10 10`, a refX of 5 becomes 1.5.
        geom::Point ref = vbt.apply(
            geom::Point{length(m, "refX", LengthAxis::x, vp), length(m, "refY", LengthAxis::y, vp)});
        geom::Affine content = outer * geom::Affine::translate(-ref.x, -ref.y) * vbt;
        if (!finite(outer) || !finite(content) || !content.invertible()) return std::nullopt;
        if (!count_element()) return std::nullopt;
        Group g;
        g.id = id_of(m);
        g.transform = outer;
        // The clip is the marker's viewport. It starts at minus the reference point, because the
        // origin of `outer` is that point and not the viewport's corner.
        std::string_view overflow = trim(style.get(Prop::overflow));
        if (overflow != "visible" && overflow != "auto")
            g.clip_path = rect_clip(outer, -ref.x, -ref.y, mw, mh);
        Group inner;
        inner.transform = content;
        active_[m] = 1;
        build_children(m, style, content, vp, inner, Mode::normal);
        active_[m] = 0;
        if (inner.children.empty()) return std::nullopt;
        g.children.push_back(Node{std::move(inner)});
        return g;
    }

    // --- clip paths and masks -----------------------------------------------------------------------

    static FillRule clip_rule(const Style& style) {
        return trim(style.get(Prop::clip_rule)) == "evenodd" ? FillRule::evenodd : FillRule::nonzero;
    }

    // Whether anything in the group can paint: hidden paths, images and text spans do not.
    static bool draws_anything(const Group& g, int depth = 0) {
        // Beyond the depth limit the answer is yes without a look, which bounds the recursion and
        // keeps the clip path or mask instead of hiding the element. Groups count only through
        // what they hold.
        if (depth > kMaxBuildDepth) return true;
        for (const Node& n : g.children) {
            if (const auto* sub = std::get_if<Group>(&n.value)) {
                if (draws_anything(*sub, depth + 1)) return true;
            } else if (const auto* p = std::get_if<PathNode>(&n.value)) {
                if (p->visible) return true;
            } else if (const auto* im = std::get_if<ImageNode>(&n.value)) {
                if (im->visible) return true;
            } else if (const auto* t = std::get_if<TextNode>(&n.value)) {
                for (const TextChunk& c : t->chunks)
                    for (const TextSpan& sp : c.spans)
                        if (sp.visible) return true;
            }
        }
        return false;
    }

    // A clip path or mask reference: none in `clip` when nothing is let through (the element is not drawn);
    // `dropped` when the reference would close a cycle, which leaves that one reference out and applies
    // the rest, as browsers do.
    template <class T>
    struct Reference {
        std::shared_ptr<const T> value;
        bool dropped = false;
    };

    Reference<ClipPath> clip_path(std::uint32_t c, const geom::Affine& abs, std::optional<geom::Rect> bbox) {
        if (active_[c]) return {nullptr, true};
        Units u = units(c, "clipPathUnits", Units::user_space_on_use);
        geom::Affine t = abs * parse_transform_list(attr(c, "transform").value_or(std::string_view()));
        if (u == Units::object_bounding_box) {
            // Bounding-box units mean nothing without a box that has area, so the empty result
            // says that nothing is let through and the element is hidden.
            if (!bbox || !(bbox->width() > 0) || !(bbox->height() > 0)) return {};
            // Maps the unit square onto the box: for a box from 10,20 to 110,70 the point 0.5,0.5
            // lands on 60,45.
            t = t * geom::Affine{bbox->width(), 0, 0, bbox->height(), bbox->x0, bbox->y0};
        }
        if (!finite(t) || !t.invertible()) return {};
        auto clip = std::make_shared<ClipPath>();
        clip->id = id_of(c);
        clip->root.transform = t;
        Style style = styles_.in_place(c);
        active_[c] = 1;
        build_children(c, style, t, root_viewport_, clip->root, Mode::clip);
        // A clipPath may itself be clipped. That reference is resolved while active_[c] is still
        // set, so a circle of clip paths ends in `dropped`. An inner clip that lets nothing
        // through empties this one as well.
        bool clipped_away = false;
        if (auto url = local_url(style.get(Prop::clip_path))) {
            auto target = url->first.empty() ? std::nullopt : element_by_id(url->first);
            if (target && is_svg(*target) && name(*target) == "clipPath") {
                Reference<ClipPath> inner = clip_path(*target, abs, bbox);
                clip->clip_path = inner.value;
                clipped_away = !inner.value && !inner.dropped;
            }
        }
        active_[c] = 0;
        if (failed_) return {};
        // Nothing that can clip (no children, or only hidden ones, groups, images, broken paths) clips
        // everything away.
        if (clipped_away || !draws_anything(clip->root)) return {};
        return {std::move(clip), false};
    }

    Reference<Mask> mask(std::uint32_t m, const geom::Affine& abs, std::optional<geom::Rect> bbox,
                         const LengthContext& ctx) {
        if (active_[m]) return {nullptr, true};
        Units u = units(m, "maskUnits", Units::object_bounding_box);
        Units cu = units(m, "maskContentUnits", Units::user_space_on_use);
        auto out = std::make_shared<Mask>();
        out->id = id_of(m);
        out->transform = abs;
        if (u == Units::object_bounding_box || cu == Units::object_bounding_box) {
            if (!bbox || !(bbox->width() > 0) || !(bbox->height() > 0)) return {};
        }
        // The defaults of -10% and 120% leave a margin of a tenth on each side: a box from 0 to
        // 100 gives a region from -10 to 110. In user space the same shares are taken of the
        // viewport.
        if (u == Units::object_bounding_box) {
            double x = fraction(m, "x", -0.1), y = fraction(m, "y", -0.1);
            double w = fraction(m, "width", 1.2), h = fraction(m, "height", 1.2);
            out->rect = {bbox->x0 + x * bbox->width(), bbox->y0 + y * bbox->height(),
                         bbox->x0 + (x + w) * bbox->width(), bbox->y0 + (y + h) * bbox->height()};
        } else {
            double x = length(m, "x", LengthAxis::x, ctx, -0.1 * ctx.viewport_width);
            double y = length(m, "y", LengthAxis::y, ctx, -0.1 * ctx.viewport_height);
            double w = length(m, "width", LengthAxis::x, ctx, 1.2 * ctx.viewport_width);
            double h = length(m, "height", LengthAxis::y, ctx, 1.2 * ctx.viewport_height);
            out->rect = {x, y, x + w, y + h};
        }
        if (!(out->rect.width() > 0) || !(out->rect.height() > 0)) return {};
        Style style = styles_.in_place(m);
        out->type = trim(style.get(Prop::mask_type)) == "alpha" ? MaskType::alpha : MaskType::luminance;
        geom::Affine t = abs;
        if (cu == Units::object_bounding_box)
            t = t * geom::Affine{bbox->width(), 0, 0, bbox->height(), bbox->x0, bbox->y0};
        out->root.transform = t;
        // The mask region clips the mask's content.
        out->root.clip_path =
            rect_clip(abs, out->rect.x0, out->rect.y0, out->rect.width(), out->rect.height());
        active_[m] = 1;
        build_children(m, style, t, ctx, out->root, Mode::normal);
        // A mask with nothing visible in it hides the element.
        if (!draws_anything(out->root)) {
            active_[m] = 0;
            return {};
        }
        if (auto url = local_url(style.get(Prop::mask))) {
            auto target = url->first.empty() ? std::nullopt : element_by_id(url->first);
            if (target && is_svg(*target) && name(*target) == "mask")
                out->mask = mask(*target, abs, bbox, ctx).value;
        }
        active_[m] = 0;
        if (failed_) return {};
        return {std::move(out), false};
    }

    // --- filters ------------------------------------------------------------------------------------

    // A reference to a result no earlier primitive made counts as no `in` at all: the previous result,
    // or the source graphic for the first primitive.
    FilterInput filter_input(std::optional<std::string_view> v, const std::string& previous,
                             const std::set<std::string, std::less<>>& made) const {
        FilterInput in;
        if (!v || trim(*v).empty() || (!made.contains(trim(*v)) && !is_standard_input(trim(*v)))) {
            // An empty `previous` marks the first primitive of the filter. Later on it is filled
            // even when the primitive before had no name, since a name is then generated.
            if (!previous.empty()) in = {FilterInput::Kind::reference, previous};
            return in;
        }
        std::string_view t = trim(*v);
        // The standard names are tested before the results made so far, so a primitive that calls
        // its result `SourceGraphic` cannot be reached under that name.
        if (t == "SourceGraphic")
            in.kind = FilterInput::Kind::source_graphic;
        else if (t == "SourceAlpha")
            in.kind = FilterInput::Kind::source_alpha;
        else if (t == "BackgroundImage")
            in.kind = FilterInput::Kind::background_image;
        else if (t == "BackgroundAlpha")
            in.kind = FilterInput::Kind::background_alpha;
        else if (t == "FillPaint")
            in.kind = FilterInput::Kind::fill_paint;
        else if (t == "StrokePaint")
            in.kind = FilterInput::Kind::stroke_paint;
        else
            in = {FilterInput::Kind::reference, std::string(t)};
        return in;
    }

    static bool is_standard_input(std::string_view t) {
        return t == "SourceGraphic" || t == "SourceAlpha" || t == "BackgroundImage" ||
               t == "BackgroundAlpha" || t == "FillPaint" || t == "StrokePaint";
    }

    // Arguments of a CSS function, split at top-level blanks and commas.
    static std::vector<std::string_view> css_arguments(std::string_view args) {
        std::vector<std::string_view> out;
        int depth = 0;
        std::size_t start = std::string_view::npos;
        // `2px 3px rgb(0, 0, 0)` gives three arguments, as the commas inside the parentheses do
        // not split. The loop runs one step past the end and sees a blank there, which closes the
        // last argument. Reading stops at 16.
        for (std::size_t i = 0; i <= args.size() && out.size() < 16; ++i) {
            char c = i < args.size() ? args[i] : ' ';
            bool sep = depth == 0 && (c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r');
            if (c == '(') ++depth;
            if (c == ')' && depth > 0) --depth;
            if (sep) {
                if (start != std::string_view::npos) out.push_back(args.substr(start, i - start));
                start = std::string_view::npos;
            } else if (start == std::string_view::npos) {
                start = i;
            }
        }
        return out;
    }

    // A number or a percentage (1 = 100%).
    static std::optional<double> css_amount(std::string_view v) {
        v = trim(v);
        bool percent = v.ends_with("%");
        if (percent) v.remove_suffix(1);
        auto n = parse_svg_number(v);
        // A negative amount counts as unreadable, and finish_group then drops the whole filter
        // list and not just this function.
        if (!n || *n < 0 || !std::isfinite(*n)) return std::nullopt;
        return percent ? *n / 100 : *n;
    }

    static std::optional<double> css_angle(std::string_view v) {
        v = trim(v);
        double unit = 0;  // a bare number is an angle only when it is zero
        // `grad` has to stand before `rad`, since it ends in the same letters. `0.25turn` gives
        // 90, a bare `0` gives 0, and a bare `90` gives none.
        for (auto [suffix, scale] : {std::pair<std::string_view, double>{"deg", 1.0},
                                     {"grad", 0.9},
                                     {"rad", 180 / std::numbers::pi},
                                     {"turn", 360.0}}) {
            if (v.ends_with(suffix)) {
                v.remove_suffix(suffix.size());
                unit = scale;
                break;
            }
        }
        auto n = parse_svg_number(v);
        if (!n || !std::isfinite(*n) || (unit == 0 && *n != 0)) return std::nullopt;
        return *n * unit;
    }

    // Wraps a CSS function as a filter with one primitive, so that g.filters holds a single type
    // for functions and filter elements alike. The callers pass the function's text as the id.
    static std::shared_ptr<Filter> one_primitive_filter(std::string id, geom::Rect rect,
                                                        FilterPrimitive prim) {
        auto f = std::make_shared<Filter>();
        f->id = std::move(id);
        f->rect = rect;
        prim.result = "result1";
        prim.subregion = rect;
        f->primitives.push_back(std::move(prim));
        return f;
    }

    static FeColorMatrix colour_matrix(std::vector<double> values) {
        FeColorMatrix m;
        m.kind = FeColorMatrix::Kind::matrix;
        m.values = std::move(values);
        return m;
    }

    // One CSS filter function at the start of `text`: its filter (none for one that changes nothing) and the
    // text after it; none when the function cannot be read.
    std::optional<std::pair<std::shared_ptr<const Filter>, std::string_view>> css_filter_function(
        std::string_view text, std::optional<geom::Rect> bbox, const Style& style, const LengthContext& ctx) {
        text = trim(text);
        std::size_t open = text.find('(');
        if (open == std::string_view::npos) return std::nullopt;
        std::string name(trim(text.substr(0, open)));
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        int depth = 0;
        std::size_t close = std::string_view::npos;
        // Looks for the parenthesis that matches the first one, so that `drop-shadow(0 0 2px
        // rgb(0, 0, 0))` does not end at the one that closes the colour.
        for (std::size_t i = open; i < text.size(); ++i) {
            if (text[i] == '(') ++depth;
            if (text[i] == ')' && --depth == 0) {
                close = i;
                break;
            }
        }
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view whole = text.substr(0, close + 1);
        const std::string_view rest = text.substr(close + 1);
        auto args = css_arguments(text.substr(open + 1, close - open - 1));
        // Without a box that has area the region is built on the viewport at the origin. A CSS
        // function thus still applies where filter_of, in bounding-box units, would give nothing
        // and hide the element.
        geom::Rect box = bbox && bbox->width() > 0 && bbox->height() > 0
                             ? *bbox
                             : geom::Rect{0, 0, ctx.viewport_width, ctx.viewport_height};
        // The margin is a tenth of the box or what the effect needs, whichever is larger on that
        // axis. For `blur(5px)` the need is 3 × 5 = 15, so a box of 100 by 40 gets 15 on both
        // axes, as 10 and 4 are smaller.
        auto region = [&](double grow) {
            double gx = std::max(0.1 * box.width(), grow), gy = std::max(0.1 * box.height(), grow);
            return box.inflate(gx, gy);
        };
        FilterPrimitive prim;
        if (name == "blur") {
            if (args.size() > 1) return std::nullopt;
            double sd = 0;
            if (!args.empty()) {
                auto l = parse_length(args[0]);
                if (!l || l->unit == LengthUnit::percent) return std::nullopt;
                sd = resolve_length(*l, LengthAxis::other, ctx);
                if (!(sd >= 0) || !std::isfinite(sd)) return std::nullopt;
            }
            prim.kind = FeGaussianBlur{FilterInput{}, sd, sd};
            return std::pair{one_primitive_filter(std::string(whole), region(3 * sd), std::move(prim)), rest};
        }
        if (name == "drop-shadow") {
            FeDropShadow d;
            d.std_dev_x = d.std_dev_y = 0;
            std::vector<double> lengths;
            std::optional<CssColor> color;
            // Lengths and the colour may come in any order, only the order among the lengths
            // counts. A second colour or a percentage makes the function unreadable.
            for (std::string_view a : args) {
                if (auto l = parse_length(a); l && l->unit != LengthUnit::percent) {
                    double v = resolve_length(*l, LengthAxis::other, ctx);
                    if (!std::isfinite(v)) return std::nullopt;
                    lengths.push_back(v);
                } else if (auto c = color_value(a, style); c && !color) {
                    color = c;
                } else {
                    return std::nullopt;
                }
            }
            // The two offsets are required and the blur is optional. A negative blur is refused,
            // while negative offsets only move the shadow left or up.
            if (lengths.size() < 2 || lengths.size() > 3 || (lengths.size() == 3 && lengths[2] < 0))
                return std::nullopt;
            d.dx = lengths[0];
            d.dy = lengths[1];
            if (lengths.size() == 3) d.std_dev_x = d.std_dev_y = lengths[2];
            CssColor c = color ? *color : color_value("currentColor", style).value_or(CssColor{});
            d.color = Color{c.r, c.g, c.b};
            d.opacity = c.alpha;
            // The margin has to cover the offset and the spread of the blur together: offsets of 4
            // and -6 with a deviation of 3 need 9 + 6 = 15.
            double grow = 3 * d.std_dev_x + std::max(std::abs(d.dx), std::abs(d.dy));
            prim.kind = std::move(d);
            return std::pair{one_primitive_filter(std::string(whole), region(grow), std::move(prim)), rest};
        }
        if (name == "hue-rotate") {
            if (args.size() > 1) return std::nullopt;
            double deg = 0;
            if (!args.empty()) {
                auto a = css_angle(args[0]);
                if (!a) return std::nullopt;
                deg = *a;
            }
            FeColorMatrix m;
            m.kind = FeColorMatrix::Kind::hue_rotate;
            m.values = {deg};
            prim.kind = std::move(m);
            return std::pair{one_primitive_filter(std::string(whole), region(0), std::move(prim)), rest};
        }
        static constexpr std::string_view kAmounts[] = {"grayscale", "sepia",      "saturate", "invert",
                                                        "opacity",   "brightness", "contrast"};
        if (std::find(std::begin(kAmounts), std::end(kAmounts), name) == std::end(kAmounts))
            return std::nullopt;
        if (args.size() > 1) return std::nullopt;
        // A missing argument counts as 1, so `grayscale()` is fully grey while `brightness()`
        // changes nothing.
        double a = 1;
        if (!args.empty()) {
            auto v = css_amount(args[0]);
            if (!v) return std::nullopt;
            a = *v;
        }
        if (name == "grayscale") {
            // b is the share of the original colour that remains. At 1 the rows are the identity
            // (0.2126 + 0.7874 = 1), and at 0 all three hold the same luminance weights. Amounts
            // above 1 count as 1. The list has four rows of five numbers, the fifth being added as
            // a constant.
            double b = 1 - std::min(a, 1.0);
            prim.kind = colour_matrix({0.2126 + 0.7874 * b,
                                       0.7152 - 0.7152 * b,
                                       0.0722 - 0.0722 * b,
                                       0,
                                       0,
                                       0.2126 - 0.2126 * b,
                                       0.7152 + 0.2848 * b,
                                       0.0722 - 0.0722 * b,
                                       0,
                                       0,
                                       0.2126 - 0.2126 * b,
                                       0.7152 - 0.7152 * b,
                                       0.0722 + 0.9278 * b,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       1,
                                       0});
        } else if (name == "sepia") {
            // The same mixture as for grayscale, between the identity and the full sepia tone: at
            // b = 1 the first row is 0.393 + 0.607 = 1 followed by 0.769 - 0.769 = 0.
            double b = 1 - std::min(a, 1.0);
            prim.kind = colour_matrix({0.393 + 0.607 * b,
                                       0.769 - 0.769 * b,
                                       0.189 - 0.189 * b,
                                       0,
                                       0,
                                       0.349 - 0.349 * b,
                                       0.686 + 0.314 * b,
                                       0.168 - 0.168 * b,
                                       0,
                                       0,
                                       0.272 - 0.272 * b,
                                       0.534 - 0.534 * b,
                                       0.131 + 0.869 * b,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       1,
                                       0});
        } else if (name == "saturate") {
            FeColorMatrix m;
            m.kind = FeColorMatrix::Kind::saturate;
            m.values = {a};
            prim.kind = std::move(m);
        } else if (name == "invert") {
            // Each channel becomes k times itself plus b. An amount of 1 gives 1 - c, and one of
            // 0.25 gives 0.5 c + 0.25. At 0.5 k is zero, so every colour turns into mid grey.
            double b = std::min(a, 1.0), k = 1 - 2 * b;
            prim.kind = colour_matrix({k, 0, 0, 0, b, 0, k, 0, 0, b, 0, 0, k, 0, b, 0, 0, 0, 1, 0});
        } else if (name == "opacity") {
            double b = std::min(a, 1.0);
            prim.kind = colour_matrix({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, b, 0});
        } else if (name == "brightness") {
            prim.kind = colour_matrix({a, 0, 0, 0, 0, 0, a, 0, 0, 0, 0, 0, a, 0, 0, 0, 0, 0, 1, 0});
        } else {  // contrast
            // The constant keeps mid grey in place while other values move away from it or towards
            // it: with a = 2 it is -0.5, so 0.5 stays 0.5 and 0.75 becomes 1.
            double o = 0.5 - 0.5 * a;
            prim.kind = colour_matrix({a, 0, 0, 0, o, 0, a, 0, 0, o, 0, 0, a, 0, o, 0, 0, 0, 1, 0});
        }
        return std::pair{one_primitive_filter(std::string(whole), region(0), std::move(prim)), rest};
    }

    std::shared_ptr<const Filter> filter_of(std::uint32_t f, std::optional<geom::Rect> bbox,
                                            const LengthContext& ctx) {
        Units u = units(f, "filterUnits", Units::object_bounding_box);
        Units pu = units(f, "primitiveUnits", Units::user_space_on_use);
        auto out = std::make_shared<Filter>();
        out->id = id_of(f);
        // When either kind of unit refers to the bounding box, an element without one gets null.
        // finish_group treats that like a filter that was not found and hides the element.
        bool have_box = bbox && bbox->width() > 0 && bbox->height() > 0;
        if (u == Units::object_bounding_box || pu == Units::object_bounding_box) {
            if (!have_box) return nullptr;
        }
        if (u == Units::object_bounding_box) {
            double x = fraction(f, "x", -0.1), y = fraction(f, "y", -0.1);
            double w = fraction(f, "width", 1.2), h = fraction(f, "height", 1.2);
            out->rect = {bbox->x0 + x * bbox->width(), bbox->y0 + y * bbox->height(),
                         bbox->x0 + (x + w) * bbox->width(), bbox->y0 + (y + h) * bbox->height()};
        } else {
            double x = length(f, "x", LengthAxis::x, ctx, -0.1 * ctx.viewport_width);
            double y = length(f, "y", LengthAxis::y, ctx, -0.1 * ctx.viewport_height);
            double w = length(f, "width", LengthAxis::x, ctx, 1.2 * ctx.viewport_width);
            double h = length(f, "height", LengthAxis::y, ctx, 1.2 * ctx.viewport_height);
            out->rect = {x, y, x + w, y + h};
        }
        if (!(out->rect.width() > 0) || !(out->rect.height() > 0)) return nullptr;
        // Factors that turn offsets, deviations and radii given as shares of the box into user
        // units: for a box 200 wide a dx of 0.1 becomes 20. In user space they are 1 and change
        // nothing.
        double sx = pu == Units::object_bounding_box ? bbox->width() : 1;
        double sy = pu == Units::object_bounding_box ? bbox->height() : 1;
        auto num = [&](std::uint32_t e, std::string_view local, double fallback) {
            auto v = attr(e, local);
            auto x = v ? parse_svg_number(*v) : std::nullopt;
            return x ? *x : fallback;
        };
        // One number stands for both axes: `3` gives 3 and 3, `3 1` gives 3 and 1. An unreadable
        // or empty list, or one of more than two, gives the fallback on both.
        auto pair = [&](std::uint32_t e, std::string_view local, double fallback) {
            auto v = attr(e, local);
            auto list = v ? parse_number_list(*v) : std::nullopt;
            if (!list || list->empty() || list->size() > 2) return std::pair{fallback, fallback};
            return std::pair{(*list)[0], list->size() == 2 ? (*list)[1] : (*list)[0]};
        };
        // Both are brought up to date at the end of each round, so a primitive can refer only to
        // earlier ones and not to itself. The set's transparent comparison allows look-ups by
        // string_view without making a string.
        std::string previous;
        std::set<std::string, std::less<>> made;
        for (std::uint32_t c = doc_.nodes[f].first_child; c != kNoNode && !failed_;
             c = doc_.nodes[c].next_sibling) {
            if (!is_svg(c)) continue;
            std::string_view n = name(c);
            if (!n.starts_with("fe")) continue;
            if (!count_element()) return nullptr;
            FilterPrimitive p;
            p.result = std::string(trim(attr(c, "result").value_or("")));
            const bool named = !p.result.empty();
            // A generated name serves as `previous` but is not entered in `made`, so a file that
            // writes `in="result1"` without having named such a result does not reach it by
            // accident.
            if (!named) p.result = fmt::format("result{}", ++result_counter_);
            p.subregion = out->rect;
            FilterInput in = filter_input(attr(c, "in"), previous, made);
            FilterInput in2 = filter_input(attr(c, "in2"), previous, made);
            Style style = styles_.in_place(c);
            auto flood = [&](std::optional<CssColor> color, double opacity) {
                if (!color) color = CssColor{};
                return std::pair{Color{color->r, color->g, color->b}, opacity * color->alpha};
            };
            if (n == "feBlend") {
                p.kind = FeBlend{in, in2, parse_blend(trim(attr(c, "mode").value_or("normal")))};
            } else if (n == "feColorMatrix") {
                FeColorMatrix cm;
                cm.in = in;
                std::string_view type = trim(attr(c, "type").value_or("matrix"));
                cm.kind = type == "saturate"           ? FeColorMatrix::Kind::saturate
                          : type == "hueRotate"        ? FeColorMatrix::Kind::hue_rotate
                          : type == "luminanceToAlpha" ? FeColorMatrix::Kind::luminance_to_alpha
                                                       : FeColorMatrix::Kind::matrix;
                auto values = parse_number_list(attr(c, "values").value_or(""));
                if (values) cm.values = std::move(*values);
                // A colour matrix needs 20 numbers. Any other count is replaced with the identity,
                // so the primitive passes its input through and a matrix in the tree has its full
                // length.
                if (cm.kind == FeColorMatrix::Kind::matrix && cm.values.size() != 20)
                    cm.values = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
                p.kind = std::move(cm);
            } else if (n == "feComposite") {
                FeComposite fc;
                fc.in = in;
                fc.in2 = in2;
                std::string_view op = trim(attr(c, "operator").value_or("over"));
                fc.op = op == "in"           ? FeComposite::Op::in
                        : op == "out"        ? FeComposite::Op::out
                        : op == "atop"       ? FeComposite::Op::atop
                        : op == "xor"        ? FeComposite::Op::xor_
                        : op == "arithmetic" ? FeComposite::Op::arithmetic
                                             : FeComposite::Op::over;
                fc.k1 = num(c, "k1", 0), fc.k2 = num(c, "k2", 0), fc.k3 = num(c, "k3", 0),
                fc.k4 = num(c, "k4", 0);
                p.kind = fc;
            } else if (n == "feDropShadow") {
                FeDropShadow d;
                d.in = in;
                d.dx = num(c, "dx", 2) * sx;
                d.dy = num(c, "dy", 2) * sy;
                auto [x, y] = pair(c, "stdDeviation", 2);
                d.std_dev_x = x * sx, d.std_dev_y = y * sy;
                std::tie(d.color, d.opacity) = flood(color_value(style.get(Prop::flood_color), style),
                                                     parse_opacity(style.get(Prop::flood_opacity)));
                p.kind = d;
            } else if (n == "feFlood") {
                FeFlood fl;
                std::tie(fl.color, fl.opacity) = flood(color_value(style.get(Prop::flood_color), style),
                                                       parse_opacity(style.get(Prop::flood_opacity)));
                p.kind = fl;
            } else if (n == "feGaussianBlur") {
                auto [x, y] = pair(c, "stdDeviation", 0);
                // Negative deviations are raised to zero on each axis separately, so one bad value
                // does not switch off the blur on the other axis.
                p.kind = FeGaussianBlur{in, std::max(0.0, x * sx), std::max(0.0, y * sy)};
            } else if (n == "feMerge") {
                FeMerge merge;
                for (std::uint32_t k = doc_.nodes[c].first_child; k != kNoNode;
                     k = doc_.nodes[k].next_sibling)
                    if (is_svg(k) && name(k) == "feMergeNode")
                        merge.inputs.push_back(filter_input(attr(k, "in"), previous, made));
                p.kind = std::move(merge);
            } else if (n == "feMorphology") {
                auto [x, y] = pair(c, "radius", 0);
                p.kind =
                    FeMorphology{in, trim(attr(c, "operator").value_or("erode")) == "dilate", x * sx, y * sy};
            } else if (n == "feOffset") {
                p.kind = FeOffset{in, num(c, "dx", 0) * sx, num(c, "dy", 0) * sy};
            } else {
                // A primitive without a case above is kept under its element name. Leaving it out
                // would make later primitives take their input from the wrong place.
                p.kind = FeOther{std::string(n), in};
            }
            previous = p.result;
            if (named) made.insert(p.result);
            out->primitives.push_back(std::move(p));
            if (out->primitives.size() > 4096) break;
        }
        return out;
    }

    // --- images -------------------------------------------------------------------------------------

    std::optional<ImageNode> image_node(std::uint32_t e, const Style& style, const geom::Affine& abs,
                                        const LengthContext& ctx) {
        if (!options_.images) return std::nullopt;
        auto h = href(e);
        if (!h) return std::nullopt;
        // The copy shares this file's image resolver with the embedded one and hands on the
        // present depth, so nesting is counted on through embedded files and does not start again
        // at zero.
        SvgParseOptions nested_options = options_;
        nested_options.start_depth = depth_;
        // The callback refers to local variables, so it may be called only while resolve_href is
        // running. An embedded file that cannot be parsed gives null and does not fail this one.
        NestedSvgParser parse = [&](std::string_view bytes) -> std::shared_ptr<const void> {
            auto tree = parse_svg_tree(bytes, nested_options);
            if (!tree) return nullptr;
            return std::make_shared<const SvgTree>(std::move(*tree));
        };
        auto resolved = options_.images->resolve_href(*h, parse);
        // Data that stands in the file itself is no outside reference, so a `data:` address that
        // cannot be resolved is left out without being listed.
        if (!resolved && !trim(*h).empty() && !base::ascii_iequal(trim(*h).substr(0, 5), "data:"))
            note_external_reference(*h);
        if (!resolved) return std::nullopt;
        ImageNode im;
        im.id = id_of(e);
        im.transform = abs;
        im.kind = resolved->kind;
        double iw = 0, ih = 0;
        if (resolved->kind == ImageKind::svg) {
            // Undoes the type erasure of the callback above; it relies on `nested` being the
            // SvgTree pointer that `parse` returned.
            im.nested = std::static_pointer_cast<const SvgTree>(resolved->nested);
            iw = im.nested->width, ih = im.nested->height;
        } else {
            im.data = std::move(resolved->data);
            // When the size cannot be read, iw and ih stay zero, and the image is drawn only if
            // both width and height are given.
            if (auto size = raster_size(im.data)) iw = size->first, ih = size->second;
        }
        double x = length(e, "x", LengthAxis::x, ctx), y = length(e, "y", LengthAxis::y, ctx);
        auto wv = attr(e, "width"), hv = attr(e, "height");
        bool w_auto = !wv || trim(*wv) == "auto", h_auto = !hv || trim(*hv) == "auto";
        double w = w_auto ? iw : length(e, "width", LengthAxis::x, ctx);
        double hh = h_auto ? ih : length(e, "height", LengthAxis::y, ctx);
        // With one side given the other follows the picture's own proportions: an image of 200 by
        // 100 with only a height of 50 becomes 100 wide. With neither given it has its natural
        // size. The tests for zero avoid a division by it.
        if (w_auto && !h_auto && ih > 0) w = iw * hh / ih;
        if (h_auto && !w_auto && iw > 0) hh = ih * w / iw;
        if (!(w > 0) || !(hh > 0)) return std::nullopt;
        im.view = {x, y, x + w, y + hh};
        im.aspect = preserve_aspect(e);
        std::string_view vis = trim(style.get(Prop::visibility));
        im.visible = vis != "hidden" && vis != "collapse";
        std::string_view rendering = trim(style.get(Prop::image_rendering));
        im.pixelated = rendering == "optimizeSpeed" || rendering == "pixelated" || rendering == "crisp-edges";
        return im;
    }
};

}  // namespace

tl::expected<SvgTree, std::string> parse_svg_tree(std::string_view bytes, const SvgParseOptions& options) {
    // These two bytes open a gzip stream. This function does not inflate, so it says so plainly
    // before the XML reader can fail on binary data; read_svg_for_import inflates first. Embedded
    // files parsed through the callback of image_node arrive here too.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
        static_cast<unsigned char>(bytes[1]) == 0x8B)
        return tl::unexpected(std::string("compressed SVG cannot be decoded"));
    XmlReadOptions xml_options;
    // The limit is applied twice: here to the elements in the file, and again by the count in
    // TreeBuilder, since uses, markers and patterns can draw the same element many times.
    xml_options.max_elements = options.max_elements;
    auto doc = read_xml(bytes, xml_options);
    if (!doc) return tl::unexpected(std::move(doc.error()));
    // The builder refers to the document and does not copy it, so `doc` has to live until build
    // has returned.
    TreeBuilder builder(*doc, options);
    auto tree = builder.build();
    if (tree) tree->external_entities_refused = doc->external_entity_refused;
    return tree;
}

tl::expected<SvgTree, std::string> read_svg_for_import(std::string_view bytes) {
    // `bytes` may come to point into this string, so it is declared out here, where it lives until
    // parsing is over, and not inside the block that fills it.
    std::string inflated;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
        static_cast<unsigned char>(bytes[1]) == 0x8B) {
        auto plain = decompress_svg_bytes(bytes, kSvgPayloadLimit);
        if (!plain) return tl::unexpected(std::move(plain.error()));
        inflated = std::move(*plain);
        bytes = inflated;
    }
    // The depth is measured on the raw bytes before any tree is made, so a file nested too deeply
    // is refused ahead of the XML reader. The bound in build_element is still needed, because
    // references can nest deeper than the file itself.
    if (measure_nesting_depth(bytes, kSvgNestingLimit) > kSvgNestingLimit)
        return tl::unexpected(fmt::format("elements nested more than {} deep", kSvgNestingLimit));
    SvgParseOptions options;
    // One resolver serves the whole import: image_node hands it on to embedded SVG files with the
    // copied options, so no new one is made for each level.
    options.images = std::make_shared<const ImageHrefResolver>(kNestedSvgBudget, kNestedSvgDepthLimit);
    return parse_svg_tree(bytes, options);
}

}  // namespace brendosta::svg
