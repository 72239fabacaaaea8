/*
 * Checks how a page-space area becomes a vector layer: first the network in a layer's own space,
 * then the new layer's place, size, paints and position among its siblings, and last the error
 * texts. The fixture's frame is both moved and scaled, so an area left in page space would give
 * wrong numbers.
 */
#include "engine/vector/region_layers.h"

#include <gtest/gtest.h>

#include "engine/new_file.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

geom::Path square(double x, double y, double side) {
    geom::Path p;
    p.move_to({x, y});
    p.line_to({x + side, y});
    p.line_to({x + side, y + side});
    p.line_to({x, y + side});
    p.close();
    return p;
}

struct Fixture {
    model::Document doc = new_file_document(std::string("d"));
    model::NodeId frame = 0, a = 0, b = 0;
    const model::Paint red = model::paint_solid({1, 0, 0, 1});
    const model::Paint blue = model::paint_solid({0, 0, 1, 1});
    Fixture() {
        frame = *model::add_new_node(doc, doc.pages[0], model::Frame{}, "F", 100, 0, 200, 200);
        // Replaces the transform the frame was added with: a point (x, y) in the frame lies at
        // (100 + 2x, 2y) on the page.
        model::node_mut(doc, frame)->transform = geom::Affine::translate(100, 0) * geom::Affine::scale(2, 2);
        a = *model::add_new_node(doc, frame, model::Rectangle{}, "A", 0, 0, 10, 10);
        b = *model::add_new_node(doc, frame, model::Rectangle{}, "B", 0, 0, 10, 10);
        model::Node* n = model::node_mut(doc, a);
        n->fills = {red};
        // Fill and stroke differ in colour, and the weight differs from the 1 expected of a stroke
        // source's new layer, so a mix-up shows.
        n->strokes = {blue};
        n->stroke->weight = 3;
    }
};

TEST(RegionLayers, NetworkInTheLayersSpace) {
    auto net = region_path_network(square(0, 0, 10), geom::Affine::scale(0.5, 0.5));
    ASSERT_TRUE(net);
    ASSERT_FALSE(net->regions.empty());
    for (const auto& r : net->regions)
        EXPECT_EQ(r.winding, model::WindingRule::evenOdd);
    // Vertex 2 is the corner (10, 10), halved by the transform.
    EXPECT_EQ(net->vertices[2].x, 5);
    // Here the far corner's x would be 10 * 1e9 = 1e10, which is refused, though the number is
    // finite.
    EXPECT_EQ(region_path_network(square(0, 0, 10), geom::Affine::scale(1e9, 1)), std::nullopt);
}

TEST(RegionLayers, NewLayerAboveTheSource) {
    Fixture f;
    // Page square (120, 20)–(140, 40) is (10, 10)–(20, 20) in the frame.
    auto id = create_region_layer(f.doc, f.a, false, square(120, 20, 20));
    ASSERT_TRUE(id) << id.error().text();
    const model::Node* n = f.doc.nodes.find(*id);
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(model::is_kind<model::Vector>(n->kind));
    EXPECT_EQ(n->name, "A");
    EXPECT_EQ(n->transform, geom::Affine::translate(10, 10));
    EXPECT_EQ(n->width, 10);
    EXPECT_EQ(n->height, 10);
    EXPECT_EQ(n->fills, (std::vector<model::Paint>{f.red}));
    EXPECT_EQ(n->strokes, (std::vector<model::Paint>{f.blue}));
    EXPECT_FALSE(n->child_layout->absolute);
    // Children run bottom to top, so right above A means between A and B, not at the end of the
    // list.
    EXPECT_EQ(f.doc.nodes.find(f.frame)->children, (std::vector<model::NodeId>{f.a, *id, f.b}));
}

TEST(RegionLayers, StrokeSourceAndAutoLayout) {
    Fixture f;
    // Only this test gives the frame an auto layout; the new layer must then be absolute to keep
    // its place over the source.
    model::node_mut(f.doc, f.frame)->layout = model::AutoLayout{};
    auto id = create_region_layer(f.doc, f.a, true, square(120, 20, 20));
    ASSERT_TRUE(id);
    const model::Node* n = f.doc.nodes.find(*id);
    // The source's stroke paint becomes the fill. The new layer has no strokes of its own, and the
    // source's weight of 3 is not carried over.
    EXPECT_EQ(n->fills, (std::vector<model::Paint>{f.blue}));
    EXPECT_TRUE(n->strokes.empty());
    EXPECT_EQ(n->stroke->weight, 1);
    EXPECT_TRUE(n->child_layout->absolute);
}

TEST(RegionLayers, Failures) {
    Fixture f;
    EXPECT_EQ(create_region_layer(f.doc, 999999, false, square(0, 0, 1)).error().text(),
              "no such node 999999");
    EXPECT_EQ(create_region_layer(f.doc, f.doc.pages[0], false, square(0, 0, 1)).error().text(), "no parent");
    EXPECT_EQ(create_region_layer(f.doc, f.a, false, geom::Path{}).error().text(), "empty region");
    EXPECT_EQ(create_region_layer(f.doc, f.a, false, square(1e10, 0, 1)).error().text(), "invalid geometry");
    // A zero x scale has no inverse, so page points can't be taken into the frame. It comes last
    // because it changes the frame that the cases on A above rely on.
    model::node_mut(f.doc, f.frame)->transform = geom::Affine::scale(0, 1);
    EXPECT_EQ(create_region_layer(f.doc, f.a, false, square(0, 0, 1)).error().text(),
              "can't place a shape in a container scaled to nothing");
}

}  // namespace
}  // namespace brendosta::engine
