/*
 * Runs the collection commands by name on a session built with DocBuilder, then reads the
 * resulting document or compares the whole error text. Expected mode ids are spelled out as the
 * collection's id plus "/modeN", which pins down how ids are numbered and reused. Where a test
 * needs a variable or an extended collection, it writes to the document directly. The last test
 * follows a mode choice down to a bound layer and checks that a repeat keeps the same nodes.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

// Reads the session's document again at each call, so it shows what the latest command left.
const model::Collection& collection(const Session& s, std::size_t i = 0) {
    return doc_of(s).variables.collections.nth(i);
}

// Looks at the first collection only, in list order, which is what the move tests compare.
std::vector<std::string> mode_ids(const Session& s) {
    std::vector<std::string> out;
    for (const model::Mode& m : collection(s).modes)
        out.push_back(m.id);
    return out;
}

TEST(CreateCollection, TrimmedNameAndOneDefaultMode) {
    DocBuilder b;
    Session s = b.session();
    std::string id = run(s, "variable.createCollection", Json{{"name", " Theme "}})["id"];
    EXPECT_EQ(collection(s).name, "Theme");
    ASSERT_EQ(collection(s).modes.size(), 1u);
    EXPECT_EQ(collection(s).modes[0].name, "Mode 1");
    EXPECT_EQ(collection(s).modes[0].id, id + "/mode1");
    // A plain string isn't a list, so "Light" is ignored and the default mode is made.
    run(s, "variable.createCollection", Json{{"name", "Single"}, {"modes", "Light"}});
    EXPECT_EQ(collection(s, 1).modes[0].name, "Mode 1");

    // These run while "Theme" exists, which the duplicate case relies on. The mode cases use the
    // free name "X", so only their modes can be at fault: [1, true] holds no string, and " " is
    // empty once trimmed.
    const std::pair<Json, std::string> cases[] = {
        {Json{{"name", "X"}, {"modes", {1, true}}}, "a collection needs at least one mode"},
        {Json{{"name", "X"}, {"modes", {"Light", " "}}}, "mode names can't be empty"},
        {Json{{"name", "Theme"}}, "a collection named `Theme` already exists"},
        {Json{{"name", "  "}}, "name can't be empty"},
        {Json::object(), "`name` must be a string"},
    };
    for (const auto& [params, text] : cases)
        expect_error(s, "variable.createCollection", params,
                     "invalid parameters for `variable.createCollection`: " + text);
}

// Removes two modes and adds one, to show that a reused id brings back neither the value nor the
// override of the mode that had it before.
TEST(Modes, IdsAreReusedAndOverridesGoWithTheMode) {
    DocBuilder b;
    Session s = b.session();
    std::string c = run(s, "variable.createCollection", Json{{"name", "T"}, {"modes", {"A", "B"}}})["id"];
    {
        // Written straight into the document so that mode 2 carries an override. The two values
        // differ, 8 and 4, so a later check can tell which mode was copied.
        model::Document& doc = document_make_mut(s.tabs[0].document);
        model::Variable v;
        v.id = "VariableID:1";
        v.name = "gap";
        v.collection = c;
        v.resolved_type = model::VariableType::number;
        v.values = {{c + "/mode1", model::NumberValue{8}}, {c + "/mode2", model::NumberValue{4}}};
        v.overrides = {c + "/mode2"};
        doc.variables.variables.push_back(v);
    }
    // No `from` is given, so the new mode takes its 8 from the first mode, not the 4 of the
    // second.
    EXPECT_EQ(run(s, "variable.addMode", Json{{"collection", "T"}, {"name", "C"}})["id"], c + "/mode3");
    const model::Variable& v = doc_of(s).variables.variables.front();
    EXPECT_EQ(v.values.at(c + "/mode3"), model::VariableValue(model::NumberValue{8}));
    expect_error(s, "variable.addMode", Json{{"collection", "T"}, {"name", "D"}, {"from", "Q"}},
                 "invalid parameters for `variable.addMode`: no mode `Q`");

    // After these two removals only mode 1 is left, and the next mode added receives the freed id
    // "/mode2".
    run(s, "variable.removeMode", Json{{"collection", c}, {"mode", "C"}});
    run(s, "variable.removeMode", Json{{"collection", c}, {"mode", "B"}});
    EXPECT_EQ(mode_ids(s), (std::vector<std::string>{c + "/mode1"}));
    std::string again = run(s, "variable.addMode", Json{{"collection", c}, {"name", "B2"}})["id"];
    EXPECT_EQ(again, c + "/mode2");
    // Fetched anew, since the commands run in between may have replaced the document that `v`
    // refers to.
    const model::Variable& w = doc_of(s).variables.variables.front();
    EXPECT_FALSE(w.overrides.contains(c + "/mode2")) << "a reused mode id must not look overridden";
    // The old mode 2 held 4. Finding 8 shows that the value was copied from mode 1 and not left
    // over.
    EXPECT_EQ(w.values.at(c + "/mode2"), model::VariableValue(model::NumberValue{8}));
}

TEST(Modes, RemoveResetsChoosersMoveClampsRenameTrims) {
    DocBuilder b;
    NodeId f1 = b.frame("F1", 0, 0, 10, 10);
    NodeId f2 = b.frame("F2", 0, 0, 10, 10);
    Session s = b.session();
    std::string c =
        run(s, "variable.createCollection", Json{{"name", "T"}, {"modes", {"A", "B", "C"}}})["id"];
    // One layer names its mode by name, the other by id; both must be stored as an id.
    run(s, "variable.setMode", Json{{"ids", ids({f1})}, {"collection", "T"}, {"mode", "B"}});
    run(s, "variable.setMode", Json{{"ids", ids({f2})}, {"collection", c}, {"mode", c + "/mode3"}});
    EXPECT_EQ(node(s, f1)->var_modes->at(c), c + "/mode2");
    // Only the layer that chose B is reset. The other keeps mode 3, whose id doesn't shift when a
    // mode before it goes.
    run(s, "variable.removeMode", Json{{"collection", "T"}, {"mode", "B"}});
    EXPECT_FALSE(node(s, f1)->var_modes->contains(c));
    EXPECT_EQ(node(s, f2)->var_modes->at(c), c + "/mode3");

    // The list is now mode 1, mode 3. A target of -3 is raised to 0, so C comes first.
    run(s, "variable.moveMode", Json{{"collection", "T"}, {"mode", "C"}, {"to", -3}});
    EXPECT_EQ(mode_ids(s), (std::vector<std::string>{c + "/mode3", c + "/mode1"}));
    // With C taken out one mode remains, so 99 is lowered to 1 and C goes to the end.
    run(s, "variable.moveMode", Json{{"collection", "T"}, {"mode", "C"}, {"to", 99}});
    EXPECT_EQ(mode_ids(s), (std::vector<std::string>{c + "/mode1", c + "/mode3"}));
    // A number written as text is accepted, whereas null below is not.
    run(s, "variable.moveMode", Json{{"collection", "T"}, {"mode", "C"}, {"to", "0"}});
    EXPECT_EQ(mode_ids(s).front(), c + "/mode3");
    expect_error(s, "variable.moveMode", Json{{"collection", "T"}, {"mode", "C"}, {"to", nullptr}},
                 "invalid parameters for `variable.moveMode`: `to` must be a number");

    // 300 characters are cut to the limit of 200. The mode is no longer called C after this, so
    // the steps below address it by its id.
    run(s, "variable.renameMode", Json{{"collection", "T"}, {"mode", "C"}, {"name", std::string(300, 'x')}});
    EXPECT_EQ(collection(s).modes[0].name, std::string(200, 'x'));
    // Leaves a single mode, which the next call must refuse to remove.
    run(s, "variable.removeMode", Json{{"collection", "T"}, {"mode", c + "/mode1"}});
    expect_error(s, "variable.removeMode", Json{{"collection", "T"}, {"mode", c + "/mode3"}},
                 "invalid parameters for `variable.removeMode`: a collection keeps at least one mode");
    // Neither the collection nor the mode exists here; the collection is reported because it is
    // looked up first.
    expect_error(s, "variable.removeMode", Json{{"collection", "Z"}, {"mode", "A"}},
                 "invalid parameters for `variable.removeMode`: no such collection");
}

// A mode that exists is refused because the collection is extended, but an unknown mode is still
// reported as unknown, since the lookup comes before that check.
TEST(Modes, ExtendedCollectionsRefuseModeEdits) {
    DocBuilder b;
    Session s = b.session();
    run(s, "variable.createCollection", Json{{"name", "T"}});
    {
        // The flag is set by hand. No collection with that id is present, as the commands only
        // test whether `extends` is set.
        model::Document& doc = document_make_mut(s.tabs[0].document);
        doc.variables.collections.mutate_nth(0)->extends = "VariableCollectionId:77";
    }
    const std::string why =
        "an extended collection's modes comes from the collection it extends (edit it there)";
    expect_error(s, "variable.addMode", Json{{"collection", "T"}, {"name", "X"}},
                 "invalid parameters for `variable.addMode`: " + why);
    expect_error(s, "variable.renameMode", Json{{"collection", "T"}, {"mode", "Mode 1"}, {"name", "X"}},
                 "invalid parameters for `variable.renameMode`: " + why);
    expect_error(s, "variable.renameMode", Json{{"collection", "T"}, {"mode", "Nope"}, {"name", "X"}},
                 "invalid parameters for `variable.renameMode`: no such mode");
}

TEST(RenameCollection, OwnNameIsFreeOthersAreNot) {
    DocBuilder b;
    Session s = b.session();
    run(s, "variable.createCollection", Json{{"name", "A"}});
    run(s, "variable.createCollection", Json{{"name", "B"}});
    // Trimmed, this is the collection's present name, which must not count as a clash with itself.
    run(s, "variable.renameCollection", Json{{"collection", "A"}, {"name", " A "}});
    expect_error(s, "variable.renameCollection", Json{{"collection", "A"}, {"name", "B"}},
                 "invalid parameters for `variable.renameCollection`: a collection named `B` already exists");
    run(s, "variable.renameCollection", Json{{"collection", "A"}, {"name", "C"}});
    EXPECT_EQ(collection(s).name, "C");
}

TEST(SetMode, PageByDefaultAndNullIsAuto) {
    DocBuilder b;
    Session s = b.session();
    std::string c =
        run(s, "variable.createCollection", Json{{"name", "T"}, {"modes", {"Light", "Dark"}}})["id"];
    // Neither ids nor a selection is given, so the choice lands on the page.
    run(s, "variable.setMode", Json{{"collection", "T"}, {"mode", "Dark"}});
    EXPECT_EQ(node(s, b.page)->var_modes->at(c), c + "/mode2");
    // Auto is stored as no entry at all, so the map ends up empty.
    run(s, "variable.setMode", Json{{"collection", "T"}, {"mode", nullptr}});
    EXPECT_TRUE(node(s, b.page)->var_modes->empty());
    expect_error(s, "variable.setMode", Json{{"collection", "T"}, {"mode", "Dusk"}},
                 "invalid parameters for `variable.setMode`: no such mode");
    // Leaving `mode` out isn't the same as null, and must not clear the choice by accident.
    expect_error(s, "variable.setMode", Json{{"collection", "T"}},
                 "invalid parameters for `variable.setMode`: `mode` must be a string");
}

}  // namespace
}  // namespace brendosta::engine::testing

namespace brendosta::engine::testing {
namespace {

// A mode chosen on a frame reaches bound layers inside it, and choosing it again changes nothing.
TEST(SetMode, BoundDescendantsFollowTheFramesMode) {
    // The rectangle sits inside the frame and makes no choice itself, so its opacity can change
    // only through the frame's mode.
    DocBuilder b;
    NodeId f = b.frame("F", 0, 0, 100, 100);
    NodeId r = b.rect("R", 0, 0, 10, 10, f);
    Session s = b.session();
    std::string c =
        run(s, "variable.createCollection", Json{{"name", "T"}, {"modes", {"Light", "Dark"}}})["id"];
    {
        model::Document& doc = document_make_mut(s.tabs[0].document);
        model::Variable v;
        v.id = "VariableID:1";
        v.name = "fade";
        v.collection = c;
        v.resolved_type = model::VariableType::number;
        // The numbers are percentages for opacity: 50 becomes 0.5, and 150 would be 1.5 but is
        // held at 1.
        v.values = {{c + "/mode1", model::NumberValue{50}}, {c + "/mode2", model::NumberValue{150}}};
        doc.variables.variables.push_back(v);
        model::node_mut(doc, r)->bound = std::map<std::string, std::string>{{"opacity", "VariableID:1"}};
    }
    run(s, "variable.setMode", Json{{"ids", ids({f})}, {"collection", "T"}, {"mode", "Light"}});
    EXPECT_FLOAT_EQ(node(s, r)->opacity, 0.5f);
    run(s, "variable.setMode", Json{{"ids", ids({f})}, {"collection", "T"}, {"mode", "Dark"}});
    EXPECT_FLOAT_EQ(node(s, r)->opacity, 1.0f);
    // The records are kept to compare addresses below. A node rebuilt with equal contents would
    // fail that check.
    const model::NodeRecord frame = node(s, f), rect = node(s, r);
    // The mode is given by id this time, after its name before; both lead to the same stored
    // choice, so nothing changes.
    run(s, "variable.setMode", Json{{"ids", ids({f})}, {"collection", "T"}, {"mode", c + "/mode2"}});
    EXPECT_EQ(node(s, f).get(), frame.get());
    EXPECT_EQ(node(s, r).get(), rect.get());
}

}  // namespace
}  // namespace brendosta::engine::testing
