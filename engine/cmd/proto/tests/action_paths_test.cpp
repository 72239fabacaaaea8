/*
 * Checks the path helpers on plain JSON and action lists, without a session. One helper reads a
 * `path` parameter into a list of indexes; another follows such a list through conditionals and
 * their blocks to a conditional inside the caller's own list. Overlay offsets are tested
 * separately, as they are normalised in place.
 */
#include "engine/cmd/proto/action_paths.h"

#include <gtest/gtest.h>

namespace brendosta::engine {
namespace {

using json::Json;

std::string path_error(const Json& path) {
    auto r = action_path_param("proto.action.edit", Json{{"path", path}});
    return r ? std::string("ok") : r.error().text();
}

TEST(ActionPaths, PathParameterForms) {
    const std::string form =
        "invalid parameters for `proto.action.edit`: `path` must be [action] or [action, block, action, …]";
    const std::string whole = "invalid parameters for `proto.action.edit`: `path` holds whole numbers ≥ 0";
    EXPECT_EQ(path_error(Json::array()), form);
    EXPECT_EQ(path_error(Json{0, 1}), form);
    // An odd length isn't enough: 35 entries are refused and 33 accepted, while 34 is even as well
    // as too long.
    EXPECT_EQ(path_error(Json(std::vector<int>(35, 0))), form);
    EXPECT_EQ(path_error(Json(std::vector<int>(34, 0))), form);
    EXPECT_EQ(path_error(Json(std::vector<int>(33, 0))), "ok");
    EXPECT_EQ(path_error(Json{0.5}), whole);
    EXPECT_EQ(path_error(Json{-1}), whole);
    EXPECT_EQ(path_error(Json{1000000}), whole);
    EXPECT_EQ(path_error(Json{"x"}), whole);
    EXPECT_EQ(path_error(Json("0")),
              "invalid parameters for `proto.action.edit`: `path` must be a list of indexes");

    auto text = action_path_param("c", Json{{"path", Json{"2", 0, 999999}}});
    ASSERT_TRUE(text);
    // Text that holds a number is read as that number, and 999999 is the largest index accepted,
    // since 1000000 is refused above.
    EXPECT_EQ(*text, (std::vector<std::size_t>{2, 0, 999999}));
    // A null path, a missing one and parameters that aren't an object all succeed with no path.
    // The dereference unwraps the successful call, and the empty optional inside it means that no
    // path was given.
    EXPECT_EQ(*action_path_param("c", Json{{"path", nullptr}}), std::nullopt);
    EXPECT_EQ(*action_path_param("c", Json::object()), std::nullopt);
    EXPECT_EQ(*action_path_param("c", Json::array()), std::nullopt);
}

model::Action conditional(std::vector<std::vector<model::Action>> blocks) {
    model::Conditional c;
    for (auto& actions : blocks)
        c.blocks.push_back(model::ConditionalBlock{std::nullopt, std::move(actions)});
    return model::Action{c};
}

TEST(ActionPaths, ConditionalAtPath) {
    const model::Action nav{model::Navigate{7, false}};
    // [0]: a conditional whose second block holds a navigation and a nested conditional; [1..4] navigations.
    std::vector<model::Action> actions = {conditional({{nav}, {nav, conditional({{}, {}, {}})}}), nav, nav,
                                          nav, nav};
    const std::string none =
        "invalid parameters for `c`: no action there: `path` must lead through conditional actions and their "
        "blocks";
    auto err = [&](std::vector<std::size_t> path) {
        auto r = conditional_at_path("c", actions, path);
        return r ? std::string("ok") : r.error().text();
    };
    // The list holds indexes 0 to 4, so nothing is at 7. Index 3 does exist but is a navigation,
    // which gets the other message.
    EXPECT_EQ(err({7}), none);
    EXPECT_EQ(err({3}), "invalid parameters for `c`: that action isn't a conditional");
    EXPECT_EQ(err({0, 2, 1}), none);  // two blocks only
    EXPECT_EQ(err({1, 0, 0}), none);  // through a navigation
    EXPECT_EQ(err({0, 1, 0}), "invalid parameters for `c`: that action isn't a conditional");
    // The second block holds two actions, so index 2 is one past its end.
    EXPECT_EQ(err({0, 1, 2}), none);

    auto top = conditional_at_path("c", actions, {0});
    ASSERT_TRUE(top);
    EXPECT_EQ((*top)->blocks.size(), 2u);
    auto nested = conditional_at_path("c", actions, {0, 1, 1});
    ASSERT_TRUE(nested);
    EXPECT_EQ((*nested)->blocks.size(), 3u);
    (*nested)->blocks.pop_back();  // changes reach the list
    // Walks down again from the root of the list, to show that the pop went through the returned
    // pointer into the original: three blocks became two.
    auto& inner =
        std::get<model::Conditional>(std::get<model::Conditional>(actions[0].kind).blocks[1].actions[1].kind);
    EXPECT_EQ(inner.blocks.size(), 2u);
}

TEST(ActionPaths, OverlayPoints) {
    model::OpenOverlay o;
    o.position = model::OverlayPosition::manual;
    o.offset = geom::Vec2{250000, -3};
    model::Action a{o};
    normalise_overlay_point(a);
    // Each coordinate is limited by itself: 250000 is cut to 100000, while -3 is in range and
    // stays.
    EXPECT_EQ(std::get<model::OpenOverlay>(a.kind).offset, (geom::Vec2{100000, -3}));
    // An offset is kept for a manual position alone, so switching to center drops it.
    std::get<model::OpenOverlay>(a.kind).position = model::OverlayPosition::center;
    normalise_overlay_point(a);
    EXPECT_EQ(std::get<model::OpenOverlay>(a.kind).offset, std::nullopt);
}

}  // namespace
}  // namespace brendosta::engine
