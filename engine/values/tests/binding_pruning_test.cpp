/*
 * Checks the rules that remove variable bindings and related map entries after an edit. Binding
 * keys are slash-separated paths such as `fills/0/color`, and most rules turn on which property
 * group or list slot such a path belongs to. The pruning functions edit their map in place, so a
 * test that tries several rules on one starting map gives each rule its own copy. The last tests
 * apply the same kind of pruning to JSON properties, component property definitions, mode values,
 * presence and server entries.
 */
#include <gtest/gtest.h>

#include "engine/values/binding_pruning.h"
#include "engine/values/property_groups.h"
#include "json/json_type.h"

namespace brendosta::engine {
namespace {

// Lists the keys in the map's own iteration order; the expected lists below are written in that
// order, not in the order of insertion.
std::vector<std::string> keys(const BindingMap& m) {
    std::vector<std::string> out;
    for (const auto& [k, v] : m)
        out.push_back(k);
    return out;
}

using Keys = std::vector<std::string>;

// Keys must match whole and in the right case: `font` is a text style key, but `fon` and `Width`
// fall through to `other`. `boundVariables` has no group of its own either.
TEST(PropertyGroups, Table) {
    const std::pair<const char*, const char*> cases[] = {
        {"w", "size"},
        {"height", "size"},
        {"rowGap", "gap"},
        {"paddingLeft", "padding"},
        {"fill", "fills"},
        {"strokeJoin", "strokes"},
        {"effects", "effects"},
        {"gridStyle", "grids"},
        {"text", "characters"},
        {"blendMode", "opacity"},
        {"maxLines", "textStyle"},
        {"fontSize", "textStyle"},
        {"font", "textStyle"},
        {"line", "textStyle"},
        {"paragraphSpacing", "textStyle"},
        {"counterAxisAlignContent", "alignment"},
        {"cornerSmoothing", "corners"},
        {"layoutSizingVertical", "resizing"},
        {"exportSettings", "exports"},
        {"interactions", "interactions"},
        {"x", "other"},
        {"fon", "other"},
        {"Width", "other"},
        {"boundVariables", "other"},
    };
    for (const auto& [key, group] : cases)
        EXPECT_EQ(property_group_of(key), group) << key;
}

TEST(BindingPruning, GroupAndComponentPropertyRules) {
    const BindingMap bound = {{"componentProperties/X", "V1"}, {"fills/0/color", "V2"}, {"width", "V3"}};
    // `fills/0/color` counts as `fills` although the key is a longer path, while the component
    // property binding outlives both group removals and goes only by its own rule.
    BindingMap by_group = bound;
    remove_group_bindings(by_group, "fills");
    EXPECT_EQ(keys(by_group), (Keys{"componentProperties/X", "width"}));
    BindingMap size = bound;
    remove_group_bindings(size, "size");
    EXPECT_EQ(keys(size), (Keys{"componentProperties/X", "fills/0/color"}));
    BindingMap props = bound;
    remove_component_property_bindings(props);
    EXPECT_EQ(keys(props), (Keys{"fills/0/color", "width"}));
    EXPECT_EQ(props.at("width"), "V3");

    // A layout-grid slot belongs to no group.
    for (const char* group : {"grids", "fills", "other", "size"}) {
        // Even `other`, the group given to unknown keys, leaves this binding in place, so asking
        // for that group is no way to clear leftovers.
        BindingMap grid = {{"layoutGrids/0/gutter", "V"}};
        remove_group_bindings(grid, group);
        EXPECT_EQ(grid.size(), 1u) << group;
    }
    // One group covers several spellings: the slot path `strokes/0/color` and the plain
    // `strokeWeight` both go with `strokes`.
    BindingMap effects = {{"effects/1/radius", "V"}, {"strokes/0/color", "W"}, {"strokeWeight", "U"}};
    remove_group_bindings(effects, "strokes");
    EXPECT_EQ(keys(effects), (Keys{"effects/1/radius"}));
}

TEST(BindingPruning, StalePaintBindings) {
    const model::Paint red = model::paint_solid({1, 0, 0, 1});
    const model::Paint blue = model::paint_solid({0, 0, 1, 1});
    model::Paint red_half = red;
    red_half.opacity = 0.5f;
    // Slot 0 is bound at three depths: the shorthand `fill`, the whole paint `fills/0`, and its
    // single properties. Slot 1 and the stroke must survive each call below, since only fill 0 is
    // replaced.
    const BindingMap bound = {{"fill", "A"},          {"fills/0", "B"},
                              {"fills/0/color", "C"}, {"fills/0/opacity", "D"},
                              {"fills/1/color", "E"}, {"strokes/0/color", "F"}};
    BindingMap colour = bound;
    // Red to blue changes the colour, so the colour binding and both whole-paint bindings go. The
    // opacity is the same in both paints, so its binding stays.
    remove_stale_paint_bindings(colour, PaintList::fills, 0, &red, blue);
    EXPECT_EQ(keys(colour), (Keys{"fills/0/opacity", "fills/1/color", "strokes/0/color"}));
    BindingMap opacity = bound;
    // Only the opacity moves to 0.5 here. That drops `fills/0/opacity` alone and keeps the
    // whole-paint bindings, unlike a colour change.
    remove_stale_paint_bindings(opacity, PaintList::fills, 0, &red, red_half);
    EXPECT_EQ(keys(opacity), (Keys{"fill", "fills/0", "fills/0/color", "fills/1/color", "strokes/0/color"}));
    BindingMap fresh = bound;
    // With no old paint there is nothing to compare with, so every binding of slot 0 counts as
    // stale, the shorthand included.
    remove_stale_paint_bindings(fresh, PaintList::fills, 0, nullptr, red);
    EXPECT_EQ(keys(fresh), (Keys{"fills/1/color", "strokes/0/color"}));
}

TEST(BindingPruning, PaintPropertyUnchanged) {
    model::Gradient g;
    g.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
    model::Gradient g2 = g;
    // Only the second stop changes, from blue to green, so `stops/0/color` still compares equal
    // and `stops/1/color` does not.
    g2.stops[1].color = {0, 1, 0, 1};
    const model::Paint a{g}, b{g2};
    EXPECT_TRUE(paint_property_unchanged(a, b, "stops/0/color"));
    EXPECT_FALSE(paint_property_unchanged(a, b, "stops/1/color"));
    EXPECT_TRUE(paint_property_unchanged(a, b, "stops/5/color"));  // past the end of both
    EXPECT_FALSE(paint_property_unchanged(a, b, "color"));         // not solid
    EXPECT_FALSE(paint_property_unchanged(a, b, "blend"));         // the whole paint
    EXPECT_TRUE(paint_property_unchanged(a, b, "opacity"));
}

TEST(BindingPruning, SmallRules) {
    // `gaps` is a near miss that must stay: the key has to be `gap` itself, not merely begin with
    // it.
    BindingMap layout = {{"gap", "A"}, {"gridRowTracks", "B"}, {"gaps", "C"}, {"width", "D"}};
    remove_auto_layout_bindings(layout);
    EXPECT_EQ(keys(layout), (Keys{"gaps", "width"}));

    BindingMap group = {{"opacity", "A"}, {"visible", "B"}, {"width", "C"}, {"fills/0/color", "D"}};
    keep_opacity_and_visibility_bindings(group);
    EXPECT_EQ(keys(group), (Keys{"opacity", "visible"}));

    // Here the match is on the value, not the key: both properties that refer to `Label` are
    // unlinked, and the one that refers to `Show` stays.
    BindingMap refs = {{"characters", "Label"}, {"visible", "Show"}, {"slot", "Label"}};
    unlink_property_refs(refs, "Label");
    EXPECT_EQ(keys(refs), (Keys{"visible"}));

    BindingMap vars = {{"a", "V1"}, {"b", "V2"}, {"c", "V1"}};
    // An empty set of deleted variables removes nothing. Deleting `V1` then takes both `a` and
    // `c`, since several properties may share one variable.
    remove_deleted_variable_bindings(vars, {});
    EXPECT_EQ(vars.size(), 3u);
    remove_deleted_variable_bindings(vars, {"V1"});
    EXPECT_EQ(keys(vars), (Keys{"b"}));
}

TEST(BindingPruning, PropertyObjects) {
    // `fon` and `lineHeightPx` sit next to real text keys to show that neither a shorter nor a
    // longer name is stripped.
    json::Json p = {{"font", 1},          {"fontSize", 1},   {"fontFamily", 1},   {"fon", 1},
                    {"letterSpacing", 1}, {"lineHeight", 1}, {"lineHeightPx", 1}, {"width", 1}};
    strip_text_properties(p);
    EXPECT_EQ(p, (json::Json{{"fon", 1}, {"lineHeightPx", 1}, {"width", 1}}));
    // `x` is not in the object; listing an absent name is harmless.
    const std::vector<std::string> names = {"width", "x"};
    remove_listed_properties(p, names);
    EXPECT_EQ(p, (json::Json{{"fon", 1}, {"lineHeightPx", 1}}));
}

TEST(BindingPruning, DefinitionsModesServersPresence) {
    std::map<std::string, model::PropDef> props = {
        {"Icon", model::PropInstanceSwap{5, {}}}, {"Other", model::PropInstanceSwap{6, {}}},
        {"Show", model::PropBoolean{true}},       {"Label", model::PropText{"x"}},
        {"Size", model::PropVariant{{"S"}, "S"}}, {"Slot", model::PropSlot{}}};
    auto all = props;
    // The second argument holds the surviving components by id. `Icon` points at 5 and stays;
    // `Other` points at 6, which is absent, and goes. Definitions of other kinds are kept, so with
    // an empty map four of the six remain.
    drop_orphan_instance_swap_props(props, {{5, 50}});
    EXPECT_EQ(props.size(), 5u);
    EXPECT_FALSE(props.contains("Other"));
    drop_orphan_instance_swap_props(all, {});
    EXPECT_EQ(all.size(), 4u);
    EXPECT_FALSE(all.contains("Icon"));

    std::map<std::string, int> values = {{"m1", 1}, {"m2", 2}, {"m3", 3}};
    // The modes are listed out of order on purpose: only membership counts. An empty list then
    // clears all the values.
    const std::vector<std::string> modes = {"m3", "m1"};
    keep_listed_mode_values(values, modes);
    EXPECT_EQ(values, (std::map<std::string, int>{{"m1", 1}, {"m3", 3}}));
    keep_listed_mode_values(values, std::span<const std::string>());
    EXPECT_TRUE(values.empty());

    std::map<std::uint32_t, int> presence = {{1, 0}, {2, 0}, {3, 0}};
    // Entries stay only for ids that are also keys of the second map, so an empty second map
    // empties the first.
    drop_departed_presence(presence, std::map<std::uint32_t, int>{{2, 0}});
    EXPECT_EQ(presence.size(), 1u);
    EXPECT_TRUE(presence.contains(2));
    drop_departed_presence(presence, std::map<std::uint32_t, int>{});
    EXPECT_TRUE(presence.empty());

    std::map<std::string, int, std::less<>> servers = {{"a.example:1", 1}, {"b.example:1", 2}};
    forget_same_server_entries(servers, "a.example:1");
    EXPECT_EQ(servers.size(), 1u);
    EXPECT_TRUE(servers.contains("b.example:1"));
}

}  // namespace
}  // namespace brendosta::engine
