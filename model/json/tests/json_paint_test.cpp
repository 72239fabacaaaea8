// Paints read from a value tree, from buffered content made of that tree and from text, each reading
// shown as the document writer writes it back; the value-tree and key-text writers.

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/tests/json_toys.h"
#include "json/value.h"
#include "model/json/paint_codec.h"

namespace brendosta::model::json {
namespace {

using toys::Golden;

// The writer is a template argument, so one function serves paints and presets. A failure passes
// through with its message and position, and the writer runs on success alone.
template <class T, void (*Write)(JsonWriter&, const T&)>
CodecResult<std::string> written(CodecResult<T>&& r) {
    if (!r) return CodecFailure(std::move(r.error()));
    std::string out;
    JsonWriter w(out);
    Write(w, *r);
    return out;
}

// C is the codec and Write the document writer for the same C::Value; the signature ties the two,
// so a mismatched pair does not compile. The source's type then picks from_value, from_buffered or
// from_text.
template <class C, void (*Write)(JsonWriter&, const typename C::Value&)>
toys::Outcomes read_and_write(std::string_view text) {
    return toys::read_three(text, [](auto& source) {
        using S = std::decay_t<decltype(source)>;
        if constexpr (std::is_same_v<S, Json>) {
            return written<typename C::Value, Write>(C::from_value(source));
        } else if constexpr (std::is_same_v<S, BufferedValue>) {
            return written<typename C::Value, Write>(C::from_buffered(source));
        } else {
            return written<typename C::Value, Write>(C::from_text(source));
        }
    });
}

toys::Outcomes read_paint(std::string_view text) {
    return read_and_write<PaintCodec, write_paint>(text);
}

// Shared by the rows that spell the same paint in different ways: tag first or last, tag by index,
// and a repeated opacity whose last value, 1, is the default.
constexpr std::string_view kRedSolid =
    R"(ok {"type":"solid","color":{"r":1.0,"g":0.0,"b":0.0,"a":1.0},"opacity":1.0,"visible":true,)"
    R"("blend":"normal"})";

// Error columns in text show how a paint is read. Opacity, visible and blend are taken from the
// source as they come, so "opacity":"0.5" fails at column 47, where its value ends. The tag and
// the keys of a kind are judged once the object has been read, so a bad rotation is reported at
// the closing brace, column 46. For the same reason eight filter numbers in an image give one
// wording for the three sources, unlike in the presets below.
constexpr Golden kPaintRows[] = {
    // Keys in table order whatever the input's order; the array colour comes back as an object.
    {R"({"type":"solid","color":[1,0,0]})", kRedSolid},
    {R"({"color":[1,0,0],"type":"solid"})", kRedSolid},
    {R"({"type":0,"color":[1,0,0]})", kRedSolid},
    {R"({"type":"solid","color":[0,0,0],"stops":5,"scale":"x","blend":"multiply","opacity":2.5})",
     R"(ok {"type":"solid","color":{"r":0.0,"g":0.0,"b":0.0,"a":1.0},"opacity":2.5,"visible":true,)"
     R"("blend":"multiply"})"},
    // The tag: last, an index out of range, the wrong case, absent.
    {R"({"type":4,"color":[1,0,0]})",
     "invalid value: integer `4`, expected variant index 0 <= i < 4",
     {},
     "invalid value: integer `4`, expected variant index 0 <= i < 4 at line 1 column 26"},
    {R"({"type":"Solid","color":[1,0,0]})",
     "unknown variant `Solid`, expected one of `solid`, `gradient`, `image`, `pattern`",
     {},
     "unknown variant `Solid`, expected one of `solid`, `gradient`, `image`, `pattern` at line 1 column 32"},
    {R"({"color":[1,0,0]})", "missing field `type`", {}, "missing field `type` at line 1 column 17"},
    {R"({"type":"solid"})", "missing field `color`", {}, "missing field `color` at line 1 column 16"},
    {R"({"type":true})",
     "invalid type: boolean `true`, expected variant identifier",
     {},
     "invalid type: boolean `true`, expected variant identifier at line 1 column 13"},
    // A paint is an object only.
    {R"([1,0,0])",
     "invalid type: sequence, expected struct Paint",
     {},
     "invalid type: sequence, expected struct Paint at line 1 column 0"},
    // The common keys are read before the kind, whatever the order.
    {R"({"type":"bogus","visible":3})",
     "invalid type: integer `3`, expected a boolean",
     {},
     "invalid type: integer `3`, expected a boolean at line 1 column 27"},
    {R"({"type":"solid","color":[1,0,0],"opacity":"0.5"})",
     R"(invalid type: string "0.5", expected f32)",
     {},
     R"(invalid type: string "0.5", expected f32 at line 1 column 47)"},
    // The paint's own blend is read from the source: text refuses a number as it refuses any value that
    // cannot start an enumeration.
    {R"({"type":"solid","color":[1,0,0],"blend":3})",
     "invalid type: integer `3`, expected string or map",
     {},
     "expected value at line 1 column 41"},
    {R"({"type":"solid","color":[1,0,0],"blend":"Normal"})",
     "unknown variant `Normal`, expected one of `passThrough`, `normal`, `darken`, `multiply`, `plusDarker`, "
     "`colorBurn`, `lighten`, `screen`, `plusLighter`, `colorDodge`, `overlay`, `softLight`, `hardLight`, "
     "`difference`, `exclusion`, `hue`, `saturation`, `color`, `luminosity`",
     {},
     "unknown variant `Normal`, expected one of `passThrough`, `normal`, `darken`, `multiply`, `plusDarker`, "
     "`colorBurn`, `lighten`, `screen`, `plusLighter`, `colorDodge`, `overlay`, `softLight`, `hardLight`, "
     "`difference`, `exclusion`, `hue`, `saturation`, `color`, `luminosity` at line 1 column 48"},
    {R"({"type":"solid","color":[1,0,0],"blend":{"multiply":null}})",
     R"(ok {"type":"solid","color":{"r":1.0,"g":0.0,"b":0.0,"a":1.0},"opacity":1.0,"visible":true,)"
     R"("blend":"multiply"})"},
    // A tree holds a key once; text may repeat it.
    {R"({"type":"solid","color":[1,0,0],"opacity":0.5,"opacity":1})",
     kRedSolid,
     {},
     "duplicate field `opacity` at line 1 column 55"},
    // Gradients: required keys in declaration order, stops in both forms, points as pairs only.
    {R"({"type":1,"kind":"radial","stops":[],"from":[0,0],"to":[1,1],"width":[0,1]})",
     R"(ok {"type":"gradient","kind":"radial","stops":[],"from":[0.0,0.0],"to":[1.0,1.0],)"
     R"("width":[0.0,1.0],"opacity":1.0,"visible":true,"blend":"normal"})"},
    {R"({"type":"gradient","kind":"linear","stops":[[0,[1,1,1]],{"position":1,"color":"#000000"}],)"
     R"("from":[0,0.5],"to":[1,0.5],"width":[0,1]})",
     R"(ok {"type":"gradient","kind":"linear","stops":[{"position":0.0,"color":{"r":1.0,"g":1.0,"b":1.0,)"
     R"("a":1.0}},{"position":1.0,"color":{"r":0.0,"g":0.0,"b":0.0,"a":1.0}}],"from":[0.0,0.5],)"
     R"("to":[1.0,0.5],"width":[0.0,1.0],"opacity":1.0,"visible":true,"blend":"normal"})"},
    {R"({"type":"gradient","kind":"linear","stops":[],"from":[0,0],"to":[1,1]})",
     "missing field `width`",
     {},
     "missing field `width` at line 1 column 70"},
    {R"({"type":"gradient","from":[0,0]})",
     "missing field `kind`",
     {},
     "missing field `kind` at line 1 column 32"},
    {R"({"type":"gradient","kind":"linear","stops":[[0.5]],"from":[0,0],"to":[1,1],"width":[0,1]})",
     "invalid length 1, expected struct ColorStop with 2 elements",
     {},
     "invalid length 1, expected struct ColorStop with 2 elements at line 1 column 89"},
    {R"({"type":"gradient","kind":"linear","stops":[[0.5,[0,0,0],9]],"from":[0,0],"to":[1,1],"width":[0,1]})",
     "invalid length 3, expected 2 elements in sequence",
     {},
     "invalid length 3, expected 2 elements in sequence at line 1 column 99"},
    {R"({"type":"gradient","kind":"linear","stops":[],"from":{"x":0,"y":0},"to":[1,1],"width":[0,1]})",
     "invalid type: map, expected a tuple of size 2",
     {},
     "invalid type: map, expected a tuple of size 2 at line 1 column 92"},
    {R"({"type":"gradient","kind":"conic","stops":[],"from":[0,0],"to":[1,1],"width":[0,1]})",
     "unknown variant `conic`, expected one of `linear`, `radial`, `angular`, `diamond`",
     {},
     "unknown variant `conic`, expected one of `linear`, `radial`, `angular`, `diamond` at line 1 column 83"},
    // Images: defaults, the enumeration's object form, the integer rotation, the optional crop, filters.
    {R"({"type":"image","image":"abc"})",
     R"(ok {"type":"image","image":"abc","scale_mode":"fill","scale":1.0,"rotation":0,"crop":null,)"
     R"("filters":{"exposure":0.0,"contrast":0.0,"saturation":0.0,"temperature":0.0,"tint":0.0,)"
     R"("highlights":0.0,"shadows":0.0},"opacity":1.0,"visible":true,"blend":"normal"})"},
    {R"({"type":"image","image":"k","scale_mode":{"fit":{}},"rotation":-90,"crop":[1,0,0,1,0.5,0],)"
     R"("filters":[0.5]})",
     R"(ok {"type":"image","image":"k","scale_mode":"fit","scale":1.0,"rotation":-90,)"
     R"("crop":[1.0,0.0,0.0,1.0,0.5,0.0],"filters":{"exposure":0.5,"contrast":0.0,"saturation":0.0,)"
     R"("temperature":0.0,"tint":0.0,"highlights":0.0,"shadows":0.0},"opacity":1.0,"visible":true,)"
     R"("blend":"normal"})"},
    {R"({"type":"image","image":"abc","rotation":90.0})",
     "invalid type: floating point `90.0`, expected i32",
     {},
     "invalid type: floating point `90.0`, expected i32 at line 1 column 46"},
    {R"({"type":"image","image":"abc","rotation":2147483648})",
     "invalid value: integer `2147483648`, expected i32",
     {},
     "invalid value: integer `2147483648`, expected i32 at line 1 column 52"},
    {R"({"type":"image","image":"abc","crop":[1,2,3]})",
     "invalid length 3, expected an array of length 6",
     {},
     "invalid length 3, expected an array of length 6 at line 1 column 45"},
    {R"({"type":"image","image":"abc","filters":[0,0,0,0,0,0,0,0]})",
     "invalid length 8, expected 7 elements in sequence",
     {},
     "invalid length 8, expected 7 elements in sequence at line 1 column 58"},
    {R"({"type":"image","image":"abc","scale_mode":{"fit":1}})",
     "invalid type: integer `1`, expected unit",
     {},
     "invalid type: integer `1`, expected unit at line 1 column 53"},
    {R"({"type":"image","image":"abc","scale_mode":{"fit":null,"tile":null}})",
     "invalid value: map, expected map with a single key",
     {},
     "invalid value: map, expected map with a single key at line 1 column 68"},
    // Patterns.
    {R"({"type":"pattern","source":42})",
     R"(ok {"type":"pattern","source":42,"tile":"grid","scale":1.0,"spacing":[0.0,0.0],"align":"start",)"
     R"("opacity":1.0,"visible":true,"blend":"normal"})"},
    {R"({"type":"pattern","source":-1})",
     "invalid value: integer `-1`, expected u64",
     {},
     "invalid value: integer `-1`, expected u64 at line 1 column 30"},
    {R"({"type":"texture"})",
     "unknown variant `texture`, expected one of `solid`, `gradient`, `image`, `pattern`",
     {},
     "unknown variant `texture`, expected one of `solid`, `gradient`, `image`, `pattern` at line 1 column "
     "18"},
};

TEST(JsonPaint, ReadAcrossSourcesAndWrittenBack) {
    toys::expect_rows(kPaintRows, read_paint);
}

toys::Outcomes read_preset(std::string_view text) {
    return read_and_write<ImagePresetCodec, write_image_preset>(text);
}

// A preset is read straight from its source, without a tag to wait for, so positions are those of
// the offending element or key: the eighth number stands at column 38 and the second "exposure"
// ends at column 46. An array fills the filters from the front, so [0.2,-0.1] sets exposure and
// contrast and leaves the other five at 0. Keys are matched with their case, so "Exposure" is
// skipped as unknown.
constexpr Golden kPresetRows[] = {
    {R"({"name":"warm","filters":{"temperature":0.3,"tint":0.1,"Exposure":5}})",
     R"(ok {"name":"warm","filters":{"exposure":0.0,"contrast":0.0,"saturation":0.0,"temperature":0.3,)"
     R"("tint":0.1,"highlights":0.0,"shadows":0.0}})"},
    {R"(["p",[0.2,-0.1]])",
     R"(ok {"name":"p","filters":{"exposure":0.2,"contrast":-0.1,"saturation":0.0,"temperature":0.0,)"
     R"("tint":0.0,"highlights":0.0,"shadows":0.0}})"},
    {R"({"name":"x"})", "missing field `filters`", {}, "missing field `filters` at line 1 column 12"},
    {R"({"filters":{}})", "missing field `name`", {}, "missing field `name` at line 1 column 14"},
    {R"(["p"])",
     "invalid length 1, expected struct ImagePreset with 2 elements",
     {},
     "invalid length 1, expected struct ImagePreset with 2 elements at line 1 column 5"},
    {R"({"name":"x","filters":null})",
     "invalid type: null, expected struct ImageFilters",
     {},
     "invalid type: null, expected struct ImageFilters at line 1 column 26"},
    // Surplus elements: each source's own text.
    {R"({"name":"x","filters":[0,0,0,0,0,0,0,0]})", "invalid length 8, expected fewer elements in array",
     "invalid length 8, expected 7 elements in sequence", "trailing characters at line 1 column 38"},
    {R"({"name":"x","filters":{"exposure":1,"exposure":2}})",
     R"(ok {"name":"x","filters":{"exposure":2.0,)"
     R"("contrast":0.0,"saturation":0.0,"temperature":0.0,"tint":0.0,"highlights":0.0,"shadows":0.0}})",
     {},
     "duplicate field `exposure` at line 1 column 46"},
};

TEST(JsonPaint, ImagePresets) {
    toys::expect_rows(kPresetRows, read_preset);
}

// The document form of a paint, used both as the text to read back and as the yardstick for the
// key text.
std::string text_of(const Paint& p) {
    std::string out;
    JsonWriter w(out);
    write_paint(w, p);
    return out;
}

// A gradient with its kind, opacity, visibility and blend set away from the usual, and two stops
// in rising order. It returns a fresh paint, so the test on numbers that are not finite can alter
// its own copy.
Paint sample_gradient() {
    Gradient g;
    g.kind = GradientKind::diamond;
    g.stops = {{0.1f, {1, 0, 0, 1}}, {0.9f, {0, 0.25f, 1, 0.5f}}};
    g.from = {0.5, 0.5};
    g.to = {1, 0.5};
    g.width = {0.5, 1};
    return Paint{g, 0.75f, false, BlendMode::luminosity};
}

// What the document writer writes reads back to an equal paint from every source.
TEST(JsonPaint, WrittenPaintsReadBack) {
    // The seven filters have seven different values, so two swapped keys would be noticed. 1e-7f
    // also takes the exponent form through the writer and the reader.
    ImagePaint image{"f00d",
                     ImageScaleMode::tile,
                     0.25,
                     3,
                     geom::Affine{2, 0, 0, 2, -0.5, 0.125},
                     ImageFilters{0.1f, -0.2f, 0.3f, -0.4f, 0.5f, -0.6f, 1e-7f}};
    // The source is the largest unsigned 64-bit number. A double cannot hold it exactly, so it
    // comes back equal only if writer, tree and reader all keep it as an integer.
    PatternPaint pattern{18446744073709551615ull, PatternTile::verticalHex, 2.5, {3, -4}, PatternAlign::end};
    // An opacity of 0 on the last paint must survive as a real value and not be mistaken for a
    // missing one, which would read as 1.
    const Paint paints[] = {
        paint_solid({0.1f, 0.2f, 0.3f, 1}),
        sample_gradient(),
        Paint{image, 1e-6f, true, BlendMode::passThrough},
        Paint{pattern, 0, true, BlendMode::hue},
    };
    for (const Paint& p : paints) {
        // The text is kept in a local because it is used twice: as the reader's input and as the
        // trace that tells which paint failed.
        const std::string text = text_of(p);
        SCOPED_TRACE(text);
        TextReader r(text);
        auto from_text = PaintCodec::from_text(r);
        ASSERT_TRUE(from_text) << from_text.error().to_string();
        EXPECT_EQ(*from_text, p);
        // The second route goes through the tree and involves no text at all. 32-bit numbers are
        // widened there and narrowed again on reading, which is exact, so equality still holds.
        auto from_tree = paint_from_value(paint_to_value(p));
        ASSERT_TRUE(from_tree) << from_tree.error().to_string();
        EXPECT_EQ(*from_tree, p);
    }
}

TEST(JsonPaint, NonFiniteNumbersKeepTheDocumentReadable) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    Paint g = sample_gradient();
    // A reference into g, so the edits below change the paint that is written.
    auto& gradient = paint_get<Gradient>(g.kind);
    // The stop goes between the other two and is left out of the written list altogether. The stop
    // writer called alone writes 0.0 for such a position; inside a gradient that would put a green
    // stop at the start.
    gradient.stops.insert(gradient.stops.begin() + 1, ColorStop{std::nanf(""), {0, 1, 0, 1}});
    // Points are mended by component: NaN becomes 0.0 and the 0.5 beside it stays.
    gradient.from = {nan, 0.5};
    // Opacity goes back to its default 1.0. The paint is still written with "visible" false, so
    // the fallback touches the one bad number and nothing else.
    g.opacity = std::numeric_limits<float>::infinity();
    EXPECT_EQ(
        text_of(g),
        R"({"type":"gradient","kind":"diamond","stops":[{"position":0.1,"color":{"r":1.0,"g":0.0,"b":0.0,)"
        R"("a":1.0}},{"position":0.9,"color":{"r":0.0,"g":0.25,"b":1.0,"a":0.5}}],"from":[0.0,0.5],)"
        R"("to":[1.0,0.5],"width":[0.5,1.0],"opacity":1.0,"visible":false,"blend":"luminosity"})");

