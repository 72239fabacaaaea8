#pragma once
// The resolved SVG tree to document layers: groups with their clip paths, masks and filters, paths as
// editable shapes or vector networks, images as image-filled rectangles, and the paints and strokes
// placed in each layer's box. One `SvgImportContext` carries the state of one import.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "geom/geom.h"
#include "model/document.h"
#include "model/effect.h"
#include "model/node.h"
#include "model/paint.h"
#include "model/stroke.h"
#include "model/text.h"
#include "svg/import_note_texts.h"
#include "svg/tree.h"

namespace brendosta::svg {

inline constexpr std::uint64_t kMaxImportedLayers = 100'000;
inline constexpr std::uint64_t kMaxImportDepth = 128;
inline constexpr std::string_view kExternalEntitiesNote = interface_text("external entities were not loaded");

struct SvgImportContext {
    model::Document* document = nullptr;
    std::unordered_set<model::NodeId> wrapper_groups;
    std::uint64_t layers_created = 0;
    std::set<std::string> notes;
    std::uint64_t pattern_depth = 0;
    // Converting a clip path's content: only outlines count there.
    bool in_clip = false;
    std::uint64_t pattern_layers = 0;  // layers made for pattern copies so far
    // Installed font families, lower-cased; listed once, when the first text needs them.
    std::unordered_set<std::string> installed_families;
    bool families_listed = false;
    // Rendered pattern tiles by (pattern, render scale, bounding box): each is drawn once per import.
    std::map<std::tuple<const void*, double, double, double>, std::string> pattern_tiles;
    // Where the layers that pattern paints repeat are kept: a group made under `pattern_sources_parent`
    // when the first is needed (none in a nested import, which draws its patterns as pictures).
    std::optional<model::NodeId> pattern_sources_parent;
    std::optional<model::NodeId> pattern_sources_group;
    std::map<std::tuple<const void*, double, double, double, double>, model::NodeId> pattern_sources;
};

SvgImportContext new_nested_import_context(model::Document& doc);

std::optional<model::NodeId> add_imported_layer(SvgImportContext& ctx, model::Node layer,
                                                model::NodeId parent);
std::optional<model::NodeId> add_wrapper_group(SvgImportContext& ctx, model::NodeId parent, std::string name,
                                               bool register_group);
// The element id with "_xHH_" escapes of printable Latin-1 decoded, or the default for an empty id.
std::string layer_name_from_id(std::string_view id, std::string_view default_name);
void add_import_note(SvgImportContext& ctx, std::string text);

// From the element's user space into the layer's own box (0,0)-(width,height).
struct PaintPlacement {
    geom::Affine transform;
    double width = 0;
    double height = 0;
    geom::Rect bbox;  // the element's bounding box in its user space, for bounding-box units
};

std::optional<model::Paint> import_paint(SvgImportContext& ctx, const Paint& paint, double opacity,
                                         const PaintPlacement& placement);
std::optional<model::Gradient> build_gradient(bool radial, geom::Point p0, geom::Point p1, geom::Point p2,
                                              const std::vector<model::ColorStop>& stops, SpreadMethod spread,
                                              double width, double height);
// A pattern as one tile image on the layer, or none (with a note when tiling cannot reproduce it).
std::optional<model::Paint> import_pattern_paint(SvgImportContext& ctx, const Pattern& pattern,
                                                 double opacity, const PaintPlacement& placement);
inline constexpr double kMaxPatternCopies = 1000;
// Layers that pattern copies may make in one import, all patterns together.
inline constexpr std::uint64_t kMaxPatternLayers = 20'000;
// Whether a pattern's tiles start off the layer's corner or turn, which no paint can hold: its fill is then
// drawn as copies of the tile's content (`import_pattern_layers`).
bool pattern_needs_layers(const SvgImportContext& ctx, const Pattern& pattern,
                          const PaintPlacement& placement);
// The pattern as copies of its tile's content over the layer box, each cut to its tile and all of them cut
// to the outline of `shape` (the layer the pattern fills), in a group under `parent`. False, with a note and
// nothing made, past `kMaxPatternCopies` copies: the caller paints the pattern as a picture instead.
bool import_pattern_layers(SvgImportContext& ctx, const Pattern& pattern, double opacity,
                           const PaintPlacement& placement, const model::Node& shape, model::NodeId parent,
                           std::uint64_t depth);
model::StrokeProps import_stroke(const Stroke& stroke, double scale);

struct ShapeRect {
    geom::Rect box;
    double radius = 0;
};
struct ShapeEllipse {
    geom::Rect box;
};
struct ShapeLine {
    geom::Point start, end;
};
using PathShape = std::variant<std::monostate, ShapeRect, ShapeEllipse, ShapeLine>;

PathShape recognise_path_shape(const geom::Path& path, bool allow_implicit_close);

// Stores encoded image bytes with their pixel size and answers the key. The key is two 64-bit content
// hashes; when an entry with other bytes already holds it, the bytes go under their SHA-256 instead, so
// crafted bytes can never replace another layer's picture.
std::string store_import_image(model::Document& doc, std::string_view bytes, double width, double height);

void import_svg_path(SvgImportContext& ctx, const PathNode& path, model::NodeId parent,
                     const geom::Affine& base, std::uint64_t depth = 0);
void import_svg_image(SvgImportContext& ctx, const ImageNode& image, std::string_view name,
                      model::NodeId parent, const geom::Affine& base, std::uint64_t depth);
void import_svg_group(SvgImportContext& ctx, const Group& group, model::NodeId parent,
                      const geom::Affine& base, std::uint64_t depth);
void finish_import_group(SvgImportContext& ctx, model::NodeId id);

// Text elements become editable text layers: one per run of lines that read as one paragraph.
void import_svg_text(SvgImportContext& ctx, const TextNode& text, model::NodeId parent,
                     const geom::Affine& base, std::uint64_t depth);
model::TextStyle span_text_style(const TextSpan& span, double scale,
                                 const std::unordered_set<std::string>& installed);
std::optional<std::vector<std::string_view>> generic_family_candidates(std::string_view family);
// The element drawn as glyph outlines with our own layout: each chunk laid out alone, glyphs turned by
// their `rotate` values about their origins, chunks on a path placed along it, vertical chunks down a
// column. Families match `ctx.installed_families` as they stand.
// With `cells`, the box of each straight glyph's cell goes there too, in the text's own coordinates.
Group text_outline_group(SvgImportContext& ctx, const TextNode& node,
                         std::vector<geom::Rect>* cells = nullptr);
// The box of a text element's glyph outlines, in the coordinates `to_user` maps the text's into (after its
// absolute transform); none when no glyph draws.
// `ctx` serves the installed families (listed at the first call) and nothing else.
std::optional<geom::Rect> text_outline_bounds(SvgImportContext& ctx, const TextNode& node,
                                              const geom::Affine& to_user);
// "Thin" .. "Black" by weight, with " Italic" (or just "Italic" at weight class 4).
std::string font_style_name(int weight, bool italic);

// The group's filters as layer effects, or none when one of them is not a shadow or blur chain.
// Whether the filter's result does not read the layer's own picture (a flood, an image, noise).
bool filter_ignores_source(const Filter& filter);

std::optional<std::vector<model::Effect>> svg_filters_to_effects(
    const std::vector<std::shared_ptr<const Filter>>& filters, const geom::Affine& transform);

struct SvgImportResult {
    model::NodeId root_frame = 0;
    std::vector<std::string> notes;  // sorted, distinct
};

// The whole import: the bytes read, a frame named `name` of the drawing's size at (x, y) under `parent`,
// and the drawing converted into it. On error the document is unchanged.
tl::expected<SvgImportResult, std::string> import_svg(model::Document& doc, std::string_view bytes,
                                                      model::NodeId parent, double x, double y,
                                                      std::string name);

}  // namespace brendosta::svg
