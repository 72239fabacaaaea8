/*
 * Runs the override, detach, restore and publishing commands on small documents and checks both
 * their JSON answers and the nodes they leave behind. The fixtures build the mains with a
 * DocBuilder, turn it into a Session, and then create the instances by command, so later edits go
 * through the same session. A layer inside an instance is found with copy_in, which leads from a
 * layer of the main to its copy, and a red fill serves as the visible override. The tests rely on
 * ids that outlive a command, since links between mains, copies and restored layers are checked by
 * id.
 */
#include <gtest/gtest.h>

#include "engine/cmd/component/tests/component_fixture.h"
#include "engine/library/asset_names.h"

namespace brendosta::engine::testing {
namespace {

// The model value that the string "#ff0000" turns into when it is set through node.set, so fills
// painted by command can be compared directly.
model::Paint red() {
    return model::paint_solid(model::Color{1, 0, 0, 1});
}

// Card (main, boolean property "Shown") with a Title rectangle, and two instances of it.
struct Card {
    DocBuilder b;
    NodeId main = 0, title = 0, first = 0, second = 0;
    Session s;
    // Title has to be in the builder before the session is made, and the instances come after it
    // because they are created in the session. "Shown" defaults to true, so a test that sets it to
    // false has a real difference to reset.
    Card() {
        model::Component body;
        body.props["Shown"] = model::PropBoolean{true};
        main = b.add(body, "Card", 0, 0, 100, 50);
        title = b.rect("Title", 10, 10, 20, 10, main);
        s = b.session();
        first = make_instance(s, main, 200, 0);
        second = make_instance(s, main, 400, 0);
    }
    // Looked up in the current session on each call, so the answer reflects the commands run so
    // far.
    NodeId title_in(NodeId inst) const { return copy_in(s, inst, title); }
    // On a copy this makes "fills" an override; on the main's own Title it changes what the
    // instances show.
    void paint_red(NodeId id) { run(s, "node.set", Json{{"id", id}, {"props", {{"fills", {"#ff0000"}}}}}); }
};

TEST(ResetOverride, UnknownGroupListsTheKnownOnes) {
    Card f;
    // Group names must match exactly: the singular `fill` is refused although `fills` exists.
    expect_error(
        f.s, "component.resetOverride", Json{{"id", f.first}, {"group", "fill"}},
        invalid("component.resetOverride",
                "unknown group `fill` (known: fills, strokes, effects, opacity, visible, name, corners, "
                "characters, textStyle, padding, gap, alignment, grids, exports, interactions, size, "
                "resizing, position, component, props, slot)"));
    // A known group that holds no override is not an error; the answer just says that nothing
    // changed.
    EXPECT_EQ(run(f.s, "component.resetOverride", Json{{"id", f.first}, {"group", "resizing"}}),
              Json({{"changed", false}}));
    expect_error(f.s, "component.resetOverride", Json{{"id", f.main}},
                 invalid("component.resetOverride", "not a layer of an instance"));
}

TEST(ResetOverride, ReleasesTheGroupAndTheMainShowsAgain) {
    Card f;
    const NodeId copy = f.title_in(f.first);
    f.paint_red(copy);
    ASSERT_TRUE(node(f.s, copy)->overrides->contains("fills"));
    EXPECT_EQ(run(f.s, "component.resetOverride", Json{{"id", copy}, {"group", "fills"}}),
              Json({{"changed", true}}));
    EXPECT_FALSE(node(f.s, copy)->overrides->contains("fills"));
    // Compared with the main's present fills rather than a fixed colour, as a released group
    // follows the main.
    EXPECT_EQ(node(f.s, copy)->fills, node(f.s, f.title)->fills);
}

TEST(ResetOverride, PropertyValuesOfATopLevelInstanceReturnToTheDefaults) {
    Card f;
    run(f.s, "instance.setProperties", Json{{"id", f.first}, {"properties", {{"Shown", false}}}});
    // Without a group the reset covers property values too, so "Shown" goes from false back to the
    // main's default, true.
    EXPECT_EQ(run(f.s, "component.resetOverride", Json{{"id", f.first}}), Json({{"changed", true}}));
    EXPECT_EQ(prop_of(f.s, f.first, "Shown"), Json(true));
}

TEST(ResetInstance, KeepsTheInstanceSizeAndDropsEverythingElse) {
    Card f;
    run(f.s, "node.set", Json{{"id", f.first}, {"props", {{"width", 300}}}});
    f.paint_red(f.title_in(f.first));
    // The id given is the Title copy, but the answer names the instance around it: the command
    // climbs from a layer to its instance and resets that as a whole.
    EXPECT_EQ(run(f.s, "component.resetInstance", Json{{"ids", ids({f.title_in(f.first)})}}),
              Json({{"ids", ids({f.first})}}));
    // Width 300 against the main's 100 is recorded as the group "size", the one override that
    // survives the reset.
    EXPECT_EQ(*node(f.s, f.first)->overrides, std::set<std::string>{"size"});
    EXPECT_EQ(node(f.s, f.first)->width, 300);
    EXPECT_TRUE(node(f.s, f.title_in(f.first))->overrides->empty());
    EXPECT_EQ(node(f.s, f.title_in(f.first))->fills, node(f.s, f.title)->fills);
    // The main's own Title lies in no instance, so there is nothing to climb to.
    expect_error(f.s, "component.resetInstance", Json{{"ids", ids({f.title})}},
                 not_now("component.resetInstance", "select an instance"));
}

TEST(PushChanges, OverridesReachTheMainAndEveryInstanceButNotSizes) {
    Card f;
    run(f.s, "node.set", Json{{"id", f.first}, {"props", {{"width", 300}, {"name", "Mine"}}}});
    const NodeId copy = f.title_in(f.first);
    f.paint_red(copy);
    run(f.s, "node.set", Json{{"id", copy}, {"props", {{"name", "Heading"}}}});
    // The count covers the layers pushed, not the overrides: Title gives its fill and its name but
    // counts once. The instance's own width and name are not part of this push.
    EXPECT_EQ(run(f.s, "component.pushChanges", Json{{"id", copy}}), Json({{"layers", 1}}));
    EXPECT_EQ(node(f.s, f.title)->fills, std::vector<model::Paint>{red()});
    EXPECT_EQ(name_of(f.s, f.title), "Heading");
    // The second instance was never touched, so its red fill can only have come through the main.
    EXPECT_EQ(node(f.s, f.title_in(f.second))->fills, std::vector<model::Paint>{red()});
    EXPECT_EQ(node(f.s, f.main)->width, 100);
    EXPECT_EQ(name_of(f.s, f.main), "Card");
    EXPECT_EQ(name_of(f.s, f.first), "Mine");
}

// Icon (main with a Dot), Card (main holding an instance of Icon), and an instance of Card.
struct Nested {
    DocBuilder b;
    NodeId icon = 0, dot = 0, card = 0, icon_in_card = 0, card_inst = 0;
    Session s;
    // Card must hold its Icon instance before card_inst is made, so that the new instance gets a
    // nested copy of it. "On" defaults to true, which lets a test tell that default apart from a
    // value set inside Card.
    Nested() {
        model::Component body;
        body.props["On"] = model::PropBoolean{true};
        icon = b.add(body, "Icon", 0, 0, 20, 20);
        dot = b.rect("Dot", 5, 5, 10, 10, icon);
        card = b.add(model::Component{}, "Card", 100, 0, 100, 50);
        s = b.session();
        icon_in_card =
            id_of(run(s, "instance.create", Json{{"component", icon}, {"parent", card}, {"x", 0}, {"y", 0}}));
        card_inst = make_instance(s, card, 300, 0);
    }
    NodeId dot_in_card() const { return copy_in(s, icon_in_card, dot); }
    NodeId nested_in_inst() const { return copy_in(s, card_inst, icon_in_card); }
    // Needs two steps, because the copy's source is the dot inside Card and not the dot of Icon
    // itself.
    NodeId dot_in_inst() const { return copy_in(s, nested_in_inst(), dot_in_card()); }
};

TEST(PushChanges, ANestedLayerPushesIntoTheOutermostInstancesMain) {
    Nested f;
    ASSERT_NE(f.dot_in_inst(), 0u);
    run(f.s, "node.set", Json{{"id", f.dot_in_inst()}, {"props", {{"fills", {"#ff0000"}}}}});
    EXPECT_EQ(run(f.s, "component.pushChanges", Json{{"id", f.dot_in_inst()}}), Json({{"layers", 1}}));
    // The change stops one level up, at the dot inside Card. Icon's own dot keeps its fill, so
    // other uses of Icon are not repainted.
    EXPECT_EQ(node(f.s, f.dot_in_card())->fills, std::vector<model::Paint>{red()});
    EXPECT_NE(node(f.s, f.dot)->fills, std::vector<model::Paint>{red()});
}

TEST(ResetInstance, ANestedInstanceFollowsItsSourceNotItsMainsDefaults) {
    Nested f;
    // The two values are set apart on purpose: false on the instance inside Card, true on its
    // nested copy. After the reset the copy reads false, its source's value, although Icon's
    // default is true.
    run(f.s, "instance.setProperties", Json{{"id", f.icon_in_card}, {"properties", {{"On", false}}}});
    run(f.s, "instance.setProperties", Json{{"id", f.nested_in_inst()}, {"properties", {{"On", true}}}});
    run(f.s, "node.set", Json{{"id", f.dot_in_inst()}, {"props", {{"fills", {"#ff0000"}}}}});
    run(f.s, "node.set", Json{{"id", f.card_inst}, {"props", {{"opacity", 0.5}}}});
    // The reset reaches the nearest instance around the dot and goes no further, which is why the
    // opacity set on the outer instance is still an override afterwards.
    EXPECT_EQ(run(f.s, "component.resetInstance", Json{{"id", f.dot_in_inst()}}),
              Json({{"ids", ids({f.nested_in_inst()})}}));
    EXPECT_TRUE(node(f.s, f.dot_in_inst())->overrides->empty());
    EXPECT_EQ(prop_of(f.s, f.nested_in_inst(), "On"), Json(false));
    EXPECT_TRUE(node(f.s, f.card_inst)->overrides->contains("opacity"));
}

TEST(PushChanges, NeedsTheMain) {
    Card f;
    run(f.s, "edit.delete", Json{{"ids", ids({f.main})}});
    // A deleted main is a state that can be mended, so the error is not_now and names the command
    // that helps; a call with no target is reported as invalid instead.
    expect_error(
        f.s, "component.pushChanges", Json{{"id", f.first}},
        not_now("component.pushChanges", "the main component was deleted (use component.restoreMain)"));
    expect_error(f.s, "component.pushChanges", Json::object(),
                 invalid("component.pushChanges", "select an instance"));
}

TEST(Detach, TurnsInstancesIntoFramesAndUndoBringsThemBack) {
    Card f;
    // Kept so that undo can be checked by address: it must put back the same record, not one
    // rebuilt with equal contents.
    const model::NodeRecord before = node(f.s, f.first);
    const NodeId copy = f.title_in(f.first);
    EXPECT_EQ(run(f.s, "component.detach", Json{{"ids", ids({f.first})}}), Json({{"ids", ids({f.first})}}));
    EXPECT_TRUE(model::is_kind<model::Frame>(node(f.s, f.first)->kind));
    EXPECT_FALSE(node(f.s, f.first)->source.has_value());
    // Clearing the root's source is not enough; a layer inside that kept its own would still point
    // into the main.
    EXPECT_FALSE(node(f.s, copy)->source.has_value());
    EXPECT_EQ(selected_ids(f.s), std::vector<NodeId>{f.first});
    run(f.s, "edit.undo");
    EXPECT_EQ(node(f.s, f.first).get(), before.get());
    expect_error(f.s, "component.detach", Json{{"ids", ids({f.title})}},
                 not_now("component.detach", "select an instance"));
}

TEST(RestoreMain, ADeletedMainComesBackAndItsInstancesFollowIt) {
    Card f;
    expect_error(f.s, "component.restoreMain", Json{{"id", f.first}},
                 not_now("component.restoreMain", "the main component still exists"));
    run(f.s, "edit.delete", Json{{"ids", ids({f.main})}});
    // The answer carries the main's old id. Title also returns under its old id, and this is what
    // lets links held by other instances work again.
    EXPECT_EQ(run(f.s, "component.restoreMain", Json{{"id", f.first}}), Json({{"id", f.main}}));
    auto restored = node(f.s, f.main);
    ASSERT_TRUE(restored);
    const auto* body = std::get_if<model::Component>(&restored->kind);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->props.at("Shown"), model::PropDef(model::PropBoolean{true}));
    // The main comes back where the instance stood, at x 200, not at its former x of 0. The
    // instance itself is used up by this.
    EXPECT_EQ(page_x(f.s, f.main), 200);
    ASSERT_TRUE(node(f.s, f.title));
    EXPECT_EQ(node(f.s, f.title)->parent, f.main);
    EXPECT_FALSE(node(f.s, f.first));
    // The other instance follows the restored main again.
    f.paint_red(f.title);
    EXPECT_EQ(node(f.s, f.title_in(f.second))->fills, std::vector<model::Paint>{red()});
}

TEST(RestoreMain, NestedInstancesStayInstancesOfTheirOwnMain) {
    Nested f;
    // Read before the restore, since the outer instance this lookup starts from is replaced by the
    // main.
    const NodeId nested = f.nested_in_inst();
    run(f.s, "edit.delete", Json{{"ids", ids({f.card})}});
    EXPECT_EQ(id_of(run(f.s, "component.restoreMain", Json{{"id", f.card_inst}})), f.card);
    ASSERT_EQ(children(f.s, f.card).size(), 1u);
    const NodeId back = children(f.s, f.card).front();
    // The nested copy returns under the id it had inside the deleted Card. Its source is Icon
    // itself again, and its dot is found directly from Icon's dot.
    EXPECT_EQ(back, f.icon_in_card);
    EXPECT_EQ(main_of(f.s, back), f.icon);
    EXPECT_EQ(node(f.s, back)->source, f.icon);
    EXPECT_NE(copy_in(f.s, back, f.dot), 0u);
    EXPECT_FALSE(node(f.s, nested));
}

TEST(Detach, NestedInstancesGoWithTheOuterOne) {
    Nested f;
    const NodeId nested = f.nested_in_inst();
    expect_error(f.s, "component.detach", Json{{"ids", ids({nested})}},
                 not_now("component.detach",
                         "a nested instance can't be detached on its own: detach the outer instance first"));
    run(f.s, "component.detach", Json{{"ids", ids({f.card_inst})}});
    EXPECT_TRUE(model::is_kind<model::Frame>(node(f.s, f.card_inst)->kind));
    // The nested instance keeps its id and its main, but its links move up a level: its dot was a
    // copy of the dot in Card and is now found from Icon's own dot.
    EXPECT_EQ(main_of(f.s, nested), f.icon);
    EXPECT_NE(copy_in(f.s, nested, f.dot), 0u);
}

TEST(HideWhenPublishing, TogglesTheLeadingDot) {
    DocBuilder b;
    NodeId a = b.add(model::Component{}, "A", 0, 0, 10, 10);
    NodeId under = b.add(model::Component{}, "_B", 50, 0, 10, 10);
    NodeId inner = b.rect("Inner", 0, 0, 5, 5, a);
    NodeId loose = b.rect("Loose", 100, 0);
    Session s = b.session();
    // Inner stands for A, which is also listed, so A appears once in the answer. A is still shown
    // while _B is already hidden, and such a mixed choice hides.
    EXPECT_EQ(run(s, "component.hideWhenPublishing", Json{{"ids", ids({inner, under, a})}}),
              Json({{"ids", ids({a, under})}, {"hidden", true}}));
    EXPECT_EQ(name_of(s, a), ".A");
    // An underscore already hides the name, so no dot is put before it.
    EXPECT_EQ(name_of(s, under), "_B");
    // Both are hidden now, so the same call shows them, taking off the dot and the underscore
    // alike.
    EXPECT_EQ(run(s, "component.hideWhenPublishing", Json{{"ids", ids({a, under})}}),
              Json({{"ids", ids({a, under})}, {"hidden", false}}));
    EXPECT_EQ(name_of(s, a), "A");
    EXPECT_EQ(name_of(s, under), "B");
    expect_error(s, "component.hideWhenPublishing", Json{{"ids", ids({loose})}},
                 invalid("component.hideWhenPublishing",
                         fmt::format("{} isn't a component, a component set or a layer in one", loose)));
}

TEST(HideWhenPublishing, PublishingNames) {
    // Showing strips both marks and the outer spaces: "._Card " becomes "Card". When only marks
    // were there, as in "._", the name falls back to "Component". Hiding a name that already has a
    // mark leaves it as it is.
    struct Case {
        const char* name;
        bool hide;
        const char* want;
    } cases[] = {
        {"Card", true, ".Card"},
        {"_Card", true, "_Card"},
        {"", true, "."},
        {".Card", true, ".Card"},
        {"._Card ", false, "Card"},
        {"._", false, "Component"},
        {"Card", false, "Card"},
        {"", false, ""},
        {"_ Two words ", false, "Two words"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(publishing_name(c.name, c.hide), c.want) << c.name << " " << c.hide;
}

TEST(HideWhenPublishing, AComponentWithAnEmptyNameIsHiddenAndNoLongerOffered) {
    DocBuilder b;
    NodeId a = b.add(model::Component{}, "", 0, 0, 10, 10);
    Session s = b.session();
    // Asks the library again on each use, so the list follows the renames made in between.
    auto offered = [&] {
        return run(s, "library.list", Json{{"assets", true}})["publishable"]["components"];
    };
    ASSERT_EQ(offered().size(), 1u);
    EXPECT_EQ(offered()[0]["selected"], true);
    EXPECT_EQ(run(s, "component.hideWhenPublishing", Json{{"ids", ids({a})}}),
              Json({{"ids", ids({a})}, {"hidden", true}}));
    EXPECT_EQ(name_of(s, a), ".");
    // Holds whether a hidden component is left out of the list or listed but not selected.
    for (const Json& c : offered())
        EXPECT_EQ(c["selected"], false);
    EXPECT_EQ(run(s, "component.hideWhenPublishing", Json{{"ids", ids({a})}}),
              Json({{"ids", ids({a})}, {"hidden", false}}));
    // Taking the dot off "." leaves no name, so the fallback name is used and the first name does
    // not return.
    EXPECT_EQ(name_of(s, a), "Component");
}

TEST(HideWhenPublishing, AVariantHidesItsSet) {
    DocBuilder b;
    NodeId v = b.add(model::Component{}, "Size=S", 0, 0, 10, 10);
    Session s = b.session();
    NodeId set = id_of(run(s, "component.combineVariants", Json{{"ids", ids({v})}}));
    // With `on` the wanted state is given outright instead of toggled. The dot goes on the set's
    // name, as the variant's name carries its property values and has to stay readable as
    // "Size=S".
    run(s, "component.hideWhenPublishing", Json{{"ids", ids({v})}, {"on", true}});
    EXPECT_EQ(name_of(s, set), ".Size");
    EXPECT_EQ(name_of(s, v), "Size=S");
}

}  // namespace
}  // namespace brendosta::engine::testing
