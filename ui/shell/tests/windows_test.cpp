#include "ui/shell/windows.h"

#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "model/document.h"
#include "ui/control/control_methods.h"
#include "ui/panels/home/home_draw.h"

namespace brendosta::ui {
namespace {

class FakeToolkit final : public Toolkit {
  public:
    std::vector<std::uint64_t> repaints;
    std::vector<std::uint64_t> focused;
    std::map<std::uint64_t, std::pair<int, int>> positions;
    double now() const override { return 0; }
    void repaint(std::uint64_t window) override { repaints.push_back(window); }
    void repaint_after(std::uint64_t, double) override {}
    std::optional<bool> window_hidden(std::uint64_t) const override { return std::nullopt; }
    void capture_screenshot(std::uint64_t) override {}
    void close_main_window() override {}
    void focus_window(std::uint64_t window) override { focused.push_back(window); }
    std::optional<std::pair<int, int>> window_position(std::uint64_t window) const override {
        auto it = positions.find(window);
        if (it == positions.end()) return std::nullopt;
        return it->second;
    }
};

// Three saved documents A, B and C, C active, in the main window.
AppState three_documents() {
    engine::Session session;
    for (const char* name : {"A", "B", "C"}) {
        model::Document doc = model::new_document(name);
        doc.current_page = model::add_page(doc, "Page 1");
        engine::Session one = engine::session_with_document(std::move(doc));
        one.tabs[0].id = session.tabs.size() + 1;
        session.tabs.push_back(std::move(one.tabs[0]));
    }
    session.active = 2;
    return app_state_new(std::move(session), PlatformServices{});
}

std::vector<std::string> files_of(const AppState& app, std::uint64_t window) {
    const json::Json list = *ui_control(const_cast<AppState&>(app), "window.list", {});
    for (const json::Json& w : list)
        if (w["id"].get<std::uint64_t>() == window) return w["files"].get<std::vector<std::string>>();
    return {"no such window"};
}

NewWindowSource move(std::size_t index) {
    return NewWindowSource{NewWindowSource::Kind::move_tab, {}, index};
}

TEST(Windows, RequestsAnswerAsTheWindowsAre) {
    // Each step runs on the state the earlier ones left.
    struct Step {
        std::string method;
        json::Json params;
        tl::expected<json::Json, std::string> answer;
    };
    const std::vector<Step> steps = {
        {"window.new", json::Json{{"index", 0}}, json::Json{{"window", 1}}},
        {"window.new", json::Json{{"index", 1}}, json::Json{{"window", 2}}},
        {"window.new", json::Json{{"index", 3}}, tl::unexpected(std::string("no open file 3"))},
        {"window.focus", json::Json{{"id", 9}}, tl::unexpected(std::string("no window 9"))},
        {"window.focus", json::Json{{"id", 0}}, json::Json{{"focused", 0}}},
        {"window.focus", json::Json{{"id", 2}}, json::Json{{"focused", 2}}},
    };
    AppState app = three_documents();
    FakeToolkit toolkit;
    app.toolkit = &toolkit;
    for (const Step& step : steps) {
        const std::size_t windows = app.windows.size();
        const auto answer = ui_control(app, step.method, step.params);
        EXPECT_EQ(answer, step.answer) << step.method << " " << step.params.dump();
        if (!step.answer) EXPECT_EQ(app.windows.size(), windows) << step.params.dump();
    }
    EXPECT_EQ(app.session.tabs.size(), 3u);
    EXPECT_EQ(files_of(app, 0), std::vector<std::string>{"C"});
    EXPECT_EQ(files_of(app, 1), std::vector<std::string>{"A"});
    EXPECT_EQ(files_of(app, 2), std::vector<std::string>{"B"});
    const json::Json list = *ui_control(app, "window.list", {});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2]["focused"], true);
    EXPECT_EQ(list[0]["focused"], false);
    // The focus requests reach the windows.
    handle_window_requests(app);
    EXPECT_EQ(toolkit.focused, (std::vector<std::uint64_t>{0, 2}));
}

