/*
 * Builds the model's layers from REST-form JSON. map_rest_page adds a page and walks its children
 * through map_rest_node, which makes one layer, inserts it and goes on to its children. A child
 * that is a number naming an entry of the plain list takes a batched route: it is placed, later
 * made and staged, and put_staged_layers_in moves it into the document before other code works
 * there. RestImportState carries the notes, ids, image store totals and layer budget through the
 * walk, and collects what has to wait until every layer is in. Bad values are mostly clamped,
 * dropped or noted rather than ending the import.
 */
#include "format/rest/rest_layers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/gcc_warnings.h"
#include "base/unicode.h"
#include "format/image_intake.h"
#include "format/import_note_texts.h"
#include "format/native_archive.h"
#include "format/rest/json_access.h"
#include "format/rest/placeholder_image.h"
#include "format/rest/vector_network_json.h"
#include "geom/path_ops.h"
#include "geom/svg_path.h"
#include "model/json/library_codec.h"
#include "model/node_geometry.h"
#include "model/style_runs.h"
#include "model/tree.h"

namespace brendosta::format::rest {

using json = brendosta::json::Json;
using model::json::push_import_note;

namespace {

// [[a, c, e], [b, d, f]] with six finite numbers.
std::optional<geom::Affine> read_rest_transform(const json& v) {
    if (!v.is_array() || v.size() < 2) return std::nullopt;
    double m[2][3];
    for (std::size_t r = 0; r < 2; ++r) {
        if (!v[r].is_array() || v[r].size() < 3) return std::nullopt;
        for (std::size_t c = 0; c < 3; ++c) {
            if (!v[r][c].is_number()) return std::nullopt;
            m[r][c] = v[r][c].get<double>();
            // The linear part within 1e6, the translation within 1e7.
            if (!std::isfinite(m[r][c]) || std::abs(m[r][c]) > (c == 2 ? 1e7 : 1e6)) return std::nullopt;
        }
    }
    // The JSON lists the matrix row by row and Affine takes it column by column: [[1, 0, 30], [0,
    // 1, 40]] becomes a=1, b=0, c=0, d=1, e=30, f=40.
    return geom::Affine{m[0][0], m[1][0], m[0][1], m[1][1], m[0][2], m[1][2]};
}

// Bounded inputs do not guarantee a finite result: the inverse of a nearly flat parent transform
// can overflow, so computed placements are tested again before they are stored.
bool finite_affine(const geom::Affine& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.e) && std::isfinite(t.f);
}

std::optional<model::BlendMode> rest_blend_mode(std::string_view s) {
    using B = model::BlendMode;
    static const std::pair<std::string_view, B> kModes[] = {{"PASS_THROUGH", B::passThrough},
                                                            {"NORMAL", B::normal},
                                                            {"DARKEN", B::darken},
                                                            {"MULTIPLY", B::multiply},
                                                            {"LINEAR_BURN", B::plusDarker},
                                                            {"COLOR_BURN", B::colorBurn},
                                                            {"LIGHTEN", B::lighten},
                                                            {"SCREEN", B::screen},
                                                            {"LINEAR_DODGE", B::plusLighter},
                                                            {"COLOR_DODGE", B::colorDodge},
                                                            {"OVERLAY", B::overlay},
                                                            {"SOFT_LIGHT", B::softLight},
                                                            {"HARD_LIGHT", B::hardLight},
                                                            {"DIFFERENCE", B::difference},
                                                            {"EXCLUSION", B::exclusion},
                                                            {"HUE", B::hue},
                                                            {"SATURATION", B::saturation},
                                                            {"COLOR", B::color},
                                                            {"LUMINOSITY", B::luminosity}};
    // A name outside the table gives no value, and the callers then keep the blend mode they
    // already have.
    for (const auto& [name, mode] : kModes)
        if (name == s) return mode;
    return std::nullopt;
}

// Where this bounds a loop it counts the positions looked at, not the items kept, so unreadable
// entries use up the allowance too.
constexpr std::size_t kMaxListItems = 256;
constexpr std::size_t kMaxTextChars = 1048576;
constexpr std::size_t kMaxFigLinkIdBytes = 11352;
// Twice kMaxTextChars, because the ids go by UTF-16 code unit and a character above U+FFFF takes
// two of them.
constexpr std::size_t kMaxStyleOverrideIds = 2097152;

std::uint64_t stored_bytes(const model::Document& doc) {
    std::uint64_t total = 0;
    for (const model::StoredImage& image : doc.images)
        total += image.bytes.size();
    return total;
}

// The placeholder's key for a reference without usable bytes: the reference itself when the native
// file can name an image so, else the placeholder's own hash. One store slot stays free for the
// shared placeholder, so the store never passes its cap.
std::string placeholder_for(RestImportState& state, std::string_view ref) {
    std::string key = model::json::is_image_hash_text(ref) && state.doc.images.size() + 1 < kMaxImages
                          ? std::string(ref)
                          : placeholder_hash();
    // Once another placeholder copy would pass the byte budget, references stop getting their own
    // entry and share the one under the placeholder's hash.
    if (state.image_bytes + placeholder_png().size() > kImageBudget) key = placeholder_hash();
    // Many references can end at the same key; the bytes are stored and counted the first time
    // alone.
    if (!state.doc.images.find(key)) {
        store_placeholder(state.doc, key);
        state.image_bytes += placeholder_png().size();
    }
    return key;
}

// The store key of the reference's image: its bytes stored under their hash, or a placeholder (counted
// as missing, or as refused past the store's caps). Each reference is resolved once.
std::string image_for(RestImportState& state, std::string_view ref) {
    if (auto it = state.stored_images.find(ref); it != state.stored_images.end()) return it->second;
    // The running total starts from the images the document already holds. An empty table marks
    // the first call, and each call that gets this far ends by adding an entry, so the sum is not
    // taken again.
    if (state.stored_images.empty()) state.image_bytes = stored_bytes(state.doc);
    std::optional<std::span<const std::uint8_t>> bytes;
    if (!ref.empty() && state.images) bytes = state.images(ref);
    std::optional<std::string> key;
    if (!bytes || bytes->empty()) {
        ++state.missing_images;
    } else if (state.doc.images.size() + 2 > kMaxImages ||
               state.image_bytes + bytes->size() + placeholder_png().size() > kImageBudget) {
        ++state.refused_images;
    } else if (auto stored = store_image_bytes(state.doc, model::ImageBytes(bytes->begin(), bytes->end()))) {
        state.image_bytes += bytes->size();
        key = stored->hash;
    } else {
        ++state.missing_images;
    }
    // The placeholder's key is made from a shortened reference, while the table below remembers
    // the whole one, so two long references that differ only near their ends are still resolved
    // separately.
    if (!key) key = placeholder_for(state, ref.substr(0, first_200_chars(ref)));
    state.stored_images.emplace(std::string(ref), *key);
    return *key;
}

std::optional<model::Paint> read_rest_paint(RestImportState& state, const json& p) {
    const std::string* type = text_of(p, "type");
    if (!type) return std::nullopt;
    model::Paint paint;
    float alpha = 1;
    if (*type == "SOLID") {
        // The colour's alpha folds into the paint's opacity; without a readable colour, opaque black.
        model::Color color{0, 0, 0, 1};
        // All three colour channels must be numbers. If one is missing the paint is kept as opaque
        // black rather than dropped, and the alpha given beside them is ignored.
        if (const json* c = member(p, "color");
            c && c->is_object() && number_of(*c, "r") && number_of(*c, "g") && number_of(*c, "b")) {
            color = rest_color(*c);
            alpha = color.a;
            color.a = 1;
        }
        paint.kind = model::SolidPaint{color};
    } else if (*type == "GRADIENT_LINEAR" || *type == "GRADIENT_RADIAL" || *type == "GRADIENT_ANGULAR" ||
               *type == "GRADIENT_DIAMOND") {
        model::Gradient g;
        g.kind = *type == "GRADIENT_LINEAR"    ? model::GradientKind::linear
                 : *type == "GRADIENT_RADIAL"  ? model::GradientKind::radial
                 : *type == "GRADIENT_ANGULAR" ? model::GradientKind::angular
                                               : model::GradientKind::diamond;
        std::vector<geom::Point> points;
        if (const json* handles = member(p, "gradientHandlePositions"); handles && handles->is_array())
            for (std::size_t i = 0; i < handles->size() && i < kMaxListItems; ++i) {
                // A handle without both coordinates is left out and the later ones move up, so the
                // choice below goes by the number of readable handles.
                auto x = number_of((*handles)[i], "x"), y = number_of((*handles)[i], "y");
                if (x && y)
                    points.push_back({std::clamp(*x, -1000.0, 1000.0), std::clamp(*y, -1000.0, 1000.0)});
            }
        if (points.size() >= 2) {
            // With two handles the third is the axis turned a quarter around the start: from (0.5,
            // 0) to (0.5, 1) gives the width handle (0.5 - 1, 0 + 0) = (-0.5, 0), the same as the
            // linear default below.
            g.from = points[0];
            g.to = points[1];
            // Two handles: the width handle a quarter turn from the axis.
            g.width = points.size() >= 3
                          ? points[2]
                          : geom::Point{g.from.x - (g.to.y - g.from.y), g.from.y + (g.to.x - g.from.x)};
        } else if (g.kind == model::GradientKind::linear) {
            g.from = {0.5, 0};
            g.to = {0.5, 1};
            g.width = {-0.5, 0};
        } else {
            g.from = {0.5, 0.5};
            g.to = {0.5, 1};
            g.width = {1, 0.5};
        }
        const json* stops = member(p, "gradientStops");
        if (stops && stops->is_array())
            for (std::size_t i = 0; i < stops->size() && i < kMaxListItems; ++i) {
                const json& s = (*stops)[i];
                const json* color = member(s, "color");
                auto position = number_of(s, "position");
                // A stop needs a position and three colour channels; an incomplete one is skipped
                // without a note. The stops keep the order of the file, they are not sorted here.
                if (!position || !color || !color->is_object() || !number_of(*color, "r") ||
                    !number_of(*color, "g") || !number_of(*color, "b"))
                    continue;
                model::ColorStop stop;
                stop.position = static_cast<float>(std::clamp(*position, 0.0, 1.0));
                stop.color = rest_color(*color);
                g.stops.push_back(stop);
            }
        // A gradient is not left without stops: if none could be read it runs from opaque black to
        // transparent black.
        if (g.stops.empty()) g.stops = {{0, model::Color{0, 0, 0, 1}}, {1, model::Color{0, 0, 0, 0}}};
        paint.kind = std::move(g);
    } else if (*type == "IMAGE") {
        const std::string* ref = text_of(p, "imageRef");
        model::ImagePaint image;
        // A paint without a reference looks up the empty one, which has no bytes, so it gets a
        // placeholder and counts as a missing image once, however many paints share it.
        image.image = image_for(state, ref ? std::string_view(*ref) : std::string_view());
        const std::string* mode = text_of(p, "scaleMode");
        if (is(mode, "FIT"))
            image.scale_mode = model::ImageScaleMode::fit;
        else if (is(mode, "TILE"))
            image.scale_mode = model::ImageScaleMode::tile;
        else if (is(mode, "STRETCH"))
            image.scale_mode = model::ImageScaleMode::crop;
        if (auto s = number_of(p, "scalingFactor"); s && *s > 0) image.scale = std::min(*s, 1000.0);
        // The crop is read for STRETCH alone. A transform whose a or d is practically zero is
        // passed over and the paint keeps its default crop.
        if (is(mode, "STRETCH"))
            if (const json* t = member(p, "imageTransform"))
                if (auto crop = read_rest_transform(*t);
                    crop && std::abs(crop->a) > 1e-9 && std::abs(crop->d) > 1e-9)
                    image.crop = *crop;
        // Quarter turns, halves away from zero.
        const double degrees = std::clamp(number_of(p, "rotation").value_or(0), -1e6, 1e6);
        // Degrees become a quarter turn from 0 to 3: 135 gives 1.5, rounded to 2; -90 gives -1,
        // and (-1 % 4 + 4) % 4 = 3. The added 4 is needed because % keeps the sign in C++. The
        // clamp above keeps the cast within range.
        const auto quarters = static_cast<long long>(std::round(degrees / 90));
        image.rotation = static_cast<std::int32_t>(((quarters % 4) + 4) % 4);
        const json* f = member(p, "filters");
        if (f && f->is_object()) {
            static constexpr std::string_view kKnown[] = {
                "exposure", "contrast", "saturation", "temperature", "tint", "highlights", "shadows"};
            bool active = false;
            for (auto it = f->begin(); it != f->end(); ++it) {
                // Each filter falls into one of three cases: a value that is no finite number is
                // noted as malformed, a known name with a value other than 0 marks the filters
                // active, and an unknown name is noted unless its value is 0 and so changes
                // nothing.
                const bool finite = it->is_number() && std::isfinite(it->get<double>());
                const bool known =
                    std::find(std::begin(kKnown), std::end(kKnown), it.key()) != std::end(kKnown);
                if (!finite)
                    push_import_note(state.notes, fmt::format(kNoteMalformedImageFilter,
                                                              fmt::arg("filter", cut_200(it.key()))));
                else if (known)
                    active = active || it->get<double>() != 0;
                else if (it->get<double>() != 0)
                    push_import_note(state.notes, fmt::format(kNoteUnsupportedImageFilter,
                                                              fmt::arg("filter", cut_200(it.key()))));
            }
            auto get = [&](std::string_view k) {
                return static_cast<float>(std::clamp(number_of(*f, k).value_or(0), -1.0, 1.0));
            };
            // The values go in by position, so this order must follow the fields of the filters
            // struct. A filter that is absent or unreadable becomes 0, and the others are limited
            // to -1 to 1.
            image.filters = {get("exposure"), get("contrast"),   get("saturation"), get("temperature"),
                             -get("tint"),    get("highlights"), get("shadows")};  // stored negated
            if (state.fig && active)
                push_import_note(
                    state.notes,
                    std::string(interface_text("image filters use Pelto's approximate renderer")));
        } else if (f && !f->is_null()) {
            push_import_note(state.notes,
                             std::string(interface_text("malformed image filters container was skipped")));
        }
        paint.kind = std::move(image);
    } else {
        push_import_note(state.notes, fmt::format(kNotePaintsUnsupported, fmt::arg("type", cut_200(*type))));
        return std::nullopt;
    }
    // This comes after the type has been handled, so the settings shared by every paint are read
    // in one place, whatever its kind.
    if (auto o = number_of(p, "opacity")) paint.opacity = static_cast<float>(std::clamp(*o, 0.0, 1.0));
    // Alpha differs from 1 for solid colours alone: opacity 0.5 with a colour alpha of 0.4 is
    // stored as opacity 0.2 and an opaque colour.
    paint.opacity *= alpha;
    if (auto v = bool_of(p, "visible")) paint.visible = *v;
    // PASS_THROUGH is accepted but stored as normal in a paint; a layer, read in map_rest_node,
    // keeps it.
    if (const std::string* b = text_of(p, "blendMode"))
        if (auto mode = rest_blend_mode(*b))
            paint.blend = *mode == model::BlendMode::passThrough ? model::BlendMode::normal : *mode;
    return paint;
}

// Any text names a cap; those not listed are none.
model::StrokeCap rest_cap(std::string_view s) {
    using C = model::StrokeCap;
    if (s == "ROUND") return C::round;
    if (s == "SQUARE") return C::square;
    if (s == "LINE_ARROW") return C::lineArrow;
    if (s == "TRIANGLE_ARROW" || s == "TRIANGLE_FILLED") return C::triangleArrow;
    if (s == "CIRCLE_FILLED") return C::circleFilled;
    if (s == "DIAMOND_FILLED") return C::diamondFilled;
    return C::none;
}

// The miter limit of a miter angle in degrees. The limit a file stored goes through the angle and back
// (a `.fig` keeps the limit, the REST form the angle): the few last bits the trigonometry loses are put
// back, so a limit of 4 stays 4 rather than 3.999999999999999. Layers mostly share one angle: the last
// one is remembered.
double miter_limit_of_angle(double degrees) {
    // NaN equals nothing, itself included, so the first call on each thread computes its limit
    // instead of taking the remembered one.
    thread_local double last_degrees = std::numeric_limits<double>::quiet_NaN(), last_limit = 0;
    if (degrees == last_degrees) return last_limit;
    // The limit is 1 / sin(angle / 2): 60 degrees gives 1 / sin 30° = 2. Very sharp angles stop at
    // 100: 1 degree would give about 114.6. The callers pass angles strictly between 0 and 180,
    // which keeps the sine above zero.
    const double limit = std::clamp(1 / std::sin(degrees * std::numbers::pi / 180 / 2), 1.0, 100.0);
    const double rounded = std::round(limit * 1e6) / 1e6;
    last_degrees = degrees;
    // The rounded value is taken only when it lies within a relative 1e-12 of the computed one, so
    // a limit that really has more than six decimals is kept as it is.
    last_limit = std::abs(rounded - limit) <= 1e-12 * limit ? rounded : limit;
    return last_limit;
}

std::optional<model::StrokeAlign> rest_stroke_align(std::string_view s) {
    if (s == "CENTER") return model::StrokeAlign::center;
    if (s == "OUTSIDE") return model::StrokeAlign::outside;
    if (s == "INSIDE") return model::StrokeAlign::inside;
    return std::nullopt;
}

std::optional<model::StrokeJoin> rest_stroke_join(std::string_view s) {
    if (s == "BEVEL") return model::StrokeJoin::bevel;
    if (s == "ROUND") return model::StrokeJoin::round;
    if (s == "MITER") return model::StrokeJoin::miter;
    return std::nullopt;
}

// The stroke settings read: a layer whose settings are the defaults keeps no block of its own, as a layer
// that never had one.
void keep_rest_stroke(model::Node& layer, model::StrokeProps stroke) {
    // The settings are gathered in a copy and compared first, so a layer is written to only when
    // its stroke differs from what it already reads as.
    if (stroke == model::StrokeProps{})
        layer.stroke.reset();
    else if (!(stroke == *std::as_const(layer).stroke))
        layer.stroke = std::move(stroke);
}

template <class Node>
void read_rest_strokes(const Node& node, model::Node& layer) {
    // Reading starts from the settings the layer has now, so members that are absent or unreadable
    // leave their field alone.
    model::StrokeProps stroke = *std::as_const(layer).stroke;
    if (auto w = number_of(node, "strokeWeight")) stroke.weight = std::clamp(*w, 0.0, 1e6);
    if (const std::string* a = text_of(node, "strokeAlign"))
        if (auto align = rest_stroke_align(*a)) stroke.align = *align;
    if (const std::string* j = text_of(node, "strokeJoin"))
        if (auto join = rest_stroke_join(*j)) stroke.join = *join;
    // The general cap sets both ends first and the two specific members then override their own
    // end: ROUND with a strokeCapEnd of LINE_ARROW gives a round start and an arrow end.
    if (const std::string* c = text_of(node, "strokeCap")) stroke.cap_start = stroke.cap_end = rest_cap(*c);
    if (const std::string* c = text_of(node, "strokeCapStart")) stroke.cap_start = rest_cap(*c);
    if (const std::string* c = text_of(node, "strokeCapEnd")) stroke.cap_end = rest_cap(*c);
    if (const json* d = member(node, "strokeDashes")) {
        // The member replaces the pattern as a whole: if it is given but is not a list, the dashes
        // end up empty.
        stroke.dashes.clear();
        if (d->is_array())
            for (std::size_t i = 0; i < d->size() && i < kMaxListItems; ++i)
                if ((*d)[i].is_number() && std::isfinite((*d)[i].get<double>()))
                    stroke.dashes.push_back(std::clamp((*d)[i].get<double>(), 0.0, 1e6));
        // A pattern without a positive length, such as [0, 0], would never advance along the line,
        // so it becomes a solid stroke.
        if (std::none_of(stroke.dashes.begin(), stroke.dashes.end(), [](double v) { return v > 0; }))
            stroke.dashes.clear();
    }
    if (const json* w = member(node, "individualStrokeWeights")) {
        // A side without a number takes the common weight, which is why strokeWeight is read
        // first: weight 2 with only top given as 4 makes the sides 4, 2, 2, 2.
        auto side = [&](std::string_view k) {
            auto v = w->is_object() ? number_of(*w, k) : std::nullopt;
            return v ? std::clamp(*v, 0.0, 1e6) : stroke.weight;
        };
        stroke.sides = std::array<double, 4>{side("top"), side("right"), side("bottom"), side("left")};
    }
    if (const json* profile = member(node, "strokeWidthProfile"); profile && profile->is_array()) {
        std::vector<model::WidthPoint> points;
        for (std::size_t i = 0; i < profile->size() && i < model::kMaxWidthPoints; ++i) {
            const json& p = (*profile)[i];
            // Each point is itself a list of two numbers and an optional third, which counts as 0
            // when it is absent. Points of any other form are skipped.
            if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number()) continue;
            const double bias = p.size() > 2 && p[2].is_number() ? p[2].get<double>() : 0.0;
            points.push_back({p[0].get<double>(), p[1].get<double>(), bias});
        }
        if (!points.empty()) {
            // Normalising can leave no points at all; the layer then keeps the profile it had
            // rather than taking an empty one.
            model::WidthProfile read = model::normalize_width_profile(std::move(points));
            if (!read.points.empty()) stroke.width_profile = std::move(read);
        }
    }
    // Both ends are left out: at 0 the sine in miter_limit_of_angle would be zero and the limit a
    // division by zero.
    if (auto angle = number_of(node, "strokeMiterAngle"); angle && *angle > 0 && *angle < 180)
        stroke.miter_limit = miter_limit_of_angle(*angle);
    keep_rest_stroke(layer, std::move(stroke));
}

