// Effects read from a value tree, from buffered content made of that tree and from text, each reading
// shown as the document writer writes it back; the value-tree writer's key sets.

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/tests/json_toys.h"
#include "json/value.h"
#include "model/json/effect_codec.h"

namespace brendosta::model::json {
namespace {

using toys::Golden;

// The document writer's text serves as the visible form of an effect. It writes defaults out too,
// so a field that was read wrongly shows up even if the input never named it.
std::string text_of(const Effect& e) {
    std::string out;
    JsonWriter w(out);
    write_effect(w, e);
    return out;
}

// Turns a reading into text and passes a failure on unchanged. It takes the result as an rvalue so
// that the error can be moved out; the effect itself is just read.
CodecResult<std::string> written(CodecResult<Effect>&& r) {
    if (!r) return CodecFailure(std::move(r.error()));
    return text_of(*r);
}

toys::Outcomes read_effect(std::string_view text) {
    return toys::read_three(text, [](auto& source) {
        using S = std::decay_t<decltype(source)>;
        // The type of the source picks the entry point at compile time, and the other branches are
        // discarded for that source. The three return the same type, so the rows compare like with
        // like.
        if constexpr (std::is_same_v<S, Json>) {
            return written(EffectCodec::from_value(source));
        } else if constexpr (std::is_same_v<S, BufferedValue>) {
            return written(EffectCodec::from_buffered(source));
        } else {
            return written(EffectCodec::from_text(source));
        }
    });
}

// The "ok " at the front marks a successful reading in the outcomes. The rest is a shadow made of
// defaults alone, so several rows and the empty body test can share it.
constexpr std::string_view kDropShadow =
    R"(ok {"type":"dropShadow","color":{"r":0.0,"g":0.0,"b":0.0,"a":0.25},"offset":[0.0,4.0],"radius":4.0,)"
    R"("spread":0.0,"blend":"normal","show_behind":false,"visible":true})";
constexpr std::string_view kLayerBlur =
    R"(ok {"type":"layerBlur","radius":4.0,"blur_type":"uniform","start_radius":0.0,"start":[0.5,0.0],)"
    R"("end":[0.5,1.0],"visible":true})";
// A macro and not a constant, because the text outcome joins it with a literal that holds the
// position, and adjacent literals join while string_views do not. It is undefined again at the
// end.
#define KINDS_ERROR                                                                                         \
    "unknown variant `Glass`, expected one of `dropShadow`, `innerShadow`, `layerBlur`, `backgroundBlur`, " \
    "`noise`, `texture`, `glass`"

// The tag may be a name or its index from 0, so 3 is backgroundBlur and 7 is one past glass. In
// text, most errors sit on the object's closing brace, since the body is judged once the object
// has been read; a bad "visible" is reported at its own value, column 27 of
// {"type":"noise","visible":0}. Keys of other kinds, such as frost on a shadow, are skipped.
// NORMAL is read as another name for uniform, and a null size_y counts as absent.
constexpr Golden kRows[] = {
    {R"({"type":"dropShadow"})", kDropShadow},
    {R"({"type":"dropShadow","frost":2,"unknown":[{"deep":[1]}]})", kDropShadow},
    {R"({"type":"layerBlur"})", kLayerBlur},
    {R"({"type":"layerBlur","blurType":"NORMAL"})", kLayerBlur},
    {R"({"type":"backgroundBlur","blurType":"PROGRESSIVE","startOffset":[0,0],"radius":8})",
     R"(ok {"type":"backgroundBlur","radius":8.0,"blur_type":"progressive","start_radius":0.0,)"
     R"("start":[0.0,0.0],"end":[0.5,1.0],"visible":true})"},
    {R"({"type":3})", R"(ok {"type":"backgroundBlur","radius":4.0,"blur_type":"uniform","start_radius":0.0,)"
                      R"("start":[0.5,0.0],"end":[0.5,1.0],"visible":true})"},
    {R"({"type":"noise","size_y":null})",
     R"(ok {"type":"noise","mode":"mono","size":0.5,"density":0.5,"color":{"r":0.0,"g":0.0,"b":0.0,)"
     R"("a":0.25},"secondary":{"r":1.0,"g":1.0,"b":1.0,"a":0.25},"opacity":0.25,"blend":"normal",)"
     R"("visible":true})"},
    {R"({"type":"noise","sizeY":2,"mode":{"duo":null},"opacity":0.1})",
     R"(ok {"type":"noise","mode":"duo","size":0.5,"size_y":2.0,"density":0.5,"color":{"r":0.0,"g":0.0,)"
     R"("b":0.0,"a":0.25},"secondary":{"r":1.0,"g":1.0,"b":1.0,"a":0.25},"opacity":0.1,"blend":"normal",)"
     R"("visible":true})"},
    {R"({"type":"texture","clipToShape":true,"size_y":null})",
     R"(ok {"type":"texture","size":0.5,"radius":4.0,"clip_to_shape":true,"visible":true})"},
    {R"({"type":6,"visible":false})",
     R"(ok {"type":"glass","light_angle":-45.0,"light_intensity":0.8,"refraction":0.8,"depth":20.0,)"
     R"("dispersion":0.5,"frost":4.0,"splay":0.0,"visible":false})"},
    // Tags.
    {R"({"type":7})",
     "invalid value: integer `7`, expected variant index 0 <= i < 7",
     {},
     "invalid value: integer `7`, expected variant index 0 <= i < 7 at line 1 column 10"},
    {R"({"type":"Glass"})", KINDS_ERROR, {}, KINDS_ERROR " at line 1 column 16"},
    {R"({"visible":false})", "missing field `type`", {}, "missing field `type` at line 1 column 17"},
    {R"({"type":-1})",
     "invalid type: integer `-1`, expected variant identifier",
     {},
     "invalid type: integer `-1`, expected variant identifier at line 1 column 11"},
    {R"([1])",
     "invalid type: sequence, expected struct Effect",
     {},
     "invalid type: sequence, expected struct Effect at line 1 column 0"},
    // A key and its second spelling are one field.
    {R"({"type":"dropShadow","showBehind":true,"show_behind":false})",
     "duplicate field `show_behind`",
     {},
     "duplicate field `show_behind` at line 1 column 59"},
    {R"({"type":"texture","clip_to_shape":true,"clipToShape":true})",
     "duplicate field `clip_to_shape`",
     {},
     "duplicate field `clip_to_shape` at line 1 column 58"},
    // Values of the wrong kind.
    {R"({"type":"noise","visible":0})",
     "invalid type: integer `0`, expected a boolean",
     {},
     "invalid type: integer `0`, expected a boolean at line 1 column 27"},
    {R"({"type":"dropShadow","radius":"4"})",
     R"(invalid type: string "4", expected f64)",
     {},
     R"(invalid type: string "4", expected f64 at line 1 column 34)"},
    {R"({"type":"noise","opacity":"0.5"})",
     R"(invalid type: string "0.5", expected f32)",
     {},
     R"(invalid type: string "0.5", expected f32 at line 1 column 32)"},
    {R"({"type":"noise","blend":1})",
     "invalid type: integer `1`, expected string or map",
     {},
     "invalid type: integer `1`, expected string or map at line 1 column 26"},
    {R"({"type":"dropShadow","offset":[1,2,3]})",
     "invalid length 3, expected 2 elements in sequence",
     {},
     "invalid length 3, expected 2 elements in sequence at line 1 column 38"},
    {R"({"type":"dropShadow","offset":5})",
     "invalid type: integer `5`, expected a tuple of size 2",
     {},
     "invalid type: integer `5`, expected a tuple of size 2 at line 1 column 32"},
    {R"({"type":"layerBlur","blurType":"Uniform"})",
     "unknown variant `Uniform`, expected one of `NORMAL`, `UNIFORM`, `normal`, `uniform`, `PROGRESSIVE`, "
     "`progressive`",
     {},
     "unknown variant `Uniform`, expected one of `NORMAL`, `UNIFORM`, `normal`, `uniform`, `PROGRESSIVE`, "
     "`progressive` at line 1 column 41"},
    {R"({"type":"noise","mode":"Mono"})",
     "unknown variant `Mono`, expected one of `mono`, `duo`, `multi`",
     {},
     "unknown variant `Mono`, expected one of `mono`, `duo`, `multi` at line 1 column 30"},
};

TEST(JsonEffect, ReadAcrossSourcesAndWrittenBack) {
    toys::expect_rows(kRows, read_effect);
}

// An empty body is every default: read as a shadow and written as a drop shadow.
TEST(JsonEffect, EmptyBodyIsADefaultShadow) {
    TextReader r("{}");
    // A body codec knows nothing of the "type" tag, so {} is enough for it. The kind is decided
    // afterwards by wrapping the same Shadow in DropShadow, and likewise the Blur in LayerBlur.
    auto s = ShadowCodec::from_text(r);
    ASSERT_TRUE(s);
    EXPECT_EQ("ok " + text_of(Effect{DropShadow{*s}}), kDropShadow);
    auto b = BlurCodec::from_value(Json::object());
    ASSERT_TRUE(b);
    EXPECT_EQ("ok " + text_of(Effect{LayerBlur{*b}}), kLayerBlur);
}

TEST(JsonEffect, WrittenEffectsReadBack) {
    // The values differ from the defaults, except for the texture's missing size_y, so a key
    // dropped by a writer or ignored by a reader would make the comparison fail.
    Shadow s{{0.1f, 0.2f, 0.3f, 0.4f}, {-2, 7.5}, 12, -3, BlendMode::multiply, true};
    Blur b{25, BlurType::progressive, 2, {0, 0.25}, {1, 0.75}};
    Noise n{NoiseMode::multi, 3, 4, 0.125, {1, 0, 0, 1}, {0, 0, 1, 1}, 0.1f, BlendMode::screen};
    Texture t{2, std::nullopt, 9, true};
    Glass g{30, 0.1, 0.2, 40, 0.3, 5, 0.9};
    const Effect effects[] = {
        {DropShadow{s}, false}, {InnerShadow{s}}, {LayerBlur{b}}, {BackgroundBlur{b}}, {n}, {t}, {g},
    };
    for (const Effect& e : effects) {
        const std::string text = text_of(e);
        // Seven effects share one loop, so a failure needs the text to show which of them it
        // belongs to.
        SCOPED_TRACE(text);
        TextReader r(text);
        auto back = EffectCodec::from_text(r);
        ASSERT_TRUE(back) << back.error().to_string();
        // Exact equality is meant, 32-bit colours and opacity included: the digits written must
        // lead back to the same floats.
        EXPECT_EQ(*back, e);
        auto from_tree = effect_from_value(effect_to_value(e));
        ASSERT_TRUE(from_tree) << from_tree.error().to_string();
        EXPECT_EQ(*from_tree, e);
    }
}

TEST(JsonEffect, NonFiniteNumbers) {
    const double inf = std::numeric_limits<double>::infinity();
    Shadow s;
    // In the document a number that is not finite gives way to one that can be read: the radius
    // returns to its default 4. The offset is treated by component, so NaN becomes 0 while the 1
    // beside it stays.
    s.radius = inf;
    s.offset = {std::nan(""), 1};
    EXPECT_EQ(text_of(Effect{DropShadow{s}}),
              R"({"type":"dropShadow","color":{"r":0.0,"g":0.0,"b":0.0,"a":0.25},"offset":[0.0,1.0],)"
              R"("radius":4.0,"spread":0.0,"blend":"normal","show_behind":false,"visible":true})");
    Noise n;
    // size_y is optional, so infinity becomes null, which reads back as no value. Opacity has to
    // be a number and falls back to its default 0.25.
    n.size_y = inf;
    n.opacity = std::nanf("");
    const std::string text = text_of(Effect{n});
    EXPECT_NE(text.find(R"("size_y":null)"), std::string::npos);
    EXPECT_NE(text.find(R"("opacity":0.25)"), std::string::npos);
    TextReader r(text);
    auto back = EffectCodec::from_text(r);
    ASSERT_TRUE(back);
    EXPECT_FALSE(std::get<Noise>(back->kind).size_y);

    // Value trees keep the Part's null, which their reader refuses.
    const Json tree = effect_to_value(Effect{DropShadow{s}});
    // The same shadow through the tree writer: the infinite radius is kept as null, and reading it
    // back fails because a radius must be a number. Such an effect survives the document but not
    // the tree.
    EXPECT_TRUE(tree["radius"].is_null());
    auto refused = effect_from_value(tree);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "invalid type: null, expected f64");
}

// The key sets of the value-tree writer, which the effect commands compare against what they were given.
TEST(JsonEffect, ValueTreeKeys) {
    // Joins the keys in the tree's own order, which is by name, with a space after each. The tree
    // is held in a local so that it outlives the loop over its items().
    auto keys = [](const Effect& e) {
        std::string out;
        const Json tree = effect_to_value(e);
        for (const auto& [k, v] : tree.items()) {
            (void)v;
            out += k;
            out += ' ';
        }
        return out;
    };
    EXPECT_EQ(keys({DropShadow{}}), "blend color offset radius show_behind spread type visible ");
    EXPECT_EQ(keys({LayerBlur{}}), "blur_type end radius start start_radius type visible ");
    // A Noise without size_y writes no such key, where a null would have added one. The texture
    // below sets size_y to 1, and the key appears.
    EXPECT_EQ(keys({Noise{}}), "blend color density mode opacity secondary size type visible ");
    Texture t;
    t.size_y = 1;
    EXPECT_EQ(keys({t}), "clip_to_shape radius size size_y type visible ");
    EXPECT_EQ(keys({Glass{}}),
              "depth dispersion frost light_angle light_intensity refraction splay type visible ");
    // 0.25 is exact in binary and prints short. 0.1f is not: held as a 64-bit number it prints as
    // 0.10000000149011612 below.
    EXPECT_EQ(json_to_compact_text(effect_to_value({Noise{}})["opacity"]), "0.25");
    Noise n;
    n.opacity = 0.1f;
    EXPECT_EQ(json_to_compact_text(effect_to_value({n})["opacity"]), "0.10000000149011612");
    EXPECT_EQ(json_to_compact_text(blur_type_to_value(BlurType::progressive)), R"("progressive")");
    EXPECT_EQ(json_to_compact_text(noise_mode_to_value(NoiseMode::duo)), R"("duo")");
}

#undef KINDS_ERROR

}  // namespace
}  // namespace brendosta::model::json