TEST(Windows, SerialsAreNeverReused) {
    AppState app = three_documents();
    ASSERT_EQ(open_in_new_window(app, move(0), std::nullopt), 1u);
    ASSERT_EQ(open_in_new_window(app, move(1), std::nullopt), 2u);
    // Window 1's closing sequence ended: the main window's frame closes its tab and drops it.
    app.windows_to_close.push_back(1);
    windows_logic(app, false);
    ASSERT_EQ(app.windows.size(), 1u);
    EXPECT_EQ(app.session.tabs.size(), 2u);
    EXPECT_EQ(open_in_new_window(app, move(0), std::nullopt), 3u);
}

TEST(Windows, RefusalsAndMovesLeaveTheTabsWhereTheyBelong) {
    AppState app = three_documents();
    app.screen_reader_running = true;
    EXPECT_EQ(
        open_in_new_window(app, move(0), std::nullopt),
        tl::unexpected(std::string("With a screen reader running, files open as tabs in the main window")));
    EXPECT_TRUE(app.windows.empty());
    // A new document still opens, as a tab of the main window.
    EXPECT_FALSE(open_in_new_window(app, NewWindowSource{}, std::nullopt));
    EXPECT_EQ(app.session.tabs.size(), 4u);
    EXPECT_EQ(window_of_tab(app, app.session.tabs[3].id), 0u);

    app.screen_reader_running = false;
    ASSERT_EQ(open_in_new_window(app, move(0), std::nullopt), 1u);
    ASSERT_TRUE(ui_control(app, "window.new", json::Json{{"index", 1}}));
    app.windows[0].documents.push_back(app.session.tabs[1].id);  // window 1 shows A and B
    app.windows[1].documents.clear();
    app.windows.pop_back();
    ASSERT_EQ(files_of(app, 1), (std::vector<std::string>{"A", "B"}));
    // Moving A, which window 1 shows, into a new window leaves window 1 with B.
    ASSERT_EQ(open_in_new_window(app, move(0), std::nullopt), 3u);
    EXPECT_EQ(files_of(app, 1), std::vector<std::string>{"B"});
    EXPECT_EQ(files_of(app, 3), std::vector<std::string>{"A"});
    EXPECT_EQ(window_title_of(app, 1), "B \u2013 Pelto");
}

TEST(Windows, TheMainWindowStaysWhileAnExtraOneIsOpen) {
    AppState app = three_documents();
    EXPECT_TRUE(windows_logic(app, true));  // no extra window, nothing unsaved: it closes
    app = three_documents();
    ASSERT_TRUE(open_in_new_window(app, move(0), std::nullopt));
    EXPECT_FALSE(windows_logic(app, true));
    EXPECT_FALSE(app.quit_confirmed);
    EXPECT_FALSE(app.quitting);
}

TEST(Windows, AnExtraWindowKeepsItsStateAndTakesTheTabsItOpens) {
    AppState app = three_documents();
    FakeToolkit toolkit;
    toolkit.positions[0] = {100, 50};
    app.toolkit = &toolkit;
    ASSERT_EQ(open_in_new_window(app, move(0), std::nullopt), 1u);
    EXPECT_EQ(app.windows[0].position, (std::pair{132, 82}));
    EXPECT_EQ(app.windows[0].size, (std::pair{1280, 800}));
    app.palette_open = false;
    ExtraWindowFrame frame;
    std::string shown;
    frame.frame = [&] {
        shown = active_tab(app)->document->name;
        app.palette_open = true;
        ASSERT_TRUE(run_ui_command(app, "file.new", json::Json::object()));
    };
    draw_extra_window(app, 1, frame);
    EXPECT_EQ(shown, "A");
    EXPECT_FALSE(app.palette_open);  // the main window's own
    EXPECT_EQ(app.current_window, 0u);
    EXPECT_EQ(active_tab(app)->document->name, "C");
    ASSERT_EQ(app.session.tabs.size(), 4u);
    EXPECT_EQ(window_of_tab(app, app.session.tabs[3].id), 1u);
    EXPECT_TRUE(app.windows[0].state->palette_open);
    // The window shows the document it opened last.
    EXPECT_EQ(window_title_of(app, 1), tab_window_title(app, 3));
    EXPECT_EQ(app.windows[0].active_document, app.session.tabs[3].id);
}