model::HConstraint h_constraint(const std::string* s) {
    using H = model::HConstraint;
    // A name that is not listed falls through to left, and in the vertical reader below to top.
    if (is(s, "RIGHT")) return H::right;
    if (is(s, "LEFT_RIGHT")) return H::leftRight;
    if (is(s, "CENTER")) return H::center;
    if (is(s, "SCALE")) return H::scale;
    return H::left;
}
model::VConstraint v_constraint(const std::string* s) {
    using V = model::VConstraint;
    if (is(s, "BOTTOM")) return V::bottom;
    if (is(s, "TOP_BOTTOM")) return V::topBottom;
    if (is(s, "CENTER")) return V::center;
    if (is(s, "SCALE")) return V::scale;
    return V::top;
}

// The network of the layer, else its outline paths.
// The outline paths under the key, joined: the first 256 elements, each accepted when its path data
// parses with finite bounds within ±1e7 and the joined elements stay within 200,000; even-odd when the
// first accepted element says so.
struct RestGeometry {
    geom::Path path;
    bool even_odd = false;
};

std::optional<RestGeometry> read_rest_geometry(RestImportState& state, const json& node,
                                               std::string_view key) {
    constexpr double kMaxCoordinate = 1e7;
    constexpr std::size_t kMaxElements = 200000;
    const json* paths = member(node, key);
    if (!paths || !paths->is_array() || paths->empty()) return std::nullopt;
    RestGeometry out;
    bool any = false;
    for (std::size_t i = 0; i < paths->size() && i < kMaxListItems; ++i) {
        const std::string* data = text_of((*paths)[i], "path");
        if (!data) continue;
        // The length is tested before parsing, so a path over 4 MiB costs no parse.
        if (data->size() > 4 * 1024 * 1024) {
            push_import_note(state.notes, std::string(interface_text("very long vector paths were skipped")));
            continue;
        }
        auto path = geom::parse_svg_path(*data);
        const std::optional<geom::Rect> box = path ? geom::bounding_box(*path) : std::nullopt;
        const bool within = box && std::isfinite(box->x0) && std::isfinite(box->y0) &&
                            std::isfinite(box->x1) && std::isfinite(box->y1) &&
                            std::abs(box->x0) <= kMaxCoordinate && std::abs(box->y0) <= kMaxCoordinate &&
                            std::abs(box->x1) <= kMaxCoordinate && std::abs(box->y1) <= kMaxCoordinate;
        // An unset box covers a failed parse as well, so !within has to be tested before path is
        // used. An element that would pass the total is skipped alone; a shorter one after it can
        // still be joined.
        if (!within || out.path.els.size() + path->els.size() > kMaxElements) {
            push_import_note(
                state.notes,
                std::string(interface_text("invalid or oversized vector path data was skipped")));
            continue;
        }
        if (!any) out.even_odd = is(text_of((*paths)[i], "windingRule"), "EVENODD");
        any = true;
        out.path.els.insert(out.path.els.end(), path->els.begin(), path->els.end());
    }
    if (!any) return std::nullopt;
    return out;
}

bool any_visible(const std::vector<model::Paint>& paints) {
    return std::any_of(paints.begin(), paints.end(), [](const model::Paint& p) { return p.visible; });
}

// The vector layer's network: from the file's table, from the layer's own network, else from its outline
// paths. True when the stroke outline was used, so the stroke paints are to become the fills.
bool read_vector_geometry(RestImportState& state, const json& node, model::Node& layer) {
    // Layers of other kinds answer false at once, so map_rest_node can call this for every layer
    // it builds.
    auto* vector = std::get_if<model::Vector>(&layer.kind);
    if (!vector) return false;
    // A network given with the layer comes first; one that does not read falls back to the outlines.
    if (const json* ref = member(node, "vectorNetworkRef")) {
        // The number indexes the table in the import state. Both a number outside the table and an
        // entry that holds no network lead to the note and then to the outlines; the layer's own
        // vectorNetwork member is not tried in that case.
        const std::optional<model::VectorNetwork>* entry =
            ref->is_number_unsigned() && ref->get<std::uint64_t>() < state.networks.size()
                ? &state.networks[ref->get<std::size_t>()]
                : nullptr;
        if (entry && *entry) {
            vector->network = **entry;
            return false;
        }
        push_import_note(
            state.notes,
            std::string(interface_text("invalid or oversized vector networks import as outlines")));
    } else if (const json* given = member(node, "vectorNetwork")) {
        if (auto network = read_vector_network_json(*given)) {
            vector->network = std::move(*network);
            return false;
        }
        push_import_note(
            state.notes,
            std::string(interface_text("invalid or oversized vector networks import as outlines")));
    }
    // This describes a layer seen by its stroke alone: a visible stroke paint, no visible fill and
    // a weight above 0. It depends on the fills, strokes and stroke settings, so they must be read
    // before this method is called.
    const bool stroke_wanted =
        any_visible(layer.strokes) && !any_visible(layer.fills) && std::as_const(layer).stroke->weight > 0;
    std::optional<RestGeometry> fill = read_rest_geometry(state, node, "fillGeometry");
    std::optional<RestGeometry> stroke = read_rest_geometry(state, node, "strokeGeometry");
    // The stroke outline is taken when the layer shows only its stroke, or when there is no fill
    // outline to use. With both outlines and a visible fill, the fill outline wins.
    const bool from_stroke = stroke && (stroke_wanted || !fill);
    const std::optional<RestGeometry>& chosen = from_stroke ? stroke : fill;
    if (!chosen) {
        push_import_note(
            state.notes,
            std::string(interface_text(
                "vectors without geometry are empty (export the file JSON with geometry=paths)")));
        return false;
    }
    vector->network = model::path_to_vector_network(chosen->path);
    // The outlines were joined into one path, so a single winding rule is given to every region.
    for (model::Region& r : vector->network.regions)
        r.winding = chosen->even_odd ? model::WindingRule::evenOdd : model::WindingRule::nonZero;
    // True tells map_rest_node that the network is already the shape of the stroke. Its paints
    // must then fill that shape; left as strokes they would draw a line around the outline of the
    // line.
    return from_stroke;
}

// A layer drawn from its stroke outline: its stroke paints, style and bindings become its fill's.
void stroke_outline_becomes_fill(model::Node& layer) {
    // The old fills are overwritten. In the case that asks for the stroke outline none of them was
    // visible; otherwise the layer had no fill outline to paint.
    layer.fills = std::move(layer.strokes);
    layer.strokes.clear();
    // The test reads through a const view, and the writable access comes only when there is a fill
    // or stroke style to move.
    if (std::as_const(layer).styles->fill || std::as_const(layer).styles->stroke) {
        model::StyleRefs& refs = *layer.styles;
        refs.fill = std::move(refs.stroke);
        refs.stroke.reset();
    }
    if (std::as_const(layer).bound->empty()) return;
    std::map<std::string, std::string> moved;
    // Binding paths follow their paints: "strokes/0/color" becomes "fills/0/color", the 8 being
    // the length of "strokes/". Bindings of the old fills are dropped, since their paints are gone
    // and their paths would collide with the moved ones.
    for (auto& [path, variable] : *layer.bound) {
        if (path == "fills" || path.starts_with("fills/")) continue;
        if (path == "strokes")
            moved.emplace("fills", std::move(variable));
        else if (path.starts_with("strokes/"))
            moved.emplace("fills/" + path.substr(8), std::move(variable));
        else
            moved.emplace(path, std::move(variable));
    }
    *layer.bound = std::move(moved);
}

}  // namespace

// Sets one property from its REST name and leaves the style alone for a name it does not know. An
// override that starts from the text's base style therefore keeps the inherited value.
void apply_rest_decoration(std::string_view d, model::TextStyle& style) {
    if (d == "UNDERLINE")
        style.decoration = model::TextDecoration::underline;
    else if (d == "STRIKETHROUGH")
        style.decoration = model::TextDecoration::strikethrough;
    else if (d == "NONE")
        style.decoration = model::TextDecoration::none;
}

void apply_rest_skip_ink(bool skip, model::TextStyle& style) {
    model::DecorationLook look = style.decoration_look.value_or(model::DecorationLook{});
    look.skip_ink = skip;
    // A look equal to the default is stored as no look at all. Otherwise two styles that mean the
    // same would compare as different, and finish_rest_text would keep a run for nothing.
    if (look == model::DecorationLook{})
        style.decoration_look.reset();
    else
        style.decoration_look = look;
}

// Both small caps names are stored as the same value, so the difference between them does not
// survive the import. Names not listed keep the case the style already has.
void apply_rest_text_case(std::string_view c, model::TextStyle& style) {
    if (c == "UPPER")
        style.text_case = model::TextCase::upper;
    else if (c == "LOWER")
        style.text_case = model::TextCase::lower;
    else if (c == "TITLE")
        style.text_case = model::TextCase::title;
    else if (c == "SMALL_CAPS" || c == "SMALL_CAPS_FORCED")
        style.text_case = model::TextCase::smallCaps;
    else if (c == "ORIGINAL")
        style.text_case = model::TextCase::original;
}

void apply_rest_text_layout(const std::string_view* align_h, const std::string_view* align_v,
                            const std::string_view* auto_resize, model::TextData& text) {
    // Each pointer may be null, which means the property was not given. Names without a branch,
    // such as LEFT, TOP or WIDTH_AND_HEIGHT, leave the value the text came with.
    if (align_h) {
        if (*align_h == "CENTER")
            text.align_h = model::TextAlignH::center;
        else if (*align_h == "RIGHT")
            text.align_h = model::TextAlignH::right;
        else if (*align_h == "JUSTIFIED")
            text.align_h = model::TextAlignH::justified;
    }
    if (align_v) {
        if (*align_v == "CENTER")
            text.align_v = model::TextAlignV::middle;
        else if (*align_v == "BOTTOM")
            text.align_v = model::TextAlignV::bottom;
    }
    if (auto_resize) {
        if (*auto_resize == "HEIGHT")
            text.auto_resize = model::TextAutoResize::height;
        else if (*auto_resize == "NONE")
            text.auto_resize = model::TextAutoResize::none;
        else if (*auto_resize == "TRUNCATE")
            text.auto_resize = model::TextAutoResize::truncate;
    }
}

