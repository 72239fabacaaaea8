/*
 * Runs each listed command twice in one session, first with the values the document already has
 * and then with new ones. The first run must leave the tab's snapshot and undo history alone; the
 * second must replace the snapshot and add exactly one step.
 */
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

constexpr const char* kTheme = "VariableCollectionId:1";
constexpr const char* kLight = "VariableCollectionId:1/mode1";

// Commands that succeed but end where they began keep the snapshot and leave no undo step; the same
// commands with a real change leave one.
TEST(NoOpSteps, ACommandThatChangesNothingRecordsNoStep) {
    DocBuilder b;
    b.doc.variables.collections.push_back(
        model::Collection{kTheme, "Theme", {{kLight, "Light"}}, std::nullopt});
    model::Variable ink;
    ink.id = "VariableID:1";
    ink.name = "ink";
    ink.collection = kTheme;
    ink.resolved_type = model::VariableType::color;
    // The value is keyed by the mode id, which has to match the mode given to the collection
    // above.
    ink.values = {{kLight, model::ColorValue{{1, 0, 0, 1}}}};
    b.doc.variables.variables.push_back(ink);
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    // These two commands set up the state that the first case repeats; without the binding, its
    // `same` parameters would be a real change.
    run(s, "style.create", Json{{"type", "paint"}, {"name", "Red"}, {"value", "#FF0000"}});
    run(s, "style.bind", Json{{"style", "Red"}, {"field", "fill"}, {"variable", "ink"}});
    struct Case {
        const char* command;
        Json same;
        Json changed;
    };
    const Case cases[] = {
        {"style.bind", Json{{"style", "Red"}, {"field", "fill"}, {"variable", "ink"}},
         Json{{"style", "Red"}, {"field", "fill"}}},
        {"variable.renameCollection", Json{{"collection", kTheme}, {"name", "Theme"}},
         Json{{"collection", kTheme}, {"name", "Colours"}}},
        {"variable.renameMode", Json{{"collection", kTheme}, {"mode", kLight}, {"name", "Light"}},
         Json{{"collection", kTheme}, {"mode", kLight}, {"name", "Day"}}},
        {"object.rename", Json{{"ids", ids({r})}, {"name", "R"}}, Json{{"ids", ids({r})}, {"name", "S"}}},
    };
    for (const Case& c : cases) {
        const Snapshot before = s.tabs[0].document;
        // Counted anew for each case, because the changes made by earlier cases stay in the same
        // session's history.
        const std::size_t steps = s.tabs[0].history.undo.size();
        run(s, c.command, c.same);
        // Compares addresses and not contents: a rebuilt document that happens to be equal would
        // still fail.
        EXPECT_EQ(s.tabs[0].document.get(), before.get()) << c.command;
        EXPECT_EQ(s.tabs[0].history.undo.size(), steps) << c.command;
        run(s, c.command, c.changed);
        EXPECT_NE(s.tabs[0].document.get(), before.get()) << c.command;
        EXPECT_EQ(s.tabs[0].history.undo.size(), steps + 1) << c.command;
    }
}

}  // namespace
}  // namespace brendosta::engine::testing
