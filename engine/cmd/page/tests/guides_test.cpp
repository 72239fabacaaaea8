// Ruler guides: owners, limits, and the tab's selected guide as removals shift it.

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine {
namespace {

using namespace testing;

// Returns a reference into the session's current document, so take it after the commands whose
// effect is tested: a later write may replace that document.
const std::vector<model::Guide>& page_guides(const Session& s, NodeId page) {
    return std::get<model::Page>(node(s, page)->kind).guides;
}

TEST(Guides, AddDefaultsToVerticalOnTheCurrentPageAndClampsTheOffset) {
    DocBuilder b;
    Session s = b.session();
    EXPECT_EQ(run(s, "guide.add", {{"offset", 120}}), (Json{{"index", 0}}));
    // 5e7 lies beyond the limit of 10,000,000, so the stored offset is the limit itself and the
    // command still succeeds.
    EXPECT_EQ(run(s, "guide.add", {{"offset", 5e7}, {"vertical", false}}), (Json{{"index", 1}}));
    // "maybe" is not a boolean, so the direction falls back to vertical, as the third guide shows.
    run(s, "guide.add", {{"offset", -5e7}, {"vertical", "maybe"}});
    const auto& g = page_guides(s, b.page);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0], (model::Guide{true, 120}));
    EXPECT_EQ(g[1], (model::Guide{false, 10'000'000}));
    EXPECT_EQ(g[2], (model::Guide{true, -10'000'000}));
    expect_error(s, "guide.add", Json::object(),
                 "invalid parameters for `guide.add`: `offset` must be a number");
}

TEST(Guides, OnlyPagesAndTopLevelFramesOwnGuides) {
    DocBuilder b;
    NodeId outer = b.frame("Outer", 0, 0, 100, 100);
    NodeId inner = b.frame("Inner", 0, 0, 10, 10, outer);
    NodeId section = b.add(model::Section{}, "S", 0, 0, 300, 300);
    // Its only ancestors are a section and the page, which makes it top level, while `inner` has a
    // frame above it.
    NodeId in_section = b.frame("In section", 0, 0, 10, 10, section);
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    run(s, "guide.add", {{"frame", outer}, {"offset", 1}});
    run(s, "guide.add", {{"frame", in_section}, {"offset", 2}});
    EXPECT_EQ(node(s, outer)->guides().size(), 1u);
    EXPECT_EQ(node(s, in_section)->guides().size(), 1u);
    // One id for each refusal: a frame nested in a frame, a layer that is not a frame, and a
    // section, which may hold owners but is not one itself.
    for (NodeId bad : {inner, r, section})
        expect_error(s, "guide.add", {{"frame", bad}, {"offset", 1}},
                     "invalid parameters for `guide.add`: guides go on a page or a top-level frame");
    // An id without a node fails earlier than the kind check, hence the different message.
    expect_error(s, "guide.add", {{"page", 777777}, {"offset", 1}},
                 "invalid parameters for `guide.add`: no such page or frame");
}

TEST(Guides, TheTenThousandAndFirstIsRefused) {
    DocBuilder b;
    // The list is filled directly to one below the limit, so a single command reaches 10,000 and
    // the next one must fail.
    std::get<model::Page>(b.node(b.page).kind).guides.assign(9999, model::Guide{true, 0});
    Session s = b.session();
    EXPECT_EQ(run(s, "guide.add", {{"offset", 3}}), (Json{{"index", 9999}}));
    expect_error(s, "guide.add", {{"offset", 4}}, "invalid parameters for `guide.add`: too many guides");
    EXPECT_EQ(page_guides(s, b.page).size(), 10000u);
}

TEST(Guides, MoveKeepsTheDirection) {
    DocBuilder b;
    // The guide starts as not vertical, the opposite of guide.add's default, so a move that reset
    // the direction would show.
    std::get<model::Page>(b.node(b.page).kind).guides = {model::Guide{false, 5}};
    Session s = b.session();
    run(s, "guide.move", {{"index", 0}, {"offset", 40}});
    EXPECT_EQ(page_guides(s, b.page)[0], (model::Guide{false, 40}));
    // The list holds one guide, so index 1 is the first one out of range.
    expect_error(s, "guide.move", {{"index", 1}, {"offset", 40}},
                 "invalid parameters for `guide.move`: no such guide");
    expect_error(s, "guide.move", {{"index", 0}},
                 "invalid parameters for `guide.move`: `offset` must be a number");
}

TEST(Guides, SelectionFollowsRemovals) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    // Each offset equals its starting index, so the guides that remain can be told apart after the
    // removals.
    std::get<model::Page>(b.node(b.page).kind).guides = {{true, 0}, {true, 1}, {true, 2}};
    Session s = b.session();
    s.tabs[0].selection = {r};
    EXPECT_EQ(run(s, "guide.select", {{"index", 2}}), (Json{{"index", 2}, {"owner", b.page}}));
    EXPECT_TRUE(s.tabs[0].selection.empty());
    // The removed guide sat below the selected one, so the stored position must drop from 2 to 1
    // and keep naming the same guide.
    run(s, "guide.remove", {{"index", 0}});
    EXPECT_EQ(s.tabs[0].guide, (std::pair{b.page, std::size_t{1}}));
    // Without an index: the selected guide, which is the one at offset 2.
    run(s, "guide.remove");
    EXPECT_EQ(page_guides(s, b.page), (std::vector<model::Guide>{{true, 1}}));
    EXPECT_FALSE(s.tabs[0].guide);
    expect_error(s, "guide.remove", Json::object(),
                 "invalid parameters for `guide.remove`: no guide is selected (pass `index`)");
}

TEST(Guides, ASelectedLayerInvalidatesTheSelectedGuide) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    std::get<model::Page>(b.node(b.page).kind).guides = {{true, 0}};
    Session s = b.session();
    run(s, "guide.select", {{"index", 0}});
    // Written straight into the tab, with no command run, so the tab's guide field still holds its
    // pair while a layer is selected.
    s.tabs[0].selection = {r};
    expect_error(s, "guide.remove", Json::object(),
                 "invalid parameters for `guide.remove`: no guide is selected (pass `index`)");
    // Without an index the command answers with an empty Json and resets the field.
    EXPECT_EQ(run(s, "guide.select"), Json());
    EXPECT_FALSE(s.tabs[0].guide);
}

TEST(Guides, ClearEmptiesTheList) {
    DocBuilder b;
    NodeId f = b.frame("F", 0, 0, 100, 100);
    // These guides belong to the frame, so the `frame` key has to be honoured; without it the
    // page's list would be cleared and this one would stay.
    b.node(f).extras->guides = {{true, 0}, {false, 3}};
    Session s = b.session();
    run(s, "guide.clear", {{"frame", f}});
    EXPECT_TRUE(node(s, f)->guides().empty());
    // A session without tabs fails while the owner is being resolved, before a list is touched.
    Session none;
    expect_error(none, "guide.clear", Json::object(), "no open document");
}

}  // namespace
}  // namespace brendosta::engine
