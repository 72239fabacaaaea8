/*
 * Tests the builder of synthetic documents, which takes a number of layers and puts a button
 * component first on the page, then screens, the last of which holds what remains. The size table
 * compares describe()'s tally of that last screen with expected counts. Tests at fixed sizes check
 * positions, colours, links to the button and the order of ids. The last group builds each size
 * twice, with the staged and the whole sync, and compares the results.
 */
#include <ostream>

#include <gtest/gtest.h>

#include "engine/synthetic_ds/sample_document.h"
#include "model/paint.h"
#include "model/tree.h"

namespace brendosta::synthetic_ds {
namespace {

struct Screen {
    std::size_t children = 0;
    bool header = false;
    bool card = false;
    std::size_t instances = 0;
    std::size_t shapes = 0;
};

// The id must be in the document, since the lookup's result is dereferenced directly.
const model::Node& node(const model::Document& doc, NodeId id) {
    return *doc.nodes.find(id);
}

// Counts direct children only, so layers inside a header, card or instance don't add to the tally.
// Names are tested before kinds: a child named Header or Card is not counted as an instance or a
// shape.
Screen describe(const model::Document& doc, NodeId screen) {
    Screen s;
    for (NodeId c : node(doc, screen).children) {
        const model::Node& n = node(doc, c);
        ++s.children;
        if (n.name == "Header")
            s.header = true;
        else if (n.name == "Card")
            s.card = true;
        else if (model::is_kind<model::Instance>(n.kind))
            ++s.instances;
        else
            ++s.shapes;
    }
    return s;
}

// The node table holds the pages too, so they are taken off before comparing with the requested
// number.
std::size_t layers(const model::Document& doc) {
    return doc.nodes.size() - doc.pages.size();
}

struct SizeCase {
    std::uint64_t requested;
    // Layers at every depth, the button's own included, but not the page.
    std::size_t layers;
    std::size_t screens;  // frames on the page besides the button
    bool header, card;
    std::size_t instances, shapes;  // of the last screen
};

// Test names carry the printed case: print the size alone (the struct's padding bytes would vary).
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.requested;
}

class SampleSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(SampleSizes, LastScreenHoldsWhatRemains) {
    const SizeCase c = GetParam();
    auto built = build_synthetic_document(c.requested);
    ASSERT_TRUE(built) << built.error();
    const model::Document& doc = built->document;
    EXPECT_EQ(doc.name, "Synthetic");
    EXPECT_EQ(layers(doc), c.layers);
    const auto& top = node(doc, built->page).children;
    // The button comes first, hence one more than the screens; stopping here also keeps top.back()
    // off an empty list.
    ASSERT_EQ(top.size(), c.screens + 1);
    const Screen last = describe(doc, top.back());
    EXPECT_EQ(last.header, c.header);
    EXPECT_EQ(last.card, c.card);
    EXPECT_EQ(last.instances, c.instances);
    EXPECT_EQ(last.shapes, c.shapes);
}

// The button takes 3 layers and a full screen 50: itself 1, header 4, card 5, three instances of 3
// each and 31 shapes. So 1234 fills 24 screens with 3 + 24 * 50 = 1203 and leaves 31 for the 25th,
// where 19 go to everything but shapes and 12 shapes remain. Sizes 0 and 9 both give the smallest
// document, 10 layers.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SampleSizes,
    testing::Values(SizeCase{0, 10, 1, true, false, 0, 2}, SizeCase{9, 10, 1, true, false, 0, 2},
                    SizeCase{12, 12, 1, true, false, 1, 1}, SizeCase{14, 14, 1, true, true, 0, 1},
                    SizeCase{17, 17, 1, true, true, 1, 1}, SizeCase{53, 53, 1, true, true, 3, 31},
                    SizeCase{54, 54, 2, false, false, 0, 0}, SizeCase{55, 55, 2, false, false, 0, 1},
                    SizeCase{1234, 1234, 25, true, true, 3, 31 - 19}));

