#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "model/document.h"
#include "ui/player/player_state.h"
#include "ui/shell/closing.h"
#include "ui/shell/tab_bar.h"
#include "ui/state/app_state.h"
#include "ui/state/ui_requests.h"
#include "ui/testing/headless_ui.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {
namespace {

using ui_support::PaintShape;
using ui_support::Rect;

struct BarFixture {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    testing::HeadlessUi h{1000, 300};
    TabBarContext context;
    TabBarRequests last;

    explicit BarFixture(std::vector<std::pair<std::string, bool>> tabs) {
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            engine::DocumentTab tab = engine::new_tab_from_document(model::new_document(tabs[i].first));
            tab.id = 10 + i;
            tab.extra_dirty = tabs[i].second;
            app.session.tabs.push_back(std::move(tab));
        }
    }
    void frame(float width = 1000) {
        h.frame([&](ui_support::Ui& ui) {
            last = draw_title_and_tab_bar(app, ui, Rect{0, 0, width, 40}, context);
        });
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
            out.push_back(s->text);
        return out;
    }
};

TEST(TabBarDrawing, NamesUnsavedMarksAndAccessibleTabs) {
    BarFixture f({{"Plan", false}, {"Draft", true}});
    f.app.session.active = 0;
    f.frame();
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"Plan", "Draft", "\u2022"}));
    const AccessibilityFrame& a = accessibility_frame(f.h.memory);
    std::vector<std::pair<std::string, bool>> tabs;
    for (const auto& [id, node] : a.nodes)
        if (node.role == AccessRole::tab) tabs.emplace_back(node.name, node.checked.value_or(false));
    std::sort(tabs.begin(), tabs.end());
    EXPECT_EQ(tabs,
              (std::vector<std::pair<std::string, bool>>{{"Draft", false}, {"Home", false}, {"Plan", true}}));
}

TEST(TabBarDrawing, ClicksBecomeCommands) {
    BarFixture f({{"Plan", false}, {"Draft", false}});
    f.app.session.active = 0;
    f.frame();
    // The second tab's body: Home ends at 52, the first tab is 120 wide.
    f.h.click(52 + 120 + 30, 20);
    for (int i = 0; i < 3 && !f.last.switch_to; ++i)
        f.frame();
    ASSERT_EQ(f.last.switch_to, 1u);
    run_tab_bar_requests(f.app, f.last, f.context);
    EXPECT_EQ(f.app.session.active, 1u);

    // Its close area closes it (saved: no question).
    f.h.click(52 + 240 - 16, 20);
    for (int i = 0; i < 3 && !f.last.close; ++i)
        f.frame();
    ASSERT_EQ(f.last.close, 1u);
    EXPECT_FALSE(f.last.switch_to);
    run_tab_bar_requests(f.app, f.last, f.context);
    ASSERT_EQ(f.app.session.tabs.size(), 1u);
    EXPECT_EQ(f.app.session.tabs[0].document->name, "Plan");
}

TEST(TabBarDrawing, ClosingAnUnsavedTabAsksInsteadOfDiscarding) {
    BarFixture f({{"Plan", true}});
    TabBarRequests r;
    r.close = 0;
    run_tab_bar_requests(f.app, r, f.context);
    drain_ui_requests(f.app);
    ASSERT_EQ(f.app.session.tabs.size(), 1u);
    EXPECT_EQ(f.app.close_flow.state, CloseState::asking);
    EXPECT_EQ(f.app.close_flow.asked, 10u);
}

