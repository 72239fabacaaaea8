/*
 * Reads paints, points and transforms from JSON and writes paints as value trees, document text or
 * key text. Reading a paint's kind goes through a table of four variants, each able to take its
 * body from buffered entries or straight from the text. Both kinds of text share the same writing
 * functions and differ by the Numbers passed down, which decides how odd numbers are spelled. The
 * value tree is built separately in paint_to_value, so a new field belongs in the body's codec, in
 * write_kind and there.
 */
#include "model/json/paint_codec.h"

#include <array>
#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>

#include "json/json_type.h"

#include "base/enum_names.h"
#include "json/value.h"

namespace brendosta::model::json {

namespace {

// Turns a pair into a type of two coordinates, the first number as x and the second as y: [3, 4]
// gives x 3, y 4. A failure is moved on unchanged.
template <class Out, class In>
CodecResult<Out> as_xy(CodecResult<In>&& p) {
    if (!p) return CodecFailure(std::move(p.error()));
    return Out{(*p)[0], (*p)[1]};
}

// The six numbers fill Affine's members in declaration order. The writers list them as a to f, so
// a round trip depends on the members being declared in that order.
CodecResult<geom::Affine> as_affine(CodecResult<std::array<double, 6>>&& m) {
    if (!m) return CodecFailure(std::move(m.error()));
    const auto& a = *m;
    return geom::Affine{a[0], a[1], a[2], a[3], a[4], a[5]};
}

using SixCodec = NumberArrayCodec<6>;

// The stream of a kind held in a box: the body is read into the box's own value.
template <std::size_t I, class Body>
constexpr BodyStream boxed_stream() {
    using T = typename Body::Value;
    // The function below dereferences the alternative as a Box and hands out its content, so an
    // index paired with the wrong body has to stop the build here.
    static_assert(std::is_same_v<std::variant_alternative_t<I, PaintKind>, Box<T>>);
    return BodyStream{true, &Body::kRecord,
                      [](void* kind) -> void* {
                          // Puts a new box of this kind into the variant, dropping the previous
                          // kind, and refers to the value inside it.
                          T& body = *static_cast<PaintKind*>(kind)->template emplace<I>();
                          // Keys absent from the text keep what is set here, so the body has to
                          // start from its codec's initial value before any field is read.
                          body = Body::initial();
                          return &body;
                      },
                      nullptr};
}

// Builds one row of the variant table, with a function for buffered entries and a stream for
// direct reading. Both must give the same paint for the same JSON.
template <std::size_t I, class Body>
VariantBody<PaintKind> paint_body(std::string_view declared) {
    BodyStream stream;
    // Index 0 lies directly in the variant and the others in a box. The choice is made at compile
    // time, as boxed_stream would not compile for an alternative without a Box.
    if constexpr (I == 0)
        stream = record_stream<PaintKind, I, Body>();
    else
        stream = boxed_stream<I, Body>();
    return {declared,
            [](const BufferedValue& rest) -> CodecResult<PaintKind> {
                return wrap_alternative<PaintKind, I>(Body::from_buffered(rest));
            },
            stream};
}

// --- Writing ------------------------------------------------------------------------------------------

// Document text writes a non-finite number as the field's fallback; key text writes it as null and a
// negative zero as 0.0 (one text per paint value).
struct Numbers {
    bool key = false;

