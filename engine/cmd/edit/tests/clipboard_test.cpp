/*
 * Runs the copy, cut and paste commands on small documents and checks parents, page positions,
 * child order and error texts. Every test builds its own document and session. The clipboard
 * belongs to the session, so pastes within a test depend on the copy before them, and the
 * selection and view left by one step can decide where the next paste lands.
 */
#include <gtest/gtest.h>

#include "engine/cmd/edit/clipboard.h"
#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

TEST(EditCopy, TopmostItemsAndPages) {
    DocBuilder b;
    NodeId frame = b.frame("F", 0, 0, 100, 100);
    NodeId child = b.rect("R", 10, 10, 10, 10, frame);
    Session s = b.session();
    // The child travels inside its frame, so two ids make one copied item, which holds both nodes.
    EXPECT_EQ(run(s, "edit.copy", Json{{"ids", ids({frame, child})}}), (Json{{"copied", 1}}));
    ASSERT_EQ(s.clipboard.items.size(), 1u);
    EXPECT_EQ(s.clipboard.items[0].nodes.size(), 2u);

    NodeId page = s.tabs[0].page;
    expect_error(s, "edit.copy", Json{{"ids", ids({page})}},
                 "command `edit.copy` is not available right now: pages can't be copied; use page.duplicate");
    EXPECT_EQ(s.clipboard.items.size(), 1u);  // a failed copy keeps the clipboard
    expect_error(s, "edit.cut", Json{{"ids", ids({page})}},
                 "command `edit.cut` is not available right now: pages can't be copied; use page.duplicate");
    // A page is refused only when nothing else is given; next to a layer it is passed over, and
    // the count covers the layer alone.
    EXPECT_EQ(run(s, "edit.copy", Json{{"ids", ids({page, child})}}), (Json{{"copied", 1}}));
}

TEST(EditCut, CopiesAndDeletes) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    // Cut passes over the page in the same way, and the answer lists only the layer that was
    // deleted.
    EXPECT_EQ(run(s, "edit.cut", Json{{"ids", ids({s.tabs[0].page, r})}}), (Json{{"deleted", ids({r})}}));
    EXPECT_FALSE(node(s, r));
    EXPECT_EQ(s.clipboard.items.size(), 1u);
    // Pasted back in place, with a new id, as often as wanted.
    NodeId again = run(s, "edit.paste", Json{{"x", 0}, {"y", 0}})["ids"][0];
    EXPECT_NE(again, r);
    EXPECT_EQ(page_x(s, again), 0);
    run(s, "edit.paste");
    // The original is gone, so these two are the pasted copies: pasting does not use up the
    // clipboard.
    EXPECT_EQ(children(s, s.tabs[0].page).size(), 2u);
}

TEST(EditPaste, PlacesInViewInFrameOrAtPoint) {
    DocBuilder b;
    NodeId r = b.rect("R", 100, 100, 20, 20);
    NodeId box = b.frame("Box", 1000, 1000, 400, 400);
    NodeId small = b.frame("Small", 2000, 0, 10, 10);
    Session s = b.session();
    // Where a paste lands depends on the view, so the test starts from a default view centred on
    // the copied layer.
    s.tabs[0].view = ViewState{};
    s.tabs[0].view.center_x = 100;
    s.tabs[0].view.center_y = 100;
    run(s, "edit.copy", Json{{"ids", ids({r})}});

    // In view: in place.
    set_selection(s, {});
    NodeId in_place = run(s, "edit.paste")["ids"][0];
    EXPECT_EQ(page_x(s, in_place), 100);
    // Scrolled away: centred in the view.
    s.tabs[0].view.center_x = 5000;
    set_selection(s, {});
    NodeId centred = run(s, "edit.paste")["ids"][0];
    // The layer is 20 wide, so centring it on 5000 puts its left edge at 5000 - 10 = 4990.
    EXPECT_EQ(page_x(s, centred), 4990);
    // A selected frame too small for the copies: centred in it.
    set_selection(s, {small});
    NodeId in_small = run(s, "edit.paste")["ids"][0];
    EXPECT_EQ(node(s, in_small)->parent, small);
    // The frame's centre is at 2000 + 5, and half the copy's width is 10, which gives 1995.
    EXPECT_EQ(page_x(s, in_small), 1995);
    // A point wins; `x` alone is ignored, and so is a parent of -1.
    NodeId at = run(s, "edit.paste", Json{{"x", 0}, {"y", 0}, {"parent", box}})["ids"][0];
    EXPECT_EQ(node(s, at)->parent, box);
    // The point is in page coordinates even with a parent: the copy belongs to the box, whose left
    // edge is at 1000, and still sits at page x 0.
    EXPECT_EQ(page_x(s, at), 0);
    set_selection(s, {});
    s.tabs[0].view.center_x = 100;
    NodeId x_only = run(s, "edit.paste", Json{{"x", 0}, {"parent", -1}})["ids"][0];
    // The view is back over the source, so the copy lands in place at 100 and not at the given x
    // of 0.
    EXPECT_EQ(page_x(s, x_only), 100);
    EXPECT_EQ(node(s, x_only)->parent, s.tabs[0].page);
}