    // One NaN among the six numbers drops the whole crop, which is written as null. A crop is
    // optional, so null reads back as no crop, whereas a single replaced number would be a
    // different transform. The infinite scale becomes its default 1.0.
    ImagePaint im{"k", ImageScaleMode::crop, inf, 0, geom::Affine{1, 0, 0, 1, nan, 0}, {}};
    // Minus infinity becomes the default 0.0 here; it is not clamped to a lowest value.
    im.filters.tint = -std::numeric_limits<float>::infinity();
    Paint p{im};
    const std::string text = text_of(p);
    EXPECT_EQ(text,
              R"({"type":"image","image":"k","scale_mode":"crop","scale":1.0,"rotation":0,"crop":null,)"
              R"("filters":{"exposure":0.0,"contrast":0.0,"saturation":0.0,"temperature":0.0,"tint":0.0,)"
              R"("highlights":0.0,"shadows":0.0},"opacity":1.0,"visible":true,"blend":"normal"})");
    TextReader r(text);
    // Checks that the text can be read, not that it gives an equal paint, because several values
    // were replaced on the way out.
    EXPECT_TRUE(PaintCodec::from_text(r));

    // A solid colour channel beyond the range is written as the reader's clamp would take it.
    EXPECT_EQ(text_of(paint_solid({std::nanf(""), 0, 0, 1})).substr(0, 61),
              R"({"type":"solid","color":{"r":0.0,"g":0.0,"b":0.0,"a":1.0},"op)");
}

TEST(JsonPaint, ValueTreeWriter) {
    // The tree's text lists its keys by name, so "type" comes near the end, while the document
    // writer puts it first.
    EXPECT_EQ(json_to_compact_text(paint_to_value(paint_solid({1, 0, 0, 1}))),
              R"({"blend":"normal","color":{"a":1.0,"b":0.0,"g":0.0,"r":1.0},"opacity":1.0,"type":"solid",)"
              R"("visible":true})");
    // Scale is infinite on purpose. The tree holds null for it, where the document would carry a
    // usable number.
    PatternPaint pattern{
        7, PatternTile::grid, std::numeric_limits<double>::infinity(), {0, 0}, PatternAlign::center};
    // The opacity 0.1f is widened to 64 bits in the tree, hence the long digits in the expected
    // text.
    const Json tree = paint_to_value(Paint{pattern, 0.1f});
    EXPECT_EQ(json_to_compact_text(tree),
              R"({"align":"center","blend":"normal","opacity":0.10000000149011612,"scale":null,"source":7,)"
              R"("spacing":[0.0,0.0],"tile":"grid","type":"pattern","visible":true})");
    // The tree's null does not read back: the Part's form for trees.
    auto back = paint_from_value(tree);
    ASSERT_FALSE(back);
    EXPECT_EQ(back.error().message, "invalid type: null, expected f64");
    // The seven filters are given in declaration order, so the leading 1 is exposure. In the
    // printed tree it comes second, after contrast, because keys are sorted by name.
    EXPECT_EQ(json_to_compact_text(image_preset_to_value({"p", {1, 0, 0, 0, 0, 0, 0}})),
              R"({"filters":{"contrast":0.0,"exposure":1.0,"highlights":0.0,"saturation":0.0,"shadows":0.0,)"
              R"("temperature":0.0,"tint":0.0},"name":"p"})");
}

TEST(JsonPaint, KeyText) {
    // Collects the key text of a paint, so that the checks below can compare keys as plain
    // strings.
    auto key = [](const Paint& p) {
        std::string out;
        paint_to_json_text(out, p);
        return out;
    };
    const Paint red = paint_solid({1, 0, 0, 1});
    // For ordinary values the key and the document text are the same; they part for negative zero
    // and for numbers that are not finite.
    EXPECT_EQ(key(red), text_of(red));
    Paint half = red;
    // A change in one common field is enough to give another key, so two paints that differ in
    // opacity alone do not share one.
    half.opacity = 0.5f;
    EXPECT_NE(key(half), key(red));
    // Equal values, equal keys: a negative zero is zero.
    EXPECT_EQ(key(paint_solid({1, -0.0f, 0, 1})), key(red));
    // A value that is not finite stays visible in the key instead of looking like the default.
    Paint odd = red;
    // With NaN the key says null, where the document writer would put the default 1.0. Were the
    // key to do the same, this paint would be indistinguishable from plain red.
    odd.opacity = std::nanf("");
    EXPECT_EQ(key(odd), R"({"type":"solid","color":{"r":1.0,"g":0.0,"b":0.0,"a":1.0},"opacity":null,)"
                        R"("visible":true,"blend":"normal"})");
    std::string filters;
    // The last of the seven is shadows, given as -0.0f and written as 0.0, so filters that compare
    // equal get equal text. Exposure keeps its short 32-bit form 0.1.
    image_filters_to_json_text(filters, {0.1f, 0, 0, 0, 0, 0, -0.0f});
    EXPECT_EQ(filters, R"({"exposure":0.1,"contrast":0.0,"saturation":0.0,"temperature":0.0,"tint":0.0,)"
                       R"("highlights":0.0,"shadows":0.0})");
}

}  // namespace
}  // namespace brendosta::model::json
