// A picked image reaches the document as the paint's bytes: the command stores them under their content
// key (one entry for the same bytes), a file that is no image changes nothing, and the picker's command
// for a fill or a paint style carries them.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "base/base64.h"
#include "engine/dispatcher.h"
#include "model/node.h"
#include "render/codecs/image_encoders.h"
#include "ui/panels/color_picker/picked_image.h"
#include "ui/state/app_state.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/panel_expectations.h"

namespace brendosta::ui {
namespace {

// Encodes a real 2 by 2 picture, four opaque pixels of four bytes each, so the tests need no image
// file on disk. The encoder's result is dereferenced unchecked and has to succeed.
std::string png_bytes() {
    const std::array<std::uint8_t, 16> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 255};
    const auto png = render::encode_png_rgba(rgba, 2, 2, std::nullopt);
    return std::string(png->begin(), png->end());
}

// The bytes travel inside the JSON as base64 under "data". The paint names no stored image,
// because the command works out the content key itself.
json::Json image_paint_with(std::string_view bytes) {
    return json::Json{{"type", "image"}, {"data", base::base64_encode(bytes)}};
}

// One rectangle with a solid fill and one paint style, S:1, with a single solid paint, so that
// both a layer and a style can receive an image. Unlike a rig that opens later, this one builds
// its app in the constructor, after the document is complete.
struct Rig {
    testing::PanelInputBuilder b;
    NodeId a = 0;
    std::optional<AppState> app;
    Rig() {
        a = b.add(model::Rectangle{}, "A");
        b.node(a).fills = {model::paint_solid({1, 0, 0, 1})};
        model::Style s;
        s.id = "S:1";
        s.name = "Brand";
        s.kind = model::StylePaint{{model::paint_solid({0, 0, 1, 1})}};
        b.document().styles = model::StyleList({s});
        app.emplace(app_state_new(testing::session_for(b.select({a}).build()), PlatformServices{}));
    }
    const model::Document& doc() { return *active_tab(*app)->document; }
};

TEST(PaintImageData, FillSetStoresTheBytesOnceUnderTheirKey) {
    Rig r;
    const std::string png = png_bytes();
    // The same bytes are set twice. Because the key is derived from the content, the second run
    // finds the same entry, and the document still holds one image.
    for (int i = 0; i < 2; ++i) {
        auto done = engine::execute_command(r.app->session, "fill.set",
                                            json::Json{{"ids", json::Json::array({json::json_uint(r.a)})},
                                                       {"index", 0},
                                                       {"paint", image_paint_with(png)}});
        ASSERT_TRUE(done) << done.error().text();
    }
    const auto* image = model::paint_if<model::ImagePaint>(&r.doc().nodes.find(r.a)->fills[0].kind);
    // paint_if gives null when the fill is not an image, so this must hold before the key is read.
    ASSERT_TRUE(image);
    EXPECT_EQ(image->image.size(), 64u);  // SHA-256 in hex
    EXPECT_TRUE(r.doc().images.find(image->image));
    EXPECT_EQ(r.doc().images.size(), 1u);
}

TEST(PaintImageData, BytesThatAreNoImageChangeNothing) {
    Rig r;
    // Holds the document as it was before the command, so the strokes can be compared afterwards.
    const engine::Snapshot before = active_tab(*r.app)->document;
    auto done = engine::execute_command(r.app->session, "stroke.set",
                                        json::Json{{"ids", json::Json::array({json::json_uint(r.a)})},
                                                   {"paint", image_paint_with("not a picture")}});
    // The command must fail as a whole: the strokes are the same, no undo step is left behind and
    // no image is stored. A half-done edit would show up in one of these checks.
    ASSERT_FALSE(done);
    EXPECT_NE(done.error().text().find("unsupported image"), std::string::npos) << done.error().text();
    EXPECT_EQ(r.doc().nodes.find(r.a)->strokes, before->nodes.find(r.a)->strokes);
    EXPECT_TRUE(active_tab(*r.app)->history.undo.empty());
    EXPECT_EQ(r.doc().images.size(), 0u);
}

TEST(PaintImageData, StyleUpdateTakesBytesInItsPaintList) {
    Rig r;
    // Builds the command without running it. The document changes in execute_command below, which
    // also turns the bytes in the paint list into a stored image.
    const auto c = picked_image_command(*r.app, StylePaintTarget{"S:1", 0}, png_bytes());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->id, "style.update");
    auto done = engine::execute_command(r.app->session, c->id, c->params);
    ASSERT_TRUE(done) << done.error().text();
    const auto& paints = std::get<model::StylePaint>(model::style_by_id_or_name(r.doc(), "S:1")->kind).paints;
    // The picked image replaces the paint at index 0 and is not added beside it.
    ASSERT_EQ(paints.size(), 1u);
    const auto* image = model::paint_if<model::ImagePaint>(&paints[0].kind);
    ASSERT_TRUE(image);
    EXPECT_TRUE(r.doc().images.find(image->image));
}

TEST(PaintImageData, ThePickersCommandsForEachTarget) {
    Rig r;
    const auto fill = picked_image_command(*r.app, LayerPaintTarget{{r.a}, 0, true}, png_bytes());
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->id, "fill.set");
    EXPECT_TRUE(fill->params["paint"].contains("data"));
    // The paint sent has the bytes but no content key, since the image is not in the document
    // until the command has run.
    EXPECT_FALSE(fill->params["paint"].contains("image"));
    // A page background holds a bare colour and cannot take an image. The next line fails for
    // another reason: the layer has one fill, so index 3 does not exist.
    EXPECT_FALSE(picked_image_command(*r.app, PageBackgroundTarget{}, png_bytes()));
    EXPECT_FALSE(picked_image_command(*r.app, LayerPaintTarget{{r.a}, 3, true}, png_bytes()));
}

TEST(PaintImageData, ReadingAFileIsBounded) {
    const std::string path = ::testing::TempDir() + "picked_image_test.bin";
    {
        // The stream lives in its own block, so it is closed and its bytes are written out before
        // the file is read.
        std::ofstream out(path, std::ios::binary);
        out << "0123456789";
    }
    std::string error;
    // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9. A file that is
    // too large gives no result and an error text, not a shortened read.
    EXPECT_EQ(read_image_file(path, 10, error), std::optional<std::string>("0123456789"));
    EXPECT_FALSE(read_image_file(path, 9, error));
    EXPECT_NE(error.find("too large"), std::string::npos);
    EXPECT_FALSE(read_image_file(path + ".missing", 10, error));
    std::remove(path.c_str());
}

}  // namespace
}  // namespace brendosta::ui