namespace {

model::TextStyle read_rest_text_style(RestImportState& state, const json& s, model::TextStyle style) {
    // The style comes in by value and is changed member by member: for the text itself it starts
    // from the defaults, for an override from the text's own style. An override therefore needs to
    // name only what differs.
    if (const std::string* f = text_of(s, "fontFamily"); f && !f->empty()) style.font_family = cut_200(*f);
    if (const std::string* f = text_of(s, "fontStyle"); f && !f->empty())
        style.font_style = canonical_font_style_name(cut_200(*f));
    if (auto size = number_of(s, "fontSize")) style.font_size = std::clamp(*size, 1.0, 10000.0);
    if (const std::string* unit = text_of(s, "lineHeightUnit")) {
        // The unit decides which number is read. With PIXELS a percentage given beside it is
        // ignored, and a known unit without its number leaves the line height unchanged.
        if (*unit == "PIXELS") {
            if (auto px = number_of(s, "lineHeightPx"))
                style.line_height = model::LineHeightPixels{std::clamp(*px, 0.0, 1e5)};
        } else if (*unit == "FONT_SIZE_%") {
            if (auto pc = number_of(s, "lineHeightPercentFontSize"))
                style.line_height = model::LineHeightPercent{std::clamp(*pc, 0.0, 1e5)};
        } else if (*unit == "INTRINSIC_%") {
            style.line_height = model::LineHeightAuto{};
        }
    }
    if (auto skip = bool_of(s, "textDecorationSkipInk")) apply_rest_skip_ink(*skip, style);
    // The percentage wins when both forms of letter spacing are given; the pixel value is looked
    // at only without it.
    if (auto pc = number_of(s, "_letterSpacingPercent"))
        style.letter_spacing = model::LetterSpacingPercent{std::clamp(*pc, -1e4, 1e4)};
    else if (auto px = number_of(s, "letterSpacing"))
        style.letter_spacing = model::LetterSpacingPixels{std::clamp(*px, -1e4, 1e4)};
    if (const std::string* d = text_of(s, "textDecoration")) apply_rest_decoration(*d, style);
    if (const std::string* c = text_of(s, "textCase")) apply_rest_text_case(*c, style);
    // Only links of type URL are taken. An address of nothing but whitespace makes no link, and a
    // long one is cut at 4096 bytes.
    if (const json* link = member(s, "hyperlink"); link && is(text_of(*link, "type"), "URL"))
        if (const std::string* url = text_of(*link, "url"); url && !trim_whitespace(*url).empty())
            style.link = url->substr(0, 4096);
    // An empty list is still a list and replaces the inherited fills with none, while a member
    // that is not a list changes nothing.
    if (member(s, "fills")) {
        auto fills = read_rest_paints(state, s, "fills");
        if (fills) style.fills = std::move(*fills);
    }
    return style;
}

// Component property definitions: booleans, texts, instance swaps (their defaults resolved when every
// layer is in), variants left to the component set.
void read_prop_definitions(RestImportState& state, const json& node, model::NodeId layer,
                           std::map<std::string, model::PropDef>& props) {
    const json* defs = member(node, "componentPropertyDefinitions");
    if (!defs || !defs->is_object()) return;
    std::size_t n = 0;
    // At most 256 definitions are looked at, and every one counts, including variants and types
    // that are not supported.
    for (auto it = defs->begin(); it != defs->end() && n < kMaxListItems; ++it, ++n) {
        const std::string* type = text_of(*it, "type");
        const json* dflt = member(*it, "defaultValue");
        if (is(type, "BOOLEAN")) {
            // The default may be a boolean or a text. For a text everything except exactly "false"
            // means true, and a default that is missing or of another type means true as well.
            const bool value = dflt && dflt->is_boolean()  ? dflt->get<bool>()
                               : dflt && dflt->is_string() ? *dflt != "false"
                                                           : true;
            props[it.key()] = model::PropBoolean{value};
        } else if (is(type, "TEXT")) {
            props[it.key()] =
                model::PropText{dflt && dflt->is_string() ? dflt->get<std::string>() : std::string()};
        } else if (is(type, "INSTANCE_SWAP")) {
            // The default names a layer by its REST id, and that layer may not have been mapped
            // yet. The property is left out of props here and queued with its owner and key.
            if (dflt && dflt->is_string())
                state.swap_defaults.push_back({layer, it.key(), dflt->get<std::string>()});
        } else if (is(type, "SLOT")) {
            props[it.key()] = model::PropSlot{};
            // The state keeps a pointer into the JSON tree, not a copy, so the definition must
            // stay in place until the slot's default has been used.
            if (dflt) state.slot_defaults.insert_or_assign({layer, it.key()}, dflt);
            if (const json* preferred = member(*it, "preferredValues");
                preferred && preferred->is_array() && !preferred->empty())
                push_import_note(
                    state.notes,
                    std::string(interface_text(
                        "preferred slot component keys cannot be resolved to file nodes and were skipped")));
            if (const json* settings = member(*it, "slotSettings"); settings && settings->is_object()) {
                // A limit of 0 reads the same as no limit, so it causes no note.
                auto limit = [&](std::string_view key) {
                    auto v = number_of(*settings, key);
                    return v && *v != 0;
                };
                if (limit("minChildren") || limit("maxChildren") ||
                    bool_of(*settings, "allowPreferredValuesOnly") == true)
                    push_import_note(state.notes,
                                     std::string(interface_text(
                                         "non-default slot settings are not represented and were skipped")));
            }
        } else if (is(type, "VARIANT")) {
        } else {
            push_import_note(state.notes,
                             std::string(interface_text("unknown component property types were skipped")));
        }
    }
}

template <class Node>
double clamped(const Node& node, std::string_view key, double lo, double hi, double dflt) {
    auto v = number_of(node, key);
    // The fallback is returned as it is; the range applies to values from the file alone.
    return v ? std::clamp(*v, lo, hi) : dflt;
}

template <class Node>
std::optional<std::uint32_t> index_of(const Node& node, std::string_view key) {
    auto v = number_of(node, key);
    // Negative numbers give no index instead of being raised to 0. Fractions are cut, so 2.7 gives
    // 2, and the limit of 1000 is applied before the cast.
    if (!v || *v < 0) return std::nullopt;
    return static_cast<std::uint32_t>(std::min(std::trunc(*v), 1000.0));
}

std::optional<geom::Point> point_of(const json& v, std::string_view key) {
    const json* p = member(v, key);
    auto x = p ? number_of(*p, "x") : std::nullopt;
    auto y = p ? number_of(*p, "y") : std::nullopt;
    if (!x || !y) return std::nullopt;
    return geom::Point{*x, *y};
}

model::BlendMode effect_blend(const json& e) {
    const std::string* b = text_of(e, "blendMode");
    // PASS_THROUGH and unknown names both end as normal, so an effect always gets a mode that
    // applies to it.
    auto mode = b ? rest_blend_mode(*b) : std::nullopt;
    return mode && *mode != model::BlendMode::passThrough ? *mode : model::BlendMode::normal;
}

std::pair<double, std::optional<double>> noise_size(const json& e) {
    double size = clamped(e, "noiseSize", 0, 1e6, 0.5);
    std::optional<double> size_y;
    // The vector wins over the single size. Its second value is kept only when the two differ: (2,
    // 2) gives size 2 and no second size, (2, 5) gives 2 and 5.
    if (auto v = point_of(e, "noiseSizeVector")) {
        size = std::clamp(v->x, 0.0, 1e6);
        if (v->x != v->y) size_y = std::clamp(v->y, 0.0, 1e6);
    }
    return {size, size_y};
}

std::optional<model::Effect> read_rest_effect(RestImportState& state, const json& e) {
    if (!e.is_object()) return std::nullopt;
    // A missing radius counts as 0 for shadows and blurs. Textures and glass read the member again
    // in their own branches because they fall back to 4.
    const double radius = clamped(e, "radius", 0, 1e6, 0);
    const std::string* type = text_of(e, "type");
    if (!type) return std::nullopt;
    model::Effect out;
    const auto color_or = [&](std::string_view key, model::Color dflt) {
        const json* c = member(e, key);
        // The fallback serves a colour that is absent and one that is present but lacks a channel.
        return c ? read_rest_color(*c).value_or(dflt) : dflt;
    };
    if (*type == "DROP_SHADOW" || *type == "INNER_SHADOW") {
        model::Shadow s;
        s.radius = radius;
        s.color = color_or("color", {0, 0, 0, 0.25f});
        auto offset = point_of(e, "offset").value_or(geom::Point{0, 0});
        // The offset needs both coordinates; with one missing, point_of gives nothing and the
        // shadow sits at (0, 0).
        s.offset = {std::clamp(offset.x, -1e6, 1e6), std::clamp(offset.y, -1e6, 1e6)};
        s.spread = clamped(e, "spread", -1e6, 1e6, 0);
        s.blend = effect_blend(e);
        s.show_behind = bool_of(e, "showShadowBehindNode").value_or(false);
        if (*type == "DROP_SHADOW")
            out.kind = model::DropShadow{s};
        else
            out.kind = model::InnerShadow{s};
    } else if (*type == "LAYER_BLUR" || *type == "BACKGROUND_BLUR") {
        model::Blur b;
        // Blurs have a tighter limit than shadows: the radius was held to 1e6 above and is held to
        // 10000 here.
        b.radius = std::min(radius, 10000.0);
        b.blur_type = is(text_of(e, "blurType"), "PROGRESSIVE") ? model::BlurType::progressive
                                                                : model::BlurType::uniform;
        b.start_radius = clamped(e, "startRadius", 0, 10000, 0);
        auto clamp_point = [](geom::Point p) {
            return geom::Point{std::clamp(p.x, -1e3, 1e3), std::clamp(p.y, -1e3, 1e3)};
        };
        b.start = clamp_point(point_of(e, "startOffset").value_or(geom::Point{0.5, 0}));
        b.end = clamp_point(point_of(e, "endOffset").value_or(geom::Point{0.5, 1}));
        if (*type == "LAYER_BLUR")
            out.kind = model::LayerBlur{b};
        else
            out.kind = model::BackgroundBlur{b};
    } else if (*type == "NOISE") {
        model::Noise n;
        // std::tie assigns both results at once; the second stays empty when the noise is the same
        // in both directions.
        std::tie(n.size, n.size_y) = noise_size(e);
        const std::string* mode = text_of(e, "noiseType");
        n.mode = is(mode, "MULTITONE") ? model::NoiseMode::multi
                 : is(mode, "DUOTONE") ? model::NoiseMode::duo
                                       : model::NoiseMode::mono;
        n.density = clamped(e, "density", 0, 1, 0.5);
        n.color = color_or("color", {0, 0, 0, 0.25f});
        n.secondary = color_or("secondaryColor", {1, 1, 1, 0.25f});
        n.opacity = static_cast<float>(clamped(e, "opacity", 0, 1, 0.25));
        n.blend = effect_blend(e);
        out.kind = n;
    } else if (*type == "TEXTURE") {
        model::Texture t;
        std::tie(t.size, t.size_y) = noise_size(e);
        t.radius = clamped(e, "radius", 0, 1e6, 4);
        t.clip_to_shape = bool_of(e, "clipToShape").value_or(false);
        out.kind = t;
    } else if (*type == "GLASS") {
        model::Glass g;
        g.light_angle = clamped(e, "lightAngle", -3600, 3600, -45);
        g.light_intensity = clamped(e, "lightIntensity", 0, 1, 0.8);
        g.refraction = clamped(e, "refraction", 0, 1, 0.8);
        g.depth = clamped(e, "depth", 1, 1000, 20);
        g.dispersion = clamped(e, "dispersion", 0, 1, 0.5);
        // The frost of the glass comes from the member called radius, with its own limit of 1000
        // and a fallback of 4.
        g.frost = clamped(e, "radius", 0, 1000, 4);
        g.splay = clamped(e, "splay", 0, 1, 0);
        out.kind = g;
    } else {
        push_import_note(state.notes, fmt::format(kNoteEffectsUnsupported, fmt::arg("type", cut_200(*type))));
        return std::nullopt;
    }
    // Reached by the supported types alone, so visibility is read once for all of them.
    out.visible = bool_of(e, "visible").value_or(true);
    return out;
}

std::optional<model::LayoutGrid> read_rest_layout_grid(const json& g) {
    const std::string* pattern = text_of(g, "pattern");
    model::LayoutGrid out;
    // The pattern sets the kind together with the size and colour to fall back on; those are
    // replaced further down if the file gives its own. Without a known pattern the grid is
    // dropped.
    if (is(pattern, "GRID")) {
        out.kind = model::GridKind::grid;
        out.size = 10;
        out.color = {1, 0, 0, 0.1f};
    } else if (is(pattern, "COLUMNS")) {
        out.kind = model::GridKind::columns;
        out.size = 0;
        out.color = {1, 0, 0, 0.1f};
    } else if (is(pattern, "ROWS")) {
        out.kind = model::GridKind::rows;
        out.size = 0;
        out.color = {0, 0.4f, 1, 0.1f};
    } else {
        return std::nullopt;
    }
    out.size = clamped(g, "sectionSize", 0, 1e6, out.size);
    auto count = number_of(g, "count");
    // A count outside 1 to 1000 is not clamped but becomes 0: 12 stays 12, while 0.5 and 1500 both
    // give 0.
    out.count = count && *count >= 1 && *count <= 1000 ? static_cast<std::uint32_t>(*count) : 0;
    out.gutter = clamped(g, "gutterSize", 0, 1e6, 20);
    out.offset = clamped(g, "offset", 0, 1e6, 0);
    const std::string* align = text_of(g, "alignment");
    // STRETCH and unknown names share the last branch.
    out.align = is(align, "MIN")      ? model::GridAlign::min
                : is(align, "CENTER") ? model::GridAlign::center
                : is(align, "MAX")    ? model::GridAlign::max
                                      : model::GridAlign::stretch;
    if (const json* c = member(g, "color"))
        if (auto color = read_rest_color(*c)) out.color = *color;
    out.visible = bool_of(g, "visible").value_or(true);
    return out;
}

}  // namespace

std::vector<model::LayoutGrid> read_rest_layout_grids(const json& node) {
    std::vector<model::LayoutGrid> out;
    const json* list = member(node, "layoutGrids");
    if (!list || !list->is_array()) return out;
    for (std::size_t i = 0; i < list->size() && i < kMaxListItems; ++i)
        if (auto g = read_rest_layout_grid((*list)[i])) out.push_back(*g);
    return out;
}

