#include "model/json/colour_codec.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>
#include <variant>

#include "base/number_text.h"
#include "json/nesting.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/tagged.h"
#include "json/value.h"

namespace brendosta::model::json {

namespace {

// The three shapes of ColorRepr, as matched and before completion.
struct ColorObj {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;
};
struct ColorArray {
    std::array<float, 4> c{};
    std::size_t n = 0;  // elements in the array; only the first four are kept
};
using ColorRepr = std::variant<ColorObj, ColorArray, std::string>;

struct ColorObjCodec : RecordCodec<ColorObjCodec, ColorObj> {
    static constexpr FieldDesc kFields[] = {
        field<&ColorObj::r, F32Codec>("r", Presence::Required),
        field<&ColorObj::g, F32Codec>("g", Presence::Required),
        field<&ColorObj::b, F32Codec>("b", Presence::Required),
        field<&ColorObj::a, F32Codec>("a"),
    };
    static constexpr RecordDesc kRecord{"struct variant ColorRepr::Obj", kFields};
};

// The object shape has no array form: only a map is tried.
CodecResult<ColorRepr> as_object(const BufferedValue& v) {
    if (!v.map()) return refuse_buffered(v, ColorObjCodec::kRecord.expected);
    return wrap_alternative<ColorRepr, 0>(ColorObjCodec::from_buffered(v));
}

// Every element must be a number; the length is judged only once the shape has matched.
CodecResult<ColorRepr> as_array(const BufferedValue& v) {
    const auto* seq = v.seq();
    if (!seq) return refuse_buffered(v, "a sequence");
    NestingGuard guard;
    if (!guard.ok()) return NestingGuard::error();
    ColorArray out;
    for (const auto& e : *seq) {
        auto x = F32Codec::from_buffered(e);
        if (!x) return CodecFailure(std::move(x.error()));
        if (out.n < out.c.size()) out.c[out.n] = *x;
        ++out.n;
    }
    return ColorRepr(std::in_place_index<1>, out);
}

CodecResult<ColorRepr> as_text(const BufferedValue& v) {
    return wrap_alternative<ColorRepr, 2>(TextCodec::from_buffered(v));
}

constexpr CodecResult<ColorRepr> (*const kShapes[])(const BufferedValue&) = {as_object, as_array, as_text};

CodecResult<Color> complete(ColorRepr&& repr) {
    if (const auto* o = std::get_if<ColorObj>(&repr)) return make_color(o->r, o->g, o->b, o->a);
    if (const auto* a = std::get_if<ColorArray>(&repr)) {
        if (a->n == 3) return make_color(a->c[0], a->c[1], a->c[2], 1);
        if (a->n == 4) return make_color(a->c[0], a->c[1], a->c[2], a->c[3]);
        return json_error_custom(std::string(kColourArrayLength));
    }
    const auto& text = std::get<std::string>(repr);
    // parse_colour builds every colour through the unit clamp already.
    if (auto c = parse_colour(text)) return *c;
    return not_a_colour_error(text);
}

// The document writer's 32-bit rule: positional for exponents -6..12, ".0" on whole values, "e+".
constexpr base::FloatStyle kF32Style{.min_exp = -6, .max_exp = 12, .point_zero = true, .exponent_plus = true};

void append_channel(std::string& out, float v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    if (v == 0) v = 0;  // -0 and +0 are one colour
    base::append_float(out, v, kF32Style);
}

// The writer's form, {"r":R,"g":G,"b":B,"a":A} with plain decimals and no white space, read as buffered
// content would be; false for anything else.
bool compact_color(TextReader& r, ColorObj& o) {
    if (r.depth() + 1 >= kMaxNesting) return false;
    TextReader::ContentMode content{r};
    return r.eat_bytes("{\"r\":") && r.read_plain_f32(o.r) && r.eat_bytes(",\"g\":") &&
           r.read_plain_f32(o.g) && r.eat_bytes(",\"b\":") && r.read_plain_f32(o.b) &&
           r.eat_bytes(",\"a\":") && r.read_plain_f32(o.a) && r.eat_bytes("}");
}

}  // namespace

CodecFailure not_a_colour_error(std::string_view text) {
    std::string message = "not a colour: ";
    message += text;
    return json_error_custom(std::move(message));
}

CodecResult<Color> color_from_content(const BufferedValue& v) {
    auto repr = read_untagged<ColorRepr>(v, kShapes, "ColorRepr");
    if (!repr) return CodecFailure(std::move(repr.error()));
    return complete(std::move(*repr));
}

CodecResult<Color> color_from_value(const Json& v) {
    auto content = content_from_json_value(v);
    if (!content) return CodecFailure(std::move(content.error()));
    return color_from_content(*content);
}

CodecResult<Color> color_from_text(TextReader& r) {
    if (r.peek() == TextReader::Next::Object) {
        // The object shape, the one the writer uses, read in place with the rules of buffered content;
        // anything else, or a failure, goes the buffered way, which gives the same value or the error.
        const auto mark = r.mark();
        ColorObj o;
        if (compact_color(r, o)) return make_color(o.r, o.g, o.b, o.a);
        r.rewind(mark);
        o = ColorObj{};
        bool read = false;
        {
            TextReader::ContentMode content{r};
            read = static_cast<bool>(read_record(ColorObjCodec::kRecord, &o, r, nullptr));
        }
        if (read) {
            if (auto c = complete(ColorRepr(std::in_place_index<0>, o))) return *c;
        }
        r.rewind(mark);
    }
    auto content = r.read_content();
    if (!content) return CodecFailure(std::move(content.error()));
    auto out = color_from_content(*content);
    if (!out) return r.place(std::move(out.error()));
    return out;
}

Json color_to_value(const Color& c) {
    Json out = Json::object();
    out["r"] = json_f32(c.r);
    out["g"] = json_f32(c.g);
    out["b"] = json_f32(c.b);
    out["a"] = json_f32(c.a);
    return out;
}

Json color_stop_to_value(const ColorStop& s) {
    Json out = Json::object();
    out["position"] = json_f32(s.position);
    out["color"] = color_to_value(s.color);
    return out;
}

void write_color(JsonWriter& w, const Color& c) {
    // Only a non-finite value is replaced, so the fallback is the clamp of that value.
    JsonObject o = w.object();
    if (w.keys_in_byte_order()) {
        // Given in key order, a colour (there is one in almost every paint) need not be reordered.
        o.field("a", c.a, clamp_unit(c.a));
        o.field("b", c.b, clamp_unit(c.b));
        o.field("g", c.g, clamp_unit(c.g));
        o.field("r", c.r, clamp_unit(c.r));
    } else {
        o.field("r", c.r, clamp_unit(c.r));
        o.field("g", c.g, clamp_unit(c.g));
        o.field("b", c.b, clamp_unit(c.b));
        o.field("a", c.a, clamp_unit(c.a));
    }
    o.end();
}

void write_color_stop(JsonWriter& w, const ColorStop& s) {
    JsonObject o = w.object();
    o.field("position", s.position, 0.0f);
    write_color(o.key("color"), s.color);
    o.end();
}

void color_to_json_text(std::string& out, const Color& c) {
    out += R"({"r":)";
    append_channel(out, c.r);
    out += R"(,"g":)";
    append_channel(out, c.g);
    out += R"(,"b":)";
    append_channel(out, c.b);
    out += R"(,"a":)";
    append_channel(out, c.a);
    out += '}';
}

void color_stop_to_json_text(std::string& out, const ColorStop& s) {
    out += R"({"position":)";
    append_channel(out, s.position);
    out += R"(,"color":)";
    color_to_json_text(out, s.color);
    out += '}';
}

}  // namespace brendosta::model::json
