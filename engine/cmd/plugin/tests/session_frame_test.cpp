// A frame made in a plug-in host's room over one tab (taken in line) against the same frame made without
// a room (the walk over every tab): the same session after each step, and the room left holding nothing.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/cmd/plugin/session_frame.h"
#include "engine/cmd/plugin/tests/plugin_fixture.h"
#include "model/tree.h"

namespace brendosta::engine::testing {
namespace {

// Built once and kept static, since the sessions below hold only a pointer to the registry and it
// has to outlive them.
const CommandRegistry& frame_registry() {
    static const CommandRegistry r = [] {
        std::vector<CommandRecord> rows = test_commands();
        rows.push_back({"test.newTab", "New tab", "{}", new_tab, true});
        return CommandRegistry(std::move(rows));
    }();
    return r;
}

// Plain copies of what a tab holds, so two sessions with separate documents compare by content.
// The redo list counts by length only, the undo list by its labels in order.
struct TabState {
    std::string first_name;
    double first_x = 0;
    std::vector<std::string> undo_labels;
    std::size_t redo = 0;
    std::size_t limit = 0;
    std::vector<NodeId> selection;
    bool operator==(const TabState&) const = default;
};
struct State {
    std::vector<TabState> tabs;
    std::size_t active = 0;
    std::size_t journal = 0;
    bool operator==(const State&) const = default;
};

// Reads the first child of each tab's page without checking it, so a tab, including one opened by
// `test.newTab`, needs a page with at least one child.
State state_of(const Session& s) {
    State out{{}, s.active, s.journal.size()};
    for (const DocumentTab& t : s.tabs) {
        const auto page = model::node_by_id(*t.document, t.page);
        const auto first = model::node_by_id(*t.document, page->children.front());
        // The empty braces stand for the undo labels, which the loop below fills in.
        TabState ts{first->name, first->transform.e, {}, t.history.redo.size(), t.history.limit, t.selection};
        for (const UndoEntry& e : t.history.undo)
            ts.undo_labels.push_back(e.label);
        out.tabs.push_back(std::move(ts));
    }
    return out;
}

struct Step {
    std::string command;
    json::Json params;
    bool roll_back = false;  // even when the command succeeds
};

// The frame opens before the command runs and lets go of its holds before it ends. A failed
// command rolls back just as a step that asks for it does.
void run_step(Session& s, SessionFrame::Room* room, const Step& step) {
    SessionFrame frame(s, room);
    auto r = execute_command(s, step.command, step.params);
    frame.release_holds();
    if (!r || step.roll_back)
        frame.roll_back();
    else
        frame.commit(step.command);
}

TEST(SessionFrame, ARoomOverOneTabActsAsTheWalk) {
    const json::Json none = json::Json::object();
    // The id comes from one session and is used in two others, so the fixture has to hand out the
    // same ids on each call.
    const NodeId first = first_child(test_session());
    auto move = [&](double x) { return json::Json{{"id", first}, {"x", x}}; };
    struct Case {
        std::string name;
        std::size_t limit;  // of the tab's history, before the steps
        std::vector<Step> steps;
    };
    // With a limit of 1, the second move meets an undo list that is already full. The last two
    // cases change the number of tabs, which a room laid out for one tab has to cope with.
    const std::vector<Case> cases = {
        {"unchanged", 1000, {{"test.query", none}, {"test.query", none, true}}},
        {"changed", 1000, {{"test.setX", move(5)}, {"test.setX", move(6)}, {"test.query", none}}},
        {"rolled back", 1000, {{"test.setX", move(5)}, {"test.setX", move(7), true}, {"test.fail", none}}},
        {"selected",
         1000,
         {{"test.select", json::Json{{"ids", json::Json::array({first})}}}, {"test.query", none}}},
        {"over the limit", 1, {{"test.setX", move(5)}, {"test.setX", move(6)}, {"test.query", none}}},
        {"a tab opened", 1000, {{"test.newTab", none}, {"test.query", none}, {"test.setX", move(3)}}},
        {"a tab opened and closed", 1000, {{"test.newTab", none, true}, {"test.query", none}}},
    };
    for (const Case& c : cases) {
        Session walked = test_session();
        Session roomy = test_session();
        for (Session* s : {&walked, &roomy}) {
            s->registry = &frame_registry();
            s->tabs[0].history.limit = c.limit;
        }
        // The room lives as long as the case, so what one frame leaves in it meets the next.
        SessionFrame::Room room;
        // The first frame lays the room out; those after it take the tab in line.
        run_step(roomy, &room, {"test.query", none});
        run_step(walked, nullptr, {"test.query", none});
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            run_step(walked, nullptr, c.steps[i]);
            run_step(roomy, &room, c.steps[i]);
            // Comparing after each step makes a failure name the step where the two sessions first
            // part.
            EXPECT_EQ(state_of(roomy), state_of(walked)) << c.name << ", step " << i;
            for (const auto& r : room)
                EXPECT_FALSE(r.document) << c.name << ", step " << i;
        }
    }
}

}  // namespace
}  // namespace brendosta::engine::testing
