// Copies of main components, and pastes of what was just copied: duplicating or pasting a main makes an
// instance of it, a variant duplicated in its set a variant of its own, and a paste with the copied layer
// (or an earlier paste of it) selected lands beside that layer rather than inside it.

#include <gtest/gtest.h>

#include "engine/cmd/component/tests/component_fixture.h"

namespace brendosta::engine::testing {
namespace {

bool is_instance_of(const Session& s, NodeId id, NodeId main) {
    auto n = node(s, id);
    const auto* inst = n ? std::get_if<model::Instance>(&n->kind) : nullptr;
    return inst && inst->component == main;
}

template <class K>
bool is(const Session& s, NodeId id) {
    auto n = node(s, id);
    return n && model::is_kind<K>(n->kind);
}

struct Card {
    Session s;
    NodeId main = 0;
    NodeId label = 0;
};

// A main component "Card" 200 × 100 at the page origin holding the text "Label".
Card card_document() {
    DocBuilder b;
    NodeId frame = b.frame("Card", 0, 0, 200, 100);
    NodeId label = b.text("Label", "Buy", frame);
    Card c{b.session(), 0, label};
    c.main = make_component(c.s, frame);
    return c;
}

TEST(EditDuplicate, MainComponentsComeBackAsInstancesOfThemselves) {
    Card c = card_document();
    c.s.prefs.rename_duplicates = true;
    NodeId copy = run(c.s, "edit.duplicate", Json{{"ids", ids({c.main})}})["ids"][0];
    ASSERT_TRUE(is_instance_of(c.s, copy, c.main));
    EXPECT_EQ(node(c.s, copy)->parent, c.s.tabs[0].page);
    EXPECT_EQ(page_x(c.s, copy), 300);  // beside it, as a top-level frame's duplicate
    EXPECT_EQ(page_y(c.s, copy), 0);
    EXPECT_EQ(name_of(c.s, copy), "Card");  // an instance is not renumbered
    EXPECT_NE(copy_in(c.s, copy, c.label), 0u) << "the instance shows the main's layers";
    EXPECT_EQ(children(c.s, c.s.tabs[0].page), (std::vector<NodeId>{c.main, copy}));

    // Once more with the instance selected: an instance of the same main, a step further.
    NodeId next = run(c.s, "edit.duplicate")["ids"][0];
    EXPECT_TRUE(is_instance_of(c.s, next, c.main));
    EXPECT_EQ(page_x(c.s, next), 600);
}

TEST(EditDuplicate, AVariantBecomesANewVariantOfItsSet) {
    DocBuilder b;
    NodeId small = b.frame("Size=S", 0, 0, 100, 40);
    NodeId medium = b.frame("Size=M", 0, 60, 100, 40);
    Session s = b.session();
    make_component(s, small);
    make_component(s, medium);
    NodeId set = id_of(run(s, "component.combineVariants", Json{{"ids", ids({small, medium})}}));
    const double set_height = node(s, set)->height;

    NodeId copy = run(s, "edit.duplicate", Json{{"ids", ids({medium})}})["ids"][0];
    ASSERT_TRUE(is<model::Component>(s, copy));
    EXPECT_EQ(node(s, copy)->parent, set);
    EXPECT_EQ(name_of(s, copy), "Size=Variant3");
    // Below the lowest variant, 20 apart, and the set grown around it.
    EXPECT_EQ(page_y(s, copy), page_y(s, medium) + 40 + 20);
    EXPECT_GT(node(s, set)->height, set_height);
    EXPECT_EQ(run(s, "edit.duplicate", Json{{"ids", ids({copy})}})["ids"].size(), 1u);
    EXPECT_EQ(name_of(s, s.tabs[0].selection.front()), "Size=Variant4");

    // Copied and pasted with itself selected: a variant again, never an instance inside the set.
    run(s, "edit.copy", Json{{"ids", ids({small})}});
    set_selection(s, {small});
    NodeId pasted = run(s, "edit.paste")["ids"][0];
    EXPECT_TRUE(is<model::Component>(s, pasted));
    EXPECT_EQ(node(s, pasted)->parent, set);
    EXPECT_EQ(name_of(s, pasted), "Size=Variant5");
}

TEST(EditPaste, ACopiedMainComponentPastesAsAnInstanceWithinItsDocument) {
    Card c = card_document();
    run(c.s, "edit.copy", Json{{"ids", ids({c.main})}});
    // The component itself selected: on the page beside it, never inside it; again beside the paste.
    set_selection(c.s, {c.main});
    NodeId first = run(c.s, "edit.paste")["ids"][0];
    ASSERT_TRUE(is_instance_of(c.s, first, c.main));
    EXPECT_EQ(node(c.s, first)->parent, c.s.tabs[0].page);
    EXPECT_EQ(page_x(c.s, first), 300);
    NodeId second = run(c.s, "edit.paste")["ids"][0];
    EXPECT_TRUE(is_instance_of(c.s, second, c.main));
    EXPECT_EQ(page_x(c.s, second), 600);
    // Nothing selected and in view: an instance where the component is.
    set_selection(c.s, {});
    NodeId in_place = run(c.s, "edit.paste")["ids"][0];
    EXPECT_TRUE(is_instance_of(c.s, in_place, c.main));
    EXPECT_EQ(page_x(c.s, in_place), 0);

    // Into another document: a copy of the component.
    c.s.tabs.push_back(new_tab_from_document(model::new_document("Other")));
    c.s.active = 1;
    c.s.tabs[1].page = c.s.tabs[1].document->pages.front();
    NodeId there = run(c.s, "edit.paste")["ids"][0];
    EXPECT_TRUE(is<model::Component>(c.s, there));

    // A cut main comes back as a main.
    c.s.active = 0;
    run(c.s, "edit.cut", Json{{"ids", ids({c.main})}});
    NodeId back = run(c.s, "edit.paste")["ids"][0];
    EXPECT_TRUE(is<model::Component>(c.s, back));
}

TEST(EditPaste, WithTheCopiedLayerSelectedGoesBesideIt) {
    DocBuilder b;
    NodeId frame = b.frame("Frame", 0, 0, 200, 100);
    b.rect("Inside", 10, 10, 10, 10, frame);
    NodeId row = b.frame("Row", 0, 400, 300, 100);
    NodeId first = b.frame("Card 1", 0, 0, 80, 80, row);
    NodeId second = b.frame("Card 2", 100, 0, 80, 80, row);
    NodeId third = b.frame("Card 3", 200, 0, 80, 80, row);
    Session s = b.session();
    run(s, "layout.add", Json{{"ids", ids({row})}, {"direction", "horizontal"}});
    const NodeId page = s.tabs[0].page;

    // Copy, then paste three times: three frames side by side, each on the page.
    run(s, "edit.copy", Json{{"ids", ids({frame})}});
    set_selection(s, {frame});
    for (double x : {300.0, 600.0, 900.0}) {
        NodeId pasted = run(s, "edit.paste")["ids"][0];
        EXPECT_EQ(node(s, pasted)->parent, page) << x;
        EXPECT_EQ(page_x(s, pasted), x);
        EXPECT_EQ(page_y(s, pasted), 0);
    }
    EXPECT_EQ(children(s, frame).size(), 1u);

    // An auto layout row pasted with itself selected: beside the row, which keeps its three cards.
    set_selection(s, {row});
    run(s, "edit.copy");
    NodeId row_copy = run(s, "edit.paste")["ids"][0];
    EXPECT_EQ(node(s, row_copy)->parent, page);
    EXPECT_EQ(page_x(s, row_copy), page_x(s, row) + node(s, row)->width + 100);
    EXPECT_EQ(children(s, row).size(), 3u);

    // A card pasted with itself selected: into its row, just after it.
    set_selection(s, {first});
    run(s, "edit.copy");
    NodeId card = run(s, "edit.paste")["ids"][0];
    EXPECT_EQ(children(s, row), (std::vector<NodeId>{first, card, second, third}));

    // Another frame selected still takes the paste, and a given parent wins.
    set_selection(s, {frame});
    EXPECT_EQ(node(s, run(s, "edit.paste")["ids"][0])->parent, frame);
    set_selection(s, {first});
    EXPECT_EQ(node(s, run(s, "edit.paste", Json{{"parent", second}})["ids"][0])->parent, second);
}

}  // namespace
}  // namespace brendosta::engine::testing