TEST(EditPaste, EmptyClipboard) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    // All three commands are expected to name `edit.paste` in the error, whichever of them was
    // run.
    for (auto [id, p] : {std::pair<const char*, Json>{"edit.paste", Json::object()},
                         {"edit.pasteOver", Json::object()},
                         {"edit.pasteReplace", Json{{"ids", ids({r})}}}})
        expect_error(s, id, p, "command `edit.paste` is not available right now: the clipboard is empty");
}

TEST(EditPasteOver, MovesToTheFirstSelectedLayer) {
    DocBuilder b;
    NodeId r = b.rect("R", 100, 100);
    NodeId frame = b.frame("F", 0, 0, 1000, 1000);
    NodeId target = b.rect("T", 400, 300, 10, 10, frame);
    Session s = b.session();
    run(s, "edit.copy", Json{{"ids", ids({r})}});
    set_selection(s, {target});
    Json out = run(s, "edit.pasteOver");
    NodeId pasted = out["ids"][0];
    // The copy joins the target's parent at the target's page position, and the target itself is
    // not removed.
    EXPECT_EQ(node(s, pasted)->parent, frame);
    EXPECT_EQ(page_x(s, pasted), 400);
    EXPECT_EQ(page_y(s, pasted), 300);
    EXPECT_EQ(s.tabs[0].selection, std::vector<NodeId>{pasted});
}

TEST(EditPasteReplace, TakesEachTargetsPlace) {
    DocBuilder b;
    NodeId a = b.rect("A", 0, 0);
    NodeId bb = b.rect("B", 50, 0);
    NodeId c = b.rect("C", 100, 0);
    NodeId src = b.rect("Src", 500, 500);
    Session s = b.session();
    run(s, "edit.copy", Json{{"ids", ids({src})}});
    Json out = run(s, "edit.pasteReplace", Json{{"ids", ids({a, c})}});
    ASSERT_EQ(out["ids"].size(), 2u);
    NodeId first = out["ids"][0];
    NodeId second = out["ids"][1];
    // Each copy takes the child index of the layer it replaces, so B keeps its place between them
    // and the source stays last.
    EXPECT_EQ(children(s, s.tabs[0].page), (std::vector<NodeId>{first, bb, second, src}));
    EXPECT_EQ(page_x(s, first), 0);
    EXPECT_EQ(page_x(s, second), 100);
    // One page among the targets is enough for an error, even though B alone could be replaced.
    expect_error(s, "edit.pasteReplace", Json{{"ids", ids({bb, s.tabs[0].page})}},
                 "invalid parameters for `edit.pasteReplace`: can't replace a page");
}

// The budget is inclusive: a sum equal to the limit passes and one layer more fails. Calling the
// check directly avoids building millions of layers.
TEST(EditPasteReplace, StopsAtTheLayerBudget) {
    EXPECT_TRUE(paste_budget_check(0, kMaxPastedLayers));
    EXPECT_TRUE(paste_budget_check(kMaxPastedLayers - 10, 10));
    auto over = paste_budget_check(kMaxPastedLayers - 10, 11);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().text(),
              "pasting to replace stops at 5000000 layers: replace fewer layers at a time or copy fewer");
}

TEST(EditPaste, InstancesFromAnotherDocumentAreDetached) {
    DocBuilder b;
    NodeId main = b.add(model::Component{}, "Main", 0, 0, 50, 50);
    NodeId instance = b.add(model::Instance{main, {}}, "Inst", 100, 0, 50, 50);
    Session s = b.session();
    run(s, "edit.copy", Json{{"ids", ids({instance})}});
    // A second document whose layer happens to carry the main component's id.
    DocBuilder other;
    // Ids can repeat between documents, so finding the component's id here must not be taken as
    // finding the component.
    other.rect("Unrelated", 0, 0);
    s.tabs.push_back(new_tab_from_document(other.doc));
    s.tabs.back().page = other.page;
    s.active = 1;
    Json out = run(s, "edit.paste", Json{{"x", 0}, {"y", 0}});
    NodeId pasted = out["ids"][0];
    // Detached means the copy arrives as a plain frame, and the answer carries a warning that
    // counts such layers.
    EXPECT_TRUE(model::is_kind<model::Frame>(node(s, pasted)->kind));
    EXPECT_EQ(out["warnings"], Json::array({"1 pasted instance was detached: its main component is in the "
                                            "document it was copied from"}));
    // Within the source document the instance stays an instance.
    s.active = 0;
    // The same clipboard is pasted again, so the difference comes from the active document alone;
    // without a detached copy the "warnings" key is absent altogether.
    Json same = run(s, "edit.paste", Json{{"x", 0}, {"y", 0}});
    EXPECT_TRUE(model::is_kind<model::Instance>(node(s, same["ids"][0])->kind));
    EXPECT_FALSE(same.contains("warnings"));
}

}  // namespace
}  // namespace brendosta::engine::testing
