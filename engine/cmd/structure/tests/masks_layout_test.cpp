/*
 * Checks the commands that refit frames, make masks, move layers between pages, mark a thumbnail,
 * edit auto layout and grid tracks, hide section contents and step through dev-ready frames. The
 * tests share a pattern: build and tweak a document, open a session on it, run a command, then
 * compare the JSON answer with the stored nodes and the tab's selection. Many tests mix suitable
 * and unsuitable layers in one `ids` list, since the answer names only the layers the command
 * acted on. Several run commands in sequence on one session, where a later expectation depends on
 * the state the earlier command left.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

// Only visible children set the new box, so f moves to 20,30 and takes c's size of 100 × 50. Every
// child is then shifted back by the same 20,30 to stay put on the page, the hidden one included:
// 400,400 becomes 380,370. The group is not a frame and is missing from the answer.
TEST(ResizeToFit, MovesTheFrameToItsVisibleContents) {
    DocBuilder b;
    NodeId f = b.frame("F", 0, 0, 500, 500);
    NodeId c = b.rect("c", 20, 30, 100, 50, f);
    NodeId hidden = b.rect("h", 400, 400, 10, 10, f);
    b.node(hidden).visible = false;
    NodeId zero = b.frame("Z", 0, 0, 50, 50);
    b.rect("z", 5, 5, 0, 0, zero);
    NodeId g = b.add(model::Group{}, "G", 0, 0, 10, 10);
    b.rect("gc", 0, 0, 10, 10, g);
    Session s = b.session();
    EXPECT_EQ(run(s, "object.resizeToFit", Json{{"ids", ids({f, g, zero})}}),
              (Json{{"ids", ids({f, zero})}}));
    auto n = node(s, f);
    EXPECT_EQ(n->transform, (geom::Affine{1, 0, 0, 1, 20, 30}));
    EXPECT_EQ(n->width, 100);
    EXPECT_EQ(n->height, 50);
    EXPECT_EQ(node(s, c)->transform, (geom::Affine{}));
    EXPECT_EQ(node(s, hidden)->transform, (geom::Affine{1, 0, 0, 1, 380, 370}));
    // Contents of zero size don't give the frame a zero size: each side stops at 0.01.
    EXPECT_EQ(node(s, zero)->width, 0.01);
    EXPECT_EQ(node(s, zero)->height, 0.01);
}

// With one layer the command is a toggle, so the second run clears the flag that the first one
// set. With several it builds a "Mask group" in tree order and marks only the lowest layer, r,
// although `ids` lists e first.
TEST(Mask, OneLayerFlipsSeveralAreGrouped) {
    DocBuilder b;
    NodeId r = b.rect("r", 0, 0, 10, 10);
    NodeId e = b.add(model::Ellipse{0, 6.283185307179586, 0}, "e", 5, 5, 10, 10);
    Session s = b.session();
    run(s, "object.mask", Json{{"ids", ids({r})}});
    EXPECT_TRUE(node(s, r)->is_mask);
    run(s, "object.mask", Json{{"ids", ids({r})}});
    EXPECT_FALSE(node(s, r)->is_mask);
    const NodeId g = run(s, "object.mask", Json{{"ids", ids({e, r})}})["id"].get<NodeId>();
    EXPECT_EQ(node(s, g)->name, "Mask group");
    EXPECT_EQ(children(s, g), (std::vector<NodeId>{r, e}));
    EXPECT_TRUE(node(s, r)->is_mask);
    EXPECT_FALSE(node(s, e)->is_mask);
    EXPECT_EQ(s.tabs[0].selection, (std::vector<NodeId>{g}));
}

// Leaving the frame at 100,50 turns the layer's local 20,30 into 120,80 on the new page, so it
// keeps its page position. A page named with dashes acts as a divider and is refused as a target,
// and so is an id that belongs to a frame. After the move the tab has nothing selected, since the
// layer is on another page.
TEST(MoveToPage, KeepsPagePositionsAndRefusesDividers) {
    DocBuilder b;
    NodeId f = b.frame("F", 100, 50, 100, 100);
    NodeId r = b.rect("r", 20, 30, 10, 10, f);
    NodeId other = model::add_page(b.doc, "Page 2");
    NodeId divider = model::add_page(b.doc, "-----");
    Session s = b.session();
    expect_error(s, "object.moveToPage", Json{{"ids", ids({r})}, {"page", divider}},
                 "invalid parameters for `object.moveToPage`: a divider holds no layers");
    expect_error(s, "object.moveToPage", Json{{"ids", ids({r})}, {"page", f}},
                 fmt::format("invalid parameters for `object.moveToPage`: {} is not a page", f));
    run(s, "object.moveToPage", Json{{"ids", ids({r})}, {"page", other}});
    EXPECT_EQ(node(s, r)->parent, other);
    EXPECT_EQ(node(s, r)->transform, (geom::Affine{1, 0, 0, 1, 120, 80}));
    EXPECT_TRUE(s.tabs[0].selection.empty());
}

// Marking the second frame takes the key off the first one entirely, not merely setting it to
// another value, so its plugin data ends up empty.
TEST(Thumbnail, OnlyOneLayerCarriesTheMark) {
    DocBuilder b;
    NodeId a = b.frame("A", 0, 0, 10, 10);
    NodeId c = b.frame("B", 0, 0, 10, 10);
    Session s = b.session();
    run(s, "object.setThumbnail", Json{{"id", a}});
    run(s, "object.setThumbnail", Json{{"id", c}});
    EXPECT_TRUE(node(s, a)->plugin_data->empty());
    EXPECT_EQ(node(s, c)->plugin_data->at("brendosta.thumbnail"), "true");
    expect_error(s, "object.setThumbnail", Json::object(),
                 "invalid parameters for `object.setThumbnail`: select a frame");
}

// The children are created out of order and end up sorted by x as c1, c2, c3, since auto layout
// places them in child order. Their spans 10..50, 70..110 and 150..190 leave gaps of 20 and 40,
// which gives 30. Padding runs top, right, bottom, left and is the space left around the contents:
// 30 above, 300 - 190 = 110, 100 - 70 = 30 and 10.
TEST(LayoutAdd, InfersDirectionGapAndPadding) {
    DocBuilder b;
    NodeId f = b.frame("F", 0, 0, 300, 100);
    NodeId c3 = b.rect("c3", 150, 30, 40, 40, f);
    NodeId c1 = b.rect("c1", 10, 30, 40, 40, f);
    NodeId c2 = b.rect("c2", 70, 30, 40, 40, f);
    Session s = b.session();
    EXPECT_EQ(run(s, "layout.add", Json{{"ids", ids({f})}}), (Json{{"ids", ids({f})}}));
    auto n = node(s, f);
    ASSERT_TRUE(n->layout);
    EXPECT_EQ(n->layout->mode, model::LayoutMode::horizontal);
    EXPECT_EQ(n->layout->gap, 30);
    EXPECT_EQ(n->layout->padding, (std::array<double, 4>{30, 110, 30, 10}));
    EXPECT_EQ(n->children, (std::vector<NodeId>{c1, c2, c3}));
    EXPECT_EQ(n->child_layout->sizing_h, model::Sizing::hug);
}

// One document per row, so no case can affect the next. They cover a column, overlapping layers, a
// single layer and an empty frame.
TEST(LayoutAdd, CasesOfTheInference) {
    struct Case {
        double w, h;
        std::vector<geom::Rect> kids;  // x, y, width, height
        model::LayoutMode mode;
        double gap;
        std::array<double, 4> padding;
    };
    // In the second row the layers overlap by 10 and the gap is held at 0 instead of going
    // negative, while the right padding is 300 - 90 = 210. With fewer than two children there is
    // no gap to measure and it falls back to 10; with none, the padding falls back to 10 on every
    // side as well.
    const Case cases[] = {
        {100,
         300,
         {{30, 10, 40, 40}, {30, 70, 40, 40}, {30, 150, 40, 40}},
         model::LayoutMode::vertical,
         30,
         {10, 30, 110, 30}},
        {300, 100, {{0, 0, 50, 10}, {40, 0, 50, 10}}, model::LayoutMode::horizontal, 0, {0, 210, 90, 0}},
        {100, 100, {{10, 20, 40, 40}}, model::LayoutMode::horizontal, 10, {20, 50, 40, 10}},
        {100, 100, {}, model::LayoutMode::horizontal, 10, {10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        DocBuilder b;
        NodeId f = b.frame("F", 0, 0, c.w, c.h);
        // The corner fields of the rect carry width and height here, so x1 and y1 are passed on as
        // sizes without subtracting x0 and y0.
        for (const geom::Rect& r : c.kids)
            b.rect("k", r.x0, r.y0, r.x1, r.y1, f);
        Session s = b.session();
        run(s, "layout.add", Json{{"ids", ids({f})}});
        auto n = node(s, f);
        EXPECT_EQ(n->layout->mode, c.mode);
        EXPECT_EQ(n->layout->gap, c.gap);
        EXPECT_EQ(n->layout->padding, c.padding);
        // An empty frame keeps a fixed width, as hugging needs at least one child.
        EXPECT_EQ(n->child_layout->sizing_h, c.kids.empty() ? model::Sizing::fixed : model::Sizing::hug);
    }
}

// Layers that aren't frames get a new frame around them, and the layout goes on that one, so the
// answer and selection name an id the caller never passed. Its number follows the existing "Frame
// 3". It has no fill and does not clip, so wrapping alone leaves the page looking the same. The
// direction is matched without regard to case.
TEST(LayoutAdd, LooseLayersAreWrappedFirst) {
    DocBuilder b;
    b.frame("Frame 3", 500, 500, 10, 10);
    NodeId r = b.rect("r", 0, 0, 20, 20);
    NodeId e = b.add(model::Ellipse{0, 6.283185307179586, 0}, "e", 30, 0, 20, 20);
    Session s = b.session();
    const Json answer = run(s, "layout.add", Json{{"ids", ids({r, e})}, {"direction", "GRID"}});
    const NodeId f = answer["ids"][0].get<NodeId>();
    auto n = node(s, f);
    EXPECT_EQ(n->name, "Frame 4");
    EXPECT_TRUE(n->fills.empty());
    EXPECT_FALSE(n->clip);
    EXPECT_EQ(n->layout->mode, model::LayoutMode::grid);
    EXPECT_EQ(s.tabs[0].selection, (std::vector<NodeId>{f}));
}

// Bindings to `gap` and `paddingLeft` have nothing to drive once the layout is gone, while
// `opacity` is unrelated to it and stays. The hug sizing turns to fixed for the same reason.
TEST(LayoutRemove, DropsOnlyAutoLayoutBindings) {
    DocBuilder b;
    NodeId f = b.frame("F", 0, 0, 100, 100);
    b.node(f).layout = model::AutoLayout{};
    b.node(f).child_layout->sizing_h = model::Sizing::hug;
    *b.node(f).bound = {{"gap", "v1"}, {"paddingLeft", "v2"}, {"opacity", "v3"}};
    Session s = b.session();
    run(s, "layout.remove", Json{{"ids", ids({f})}});
    auto n = node(s, f);
    EXPECT_FALSE(n->layout);
    EXPECT_EQ(*n->bound, (std::map<std::string, std::string>{{"opacity", "v3"}}));
    EXPECT_EQ(n->child_layout->sizing_h, model::Sizing::fixed);
}

// The track list starts empty although the grid has four columns, so setting index 3 first fills 0
// to 2 with the default, a fill track of 1, and the four end up equal.
TEST(LayoutSetTrack, FillsMissingTracksAndChecksTheIndex) {
    DocBuilder b;
    NodeId f = b.frame("F", 0, 0, 400, 100);
    model::AutoLayout grid;
    grid.mode = model::LayoutMode::grid;
    grid.grid_columns = 4;
    b.node(f).layout = grid;
    NodeId r = b.rect("r", 0, 0);
    Session s = b.session();
    run(s, "layout.setTrack", Json{{"ids", ids({f})}, {"axis", "Columns"}, {"index", 3}, {"sizing", "fill"}});
    EXPECT_EQ(node(s, f)->layout->column_tracks,
              (std::vector<model::GridTrack>(4, {model::Sizing::fill, 1})));
    // "x" is accepted for columns, the index 1.9 is cut to 1 rather than rounded to 2, and the
    // value of 5000000 is capped at 1000000.
    run(s, "layout.setTrack",
        Json{{"ids", ids({f})}, {"axis", "x"}, {"index", 1.9}, {"sizing", "fixed"}, {"value", 5000000}});
    EXPECT_EQ(node(s, f)->layout->column_tracks[1], (model::GridTrack{model::Sizing::fixed, 1000000}));
    expect_error(s, "layout.setTrack",
                 Json{{"ids", ids({f})}, {"axis", "cols"}, {"index", 0}, {"sizing", "hug"}},
                 "invalid parameters for `layout.setTrack`: `axis` must be columns or rows");
    expect_error(s, "layout.setTrack",
                 Json{{"ids", ids({f})}, {"axis", "rows"}, {"index", 0}, {"sizing", "grow"}},
                 "invalid parameters for `layout.setTrack`: `sizing` must be fixed, hug or fill");
    // The upper end in the message is exclusive: with four columns index 3 was accepted above and
    // 4 is refused.
    expect_error(s, "layout.setTrack",
                 Json{{"ids", ids({f})}, {"axis", "columns"}, {"index", 4}, {"sizing", "hug"}},
                 "invalid parameters for `layout.setTrack`: `index` must be 0..4");
    // A column count past what the layout lays out does not let the track list grow past that.
    b.node(f).layout->grid_columns = 4000000000u;
    // A second session is opened to pick up the column count set on the builder after `s` was
    // made; `s` goes on with its four columns.
    Session big = b.session();
    expect_error(big, "layout.setTrack",
                 Json{{"ids", ids({f})}, {"axis", "columns"}, {"index", 3000000000.0}, {"sizing", "hug"}},
                 "invalid parameters for `layout.setTrack`: `index` must be 0..1000");
    expect_error(
        s, "layout.setTrack", Json{{"ids", ids({r})}, {"axis", "rows"}, {"index", 0}, {"sizing", "hug"}},
        fmt::format("invalid parameters for `layout.setTrack`: node {} is not a grid auto layout frame", r));
}

// Both c1 and c2 lie in the hidden section, so the selection c1, r, c2 becomes section, r: the
// section takes the place of the first and is not added twice. A `hidden` that is not a boolean
// does not fail, and the contents end up hidden; the next call has no `hidden` and flips the state
// back. The rectangle is ignored next to a section, but alone it is an error.
TEST(Sections, HidingReplacesSelectedChildrenByTheirSection) {
    DocBuilder b;
    NodeId sec = b.add(model::Section{}, "S", 0, 0, 200, 200);
    NodeId c1 = b.rect("c1", 0, 0, 10, 10, sec);
    NodeId c2 = b.rect("c2", 20, 0, 10, 10, sec);
    NodeId r = b.rect("r", 300, 0);
    Session s = b.session();
    set_selection(s, {c1, r, c2});
    EXPECT_EQ(run(s, "section.toggleContents", Json{{"ids", ids({sec, r})}, {"hidden", "maybe"}}),
              (Json{{"hidden", true}, {"ids", ids({sec})}}));
    EXPECT_TRUE(std::get<model::Section>(node(s, sec)->kind).contents_hidden);
    EXPECT_EQ(s.tabs[0].selection, (std::vector<NodeId>{sec, r}));
    EXPECT_EQ(run(s, "section.toggleContents", Json{{"ids", ids({sec})}}),
              (Json{{"hidden", false}, {"ids", ids({sec})}}));
    expect_error(s, "section.toggleContents", Json{{"ids", ids({r})}},
                 "invalid parameters for `section.toggleContents`: select a section");
}

// The reason is trimmed before it is cut to 500 characters: cutting first would leave 498 after
// the two spaces went. Only a is answered, because inner was never marked as changed. Resolving
// clears that flag, so repeating the call on a is refused.
TEST(DevStatus, ResolveAndFocus) {
    DocBuilder b;
    NodeId a = b.frame("A", 0, 0, 100, 100);
    NodeId c = b.frame("B", 200, 0, 100, 100);
    NodeId inner = b.frame("Inner", 0, 0, 10, 10, a);
    NodeId inst = b.add(model::Instance{}, "I", 400, 0, 10, 10);
    for (NodeId id : {a, c}) {
        b.node(id).dev_status = model::DevStatus::readyForDev;
        b.node(id).dev_changed = true;
    }
    Session s = b.session();
    EXPECT_EQ(
        run(s, "dev.resolveChange", Json{{"ids", ids({a, inner})}, {"reason", "  " + std::string(600, 'x')}}),
        (Json{{"ids", ids({a})}}));
    EXPECT_EQ(node(s, a)->dev_note(), std::string(500, 'x'));
    EXPECT_FALSE(node(s, a)->dev_changed);
    expect_error(
        s, "dev.resolveChange", Json{{"ids", ids({a})}},
        "invalid parameters for `dev.resolveChange`: nothing selected has changed since it was marked ready "
        "for dev");
    // With nothing focused yet, going back starts at the last ready frame, index 1 of 2, and going
    // on from there wraps round to the first. Frame a still counts although its change is
    // resolved, so the walk goes by the ready status and not by the changed flag.
    Json first = run(s, "dev.focus", Json{{"direction", "Previous"}});
    EXPECT_EQ(first["id"], c);
    EXPECT_EQ(first["index"], 1u);
    EXPECT_EQ(first["count"], 2u);
    EXPECT_EQ(first["page"], b.page);
    EXPECT_EQ(run(s, "dev.focus", Json{{"direction", "next"}})["id"], a);
    EXPECT_EQ(s.tabs[0].selection, (std::vector<NodeId>{a}));
    expect_error(
        s, "dev.focus", Json{{"id", inst}},
        "invalid parameters for `dev.focus`: focus on a frame at the top of a page or section, or a section");
    EXPECT_EQ(run(s, "dev.unfocus"), (Json{{"focused", false}}));
    EXPECT_FALSE(s.tabs[0].focus);
}

}  // namespace
}  // namespace brendosta::engine::testing
