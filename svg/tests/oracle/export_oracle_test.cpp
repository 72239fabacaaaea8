/*
 * Holds the SVG writer to the judgement of two outside programs. xmllint has to accept each export
 * as XML, and rsvg-convert has to turn it into a PNG; for two documents that PNG must also agree
 * closely with the project's own rendering of the same layers. The exports are built in memory and
 * handed to run_tool, which passes the file where {svg} stands in the arguments. Each test looks
 * for its tool first and skips when it is absent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "model/node_geometry.h"
#include "render/codecs/image_decode.h"
#include "render/render.h"
#include "svg/tests/oracle/svg_tools.h"
#include "svg/tests/round_trip_fixture.h"

namespace brendosta::svg {
namespace {

using namespace brendosta::model;

// Several exports that between them use every kind of element and definition the writer makes.
std::vector<std::pair<std::string, std::string>> exported_files() {
    std::vector<std::pair<std::string, std::string>> out;
    // One document is edited and exported in stages, so the order matters: the effects put on the
    // first layer for the second export are still there in the third.
    testing::RoundTripDoc d;
    out.emplace_back("shapes", d.svg(d.ids));
    SvgExportOptions options;
    options.id_attribute = true;
    options.outline_text = false;
    options.simplify_stroke = false;
    const NodeId r = d.ids.front();
    // XML 1.0 cannot hold the character U+0001 at all, and <, & and the quote need escaping in an
    // attribute, so a name copied into the file unchanged would fail xmllint.
    d.at(r).name = "a \x01<&>\" name";
    DropShadow shadow;
    shadow.spread = 3;
    InnerShadow inner;
    inner.spread = -2;
    Noise noise;
    noise.density = 0.5;
    d.at(r).effects = {Effect{shadow}, Effect{inner}, Effect{noise}};
    TextData td;
    // The hex escape ends at the t, which is no hex digit, so this is byte 2 followed by "text".
    td.characters = "Live \x02text & more";
    const NodeId t = d.add(Text{td}, 0, 200, 200, 30);
    d.at(t).fills = {paint_solid({0, 0, 0, 1})};
    // The text layer joins a copy of the list; d.ids stays as it was, so the third export leaves
    // the text out.
    std::vector<NodeId> ids = d.ids;
    ids.push_back(t);
    out.emplace_back("effects", d.svg(ids, options));
    const NodeId blurred = d.ids[1];
    d.at(blurred).effects = {Effect{Texture{}}};
    BackgroundBlur bb;
    d.at(d.ids[3]).effects = {Effect{bb}};
    out.emplace_back("rasters", d.svg(d.ids));
    return out;
}

TEST(SvgExportOracle, XmllintAcceptsEveryFile) {
    auto xmllint = testing::find_tool("xmllint");
    if (!xmllint) GTEST_SKIP() << "xmllint is not installed";
    for (const auto& [name, text] : exported_files()) {
        // --noout stops the document being echoed and --nonet keeps xmllint off the network, so
        // the exit status is the whole answer.
        const auto r = testing::run_tool(*xmllint, {"--noout", "--nonet", "{svg}"}, text);
        EXPECT_EQ(r.status, 0) << name << "\n" << text.substr(0, 2000);
    }
}

// rsvg-convert's rendering of the export against our own rendering of the document: edges are
// anti-aliased differently, the bulk of every shape must agree.
void expect_rsvg_matches(testing::ExportDoc& d, const std::vector<NodeId>& ids) {
    auto rsvg = testing::find_tool("rsvg-convert");
    // The skip returns from this helper only; both callers make the call their last statement, so
    // nothing runs after it.
    if (!rsvg) GTEST_SKIP() << "rsvg-convert is not installed";
    const std::string text = d.svg(ids);
    const auto r = testing::run_tool(*rsvg, {"-f", "png", "{svg}"}, text);
    ASSERT_EQ(r.status, 0);
    auto theirs = render::decode_full_image(
        std::span(reinterpret_cast<const std::uint8_t*>(r.out.data()), r.out.size()), false);
    ASSERT_TRUE(theirs);
    // ids must not be empty, since the first layer's bounds start the union. Rendering that union
    // at scale 1 has to give the same pixel size as the exported picture, or the bytes compared
    // below would not line up.
    geom::Rect area = *node_render_bounds(d.doc, ids.front());
    for (NodeId id : ids)
        area = area.union_with(*node_render_bounds(d.doc, id));
    auto ours = render::render_region(d.doc, ids, area, 1);
    ASSERT_TRUE(ours);
    const render::Pixmap& a = *ours;
    const render::Pixmap& b = theirs->pixmap;
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    std::size_t far = 0;
    double total = 0;
    for (std::size_t i = 0; i < a.data.size(); ++i) {
        const int diff = std::abs(int(a.data[i]) - int(b.data[i]));
        total += diff;
        far += diff > 48;
    }
    // Both limits count channel bytes, not pixels. The mean catches a slight shift over a whole
    // shape, the share of bytes off by more than 48 catches a small area that is plainly wrong: a
    // 100 by 100 picture has 40000 bytes, of which fewer than 200 may be that far off.
    EXPECT_LT(total / double(a.data.size()), 0.7);
    EXPECT_LT(double(far) / double(a.data.size()), 0.005);
}

TEST(SvgExportOracle, RsvgRendersShapesAsWeDo) {
    testing::RoundTripDoc d;
    expect_rsvg_matches(d, d.ids);
}

TEST(SvgExportOracle, RsvgRendersEffectsAsWeDo) {
    testing::ExportDoc d;
    // The six layers stand in three columns and two rows with 40 units between neighbours, which
    // leaves room for shadows and blur to spill.
    const NodeId spread = d.red_rect(20, 20, 100, 60);
    DropShadow s;
    s.spread = 6;
    s.radius = 8;
    s.offset = {6, 6};
    s.color = {0, 0, 0, 0.6f};
    d.at(spread).effects = {Effect{s}};
    const NodeId inner = d.red_rect(160, 20, 100, 60);
    InnerShadow in;
    in.spread = 4;
    in.radius = 6;
    in.offset = {4, 4};
    in.color = {0, 0, 0, 0.8f};
    d.at(inner).effects = {Effect{in}};
    const NodeId see_through = d.red_rect(300, 20, 100, 60);
    DropShadow behind;
    behind.radius = 10;
    behind.offset = {0, 8};
    behind.color = {0, 0, 1, 0.7f};
    d.at(see_through).effects = {Effect{behind}};
    // With a half-transparent fill, a blue shadow painted beneath the layer would tint it, so the
    // two renderers must agree on that too.
    d.at(see_through).fills[0].opacity = 0.5f;
    const NodeId noisy = d.red_rect(20, 120, 100, 60);
    Noise noise;
    noise.density = 0.6;
    noise.size = 2;
    noise.color = {0, 0, 0, 0.8f};
    d.at(noisy).effects = {Effect{noise}};
    const NodeId textured = d.red_rect(160, 120, 100, 60);
    d.at(textured).effects = {Effect{Texture{}}};
    const NodeId blurred = d.red_rect(300, 120, 100, 60);
    d.at(blurred).effects = {Effect{LayerBlur{}}};
    d.at(blurred).corners.radii = {10, 10, 10, 10};
    d.at(blurred).strokes = {paint_solid({0, 0, 0, 1})};
    d.at(blurred).stroke->weight = 4;
    d.at(blurred).stroke->align = StrokeAlign::outside;
    expect_rsvg_matches(d, {spread, inner, see_through, noisy, textured, blurred});
}

TEST(SvgExportOracle, RsvgRendersEveryFile) {
    auto rsvg = testing::find_tool("rsvg-convert");
    if (!rsvg) GTEST_SKIP() << "rsvg-convert is not installed";
    for (const auto& [name, text] : exported_files()) {
        const auto r = testing::run_tool(*rsvg, {"-f", "png", "{svg}"}, text);
        EXPECT_EQ(r.status, 0) << name;
        // These are the first four bytes of the PNG signature; an exit status of 0 alone would not
        // show that a picture came out.
        EXPECT_EQ(r.out.substr(0, 4), "\x89PNG") << name;
    }
}

}  // namespace
}  // namespace brendosta::svg
