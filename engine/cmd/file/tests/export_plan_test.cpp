/*
 * Checks the step from layer names and export settings to a list of output files, and the parsing
 * of size, bleed and scale. A layer's name first becomes a relative path through layer_file_base;
 * plan_layer_exports then adds suffix and extension and numbers any clash. The planning tests
 * build a document, attach settings to its layers and compare names in plan order. The last test
 * calls the parameter parsers and the scale calculation directly, without a document.
 */
#include <cmath>

#include "engine/cmd/file/export_plan.h"
#include "engine/cmd/file/tests/file_fixture.h"
#include "engine/params/export_params.h"

namespace brendosta::engine::testing {
namespace {

// The format stays at its default, which the `.png` names expected below depend on.
model::ExportSetting png(double scale = 1, std::string suffix = {}) {
    model::ExportSetting s;
    s.size = model::ExportScale{scale};
    s.suffix = std::move(suffix);
    return s;
}

TEST(ExportPlan, LayerNamesBecomeSafeRelativeBases) {
    // A slash in a layer name makes a folder, so each part is cleaned by itself: parts made of
    // dots vanish, which keeps the result from climbing out of the target folder, and `Untitled`
    // stands in when no part is left.
    const std::pair<std::string, std::string> cases[] = {
        {"../../notes", "notes"},
        {"Buttons / Primary: big", "Buttons/Primary_ big"},
        {"...", "Untitled"},
        {"/", "Untitled"},
        {"a/./b", "a/b"},
        {"tab\there", "tab_here"},
        {"ok.", "ok"},
    };
    for (const auto& [name, base] : cases)
        EXPECT_EQ(layer_file_base(name), base) << name;
    EXPECT_EQ(layer_file_base(std::string(300, 'x')), std::string(200, 'x'));
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += "d/";
    const std::string base = layer_file_base(deep);
    // 31 slashes join 32 parts, so 8 of the 40 levels are dropped.
    EXPECT_EQ(std::count(base.begin(), base.end(), '/'), 31);
}

TEST(ExportPlan, NamesAreUniqueIgnoringCaseAndCarryTheSuffix) {
    model::Document doc = named("Doc");
    const NodeId page = *doc.current_page;
    auto layer = [&](std::string name, std::vector<model::ExportSetting> exports) {
        NodeId id = *model::add_new_node(doc, page, model::Rectangle{}, std::move(name), 0, 0, 10, 10);
        model::node_mut(doc, id)->extras->exports = std::move(exports);
        return id;
    };
    // An SVG at scale 2 and a PNG with a fixed width both come out without `@2x`: the first gives
    // `S.svg`, the second `S.png`, and the differing extensions keep them from clashing.
    model::ExportSetting svg2 = png(2);
    svg2.format = model::ExportFormat::svg;
    model::ExportSetting wide = png();
    wide.size = model::ExportWidth{512};
    // The order matters, since the first layer to claim a name keeps it. `icon` becomes `icon
    // 3.png` because it clashes with both earlier names once case is ignored.
    const std::vector<NodeId> ids = {
        layer("Icon", {png()}),   layer("Icon", {png()}),
        layer("icon", {png()}),   layer("Buttons / Primary: big", {png(), png(2), png(2, "-dark")}),
        layer("S", {svg2, wide}), layer("X", {png(), png()}),
        layer("Bare", {}),
    };
    std::vector<std::string> names;
    for (const ExportItem& item : plan_layer_exports(doc, ids))
        names.push_back(item.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Icon.png", "Icon 2.png", "icon 3.png", "Buttons/Primary_ big.png",
                                        "Buttons/Primary_ big@2x.png", "Buttons/Primary_ big-dark.png",
                                        "S.svg", "S.png", "X.png", "X 2.png"}));
    // Seven layers were made, but `Bare` has no settings and isn't counted.
    EXPECT_EQ(layers_with_export_settings(doc, page).size(), 6u);
}

TEST(ExportPlan, ThePlanStopsAtAThousandItems) {
    model::Document doc = named("Doc");
    NodeId id = *model::add_new_node(doc, *doc.current_page, model::Rectangle{}, "Many", 0, 0, 10, 10);
    model::node_mut(doc, id)->extras->exports.assign(600, png());
    // The same layer given twice asks for 2 x 600 = 1200 items. The plan is cut at 1000, and as
    // the first is plain `Many.png`, the last kept one carries the number 1000.
    const auto plan = plan_layer_exports(doc, {id, id});
    ASSERT_EQ(plan.size(), kMaxExportItems);
    EXPECT_EQ(plan.back().name, "Many 1000.png");
}

TEST(ExportPlan, SizesBleedAndScale) {
    auto size = [](Json v) { return export_size_param("file.export", Json{{"size", std::move(v)}}); };
    auto two = size("@2x");
    // There are two levels to unwrap: the parse result, then the optional size inside it.
    ASSERT_TRUE(two && *two);
    EXPECT_EQ(**two, model::ExportSize{model::ExportScale{2}});
    const std::string refused =
        "invalid parameters for `file.export`: size: 2x, 512w or 512h (or {by: scale|width|height, value})";
    for (Json bad : {Json(65), Json("16385w"), Json("0x"), Json(true)}) {
        auto r = size(bad);
        ASSERT_FALSE(r) << bad.dump();
        EXPECT_EQ(r.error().text(), refused);
    }
    auto bleed = print_settings_param("file.export", Json{{"bleed", "3mm"}}, {});
    ASSERT_TRUE(bleed);
    // 3 mm / 25.4 x 72 = 8.504, so bleed is held in points.
    EXPECT_NEAR(bleed->bleed, 8.504, 1e-3);
    EXPECT_FALSE(print_settings_param("file.export", Json{{"bleed", "2.1in"}}, {}));

    const geom::Rect wide{0, 0, 256, 10}, thin{0, 0, 4, 10};
    EXPECT_EQ(export_raster_scale(wide, model::ExportWidth{512}), 2);
    // 512 / 4 would be 128, but the scale is capped at 64.
    EXPECT_EQ(export_raster_scale(thin, model::ExportWidth{512}), 64);
    // Without bounds, or with a zero height to divide by, the scale falls back to 1, even where 3
    // was asked for.
    EXPECT_EQ(export_raster_scale(std::nullopt, model::ExportScale{3}), 1);
    EXPECT_EQ(export_raster_scale(geom::Rect{0, 0, 0, 0}, model::ExportHeight{100}), 1);
}

}  // namespace
}  // namespace brendosta::engine::testing