std::vector<model::ExportSetting> read_rest_export_settings(const json& node) {
    std::vector<model::ExportSetting> out;
    const json* list = member(node, "exportSettings");
    if (!list || !list->is_array()) return out;
    for (std::size_t i = 0; i < list->size() && i < kMaxListItems; ++i) {
        const json& e = (*list)[i];
        model::ExportSetting s;
        if (const json* c = member(e, "constraint"); c && c->is_object()) {
            auto v = number_of(*c, "value");
            // A value that is missing, not above 0 or over 1e6 becomes 1 for all three constraint
            // types. A scale is limited once more below, so 100 is stored as 64.
            const double value = v && *v > 0 && *v <= 1e6 ? *v : 1;
            const std::string* type = text_of(*c, "type");
            if (is(type, "WIDTH"))
                s.size = model::ExportWidth{value};
            else if (is(type, "HEIGHT"))
                s.size = model::ExportHeight{value};
            else
                s.size = model::ExportScale{std::min(value, 64.0)};
        }
        // Every list item yields a setting, even one that is no object: what cannot be read keeps
        // its default, and an unknown format becomes PNG.
        if (const std::string* suffix = text_of(e, "suffix")) s.suffix = cut_200(*suffix);
        if (const std::string* format = text_of(e, "format"))
            s.format = model::export_format_from_name(*format).value_or(model::ExportFormat::png);
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<model::Effect> read_rest_effects(RestImportState& state, const json& node) {
    std::vector<model::Effect> out;
    const json* list = member(node, "effects");
    if (!list || !list->is_array()) return out;
    for (std::size_t i = 0; i < list->size() && i < kMaxListItems; ++i)
        if (auto e = read_rest_effect(state, (*list)[i])) out.push_back(std::move(*e));
    return out;
}

namespace {

model::GridTrack read_fig_grid_track(const json& t) {
    auto value = t.is_object() ? number_of(t, "value") : std::nullopt;
    // The value matters for fixed and fill tracks. Fixed may be 0, fill has to be above 0, and hug
    // ignores it. A bad value or unknown sizing gives the default track, so the track still takes
    // its place in the list and later ones do not shift.
    const bool valid = value && *value >= 0 && *value <= 1e6;
    const std::string* sizing = t.is_object() ? text_of(t, "sizing") : nullptr;
    if (is(sizing, "fixed") && valid) return {model::Sizing::fixed, *value};
    if (is(sizing, "fill") && valid && *value > 0) return {model::Sizing::fill, *value};
    if (is(sizing, "hug")) return {model::Sizing::hug, 0};
    return {};
}

std::optional<model::GridTrack> parse_grid_track_size(std::string_view text) {
    auto number = [](std::string_view digits) -> std::optional<double> {
        double v = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        // The number must use up the whole text: "12px" arrives here as "12" and passes, while "1
        // 2px" arrives as "1 2" and is refused because characters are left over.
        if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(v))
            return std::nullopt;
        return v;
    };
    if (text == "auto" || text == "min-content" || text == "max-content")
        return model::GridTrack{model::Sizing::hug, 0};
    // More than two characters are needed so that something stands before the unit; a bare "px" or
    // "fr" is not a track size.
    if (text.size() > 2 && text.ends_with("px"))
        if (auto v = number(text.substr(0, text.size() - 2)); v && *v >= 0 && *v <= 1e6)
            return model::GridTrack{model::Sizing::fixed, *v};
    if (text.size() > 2 && text.ends_with("fr"))
        if (auto v = number(text.substr(0, text.size() - 2)); v && *v > 0 && *v <= 1e6)
            return model::GridTrack{model::Sizing::fill, *v};
    return std::nullopt;
}

// Pieces of the text cut where `separator` holds outside parentheses, trimmed, empty ones dropped.
template <class Separator>
std::vector<std::string_view> split_outside_parens(std::string_view text, Separator separator) {
    std::vector<std::string_view> out;
    // The depth keeps a function together as one piece: "100px repeat(2, 1fr 2fr)" cut at spaces
    // gives "100px" and "repeat(2, 1fr 2fr)".
    int depth = 0;
    std::size_t start = 0;
    auto flush = [&](std::size_t end) {
        std::string_view piece = trim_whitespace(text.substr(start, end - start));
        if (!piece.empty()) out.push_back(piece);
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(') ++depth;
        // The depth does not fall below 0. With a stray ")" it would otherwise turn negative, and
        // no separator after it would be seen.
        if (c == ')' && depth > 0) --depth;
        if (depth == 0 && separator(c)) {
            flush(i);
            start = i + 1;
        }
    }
    // The last piece has no separator behind it and must be added here.
    flush(text.size());
    return out;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

model::GridTrack read_grid_track_text(std::string_view text) {
    // "minmax(" has 7 characters and the closing parenthesis is one more, hence the 8. The text
    // between them must split into exactly two parts.
    if (text.size() >= 8 && text.starts_with("minmax(") && text.ends_with(")")) {
        auto parts = split_outside_parens(text.substr(7, text.size() - 8), [](char c) { return c == ','; });
        if (parts.size() != 2) return {};
        auto lo = parse_grid_track_size(parts[0]), hi = parse_grid_track_size(parts[1]);
        if (!hi) return {};
        // A fraction as the upper bound decides alone: minmax(0, 1fr) becomes a fill track of 1,
        // although "0" without a unit does not parse. Otherwise both bounds must be equal:
        // minmax(80px, 80px) is fixed at 80, and minmax(80px, 120px) falls back to the default
        // track.
        if (hi->sizing == model::Sizing::fill) return *hi;
        if (!lo || lo->sizing != hi->sizing || lo->value != hi->value) return {};
        return *hi;
    }
    return parse_grid_track_size(text).value_or(model::GridTrack{});
}

std::vector<model::GridTrack> read_rest_grid_tracks(const json& node, std::string_view fig_key,
                                                    std::string_view rest_key, std::uint32_t count) {
    std::vector<model::GridTrack> out;
    // Once the layer has this source object, the track text is not consulted at all, even if the
    // source holds no list for this direction. The list is limited to 1000 tracks and not to
    // count.
    if (const json* source = member(node, "_figSource"); source && source->is_object()) {
        const json* tracks = member(*source, "gridTracks");
        const json* list = tracks && tracks->is_object() ? member(*tracks, fig_key) : nullptr;
        if (list && list->is_array())
            for (std::size_t i = 0; i < list->size() && i < 1000; ++i)
                out.push_back(read_fig_grid_track((*list)[i]));
        return out;
    }
    const std::string* text = text_of(node, rest_key);
    if (!text) return out;
    for (std::string_view piece : split_outside_parens(*text, is_space)) {
        if (out.size() >= count) break;
        // A piece stands for one track, used once, unless the repeat form below reads well. A
        // repeat without a plain number, such as repeat(auto-fill, 80px), therefore stays one
        // piece and ends as a single default track.
        std::vector<std::string_view> tracks{piece};
        std::uint64_t times = 1;
        if (piece.size() >= 8 && piece.starts_with("repeat(") && piece.ends_with(")")) {
            const std::string_view inside = piece.substr(7, piece.size() - 8);
            const std::size_t comma = inside.find(',');
            std::string_view n = comma == std::string_view::npos ? std::string_view()
                                                                 : trim_whitespace(inside.substr(0, comma));
            // from_chars takes no leading plus sign, so it is removed first.
            if (n.starts_with('+')) n.remove_prefix(1);
            std::uint64_t parsed = 0;
            auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), parsed);
            if (!n.empty() && ec == std::errc() && end == n.data() + n.size()) {
                times = parsed;
                tracks = split_outside_parens(inside.substr(comma + 1), is_space);
            }
        }
        // The repetition number comes from the file and can be huge. The test on count ends the
        // loop early, and the test for empty tracks matters because an empty group would add
        // nothing and leave the loop to run all its rounds. With count 3, repeat(5, 1fr 2fr) gives
        // 1fr, 2fr, 1fr.
        for (std::uint64_t k = 0; k < times && out.size() < count && !tracks.empty(); ++k)
            for (std::string_view t : tracks) {
                if (out.size() >= count) break;
                out.push_back(read_grid_track_text(t));
            }
    }
    return out;
}

}  // namespace

namespace {

template <class Node>
std::optional<model::AutoLayout> auto_layout_of(const Node& node) {
    // Node is either a JSON object or the MemberTable of one, so the same steps serve
    // read_rest_auto_layout and map_rest_node. Without a known mode the layer has no auto layout
    // and its other layout members are ignored.
    const std::string* mode = text_of(node, "layoutMode");
    model::AutoLayout out;
    if (is(mode, "HORIZONTAL"))
        out.mode = model::LayoutMode::horizontal;
    else if (is(mode, "VERTICAL"))
        out.mode = model::LayoutMode::vertical;
    else if (is(mode, "GRID"))
        out.mode = model::LayoutMode::grid;
    else
        return std::nullopt;
    // A count that is missing or below 1 becomes 2; others are cut to whole numbers and limited to
    // 1000.
    auto count = [&](std::string_view key) -> std::uint32_t {
        auto v = number_of(node, key);
        return v && *v >= 1 ? static_cast<std::uint32_t>(std::min(std::trunc(*v), 1000.0)) : 2;
    };
    out.grid_columns = count("gridColumnCount");
    out.grid_rows = count("gridRowCount");
    out.wrap = is(text_of(node, "layoutWrap"), "WRAP");
    // The two gaps come from different members by mode. In a grid gap lies between columns and
    // cannot be negative; in a row or column it is the item spacing, which may be negative so that
    // items overlap.
    if (out.mode == model::LayoutMode::grid) {
        out.gap = clamped(node, "gridColumnGap", 0, 1e6, 0);
        out.cross_gap = clamped(node, "gridRowGap", 0, 1e6, 0);
    } else {
        out.gap = clamped(node, "itemSpacing", -1e6, 1e6, 0);
        out.cross_gap = clamped(node, "counterAxisSpacing", 0, 1e6, 0);
    }
    out.padding = {clamped(node, "paddingTop", 0, 1e6, 0), clamped(node, "paddingRight", 0, 1e6, 0),
                   clamped(node, "paddingBottom", 0, 1e6, 0), clamped(node, "paddingLeft", 0, 1e6, 0)};
    const std::string* main = text_of(node, "primaryAxisAlignItems");
    out.main_align = is(main, "CENTER")          ? model::MainAlign::center
                     : is(main, "MAX")           ? model::MainAlign::max
                     : is(main, "SPACE_BETWEEN") ? model::MainAlign::spaceBetween
                     : is(main, "SPACE_AROUND")  ? model::MainAlign::spaceAround
                     : is(main, "SPACE_EVENLY")  ? model::MainAlign::spaceEvenly
                                                 : model::MainAlign::min;
    const std::string* cross = text_of(node, "counterAxisAlignItems");
    out.cross_align = is(cross, "CENTER")     ? model::CrossAlign::center
                      : is(cross, "MAX")      ? model::CrossAlign::max
                      : is(cross, "BASELINE") ? model::CrossAlign::baseline
                                              : model::CrossAlign::min;
    out.content_align = is(text_of(node, "counterAxisAlignContent"), "SPACE_BETWEEN")
                            ? model::ContentAlign::spaceBetween
                            : model::ContentAlign::auto_;
    out.strokes_included = bool_of(node, "strokesIncludedInLayout").value_or(false);
    out.reverse_z = bool_of(node, "itemReverseZIndex").value_or(false);
    // This comes after the counts because they limit how many tracks are taken from the text form.
    if (out.mode == model::LayoutMode::grid) {
        out.column_tracks =
            read_rest_grid_tracks(source_of(node), "columnTracks", "gridColumnsSizing", out.grid_columns);
        out.row_tracks = read_rest_grid_tracks(source_of(node), "rowTracks", "gridRowsSizing", out.grid_rows);
    }
    return out;
}

template <class Node>
model::ChildLayout layout_sizing_of(const Node& node, std::optional<model::LayoutMode> own,
                                    std::optional<model::LayoutMode> parent) {
    model::ChildLayout out;
    // The sources are applied from weakest to strongest, each overwriting the one before: the
    // text's resize mode, the layer's own layout, growth and stretch in the parent, and last the
    // explicit sizing members. A hugging row that grows in a row parent becomes fill in width, but
    // layoutSizingHorizontal FIXED still makes it fixed.
    if (is(text_of(node, "type"), "TEXT")) {
        const json* style = member(node, "style");
        // Text that is truncated at its end does not hug, whatever its resize mode says.
        if (style && !is(text_of(*style, "textTruncation"), "ENDING")) {
            const std::string* resize = text_of(*style, "textAutoResize");
            if (is(resize, "HEIGHT")) out.sizing_v = model::Sizing::hug;
            if (is(resize, "WIDTH_AND_HEIGHT")) out.sizing_h = out.sizing_v = model::Sizing::hug;
        }
    }
    if (own) {
        // The primary axis runs down in a vertical layout and across in the other modes, grid
        // included. An axis hugs unless its mode is exactly FIXED, so a missing member means hug.
        const bool vertical = *own == model::LayoutMode::vertical;
        const bool primary_hugs = !is(text_of(node, "primaryAxisSizingMode"), "FIXED");
        const bool counter_hugs = !is(text_of(node, "counterAxisSizingMode"), "FIXED");
        if (primary_hugs) (vertical ? out.sizing_v : out.sizing_h) = model::Sizing::hug;
        if (counter_hugs) (vertical ? out.sizing_h : out.sizing_v) = model::Sizing::hug;
    }
    if (parent) {
        const bool vertical = *parent == model::LayoutMode::vertical;
        // Growth works along the parent's primary axis and stretch across it: in a column,
        // layoutGrow 1 makes the height fill and STRETCH makes the width fill.
        if (auto grow = number_of(node, "layoutGrow"); grow && *grow > 0)
            (vertical ? out.sizing_v : out.sizing_h) = model::Sizing::fill;
        if (is(text_of(node, "layoutAlign"), "STRETCH"))
            (vertical ? out.sizing_h : out.sizing_v) = model::Sizing::fill;
    }
    // Changes the field only for one of the three known names, so everything worked out above
    // stays when the explicit member is absent.
    auto explicit_sizing = [&](std::string_view key, model::Sizing& field) {
        const std::string* s = text_of(node, key);
        if (is(s, "FIXED")) field = model::Sizing::fixed;
        if (is(s, "HUG")) field = model::Sizing::hug;
        if (is(s, "FILL")) field = model::Sizing::fill;
    };
    explicit_sizing("layoutSizingHorizontal", out.sizing_h);
    explicit_sizing("layoutSizingVertical", out.sizing_v);
    out.absolute = is(text_of(node, "layoutPositioning"), "ABSOLUTE");
    // A missing limit stays empty, which is different from a limit of 0.
    auto limit = [&](std::string_view key) -> std::optional<double> {
        auto v = number_of(node, key);
        return v ? std::optional<double>(std::clamp(*v, 0.0, 1e6)) : std::nullopt;
    };
    out.min_w = limit("minWidth");
    out.max_w = limit("maxWidth");
    out.min_h = limit("minHeight");
    out.max_h = limit("maxHeight");
    out.grid_column = index_of(node, "gridColumnAnchorIndex");
    out.grid_row = index_of(node, "gridRowAnchorIndex");
    // A span that is missing or negative becomes 0, whereas the anchor indexes above stay empty in
    // that case.
    out.grid_column_span = index_of(node, "gridColumnSpan").value_or(0);
    out.grid_row_span = index_of(node, "gridRowSpan").value_or(0);
    auto cell_align = [&](std::string_view key) -> std::optional<model::CellAlign> {
        const std::string* a = text_of(node, key);
        if (is(a, "MIN")) return model::CellAlign::min;
        if (is(a, "CENTER")) return model::CellAlign::center;
        if (is(a, "MAX")) return model::CellAlign::max;
        return std::nullopt;  // "AUTO": the frame's alignment
    };
    out.grid_align_h = cell_align("gridChildHorizontalAlign");
    out.grid_align_v = cell_align("gridChildVerticalAlign");
    return out;
}

}  // namespace

std::optional<model::AutoLayout> read_rest_auto_layout(const json& node) {
    return auto_layout_of(node);
}

model::ChildLayout read_rest_layout_sizing(const json& node, std::optional<model::LayoutMode> own,
                                           std::optional<model::LayoutMode> parent) {
    return layout_sizing_of(node, own, parent);
}

// The strict reader: red, green and blue must all be numbers, while alpha may be missing and then
// counts as 1. It serves callers that want to keep their own fallback for an unreadable colour.
std::optional<model::Color> read_rest_color(const json& v) {
    if (!number_of(v, "r") || !number_of(v, "g") || !number_of(v, "b")) return std::nullopt;
    return rest_color(v);
}

// The lenient reader fills a missing channel with 0 and a missing alpha with 1. Callers that care
// about missing channels test them first.
model::Color rest_color(const json& v) {
    auto channel = [&](std::string_view k, double dflt) {
        return static_cast<float>(std::clamp(number_of(v, k).value_or(dflt), 0.0, 1.0));
    };
    return {channel("r", 0), channel("g", 0), channel("b", 0), channel("a", 1)};
}

namespace {

std::optional<std::vector<model::Paint>> read_rest_paint_list(RestImportState& state, const json* list) {
    // No list and an empty list are told apart: map_rest_node lets a text keep its fills when the
    // list is missing but empties them when the list is empty. A paint that cannot be read leaves
    // no gap.
    if (!list || !list->is_array()) return std::nullopt;
    std::vector<model::Paint> out;
    for (std::size_t i = 0; i < list->size() && i < kMaxListItems; ++i)
        if (auto p = read_rest_paint(state, (*list)[i])) out.push_back(std::move(*p));
    return out;
}

}  // namespace

std::optional<std::vector<model::Paint>> read_rest_paints(RestImportState& state, const json& object,
                                                          std::string_view key) {
    return read_rest_paint_list(state, member(object, key));
}

namespace {

// Characters past the limit are cut, with a note.
void cut_rest_characters(RestImportState& state, std::string& characters) {
    // A character takes at least one byte, so a text with no more bytes than the limit cannot
    // exceed it in characters. This spares most texts the count below.
    if (characters.size() <= kMaxTextChars) return;
    // The limit is in characters and the cut needs a byte position. If that position is the end of
    // the text, it was long in bytes only and is left whole, without a note.
    const std::size_t cut = base::byte_offset(characters, kMaxTextChars);
    if (cut >= characters.size()) return;
    characters.resize(cut);
    push_import_note(state.notes,
                     std::string(interface_text("very long text was cut to 1,048,576 characters")));
}

}  // namespace

std::optional<model::TextData> map_rest_text(RestImportState& state, const json& node) {
    model::TextData text;
    if (const std::string* c = text_of(node, "characters")) {
        // The text is cut before finish_rest_text walks it, so style runs are made for the
        // remaining characters alone.
        text.characters = *c;
        cut_rest_characters(state, text.characters);
    }
    const json* style = member(node, "style");
    if (style && style->is_object()) {
        text.style = read_rest_text_style(state, *style, text.style);
        auto view = [](const std::string* t) {
            return t ? std::optional<std::string_view>(*t) : std::nullopt;
        };
        const auto h = view(text_of(*style, "textAlignHorizontal")),
                   v = view(text_of(*style, "textAlignVertical")),
                   r = view(text_of(*style, "textAutoResize"));
        // The pointers lead to the three local views, which live until the call returns; null
        // stands for a member the file did not give.
        apply_rest_text_layout(h ? &*h : nullptr, v ? &*v : nullptr, r ? &*r : nullptr, text);
        if (auto p = number_of(*style, "paragraphSpacing")) text.paragraph_spacing = std::clamp(*p, 0.0, 1e5);
        if (auto p = number_of(*style, "paragraphIndent")) text.paragraph_indent = std::clamp(*p, 0.0, 1e5);
        if (auto l = number_of(*style, "listSpacing"))
            text.list_spacing = std::min(std::clamp(*l, 0.0, 1e6), 1e4);
        text.hanging_punctuation = bool_of(*style, "hangingPunctuation").value_or(false);
        text.hanging_list = bool_of(*style, "hangingList").value_or(false);
        if (is(text_of(*style, "leadingTrim"), "CAP_HEIGHT"))
            text.leading_trim = model::LeadingTrim::capHeight;
        // A line limit below 1 is treated as not given. Fractions are cut, so 3.9 allows 3 lines.
        if (auto m = number_of(*style, "maxLines"); m && *m >= 1)
            text.max_lines = static_cast<std::uint32_t>(std::min(std::trunc(*m), 100000.0));
        if (const json* flags = member(*style, "openTypeFlags"); flags && flags->is_object()) {
            std::size_t seen = 0;
            for (auto it = flags->begin(); it != flags->end() && seen < 64; ++it, ++seen) {
                // Tags are stored in lower case, so "LIGA" and "liga" are the same feature and the
                // later one wins. A tag must be four printable ASCII characters. Skipped entries
                // still count towards the 64 looked at.
                const std::string tag = base::ascii_lowered(it.key());
                if (tag.size() != 4 ||
                    !std::all_of(tag.begin(), tag.end(), [](char ch) { return ch >= ' ' && ch <= '~'; }))
                    continue;
                const json& v = *it;
                text.features[tag] = v.is_boolean() ? v.get<bool>() : v.is_number() && v.get<double>() != 0;
            }
        }
    }
    if (const json* types = member(node, "lineTypes"); types && types->is_array()) {
        const json* indents = member(node, "lineIndentations");
        const json* starts = member(node, "listStartOffsets");
        // The two side lists may be shorter than lineTypes or missing; a paragraph without an
        // entry gets 0. The upper limit is chosen per call to fit the target type, which keeps the
        // casts below in range.
        auto at = [](const json* list, std::size_t i, double hi) -> double {
            if (!list || !list->is_array() || i >= list->size() || !(*list)[i].is_number()) return 0;
            const double v = (*list)[i].get<double>();
            return std::isfinite(v) ? std::trunc(std::clamp(v, 0.0, hi)) : 0;
        };
        for (std::size_t i = 0; i < types->size() && i < 100000; ++i) {
            model::ParaList p;
            const json& t = (*types)[i];
            p.list = t == "ORDERED"     ? model::ListStyle::numbered
                     : t == "UNORDERED" ? model::ListStyle::bulleted
                                        : model::ListStyle::none;
            p.indent = static_cast<std::uint8_t>(at(indents, i, 255));
            p.start_offset = static_cast<std::uint32_t>(at(starts, i, 4294967295.0));
            // Every line type adds a paragraph, unknown ones with no list style, so positions in
            // this list keep matching the lines of the file.
            text.paragraphs.push_back(p);
        }
    }
    finish_rest_text(state, node, text);
    return text;
}

// g++ 12: members of an engaged optional taken for unset where it is inlined.
PELTO_GCC12_QUIET_UNSET
void finish_rest_text(RestImportState& state, const json& node, model::TextData& text) {
    // Runs: style ids indexed by UTF-16 code unit, as the file counts, over runs counted in characters.
    const json* ids = member(node, "characterStyleOverrides");
    const json* table = member(node, "styleOverrideTable");
    // Without a table no id can be resolved, so the ids are not even read.
    if (table && table->is_object() && !table->empty()) {
        std::vector<std::uint64_t> id_list;
        if (ids && ids->is_array()) {
            const std::size_t n = std::min<std::size_t>(ids->size(), kMaxStyleOverrideIds);
            id_list.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                const json& id = (*ids)[i];
                // Only plain non-negative integers name a style; 3.0, 1e2 and texts count as none.
                id_list.push_back(id.is_number_unsigned() ? id.get<std::uint64_t>()
                                  : id.is_number_integer() && id.get<std::int64_t>() >= 0
                                      ? static_cast<std::uint64_t>(id.get<std::int64_t>())
                                      : 0);
            }
        }
        // Id 0 is the text's own style. If nothing else occurs there can be no runs, and the walk
        // over the characters is skipped.
        if (std::any_of(id_list.begin(), id_list.end(), [](std::uint64_t v) { return v != 0; })) {
            // Each style is read from the table once, however many runs use it. An empty value
            // records that the table has no such entry.
            std::map<std::uint64_t, std::optional<model::TextStyle>> cache;
            std::uint64_t start = 0, index = 0, current = 0;
            std::size_t unit = 0;
            auto close = [&](std::uint64_t end) {
                // Ends the run that began at start. Stretches with id 0 need no run, and an empty
                // stretch is ignored.
                if (current == 0 || end <= start) return;
                auto [it, fresh] = cache.try_emplace(current);
                if (fresh) {
                    const json* entry = member(*table, std::to_string(current));
                    if (entry) it->second = read_rest_text_style(state, *entry, text.style);
                    // A .fig range names its own text style, or none.
                    if (const json* linked = entry && state.fig ? member(*entry, "_figTextStyle") : nullptr) {
                        if (linked->is_string())
                            it->second->style_id = cut_200(linked->get<std::string>());
                        else if (linked->is_null())
                            it->second->style_id.reset();
                    }
                }
                if (!it->second) {
                    push_import_note(
                        state.notes,
                        std::string(interface_text("text style overrides refer to missing table entries")));
                    return;
                }
                // An override that comes out equal to the base style adds nothing, so no run is
                // kept for it.
                if (!(*it->second == text.style)) text.runs.push_back({start, end, *it->second});
            };
            const std::string_view chars = text.characters;
            std::size_t at = 0;
            // Two counters move at different speeds: index by one per character, unit by one or
            // two UTF-16 units. For an "a", an emoji and a "b" with the ids 0, 5, 5, 0, the emoji
            // reads id 5 at unit 1, "b" reads id 0 at unit 3, and the run covers characters 1 to
            // 2.
            while (auto c = base::next_char(chars, at)) {
                // Characters beyond the end of the id list take the base style.
                const std::uint64_t id = unit < id_list.size() ? id_list[unit] : 0;
                unit += *c >= 0x10000 ? 2 : 1;
                if (id != current) {
                    close(index);
                    start = index;
                    current = id;
                }
                ++index;
            }
            // A run that reaches the end of the text meets no change of id, so it is closed here.
            close(index);
        }
    }
    // Skip ink only means something under an underline.
    auto drop_skip_ink = [](model::TextStyle& style) {
        // Keeps a look that is still useful or has nothing to clear. After clearing, a look equal
        // to the default is removed, as in apply_rest_skip_ink.
        if (style.decoration == model::TextDecoration::underline || !style.decoration_look ||
            !style.decoration_look->skip_ink)
            return;
        style.decoration_look->skip_ink = false;
        if (*style.decoration_look == model::DecorationLook{}) style.decoration_look.reset();
    };
    // The base style and the runs are cleaned before normalising, so that normalize_style_runs
    // compares them in their final form.
    drop_skip_ink(text.style);
    for (model::StyleRun& run : text.runs)
        drop_skip_ink(run.style);
    model::normalize_style_runs(text);
    // All three members must be valid together: a non-empty path, a start from 0 to 1 and a
    // boolean flip. Otherwise the text keeps no path and a note is added.
    if (const json* path = state.fig ? member(node, "_figTextPath") : nullptr) {
        const std::string* d = path->is_object() ? text_of(*path, "d") : nullptr;
        auto start = path->is_object() ? number_of(*path, "start") : std::nullopt;
        const json* flip = path->is_object() ? member(*path, "flip") : nullptr;
        if (d && !d->empty() && start && *start >= 0 && *start <= 1 && flip && flip->is_boolean())
            text.path = model::TextPath{*d, *start, flip->get<bool>()};
        else
            push_import_note(state.notes,
                             std::string(interface_text("invalid internal .fig text path data was ignored")));
    }
}
PELTO_GCC12_END