// The close area of an unsaved tab that asks about its changes closes the save-version form first;
// a tab that closes without asking, a tab in a live session or a stale index leave it as it is.
TEST(TabBarDrawing, ClosingAnUnsavedTabClosesTheSaveVersionForm) {
    struct Case {
        const char* name;
        bool dirty;
        bool live;
        std::size_t index;
        bool cleared;
    };
    const Case cases[] = {
        {"unsaved", true, false, 0, true},
        {"saved", false, false, 0, false},
        {"unsaved, in a live session", true, true, 0, false},
        {"no such tab", true, false, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarFixture f({{"Plan", c.dirty}, {"Other", false}});
        if (c.live) {
            engine::LiveEntry entry;
            entry.shared_tab = 10;
            entry.state = engine::LiveConnection::live;
            f.app.session.live.entries[1] = entry;
        }
        VersionForm form;
        form.name = "Kickoff";
        form.open = true;
        f.app.version_form = form;
        TabBarRequests r;
        r.close = c.index;
        run_tab_bar_requests(f.app, r, f.context);
        EXPECT_EQ(f.app.version_form.open, !c.cleared);
        EXPECT_EQ(f.app.version_form.name, c.cleared ? "" : "Kickoff");
        EXPECT_TRUE(!c.cleared || f.app.version_form == VersionForm{});
    }
}

TEST(TabBarDrawing, OverflowShowsARunAndListsEveryTab) {
    std::vector<std::pair<std::string, bool>> many;
    for (int i = 0; i < 30; ++i)
        many.emplace_back("File " + std::to_string(i), false);
    BarFixture f(many);
    f.app.session.active = 20;
    f.frame(700);  // A = 700 − 156 = 544: ⌊512 / 96⌋ = 5 tabs
    const auto texts = f.texts();
    EXPECT_EQ(texts, (std::vector<std::string>{"File 18", "File 19", "File 20", "File 21", "File 22"}));
    // "Open files" sits right after the last shown tab.
    f.h.click(52 + 544 - 32 + 16, 20);
    for (int i = 0; i < 3; ++i)
        f.frame(700);
    EXPECT_EQ(f.texts().size(), 5u + 30u);
    // The list lies below the 40-point bar, in a pop-up of its own, and a row switches to its file.
    const PaintShape* row = nullptr;
    for (const auto* s : f.h.painter.of_kind(PaintShape::Kind::galley))
        if (s->text == "    File 3") row = s;
    ASSERT_NE(row, nullptr);
    EXPECT_GT(row->rect.y0, 40);
    f.h.click((row->rect.x0 + row->rect.x1) / 2, (row->rect.y0 + row->rect.y1) / 2);
    std::optional<std::size_t> switched;
    for (int i = 0; i < 3 && !switched; ++i) {
        f.frame(700);
        switched = f.last.switch_to;
    }
    EXPECT_EQ(switched, 3u);
    f.frame(700);
    EXPECT_EQ(f.texts().size(), 5u);  // and the list closed
}

// The main window and an extra one draw their bars in turn: neither takes the other's tabs for new ones.
TEST(TabBarDrawing, EachWindowKeepsItsOwnTabMotion) {
    BarFixture f({{"Plan", false}, {"Draft", false}});
    WindowRecord extra;
    extra.id = 1;
    extra.documents = {11};
    f.app.windows.push_back(extra);
    for (int round = 0; round < 3; ++round) {
        for (std::uint64_t window : {0u, 1u}) {
            f.app.current_window = window;
            f.app.session.active = window;
            f.frame();
            if (round > 0) EXPECT_FALSE(f.last.animating) << "window " << window << ", round " << round;
        }
    }
    EXPECT_EQ(f.texts(), std::vector<std::string>{"Draft"});
}

TEST(TabBarDrawing, TearOffOpensAWindowUnlessAScreenReaderRuns) {
    BarFixture f({{"Plan", false}});
    TabBarRequests r;
    r.tear_off = std::pair{std::size_t{0}, std::optional<ui_support::Point>(ui_support::Point{100, 200})};
    f.context.screen_reader = true;
    run_tab_bar_requests(f.app, r, f.context);
    EXPECT_EQ(f.app.status.text, "With a screen reader running, files open as tabs in the main window");
    EXPECT_EQ(f.app.session.tabs.size(), 1u);
    EXPECT_TRUE(f.app.windows.empty());
    f.context.screen_reader = false;
    f.app.screen_reader_running = false;
    f.app.status = {};
    f.context.outer_position = ui_support::Point{40, 30};
    run_tab_bar_requests(f.app, r, f.context);
    EXPECT_EQ(f.app.status.text, "");
    EXPECT_EQ(f.app.session.tabs.size(), 1u);
    ASSERT_EQ(f.app.windows.size(), 1u);
    EXPECT_EQ(f.app.windows[0].documents, std::vector<std::uint64_t>{f.app.session.tabs[0].id});
    // The window opens where the pointer let go, on the screen, with the pointer over its tab.
    EXPECT_EQ(f.app.windows[0].position, (std::pair{80, 210}));
}

// A right click on a tab opens its menu; "Open in new window" moves that tab into a window of its own,
// which the window system places (no pointer position).
TEST(TabBarDrawing, TheTabMenuOpensTheTabInANewWindow) {
    BarFixture f({{"Plan", false}, {"Draft", false}});
    f.app.session.active = 0;
    auto frame_and_run = [&] {
        f.frame();
        run_tab_bar_requests(f.app, f.last, f.context);
    };
    frame_and_run();
    // Draft's body (172–292).
    f.h.move(52 + 120 + 30, 20);
    f.h.button(true, 1);
    frame_and_run();
    f.h.button(false, 1);
    frame_and_run();
    const auto texts = f.texts();
    ASSERT_NE(std::find(texts.begin(), texts.end(), "Open in new window"), texts.end());
    EXPECT_TRUE(f.app.windows.empty());
    // The entry sits under the bar where the pointer was.
    f.h.click(52 + 120 + 60, 40 + 13);
    for (int i = 0; i < 3 && f.app.windows.empty(); ++i)
        frame_and_run();
    ASSERT_EQ(f.app.windows.size(), 1u);
    EXPECT_EQ(f.app.windows[0].documents, std::vector<std::uint64_t>{11});
    EXPECT_FALSE(f.app.windows[0].position);
    EXPECT_EQ(f.app.session.tabs.size(), 2u);
}

// Plan (52–172) dragged by its body to x 380, past Third's centre, and let go at different heights:
// on the bar or within 12 of it it moves there, further off it stays, and far off (more than 80 from
// the centre line) it opens in a window of its own.
TEST(TabBarDrawing, ReleasingADraggedTabMovesItOrOpensAWindow) {
    struct Case {
        float release_y;
        std::vector<std::uint64_t> order;
        std::vector<std::uint64_t> torn_off;  // the new window's tabs
    };
    for (const Case& c : std::vector<Case>{
             {20, {11, 12, 10}, {}},
             {52, {11, 12, 10}, {}},
             {60, {10, 11, 12}, {}},
             {130, {10, 11, 12}, {10}},
             {-70, {10, 11, 12}, {10}},
         }) {
        BarFixture f({{"Plan", false}, {"Draft", false}, {"Third", false}});
        auto frame_and_run = [&] {
            f.frame();
            run_tab_bar_requests(f.app, f.last, f.context);
        };
        frame_and_run();
        f.h.move(82, 20);
        f.h.button(true);
        frame_and_run();
        for (float x : {120.0f, 250.0f, 380.0f}) {
            f.h.move(x, c.release_y);
            frame_and_run();
        }
        f.h.button(false);
        for (int i = 0; i < 3; ++i)
            frame_and_run();
        std::vector<std::uint64_t> order;
        for (const auto& tab : f.app.session.tabs)
            order.push_back(tab.id);
        EXPECT_EQ(order, c.order) << c.release_y;
        EXPECT_EQ(f.app.status.text, "") << c.release_y;
        EXPECT_EQ(f.app.windows.empty() ? std::vector<std::uint64_t>{} : f.app.windows[0].documents,
                  c.torn_off)
            << c.release_y;
    }
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// Two saved files, Plan (id 10) and Draft (id 11), Plan presented; the Present tab lies after Draft:
// its body from 292 to 388, its close area to 420.
struct PresentFixture : BarFixture {
    PresentFixture() : BarFixture({{"Plan", false}, {"Draft", false}}) {
        app.session.active = 0;
        app.presenter = std::make_shared<PlayerState>(new_player_state(model::NodeId{}));
        app.presenter->tab_id = 10;
    }
    // Clicks and runs what the bar asked for.
    void click_and_run(float x) {
        frame();
        h.click(x, 20);
        for (int i = 0; i < 3; ++i) {
            frame();
            run_tab_bar_requests(app, last, context);
        }
    }
    // Tab names and whether each is announced as selected.
    std::vector<std::pair<std::string, bool>> announced() {
        frame();
        std::vector<std::pair<std::string, bool>> out;
        for (const auto& [id, node] : accessibility_frame(h.memory).nodes)
            if (node.role == AccessRole::tab) out.emplace_back(node.name, node.checked.value_or(false));
        std::sort(out.begin(), out.end());
        return out;
    }
};

using Announced = std::vector<std::pair<std::string, bool>>;

TEST(PresentTab, IsTheSelectedTabWhilePresentingAndTakesItsRoomFromTheFiles) {
    PresentFixture f;
    EXPECT_EQ(f.announced(),
              (Announced{{"Draft", false}, {"Home", false}, {"Plan", false}, {"Present", true}}));
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"Plan", "Draft", "Present"}));
    // It takes 128 from the files' room: eight files at 96 (768) fit the 844 points of a 1000-wide bar
    // without it, not the 716 left with it.
    TabBarInput in;
    in.bar = {0, 0, 1000, 40};
    in.widths.assign(8, 120);
    EXPECT_FALSE(layout_tab_bar(in).overflow);
    in.presentation = true;
    const TabBarLayout with = layout_tab_bar(in);
    EXPECT_TRUE(with.overflow);
    ASSERT_TRUE(with.presentation_tab);
    EXPECT_EQ(with.presentation_tab->x0, with.overflow_button->x1);
    EXPECT_EQ(with.new_file.x0, with.presentation_tab->x1 + 6);
    // Without a presentation there is no Present tab, and the active file's tab is the selected one.
    f.app.presenter.reset();
    f.frame();
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"Plan", "Draft"}));
    const Announced after = f.announced();
    EXPECT_NE(std::find(after.begin(), after.end(), std::pair<std::string, bool>{"Plan", true}), after.end());
}

