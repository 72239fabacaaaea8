/*
 * Exports a fixture document, imports the SVG text into a second document and compares the drawn
 * layers of both. Each tree is flattened in paint order into simple records, which leaves out
 * groups and other containers that draw nothing. The imported list is first joined where the
 * export split a layer into a fill path and a stroke path; after that both lists must have equal
 * length and agree entry by entry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/node_geometry.h"
#include "model/tree.h"
#include "render/backdrop_images.h"
#include "svg/import_layers.h"
#include "svg/tests/round_trip_fixture.h"

namespace brendosta::svg {
namespace {

using model::add_page;
using model::color_to_hex6;
using model::Document;
using model::Frame;
using model::Gradient;
using model::is_container;
using model::is_kind;
using model::new_document;
using model::Node;
using model::node_kind_name;
using model::node_render_bounds;
using model::NodeId;
using model::Paint;
using model::SolidPaint;

// One drawn layer, reduced to what should survive the round trip. The weight stays 0 when there is
// no stroke, so it compares equal on both sides.
struct Leaf {
    std::string kind;
    geom::Rect box;
    std::vector<Paint> fills;
    std::vector<Paint> strokes;
    double weight = 0;
};

// Frames are containers that can have a fill of their own, so they count as drawing while other
// containers do not.
bool is_drawing(const Node& n) {
    return !is_container(n.kind) || is_kind<Frame>(n.kind);
}

// The drawn layers in paint order with the page box of their outlines; a frame counts as the rectangle
// of its fill.
void collect(const Document& doc, NodeId id, std::vector<Leaf>& out, int depth = 0) {
    const Node* n = doc.nodes.find(id);
    // Returning here skips the whole subtree, so the children of a mask are left out with it. The
    // depth limit ends the recursion on very deep trees.
    if (!n || n->is_mask || depth > 64) return;
    if (is_drawing(*n) && (!n->fills.empty() || !n->strokes.empty())) {
        std::string kind(node_kind_name(n->kind));
        // Kinds are folded to what an import can tell from plain paths: a frame's background looks
        // like a rectangle, and a star or polygon is just a vector.
        if (kind == "frame") kind = "rectangle";
        if (kind == "star" || kind == "polygon") kind = "vector";
        out.push_back({kind, render::node_geometry_bounds(doc, id).value_or(geom::Rect{}), n->fills,
                       n->strokes, n->strokes.empty() ? 0 : n->stroke->weight});
    }
    for (NodeId c : n->children)
        collect(doc, c, out, depth + 1);
}

// Compares the number of paints, their types, solid colours without alpha, and the kind and stop
// count of gradients. Stop positions and opacities are not compared. The assertion only leaves
// this helper, so the caller goes on to its next check.
void expect_same_paints(const std::vector<Paint>& a, const std::vector<Paint>& b, const std::string& what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].kind.index(), b[i].kind.index()) << what;
        const auto* sa = model::paint_if<SolidPaint>(&a[i].kind);
        const auto* sb = model::paint_if<SolidPaint>(&b[i].kind);
        if (sa && sb) {
            EXPECT_EQ(color_to_hex6(sa->color), color_to_hex6(sb->color)) << what;
        }
        const auto* ga = model::paint_if<Gradient>(&a[i].kind);
        const auto* gb = model::paint_if<Gradient>(&b[i].kind);
        if (ga && gb) {
            EXPECT_EQ(ga->kind, gb->kind) << what;
            EXPECT_EQ(ga->stops.size(), gb->stops.size()) << what;
        }
    }
}

TEST(SvgExportRoundTrip, ImportGivesBackKindsGeometryAndPaints) {
    testing::RoundTripDoc d;
    const std::string text = d.svg(d.ids);
    // The union of the render bounds is the area the export uses as its canvas. Its top left
    // corner is needed below to bring the original boxes into the imported coordinates.
    geom::Rect area = *node_render_bounds(d.doc, d.ids.front());
    for (NodeId id : d.ids)
        area = area.union_with(*node_render_bounds(d.doc, id));

    Document back = new_document("back");
    const NodeId page = add_page(back, "Page 1");
    auto imported = import_svg(back, text, page, 0, 0, "Drawing");
    ASSERT_TRUE(imported) << imported.error();

    std::vector<Leaf> want, got;
    for (NodeId id : d.ids)
        collect(d.doc, id, want);
    collect(back, imported->root_frame, got);
    // A stroke is written as a path of its own after the fill's: one layer again.
    for (std::size_t i = 0; i + 1 < got.size(); ++i) {
        Leaf& fill = got[i];
        const Leaf& stroke = got[i + 1];
        // The pair is joined only when the first has no stroke, the second has no fill, and kind
        // and box are the same. The erase removes the second, so the next pass looks at the layer
        // after it.
        if (fill.strokes.empty() && stroke.fills.empty() && fill.kind == stroke.kind &&
            fill.box == stroke.box) {
            fill.strokes = stroke.strokes;
            fill.weight = stroke.weight;
            got.erase(got.begin() + std::ptrdiff_t(i) + 1);
        }
    }
    auto kinds = [](const std::vector<Leaf>& leaves) {
        std::string out;
        for (const Leaf& l : leaves)
            out += l.kind + " ";
        return out;
    };
    ASSERT_EQ(want.size(), got.size()) << kinds(want) << "\n" << kinds(got) << "\n" << text;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const std::string what = "layer " + std::to_string(i) + " (" + want[i].kind + ")";
        EXPECT_EQ(got[i].kind, want[i].kind) << what;
        const geom::Rect& w = want[i].box;
        const geom::Rect& g = got[i].box;
        // The import was placed at 0, 0, so the original position is taken relative to the area: a
        // layer at 30 in an area starting at 10 is expected at 20.
        EXPECT_NEAR(g.x0, w.x0 - area.x0, 1e-3) << what;
        EXPECT_NEAR(g.y0, w.y0 - area.y0, 1e-3) << what;
        EXPECT_NEAR(g.x1, w.x1 - area.x0, 1e-3) << what;
        EXPECT_NEAR(g.y1, w.y1 - area.y0, 1e-3) << what;
        expect_same_paints(want[i].fills, got[i].fills, what + " fills");
        expect_same_paints(want[i].strokes, got[i].strokes, what + " strokes");
        EXPECT_NEAR(got[i].weight, want[i].weight, 1e-3) << what;
    }
}

}  // namespace
}  // namespace brendosta::svg