namespace {

bool finite_layer(const model::Node& n) {
    return finite_affine(n.transform) && std::isfinite(n.width) && std::isfinite(n.height);
}

// A group takes the bounds of its children. Refitting goes through the inverse of the group's placement
// on the page: a flattened or overflowing chain of transforms keeps the placement it was given.
void refit_group(model::Document& doc, model::NodeId id) {
    const auto before = model::node_by_id(doc, id);
    if (!before) return;
    // Copies of the group and its children are taken before fitting, since fitting rewrites their
    // placements in the document.
    std::vector<model::Node> kept{*before};
    for (model::NodeId c : before->children)
        if (const auto child = model::node_by_id(doc, c)) kept.push_back(*child);
    (void)model::fit_group_to_children(doc, id);
    // Only layers that are still in the document are tested; one bad number in any of them is
    // enough to undo the fit.
    bool finite = true;
    for (const model::Node& n : kept)
        if (const model::Node* now = doc.nodes.find(n.id); now && !finite_layer(*now)) finite = false;
    if (finite) return;
    // The group and all its children go back together. Restoring just the broken layer would leave
    // the others placed against a group frame that no longer exists.
    for (const model::Node& n : kept)
        if (model::Node* now = model::node_mut(doc, n.id)) {
            now->transform = n.transform;
            now->width = n.width;
            now->height = n.height;
        }
}

// Frees a layer object once the import is done with it, when the import owns the tree: everything when
// nothing points into it; only its children when a layer inside it is pointed to; nothing when the
// layer itself is. Its parent's list keeps the (null) slot, so pointers to its siblings stay good.
class ReleaseWhenRead {
  public:
    // The count of references into layer objects is taken now and compared later, so what matters
    // is how many were added while this layer was read.
    ReleaseWhenRead(RestImportState& state, const json& node)
        : state_(state), node_(node), refs_(layer_refs(state)) {}
    ReleaseWhenRead(const ReleaseWhenRead&) = delete;
    ReleaseWhenRead& operator=(const ReleaseWhenRead&) = delete;
    // Called before the children are mapped: what points into layers from here on is inside them.
    void own_members_read() { own_refs_ = layer_refs(state_); }
    ~ReleaseWhenRead() {
        if (!state_.release_read_layers) return;
        const std::size_t now = layer_refs(state_);
        // A different count after the layer's own members means that something points to this very
        // object, so it is left whole. When own_members_read was not called, as on an early
        // return, the current count stands in for it.
        if (own_refs_.value_or(now) != refs_) return;
        // Set only by the import that took the tree over, so the object is not const.
        json& node = const_cast<json&>(node_);
        // The first case has no new reference at all. In the other the new ones lie inside the
        // children: for a frame holding one instance, the count is unchanged after the frame's own
        // members and one higher at the end, so just its children are kept.
        if (now == refs_) {
            node = nullptr;
        } else if (node.is_object()) {
            for (auto it = node.begin(); it != node.end();)
                it = it.key() == "children" ? std::next(it) : node.erase(it);
        }
    }

  private:
    RestImportState& state_;
    const json& node_;
    std::size_t refs_;
    std::optional<std::size_t> own_refs_;
};

void make_placed_layers(RestImportState& state);

}  // namespace

void put_staged_layers_in(RestImportState& state) {
    // Placed layers become staged ones first, so one call empties both waiting lists. Code that
    // inserts into the document or looks up a layer there must call this beforehand, or recently
    // mapped layers would seem to be missing.
    make_placed_layers(state);
    auto& staged = state.staged;
    if (staged.empty()) return;
    model::Document& doc = state.doc;
    // Rebuilt whole once the staged layers are a good part of it (each layer is then copied into the
    // new map a bounded number of times), else inserted one by one.
    if (staged.size() >= doc.nodes.size() / 4) {
        // The document's own entries are appended first and the staged ones after them in
        // ascending id order. With 1000 layers in the document the rebuild starts at 250 staged
        // ones; fewer are inserted singly.
        model::NodeMap::Builder map;
        for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it)
            map.append(it.key(), it.record());
        for (auto& [id, node] : staged)
            map.append(id, std::move(node));
        doc.nodes = map.finish();
    } else {
        for (auto& [id, node] : staged)
            doc.nodes.insert_or_assign(id, std::move(node));
    }
    // The changed ids alike, rebuilt when the staged ones lie above the others.
    bool rebuilt = false;
    // The same proportion is used for the set of changed ids, measured against its own size, so
    // either container may be rebuilt without the other.
    if (staged.size() >= doc.touched.size() / 4) {
        std::vector<model::NodeId> ids = doc.touched.to_vector();
        // from_sorted needs ascending ids. Joining the two lists keeps that order only if the last
        // changed id lies below the first staged one; otherwise the loop further down adds them
        // singly.
        if (ids.empty() || ids.back() < staged.front().first) {
            ids.reserve(ids.size() + staged.size());
            for (const auto& entry : staged)
                ids.push_back(entry.first);
            doc.touched = model::IdSet::from_sorted(ids);
            rebuilt = true;
        }
    }
    if (!rebuilt)
        for (const auto& entry : staged)
            doc.touched.insert(entry.first);
    // The nodes were put into the map directly, so values the document had worked out from the
    // earlier set of layers are reset.
    model::reset_lazy_values(doc);
    staged.clear();
    state.staged_hint = 0;
}

