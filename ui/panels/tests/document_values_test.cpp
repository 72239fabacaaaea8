/*
 * Checks the JSON written for paints, export sizes, easings and transitions, member names and
 * order included, and how floats are widened or become null when not finite.
 */
#include "ui/panels/document_values.h"

#include <gtest/gtest.h>

#include <limits>

#include "json/print.h"

namespace brendosta::ui {
namespace {

// Keeps the object's own iteration order, so comparing with a sorted list checks the order as well
// as the names.
std::vector<std::string> keys_of(const json::Json& o) {
    std::vector<std::string> out;
    for (auto it = o.begin(); it != o.end(); ++it)
        out.push_back(it.key());
    return out;
}

TEST(DocumentValues, TheDocumentsFormWithSortedMembers) {
    model::Paint solid;
    solid.kind = model::SolidPaint{};
    EXPECT_EQ(keys_of(paint_to_json(solid)),
              (std::vector<std::string>{"blend", "color", "opacity", "type", "visible"}));
    EXPECT_EQ(paint_to_json(solid)["type"], "solid");

    model::ExportSetting setting;
    setting.size = model::ExportScale{2};
    EXPECT_EQ(export_setting_to_json(setting)["size"], json::Json::parse(R"({"by": "scale", "value": 2.0})"));

    EXPECT_EQ(easing_to_json(model::Linear{}), "linear");
    EXPECT_EQ(keys_of(easing_to_json(model::CustomBezier{})), std::vector<std::string>{"customBezier"});
    EXPECT_EQ(transition_to_json(model::Instant{}), (json::Json{{"type", "instant"}}));
    EXPECT_EQ(transition_to_json(model::MoveIn{model::Direction::top}),
              (json::Json{{"direction", "top"}, {"type", "moveIn"}}));
}

TEST(DocumentValues, FloatsWidenExactlyAndNonFiniteIsNull) {
    // The float nearest 0.1 is not 0.1 itself. Widening keeps its exact value, so the longer
    // digits are expected.
    EXPECT_EQ(json::json_to_compact_text(json_f32(0.1f)), "0.10000000149011612");
    EXPECT_TRUE(json_f64_or_null(std::numeric_limits<double>::quiet_NaN()).is_null());
    EXPECT_TRUE(json_f32(std::numeric_limits<float>::infinity()).is_null());
}

}  // namespace
}  // namespace brendosta::ui
