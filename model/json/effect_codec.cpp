/*
 * Reads and writes visual effects as JSON, with the fields of the effect's kind lying flat in the
 * same object as `type` and `visible`. Reading goes through a table that pairs each kind's name
 * with its body reader. Writing goes by the index of the variant: the index picks the name, and
 * std::visit picks the overload that adds the body's keys. There are two writing paths, one
 * straight to a text writer and one building a value tree, and a field added to a body has to go
 * into both.
 */
#include "model/json/effect_codec.h"

#include <optional>
#include <string>
#include <utility>

#include "json/json_type.h"

#include "base/enum_names.h"
#include "json/value.h"

namespace brendosta::model::json {

namespace {

// The index `I`, not the body type, tells kinds apart: ShadowCodec serves alternatives 0 and 1,
// and BlurCodec serves 2 and 3. The entry carries two readers of the same body, one for buffered
// content and one for streamed text.
template <std::size_t I, class Body>
VariantBody<EffectKind> effect_body(std::string_view declared) {
    return {declared,
            [](const BufferedValue& rest) -> CodecResult<EffectKind> {
                return wrap_alternative<EffectKind, I>(Body::from_buffered(rest));
            },
            record_stream<EffectKind, I, Body>()};
}

// Each coordinate falls back on its own: x = NaN, y = 5 with defaults 0 and 4 gives [0,5]. The
// array has to be ended before the object takes its next key.
void write_xy(JsonObject& o, std::string_view key, double x, double y, double fx, double fy) {
    JsonArray a = o.key(key).array();
    a.value(x, fx);
    a.value(y, fy);
    a.end();
}

// Each body writes its keys in table order into the effect's object; defaults stand in for non-finite
// numbers.
void write_body(JsonObject& o, const Shadow& s) {
    static const Shadow d;
    write_color(o.key("color"), s.color);
    write_xy(o, "offset", s.offset.x, s.offset.y, d.offset.x, d.offset.y);
    o.field("radius", s.radius, d.radius);
    o.field("spread", s.spread, d.spread);
    o.field("blend", s.blend);
    o.field("show_behind", s.show_behind);
}

void write_body(JsonObject& o, const Blur& b) {
    static const Blur d;
    o.field("radius", b.radius, d.radius);
    o.field("blur_type", b.blur_type);
    o.field("start_radius", b.start_radius, d.start_radius);
    write_xy(o, "start", b.start.x, b.start.y, d.start.x, d.start.y);
    write_xy(o, "end", b.end.x, b.end.y, d.end.x, d.end.y);
}

void write_body(JsonObject& o, const Noise& n) {
    static const Noise d;
    o.field("mode", n.mode);
    o.field("size", n.size, d.size);
    // An unset `size_y` leaves the key out instead of writing null; a set value of 0 is still
    // written.
    if (n.size_y) o.field("size_y", n.size_y);
    o.field("density", n.density, d.density);
    write_color(o.key("color"), n.color);
    write_color(o.key("secondary"), n.secondary);
    o.field("opacity", n.opacity, d.opacity);
    o.field("blend", n.blend);
}

void write_body(JsonObject& o, const Texture& t) {
    static const Texture d;
    o.field("size", t.size, d.size);
    if (t.size_y) o.field("size_y", t.size_y);
    o.field("radius", t.radius, d.radius);
    o.field("clip_to_shape", t.clip_to_shape);
}

void write_body(JsonObject& o, const Glass& g) {
    static const Glass d;
    o.field("light_angle", g.light_angle, d.light_angle);
    o.field("light_intensity", g.light_intensity, d.light_intensity);
    o.field("refraction", g.refraction, d.refraction);
    o.field("depth", g.depth, d.depth);
    o.field("dispersion", g.dispersion, d.dispersion);
    o.field("frost", g.frost, d.frost);
    o.field("splay", g.splay, d.splay);
}

// Copies the characters, so the tree doesn't depend on the storage behind the view.
Json name_value(std::string_view name) {
    return Json(std::string(name));
}

// Unlike write_xy, no record default is passed, so json_f64 alone decides what a non-finite number
// becomes.
Json pair_value(double x, double y) {
    return Json::array({json_f64(x), json_f64(y)});
}

void body_to_value(Json& out, const Shadow& s) {
    out["color"] = color_to_value(s.color);
    out["offset"] = pair_value(s.offset.x, s.offset.y);
    out["radius"] = json_f64(s.radius);
    out["spread"] = json_f64(s.spread);
    out["blend"] = name_value(base::name_of(s.blend));
    out["show_behind"] = s.show_behind;
}

void body_to_value(Json& out, const Blur& b) {
    out["radius"] = json_f64(b.radius);
    out["blur_type"] = blur_type_to_value(b.blur_type);
    out["start_radius"] = json_f64(b.start_radius);
    out["start"] = pair_value(b.start.x, b.start.y);
    out["end"] = pair_value(b.end.x, b.end.y);
}

void body_to_value(Json& out, const Noise& n) {
    out["mode"] = noise_mode_to_value(n.mode);
    out["size"] = json_f64(n.size);
    // The test must come before the dereference, which is undefined on an empty optional.
    if (n.size_y) out["size_y"] = json_f64(*n.size_y);
    out["density"] = json_f64(n.density);
    out["color"] = color_to_value(n.color);
    out["secondary"] = color_to_value(n.secondary);
    // Takes the single-precision helper, unlike the other numbers here: 0.1 held as a float and
    // widened to double is 0.10000000149011612.
    out["opacity"] = json_f32(n.opacity);
    out["blend"] = name_value(base::name_of(n.blend));
}

void body_to_value(Json& out, const Texture& t) {
    out["size"] = json_f64(t.size);
    if (t.size_y) out["size_y"] = json_f64(*t.size_y);
    out["radius"] = json_f64(t.radius);
    out["clip_to_shape"] = t.clip_to_shape;
}

void body_to_value(Json& out, const Glass& g) {
    out["light_angle"] = json_f64(g.light_angle);
    out["light_intensity"] = json_f64(g.light_intensity);
    out["refraction"] = json_f64(g.refraction);
    out["depth"] = json_f64(g.depth);
    out["dispersion"] = json_f64(g.dispersion);
    out["frost"] = json_f64(g.frost);
    out["splay"] = json_f64(g.splay);
}

}  // namespace

// The number in each entry is the alternative's place in EffectKind, and the writers look up
// kEffectKindNames by that same index. Name and number must agree with both, or an effect written
// as one kind reads back as another.
const VariantBody<EffectKind> EffectKindCodec::kVariants[7] = {
    effect_body<0, ShadowCodec>("DropShadow"), effect_body<1, ShadowCodec>("InnerShadow"),
    effect_body<2, BlurCodec>("LayerBlur"),    effect_body<3, BlurCodec>("BackgroundBlur"),
    effect_body<4, NoiseCodec>("Noise"),       effect_body<5, TextureCodec>("Texture"),
    effect_body<6, GlassCodec>("Glass"),
};

// The map is consumed. `e.kind` is assigned only after a successful read, so a failure leaves it
// as it was.
CodecResult<void> EffectCodec::read_flattened(Effect& e, BufferedValue::Map&& kept) {
    auto kind = EffectKindCodec::from_kept(std::move(kept));
    if (!kind) return CodecFailure(std::move(kind.error()));
    e.kind = std::move(*kind);
    return {};
}

CodecResult<EffectKind> read_effect_kind(BufferedValue::Map&& kept) {
    return EffectKindCodec::from_kept(std::move(kept));
}
// Gives the bare body, which doesn't say whether the shadow is a drop or an inner one; the caller
// has to know.
CodecResult<Shadow> shadow_from_content(const BufferedValue& v) {
    return ShadowCodec::from_buffered(v);
}
CodecResult<Blur> blur_from_content(const BufferedValue& v) {
    return BlurCodec::from_buffered(v);
}
CodecResult<Effect> effect_from_value(const Json& v) {
    return EffectCodec::from_value(v);
}
CodecResult<Effect> effect_from_content(const BufferedValue& v) {
    return EffectCodec::from_buffered(v);
}
CodecResult<Effect> effect_from_text(TextReader& r) {
    return EffectCodec::from_text(r);
}

// A background blur comes out as type, radius, blur_type, start_radius, start, end, visible. As
// all share one object, no body may use `type` or `visible` as a key of its own.
void write_effect(JsonWriter& w, const Effect& e) {
    JsonObject o = w.object();
    o.field("type", kEffectKindNames[e.kind.index()]);
    // The two shadow and two blur kinds derive from their shared body.
    std::visit([&](const auto& body) { write_body(o, body); }, e.kind);
    o.field("visible", e.visible);
    o.end();
}

Json effect_to_value(const Effect& e) {
    Json out = Json::object();
    out["type"] = name_value(kEffectKindNames[e.kind.index()]);
    // Overloads are chosen as in write_effect, through the shared base, so a new kind without a
    // matching body_to_value fails to compile.
    std::visit([&](const auto& body) { body_to_value(out, body); }, e.kind);
    out["visible"] = e.visible;
    return out;
}

// Also used for the `blur_type` key inside an effect, so both places give the same name.
Json blur_type_to_value(BlurType t) {
    return name_value(base::name_of(t));
}

Json noise_mode_to_value(NoiseMode m) {
    return name_value(base::name_of(m));
}

}  // namespace brendosta::model::json
