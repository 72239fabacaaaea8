// Records in command parameters may come as arrays of their fields in declaration order.
#include <gtest/gtest.h>

#include "engine/layers/paint_targets.h"
#include "json/value.h"
#include "model/json/text_codec.h"

namespace brendosta::engine {
namespace {

using json::Json;
using model::json::DecorationLookCodec;

// The automatic line height in its JSON form, for the array positions that hold a line height.
Json autos() {
    return model::json::line_height_to_value(model::LineHeightAuto{});
}

// The position in the array decides the field, so only fields at the end can be left out.
// `["dotted"]` sets the style and leaves the rest at their defaults.
TEST(RecordsAsArrays, OmittedTrailingFieldsTakeTheirDefaults) {
    auto look = DecorationLookCodec::from_value(Json::parse(R"(["dotted"])"));
    ASSERT_TRUE(look) << look.error().to_string();
    EXPECT_EQ(look->style, model::DecorationStyle::dotted);
    EXPECT_EQ(look->thickness, model::LineHeight(model::LineHeightAuto{}));
    EXPECT_FALSE(look->color);

    // Gives all five positions; the null comes last, where the optional color is, and means that
    // there is none.
    auto with_null = DecorationLookCodec::from_value(Json::array({"solid", autos(), autos(), true, nullptr}));
    ASSERT_TRUE(with_null) << with_null.error().to_string();
    EXPECT_FALSE(with_null->color);
    EXPECT_TRUE(with_null->skip_ink);

    // An empty array is accepted here because every field of a text style has a default.
    auto style = model::json::TextStyleCodec::from_value(Json::array());
    ASSERT_TRUE(style) << style.error().to_string();
    EXPECT_EQ(*style, model::TextStyle{});
}

TEST(RecordsAsArrays, LengthAndTypeErrors) {
    // Unlike a text style, a paint target can't be built from nothing, so the same empty array is
    // a length error.
    auto target = PaintTargetCodec::from_value(Json::array());
    ASSERT_FALSE(target);
    EXPECT_EQ(target.error().message, "invalid length 0, expected struct PaintTarget with 4 elements");
    // Six elements, one more than the five accepted in the test above; the extra one is an error
    // and is not ignored.
    auto look = DecorationLookCodec::from_value(Json::array({"solid", autos(), autos(), true, nullptr, 1}));
    ASSERT_FALSE(look);
    EXPECT_EQ(look.error().message, "invalid length 6, expected fewer elements in array");
    // A null where the field is not optional is that field's type error.
    look = DecorationLookCodec::from_value(Json::parse(R"(["solid",null])"));
    ASSERT_FALSE(look);
    EXPECT_EQ(look.error().message, "invalid type: null, expected adjacently tagged enum LineHeight");
}

}  // namespace
}  // namespace brendosta::engine
