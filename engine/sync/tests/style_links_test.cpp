/*
 * Checks that a layer's style links follow its real formatting: an edit that departs from the
 * linked style drops the link, a value that still agrees keeps it. The paint cases copy the
 * document before the edit and pass that copy as the previous state, to sync_document_after_edit
 * or directly to detach_edited_styles. The text cases also check the style ids on the characters,
 * which the layer's link has to agree with.
 */
#include <gtest/gtest.h>

#include "engine/sync.h"
#include "engine/sync/style_apply.h"
#include "engine/sync/style_links.h"
#include "engine/tests/variable_fixture.h"
#include "model/style_runs.h"

namespace brendosta::engine {
namespace {

using testing::kBlue;
using testing::kRed;
using testing::solid;
using testing::VarDoc;

const model::Color kGreen{0, 1, 0, 1};

// Both links point at the same green style, so a test can change one paint and see the other link
// left alone.
struct Styled : VarDoc {
    NodeId r = 0;
    Styled() {
        model::Style s;
        s.id = "S:1";
        s.name = "Green";
        s.kind = model::StylePaint{{solid(kGreen)}};
        doc.styles.push_back(s);
        r = add(model::Rectangle{});
        (void)apply_style_to_node(doc, r, "fillStyle", "S:1");
        (void)apply_style_to_node(doc, r, "strokeStyle", "S:1");
        // Setup writes are dropped from touched, so a test starts with nothing pending.
        doc.touched.clear();
    }
};

TEST(DetachEditedStyles, ADirectlyEditedFillLosesItsLinkWhileTheStrokeKeepsIt) {
    Styled d;
    const model::Document previous = d.doc;
    model::node_mut(d.doc, d.r)->fills = {solid(kRed)};
    sync_document_after_edit(d.doc, previous);
    EXPECT_FALSE(d.node(d.r).styles->fill);
    EXPECT_EQ(d.node(d.r).styles->stroke, "S:1");
    EXPECT_EQ(d.node(d.r).fills, (std::vector<model::Paint>{solid(kRed)}));  // the edit stays
}

TEST(DetachEditedStyles, LinksStayWhenTheValueStillMatchesOrTheStyleIsGone) {
    Styled d;
    const model::Document previous = d.doc;
    model::Node* n = model::node_mut(d.doc, d.r);
    n->fills = {solid(kRed)};
    n->fills = {solid(kGreen)};  // back to the style's value, though the record was copied
    n->strokes = {solid(kBlue)};
    // No style in the document has this id, so there is no value to compare the blue stroke with
    // and the link is left as it was.
    n->styles->stroke = "S:404";
    const NodeId ids[] = {d.r};
    detach_edited_styles(d.doc, previous, ids);
    EXPECT_EQ(d.node(d.r).styles->fill, "S:1");
    EXPECT_EQ(d.node(d.r).styles->stroke, "S:404");
}

TEST(DetachEditedStyles, AStyleOfTheWrongKindAlwaysGoes) {
    Styled d;
    model::Style effect;
    effect.id = "S:2";
    effect.name = "Shadow";
    effect.kind = model::StyleEffect{};
    d.doc.styles.push_back(effect);
    model::node_mut(d.doc, d.r)->styles->fill = "S:2";
    d.doc.touched.clear();
    const model::Document previous = d.doc;
    // Empty fills do not count as matching the empty effect: a fill link needs a paint style
    // behind it.
    model::node_mut(d.doc, d.r)->fills = {};
    const NodeId ids[] = {d.r};
    detach_edited_styles(d.doc, previous, ids);
    EXPECT_FALSE(d.node(d.r).styles->fill);
}

TEST(DetachEditedStyles, AFillMatchingTheStyleInTheLayersModeKeepsItsLink) {
    VarDoc d;
    model::Style s;
    s.id = "S:1";
    s.name = "Themed";
    s.kind = model::StylePaint{{solid(kGreen)}};
    // The comparison has to resolve this binding in the layer's mode. Once the layer is set to
    // dark, the style stands for blue, so a blue fill matches although the paint stored in the
    // style is green.
    s.bound = {{"fills/0/color", "VariableID:1"}};
    d.doc.styles.push_back(s);
    NodeId r = d.add(model::Rectangle{});
    ASSERT_TRUE(apply_style_to_node(d.doc, r, "fillStyle", "S:1"));
    d.doc.touched.clear();
    const model::Document previous = d.doc;
    // A command that writes the dark value of the style itself.
    model::Node* n = model::node_mut(d.doc, r);
    n->var_modes->insert_or_assign(testing::kCollection, testing::kDark);
    n->fills = {solid(kBlue)};
    sync_document_after_edit(d.doc, previous);
    EXPECT_EQ(d.node(r).styles->fill, "S:1");
}

// Sets nothing but the size, so default text of the same size matches this style.
model::Style text_style(double size) {
    model::Style s;
    s.id = "S:7";
    s.name = "Body";
    model::TextStyle t;
    t.font_size = size;
    s.kind = model::StyleText{t};
    return s;
}

TEST(SyncTextStyleLinks, AnEditedWordLosesTheIdAndTheLayerItsLink) {
    VarDoc d;
    d.doc.styles.push_back(text_style(16));
    model::TextData data;
    data.characters = "one two";
    NodeId t = d.add(model::Text{data});
    ASSERT_TRUE(apply_style_to_node(d.doc, t, "textStyle", "S:7"));
    d.doc.touched.clear();
    const model::Document previous = d.doc;

    model::TextData& text = *std::get<model::Text>(model::node_mut(d.doc, t)->kind);
    model::TextStyle bigger = text.style;
    bigger.font_size = 30;
    // Covers characters 4 to 6, the word "two". Its size of 30 no longer fits the style's 16, so
    // the id copied from the base style must go, while "one" keeps its own. With the characters no
    // longer agreeing on one id, the layer has no common link to show.
    text.runs.push_back({4, 7, bigger});  // still carries the id
    sync_document_after_edit(d.doc, previous);

    const model::TextData& now = *std::get<model::Text>(d.node(t).kind);
    EXPECT_EQ(model::style_at(now, 0).style_id, "S:7");
    EXPECT_FALSE(model::style_at(now, 5).style_id);
    EXPECT_EQ(model::style_at(now, 5).font_size, 30);
    EXPECT_FALSE(d.node(t).styles->text);
}

TEST(SyncTextStyleLinks, ALinkWhoseFormattingMatchesIsSpreadOntoTheCharacters) {
    VarDoc d;
    d.doc.styles.push_back(text_style(16));
    model::TextData data;
    data.characters = "abc";
    data.style.font_size = 16;
    NodeId match = d.add(model::Text{data});
    data.style.font_size = 17;
    NodeId differs = d.add(model::Text{data});
    // The link is written on the layer alone, so no character carries the id yet. Size 16 equals
    // the style and receives it; size 17 does not, and there the link gives way while the text
    // stays untouched.
    for (NodeId id : {match, differs})
        d.mut(id).styles->text = "S:7";
    const model::NodeRecord differs_before = model::node_by_id(d.doc, differs);

    const NodeId ids[] = {match, differs};
    sync_text_style_links(d.doc, ids);
    EXPECT_EQ(std::get<model::Text>(d.node(match).kind)->style.style_id, "S:7");
    EXPECT_EQ(d.node(match).styles->text, "S:7");
    // No character carries the id and the formatting differs: the link becomes the common id, none.
    EXPECT_FALSE(d.node(differs).styles->text);
    EXPECT_EQ(*std::get<model::Text>(d.node(differs).kind), *std::get<model::Text>(differs_before->kind));
}

TEST(SyncTextStyleLinks, UnchangedLayersAreNotWritten) {
    VarDoc d;
    d.doc.styles.push_back(text_style(16));
    model::TextData data;
    data.characters = "abc";
    NodeId t = d.add(model::Text{data});
    ASSERT_TRUE(apply_style_to_node(d.doc, t, "textStyle", "S:7"));
    d.doc.touched.clear();
    const model::NodeRecord before = model::node_by_id(d.doc, t);
    const NodeId ids[] = {t, 12345};
    sync_text_style_links(d.doc, ids);
    EXPECT_EQ(model::node_by_id(d.doc, t), before);
    // Checked besides the record, because rewriting equal values could still mark the layer as
    // touched.
    EXPECT_TRUE(d.doc.touched.empty());
}

}  // namespace
}  // namespace brendosta::engine
