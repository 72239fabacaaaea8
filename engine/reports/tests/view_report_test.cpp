// The view answer of `view.get` and `view.set`: 24 keys in byte order and the limits of a change.

#include "engine/reports/view_report.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "json/print.h"

namespace brendosta::engine {
namespace {

TEST(ViewReport, AFreshViewHasEveryKeyWithAnIntegerPixelScale) {
    const json::Json v = view_state_to_value(ViewState{});
    ASSERT_EQ(v.size(), 24u);
    std::vector<std::string> keys;
    for (auto it = v.begin(); it != v.end(); ++it)
        keys.push_back(it.key());
    // Iteration follows the sorted keys and not the order in which they were set; both ends of the
    // list are compared.
    const std::vector<std::string> first(keys.begin(), keys.begin() + 4);
    const std::vector<std::string> last(keys.end() - 4, keys.end());
    EXPECT_EQ(first, (std::vector<std::string>{"comments", "cx", "cy", "frame_outlines"}));
    EXPECT_EQ(last, (std::vector<std::string>{"ui_hidden", "vh", "vw", "zoom"}));
    // `_` sorts before `s`.
    EXPECT_LT(std::find(keys.begin(), keys.end(), "outline_hidden"),
              std::find(keys.begin(), keys.end(), "outlines"));
    // An unsigned integer prints without a fraction, while a double such as the zoom prints as
    // 1.0.
    EXPECT_TRUE(v["pixel_scale"].is_number_unsigned());
    EXPECT_EQ(json::json_to_compact_text(v["pixel_scale"]), "1");
    EXPECT_EQ(json::json_to_compact_text(v["zoom"]), "1.0");
    EXPECT_EQ(v["vw"], 1200.0);
    EXPECT_EQ(v["pixel_preview"], false);
    EXPECT_EQ(v["ui_hidden"], false);
}

TEST(ViewReport, ASetKeepsZoomAndViewportWithinTheirLimits) {
    struct Case {
        const char* params;
        const char* key;
        double want;
    };
    // Each case starts from a fresh view, so a null zoom ends at the default of 1. The centre has
    // no limits, which is why -1e9 comes back as given.
    const Case cases[] = {
        {R"({"zoom": 1000})", "zoom", 256}, {R"({"zoom": 0})", "zoom", 0.02},
        {R"({"zoom": -3})", "zoom", 0.02},  {R"({"vw": 5})", "vw", 10},
        {R"({"vh": 50000})", "vh", 20000},  {R"({"vh": 640.5})", "vh", 640.5},
        {R"({"cx": -1e9})", "cx", -1e9},    {R"({"cy": 3})", "cy", 3},
        {R"({"zoom": null})", "zoom", 1},
    };
    for (const Case& c : cases) {
        ViewState view;
        auto change = view_change_from_params(json::Json::parse(c.params));
        ASSERT_TRUE(change) << c.params;
        apply_view_change(view, *change);
        EXPECT_EQ(view_state_to_value(view)[c.key], c.want) << c.params;
    }
}

TEST(ViewReport, KeysNotGivenKeepTheirValues) {
    ViewState view;
    view.center_x = 40;
    view.width = 900;
    // Only zoom is named, so the other optionals stay empty and their fields are not written.
    auto change = view_change_from_params(json::Json::parse(R"({"zoom": 2})"));
    ASSERT_TRUE(change);
    apply_view_change(view, *change);
    EXPECT_EQ(view.zoom, 2);
    EXPECT_EQ(view.center_x, 40);
    EXPECT_EQ(view.width, 900);
}

TEST(ViewReport, ANumberOfTheWrongKindIsAnInvalidParameter) {
    // A string is refused even when its text is a number. The message names the command and the
    // key, then what was found and what was expected.
    auto change = view_change_from_params(json::Json::parse(R"({"zoom": "2"})"));
    ASSERT_FALSE(change);
    EXPECT_EQ(change.error().to_string(),
              "invalid parameters for `view.set`: `zoom`: invalid type: string \"2\", expected f64");
}

TEST(ViewZoom, ZoomIsClampedAndThePointStays) {
    ViewState v;
    v.center_x = 100;
    v.center_y = 50;
    v.zoom = 1;
    // 1000 is clamped to 256 first and the centre is computed with the clamped value: 100 * 1 /
    // 256 = 0.390625.
    zoom_view_about(v, 1000, 0, 0);
    EXPECT_EQ(v.zoom, 256);
    EXPECT_DOUBLE_EQ(v.center_x, 100.0 / 256);
    zoom_view_about(v, 0.001, 0, 0);
    EXPECT_EQ(v.zoom, 0.02);
    ViewState w;
    w.center_x = 10;
    w.zoom = 2;
    // The centre moves to (10 - 30) * 2 / 4 + 30 = 20, so the point is 20 * 2 = 40 pixels away
    // before and 10 * 4 = 40 after.
    zoom_view_about(w, 4, 30, 0);
    // The screen offset of (30, 0) from the centre is the same before and after.
    EXPECT_DOUBLE_EQ((30 - w.center_x) * w.zoom, (30 - 10) * 2.0);
    // NaN returns before anything is written, so the zoom of 4 from the last call remains.
    zoom_view_about(w, std::nan(""), 0, 0);
    EXPECT_EQ(w.zoom, 4);
}

}  // namespace
}  // namespace brendosta::engine
