/*
 * Runs the commands that place, create and swap instances and set their properties. Mains come
 * straight from the DocBuilder as `model::Component` layers, some with property definitions, and
 * are combined into a set by command where variants matter. Instances are then made through the
 * session, so they are built by the engine, and `main_of` and `prop_of` read back which main an
 * instance shows and which values it holds itself. Refusals are checked by exact message, and some
 * tests also check that the document was left as it was.
 */
#include <gtest/gtest.h>

#include "engine/cmd/component/tests/component_fixture.h"

namespace brendosta::engine::testing {
namespace {

// The point is the instance's centre, not its corner: with a main of 100 by 40, x is 500 - 50 =
// 450 and y is 300 - 20 = 280.
TEST(InstancePlace, CentredOnThePagePoint) {
    DocBuilder b;
    NodeId main = b.add(model::Component{}, "Chip", 0, 0, 100, 40);
    Session s = b.session();
    Json answer = run(s, "instance.place", Json{{"component", main}, {"x", 500}, {"y", 300}});
    const NodeId inst = id_of(answer);
    EXPECT_EQ(answer.at("parent"), b.page);
    EXPECT_EQ(page_x(s, inst), 450);
    EXPECT_EQ(page_y(s, inst), 280);
    EXPECT_EQ(main_of(s, inst), main);
    EXPECT_EQ(selected_ids(s), std::vector<NodeId>{inst});
}

TEST(InstancePlace, InsideTheFrameUnderThePointButNeverInsideItsOwnMain) {
    DocBuilder b;
    NodeId frame = b.frame("Screen", 1000, 0, 400, 400);
    NodeId main = b.add(model::Component{}, "Chip", 0, 0, 100, 40);
    // A frame inside the main covers it completely, so the point 50, 20 hits a frame that would
    // normally take the instance. Everything within the main has to be passed over, not just the
    // main itself, which leaves the page as parent.
    b.frame("Inner", 0, 0, 100, 40, main);
    Session s = b.session();
    Json inside = run(s, "instance.place", Json{{"component", main}, {"x", 1100}, {"y", 100}});
    EXPECT_EQ(inside.at("parent"), frame);
    EXPECT_EQ(page_x(s, id_of(inside)), 1050);
    Json over_main = run(s, "instance.place", Json{{"component", main}, {"x", 50}, {"y", 20}});
    EXPECT_EQ(over_main.at("parent"), b.page);
}

TEST(InstancePlace, AnAutoLayoutFrameTakesTheInstanceAtThePointsIndex) {
    DocBuilder b;
    NodeId row = b.frame("Row", 1000, 0, 300, 100);
    b.node(row).layout = model::AutoLayout{};
    NodeId first = b.rect("A", 10, 10, 50, 50, row);
    NodeId second = b.rect("B", 70, 10, 50, 50, row);
    NodeId main = b.add(model::Component{}, "Chip", 0, 0, 40, 20);
    Session s = b.session();
    // In page coordinates A spans 1010..1060 and B 1070..1120 as drawn. 1066 falls in the gap,
    // while 1090 is over B but left of its middle at 1095, so both points mean index 1, between
    // the two.
    for (double x : {1066.0, 1090.0}) {
        Json placed = run(s, "instance.place", Json{{"component", main}, {"x", x}, {"y", 30}});
        EXPECT_EQ(placed.at("parent"), row);
        const std::vector<NodeId> kids = children(s, row);
        ASSERT_EQ(kids.size(), 3u);
        EXPECT_EQ(kids[0], first);
        EXPECT_EQ(kids[1], id_of(placed)) << x;
        EXPECT_EQ(kids[2], second);
        // Takes the placed instance out again, so the next point also meets a row of two children
        // and the count of three holds.
        run(s, "edit.undo");
    }
}

TEST(InstancePlace, ASetPlacesItsDefaultVariantAndCoordinatesAreRequired) {
    DocBuilder b;
    NodeId first = b.add(model::Component{}, "Size=S", 0, 0, 10, 10);
    NodeId second = b.add(model::Component{}, "Size=M", 0, 50, 10, 10);
    NodeId frame = b.frame("F", 500, 500, 10, 10);
    Session s = b.session();
    NodeId set = id_of(run(s, "component.combineVariants", Json{{"ids", ids({first, second})}}));
    // A set has no look of its own to show, so the instance gets the set's first variant as its
    // main.
    NodeId inst = id_of(run(s, "instance.place", Json{{"component", set}, {"x", 300}, {"y", 300}}));
    EXPECT_EQ(main_of(s, inst), first);
    expect_error(s, "instance.place", Json{{"component", set}, {"x", 1}},
                 invalid("instance.place", "`y` must be a number"));
    expect_error(s, "instance.place", Json{{"component", frame}, {"x", 1}, {"y", 1}},
                 invalid("instance.place", "`component` must be a component or component set"));
}

TEST(InstanceCreate, RightOfTheMainUnlessBothCoordinatesAreGiven) {
    DocBuilder b;
    NodeId main = b.add(model::Component{}, "Chip", 10, 20, 100, 40);
    Session s = b.session();
    // A lone x is ignored, not combined with a default y. The instance goes 40 to the right of the
    // main's right edge, 10 + 100 + 40 = 150, and level with its top at 20.
    NodeId beside = id_of(run(s, "instance.create", Json{{"component", main}, {"x", 5}}));
    EXPECT_EQ(page_x(s, beside), 150);
    EXPECT_EQ(page_y(s, beside), 20);
    NodeId placed = make_instance(s, main, 7, 8);
    EXPECT_EQ(page_x(s, placed), 7);
}

// Both mains define `Shown`, with opposite defaults, but only Primary defines `Label`. That
// difference lets a swap show which values carry over.
struct Buttons {
    DocBuilder b;
    NodeId primary = 0, secondary = 0, rect = 0;
    Session s;
    Buttons() {
        model::Component p;
        p.props["Shown"] = model::PropBoolean{true};
        p.props["Label"] = model::PropText{"Go"};
        primary = b.add(p, "Primary", 0, 0, 50, 20);
        model::Component q;
        q.props["Shown"] = model::PropBoolean{false};
        secondary = b.add(q, "Secondary", 0, 100, 50, 20);
        rect = b.rect("R", 300, 300);
        s = b.session();
    }
};

TEST(InstanceSwap, KeepsValuesTheNewMainDefinesAndDropsTheOthers) {
    Buttons f;
    NodeId inst = make_instance(f.s, f.primary, 200, 0);
    run(f.s, "instance.setProperties",
        Json{{"id", inst}, {"properties", {{"Shown", false}, {"Label", "Stop"}}}});
    EXPECT_EQ(run(f.s, "instance.swap", Json{{"ids", ids({inst})}, {"component", f.secondary}}),
              Json({{"ok", true}}));
    EXPECT_EQ(main_of(f.s, inst), f.secondary);
    // `prop_of` reads the instance's own map and gives null for a missing entry. `Shown` is still
    // held after the swap, while `Label` is gone because Secondary has no such property.
    EXPECT_EQ(prop_of(f.s, inst, "Shown"), Json(false));
    EXPECT_TRUE(prop_of(f.s, inst, "Label").is_null());
}

// The instance comes first in the ids, so its unchanged main shows that the whole list is checked
// before anything is swapped.
TEST(InstanceSwap, ARectangleAmongTheIdsSwapsNone) {
    Buttons f;
    NodeId inst = make_instance(f.s, f.primary, 200, 0);
    expect_error(f.s, "instance.swap", Json{{"ids", ids({inst, f.rect})}, {"component", f.secondary}},
                 invalid("instance.swap", fmt::format("{} is not an instance", f.rect)));
    EXPECT_EQ(main_of(f.s, inst), f.primary);
}

TEST(InstanceSwap, AnInstanceInsideTheMainItWouldShow) {
    Buttons f;
    // An instance of Primary placed inside Secondary may not be made to show Secondary.
    NodeId nested =
        id_of(run(f.s, "instance.create", Json{{"component", f.primary}, {"parent", f.secondary}}));
    expect_error(f.s, "instance.swap", Json{{"ids", ids({nested})}, {"component", f.secondary}},
                 invalid("instance.swap", "an instance can't show the component it is inside"));
}

// The instance covers 200..250 by 0..20, so 210, 10 lies inside it. A point with no instance under
// it gives a `not_now` refusal, as the parameters themselves are valid.
TEST(InstanceSwapAt, SwapsTheInstanceUnderThePoint) {
    Buttons f;
    NodeId inst = make_instance(f.s, f.primary, 200, 0);
    Json answer = run(f.s, "instance.swapAt", Json{{"component", f.secondary}, {"x", 210}, {"y", 10}});
    EXPECT_EQ(answer, Json({{"id", inst}, {"component", f.secondary}}));
    EXPECT_EQ(main_of(f.s, inst), f.secondary);
    expect_error(f.s, "instance.swapAt", Json{{"component", f.secondary}, {"x", 5000}, {"y", 5000}},
                 not_now("instance.swapAt", "there is no instance at that point to swap"));
}

TEST(InstanceSwapAt, PrefersAnInstanceFromASetOfTheSameName) {
    DocBuilder b;
    NodeId chip_s = b.add(model::Component{}, "Size=S", 0, 0, 40, 40);
    NodeId chip_l = b.add(model::Component{}, "Size=L", 0, 60, 40, 40);
    NodeId other = b.add(model::Component{}, "Other", 200, 0, 40, 40);
    Session s = b.session();
    id_of(run(s, "component.combineVariants", Json{{"ids", ids({chip_s, chip_l})}}));
    // Both instances cover 500..540 in each direction, so 520, 520 hits the two of them. The later
    // one lies on top, but the lower one shows a variant from the same set as `chip_l` and is
    // chosen for that reason.
    NodeId lower = make_instance(s, chip_s, 500, 500);
    NodeId upper = make_instance(s, other, 500, 500);
    Json answer = run(s, "instance.swapAt", Json{{"component", chip_l}, {"x", 520}, {"y", 520}});
    EXPECT_EQ(id_of(answer), lower);
    EXPECT_EQ(main_of(s, lower), chip_l);
    EXPECT_EQ(main_of(s, upper), other);
}

// Only two of the four combinations of Size and State exist, so changing one property alone has no
// exact match. `Label` is defined by the large variant only.
struct Variants {
    DocBuilder b;
    NodeId son = 0, loff = 0, set = 0, inst = 0;
    Session s;
    Variants() {
        son = b.add(model::Component{}, "Size=S, State=On", 0, 0, 40, 20);
        model::Component with_label;
        with_label.props["Label"] = model::PropText{"Large"};
        loff = b.add(with_label, "Size=L, State=Off", 0, 40, 40, 20);
        s = b.session();
        set = id_of(run(s, "component.combineVariants", Json{{"ids", ids({son, loff})}}));
        inst = make_instance(s, son, 300, 0);
    }
};

TEST(InstanceSetProperties, AVariantValueSwitchesToTheBestMatchingVariant) {
    Variants f;
    // The instance starts at S, On, and L, On doesn't exist, so L, Off is taken: the requested
    // Size wins over the State held before. `Label` is accepted in the same call because the new
    // variant defines it, and the number 12 is stored as text.
    run(f.s, "instance.setProperties", Json{{"id", f.inst}, {"properties", {{"Size", "L"}, {"Label", 12}}}});
    EXPECT_EQ(main_of(f.s, f.inst), f.loff);
    EXPECT_EQ(name_of(f.s, main_of(f.s, f.inst)), "Size=L, State=Off");
    EXPECT_EQ(prop_of(f.s, f.inst, "Label"), Json("12"));
}

TEST(InstanceSetProperties, Errors) {
    Variants f;
    struct Case {
        Json params;
        std::string message;
    };
    // Allowed values are listed in variant order, S before L. The known properties leave out
    // `Label`, as the instance still shows the small variant. In the last case the properties are
    // empty, yet a main among the ids is refused all the same.
    const Case cases[] = {
        {Json{{"id", f.inst}, {"properties", {{"Size", "XL"}}}}, "`Size` must be one of [\"S\", \"L\"]"},
        {Json{{"id", f.inst}, {"properties", Json::array()}}, "`properties` object required"},
        {Json{{"id", f.inst}, {"properties", {{"Colour", 1}}}},
         "unknown property `Colour` (known: Size, State)"},
        {Json{{"ids", ids({f.inst, f.son})}, {"properties", Json::object()}},
         fmt::format("{} is not an instance", f.son)},
    };
    for (const Case& c : cases)
        expect_error(f.s, "instance.setProperties", c.params, invalid("instance.setProperties", c.message));
}

TEST(InstanceSetProperties, ValuesAreReadForTheirDefinition) {
    Buttons f;
    NodeId inst = make_instance(f.s, f.primary, 200, 0);
    // The default is true, so reading back false shows that the text was converted to a boolean
    // and stored. Other text, such as `yes`, is refused, not taken as true.
    run(f.s, "instance.setProperties", Json{{"id", inst}, {"properties", {{"Shown", "false"}}}});
    EXPECT_EQ(prop_of(f.s, inst, "Shown"), Json(false));
    expect_error(f.s, "instance.setProperties", Json{{"id", inst}, {"properties", {{"Shown", "yes"}}}},
                 invalid("instance.setProperties", "`Shown` is a boolean property"));
}

}  // namespace
}  // namespace brendosta::engine::testing