void map_rest_page(RestImportState& state, const json& page) {
    // The page is added straight to the document, so layers still waiting from the page before
    // must go in first.
    put_staged_layers_in(state);
    ReleaseWhenRead release(state, page);
    const std::string* name = text_of(page, "name");
    const model::NodeId id = model::add_page(state.doc, name ? cut_200(*name) : std::string("Page"));
    model::Node* node = model::node_mut(state.doc, id);
    if (const json* bg = member(page, "backgroundColor"); bg && node)
        if (auto* p = std::get_if<model::Page>(&node->kind))
            if (auto color = read_rest_color(*bg)) p->background = *color;
    // read_rest_prototype_settings gives nothing for a page without a device and background, and
    // the page then keeps its defaults.
    if (auto settings = read_rest_prototype_settings(page))
        if (model::Node* p = model::node_mut(state.doc, id))
            if (auto* kind = std::get_if<model::Page>(&p->kind)) kind->prototype = std::move(*settings);
    if (const std::string* rest_id = text_of(page, "id")) state.ids.insert(*rest_id, id);
    if (auto modes = read_explicit_variable_modes(state, page); !modes.empty())
        if (model::Node* p = model::node_mut(state.doc, id)) p->var_modes = std::move(modes);
    const json* flows = member(page, "flowStartingPoints");
    // The list of flows wins. The single start member is used only when the list is missing or
    // empty, and its flow is called "Flow 1".
    if (flows && flows->is_array() && !flows->empty()) {
        for (std::size_t i = 0; i < flows->size() && i < kMaxListItems; ++i) {
            const std::string* start = text_of((*flows)[i], "nodeId");
            if (!start) continue;
            const std::string* flow_name = text_of((*flows)[i], "name");
            // The start is kept as REST id text, because the page's layers are mapped below and
            // have no model id yet.
            state.flow_starts.push_back({flow_name ? cut_200(*flow_name) : std::string("Flow"), id, *start});
        }
    } else if (const std::string* start = text_of(page, "prototypeStartNodeID"); start && !start->empty()) {
        state.flow_starts.push_back({"Flow 1", id, *start});
    }
    // Must stand between the page's own members and its children, so that references added by the
    // children are not taken for references to the page object itself.
    release.own_members_read();
    const json* children = member(page, "children");
    // Children of a page start at depth 0 and have no parent layout mode, since a page does not
    // lay out its children.
    if (children && children->is_array())
        for (const json& child : *children)
            map_rest_node(state, child, id, {}, std::nullopt, 0, false);
}

// Both routes ask this before they store a corner radius, so a radius given for another kind, such
// as a text or an ellipse, is ignored.
bool rest_kind_has_corners(const model::NodeKind& kind) {
    return std::visit(
        [](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            return std::is_same_v<K, model::Frame> || std::is_same_v<K, model::Section> ||
                   std::is_same_v<K, model::Rectangle> || std::is_same_v<K, model::Polygon> ||
                   std::is_same_v<K, model::Star> || std::is_same_v<K, model::Vector> ||
                   std::is_same_v<K, model::Component> || std::is_same_v<K, model::ComponentSet> ||
                   std::is_same_v<K, model::Instance>;
        },
        kind);
}

namespace {

// The staged layer of the id, or null.
model::Node* staged_layer(RestImportState& state, model::NodeId id) {
    auto& staged = state.staged;
    if (staged.empty() || id < staged.front().first || id > staged.back().first) return nullptr;
    // Siblings arrive one after another and ask for the same parent, so the last position found is
    // tried first. The binary search behind it relies on the staged layers being in ascending id
    // order.
    std::size_t& hint = state.staged_hint;
    if (hint >= staged.size() || staged[hint].first != id) {
        const auto it =
            std::lower_bound(staged.begin(), staged.end(), id,
                             [](const auto& entry, model::NodeId key) { return entry.first < key; });
        if (it == staged.end() || it->first != id) return nullptr;
        hint = static_cast<std::size_t>(it - staged.begin());
    }
    return staged[hint].second.get();
}

const json& no_members() {
    // One shared empty object, so that finish_rest_text can run for a text without style runs and
    // find every member absent.
    static const json empty = json::object();
    return empty;
}

// What `map_rest_node` makes of the REST-form object a plain layer stands for: the same steps, with the
// members the object would lack read as absent.
// The notes a layer's own members add name it (a `.fig` import's notes say whom they are about): the
// notes' counts when its members are first read, and the naming once they are read, before any child's
// (so one scratch list serves every layer).
void count_fig_notes(RestImportState& state) {
    if (!state.fig) return;
    // Counts are remembered by position, which works because notes are added at the end or have
    // their count raised while a layer is read.
    state.note_counts.clear();
    for (const auto& n : state.notes)
        state.note_counts.push_back(n.count);
}

void name_new_fig_notes(RestImportState& state, model::NodeId id, const std::string* name) {
    if (!state.fig || !name || name->empty()) return;
    const auto& before = state.note_counts;
    // A note belongs to this layer if it is new or its count has changed: with counts 2, 1 before
    // and 2, 2, 1 after, the second and third notes get this layer's name.
    for (std::size_t i = 0; i < state.notes.size(); ++i)
        if (i >= before.size() || state.notes[i].count != before[i])
            state.note_layers[state.notes[i].text].add(std::to_string(id), cut_200(*name));
}

// A placed layer made: the steps of `map_rest_node` that read only the layer's own members.
std::shared_ptr<model::Node> make_plain_layer(PlainLayer& plain, const std::vector<PlainSolid>& solids,
                                              const RestImportState::PlacedPlain& placed,
                                              const std::vector<model::NodeId>& children) {
    // Works from the plain entry, the shared solids and the placement alone and touches no import
    // state. That is what allows it to run later than the walk, for a whole batch, with the same
    // result.
    model::NodeKind kind;
    std::string_view default_name;
    switch (plain.kind) {
        case PlainKind::frame:
            kind = model::Frame{};
            default_name = "Frame";
            break;
        case PlainKind::rectangle:
            kind = model::Rectangle{};
            default_name = "Rectangle";
            break;
        // The text data is moved out of the plain entry, so each entry can be made into a layer
        // only once.
        case PlainKind::text:
            // Cut and finished as the layer was placed.
            kind = std::move(plain.text->data);
            default_name = "Text";
            break;
        case PlainKind::ellipse: {
            model::Ellipse e;
            e.sweep = 2 * std::numbers::pi;
            // The same limits and fallbacks as for an ellipse read from JSON in map_rest_node; a
            // change to one has to be made in the other, or the two routes give different arcs.
            if (plain.extras.arc) {
                const PlainExtras& x = plain.extras;
                e.start = std::clamp(x.arc_start.value_or(0), -1000.0, 1000.0);
                const double stop =
                    x.arc_end ? std::clamp(*x.arc_end, -1000.0, 1000.0) : e.start + 2 * std::numbers::pi;
                e.sweep = std::clamp(stop - e.start, -2 * std::numbers::pi, 2 * std::numbers::pi);
                e.inner = std::clamp(x.arc_inner.value_or(0), 0.0, 1.0);
            }
            kind = e;
            default_name = "Ellipse";
            break;
        }
    }
    double w = 0, h = 0;
    if (plain.size) {
        w = std::clamp(plain.size->x, 0.0, 1e6);
        h = std::clamp(plain.size->y, 0.0, 1e6);
    }
    auto made = std::make_shared<model::Node>();
    model::Node& layer = *made;
    model::make_new_node(layer, placed.id, std::move(kind),
                         plain.name ? cut_200(*plain.name) : std::string(default_name), w, h);
    layer.transform = placed.transform;
    layer.visible = plain.visible.value_or(true);
    layer.locked = plain.locked.value_or(false);
    layer.opacity = static_cast<float>(std::clamp(plain.opacity.value_or(1), 0.0, 1.0));
    layer.is_mask = false;
    layer.mask_type = model::MaskType::alpha;
    // As read_rest_paint reads each paint's object.
    layer.fills.clear();
    // The limit that JSON paint lists have applies here too, so both routes keep the same number
    // of fills.
    const std::size_t fill_count = std::min<std::size_t>(plain.fill_count, kMaxListItems);
    layer.fills.reserve(fill_count);
    for (std::size_t i = 0; i < fill_count; ++i) {
        // All plain layers share one list of solids, and each owns fill_count entries in a row
        // from first_fill on.
        const PlainSolid& solid = solids[plain.first_fill + i];
        model::Paint& paint = layer.fills.emplace_back();
        float alpha = 1;
        model::Color color{0, 0, 0, 1};
        if (solid.has_color) {
            auto channel = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
            color = {channel(solid.r), channel(solid.g), channel(solid.b), channel(solid.a)};
            // The alpha moves from the colour into the paint's opacity, as in read_rest_paint.
            alpha = color.a;
            color.a = 1;
        }
        paint.kind = model::SolidPaint{color};
        if (solid.opacity) paint.opacity = static_cast<float>(std::clamp(*solid.opacity, 0.0, 1.0));
        paint.opacity *= alpha;
        if (solid.hidden) paint.visible = false;
        if (solid.blend)
            if (auto mode = rest_blend_mode(*solid.blend))
                paint.blend = *mode == model::BlendMode::passThrough ? model::BlendMode::normal : *mode;
    }
    layer.strokes = {};
    // As read_rest_strokes, the corner radius and the constraints read the object's members.
    const PlainExtras& x = plain.extras;
    if (x.blend)
        if (auto mode = rest_blend_mode(*x.blend)) layer.blend = *mode;
    // Without any of these members the layer's stroke is not looked at, which is the cheap path
    // for the many layers that give none.
    if (x.stroke_weight || x.stroke_align || x.stroke_join || x.stroke_cap || x.miter_angle) {
        // Kept out of the layer while it reads as the default: most layers write their defaults.
        model::StrokeProps stroke = *std::as_const(layer).stroke;
        if (x.stroke_weight) stroke.weight = std::clamp(*x.stroke_weight, 0.0, 1e6);
        if (x.stroke_align)
            if (auto align = rest_stroke_align(*x.stroke_align)) stroke.align = *align;
        if (x.stroke_join)
            if (auto join = rest_stroke_join(*x.stroke_join)) stroke.join = *join;
        if (x.stroke_cap) stroke.cap_start = stroke.cap_end = rest_cap(*x.stroke_cap);
        if (auto angle = x.miter_angle; angle && *angle > 0 && *angle < 180)
            stroke.miter_limit = miter_limit_of_angle(*angle);
        keep_rest_stroke(layer, std::move(stroke));
    }
    layer.effects = {};
    if (x.corner_radius && rest_kind_has_corners(layer.kind))
        layer.corners.radii.fill(std::clamp(*x.corner_radius, 0.0, 1e6));
    // The two constraints are read as a pair: when the horizontal one is empty, the vertical one
    // is not looked at either and the layer keeps its defaults.
    if (!x.horizontal.empty()) {
        const std::string horizontal(x.horizontal), vertical(x.vertical);
        layer.constraints.horizontal = h_constraint(&horizontal);
        layer.constraints.vertical = v_constraint(&vertical);
    }
    if (plain.kind == PlainKind::frame) {
        if (plain.clips) layer.clip = *plain.clips;
        model::set_extra(layer, &model::NodeExtras::grids, {});
    }
    // What layout_sizing_of reads of an object without its members: the default, which an empty box
    // holds without a block of its own.
    layer.child_layout.reset();
    if (plain.kind == PlainKind::text) {
        const PlainText& text = *plain.text;
        // A block is made only for a text that hugs in some direction; a text of fixed size keeps
        // the empty box.
        if (text.hug_width || text.hug_height) {
            model::ChildLayout sizing;
            if (text.hug_width) sizing.sizing_h = model::Sizing::hug;
            if (text.hug_height) sizing.sizing_v = model::Sizing::hug;
            layer.child_layout = sizing;
        }
    }
    model::set_extra(layer, &model::NodeExtras::exports, {});
    layer.overflow = model::Overflow::none;
    layer.parent = placed.parent;
    // The children are ids collected by make_placed_layers. Children that arrive after this layer
    // was staged are added to it by map_plain_layer.
    if (!children.empty()) layer.children.assign(children.begin(), children.end());
    return made;
}

// The placed layers are made once there are this many: their entries of the plain list are then freed as
// the walk goes, and the REST ids of a run are taken together.
constexpr std::size_t kPlacedRun = 1024;

// The placed layer of the id, or null.
RestImportState::PlacedPlain* placed_layer(RestImportState& state, model::NodeId id) {
    // Works like staged_layer, with its own hint, on the list of layers that are placed but not
    // yet made. Callers finish with the pointer before they add another entry to that list.
    auto& placed = state.placed;
    if (placed.empty() || id < placed.front().id || id > placed.back().id) return nullptr;
    std::size_t& hint = state.placed_hint;
    if (hint >= placed.size() || placed[hint].id != id) {
        const auto it = std::lower_bound(placed.begin(), placed.end(), id,
                                         [](const auto& entry, model::NodeId key) { return entry.id < key; });
        if (it == placed.end() || it->id != id) return nullptr;
        hint = static_cast<std::size_t>(it - placed.begin());
    }
    return &placed[hint];
}

// What `map_rest_node` makes of the REST-form object a plain layer stands for: the same steps, with the
// members the object would lack read as absent. Whatever reads or writes the import's state is done
// here, in tree order; the layer itself is made later with others (make_placed_layers).
void map_plain_layer(RestImportState& state, std::size_t index, model::NodeId parent,
                     const ParentFrames& frames, int depth) {
    // The batch is emptied before this layer is added, never in the middle of placing it. Its
    // parent may move to the staged list by this, which is why the parent is looked up in several
    // places below.
    if (state.placed.size() >= kPlacedRun) make_placed_layers(state);
    PlainLayer& plain = state.plain[index];
    // As read_rest_transform reads the object's `relativeTransform` (non-finite numbers are nulls there).
    const geom::Affine& r = plain.relative;
    // All six numbers must pass, under the same limits that read_rest_transform uses: 1e6 for the
    // linear part and 1e7 for the translation.
    bool readable = true;
    for (const auto& [v, limit] : {std::pair{r.a, 1e6}, std::pair{r.b, 1e6}, std::pair{r.c, 1e6},
                                   std::pair{r.d, 1e6}, std::pair{r.e, 1e7}, std::pair{r.f, 1e7}})
        readable = readable && std::isfinite(v) && std::abs(v) <= limit;
    PlainText* text = plain.kind == PlainKind::text ? plain.text.get() : nullptr;
    // Only a cut, the style runs and an unreadable transform add notes about the layer's own members.
    const bool may_note =
        !readable || (text && (text->data->characters.size() > kMaxTextChars || text->runs.is_object()));
    // Taking the counts costs a pass over all notes, so it is skipped for a layer that cannot add
    // one. name_new_fig_notes below depends on the same condition.
    if (may_note) count_fig_notes(state);
    if (text) {
        // As map_rest_text reads the object, its text read ahead but for the cut and the runs.
        cut_rest_characters(state, text->data->characters);
        finish_rest_text(state, text->runs.is_object() ? text->runs : no_members(), *text->data);
    }
    // Starting from the parent's transform means an unreadable position ends at the parent's
    // origin: the stored transform below then comes out as the identity.
    geom::Affine page_transform = frames.parent;
    if (readable)
        page_transform = frames.reference * r;
    else
        push_import_note(
            state.notes,
            std::string(interface_text("layers without a position were placed at their parent's origin")));
    const model::NodeId id = model::take_new_id(state.doc);
    const geom::Affine& p = frames.parent;
    // The model stores a transform relative to the parent, so the page transform is multiplied by
    // the parent's inverse: a parent at (100, 50) and a layer at (130, 90) on the page give (30,
    // 40). A parent flattened to almost no area has no usable inverse, and just the difference of
    // the origins is kept.
    const geom::Affine stored = std::abs(p.determinant()) > 1e-12
                                    ? p.inverse() * page_transform
                                    : geom::Affine::translate(page_transform.e - p.e, page_transform.f - p.f);

    // As insert_node puts it in: the layer placed, then made and staged (see put_staged_layers_in).
    const auto position = static_cast<std::int32_t>(state.placed.size());
    // The parent is in one of three places: still placed, already staged, or in the document. A
    // parent that cannot hold children drops this layer, and its entry is then marked as read at
    // once because nothing will come back to it.
    if (RestImportState::PlacedPlain* placed_parent = placed_layer(state, parent)) {
        if (state.plain[placed_parent->index].kind != PlainKind::frame) {
            state.plain.read(index);
            return;
        }
        // Children of a placed parent form a chain of positions: the parent knows its first and
        // last child, and each child the next one. Adding at the end takes one step and needs no
        // list per layer.
        if (placed_parent->last_child < 0)
            placed_parent->first_child = position;
        else
            state.placed[static_cast<std::size_t>(placed_parent->last_child)].next_sibling = position;
        placed_parent->last_child = position;
    } else if (model::Node* staged_parent = staged_layer(state, parent)) {
        if (!model::is_container(staged_parent->kind)) {
            state.plain.read(index);
            return;
        }
        staged_parent->children.push_back(id);
    } else {
        // No staged or placed parent was found, so the parent is a page or a layer that went
        // through the JSON route.
        const model::Node* in_doc = state.doc.nodes.find(parent);
        if (!in_doc || !model::is_container(in_doc->kind)) {
            state.plain.read(index);
            return;
        }
        model::node_mut(state.doc, parent)->children.push_back(id);
    }
    // The id was taken earlier but is registered only now that the parent has accepted the layer.
    model::adopt_id(state.doc, id);
    RestImportState::PlacedPlain& placed = state.placed.emplace_back();
    placed.index = index;
    placed.id = id;
    placed.parent = parent;
    // The inverse can overflow even for a parent that passed the test above; such a layer is put
    // at its parent's origin.
    placed.transform = finite_affine(stored) ? stored : geom::Affine{};
    ++state.layers;
    if (may_note) name_new_fig_notes(state, id, plain.name ? &*plain.name : nullptr);
    // Walking the children can fill the batch and have it made, which clears the placed list.
    // Comparing this number afterwards shows whether position still points to this layer or its
    // entry has to be marked as read directly.
    const std::uint64_t run = state.placed_runs;
    const json& children = plain.children;
    if (children.is_array() && !children.empty()) {
        // Of the three kinds, frames alone hold children.
        if (plain.kind != PlainKind::frame) {
            push_import_note(state.notes, fmt::format(kNoteChildrenSkipped,
                                                      fmt::arg("type", plain_kind_type(plain.kind))));
        } else {
            // A plain container is a frame, so its own page transform serves its children both as
            // parent and as reference; the two differ inside groups alone.
            const ParentFrames inner{page_transform, page_transform};
            for (const json& child : children)
                map_rest_node(state, child, id, inner, std::nullopt, depth + 1, false);
        }
    }
    // Each entry is read once: a block whose entries are all read is freed then, so the list and the
    // document are not held whole at once. Its children viewed it until here.
    if (state.placed_runs == run)
        state.placed[static_cast<std::size_t>(position)].walked = true;
    else
        state.plain.read(index);
}

// Makes the placed layers and stages them in id order, their REST ids taken in that order: the same
// layers, ids and repeats as making each where it was placed.
void make_placed_layers(RestImportState& state) {
    auto& placed = state.placed;
    if (placed.empty()) return;
    const std::size_t n = placed.size();
    // The buffer belongs to the state, so its memory is used again by the next batch.
    auto& ids = state.placed_ids;
    ids.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        ids[i] = {state.plain[placed[i].index].id, placed[i].id};
    std::vector<std::size_t> repeated;
    // Taking the REST ids as one batch gives back the positions of those that were already known.
    // They are recorded below as repeated.
    state.ids.insert_each(ids, repeated);
    std::vector<model::NodeId> children;
    // Placed layers lie in the order their ids were taken, so the staged list stays in id order,
    // on which staged_layer and put_staged_layers_in rely.
    for (const RestImportState::PlacedPlain& p : placed) {
        children.clear();
        // Follows the chain of siblings that map_plain_layer built; -1 ends it, and also stands
        // for a layer without children.
        for (std::int32_t c = p.first_child; c >= 0; c = placed[static_cast<std::size_t>(c)].next_sibling)
            children.push_back(placed[static_cast<std::size_t>(c)].id);
        state.staged.emplace_back(p.id,
                                  make_plain_layer(state.plain[p.index], state.plain.solids, p, children));
    }
    // The id text still belongs to the plain entry, so it has to be copied before the loop below
    // lets entries go.
    for (std::size_t i : repeated)
        state.repeated_ids.insert(std::string(state.plain[placed[i].index].id));
    // A layer whose children are still being walked is not marked yet, because its child list is
    // in use further up the call chain. map_plain_layer marks that entry as read when its walk
    // ends.
    for (const RestImportState::PlacedPlain& p : placed)
        if (p.walked) state.plain.read(p.index);
    placed.clear();
    state.placed_hint = 0;
    // Tells the callers still walking children that positions in the old list no longer count.
    ++state.placed_runs;
}

}  // namespace

