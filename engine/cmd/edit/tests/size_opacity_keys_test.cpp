// Resizing by nudge, opacity from number keys and hiding the other layers.

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/registry.h"

namespace brendosta::engine {
namespace {

using namespace testing;

// Growing a frame and its child in one call must change only the frame, as just the topmost
// targets are resized.
TEST(NudgeSize, GrowsTopmostTargetsByTheNudgeAmountNeverBelowZero) {
    // Nudging the size relies on the resize command, so the test is skipped where that one is not
    // registered.
    if (!find_command("transform.resize")) GTEST_SKIP() << "needs the resize command";
    DocBuilder b;
    NodeId f = b.frame("F", 0, 0, 100, 50);
    NodeId child = b.rect("C", 5, 5, 3, 20, f);
    NodeId thin = b.rect("T", 200, 0, 3, 20);
    Session s = b.session();
    // Fixes the big step, so that the results below do not depend on the default preference.
    s.prefs.nudge_big = 10;
    run(s, "transform.nudgeSize", {{"dw", 1}, {"ids", ids({f, child})}});
    EXPECT_EQ(node(s, f)->width, 101);
    EXPECT_EQ(node(s, f)->height, 50);
    EXPECT_EQ(node(s, child)->width, 3);
    // One step down with `big` adds the preference of 10, taking the height from 50 to 60.
    run(s, "transform.nudgeSize", {{"dh", 1}, {"big", true}, {"ids", ids({f})}});
    EXPECT_EQ(node(s, f)->height, 60);
    // 3 - 10 would be -7, so the width stops at 0. The left edge must stay at 200 while the layer
    // shrinks.
    run(s, "transform.nudgeSize", {{"dw", -1}, {"big", true}, {"ids", ids({thin})}});
    EXPECT_EQ(node(s, thin)->width, 0);
    EXPECT_EQ(node(s, thin)->transform.e, 200);
}

TEST(NudgeSize, NoStepsChangeNothing) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0, 10, 10);
    Session s = b.session();
    const Snapshot before = s.tabs[0].document;
    // Leaving out both `dw` and `dh` counts as zero steps, which succeeds and keeps the size.
    EXPECT_EQ(run(s, "transform.nudgeSize", {{"ids", ids({r})}}), (Json{{"ok", true}}));
    EXPECT_EQ(node(s, r)->width, 10);
    expect_error(
        s, "transform.nudgeSize", {{"dw", 1}},
        "command `transform.nudgeSize` is not available right now: nothing is selected (pass `ids`)");
}

TEST(OpacityKeys, DigitsGiveTensOrPercentages) {
    struct Case {
        const char* digits;
        float opacity;
    };
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    // One digit counts in tens of percent, so 7 gives 0.7, but a lone 0 means full opacity. Two
    // digits are a percentage: 05 gives 0.05 and 00 gives 0. The cases share one layer, each
    // overwriting the value of the last.
    for (Case c :
         {Case{"7", 0.7f}, Case{"0", 1.0f}, Case{"00", 0.0f}, Case{"05", 0.05f}, Case{"45", 0.45f}}) {
        Json out = run(s, "object.opacityKeys", {{"digits", c.digits}, {"ids", ids({r})}});
        EXPECT_EQ(node(s, r)->opacity, c.opacity) << c.digits;
        EXPECT_EQ(out["opacity"].get<double>(), static_cast<double>(c.opacity)) << c.digits;
    }
    // Opacity is stored as a float and the reply widens it to a double without rounding, so 0.7
    // comes back with the float's error.
    EXPECT_EQ(run(s, "object.opacityKeys", {{"digits", "7"}, {"ids", ids({r})}})["opacity"].get<double>(),
              0.699999988079071);
    constexpr std::string_view bad =
        "invalid parameters for `object.opacityKeys`: `digits` must be one or two digits";
    // Too many digits, a character that is no digit and an empty string share one message; a
    // missing parameter has another.
    for (const char* digits : {"100", "4a", ""})
        expect_error(s, "object.opacityKeys", {{"digits", digits}, {"ids", ids({r})}}, bad);
    expect_error(s, "object.opacityKeys", {{"ids", ids({r})}},
                 "invalid parameters for `object.opacityKeys`: `digits` must be a string");
}

TEST(OpacityKeys, ABoundOpacityIsDetached) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    (*b.node(r).bound)["opacity"] = "VariableID:1:2";
    (*b.node(r).bound)["width"] = "VariableID:1:3";
    Session s = b.session();
    // Setting the opacity by hand removes its variable binding, while the binding of the width has
    // to survive.
    run(s, "object.opacityKeys", {{"digits", "5"}, {"ids", ids({r})}});
    EXPECT_FALSE(node(s, r)->bound->count("opacity"));
    EXPECT_TRUE(node(s, r)->bound->count("width"));
}

TEST(HideOthers, KeepsTheSelectionsTopLevelAncestors) {
    DocBuilder b;
    NodeId f = b.frame("F", 0, 0, 100, 100);
    NodeId inside = b.rect("In", 0, 0, 10, 10, f);
    NodeId sibling = b.rect("Sibling", 20, 0, 10, 10, f);
    NodeId other = b.rect("Other", 200, 0);
    NodeId hidden = b.rect("Hidden", 300, 0);
    b.node(hidden).visible = false;
    Session s = b.session();
    // The selected layer is nested, so the frame at the top level above it is what stays visible.
    // Only top-level layers are hidden, which is why the unselected sibling inside the frame is
    // untouched.
    s.tabs[0].selection = {inside};
    run(s, "object.hideOthers");
    EXPECT_TRUE(node(s, f)->visible);
    EXPECT_TRUE(node(s, sibling)->visible);
    EXPECT_FALSE(node(s, other)->visible);
    EXPECT_FALSE(node(s, hidden)->visible);

    // With no selection there is no ancestor to keep, so the frame is hidden too.
    s.tabs[0].selection.clear();
    run(s, "object.hideOthers");
    EXPECT_FALSE(node(s, f)->visible);
}

}  // namespace
}  // namespace brendosta::engine
