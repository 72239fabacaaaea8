/*
 * Tests history counts and labels, the recolouring of pages when a dark theme is first reported,
 * and the operands of boolean groups. The theme tests put tabs from light_tab into a session and
 * read the result back through background. The operand tests share the tree that BooleanGroup
 * builds, in which the layers differ in operation, visibility and nesting.
 */
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/registry.h"
#include "engine/reports/history_depth.h"
#include "engine/tabs/dark_pages.h"
#include "engine/vector/boolean_operands.h"

namespace brendosta::engine::testing {
namespace {

TEST(HistoryDepth, CountsAndNewestLabelsFirst) {
    Session none;
    EXPECT_EQ(history_depth(none), (std::pair<std::size_t, std::size_t>{0, 0}));
    EXPECT_TRUE(undo_labels(none, 20).empty());

    DocBuilder b;
    NodeId r = b.rect("r", 0, 0);
    Session s = b.session();
    run(s, "node.set", Json{{"id", r}, {"props", Json{{"name", "one"}}}});
    run(s, "object.toggleVisible", Json{{"id", r}});
    // The undone step moves to the redo side, so two commands give one and one.
    run(s, "edit.undo");
    EXPECT_EQ(history_depth(s), (std::pair<std::size_t, std::size_t>{1, 1}));
    run(s, "object.toggleLock", Json{{"id", r}});
    const std::string set_title(find_command("node.set")->title);
    const std::string lock_title(find_command("object.toggleLock")->title);
    EXPECT_EQ(undo_labels(s, 20), (std::vector<std::string>{lock_title, set_title}));
    EXPECT_EQ(undo_labels(s, 1), std::vector<std::string>{lock_title});
}

model::Color grey(float v) {
    return model::Color{v, v, v, 1};
}

// Reads the first page of the tab; std::get throws if that node is not a page.
model::Color background(const Session& s, std::size_t tab) {
    const model::Document& doc = *s.tabs[tab].document;
    return std::get<model::Page>(model::node_by_id(doc, doc.pages.front())->kind).background;
}

DocumentTab light_tab(bool with_layer) {
    DocBuilder b;
    std::get<model::Page>(b.node(b.page).kind).background = grey(kLightPageGrey);
    if (with_layer) b.rect("r", 0, 0);
    return new_tab_from_document(b.doc);
}

TEST(DarkTheme, RecoloursUntouchedEmptyPagesTheFirstTimeOnly) {
    Session s;
    // Four tabs with the same light page: an empty one, one with a layer, one with a file path and
    // one with an undo step. The first alone may be recoloured.
    s.tabs.push_back(light_tab(false));
    s.tabs.push_back(light_tab(true));
    DocumentTab opened = light_tab(false);
    opened.path = "/tmp/a.pelto";
    s.tabs.push_back(opened);
    DocumentTab edited = light_tab(false);
    edited.history.undo.push_back(UndoEntry{"x", {}, edited.document, edited.page});
    s.tabs.push_back(edited);

    apply_dark_theme(s, true);
    EXPECT_EQ(s.dark_ui, 1);
    EXPECT_EQ(background(s, 0), grey(kDarkPageGrey));
    // The recolouring must not count as an edit, or an untouched tab would look unsaved.
    EXPECT_FALSE(has_unsaved_changes(s.tabs[0]));
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(background(s, i), grey(kLightPageGrey)) << i;

    apply_dark_theme(s, false);
    EXPECT_EQ(background(s, 0), grey(kDarkPageGrey));  // never back to light
    // A tab that comes after the first report keeps its light page, even when the dark theme is
    // reported again.
    s.tabs.push_back(light_tab(false));
    apply_dark_theme(s, true);  // the theme was known already
    EXPECT_EQ(background(s, 4), grey(kLightPageGrey));
}

// What counts is the first report, not the first dark one: after a light report a later dark one
// changes no page.
TEST(DarkTheme, ALightFirstReportEndsTheChance) {
    Session s;
    s.tabs.push_back(light_tab(false));
    apply_dark_theme(s, false);
    EXPECT_EQ(s.dark_ui, 0);
    apply_dark_theme(s, true);
    EXPECT_EQ(background(s, 0), grey(kLightPageGrey));
}

// A union group with five direct children: two that subtract, one with the group's own operation,
// one hidden, and a frame holding a nested layer.
struct BooleanGroup {
    DocBuilder b;
    NodeId group = 0, first = 0, second = 0, same = 0, hidden = 0, frame = 0, nested = 0;
    BooleanGroup() {
        group = b.add(model::BooleanOp{model::BoolOp::union_}, "Union", 0, 0, 100, 100);
        // Children are added in the order the tests expect the operands back, and `first` must
        // stay the first of them.
        first = b.rect("first", 0, 0, 10, 10, group);
        second = b.rect("second", 0, 0, 10, 10, group);
        same = b.rect("same", 0, 0, 10, 10, group);
        hidden = b.rect("hidden", 0, 0, 10, 10, group);
        frame = b.frame("frame", 0, 0, 50, 50, group);
        nested = b.rect("nested", 0, 0, 10, 10, frame);
        b.node(first).bool_op = model::BoolOp::subtract;
        b.node(second).bool_op = model::BoolOp::subtract;
        b.node(same).bool_op = model::BoolOp::union_;
        b.node(hidden).visible = false;
    }
};

TEST(BooleanOperands, ShownOperationOnlyWhereItHasAnEffect) {
    BooleanGroup g;
    const model::Document& doc = g.b.doc;
    // `first` subtracts too, but has no operand before it to act on. `same` repeats the group's
    // union, the group is in no boolean group itself, and 9999 is no layer, so these show nothing.
    EXPECT_EQ(shown_operand_operation(doc, g.second), model::BoolOp::subtract);
    EXPECT_EQ(shown_operand_operation(doc, g.first), std::nullopt);
    EXPECT_EQ(shown_operand_operation(doc, g.same), std::nullopt);
    EXPECT_EQ(shown_operand_operation(doc, g.frame), std::nullopt);
    EXPECT_EQ(shown_operand_operation(doc, g.group), std::nullopt);
    EXPECT_EQ(shown_operand_operation(doc, 9999), std::nullopt);
}

TEST(BooleanOperands, VisibleOperandsOfTheNearestGroupOnce) {
    BooleanGroup g;
    // The hidden child is left out, and the frame stands as one operand in place of the layer
    // nested in it.
    const std::vector<NodeId> operands = {g.first, g.second, g.same, g.frame};
    // The search climbs from the nested layer through the frame to the group.
    EXPECT_EQ(boolean_group_operands(g.b.doc, {g.nested}), operands);
    // Two layers of the same group are named here, yet its operands are listed once.
    EXPECT_EQ(boolean_group_operands(g.b.doc, {g.first}, g.second), operands);
    EXPECT_TRUE(boolean_group_operands(g.b.doc, {g.group}).empty());
}

}  // namespace
}  // namespace brendosta::engine::testing
