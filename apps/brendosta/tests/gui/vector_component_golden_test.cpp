// The vector point section and the component section against goldens: a rectangle edited point by
// point with two points selected and the End point menu open; a variant instance whose text layer is
// overridden, with the instance selected and then the text layer with its overrides.

#include <gtest/gtest.h>

#include <thread>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "apps/brendosta/tests/gui/golden_files.h"

namespace brendosta::app {
namespace {

constexpr std::uint32_t kRightPanel = 240;

// A click at a point of the window, `from_right` points left of its right edge.
void click_from_right(Connection& c, float from_right, float y) {
    json::Json shot = c.call("ui.screenshot", json::Json::object());
    ASSERT_EQ(shot["ok"], true);
    const float x = shot["result"]["width"].get<float>() - from_right;
    const json::Json at = json::Json::array({x, y});
    c.call("ui.input",
           json::Json{{"events", json::Json::array({json::Json{{"move", at}}, json::Json{{"down", at}},
                                                    json::Json{{"up", at}}})}});
}

TEST(VectorComponentGolden, PointSectionWithTheCapMenuAndAVariantInstance) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_sample_editor();
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;

    const std::uint64_t rect = created(
        run(*c, "shape.rectangle", json::Json{{"x", 200}, {"y", 200}, {"width", 160}, {"height", 100}}));
    ASSERT_NE(rect, 0u);
    run(*c, "select.set", json::Json{{"ids", ids({rect})}});
    run(*c, "vector.edit.begin", json::Json{{"id", json::json_uint(rect)}});
    run(*c, "vector.edit.select", json::Json{{"vertices", ids({0, 1})}});
    settle(*c);
    click_from_right(*c, 184, 444);  // the End point field, below Mirroring
    settle(*c);
    auto caps = screenshot_edge(*c, ScreenEdge::right, kRightPanel);
    ASSERT_TRUE(caps);
    expect_golden("vector_points_cap_menu", *caps);
    c->call("ui.key", json::Json{{"key", "Escape"}});
    // The pointer off the panel: no hover or tooltip in the next pictures.
    c->call("ui.input",
            json::Json{{"events", json::Json::array({json::Json{{"move", json::Json::array({700, 860})}}})}});
    run(*c, "vector.edit.end", json::Json::object());

    const std::uint64_t frame = created(run(
        *c, "node.create",
        json::Json{
            {"type", "frame"}, {"x", 100}, {"y", 750}, {"width", 160}, {"height", 48}, {"name", "Button"}}));
    run(*c, "node.create",
        json::Json{
            {"type", "text"}, {"x", 16}, {"y", 12}, {"text", "Label"}, {"parent", json::json_uint(frame)}});
    std::uint64_t main = created(run(*c, "component.create", json::Json{{"ids", ids({frame})}}));
    if (main == 0) main = frame;
    run(*c, "component.addProperty",
        json::Json{
            {"id", json::json_uint(main)}, {"name", "Size"}, {"type", "variant"}, {"default", "Small"}});
    const std::uint64_t instance = created(
        run(*c, "instance.create", json::Json{{"component", json::json_uint(main)}, {"x", 400}, {"y", 750}}));
    ASSERT_NE(instance, 0u);
    const json::Json got = run(*c, "node.get", json::Json{{"id", json::json_uint(instance)}});
    ASSERT_TRUE(got.contains("children") && !got["children"].empty());
    const std::uint64_t label = got["children"][0]["id"].get<std::uint64_t>();
    run(*c, "node.set",
        json::Json{{"ids", ids({label})}, {"props", json::Json{{"fills", json::Json::array({"#F24822"})}}}});
    run(*c, "select.set", json::Json{{"ids", ids({instance})}});
    settle(*c);
    auto inst = screenshot_edge(*c, ScreenEdge::right, kRightPanel);
    ASSERT_TRUE(inst);
    expect_golden("component_section_variant_instance", *inst);

    run(*c, "select.set", json::Json{{"ids", ids({label})}});
    settle(*c);
    auto overrides = screenshot_edge(*c, ScreenEdge::right, kRightPanel);
    ASSERT_TRUE(overrides);
    expect_golden("component_section_overrides", *overrides);

    json::Json quit = c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(std::chrono::seconds(30)), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