    void f32(JsonObject& o, std::string_view k, float v, float fallback) const {
        // -0.0 == 0 holds, so both zeros take the 0.0 branch. NaN equals nothing and goes on to be
        // written as null. The fallback plays no part in key text.
        if (key) {
            o.key(k).value(std::optional<float>(v == 0 ? 0.0f : v));
        } else {
            o.field(k, v, fallback);
        }
    }
    // Takes the writer itself so that it also serves array elements, which have no key; the
    // overload below adds the key.
    void f64(JsonWriter& w, double v, double fallback) const {
        if (key) {
            w.value(std::optional<double>(v == 0 ? 0.0 : v));
        } else {
            w.value(v, fallback);
        }
    }
    void f64(JsonObject& o, std::string_view k, double v, double fallback) const {
        f64(o.key(k), v, fallback);
    }
    // One array of two numbers, each with its own fallback, so one bad coordinate does not disturb
    // the other.
    void xy(JsonObject& o, std::string_view k, double x, double y, double fx, double fy) const {
        JsonArray a = o.key(k).array();
        f64(a.element(), x, fx);
        f64(a.element(), y, fy);
        a.end();
    }
    void color(JsonWriter& w, const Color& c) const {
        // Document text uses the common colour form. Key text spells out the four channels so that
        // each follows the rules for zeros and null; the fallbacks passed below are therefore
        // unused.
        if (!key) return write_color(w, c);
        JsonObject o = w.object();
        f32(o, "r", c.r, 0);
        f32(o, "g", c.g, 0);
        f32(o, "b", c.b, 0);
        f32(o, "a", c.a, 0);
        o.end();
    }
};

// A non-finite setting is written as 0 in document text and as null in key text.
void write_filters(JsonWriter& w, const ImageFilters& f, const Numbers& n) {
    JsonObject o = w.object();
    n.f32(o, "exposure", f.exposure, 0);
    n.f32(o, "contrast", f.contrast, 0);
    n.f32(o, "saturation", f.saturation, 0);
    n.f32(o, "temperature", f.temperature, 0);
    n.f32(o, "tint", f.tint, 0);
    n.f32(o, "highlights", f.highlights, 0);
    n.f32(o, "shadows", f.shadows, 0);
    o.end();
}

// One NaN or infinite member is enough to make the whole transform count as not finite.
bool affine_finite(const geom::Affine& m) {
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// Writes `type` and the body into an object that the caller has opened and will close, as the
// paint's shared keys go into it too.
void write_kind(JsonObject& o, const PaintKind& kind, const Numbers& n) {
    o.field("type", kPaintKindNames[kind.index()]);
    if (const auto* s = paint_if<SolidPaint>(&kind)) {
        n.color(o.key("color"), s->color);
    } else if (const auto* g = paint_if<Gradient>(&kind)) {
        o.field("kind", g->kind);
        JsonArray stops = o.key("stops").array();
        for (const ColorStop& stop : g->stops) {
            // Document text leaves the stop out instead of moving it to the fallback 0: positions
            // 0, NaN, 1 give two stops. Key text keeps all three, the middle one with a null
            // position, so it differs from a gradient that never had that stop.
            if (!n.key && !std::isfinite(stop.position)) continue;  // never drawn
            JsonObject so = stops.element().object();
            n.f32(so, "position", stop.position, 0);
            n.color(so.key("color"), stop.color);
            so.end();
        }
        stops.end();
        n.xy(o, "from", g->from.x, g->from.y, 0, 0);
        n.xy(o, "to", g->to.x, g->to.y, 0, 0);
        n.xy(o, "width", g->width.x, g->width.y, 0, 0);
    } else if (const auto* im = paint_if<ImagePaint>(&kind)) {
        o.field("image", im->image);
        o.field("scale_mode", im->scale_mode);
        // The fallback is 1, not 0, so a non-finite scale leaves the image at its plain size.
        n.f64(o, "scale", im->scale, 1);
        o.field("rotation", im->rotation);
        JsonWriter& crop = o.key("crop");
        // `crop` is written even without a crop, as null. In document text a transform with a
        // single non-finite number becomes null as a whole, since replacing that number by 0 would
        // give a different transform. Key text keeps the array with null in that place, apart from
        // a paint with no crop.
        if (!im->crop || (!n.key && !affine_finite(*im->crop))) {
            crop.null();
        } else {
            const geom::Affine& m = *im->crop;
            JsonArray a = crop.array();
            for (double v : {m.a, m.b, m.c, m.d, m.e, m.f})
                n.f64(a.element(), v, 0);
            a.end();
        }
        write_filters(o.key("filters"), im->filters, n);
    } else {
        // The last branch takes the kind to be a pattern without testing it, so a new kind needs
        // its own test above.
        const auto& p = paint_get<PatternPaint>(kind);
        o.field("source", p.source);
        o.field("tile", p.tile);
        n.f64(o, "scale", p.scale, 1);
        n.xy(o, "spacing", p.spacing.x, p.spacing.y, 0, 0);
        o.field("align", p.align);
    }
}

void write_paint_with(JsonWriter& w, const Paint& p, const Numbers& n) {
    JsonObject o = w.object();
    // The byte order of a solid paint's keys is blend, color, opacity, type, visible. A key added
    // to solid paints or to Paint has to go into this branch at its sorted place as well as into
    // the general one.
    if (const auto* solid = paint_if<SolidPaint>(&p.kind); solid && w.keys_in_byte_order()) {
        // The usual paint given in key order, so that the writer need not reorder it.
        o.field("blend", p.blend);
        n.color(o.key("color"), solid->color);
        n.f32(o, "opacity", p.opacity, 1);
        o.field("type", kPaintKindNames[p.kind.index()]);
        o.field("visible", p.visible);
    } else {
        write_kind(o, p.kind, n);
        // A non-finite opacity is written as 1 in document text, so the paint shows fully instead
        // of vanishing.
        n.f32(o, "opacity", p.opacity, 1);
        o.field("visible", p.visible);
        o.field("blend", p.blend);
    }
    o.end();
}

Json name_value(std::string_view name) {
    return Json(std::string(name));
}

Json pair_value(double x, double y) {
    return Json::array({json_f64(x), json_f64(y)});
}

}  // namespace

// --- Points and transforms ---------------------------------------------------------------------------

CodecResult<geom::Point> TuplePointCodec::from_value(const Json& v) {
    return as_xy<geom::Point>(PairCodec::from_value(v));
}
CodecResult<geom::Point> TuplePointCodec::from_buffered(const BufferedValue& v) {
    return as_xy<geom::Point>(PairCodec::from_buffered(v));
}
CodecResult<geom::Point> TuplePointCodec::from_text(TextReader& r) {
    return as_xy<geom::Point>(PairCodec::from_text(r));
}
// The quick way for a plain pair of numbers. `out` is set only after both are read, so on false it
// still holds what it held before.
bool TuplePointCodec::read_in_place(TextReader& r, geom::Point& out) {
    std::array<double, 2> p{};
    if (!read_plain_numbers(r, p)) return false;
    out = geom::Point{p[0], p[1]};
    return true;
}

CodecResult<geom::Vec2> TupleVec2Codec::from_value(const Json& v) {
    return as_xy<geom::Vec2>(PairCodec::from_value(v));
}
CodecResult<geom::Vec2> TupleVec2Codec::from_buffered(const BufferedValue& v) {
    return as_xy<geom::Vec2>(PairCodec::from_buffered(v));
}
CodecResult<geom::Vec2> TupleVec2Codec::from_text(TextReader& r) {
    return as_xy<geom::Vec2>(PairCodec::from_text(r));
}
bool TupleVec2Codec::read_in_place(TextReader& r, geom::Vec2& out) {
    std::array<double, 2> p{};
    // On false the vector is left as it was, as with points.
    if (!read_plain_numbers(r, p)) return false;
    out = geom::Vec2{p[0], p[1]};
    return true;
}

// The three readers differ in their source alone; as_affine sets the order of the numbers for them
// all.
CodecResult<geom::Affine> AffineCodec::from_value(const Json& v) {
    return as_affine(SixCodec::from_value(v));
}
CodecResult<geom::Affine> AffineCodec::from_buffered(const BufferedValue& v) {
    return as_affine(SixCodec::from_buffered(v));
}
CodecResult<geom::Affine> AffineCodec::from_text(TextReader& r) {
    return as_affine(SixCodec::from_text(r));
}

// --- Reading paints -----------------------------------------------------------------------------------

const VariantBody<PaintKind> PaintKindCodec::kVariants[4] = {
    paint_body<0, SolidBodyCodec>("Solid"),
    paint_body<1, GradientCodec>("Gradient"),
    paint_body<2, ImagePaintCodec>("Image"),
    paint_body<3, PatternPaintCodec>("Pattern"),
};

// Reads the kind from the entries that are not the paint's own keys. `p.kind` is replaced only on
// success, and the paint's other fields are not touched.
CodecResult<void> PaintCodec::read_flattened(Paint& p, BufferedValue::Map&& kept) {
    auto kind = PaintKindCodec::from_kept(std::move(kept));
    if (!kind) return CodecFailure(std::move(kind.error()));
    p.kind = std::move(*kind);
    return {};
}

CodecResult<PaintKind> paint_kind_from_content(BufferedValue::Map&& kept) {
    return PaintKindCodec::from_kept(std::move(kept));
}
CodecResult<Paint> paint_from_value(const Json& v) {
    return PaintCodec::from_value(v);
}
CodecResult<Paint> paint_from_content(const BufferedValue& v) {
    return PaintCodec::from_buffered(v);
}
CodecResult<Paint> paint_from_text(TextReader& r) {
    return PaintCodec::from_text(r);
}
CodecResult<ImageFilters> image_filters_from_content(const BufferedValue& v) {
    return ImageFiltersCodec::from_buffered(v);
}

// --- Writing ------------------------------------------------------------------------------------------

void write_paint(JsonWriter& w, const Paint& p) {
    // A default Numbers has `key` false, which selects document text.
    write_paint_with(w, p, Numbers{});
}

void write_image_filters(JsonWriter& w, const ImageFilters& f) {
    write_filters(w, f, Numbers{});
}

void write_image_preset(JsonWriter& w, const ImagePreset& p) {
    JsonObject o = w.object();
    o.field("name", p.name);
    write_image_filters(o.key("filters"), p.filters);
    o.end();
}

void paint_to_json_text(std::string& out, const Paint& p) {
    JsonWriter w(out);
    // The layout is the same as in write_paint, so a field added to write_kind reaches both texts.
    // Two paints differing only in the sign of a zero coordinate give the same key text.
    write_paint_with(w, p, Numbers{.key = true});
}

void image_filters_to_json_text(std::string& out, const ImageFilters& f) {
    JsonWriter w(out);
    write_filters(w, f, Numbers{.key = true});
}

Json image_filters_to_value(const ImageFilters& f) {
    Json out = Json::object();
    out["exposure"] = json_f32(f.exposure);
    out["contrast"] = json_f32(f.contrast);
    out["saturation"] = json_f32(f.saturation);
    out["temperature"] = json_f32(f.temperature);
    out["tint"] = json_f32(f.tint);
    out["highlights"] = json_f32(f.highlights);
    out["shadows"] = json_f32(f.shadows);
    return out;
}

Json image_preset_to_value(const ImagePreset& p) {
    Json out = Json::object();
    out["name"] = p.name;
    out["filters"] = image_filters_to_value(p.filters);
    return out;
}

Json gradient_kind_to_value(GradientKind k) {
    return name_value(base::name_of(k));
}
Json image_scale_mode_to_value(ImageScaleMode m) {
    return name_value(base::name_of(m));
}
Json pattern_tile_to_value(PatternTile t) {
    return name_value(base::name_of(t));
}
Json pattern_align_to_value(PatternAlign a) {
    return name_value(base::name_of(a));
}
Json blend_mode_to_value(BlendMode b) {
    return name_value(base::name_of(b));
}

// Starts with `type`, adds the body of the kind held and ends with the keys that paints of every
// kind share.
Json paint_to_value(const Paint& p) {
    Json out = Json::object();
    out["type"] = name_value(kPaintKindNames[p.kind.index()]);
    if (const auto* s = paint_if<SolidPaint>(&p.kind)) {
        out["color"] = color_to_value(s->color);
    } else if (const auto* g = paint_if<Gradient>(&p.kind)) {
        out["kind"] = gradient_kind_to_value(g->kind);
        Json stops = Json::array();
        // Each stop is kept, also one with a non-finite position, which document text drops.
        for (const ColorStop& stop : g->stops)
            stops.push_back(color_stop_to_value(stop));
        out["stops"] = std::move(stops);
        out["from"] = pair_value(g->from.x, g->from.y);
        out["to"] = pair_value(g->to.x, g->to.y);
        out["width"] = pair_value(g->width.x, g->width.y);
    } else if (const auto* im = paint_if<ImagePaint>(&p.kind)) {
        out["image"] = im->image;
        out["scale_mode"] = image_scale_mode_to_value(im->scale_mode);
        out["scale"] = json_f64(im->scale);
        out["rotation"] = json_int(im->rotation);
        // The key is present either way: six numbers from a to f, or null for no crop.
        if (im->crop) {
            const geom::Affine& m = *im->crop;
            out["crop"] = Json::array(
                {json_f64(m.a), json_f64(m.b), json_f64(m.c), json_f64(m.d), json_f64(m.e), json_f64(m.f)});
        } else {
            out["crop"] = nullptr;
        }
        out["filters"] = image_filters_to_value(im->filters);
    } else {
        const auto& pp = paint_get<PatternPaint>(p.kind);
        out["source"] = json_uint(pp.source);
        out["tile"] = pattern_tile_to_value(pp.tile);
        out["scale"] = json_f64(pp.scale);
        out["spacing"] = pair_value(pp.spacing.x, pp.spacing.y);
        out["align"] = pattern_align_to_value(pp.align);
    }
    out["opacity"] = json_f32(p.opacity);
    out["visible"] = p.visible;
    out["blend"] = blend_mode_to_value(p.blend);
    return out;
}

}  // namespace brendosta::model::json
