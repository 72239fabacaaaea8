/*
 * Covers small rules shared by command handlers: naming flows, comparing digests, wording errors,
 * limiting overlay offsets, measuring the gaps between layers and deciding which links may be
 * opened. The checks use plain values and need no document.
 */
#include <gtest/gtest.h>

#include "engine/support/handler_routines.h"

namespace brendosta::engine {
namespace {

TEST(HandlerRoutines, FlowNames) {
    std::vector<model::Flow> flows(2);
    flows[0].name = "Flow 2";
    flows[1].name = "Flow 3";
    // Free lower numbers are not filled in: "Flow 1" is unused here, yet the next name is "Flow
    // 4".
    EXPECT_EQ(next_flow_name(flows), "Flow 4");
    flows[0].name = "Flow 3";
    flows[1].name = "Flow 4";
    EXPECT_EQ(next_flow_name(flows), "Flow 5");
    EXPECT_EQ(next_flow_name({}), "Flow 1");
}

TEST(HandlerRoutines, DigestsAndTexts) {
    // Blanks around a digest and the case of its letters do not count as a difference.
    EXPECT_FALSE(sha256_differs("ab12", "  AB12 "));
    EXPECT_TRUE(sha256_differs("ab12", "ab13"));
    EXPECT_TRUE(sha256_differs("ab12", "ab1"));
    EXPECT_EQ(plugin_not_installed_error("Tidy", "bad digest").text(), "Tidy wasn't installed: bad digest");
    EXPECT_EQ(nothing_to_undo_error().text(),
              "command `collab.diff` is not available right now: nothing to undo");
    // The error offers the colour names joined by bars. A device without colours gets its own
    // wording instead of an empty list.
    std::vector<model::DeviceColor> colours{{"Silver", {}}, {"Gold", {}}};
    EXPECT_EQ(device_colour_error(colours, "proto.settings").text(),
              "invalid parameters for `proto.settings`: color: Silver|Gold");
    EXPECT_EQ(device_colour_error({}, "proto.settings").text(),
              "invalid parameters for `proto.settings`: this device has no colours");
}

TEST(HandlerRoutines, OverlayPoints) {
    model::OpenOverlay o;
    o.position = model::OverlayPosition::manual;
    o.offset = geom::Vec2{250000, -3};
    model::Action a{o};
    normalise_overlay_point(a);
    // A manual offset is limited on each axis: x drops from 250000 to 100000, while y is within
    // range and stays.
    EXPECT_EQ(std::get<model::OpenOverlay>(a.kind).offset, (geom::Vec2{100000, -3}));
    std::get<model::OpenOverlay>(a.kind).position = model::OverlayPosition::center;
    normalise_overlay_point(a);
    // Any offset left over is cleared once the position is no longer manual.
    EXPECT_EQ(std::get<model::OpenOverlay>(a.kind).offset, std::nullopt);
}

TEST(HandlerRoutines, TidySpacing) {
    std::vector<std::vector<LineEntry>> line{{{0, 0, 0, 50, 10}, {1, 70, 0, 120, 10}, {2, 140, 0, 190, 10}}};
    // The gaps are 70 - 50 and 140 - 120, both 20. The overlapping pair below has a gap of 20 - 50
    // = -30, for which 10 is returned.
    EXPECT_EQ(tidy_spacing(line), 20);
    std::vector<std::vector<LineEntry>> overlap{{{0, 0, 0, 50, 10}, {1, 20, 0, 70, 10}}};
    EXPECT_EQ(tidy_spacing(overlap), 10);
}

TEST(HandlerRoutines, OpenableLinks) {
    for (const char* yes : {" HTTPS://EXAMPLE.COM ", "http://a", "mailto:x@y"})
        EXPECT_TRUE(is_openable_link(yes)) << yes;
    // A known scheme is not enough: an empty address, an empty host or a control character is also
    // refused.
    for (const char* no : {"mailto:", "ftp://a", "http:a", "https://", "https:///a", "",
                           "javascript:alert(1)", "http://a\x01", "1http://a"})
        EXPECT_FALSE(is_openable_link(no)) << no;
}

}  // namespace
}  // namespace brendosta::engine
