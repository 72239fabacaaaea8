/*
 * Runs the grouping, wrapping, ungrouping and converting commands against small documents and
 * checks the resulting tree. Each test builds its layers in a DocBuilder, makes direct edits
 * through `b.node` before calling `b.session()`, then sends commands to the session and reads the
 * nodes back from it. The ids handed out by the builder still name the same layers in the session.
 * Checks mostly compare three things: the order of children, the page-space boxes that must
 * survive a change of parent, and the selection or error text a command leaves.
 */
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

// Box in page space as two corners (x0, y0, x1, y1), not as a position and size. The optional is
// dereferenced unchecked, so the layer must exist and have bounds.
geom::Rect bounds(const Session& s, NodeId id) {
    return *model::node_page_bounds(doc_of(s), id);
}

// The ids arrive as c, b, yet the group holds b, c: tree order counts, not the order asked for.
// The group takes the slot of c, the higher of the two, and so lands between a and d. Its box is
// the union of 20,30 to 30,40 and 50,5 to 70,15, which is 20,5 to 70,40, and neither layer moves
// on the page.
TEST(Group, TakesTheSlotOfTheTopmostAndFitsItsLayers) {
    DocBuilder b;
    NodeId a = b.rect("a", 0, 0);
    NodeId bb = b.rect("b", 20, 30, 10, 10);
    NodeId c = b.rect("c", 50, 5, 20, 10);
    NodeId d = b.rect("d", 0, 0);
    Session s = b.session();
    const Json answer = run(s, "object.group", Json{{"ids", ids({c, bb})}});
    const NodeId g = answer["id"].get<NodeId>();
    EXPECT_EQ(children(s, b.page), (std::vector<NodeId>{a, g, d}));
    EXPECT_EQ(children(s, g), (std::vector<NodeId>{bb, c}));
    EXPECT_EQ(node(s, g)->name, "Group 1");
    EXPECT_EQ(bounds(s, g), (geom::Rect{20, 5, 70, 40}));
    EXPECT_EQ(bounds(s, bb), (geom::Rect{20, 30, 30, 40}));
    EXPECT_EQ(bounds(s, c), (geom::Rect{50, 5, 70, 15}));
    EXPECT_EQ(s.tabs[0].selection, (std::vector<NodeId>{g}));
    EXPECT_EQ(node(s, g)->blend, model::BlendMode::passThrough);
    EXPECT_TRUE(node(s, g)->fills.empty());
}

// Only names that are exactly the word and a number count: "Group 7b" and "Group 12x" are passed
// over, so the highest is 7 and the new name is "Group 8". The child is listed together with its
// frame, so it travels inside the frame and is not pulled out beside it.
TEST(Group, NamesAfterTheHighestNumberAndDropsDescendants) {
    DocBuilder b;
    b.rect("Group 1", 0, 0);
    b.rect("Group 7", 0, 0);
    b.rect("Group 7b", 0, 0);
    b.rect("Group 12x", 0, 0);
    NodeId f = b.frame("F", 0, 0, 50, 50);
    NodeId child = b.rect("child", 5, 5, 10, 10, f);
    Session s = b.session();
    const NodeId g = run(s, "object.group", Json{{"ids", ids({child, f})}})["id"].get<NodeId>();
    EXPECT_EQ(node(s, g)->name, "Group 8");
    EXPECT_EQ(children(s, g), (std::vector<NodeId>{f}));
    EXPECT_EQ(children(s, f), (std::vector<NodeId>{child}));
    // An empty `name` is still a given name and is kept, where a missing one gets the numbered
    // default.
    const NodeId named = run(s, "object.group", Json{{"ids", ids({g})}, {"name", ""}})["id"].get<NodeId>();
    EXPECT_EQ(node(s, named)->name, "");
}

// The margin is added on both sides of each axis: the origin goes from 10,20 to -30,-20 and the
// size from 100 × 50 to 180 × 130. The wrapped layer's page box stays 10,20 to 110,70, so its own
// transform has to absorb the shift of the section's origin.
TEST(WrapInSection, GrowsByFortyOnEverySide) {
    DocBuilder b;
    NodeId r = b.rect("r", 10, 20, 100, 50);
    Session s = b.session();
    const NodeId sec = run(s, "object.wrapInSection", Json{{"ids", ids({r})}})["id"].get<NodeId>();
    auto n = node(s, sec);
    EXPECT_TRUE(model::is_kind<model::Section>(n->kind));
    EXPECT_EQ(n->name, "Section 1");
    EXPECT_EQ(n->transform, (geom::Affine{1, 0, 0, 1, -30, -20}));
    EXPECT_EQ(n->width, 180);
    EXPECT_EQ(n->height, 130);
    EXPECT_EQ(bounds(s, r), (geom::Rect{10, 20, 110, 70}));
    EXPECT_FALSE(n->clip);
    ASSERT_EQ(n->strokes.size(), 1u);
    EXPECT_EQ(model::paint_solid_color(n->fills[0])->r, 1.0f);
}