// The main window gives its place to the oldest extra window once its last tab is gone, or when it is
// asked to close without a tab of its own; that window's record, state, place and tab become the main
// window's.
TEST(Windows, TheOldestExtraWindowTakesTheMainWindowsPlace) {
    AppState app = three_documents();
    MainWindowUpkeep upkeep;
    windows_logic(app, false, &upkeep);  // the main window shows C
    ASSERT_EQ(open_in_new_window(app, move(0), std::pair{300, 200}), 1u);
    ASSERT_EQ(open_in_new_window(app, move(1), std::pair{600, 400}), 2u);
    app.windows[0].size = std::pair{900, 700};
    app.windows[0].state->palette_open = true;
    windows_logic(app, false, &upkeep);
    ASSERT_EQ(app.windows.size(), 2u);  // C is still the main window's
    EXPECT_FALSE(upkeep.place);
    ASSERT_TRUE(run_ui_command(app, "file.close", json::Json{{"index", 2}}));
    EXPECT_FALSE(windows_logic(app, false, &upkeep));
    ASSERT_EQ(app.windows.size(), 1u);
    EXPECT_EQ(app.windows[0].id, 2u);
    EXPECT_EQ(upkeep.place, (MainWindowPlace{std::pair{300, 200}, std::pair{900, 700}}));
    EXPECT_EQ(active_tab(app)->document->name, "A");
    EXPECT_EQ(window_of_tab(app, app.session.tabs[0].id), 0u);
    EXPECT_TRUE(app.palette_open);      // window 1's own
    EXPECT_EQ(app.focused_window, 2u);  // the last one opened keeps the focus

    // A main window that never had a tab of its own stays until it is asked to close.
    app = app_state_new(engine::Session{}, PlatformServices{});
    upkeep = {};
    windows_logic(app, false, &upkeep);
    ASSERT_EQ(open_in_new_window(app, NewWindowSource{}, std::pair{50, 60}), 1u);
    windows_logic(app, false, &upkeep);
    EXPECT_EQ(app.windows.size(), 1u);
    EXPECT_FALSE(upkeep.place);
    EXPECT_FALSE(windows_logic(app, true, &upkeep));
    EXPECT_TRUE(app.windows.empty());
    EXPECT_FALSE(app.quitting);
    ASSERT_TRUE(upkeep.place);
    EXPECT_EQ(upkeep.place->position, (std::pair{50, 60}));
    EXPECT_TRUE(window_has_own_tab(app));
}

// A window without a tab of its own shows Home, not the document another window shows.
TEST(Windows, AWindowWithoutATabOfItsOwnShowsHome) {
    AppState app = three_documents();
    EXPECT_FALSE(home_showing(app));
    ASSERT_EQ(open_in_new_window(app, move(0), std::nullopt), 1u);
    ASSERT_EQ(open_in_new_window(app, move(1), std::nullopt), 2u);
    ASSERT_EQ(open_in_new_window(app, move(2), std::nullopt), 3u);
    EXPECT_TRUE(home_showing(app));
    app.current_window = 2;
    EXPECT_FALSE(home_showing(app));
    app.windows[1].documents.clear();
    EXPECT_TRUE(home_showing(app));
}

TEST(Windows, TitlesFollowTheShownTab) {
    AppState app = three_documents();
    EXPECT_EQ(tab_window_title(app, std::nullopt), "Pelto");
    EXPECT_EQ(tab_window_title(app, 0), "A \u2013 Pelto");
    ASSERT_TRUE(run_ui_command(app, "file.rename", json::Json{{"name", "C2"}}));
    EXPECT_EQ(tab_window_title(app, 2), "C2 \u2022 \u2013 Pelto");
}

TEST(Windows, TabRectanglesPairWithTheShownTabs) {
    const std::vector<std::uint64_t> ids = {7, 8, 9};
    const std::vector<ui_support::Rect> rects = {{0, 0, 10, 10}, {10, 0, 20, 10}};
    const auto pairs = pair_tab_rects(ids, 1, rects);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first, 8u);
    EXPECT_EQ(pairs[1].first, 9u);
    EXPECT_EQ(pairs[1].second.x0, 10);
    EXPECT_DEATH((void)pair_tab_rects(ids, 2, rects), "");
}

}  // namespace
}  // namespace brendosta::ui
