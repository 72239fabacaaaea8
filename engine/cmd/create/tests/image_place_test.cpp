/*
 * Runs the image placing command on a one-page session and reads back the new layer, its image
 * fill and the document's image store. Test images are encoded to PNG in memory and passed as
 * base64, so no files are needed. Accepted calls check the size and the links between reply, layer
 * and store; refused calls check the error text and that the document is left as it was.
 */
#include <gtest/gtest.h>

#include "base/base64.h"
#include "engine/dispatcher.h"
#include "engine/session.h"
#include "model/tree.h"
#include "render/codecs/raster_export.h"

namespace brendosta::engine {
namespace {

using json::Json;

// Fills every channel byte with 255, giving an opaque white image. A failed encode yields an empty
// string, which the command would then get as its data.
std::string png_of(std::uint32_t w, std::uint32_t h) {
    render::Pixmap p(w, h);
    for (std::size_t i = 0; i < p.data.size(); ++i)
        p.data[i] = 255;
    auto bytes = render::encode_png(p);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

Session one_page() {
    model::Document doc = model::new_document("Doc");
    doc.current_page = model::add_page(doc, "Page 1");
    doc.touched.clear();
    return session_with_document(std::move(doc));
}

// Each case gets a fresh session, so one layer and one selection are checked at a time.
TEST(ImagePlace, SizeFollowsTheImageAndTheGivenSides) {
    struct Case {
        std::uint32_t w, h;
        Json extra;
        double width, height;
    };
    // With no size given, 2000 by 1000 is fitted to 1000 by 500. A width of 200 alone keeps the
    // proportion and gives 200 by 100, but a height of 200 alone leaves the fitted width of 1000.
    const std::vector<Case> cases = {
        {40, 20, Json::object(), 40, 20},
        {2000, 1000, Json::object(), 1000, 500},
        {2000, 1000, Json{{"width", 200}}, 200, 100},
        {2000, 1000, Json{{"height", 200}}, 1000, 200},
        {40, 20, Json{{"width", "80px"}, {"height", 10}}, 80, 10},
    };
    for (const Case& c : cases) {
        Session s = one_page();
        Json params = c.extra;
        params["data"] = "data:image/png;base64," + base::base64_encode(png_of(c.w, c.h));
        params["x"] = 5;
        params["y"] = 7;
        params["mode"] = "TILE";
        auto r = execute_command(s, "image.place", params);
        ASSERT_TRUE(r) << r.error().text();
        EXPECT_EQ((*r)["width"], c.width);
        EXPECT_EQ((*r)["height"], c.height);
        EXPECT_TRUE((*r)["imageProfile"].is_null());
        const model::Document& doc = *s.tabs[0].document;
        auto layer = model::node_by_id(doc, (*r)["id"].get<NodeId>());
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->name, "Image");
        EXPECT_EQ(layer->transform.e, 5);
        EXPECT_EQ(layer->transform.f, 7);
        ASSERT_EQ(layer->fills.size(), 1u);
        const auto& image = model::paint_get<model::ImagePaint>(layer->fills[0].kind);
        // The fill holds the same key that the reply returns, and the document must store an image
        // under it.
        EXPECT_EQ(image.image, (*r)["image"].get<std::string>());
        EXPECT_EQ(image.scale_mode, model::ImageScaleMode::tile);
        EXPECT_TRUE(doc.images.contains(image.image));
        EXPECT_EQ(selected_ids(s), std::vector<NodeId>{layer->id});
    }
}

TEST(ImagePlace, RefusalsLeaveTheDocumentAlone) {
    Session s = one_page();
    const std::size_t before = s.tabs[0].document->nodes.size();
    // The last case has both an undecodable image and a missing parent. The parent error wins, so
    // the parent is looked up before the image is decoded.
    const std::vector<std::pair<Json, std::string>> cases = {
        {Json::object(), "invalid parameters for `image.place`: pass `data` (base64) or `path`"},
        {Json{{"data", "!!"}}, "invalid parameters for `image.place`: `data`: not valid base64"},
        {Json{{"data", base::base64_encode("not an image")}, {"parent", 424242}}, "no such node 424242"},
    };
    for (const auto& [params, text] : cases) {
        auto r = execute_command(s, "file.placeImage", params);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().text(), text);
    }
    // With a valid parent the decode itself fails. Only the start of the message is compared, so
    // the rest of the wording may change.
    auto bad = execute_command(s, "image.place", Json{{"data", base::base64_encode("not an image")}});
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().text().starts_with("invalid parameters for `image.place`: "))
        << bad.error().text();
    // Neither a layer nor a stored image may remain after the failures above.
    EXPECT_EQ(s.tabs[0].document->nodes.size(), before);
    EXPECT_TRUE(s.tabs[0].document->images.empty());
}

}  // namespace
}  // namespace brendosta::engine
