/*
 * Checks text.onPath and its companions, which set a text layer along another layer's outline. The
 * text takes over that layer's place in the page, its position and its size, keeps the outline in
 * its own path field, and the shape is removed. Later commands change the options or take the text
 * off the path again.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

const model::TextData& text_data(const Session& s, NodeId id) {
    return *std::get<model::Text>(node(s, id)->kind);
}

TEST(TextOnPath, TakesTheShapesPlaceAndOutline) {
    DocBuilder b;
    NodeId below = b.rect("Below", 0, 0);
    NodeId ellipse = b.add(model::Ellipse{}, "E", 30, 40, 80, 60);
    NodeId above = b.rect("Above", 0, 0);
    NodeId t = b.text("T", "Round");
    Session s = b.session();
    // Both layers are picked by selection, text first.
    s.tabs[0].selection = {t, ellipse};
    // The start is clamped to 1. Page order shows the exchange: the ellipse's slot between Below
    // and Above now holds the text.
    EXPECT_EQ(run(s, "text.onPath", Json{{"start", 1.7}}), (Json{{"id", t}}));
    EXPECT_FALSE(node(s, ellipse));
    EXPECT_EQ(children(s, b.page), (std::vector<NodeId>{below, t, above}));
    EXPECT_EQ(node(s, t)->width, 80);
    EXPECT_EQ(node(s, t)->transform.e, 30);
    ASSERT_TRUE(text_data(s, t).path);
    EXPECT_EQ(text_data(s, t).path->start, 1);
    EXPECT_FALSE(text_data(s, t).path->d.empty());
    EXPECT_EQ(s.tabs[0].selection, std::vector<NodeId>{t});

    // A start that is not a number is skipped, so flip changes while start stays 1.
    run(s, "text.pathOptions", Json{{"id", t}, {"flip", true}, {"start", "x"}});
    EXPECT_TRUE(text_data(s, t).path->flip);
    EXPECT_EQ(text_data(s, t).path->start, 1);
    run(s, "text.removeFromPath", Json{{"id", t}});
    EXPECT_FALSE(text_data(s, t).path);
    EXPECT_EQ(text_data(s, t).auto_resize, model::TextAutoResize::widthAndHeight);
}

TEST(TextOnPath, Refusals) {
    DocBuilder b;
    NodeId t = b.text("T", "a");
    NodeId t2 = b.text("T2", "b");
    NodeId f = b.frame("F", 0, 0, 50, 50);
    NodeId inner = b.text("Inner", "c", f);
    NodeId g = b.add(model::Group{}, "G", 0, 0, 10, 10);
    b.rect("R", 0, 0, 10, 10, g);
    Session s = b.session();
    auto refused = [&](const Json& p, std::string_view message) {
        expect_error(s, "text.onPath", p, fmt::format("invalid parameters for `text.onPath`: {}", message));
    };
    refused(Json{{"ids", ids({t})}}, "select a path or shape too (or pass `path`)");
    refused(Json{{"ids", ids({t, t2})}}, "select a path or shape too (or pass `path`)");
    // The text lies inside the frame offered as its path.
    refused(Json{{"text", inner}, {"path", f}}, "`text` must be a text layer outside the path layer");
    // A group gives no outline, even with a rectangle inside it.
    refused(Json{{"text", t}, {"path", g}}, "that layer has no path");
}

}  // namespace
}  // namespace brendosta::engine::testing