TEST(PresentTab, HomeAndAnotherFilePutThePresentationAsideAndItsTabResumesIt) {
    PresentFixture f;
    const PlayerState* player = f.app.presenter.get();
    f.click_and_run(30);  // Home
    EXPECT_TRUE(f.app.home_shown);
    EXPECT_FALSE(f.app.presenter);
    EXPECT_EQ(f.app.stashed_presenter.get(), player);
    EXPECT_EQ(f.announced(),
              (Announced{{"Draft", false}, {"Home", true}, {"Plan", false}, {"Present", false}}));

    f.click_and_run(172 + 40);  // Draft
    EXPECT_EQ(f.app.session.active, 1u);
    EXPECT_FALSE(f.app.home_shown);
    EXPECT_FALSE(f.app.presenter);

    f.click_and_run(292 + 40);  // Present: back to the same player, on Plan
    EXPECT_EQ(f.app.presenter.get(), player);
    EXPECT_FALSE(f.app.stashed_presenter);
    EXPECT_EQ(f.app.session.active, 0u);
    EXPECT_FALSE(f.app.home_shown);
    EXPECT_EQ(f.announced(),
              (Announced{{"Draft", false}, {"Home", false}, {"Plan", false}, {"Present", true}}));
}

TEST(PresentTab, ItsCloseAreaOrClosingItsFileEndsThePresentation) {
    PresentFixture shown;
    shown.click_and_run(388 + 16);
    EXPECT_FALSE(shown.app.presenter);
    EXPECT_FALSE(shown.app.stashed_presenter);
    EXPECT_EQ(shown.app.session.tabs.size(), 2u);  // the files stay

    PresentFixture aside;
    put_presentation_aside(aside.app);
    aside.app.session.active = 1;
    aside.click_and_run(172 + 120 - 16);  // Draft's close: the presented file stays open
    EXPECT_TRUE(aside.app.stashed_presenter);
    aside.click_and_run(52 + 120 - 16);  // Plan's close
    ASSERT_EQ(aside.app.session.tabs.size(), 0u);
    EXPECT_FALSE(aside.app.stashed_presenter);

    // Closed by a command (a shortcut, the menu): the next frame's bar drops the presentation with it.
    PresentFixture command;
    put_presentation_aside(command.app);
    ASSERT_TRUE(run_ui_command(command.app, "file.close", json::Json{{"index", 1}}));
    command.frame();
    run_tab_bar_requests(command.app, command.last, command.context);
    EXPECT_TRUE(command.app.stashed_presenter) << "its file is still open";
    ASSERT_TRUE(run_ui_command(command.app, "file.close", json::Json{{"index", 0}}));
    command.frame();
    run_tab_bar_requests(command.app, command.last, command.context);
    EXPECT_FALSE(command.app.stashed_presenter);

    // A file closed some other way: the Present tab drops what it can no longer play.
    PresentFixture gone;
    put_presentation_aside(gone.app);
    gone.app.session.tabs.erase(gone.app.session.tabs.begin());
    gone.app.session.active = 0;
    resume_presentation(gone.app);
    EXPECT_FALSE(gone.app.presenter);
    EXPECT_FALSE(gone.app.stashed_presenter);
}

