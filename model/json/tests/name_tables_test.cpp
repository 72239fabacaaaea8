// The model's name tables read through the codec frame: every source, aliases and error lists.

#include <gtest/gtest.h>

#include "json/tests/json_toys.h"
#include "model/json/enums.h"

namespace brendosta::model::json {
namespace {

using toys::expect_rows;
using toys::Golden;

using BlendCodec = UnitEnumCodec<std::size_t, kBlendModeTable>;

// The outcome is the name's index in the table, counted from zero: multiply is 3 and luminosity
// 18. A name may stand alone or as the only key of an object whose value is null. Buffered content
// also takes an empty object as that value, which the tree and the text refuse. With "bogus" the
// name is checked before its value, so the error sits at the key's closing quote, column 8.
constexpr Golden kUnitEnumRows[] = {
    {R"("multiply")", "ok 3"},
    {R"("luminosity")", "ok 18"},
    {R"({"multiply":null})", "ok 3"},
    {R"({"multiply":{}})", "invalid type: map, expected unit", "ok 3",
     "invalid type: map, expected unit at line 1 column 12"},
    {R"({"multiply":1})",
     "invalid type: integer `1`, expected unit",
     {},
     "invalid type: integer `1`, expected unit at line 1 column 13"},
    {R"({})", "invalid value: map, expected map with a single key", {}, "expected value at line 1 column 2"},
    {R"({"darken":null,"lighten":null})",
     "invalid value: map, expected map with a single key",
     {},
     "expected value at line 1 column 15"},
    {R"(3)", "invalid type: integer `3`, expected string or map", {}, "expected value at line 1 column 1"},
    {R"(null)", "invalid type: null, expected string or map", {}, "expected value at line 1 column 1"},
    {R"({"bogus":5})",
     "unknown variant `bogus`, expected one of `passThrough`, `normal`, `darken`, `multiply`, `plusDarker`, "
     "`colorBurn`, `lighten`, `screen`, `plusLighter`, `colorDodge`, `overlay`, `softLight`, `hardLight`, "
     "`difference`, `exclusion`, `hue`, `saturation`, `color`, `luminosity`",
     {},
     "unknown variant `bogus`, expected one of `passThrough`, `normal`, `darken`, `multiply`, `plusDarker`, "
     "`colorBurn`, `lighten`, `screen`, `plusLighter`, `colorDodge`, `overlay`, `softLight`, `hardLight`, "
     "`difference`, `exclusion`, `hue`, `saturation`, `color`, `luminosity` at line 1 column 8"},
};

TEST(JsonGolden, UnitEnumerationAcrossSources) {
    expect_rows(kUnitEnumRows, [](std::string_view t) { return toys::read_three<BlendCodec>(t); });
}

// A table with a single name, needed for the shortest form of the error list.
constexpr std::string_view kOne[] = {"only"};
constexpr NameTable kOneTable{"One", kOne};

TEST(JsonGolden, UnknownVariantListsNamesByCount) {
    using Profile = UnitEnumCodec<std::size_t, kColorProfileTable>;
    using Blur = UnitEnumCodec<std::size_t, kBlurTypeTable>;
    using OneCodec = UnitEnumCodec<std::size_t, kOneTable>;
    // The list's wording depends on the number of names: one stands alone, two are joined by "or",
    // and more follow "one of". Aliases are listed and counted too, so the blur table shows six
    // names for two indices.
    EXPECT_EQ(toys::read_three<Profile>(R"("rgb")").value,
              "unknown variant `rgb`, expected `srgb` or `displayP3`");
    EXPECT_EQ(toys::read_three<OneCodec>(R"("x")").value, "unknown variant `x`, expected `only`");
    EXPECT_EQ(
        toys::read_three<Blur>(R"("soft")").value,
        "unknown variant `soft`, expected one of `NORMAL`, `UNIFORM`, `normal`, `uniform`, `PROGRESSIVE`, "
        "`progressive`");
    // Four spellings share index 0, so an index is not a position in the printed list: PROGRESSIVE
    // is fifth there and has index 1. The aliases are exact, and "Normal" is not among them.
    for (auto name : {"uniform", "UNIFORM", "normal", "NORMAL"}) {
        EXPECT_EQ(kBlurTypeTable.find(name), std::optional<std::size_t>(0)) << name;
    }
    EXPECT_EQ(kBlurTypeTable.find("PROGRESSIVE"), std::optional<std::size_t>(1));
    EXPECT_EQ(kBlurTypeTable.find("Normal"), std::nullopt);
}

// An index means something only together with its own table: "center" is 1, 2, 3 or 0 depending on
// the table, and the content alignment table lacks it.
TEST(JsonGolden, SameNameDifferentIndexPerTable) {
    EXPECT_EQ(kMainAlignTable.find("center"), 1u);
    EXPECT_EQ(kGridAlignTable.find("center"), 2u);
    EXPECT_EQ(kHConstraintTable.find("center"), 3u);
    EXPECT_EQ(kOverlayPositionTable.find("center"), 0u);
    EXPECT_EQ(kStrokeJoinTable.find("round"), 2u);
    EXPECT_EQ(kStrokeCapTable.find("round"), 1u);
    EXPECT_EQ(kContentAlignTable.find("center"), std::nullopt);
}

TEST(ModelNameTables, VariantsFromBufferedContent) {
    using B = BufferedValue;
    // An 8-bit number is taken as an index, while the same 2 held in 16 bits is refused. Bytes are
    // matched as a name.
    EXPECT_EQ(toys::show(variant_from_buffer(B::of(std::uint8_t{2}), kActionTable)), "ok 2");
    EXPECT_EQ(toys::show(variant_from_buffer(B::of(std::uint16_t{2}), kActionTable)),
              "invalid type: integer `2`, expected variant identifier");
    EXPECT_EQ(toys::show(variant_from_buffer(B::of(BufferedBytes{"back"}), kActionTable)), "ok 1");
    // The key of a one-entry map is an identifier too; a bare number is not.
    BufferedValue::Map manual;
    // The key is a 64-bit index and the value is empty. The table has eight entries, so 7 is the
    // last valid index and 8 is out of range.
    manual.push_back({B(std::uint64_t{7}), B()});
    EXPECT_EQ(toys::show(unit_enum_from_buffer(B(manual), kOverlayPositionTable)), "ok 7");
    manual[0].key = B(std::uint64_t{8});
    EXPECT_EQ(toys::show(unit_enum_from_buffer(B(manual), kOverlayPositionTable)),
              "invalid value: integer `8`, expected variant index 0 <= i < 8");
    EXPECT_EQ(toys::show(unit_enum_from_buffer(B(std::uint64_t{7}), kOverlayPositionTable)),
              "invalid type: integer `7`, expected string or map");
}

TEST(ModelNameTables, CodecTablesReadTheModelsNames) {
    // Compares addresses and not contents: the codec table must point at the model's own array, so
    // that a name changed there cannot differ here.
    EXPECT_EQ(kBlendModeTable.names.data(), model::kBlendModeNames.data());
    EXPECT_EQ(kStrokeCapTable.find("diamondFilled"), 7u);
    EXPECT_EQ(kBlurTypeTable.find("NORMAL"), 0u);
    EXPECT_EQ(kHandleMirroringTable.find("angleAndLength"), 2u);
}

}  // namespace
}  // namespace brendosta::model::json
