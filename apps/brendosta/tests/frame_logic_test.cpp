/*
 * Tests the per-frame logic without a window: the title, the order of one frame's hooks, the
 * intake of control requests and the single give-back after start-up. The hooks append to a list,
 * so a wrong order or an extra call shows in a plain vector comparison. FrameLogic, the request
 * lists and StartupSettle carry state between calls, so the steps within a test build on each
 * other and can't be reordered.
 */
#include "apps/brendosta/frame_logic.h"

#include <gtest/gtest.h>

#include "model/document.h"

namespace brendosta::app {
namespace {

engine::Session plan_session() {
    return engine::session_with_document(model::new_document("Plan"));
}

TEST(WindowTitle, FollowsTheActiveTab) {
    engine::Session s = plan_session();
    // With saved equal to the document the tab counts as unchanged, so the bullet below comes from
    // extra_dirty alone.
    s.tabs[0].saved = s.tabs[0].document;
    EXPECT_EQ(window_title(s, false), "Plan \u2013 Pelto");
    s.tabs[0].extra_dirty = true;
    EXPECT_EQ(window_title(s, false), "Plan \u2022 \u2013 Pelto");
    EXPECT_EQ(window_title(s, true), "Pelto");
    EXPECT_EQ(window_title(engine::Session{}, false), "Pelto");
}

// Each hook records its name, so a test sees the order of one frame.
struct Recorder {
    std::vector<std::string> calls;
    std::optional<double> repaint_after;
    // The lambdas hold this, so the Recorder must outlive the hooks; repaint_after is read at each
    // call, so a test may change it between frames.
    FrameHooks hooks() {
        FrameHooks h;
        h.fill_context_slot = [this] { calls.push_back("context"); };
        h.take_control_requests = [this] { calls.push_back("take"); };
        h.control_requests_before_frame = [this] { calls.push_back("before_frame"); };
        h.windows_logic = [this] { calls.push_back("windows"); };
        h.set_window_title = [this](const std::string& t) { calls.push_back("title " + t); };
        h.recovery_tick = [this](double t) {
            calls.push_back("recovery " + std::to_string(static_cast<int>(t)));
            return repaint_after;
        };
        h.request_repaint_after = [this](double s) {
            calls.push_back("repaint " + std::to_string(static_cast<int>(s)));
        };
        return h;
    }
};

TEST(FrameLogic, CallOrderAndTitleSentOnlyWhenChanged) {
    engine::Session s = plan_session();
    s.tabs[0].saved = s.tabs[0].document;
    Recorder r;
    r.repaint_after = 3.0;
    FrameLogic logic;
    run_frame_logic(logic, r.hooks(), &s, 7.0);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"context", "take", "before_frame", "windows",
                                                 "title Plan \u2013 Pelto", "recovery 7", "repaint 3"}));
    r.calls.clear();
    r.repaint_after.reset();
    // The same logic object still holds the title sent last, so an equal one is not sent again; an
    // empty recovery_tick result asks for no repaint.
    run_frame_logic(logic, r.hooks(), &s, 8.0);
    EXPECT_EQ(r.calls,
              (std::vector<std::string>{"context", "take", "before_frame", "windows", "recovery 8"}));
}

TEST(FrameLogic, WithoutStateOnlyTheContextSlotIsFilled) {
    Recorder r;
    FrameLogic logic;
    run_frame_logic(logic, r.hooks(), nullptr, 1.0);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"context"}));
    EXPECT_TRUE(logic.title_cache.empty());
}

TEST(FrameLogic, TakesControlRequestsUpToEight) {
    struct Req {
        int id;
        bool waits = true;
    };
    auto waits = [](const Req& r) { return r.waits; };
    std::vector<Req> taken(5, Req{0}), queue;
    for (int i = 1; i <= 10; ++i)
        queue.push_back(Req{i});
    // Five are held and the limit is eight, so ids 1 to 3 move over in queue order and 4 to 10
    // stay.
    take_control_requests(taken, queue, waits);
    EXPECT_EQ(taken.size(), 8u);
    EXPECT_EQ(taken.back().id, 3);
    ASSERT_EQ(queue.size(), 7u);
    EXPECT_EQ(queue.front().id, 4);

    // Full: only abandoned requests leave the queue.
    queue[1].waits = false;
    take_control_requests(taken, queue, waits);
    EXPECT_EQ(taken.size(), 8u);
    EXPECT_EQ(queue.size(), 6u);

    // An abandoned request among those held makes room: eight drop to seven, then id 4 moves in
    // from the queue's front.
    taken[0].waits = false;
    take_control_requests(taken, queue, waits);
    EXPECT_EQ(taken.size(), 8u);
    EXPECT_EQ(taken.back().id, 4);
}

TEST(StartupSettle, TheHeapIsGivenBackOnceWhenTheFontsAreIndexedAndStartUpHadItsSeconds) {
    StartupSettle settle;
    // Before the fonts are indexed nothing is asked: their thread asks for a frame when it is done.
    EXPECT_EQ(settle.step(10.0, false), std::nullopt);
    // The count began with the call at 10.0, fonts or not, so half a second is already used.
    EXPECT_EQ(settle.step(10.5, true), std::optional<double>(kStartupSettleSeconds - 0.5));
    EXPECT_EQ(settle.step(11.0, true), std::optional<double>(kStartupSettleSeconds - 1.0));
    EXPECT_EQ(settle.step(10.0 + kStartupSettleSeconds, true), std::optional<double>(0.0));
    EXPECT_EQ(settle.step(20.0, true), std::nullopt);
    EXPECT_EQ(settle.step(30.0, false), std::nullopt);

    // Fonts indexed late: the time is counted from the first frame, so it comes at once.
    StartupSettle late;
    EXPECT_EQ(late.step(1.0, false), std::nullopt);
    EXPECT_EQ(late.step(1.0 + kStartupSettleSeconds + 3, true), std::optional<double>(0.0));
}

}  // namespace
}  // namespace brendosta::app