// Which new files a window takes after a control request ran in it.
TEST(WindowTabFilter, OnlyFilesNewerThanTheMarkThatNoOtherShownWindowHolds) {
    const auto tabs_with = [](std::vector<std::uint64_t> ids) {
        std::vector<engine::DocumentTab> out;
        for (std::uint64_t id : ids) {
            engine::DocumentTab tab = engine::new_tab_from_document(model::new_document("File"));
            tab.id = id;
            out.push_back(std::move(tab));
        }
        return out;
    };
    struct Case {
        const char* what;
        std::uint64_t mark;
        std::vector<WindowRecord> windows;  // the first is the window the request ran in
        std::vector<std::uint64_t> taken;
    };
    const std::vector<engine::DocumentTab> tabs = tabs_with({3, 7, 5, 9});
    for (const Case& c : std::vector<Case>{
             {"no other window: every newer file, in tab order", 4, {{.id = 1, .viewport = 11}}, {7, 5, 9}},
             {"nothing opened", 9, {{.id = 1, .viewport = 11}}, {}},
             {"held by a window on screen",
              4,
              {{.id = 1, .viewport = 11}, {.id = 2, .documents = {7}, .viewport = 12}},
              {5, 9}},
             {"held by a window not made yet",
              4,
              {{.id = 1, .viewport = 11}, {.id = 2, .documents = {7}, .viewport = 0}},
              {7, 5, 9}},
             {"the first holder decides",
              4,
              {{.id = 1, .viewport = 11},
               {.id = 2, .documents = {9}, .viewport = 0},
               {.id = 3, .documents = {9}, .viewport = 13}},
              {7, 5, 9}},
             {"already the window's", 4, {{.id = 1, .documents = {5}, .viewport = 11}}, {7, 9}},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(new_tabs_for_window(tabs, c.mark, c.windows[0], c.windows), c.taken);
    }
}

}  // namespace
}  // namespace brendosta::ui
