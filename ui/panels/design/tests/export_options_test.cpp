/*
 * Checks how export settings become summaries, JSON, file names and file dialogs, mostly through
 * direct calls on a small document built in the test. The dialog case reassigns one node's export
 * list and asks for the steps again, so each expectation rests on the list last assigned. The last
 * case draws the SVG boxes and clicks one, because its result is a patch returned from a drawn
 * frame.
 */
#include "ui/panels/export/export_options.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/tree.h"
#include "ui/panels/export/export_options_draw.h"
#include "ui/testing/headless_ui.h"

namespace brendosta::ui {
namespace {

using json::Json;

TEST(ExportOptions, PrintSummaries) {
    // The initialisers are bleed in points, crop marks, bleed marks and CMYK, in that order. "no
    // bleed" is written only when crop marks are off too, and NaN counts as zero. A bleed of 500
    // is cut to 144 points: 144 / 72 * 25.4 = 50.8 mm.
    const struct {
        model::PrintSettings options;
        std::string want;
    } cases[] = {
        {{0, false, false, false}, "RGB, no bleed"},
        {{*model::parse_length_with_unit("3mm"), true, true, true},
         "3 mm bleed, crop marks, bleed marks, CMYK"},
        {{0, true, false, false}, "Crop marks, RGB"},
        {{0, false, true, false}, "RGB, no bleed"},  // bleed marks need a bleed
        {{NAN, false, false, true}, "CMYK, no bleed"},
        {{500, false, false, false}, "50.8 mm bleed, RGB"},  // at most 144 points
    };
    for (const auto& c : cases)
        EXPECT_EQ(print_summary(c.options), c.want) << c.options.bleed;
}

TEST(ExportOptions, PrintJsonClampsTheBleed) {
    EXPECT_TRUE(json::json_value_eq(
        print_options_to_json({200, true, false, true}),
        Json{{"bleed", 144.0}, {"cropMarks", true}, {"bleedMarks", false}, {"cmyk", true}}));
    // Infinity becomes 0 rather than the 144 maximum, so a non-finite bleed is dropped, not
    // clamped.
    EXPECT_TRUE(
        json::json_value_eq(print_options_to_json({INFINITY, false, false, false})["bleed"], Json(0.0)));
    EXPECT_TRUE(json::json_value_eq(print_options_to_json({-3, false, false, false})["bleed"], Json(0.0)));
    // Typed text is refused instead of clamped: "200" gives no value here, while a stored 200 is
    // written as 144.
    EXPECT_EQ(committed_bleed("3mm"), model::parse_length_with_unit("3mm"));
    EXPECT_FALSE(committed_bleed("200"));
    EXPECT_FALSE(committed_bleed("wide"));
}

TEST(ExportOptions, FileNames) {
    model::Document doc = model::new_document("D");
    const model::NodeId page = model::add_page(doc, "Page 1");
    const model::NodeId icon = *model::add_new_node(doc, page, model::Frame{}, "icons/star", 0, 0, 10, 10);
    model::ExportSetting s;
    EXPECT_EQ(export_file_name(doc, icon, true, s, "Export"), "icons/star.png");
    s.size = model::ExportScale{2};
    EXPECT_EQ(export_file_name(doc, icon, true, s, "Export"), "icons/star@2x.png");
    s.format = model::ExportFormat::svg;
    // With the flag false the fallback name replaces the node's own, and the 2x scale still held
    // in s adds no "@2x" to an SVG name.
    EXPECT_EQ(export_file_name(doc, icon, false, s, "Export"), "Export.svg");
    s.suffix = "-dark";
    // An id with no node behind it also takes the fallback, even with the flag true.
    EXPECT_EQ(export_file_name(doc, 999, true, s, "Export"), "Export-dark.svg");
}

FileDialog only_dialog(const std::vector<UiStep>& steps) {
    EXPECT_EQ(steps.size(), 1u);
    // The size test must come first, since steps[0] is invalid on an empty list. The default
    // dialog lets the caller's checks go on after a mismatch.
    if (steps.size() != 1 || !std::holds_alternative<FileDialog>(steps[0])) return {};
    return std::get<FileDialog>(steps[0]);
}

TEST(ExportOptions, ExportOfLayersAsksForAFileOrAFolder) {
    model::Document doc = model::new_document("D");
    const model::NodeId page = model::add_page(doc, "Page 1");
    doc.nodes.mutate(page)->name = "Home";
    const model::NodeId star = *model::add_new_node(doc, page, model::Frame{}, "icons/star", 0, 0, 10, 10);
    const model::NodeId plain = *model::add_new_node(doc, page, model::Rectangle{}, "plain", 0, 0, 10, 10);
    model::node_mut(doc, star)->extras->exports = {model::ExportSetting{}};

    EXPECT_TRUE(export_nodes_steps(doc, {plain}, false).empty());  // no export settings
    EXPECT_TRUE(export_nodes_steps(doc, {12345}, false).empty());

    const FileDialog one = only_dialog(export_nodes_steps(doc, {star}, false));
    EXPECT_EQ(one.kind, FileDialog::Kind::save);
    // Only the last part of "icons/star" is suggested as the file name.
    EXPECT_EQ(one.suggested_name, "star.png");
    EXPECT_EQ(one.then.id, "file.export");
    EXPECT_TRUE(json::json_value_eq(one.then.params["ids"], Json::array({star})));
    EXPECT_EQ(one.path_key, "path");

    model::ExportSetting pdf;
    pdf.format = model::ExportFormat::pdf;
    pdf.print.bleed = 200;
    // Two settings on one node mean two files, so the dialog asks for a folder and its path goes
    // under "dir".
    model::node_mut(doc, star)->extras->exports = {model::ExportSetting{}, pdf};
    const FileDialog several = only_dialog(export_nodes_steps(doc, {star}, false));
    EXPECT_EQ(several.kind, FileDialog::Kind::folder);
    EXPECT_EQ(several.title, "Export");
    EXPECT_EQ(several.path_key, "dir");
    EXPECT_TRUE(
        json::json_value_eq(several.then.params, Json{{"ids", Json::array({star})}, {"assets", false}}));

    // With a single PDF setting the print options travel in the command's parameters, where the
    // bleed of 200 arrives as 144.
    model::node_mut(doc, star)->extras->exports = {pdf};
    const FileDialog print = only_dialog(export_nodes_steps(doc, {star}, false));
    EXPECT_TRUE(json::json_value_eq(print.then.params["bleed"], Json(144.0)));

    const FileDialog page_export = only_dialog(page_png_export_steps(doc, page));
    EXPECT_EQ(page_export.suggested_name, "Home.png");
    // A page export takes in both layers on the page, including "plain", which has no export
    // settings.
    EXPECT_TRUE(json::json_value_eq(page_export.then.params["ids"], Json::array({star, plain})));
    EXPECT_EQ(only_dialog(page_png_export_steps(doc, 999)).suggested_name, "Page.png");
}

TEST(ExportOptionsDrawn, SvgBoxesAnswerTheFlippedFlag) {
    testing::HeadlessUi ui(300, 400);
    model::ExportSetting svg;
    svg.format = model::ExportFormat::svg;
    std::optional<Json> patch;
    ui.frame([&](ui_support::Ui& u) { patch = svg_options_patch(u, svg); });
    EXPECT_FALSE(patch);
    // Five boxes for SVG, two for other formats; the second is "Include bounding box".
    const auto texts = ui.painter.of_kind(ui_support::PaintShape::Kind::galley);
    std::optional<ui_support::Rect> second;
    for (const ui_support::PaintShape* t : texts)
        if (t->text == "Include bounding box") second = t->rect;
    ASSERT_TRUE(second);
    // Aims 10 units left of the label at its mid-height, where the box sits, so the test follows
    // the drawn layout.
    ui.click(second->x0 - 10, (second->y0 + second->y1) / 2);
    // Stops at the first patch, because another frame would assign its own result over it.
    for (int i = 0; i < 3 && !patch; ++i)
        ui.frame([&](ui_support::Ui& u) { patch = svg_options_patch(u, svg); });
    ASSERT_TRUE(patch);
    EXPECT_TRUE(json::json_value_eq(*patch, Json{{"includeBoundingBox", true}}));
}

}  // namespace
}  // namespace brendosta::ui
