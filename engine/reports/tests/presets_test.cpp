// The built-in frame and image presets as `frame.presets` and `image.presets` list them.

#include <gtest/gtest.h>

#include "engine/reports/presets.h"
#include "json/print.h"

namespace brendosta::engine {
namespace {

TEST(Presets, FramePresetsListAllRowsWithFloatSizes) {
    json::Json all = frame_presets_to_json();
    // The count together with the first and last rows pins the table's order, so an added or moved
    // preset shows up here.
    ASSERT_EQ(all.size(), 35u);
    // Whole sizes print with a decimal point, since they are stored as floating-point numbers.
    EXPECT_EQ(json::json_to_compact_text(all[0]),
              R"({"category":"Phone","height":852.0,"name":"iPhone 16","width":393.0})");
    EXPECT_EQ(json::json_to_compact_text(all[34]),
              R"({"category":"Social media","height":1200.0,"name":"Dribbble shot","width":1600.0})");
    // The inch sign belongs to the name.
    EXPECT_EQ(all[8]["name"], "iPad Pro 11\"");
    EXPECT_EQ(all[14]["name"], "MacBook Pro 16\"");
}

TEST(Presets, FramePresetNonFiniteSizeIsNull) {
    // 1.0 / 0.0 is infinity, which JSON can't express. Only the width turns into null; the height
    // of the same row stays 2.0.
    const FramePreset odd[] = {{"X", "y", 1.0 / 0.0, 2}};
    EXPECT_EQ(json::json_to_compact_text(frame_presets_to_json(odd)),
              R"([{"category":"X","height":2.0,"name":"y","width":null}])");
}

TEST(Presets, ImagePresets) {
    json::Json all = image_presets_to_json();
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[4]["id"], "blackAndWhite");
    EXPECT_EQ(all[4]["label"], "Black & white");
    EXPECT_EQ(all[4]["filters"]["saturation"].get<double>(), -1.0);
    // The expected value is widened from the float 0.15f, which isn't equal to the double 0.15.
    // Comparing with a plain 0.15 would fail.
    EXPECT_EQ(all[4]["filters"]["contrast"].get<double>(), static_cast<double>(0.15f));
    const json::Json& reset = all[6];
    EXPECT_EQ(reset["id"], "reset");
    // The reset preset spells out all seven filters as zero instead of leaving them out, so
    // applying its values can overwrite earlier ones.
    ASSERT_EQ(reset["filters"].size(), 7u);
    for (const auto& [key, v] : reset["filters"].items())
        EXPECT_EQ(v.get<double>(), 0.0) << key;
    // Keys print in byte order.
    EXPECT_EQ(json::json_to_compact_text(all[6]).substr(0, 11), R"({"filters":)");
}

}  // namespace
}  // namespace brendosta::engine
