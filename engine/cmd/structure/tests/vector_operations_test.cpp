/*
 * Checks the commands that rewrite layers as vector networks: outlining strokes, flattening,
 * joining, reversing, simplifying and offsetting. Each test builds layers, opens a session, runs
 * the command and then reads the network's segments, regions and vertices from the stored node.
 * Computed geometry is compared with a tolerance, while indices and copied attributes must match
 * exactly. Some commands replace a layer under a new id, which the tests take from the answer, and
 * others rewrite it in place under its old id.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "model/paint.h"

namespace brendosta::engine::testing {
namespace {

// The layer must already be a vector, or std::get throws. The result refers into the session's
// document, so copy it if it has to outlive the next command.
const model::VectorNetwork& network_of(const Session& s, NodeId id) {
    return std::get<model::Vector>(node(s, id)->kind).network;
}

void expect_near_rect(const geom::Rect& a, const geom::Rect& b) {
    EXPECT_NEAR(a.x0, b.x0, 1e-6);
    EXPECT_NEAR(a.y0, b.y0, 1e-6);
    EXPECT_NEAR(a.x1, b.x1, 1e-6);
    EXPECT_NEAR(a.y1, b.y1, 1e-6);
}

// A rectangle with a visible 4-unit centre stroke, red, with or without its grey fill.
NodeId stroked_rect(DocBuilder& b, bool filled) {
    NodeId r = b.rect("R", 10, 20, 100, 50);
    model::Node& n = b.node(r);
    n.strokes = {model::paint_solid(model::Color{1, 0, 0, 1})};
    n.stroke->weight = 4;
    n.stroke->align = model::StrokeAlign::center;
    if (!filled) n.fills.clear();
    return r;
}

// The fill and the stroke can't share one layer once the stroke is a shape, so the rectangle keeps
// its fill, loses its strokes and goes into a group with the outline above it. Group and outline
// both take its name, and the stroke paint becomes the outline's fill.
TEST(OutlineStroke, FilledLayerIsGroupedWithItsOutline) {
    DocBuilder b;
    NodeId r = stroked_rect(b, true);
    Session s = b.session();
    const Json answer = run(s, "vector.outlineStroke", Json{{"ids", ids({r})}});
    const NodeId g = answer["ids"][0].get<NodeId>();
    auto group = node(s, g);
    EXPECT_TRUE(model::is_kind<model::Group>(group->kind));
    EXPECT_EQ(group->name, "R");
    ASSERT_EQ(group->children.size(), 2u);
    EXPECT_EQ(group->children[0], r);
    EXPECT_TRUE(node(s, r)->strokes.empty());
    const NodeId outline = group->children[1];
    auto o = node(s, outline);
    EXPECT_EQ(o->name, "R");
    EXPECT_EQ(o->fills, (std::vector<model::Paint>{model::paint_solid(model::Color{1, 0, 0, 1})}));
    // A centre stroke of weight 4 reaches 2 units past the edge, so 10,20 to 110,70 grows to 8,18
    // to 112,72.
    expect_near_rect(*model::node_page_bounds(doc_of(s), outline), geom::Rect{8, 18, 112, 72});
    ASSERT_FALSE(network_of(s, outline).regions.empty());
    // With even-odd winding the inside of the ring stays empty whichever way the two loops run.
    for (const model::Region& reg : network_of(s, outline).regions)
        EXPECT_EQ(reg.winding, model::WindingRule::evenOdd);
    EXPECT_EQ(s.tabs[0].selection, (std::vector<NodeId>{g}));
}

// Without a fill there is nothing to keep, so the outline replaces the layer in its slot and
// inherits its opacity and lock; being locked does not stop the command. The layer without strokes
// and the one with weight 0 are left alone, with no entry in the answer and no error.
TEST(OutlineStroke, UnfilledLayerIsReplacedAndSkipsAreSilent) {
    DocBuilder b;
    NodeId r = stroked_rect(b, false);
    b.node(r).opacity = 0.5f;
    b.node(r).locked = true;
    NodeId bare = b.rect("bare", 0, 0);
    NodeId thin = stroked_rect(b, false);
    b.node(thin).stroke->weight = 0;
    Session s = b.session();
    const Json answer = run(s, "vector.outlineStroke", Json{{"ids", ids({bare, r, thin})}});
    ASSERT_EQ(answer["ids"].size(), 1u);
    const NodeId o = answer["ids"][0].get<NodeId>();
    EXPECT_FALSE(model::contains_node(doc_of(s), r));
    EXPECT_EQ(node(s, o)->opacity, 0.5f);
    EXPECT_TRUE(node(s, o)->locked);
    EXPECT_EQ(children(s, b.page), (std::vector<NodeId>{o, bare, thin}));
}

// The rectangle alone could be outlined, but the section beside it refuses the whole call. It is
// given a stroke because layers without one are passed over.
TEST(OutlineStroke, SectionMakesTheWholeCommandFail) {
    DocBuilder b;
    NodeId r = stroked_rect(b, false);
    NodeId sec = b.add(model::Section{}, "S", 300, 0, 50, 50);
    b.node(sec).strokes = {model::paint_solid(model::Color{0, 0, 0, 1})};
    Session s = b.session();
    expect_error(s, "vector.outlineStroke", Json{{"ids", ids({r, sec})}},
                 "invalid parameters for `vector.outlineStroke`: sections can't go in groups or frames");
}

// Name and opacity come from the backmost layer, R, while parent and slot come from the frontmost,
// top; the order of `ids` decides neither. The inner rectangle sits at 110,110 to 130,130 on the
// page, so the union with 0,0 to 10,10 and 300,0 to 310,10 is 0,0 to 310,130. Each layer gives one
// region, and frame F stays although its only child has gone.
TEST(Flatten, MergesIntoTheFrontmostParentInPageSpace) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0, 10, 10);
    b.node(r).opacity = 0.5f;
    NodeId f = b.frame("F", 100, 100, 100, 100);
    b.node(f).fills.clear();
    NodeId inner = b.rect("inner", 10, 10, 20, 20, f);
    NodeId top = b.rect("top", 300, 0, 10, 10);
    Session s = b.session();
    const NodeId v = run(s, "vector.flatten", Json{{"ids", ids({top, r, inner})}})["id"].get<NodeId>();
    auto n = node(s, v);
    EXPECT_EQ(n->name, "R");
    EXPECT_EQ(n->opacity, 0.5f);
    EXPECT_EQ(n->stroke->align, model::StrokeAlign::center);
    EXPECT_EQ(n->parent, b.page);
    EXPECT_EQ(children(s, b.page), (std::vector<NodeId>{f, v}));
    expect_near_rect(*model::node_page_bounds(doc_of(s), v), geom::Rect{0, 0, 310, 130});
    EXPECT_EQ(network_of(s, v).regions.size(), 3u);
    EXPECT_EQ(s.tabs[0].selection, (std::vector<NodeId>{v}));
}

// The group has no fill to pass on, so the result gets a grey one, and its blend is normal rather
// than a group's pass-through. A group without layers yields no shape and is refused.
// `bool.flatten` flattens just as `vector.flatten` does.
TEST(Flatten, GroupGetsTheGreyFillAndEmptyGroupFails) {
    DocBuilder b;
    NodeId g = b.add(model::Group{}, "G", 0, 0, 50, 50);
    b.add(model::Ellipse{0, 6.283185307179586, 0}, "e1", 0, 0, 20, 20, g);
    b.add(model::Ellipse{0, 6.283185307179586, 0}, "e2", 30, 30, 20, 20, g);
    NodeId empty = b.add(model::Group{}, "E", 0, 0, 0, 0);
    Session s = b.session();
    expect_error(s, "vector.flatten", Json{{"ids", ids({empty})}},
                 "command `vector.flatten` is not available right now: nothing to flatten");
    const NodeId v = run(s, "bool.flatten", Json{{"ids", ids({g})}})["id"].get<NodeId>();
    auto n = node(s, v);
    ASSERT_EQ(n->fills.size(), 1u);
    EXPECT_NEAR(model::paint_solid_color(n->fills[0])->r, 0.8509804, 1e-6);
    EXPECT_EQ(n->blend, model::BlendMode::normal);
    expect_near_rect(*model::node_page_bounds(doc_of(s), v), geom::Rect{0, 0, 50, 50});
}

// Four open points have three segments; the join adds a fourth from vertex 3 back to vertex 0, and
// the closed loop 0, 1, 2, 3 becomes a region.
TEST(Join, ClosesAnOpenPathOnce) {
    DocBuilder b;
    std::vector<geom::Point> pts{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    NodeId v = b.add(model::Vector{model::vector_network_from_points(pts, false)}, "V", 0, 0, 10, 10);
    Session s = b.session();
    EXPECT_EQ(run(s, "vector.smoothJoin", Json{{"ids", ids({v})}}), (Json{{"ok", true}}));
    const model::VectorNetwork& net = network_of(s, v);
    ASSERT_EQ(net.segments.size(), 4u);
    EXPECT_EQ(net.segments[3].a, 3u);
    EXPECT_EQ(net.segments[3].b, 0u);
    ASSERT_EQ(net.regions.size(), 1u);
    EXPECT_EQ(net.regions[0].loops, (std::vector<model::SegmentLoop>{{0, 1, 2, 3}}));
    // Holding the snapshot keeps the old document alive for the comparison. The path is closed by
    // now, so a second join must not add another segment.
    const Snapshot before = s.tabs[0].document;
    run(s, "vector.join", Json{{"ids", ids({v})}});
    EXPECT_EQ(network_of(s, v), std::get<model::Vector>(model::node_by_id(*before, v)->kind).network);
    expect_error(s, "vector.join", Json{{"ids", Json::array()}},
                 "command `vector.join` is not available right now: nothing is selected (pass `ids`)");
}

// Reversing swaps the two ends of a segment, and doing it twice must restore the whole network,
// regions included.
TEST(Reverse, TwiceLeavesTheNetwork) {
    DocBuilder b;
    std::vector<geom::Point> pts{{0, 0}, {10, 0}, {10, 10}};
    NodeId v = b.add(model::Vector{model::vector_network_from_points(pts, true)}, "V", 0, 0, 10, 10);
    Session s = b.session();
    // A copy, not a reference, because the commands below change the network it is compared with.
    const model::VectorNetwork original = network_of(s, v);
    run(s, "vector.reverse", Json{{"ids", ids({v})}});
    EXPECT_EQ(network_of(s, v).segments[0].a, original.segments[0].b);
    run(s, "vector.reverse", Json{{"ids", ids({v})}});
    EXPECT_EQ(network_of(s, v), original);
}

// The segment to 200,200 belongs to no closed loop and is dropped, and the region's even-odd
// winding becomes non-zero. The layer's width stays 200 although the remaining shape ends at 100,
// so the size is not refitted. A text tolerance such as "2px" is accepted.
TEST(Simplify, TakesTheClosedLoopsAndOneNonZeroRegion) {
    DocBuilder b;
    std::vector<geom::Point> pts{{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}};
    model::VectorNetwork net = model::vector_network_from_points(pts, true);
    net.regions[0].winding = model::WindingRule::evenOdd;
    net.vertices.push_back(model::new_vertex({200, 200}));
    // Uses the index of the vertex just added, so the push above has to come first.
    net.segments.push_back(model::Segment{0, net.vertices.size() - 1, {}, {}});
    NodeId v = b.add(model::Vector{net}, "V", 0, 0, 200, 200);
    Session s = b.session();
    run(s, "vector.simplify", Json{{"ids", ids({v})}, {"tolerance", "2px"}});
    const model::VectorNetwork& out = network_of(s, v);
    ASSERT_EQ(out.regions.size(), 1u);
    EXPECT_EQ(out.regions[0].winding, model::WindingRule::nonZero);
    for (const model::Vertex& vx : out.vertices)
        EXPECT_LE(vx.x, 100 + 1e-9);  // the dangling segment is gone
    EXPECT_EQ(node(s, v)->width, 200);
}

// An outward offset of 10 adds 10 on every side: 100 × 50 becomes 120 × 70 and the origin moves to
// -10,-10. The rectangle turns into a vector under the same id and name, while the frame in the
// list is left as it is.
TEST(Offset, GrowsARectangleByTheDistance) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0, 100, 50);
    NodeId f = b.frame("F", 0, 0, 10, 10);
    b.rect("c", 0, 0, 5, 5, f);
    Session s = b.session();
    expect_error(s, "vector.offset", Json{{"ids", ids({r})}},
                 "invalid parameters for `vector.offset`: `offset` must be a number");
    run(s, "vector.offset", Json{{"ids", ids({r, f})}, {"offset", 10}});
    auto n = node(s, r);
    ASSERT_TRUE(model::is_kind<model::Vector>(n->kind));
    EXPECT_NEAR(n->width, 120, 1e-3);
    EXPECT_NEAR(n->height, 70, 1e-3);
    EXPECT_NEAR(n->transform.e, -10, 1e-3);
    EXPECT_NEAR(n->transform.f, -10, 1e-3);
    EXPECT_EQ(n->name, "R");
    EXPECT_TRUE(model::is_kind<model::Frame>(node(s, f)->kind));
    // Going 80 inward is more than half of 120 × 70, so nothing remains; the layer stays, with an
    // empty network.
    run(s, "vector.offset", Json{{"ids", ids({r})}, {"offset", -80}});
    EXPECT_TRUE(network_of(s, r).vertices.empty());
}

// A line has no inside to grow, so it becomes a closed band 5 to each side: 10 high and still 100
// long. An open vector is skipped and keeps its three vertices.
TEST(Offset, LinesGetABandAndOpenVectorsStay) {
    DocBuilder b;
    NodeId line = b.add(model::Line{}, "L", 0, 0, 100, 0);
    std::vector<geom::Point> pts{{0, 0}, {10, 0}, {10, 10}};
    NodeId open = b.add(model::Vector{model::vector_network_from_points(pts, false)}, "V", 0, 0, 10, 10);
    Session s = b.session();
    run(s, "vector.offset", Json{{"ids", ids({line, open})}, {"offset", 5}});
    ASSERT_TRUE(model::is_kind<model::Vector>(node(s, line)->kind));
    EXPECT_FALSE(network_of(s, line).regions.empty());
    EXPECT_NEAR(node(s, line)->width, 100, 1e-3);  // no caps at the ends
    EXPECT_NEAR(node(s, line)->height, 10, 1e-3);
    EXPECT_EQ(network_of(s, open).vertices.size(), 3u);
}

}  // namespace
}  // namespace brendosta::engine::testing
