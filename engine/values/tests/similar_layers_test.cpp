/*
 * Checks the filters that narrow a list of ids to the layers resembling a reference layer. They
 * edit the list in place, so each check refills ids from the whole page first. The same_ filters
 * leave the reference itself out, while matching_ids, which is given no reference id, keeps it.
 */
#include <limits>

#include <gtest/gtest.h>

#include "engine/values/similar_layers.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

struct Page {
    model::Document doc = model::new_document("D");
    model::NodeId page = model::add_page(doc, "P");
    model::NodeId add(model::NodeKind kind, std::string name = "L") {
        return *model::add_new_node(doc, page, std::move(kind), std::move(name), 0, 0, 10, 10);
    }
    // Gives access to the node inside doc for editing; the id must exist, as the pointer isn't
    // checked.
    model::Node& at(model::NodeId id) { return *model::node_mut(doc, id); }
    IdList all() const { return model::node_and_descendants(doc, page); }
    // Returns a copy, so the filter compares against a snapshot separate from the document.
    model::Node ref(model::NodeId id) const { return *doc.nodes.find(id); }
};

const model::Paint kRed = model::paint_solid({1, 0, 0, 1});
const model::Paint kBlue = model::paint_solid({0, 0, 1, 1});

TEST(SimilarLayers, Fills) {
    Page p;
    const model::NodeId ref = p.add(model::Rectangle{});
    const model::NodeId same = p.add(model::Frame{});
    const model::NodeId swapped = p.add(model::Rectangle{});
    p.at(ref).fills = {kRed, kBlue};
    p.at(same).fills = {kRed, kBlue};
    p.at(swapped).fills = {kBlue, kRed};
    IdList ids = p.all();
    same_fill_ids(p.doc, ids, ref, p.ref(ref));
    // Paint order counts, so swapped drops out, but the layer kind doesn't: a frame matches a
    // rectangle.
    EXPECT_EQ(ids, (IdList{same}));

    // NaN equals nothing, so one NaN opacity in the reference is enough to lose the match.
    p.at(ref).fills[0].opacity = std::numeric_limits<float>::quiet_NaN();
    ids = p.all();
    same_fill_ids(p.doc, ids, ref, p.ref(ref));
    EXPECT_TRUE(ids.empty());
}

TEST(SimilarLayers, EmptyListsNeverMatchButPropertiesAllowThem) {
    Page p;
    const model::NodeId ref = p.add(model::Rectangle{});
    const model::NodeId plain = p.add(model::Rectangle{});
    const model::NodeId frame = p.add(model::Frame{});
    for (model::NodeId id : {ref, plain, frame})
        p.at(id).fills.clear();
    IdList ids = p.all();
    // The three layers have no strokes to share, and two empty lists don't count as a match here.
    same_stroke_ids(p.doc, ids, ref, p.ref(ref));
    EXPECT_TRUE(ids.empty());
    ids = p.all();
    same_properties_ids(p.doc, ids, ref, p.ref(ref));
    // Comparing all properties accepts empty lists but requires the same kind, so the frame is
    // left out.
    EXPECT_EQ(ids, (IdList{plain}));
    // As with paints, a single NaN radius breaks equality.
    p.at(plain).corners.radii[0] = std::numeric_limits<double>::quiet_NaN();
    ids = p.all();
    same_properties_ids(p.doc, ids, ref, p.ref(ref));
    EXPECT_TRUE(ids.empty());
}

TEST(SimilarLayers, TextFontInstanceAndNames) {
    Page p;
    const model::NodeId frame = p.add(model::Frame{}, "Card");
    const model::NodeId card2 = p.add(model::Frame{}, "Card");
    const model::NodeId rect = p.add(model::Rectangle{}, "Card");
    const model::NodeId lower = p.add(model::Frame{}, "card");
    const model::NodeId t1 = p.add(model::Text{});
    const model::NodeId t2 = p.add(model::Text{});
    std::get<model::Text>(p.at(t2).kind)->style.font_family = "inter";

    IdList ids = p.all();
    // A reference that isn't text has no text style to compare, so nothing is left.
    same_text_ids(p.doc, ids, frame, p.ref(frame));
    EXPECT_TRUE(ids.empty());
    ids = p.all();
    same_font_ids(p.doc, ids, t1, p.ref(t1));
    EXPECT_TRUE(ids.empty());  // family case counts
    ids = p.all();
    same_text_ids(p.doc, ids, t2, p.ref(t2));
    EXPECT_TRUE(ids.empty());

    ids = p.all();
    matching_ids(p.doc, ids, p.ref(frame));
    // Both name and kind must agree: the rectangle "Card" and the frame "card" are dropped.
    EXPECT_EQ(ids, (IdList{frame, card2}));
    (void)rect;
    (void)lower;

    const model::NodeId main = p.add(model::Component{});
    const model::NodeId i1 = p.add(model::Instance{main, {}});
    const model::NodeId i2 = p.add(model::Instance{main, {}});
    ids = p.all();
    same_instance_ids(p.doc, ids, i1, p.ref(i1));
    // Only the other instance of main stays; the component itself isn't one of its instances.
    EXPECT_EQ(ids, (IdList{i2}));
}

}  // namespace
}  // namespace brendosta::engine