// One layer that can't be wrapped refuses the whole request, as the section does here beside a
// plain rectangle. An empty `ids` gets a different kind of error from the others: the command is
// reported as unavailable, not its parameters as invalid.
TEST(Wrap, Refusals) {
    DocBuilder b;
    NodeId f = b.frame("F", 0, 0, 100, 100);
    NodeId inner = b.rect("inner", 5, 5, 10, 10, f);
    NodeId sec = b.add(model::Section{}, "S", 200, 0, 50, 50);
    Session s = b.session();
    expect_error(s, "object.group", Json{{"ids", ids({inner, sec})}},
                 "invalid parameters for `object.group`: sections can't go in groups or frames");
    expect_error(
        s, "object.wrapInSection", Json{{"ids", ids({inner})}},
        "invalid parameters for `object.wrapInSection`: only layers on the page or in a section can be "
        "wrapped in a section");
    expect_error(s, "object.group", Json{{"ids", ids({b.page})}},
                 "invalid parameters for `object.group`: can't group a page");
    expect_error(s, "object.group", Json{{"ids", Json::array()}},
                 "command `object.group` is not available right now: nothing is selected (pass `ids`)");
}

// The new frame is fitted in the parent's own space, so it gets a plain translation of 10,20 and
// no counter-rotation. The quarter turn maps x,y to 100 - y, 100 + x: the layer spans 10..40 by
// 20..60 inside P, which lands at 40..80 by 110..140 on the page, the same place as before
// wrapping.
TEST(FrameSelection, InsideARotatedFrameIsUnrotatedInItsSpace) {
    DocBuilder b;
    NodeId p = b.frame("P", 100, 100, 200, 200);
    b.node(p).transform = geom::Affine{0, 1, -1, 0, 100, 100};  // a quarter turn
    NodeId r = b.rect("r", 10, 20, 30, 40, p);
    Session s = b.session();
    const NodeId f = run(s, "object.frameSelection", Json{{"ids", ids({r})}})["id"].get<NodeId>();
    auto n = node(s, f);
    EXPECT_EQ(n->parent, p);
    EXPECT_EQ(n->transform, (geom::Affine{1, 0, 0, 1, 10, 20}));
    EXPECT_EQ(n->width, 30);
    EXPECT_EQ(n->height, 40);
    EXPECT_TRUE(n->clip);
    EXPECT_EQ(bounds(s, r), (geom::Rect{40, 110, 80, 140}));
}

// The group's opacity is folded into each child, 1 × 0.5 and 0.8 × 0.5, and its offset of 5,5 too,
// so c2 goes from 30,30 to 35,35 on the page. The children replace the group in its slot between a
// and z. The rectangle in `ids` is skipped without an error, and c2 loses its boolean operation on
// leaving the group.
TEST(Ungroup, MultipliesOpacityAndTakesTheSlot) {
    DocBuilder b;
    NodeId a = b.rect("a", 0, 0);
    NodeId g = b.add(model::Group{}, "G", 0, 0, 100, 100);
    NodeId c1 = b.rect("c1", 0, 0, 10, 10, g);
    NodeId c2 = b.rect("c2", 30, 30, 10, 10, g);
    NodeId z = b.rect("z", 0, 0);
    b.node(g).opacity = 0.5f;
    b.node(g).transform = geom::Affine{1, 0, 0, 1, 5, 5};
    b.node(c2).opacity = 0.8f;
    b.node(c2).bool_op = model::BoolOp::subtract;
    Session s = b.session();
    EXPECT_EQ(run(s, "object.ungroup", Json{{"ids", ids({g, a})}}), (Json{{"ids", ids({c1, c2})}}));
    EXPECT_EQ(children(s, b.page), (std::vector<NodeId>{a, c1, c2, z}));
    EXPECT_FALSE(model::contains_node(doc_of(s), g));
    EXPECT_EQ(node(s, c1)->opacity, 0.5f);
    EXPECT_EQ(node(s, c2)->opacity, 0.8f * 0.5f);
    EXPECT_FALSE(node(s, c2)->bool_op);
    EXPECT_EQ(bounds(s, c2), (geom::Rect{35, 35, 45, 45}));
    EXPECT_EQ(s.tabs[0].selection, (std::vector<NodeId>{c1, c2}));
    // A rectangle is skipped: nothing changes and the selection empties.
    EXPECT_EQ(run(s, "object.removeFrame", Json{{"ids", ids({a})}}), (Json{{"ids", Json::array()}}));
    EXPECT_TRUE(s.tabs[0].selection.empty());
}