TEST(SampleDocument, SmallestHoldsARectangleAndAnEllipseBesideTheHeader) {
    auto built = build_synthetic_document(9);
    ASSERT_TRUE(built);
    const model::Document& doc = built->document;
    const auto& screen = node(doc, node(doc, built->page).children.back());
    ASSERT_EQ(screen.children.size(), 3u);
    const model::Node& rect = node(doc, screen.children[1]);
    const model::Node& ellipse = node(doc, screen.children[2]);
    EXPECT_TRUE(model::is_kind<model::Rectangle>(rect.kind));
    EXPECT_EQ(rect.name, "Rectangle");
    EXPECT_EQ(rect.transform.e, 184);
    EXPECT_EQ(rect.transform.f, 52);
    EXPECT_TRUE(model::is_kind<model::Ellipse>(ellipse.kind));
    EXPECT_EQ(ellipse.transform.e, 205);
    // The ramp's first colour: h = 1/360 for the second shape.
    auto colour = model::paint_solid_color(ellipse.fills.at(0));
    ASSERT_TRUE(colour);
    EXPECT_FLOAT_EQ(colour->r, 1.0f / 360);
    EXPECT_FLOAT_EQ(colour->b, 1 - 1.0f / 360);
    EXPECT_EQ(ellipse.corners.radii[2], 3);
}

TEST(SampleDocument, FullScreenLaysOutHeaderAndMirrorsTheButton) {
    auto built = build_synthetic_document(53);
    ASSERT_TRUE(built);
    const model::Document& doc = built->document;
    const auto& top = node(doc, built->page).children;
    const model::Node& button = node(doc, top[0]);
    ASSERT_TRUE(model::is_kind<model::Component>(button.kind));
    EXPECT_EQ(button.transform.f, -120);
    const model::Node& screen = node(doc, top[1]);
    // Header, card, three instances, 31 shapes.
    ASSERT_EQ(screen.children.size(), 36u);
    const model::Node& header = node(doc, screen.children[0]);
    // The auto layout placed the title and the icons after the padding, 8 apart.
    EXPECT_EQ(node(doc, header.children[0]).transform.e, 8);
    const model::Node& first_icon = node(doc, header.children[1]);
    EXPECT_GT(first_icon.transform.e, 8);
    for (std::size_t k = 0; k < 3; ++k) {
        const model::Node& inst = node(doc, screen.children[2 + k]);
        ASSERT_TRUE(model::is_kind<model::Instance>(inst.kind));
        EXPECT_EQ(std::get<model::Instance>(inst.kind).component, button.id);
        EXPECT_EQ(inst.transform.e, 12 + 108.0 * static_cast<double>(k));
        ASSERT_EQ(inst.children.size(), 2u);
        // A copied layer's source is the button's layer at the same position, here the label.
        EXPECT_EQ(node(doc, inst.children[1]).source, button.children[1]);
    }
    // The fourth shape is text "Item 3"; the ninth starts the second row.
    const model::Node& fourth = node(doc, screen.children[5 + 3]);
    ASSERT_TRUE(model::is_kind<model::Text>(fourth.kind));
    EXPECT_EQ(std::get<model::Text>(fourth.kind)->characters, "Item 3");
    // Five children come before the shapes (header, card, three instances), so child 13 is the
    // ninth shape.
    EXPECT_EQ(node(doc, screen.children[5 + 8]).transform.f, 86);
}

TEST(SampleDocument, IdsFollowTheOrderOfCreation) {
    auto built = build_synthetic_document(120);
    ASSERT_TRUE(built);
    const model::Document& doc = built->document;
    NodeId last = 0;
    // Ids must rise strictly along the walk from the page; the page itself is left out of the
    // comparison.
    for (NodeId id : model::node_and_descendants(doc, built->page)) {
        if (id == built->page) continue;
        EXPECT_GT(id, last);
        last = id;
    }
    EXPECT_TRUE(doc.touched.empty());
}

// The staged sync brings only some layers up to date; it must leave the document the whole sync leaves,
// including the measured texts, the laid-out headers and the instances of the measured button.
class StagedSync : public testing::TestWithParam<std::uint64_t> {};

TEST_P(StagedSync, BuildsTheDocumentTheWholeSyncBuilds) {
    auto staged = build_synthetic_document(GetParam(), SyncScope::staged);
    auto whole = build_synthetic_document(GetParam(), SyncScope::whole);
    ASSERT_TRUE(staged);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(model::same_saved_content(staged->document, whole->document));
    EXPECT_TRUE(staged->document.touched.empty());
    // The sync did act: the button's label is measured, no longer the 72 wide it was made.
    const model::Node& page = node(staged->document, staged->page);
    const model::Node& label = node(staged->document, node(staged->document, page.children[0]).children[1]);
    // Equality of the two documents would also hold if neither sync had measured anything.
    EXPECT_NE(label.width, 72);
}

// With 3 layers for the button and 50 a screen, 53 and 1003 end on a full screen (1003 = 3 + 20 *
// 50), while 160 leaves 7 layers for a fourth.
INSTANTIATE_TEST_SUITE_P(Sizes, StagedSync, testing::Values(10, 14, 53, 57, 160, 1003));

}  // namespace
}  // namespace brendosta::synthetic_ds