// Maps one layer and everything below it. A layer that is refused, for its type, depth, the budget
// or a parent that cannot hold it, takes its whole subtree with it. The frames give the page
// transforms its position is measured against, and parent_mode is the parent's auto layout, if it
// has one.
void map_rest_node(RestImportState& state, const json& node, model::NodeId parent, const ParentFrames& frames,
                   std::optional<model::LayoutMode> parent_mode, int depth, bool single_root) {
    // An unsigned number that the plain list knows stands for an entry of that list. Any other
    // value, including an unknown number, is handled below as a JSON layer.
    if (node.is_number_unsigned() && state.plain.find(node.get<std::uint64_t>()) != nullptr) {
        // The limits are tested here as well, because this branch returns before the tests of the
        // JSON route.
        if (depth > kMaxRestDepth) {
            push_import_note(state.notes, fmt::format(kNoteNestedTooDeep, fmt::arg("levels", kMaxRestDepth)));
            return;
        }
        if (state.layers >= state.layer_budget) {
            push_import_note(state.notes,
                             fmt::format(kNoteTooManyLayers, fmt::arg("count", state.layer_budget)));
            return;
        }
        // The mapper hands every entry over once; the tree route never reads one twice either.
        map_plain_layer(state, node.get<std::size_t>(), parent, frames, depth);
        return;
    }
    // From here on the layer goes straight into the document, so its parent and the siblings
    // before it must already be there.
    put_staged_layers_in(state);
    // Created before anything else is read, so every return below lets the layer object go. It is
    // also destroyed last, after the table of members that looks into the same object.
    ReleaseWhenRead release(state, node);
    if (depth > kMaxRestDepth) {
        push_import_note(state.notes, fmt::format(kNoteNestedTooDeep, fmt::arg("levels", kMaxRestDepth)));
        return;
    }
    if (state.layers >= state.layer_budget) {
        push_import_note(state.notes, fmt::format(kNoteTooManyLayers, fmt::arg("count", state.layer_budget)));
        return;
    }
    // Dozens of names are asked of every layer, most of them absent: its members are read once.
    const MemberTable fields(node);
    // Taken before the first member is read, so that every note this layer causes can be told from
    // the earlier ones.
    count_fig_notes(state);
    const std::string* type = fields.text("type");
    if (!type) {
        push_import_note(state.notes, std::string(interface_text("layers without a type were skipped")));
        return;
    }
    const json* fill_geometry = fields.get("fillGeometry");
    const json* stroke_geometry = fields.get("strokeGeometry");
    // Needed for polygons and stars: it says whether there is an outline to fall back on when
    // their point count cannot be read.
    const bool has_geometry = (fill_geometry && fill_geometry->is_array() && !fill_geometry->empty()) ||
                              (stroke_geometry && stroke_geometry->is_array() && !stroke_geometry->empty());

    model::NodeKind kind;
    std::string_view default_name;
    const std::string& t = *type;
    // An instance starts as a frame under its own default name. It is also listed in
    // state.instances below, since its main component may not have been read yet.
    if (t == "FRAME" || t == "INSTANCE" || t == "SLOT") {
        kind = model::Frame{};
        default_name = t == "INSTANCE" ? "Instance" : "Frame";
    } else if (t == "GROUP") {
        kind = model::Group{};
        default_name = "Group";
    } else if (t == "SECTION") {
        kind = model::Section{fields.boolean("sectionContentsHidden").value_or(false)};
        default_name = "Section";
    } else if (t == "RECTANGLE") {
        kind = model::Rectangle{};
        default_name = "Rectangle";
    } else if (t == "ELLIPSE") {
        model::Ellipse e;
        e.sweep = 2 * std::numbers::pi;
        if (const json* arc = fields.get("arcData"); arc && arc->is_object()) {
            e.start = std::clamp(number_of(*arc, "startingAngle").value_or(0), -1000.0, 1000.0);
            auto end = number_of(*arc, "endingAngle");
            // Without an end the arc is a full turn from its start. With a start of 1 and an end
            // of 4 the sweep is 3; an end before the start gives a negative sweep, held to one
            // full turn either way.
            const double stop = end ? std::clamp(*end, -1000.0, 1000.0) : e.start + 2 * std::numbers::pi;
            e.sweep = std::clamp(stop - e.start, -2 * std::numbers::pi, 2 * std::numbers::pi);
            e.inner = std::clamp(number_of(*arc, "innerRadius").value_or(0), 0.0, 1.0);
        }
        kind = e;
        default_name = "Ellipse";
    } else if (t == "REGULAR_POLYGON" || t == "STAR") {
        const auto count = model::json::rest_point_count(node);
        // With an outline but no usable point count the layer becomes a vector, because the
        // outline shows its real shape and a guessed count might not. It still gets the default
        // name of its type.
        if (has_geometry && !count.valid) {
            kind = model::Vector{};
        } else {
            // Without an outline a shape is made anyway: five points for a star, three for a
            // polygon, and a note says that the count is a default.
            std::uint32_t n = count.valid ? count.count : (t == "STAR" ? 5 : 3);
            if (!count.valid) model::json::note_default_point_count(state.notes);
            if (t == "STAR")
                kind = model::Star{n, std::clamp(fields.number("innerRadius").value_or(0.382), 0.01, 1.0)};
            else
                kind = model::Polygon{n};
        }
        default_name = t == "STAR" ? "Star" : "Polygon";
    } else if (t == "LINE") {
        kind = model::Line{};
        default_name = "Line";
    } else if (t == "VECTOR") {
        kind = model::Vector{};
        default_name = "Vector";
    } else if (t == "TEXT") {
        auto text = map_rest_text(state, node);
        if (!text) {
            push_import_note(state.notes, fmt::format(kNoteLayersUnsupported, fmt::arg("type", cut_200(t))));
            return;
        }
        kind = model::Text{std::move(*text)};
        default_name = "Text";
    } else if (t == "BOOLEAN_OPERATION") {
        const std::string* op = fields.text("booleanOperation");
        model::BoolOp bop = is(op, "SUBTRACT")    ? model::BoolOp::subtract
                            : is(op, "INTERSECT") ? model::BoolOp::intersect
                            : is(op, "EXCLUDE")   ? model::BoolOp::exclude
                                                  : model::BoolOp::union_;
        kind = model::BooleanOp{bop};
        // Indexed by the value of the operation, so the order of these names must match the order
        // of the BoolOp enumerators.
        static constexpr std::string_view kOpNames[] = {"Union", "Subtract", "Intersect", "Exclude"};
        default_name = kOpNames[static_cast<int>(bop)];
    } else if (t == "COMPONENT" || t == "COMPONENT_SET") {
        const auto& index = t == "COMPONENT" ? state.components : state.component_sets;
        // The description is not part of the layer: it is looked up by REST id in the file's table
        // of components or component sets and stays empty if there is no entry.
        std::string description;
        if (const std::string* id = fields.text("id"))
            if (auto it = index.find(*id); it != index.end())
                if (const std::string* d = text_of(*it->second, "description")) description = cut_200(*d);
        if (t == "COMPONENT") {
            kind = model::Component{std::move(description), {}};
            state.property_names = true;
        } else
            kind = model::ComponentSet{std::move(description)};
        default_name = t == "COMPONENT" ? "Component" : "Component set";
    } else if (t == "SLICE") {
        kind = model::Slice{};
        default_name = "Slice";
    } else {
        push_import_note(state.notes, fmt::format(kNoteLayersUnsupported, fmt::arg("type", cut_200(t))));
        return;
    }

    // Size and placement.
    struct Box {
        double x, y, w, h;
    };
    std::optional<Box> box;
    if (const json* b = fields.get("absoluteBoundingBox")) {
        auto x = number_of(*b, "x"), y = number_of(*b, "y"), bw = number_of(*b, "width"),
             bh = number_of(*b, "height");
        // All four numbers are needed. An incomplete box counts as none, and the placement then
        // depends on the relative transform alone.
        if (x && y && bw && bh)
            box = Box{std::clamp(*x, -1e7, 1e7), std::clamp(*y, -1e7, 1e7), std::clamp(*bw, 0.0, 1e6),
                      std::clamp(*bh, 0.0, 1e6)};
    }
    // The angle is in radians, as it goes to sin and cos unchanged.
    const double theta = std::clamp(fields.number("rotation").value_or(0), -1000.0, 1000.0);
    double w = 0, h = 0;
    // The explicit size is the layer's own, before any rotation, and so wins over the box whenever
    // both numbers are there.
    if (const json* s = fields.get("size"); s && number_of(*s, "x") && number_of(*s, "y")) {
        w = std::clamp(*number_of(*s, "x"), 0.0, 1e6);
        h = std::clamp(*number_of(*s, "y"), 0.0, 1e6);
    } else if (box) {
        // The box of a rotated layer is larger than the layer: undo the rotation's spread.
        const double sn = std::abs(std::sin(theta)), cs = std::abs(std::cos(theta));
        // A box around a turned layer is w·cos + h·sin wide and w·sin + h·cos high, and d is the
        // determinant of these two equations. A 100×50 layer at 30° has a box of about 111.6×93.3;
        // with d = 0.5 the formulas below give 100 and 50 back.
        const double d = cs * cs - sn * sn;
        w = box->w;
        h = box->h;
        if (sn >= 1e-9) {
            // The division comes before the test of d. With d near zero, at about 45°, the results
            // may be huge or not numbers, and the test then throws them away.
            const double W = (cs * box->w - sn * box->h) / d, H = (cs * box->h - sn * box->w) / d;
            if (std::abs(d) > 0.05 && W >= 0 && H >= 0) {
                w = W;
                h = H;
            } else {
                // Near 45° the two equations are almost the same and cannot be solved apart, so
                // each side is shrunk by the same factor. This is exact for a square: a box of
                // 141.4 divided by 1.414 gives 100.
                w = box->w / (cs + sn);
                h = box->h / (cs + sn);
            }
        }
    }
    // The value that remains if neither a box nor a relative transform can be read: the layer then
    // sits at its parent's origin.
    geom::Affine page_transform = frames.parent;
    const json* rt = fields.get("relativeTransform");
    auto relative = rt ? read_rest_transform(*rt) : std::nullopt;
    // How far the layer's bounds under a transform lie from the box, summed over the four edges.
    auto distance = [&](const geom::Affine& t) {
        // The four corners are carried through the transform and their bounds compared with the
        // box; 0 means a perfect fit. It reads box without a test, so it may be called only when
        // there is one.
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const geom::Point corner :
             {geom::Point{0, 0}, geom::Point{w, 0}, geom::Point{0, h}, geom::Point{w, h}}) {
            const double px = t.a * corner.x + t.c * corner.y + t.e,
                         py = t.b * corner.x + t.d * corner.y + t.f;
            x0 = std::min(x0, px);
            y0 = std::min(y0, py);
            x1 = std::max(x1, px);
            y1 = std::max(y1, py);
        }
        return std::abs(x0 - box->x) + std::abs(y0 - box->y) + std::abs(x1 - (box->x + box->w)) +
               std::abs(y1 - (box->y + box->h));
    };
    if (relative && !box) {
        // Without a box there is nothing to check against, and the transform is read as relative
        // to the reference frame.
        page_transform = frames.reference * *relative;
    } else if (relative && !single_root) {
        // Inside a group the transform may be relative to the group or to the frame around it, and
        // the box shows which. With a group at x = 100 in a frame at 0, a child given x = 110 lies
        // at 210 or 110 on the page; a box at 110 settles it for the frame.
        const geom::Affine t1 = frames.parent * *relative, t2 = frames.reference * *relative;
        // Ties, and sums that do not compare (NaN), choose the reference reading.
        page_transform = distance(t1) < distance(t2) ? t1 : t2;
    } else if (box) {
        // Reached when the box is the only source, or for a single root, where the relative
        // transform is set aside in favour of the box.
        const double cs = std::cos(theta), sn = std::sin(theta);
        geom::Affine t{cs, -sn, sn, cs, 0, 0};
        // Turning does not move the centre, so the layer's centre is put on the centre of the box.
        // Without rotation this is just the corner of the box: for a box at x = 10 and 100 wide,
        // 10 + 50 - 50 = 10.
        t.e = box->x + box->w / 2 - (cs * w / 2 + sn * h / 2);
        t.f = box->y + box->h / 2 - (-sn * w / 2 + cs * h / 2);
        page_transform = t;
    } else {
        push_import_note(
            state.notes,
            std::string(interface_text("layers without a position were placed at their parent's origin")));
    }

    const std::string* name = fields.text("name");
    model::Node layer = model::new_node(model::take_new_id(state.doc), std::move(kind),
                                        name ? cut_200(*name) : std::string(default_name), w, h);
    const geom::Affine& p = frames.parent;
    // The same rule as in map_plain_layer, so a layer gets the same stored transform by either
    // route.
    geom::Affine stored = std::abs(p.determinant()) > 1e-12
                              ? p.inverse() * page_transform
                              : geom::Affine::translate(page_transform.e - p.e, page_transform.f - p.f);
    layer.transform = finite_affine(stored) ? stored : geom::Affine{};

    // Common properties.
    layer.visible = fields.boolean("visible").value_or(true);
    layer.locked = fields.boolean("locked").value_or(false);
    layer.opacity = static_cast<float>(std::clamp(fields.number("opacity").value_or(1), 0.0, 1.0));
    // Here PASS_THROUGH is kept, unlike in paints and effects, since a layer can let the blending
    // of its children through.
    if (const std::string* b = fields.text("blendMode"))
        if (auto mode = rest_blend_mode(*b)) layer.blend = *mode;
    layer.is_mask = fields.boolean("isMask").value_or(false);
    const std::string* mask_type = fields.text("maskType");
    layer.mask_type = is(mask_type, "LUMINANCE") ? model::MaskType::luminance
                      : is(mask_type, "VECTOR")  ? model::MaskType::vector
                                                 : model::MaskType::alpha;
    const bool is_text = model::is_kind<model::Text>(layer.kind);
    const bool is_group = model::is_kind<model::Group>(layer.kind);
    // A group's fill list is read but not kept. Without a list a text keeps the fills it came
    // with, and every other kind loses the defaults of a new layer.
    if (auto fills = read_rest_paint_list(state, fields.get("fills"))) {
        if (!is_group) layer.fills = std::move(*fills);
    } else if (!is_text) {
        layer.fills.clear();
    }
    layer.strokes = read_rest_paint_list(state, fields.get("strokes")).value_or(std::vector<model::Paint>{});
    // The weight, paints and fills must all be in place before read_vector_geometry, which uses
    // them to choose between the two outlines.
    read_rest_strokes(fields, layer);
    // The readers below find an absent list as empty: the table shows most lists absent.
    layer.effects = fields.get("effects") ? read_rest_effects(state, node) : std::vector<model::Effect>{};
    const bool cornered = rest_kind_has_corners(layer.kind);
    if (cornered) {
        // The single radius fills all corners first; a list of exactly four then replaces them,
        // while any other list leaves the single radius in force.
        if (auto r = fields.number("cornerRadius")) layer.corners.radii.fill(std::clamp(*r, 0.0, 1e6));
        if (const json* radii = fields.get("rectangleCornerRadii"); radii && radii->is_array()) {
            // The finite numbers among the first elements; exactly four replace the radii.
            std::vector<double> found;
            // The search goes on until five numbers are found, so that a list with more than four
            // can be told from one with exactly four.
            for (std::size_t i = 0; i < radii->size() && i < kMaxListItems && found.size() <= 4; ++i)
                if ((*radii)[i].is_number() && std::isfinite((*radii)[i].get<double>()))
                    found.push_back(std::clamp((*radii)[i].get<double>(), 0.0, 1e6));
            if (found.size() == 4) std::copy(found.begin(), found.end(), layer.corners.radii.begin());
        }
        if (auto s = fields.number("cornerSmoothing")) layer.corners.smoothing = std::clamp(*s, 0.0, 1.0);
    }
    if (const json* c = fields.get("constraints"); c && c->is_object()) {
        layer.constraints.horizontal = h_constraint(text_of(*c, "horizontal"));
        layer.constraints.vertical = v_constraint(text_of(*c, "vertical"));
    }
    const bool frame_like = model::is_kind<model::Frame>(layer.kind) ||
                            model::is_kind<model::Component>(layer.kind) ||
                            model::is_kind<model::ComponentSet>(layer.kind);
    // Stays empty for layers without auto layout. It is used for this layer's own sizing and
    // handed to its children as their parent's mode.
    std::optional<model::LayoutMode> own_mode;
    if (frame_like || model::is_kind<model::Instance>(layer.kind)) {
        if (auto clip = fields.boolean("clipsContent")) layer.clip = *clip;
        if (auto layout = auto_layout_of(fields)) {
            own_mode = layout->mode;
            layer.layout = std::move(*layout);
        }
        model::set_extra(
            layer, &model::NodeExtras::grids,
            fields.get("layoutGrids") ? read_rest_layout_grids(node) : std::vector<model::LayoutGrid>{});
    }
    // Comes after the layout was read, because an own auto layout makes an axis hug unless the
    // file says FIXED.
    layer.child_layout = layout_sizing_of(fields, own_mode, parent_mode);
    model::set_extra(
        layer, &model::NodeExtras::exports,
        fields.get("exportSettings") ? read_rest_export_settings(node) : std::vector<model::ExportSetting>{});
    const std::string* overflow = fields.text("overflowDirection");
    layer.overflow = is(overflow, "HORIZONTAL_SCROLLING")                ? model::Overflow::horizontal
                     : is(overflow, "VERTICAL_SCROLLING")                ? model::Overflow::vertical
                     : is(overflow, "HORIZONTAL_AND_VERTICAL_SCROLLING") ? model::Overflow::both
                                                                         : model::Overflow::none;
    // The behaviour member decides whenever it is present, and names it does not know mean that
    // the layer scrolls. The older-style flag isFixed counts only without it.
    if (const std::string* scroll = fields.text("scrollBehavior"))
        layer.scroll_position = *scroll == "FIXED"            ? model::ScrollPosition::fixed
                                : *scroll == "STICKY_SCROLLS" ? model::ScrollPosition::sticky
                                                              : model::ScrollPosition::scrolls;
    else if (fields.boolean("isFixed") == true)
        layer.scroll_position = model::ScrollPosition::fixed;
    // Only references for these members are kept, slot for a `.fig` source alone. property_names
    // records that the document uses property names at all.
    if (const json* refs = fields.get("componentPropertyReferences"); refs && refs->is_object())
        for (auto it = refs->begin(); it != refs->end(); ++it)
            if (it->is_string() && (it.key() == "visible" || it.key() == "characters" ||
                                    it.key() == "mainComponent" || (it.key() == "slot" && state.fig))) {
                (*layer.prop_refs)[it.key()] = it->get<std::string>();
                state.property_names = true;
            }
    // Called before the styles and the outline restoring below. The result is kept for later
    // because the strokes must stay strokes until the styles and variables have been read.
    const bool outline_from_stroke = read_vector_geometry(state, node, layer);
    // Shared styles: the first layer that names a style gives it its values; every layer keeps the id.
    if (const json* styles = fields.get("styles"); styles && styles->is_object()) {
        // The values of a new style are copied from the layer as it is now, so this has to come
        // after its paints, effects and grids were read and before stroke paints may become fills.
        model::StyleRefs refs;
        for (auto it = styles->begin(); it != styles->end(); ++it) {
            if (!it->is_string()) continue;
            const std::string id = cut_200(it->get<std::string>());
            const std::string& k = it.key();
            // Set by the branch that recognises the key. It points into refs, so the common lines
            // after the branches can store the id in the right place.
            std::optional<std::string>* field = nullptr;
            model::StyleKind values;
            if (k == "fill" || k == "fills") {
                field = &refs.fill;
                values = model::StylePaint{layer.fills};
            } else if (k == "stroke" || k == "strokes") {
                field = &refs.stroke;
                values = model::StylePaint{layer.strokes};
            } else if (k == "effect" || k == "effects") {
                field = &refs.effect;
                values = model::StyleEffect{layer.effects};
            } else if (k == "grid" || k == "grids") {
                field = &refs.grid;
                values = model::StyleGrid{layer.grids()};
            } else if (auto* text = std::get_if<model::Text>(&layer.kind); k == "text" && text) {
                field = &refs.text;
                values = model::StyleText{model::text_style_for_style((**text).style)};
                // The text's values come from the style: editing the style must reach them.
                (**text).style.style_id = id;
            } else {
                continue;
            }
            *field = id;
            // The id is already in place on the layer; if the document knows the style, the values
            // copied above are simply dropped.
            if (state.doc.styles.find(id)) continue;
            model::Style style;
            style.id = id;
            style.name = fmt::format("Style {}", id);
            // A style that the file's table does not describe keeps the name made from its id.
            if (auto entry = state.styles.find(id); entry != state.styles.end()) {
                if (const std::string* n = text_of(*entry->second, "name"); n && !n->empty())
                    style.name = cut_200(*n);
                if (const std::string* d = text_of(*entry->second, "description"))
                    style.description = cut_200(*d);
            }
            style.kind = std::move(values);
            state.doc.styles.push_back(std::move(style));
        }
        if (!model::style_refs_is_empty(refs)) layer.styles = std::move(refs);
    }

    // Must run before stroke_outline_becomes_fill, which renames the bindings of the strokes along
    // with their paints.
    map_rest_bound_variables(state, layer, node);
    // If the original stroke can be restored from outlinedStroke, the layer keeps its stroke
    // paints. They are turned into fills only when that did not happen and the network was made
    // from the stroke outline.
    if (!(fields.get("outlinedStroke") && restore_outlined_stroke(layer, node)) && outline_from_stroke)
        stroke_outline_becomes_fill(layer);
    // Instances become instances once every main is read: the mark waits on the layer until then.
    if (const json* e = fields.get("exposedInstance"); e && e->is_boolean()) layer.exposed = e->get<bool>();
    if (auto* component = std::get_if<model::Component>(&layer.kind)) {
        // A component holds its properties itself. Those of a set are kept aside in the state
        // under the layer's id, because its variants may still be unread.
        read_prop_definitions(state, node, layer.id, component->props);
    } else if (model::is_kind<model::ComponentSet>(layer.kind)) {
        std::map<std::string, model::PropDef> defs;
        read_prop_definitions(state, node, layer.id, defs);
        state.set_props[layer.id] = std::move(defs);
    }

    // What the file marks as overridden inside an instance stays the instance's own.
    const json* fig_source = state.fig ? fields.get("_figSource") : nullptr;
    if (fig_source && fig_source->is_object()) {
        if (bool_of(*fig_source, "slotOverride") == true) layer.overrides->insert("slot");
        if (bool_of(*fig_source, "sizeOverride") == true) layer.overrides->insert("size");
        // At most 64 entries are looked at, and only names of known override groups are taken.
        if (const json* groups = member(*fig_source, "overrides"); groups && groups->is_array())
            for (std::size_t i = 0; i < groups->size() && i < 64; ++i)
                if ((*groups)[i].is_string() && is_override_group_name((*groups)[i].get<std::string>()))
                    layer.overrides->insert((*groups)[i].get<std::string>());
    }

    // These two are saved because the layer is moved into the document on the next lines and
    // cannot be asked afterwards.
    const model::NodeId id = layer.id;
    const bool component = model::is_kind<model::Component>(layer.kind);
    // If the parent does not take the layer, the work ends here: it is not counted, none of its
    // references are recorded, and its children are not read.
    if (!model::insert_node(state.doc, std::move(layer), parent)) return;
    ++state.layers;
    bool first_of_id = false;
    if (const std::string* rest_id = fields.text("id")) {
        // The first layer with a REST id owns it. Later ones with the same id are still imported,
        // but the id is remembered as repeated.
        first_of_id = state.ids.insert(*rest_id, id);
        if (!first_of_id) state.repeated_ids.insert(*rest_id);
    }
    if (t == "INSTANCE") {
        const json* props = member(node, "componentProperties");
        const json* overrides = member(node, "overrides");
        // The entry points into the JSON tree instead of copying it, and that is what makes
        // ReleaseWhenRead leave this layer's object in place. current_component records in which
        // component the instance lies.
        state.instances.push_back(
            {id, &node, text_of(node, "componentId"), props && props->is_object() ? props : nullptr,
             overrides && overrides->is_array() ? overrides : nullptr, state.current_component});
    }
    if (t == "SLOT") state.slots.push_back({id, &node});
    // A layer is queued if it has a list of interactions or the single transition member. The
    // targets are ids of layers that may come later, so nothing is resolved here.
    if (const json* list = fields.get("interactions");
        (list && list->is_array() && !list->empty()) || fields.text("transitionNodeID"))
        state.pending_interactions.push_back({id, &node});
    if (const std::string* rest_id = fields.text("id"))
        if (fields.get("overlayPositionType") || fields.get("overlayBackground") ||
            fields.get("overlayBackgroundInteraction"))
            state.overlay_nodes.emplace(*rest_id, &node);
    if (state.fig && first_of_id)
        if (const std::string* rest_id = fields.text("id")) {
            // A source link the file gives but that cannot be read counts as one left unlinked.
            const std::string* origin =
                fig_source && fig_source->is_object() ? text_of(*fig_source, "origin") : nullptr;
            const auto expanded =
                fig_source && fig_source->is_object() ? bool_of(*fig_source, "expanded") : std::nullopt;
            // A link is readable when the origin parses and agrees with the layer's id: an
            // expanded layer's id starts with "I", any other must equal the origin. The layer
            // budget also limits how many links are collected.
            const bool readable = expanded && origin && rest_id->size() <= kMaxFigLinkIdBytes &&
                                  state.fig_links.size() < state.layer_budget &&
                                  model::json::parse_fig_guid_text(*origin) &&
                                  (*expanded ? rest_id->starts_with("I") : *rest_id == *origin);
            // Without `expanded` the layer is its own origin: the short form of the `.fig` map.
            const bool given = fig_source && fig_source->is_object() && fig_source->contains("expanded");
            if (given && !readable) {
                ++state.unrecorded_fig_links;
            } else if (readable && *expanded) {
                // Only expanded layers need an entry. For the others the id and the origin are the
                // same text, so there is nothing to record.
                state.fig_links.push_back(
                    {id, *rest_id, *origin, bool_of(*fig_source, "slotContent").value_or(false)});
            }
        }

    // Done before the children are mapped, as their notes would otherwise be put down to this
    // layer and the shared list of counts would be overwritten.
    name_new_fig_notes(state, id, fields.text("name"));
    // Every pointer to this object has been stored by now. References added from here on come from
    // the children, and on that the decision about what to free rests.
    release.own_members_read();
    const json* children = fields.get("children");
    if (!children || !children->is_array() || children->empty()) return;
    // The layer is looked up again because it was moved into the document. Kinds that cannot hold
    // children lose them with one note, not one per child.
    const model::Node* made = model::node_by_id(state.doc, id).get();
    if (!made || !model::is_container(made->kind)) {
        push_import_note(state.notes, fmt::format(kNoteChildrenSkipped, fmt::arg("type", cut_200(t))));
        return;
    }
    const bool grouping = t == "GROUP" || t == "BOOLEAN_OPERATION";
    // Groups and boolean operations do not start a new reference: positions inside them may still
    // count from the frame around them, so its transform is passed on. Every other container
    // becomes both parent and reference.
    const ParentFrames inner{page_transform, grouping ? frames.reference : page_transform};
    const std::int32_t around = state.current_component;
    // Components form a chain: each entry keeps the index of the component around it, and the
    // index of the new entry is what instances below will record.
    if (component) {
        state.component_frames.push_back({id, around});
        state.current_component = static_cast<std::int32_t>(state.component_frames.size() - 1);
    }
    for (const json& child : *children)
        map_rest_node(state, child, id, inner, own_mode, depth + 1, false);
    // Back to the component that was current before, so that the next siblings are not taken to
    // lie inside this one.
    state.current_component = around;
    // Plain children may still be waiting outside the document, and refit_group can only see
    // layers that are in it.
    put_staged_layers_in(state);
    // Comes after all children, because the group's bounds follow from theirs. Nested groups are
    // fitted from the inside out, as the inner ones finish first.
    if (grouping) refit_group(state.doc, id);
}

}  // namespace brendosta::format::rest