// A group has no size of its own here: after conversion the 300 × 300 frame shrinks to its child's
// box, 20,30 to 60,80, while the child stays put on the page. Layout, fills and corner radii go,
// and so does the `paddingTop` binding, but `opacity` still applies to a group and its binding
// stays.
TEST(Convert, ToGroupDropsWhatOnlyAFrameHas) {
    DocBuilder b;
    NodeId f = b.frame("F", 0, 0, 300, 300);
    NodeId c = b.rect("c", 20, 30, 40, 50, f);
    b.node(f).layout = model::AutoLayout{};
    b.node(f).corners.radii = {4, 4, 4, 4};
    *b.node(f).bound = {{"opacity", "v1"}, {"paddingTop", "v2"}};
    b.node(c).child_layout->absolute = true;
    NodeId empty = b.frame("Frame 2", 0, 0, 10, 10);
    NodeId grp = b.add(model::Group{}, "G", 0, 0, 10, 10);
    b.rect("g child", 0, 0, 10, 10, grp);
    Session s = b.session();
    expect_error(
        s, "object.convertToGroup", Json{{"ids", ids({f, empty})}},
        "invalid parameters for `object.convertToGroup`: \"Frame 2\" is empty: a group needs layers");
    // The frame appearing in this answer also shows that the refused call above had not converted
    // it already, because something that is a group, like `grp`, is left out.
    EXPECT_EQ(run(s, "object.convertToGroup", Json{{"ids", ids({f, grp})}}), (Json{{"ids", ids({f})}}));
    auto n = node(s, f);
    EXPECT_TRUE(model::is_kind<model::Group>(n->kind));
    EXPECT_FALSE(n->layout);
    EXPECT_TRUE(n->fills.empty());
    EXPECT_EQ(n->corners, model::Corners{});
    EXPECT_EQ(*n->bound, (std::map<std::string, std::string>{{"opacity", "v1"}}));
    EXPECT_FALSE(node(s, c)->child_layout->absolute);
    EXPECT_EQ(bounds(s, f), (geom::Rect{20, 30, 60, 80}));
    EXPECT_EQ(bounds(s, c), (geom::Rect{20, 30, 60, 80}));
}

// Each refusal quotes the layer's name, so the user can tell which of several selected layers is
// the obstacle. The tests cover a section that holds a section, a kind that is neither frame nor
// group, and a frame whose parent is a group.
TEST(Convert, RefusalsNameTheLayer) {
    DocBuilder b;
    NodeId outer = b.add(model::Section{}, "Outer", 0, 0, 500, 500);
    b.add(model::Section{}, "Inner", 10, 10, 50, 50, outer);
    NodeId set = b.add(model::ComponentSet{}, "Set", 0, 0, 10, 10);
    NodeId g = b.add(model::Group{}, "G", 0, 0, 10, 10);
    NodeId nested = b.frame("Nested", 0, 0, 10, 10, g);
    NodeId top = b.frame("Top", 600, 0, 10, 10);
    Session s = b.session();
    expect_error(
        s, "object.convertToFrame", Json{{"ids", ids({outer})}},
        "invalid parameters for `object.convertToFrame`: \"Outer\" holds sections, which can't go inside "
        "a frame: convert those first");
    expect_error(s, "object.convertToFrame", Json{{"ids", ids({set})}},
                 "invalid parameters for `object.convertToFrame`: \"Set\" is neither a frame nor a group");
    expect_error(
        s, "object.convertToSection", Json{{"ids", ids({nested})}},
        "invalid parameters for `object.convertToSection`: \"Nested\" is inside a frame or group: only "
        "frames on the page or in a section become sections");
    // "Outer" is a section already, so it is dropped from the answer and does not cause an error.
    EXPECT_EQ(run(s, "object.convertToSection", Json{{"ids", ids({top, outer})}}),
              (Json{{"ids", ids({top})}}));
    EXPECT_TRUE(model::is_kind<model::Section>(node(s, top)->kind));
    EXPECT_EQ(node(s, top)->fills.size(), 1u);
    // A frame made from a group does not clip, unlike one made by `object.frameSelection`, so
    // layers that reach past its edge stay visible.
    EXPECT_EQ(run(s, "object.convertToFrame", Json{{"ids", ids({g})}}), (Json{{"ids", ids({g})}}));
    EXPECT_TRUE(model::is_kind<model::Frame>(node(s, g)->kind));
    EXPECT_FALSE(node(s, g)->clip);
}

}  // namespace
}  // namespace brendosta::engine::testing
