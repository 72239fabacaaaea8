/*
 * Feeds made-up pointer, wheel and key input to the popups frame by frame, then lays the menu out
 * again to check its rows, rectangles and drawing steps. The app holds whether the menu is open
 * and any pending request, while PopupsHost keeps what lasts between frames: the open submenus,
 * the focus and the context menu's state. Open submenus are listed by their full path, so popup 0
 * is the main menu and popup n belongs to entry n - 1. Time is the fixture's `now`, moved by hand,
 * so hover delays pass without waiting. The later tests cover requests by name, the drawing order
 * of the popups, the arrow keys and the plug-in rows.
 */
#include "ui/menus/main_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/file_access.h"

#include "engine/cmd/view/toggles_panels.h"
#include "ui/menus/frame_popups.h"
#include "ui/menus/model_menu.h"
#include "ui/menus/tests/menus_fixture.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

// An editor whose main menu is already open, with a host that starts with no submenu. `view` shows
// the layout for the present state; only `frame` hands input to the popups.
struct Menu : testing::Editor {
    PopupsHost host;
    Menu() { app.menus.main_menu_open = true; }
    std::vector<MenuPopupView> view(const MenuInput& in) {
        return main_menu_view(app, host.main_menu, in, testing::kMeasure);
    }
    void open_main_menu_path(std::string_view path) { open_main_menu_at(app, host.main_menu, path); }
    PopupsOutcome frame(const MenuInput& in) {
        return frame_popups_input(app, host, in, {}, testing::kMeasure);
    }
    // Two frames are needed: the first lets the menu see the pointer arrive, the second lets it
    // see how long the pointer has stayed.
    void rest(float x, float y, double seconds) {
        frame(at(x, y));
        now += seconds;
        frame(at(x, y));
    }
    // Press and release come in separate frames, as from a real mouse. It uses the fixture's
    // default window size, so a test with another window height has to build its own press and
    // release.
    void click(float x, float y) {
        MenuInput down = at(x, y);
        down.pressed_any = down.primary_pressed = true;
        frame(down);
        MenuInput up = at(x, y);
        up.primary_released = true;
        frame(up);
    }
    // The centre of row `row` of popup `level` as this frame lays them out.
    std::pair<float, float> centre(std::size_t level, std::size_t row) {
        const std::vector<MenuPopupView> v = view(at(0, 0));
        // `at` throws when the popup or row does not exist, so a submenu that failed to open ends
        // the test here instead of giving a wrong point.
        const MenuRect& r = v.at(level).layout.rows.at(row);
        return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    }
    std::size_t row_of(std::size_t level, std::string_view label) {
        const std::vector<MenuPopupView> v = view(at(0, 0));
        for (std::size_t i = 0; i < v.at(level).rows.size(); ++i)
            if (v[level].rows[i].label == label) return i;
        // Without a match the test is marked as failed but carries on with row 0.
        ADD_FAILURE() << "no row " << label;
        return 0;
    }
};

TEST(MainMenu, ShortRowsMakeItExactly240WideAndLongerLabelsWidenIt) {
    Menu m;
    std::vector<MenuPopupView> v = m.view(m.at(0, 0));
    EXPECT_EQ(v[0].layout.area.x0, kMainMenuX);
    EXPECT_EQ(v[0].layout.area.y0, kMainMenuY);
    EXPECT_FLOAT_EQ(v[0].layout.area.width(), kMenuMinWidth + 2 * kMenuMargin);
    EXPECT_EQ(v[0].rows.size(), 12u);
    EXPECT_EQ(v[0].rows[1].label, "File");
    EXPECT_EQ(v[0].rows[11].label, "Help");

    install_translations({{"Preferences", std::string(60, 'P')}});
    // The frame runs while the long label is installed, so that its width can be remembered once
    // the translation is gone again.
    m.frame(m.at(0, 0));
    v = m.view(m.at(0, 0));
    // The 60 letters count 6 each, and the rest of the row takes 56: 360 + 56 = 416, plus the
    // margin on both sides.
    EXPECT_FLOAT_EQ(v[0].layout.area.width(), 60 * 6 + 56 + 2 * kMenuMargin);
    // Translations are installed without naming an app, so they are cleared here to keep the long
    // label out of other tests.
    install_translations({});
    // The width reached is remembered for the popup in this language.
    v = m.view(m.at(0, 0));
    EXPECT_FLOAT_EQ(v[0].layout.area.width(), 60 * 6 + 56 + 2 * kMenuMargin);
}

TEST(MainMenu, ActionsClosesTheMenuAndOpensThePaletteOnItsFirstTabInTheSameFrame) {
    Menu m;
    // Leftovers of an earlier palette, each different from its starting value, so the checks below
    // can tell a reset from an untouched field.
    m.app.menus.palette.query = "old";
    m.app.menus.palette.tab = 2;
    m.app.menus.palette.highlight = 4;
    const auto [x, y] = m.centre(0, 0);
    m.click(x, y);
    EXPECT_FALSE(m.app.menus.main_menu_open);
    EXPECT_TRUE(m.app.palette_open);
    EXPECT_EQ(m.app.menus.palette.query, "");
    EXPECT_EQ(m.app.menus.palette.tab, 0);
    EXPECT_EQ(m.app.menus.palette.highlight, 0u);
}

TEST(MainMenu, HoverOpensASubmenuAfterAFifteenthOfASecondAndItsFirstRowLinesUp) {
    Menu m;
    const auto [x, y] = m.centre(0, 1);  // "File"
    m.rest(x, y, 0.1);
    EXPECT_TRUE(m.host.main_menu.open.empty());
    // 0.1 s was too short; with 0.06 more the pointer has rested for 0.16 s. Time alone opens
    // nothing: the next frame has to notice it.
    m.now += 0.06;
    m.frame(m.at(x, y));
    ASSERT_EQ(m.host.main_menu.open, std::vector<std::string>{"File"});
    const std::vector<MenuPopupView> v = m.view(m.at(x, y));
    ASSERT_EQ(v.size(), 2u);
    const MenuRect& opener = v[0].layout.rows[1];
    EXPECT_FLOAT_EQ(v[1].layout.area.x0, opener.x1 + kMainSubmenuOffset);
    EXPECT_FLOAT_EQ(v[1].layout.rows[0].y0, opener.y0);
    EXPECT_EQ(v[1].rows[0].label, "New design file");
}

TEST(MainMenu, MovingOnBeforeTheDelayOpensNothing) {
    Menu m;
    const auto file = m.centre(0, 1), edit = m.centre(0, 2);
    m.rest(file.first, file.second, 0.1);
    // The two rests add up to 0.2 s, longer than the delay, so the menu stays closed only if the
    // wait starts afresh on the new row.
    m.rest(edit.first, edit.second, 0.1);
    EXPECT_TRUE(m.host.main_menu.open.empty());
}

TEST(MainMenu, ADiagonalMoveTowardsTheOpenSubmenuKeepsIt) {
    Menu m;
    const auto [x, y] = m.centre(0, 1);
    m.click(x, y);
    ASSERT_EQ(m.host.main_menu.open.size(), 1u);
    // Down and to the right over "Edit" and "View" towards the File submenu, which reaches far below.
    float px = x, py = y;
    // Six steps move the pointer 120 right and 48 down in 0.3 s. That is longer than the hover
    // delay, so it is the direction of the move that keeps "File" open, not a lack of time.
    for (int i = 0; i < 6; ++i) {
        px += 20;
        py += 8;
        m.now += 0.05;
        m.frame(m.at(px, py));
    }
    EXPECT_EQ(m.host.main_menu.open, std::vector<std::string>{"File"});
    // Resting on another row afterwards opens that one.
    const auto edit = m.centre(0, 3);
    // Row 3 is "View", after "Actions…", "File" and "Edit". The rest and the extra 0.2 s leave
    // ample time for the switch once the pointer has stopped.
    m.rest(edit.first, edit.second, 0.4);
    m.now += 0.2;
    m.frame(m.at(edit.first, edit.second));
    EXPECT_EQ(m.host.main_menu.open, std::vector<std::string>{"View"});
}

TEST(MainMenu, ASubmenuNearTheRightEdgeStaysTwelveRightOfItsRow) {
    Menu m;
    MenuInput in = m.at(0, 0);
    in.window_width = 300;
    // Setting the path directly opens the submenu without any hover or click, so only the layout
    // is under test.
    m.host.main_menu.open = {"File"};
    const std::vector<MenuPopupView> v = main_menu_view(m.app, m.host.main_menu, in, testing::kMeasure);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_LE(v[0].layout.area.x1, 300);  // the main menu is kept inside
    EXPECT_FLOAT_EQ(v[1].layout.area.x0, v[0].layout.rows[1].x1 + 12);
    // The submenu runs past the window's edge: sideways its distance from the opener wins over
    // staying inside.
    EXPECT_GT(v[1].layout.area.x1, 300);
}

TEST(MainMenu, ASubmenuPastTheWindowBottomMovesUpButNeverAboveTheTop) {
    Menu m;
    m.host.main_menu.open = {"File"};
    auto file = [&](float window_height) {
        MenuInput in = m.at(0, 0);
        in.window_height = window_height;
        const std::vector<MenuPopupView> v = main_menu_view(m.app, m.host.main_menu, in, testing::kMeasure);
        // EXPECT, since ASSERT's bare return does not compile in a lambda that returns a value.
        EXPECT_EQ(v.size(), 2u);
        return std::pair{v[0].layout.rows[1], v.back().layout};
    };
    const auto [opener, roomy] = file(5000);
    EXPECT_FLOAT_EQ(roomy.rows[0].y0, opener.y0) << "its first row beside the opener";
    const float height = roomy.area.y1 - roomy.area.y0;
    // The natural top has to be below 10. Only then does a window of height + 10 force the submenu
    // up, and by exactly enough to put its top at 10.
    ASSERT_GT(roomy.area.y0, 10);
    const auto [_, moved] = file(height + 10);
    EXPECT_FLOAT_EQ(moved.area.y1, height + 10) << "the bottom on the window's";
    EXPECT_FLOAT_EQ(moved.area.y0, 10);
    EXPECT_FLOAT_EQ(moved.rows[0].y0, 10 + kMenuMargin) << "the rows move with it";
    EXPECT_FLOAT_EQ(moved.area.x0, roomy.area.x0) << "sideways it stays";
    // With half the height available, resting the bottom on the window's would put the top at
    // minus half the height, so the top is held at 0 instead.
    const auto [__, tall] = file(height / 2);
    EXPECT_FLOAT_EQ(tall.area.y0, 0) << "taller than the window: the top in view";
}

// Taller than the window, a submenu fills the window's height and shows the rows that fit between its
// arrows; the wheel over it and the arrow keys bring the others into view, and only shown rows answer.
TEST(MainMenu, ASubmenuTallerThanTheWindowScrollsWithinIt) {
    Menu m;
    m.open_main_menu_path("Object");
    // Every input and view of this test goes through here, so that the window height of 500 is the
    // same in each frame.
    const auto view = [&](float x, float y) {
        MenuInput in = m.at(x, y);
        in.window_height = 500;
        return std::pair{in, m.view(in)};
    };
    const auto [in, v] = view(0, 0);
    ASSERT_EQ(v.size(), 2u);
    const MenuPopupView& object = v[1];
    const std::size_t rows = object.rows.size();
    EXPECT_EQ(object.layout.area.y0, 0);
    EXPECT_EQ(object.layout.area.y1, 500);
    EXPECT_EQ(object.first_shown, 0u);
    // end_shown is one past the last shown row. It must be below `rows` here, or there would be no
    // hidden row to index next.
    ASSERT_LT(object.end_shown, rows);
    EXPECT_FLOAT_EQ(object.layout.rows[0].y0, kMenuScrollBand);
    EXPECT_LE(object.layout.rows[object.end_shown - 1].y1, 500 - kMenuScrollBand);
    // A row below the band takes no pointer, though its place would lie inside the menu's margin.
    const MenuRect& hidden = object.layout.rows[object.end_shown];
    // Only the sideways centre is kept; it holds the wheel and the later clicks over the submenu.
    const float cx = (hidden.x0 + hidden.x1) / 2;
    std::vector<MenuDrawStep> drawn = main_menu_drawing(m.app, m.host.main_menu, in, testing::kMeasure);
    bool down_arrow = false, up_arrow = false;
    for (const MenuDrawStep& s : drawn) {
        down_arrow = down_arrow || s.kind == MenuDrawStep::Kind::down_arrow;
        up_arrow = up_arrow || s.kind == MenuDrawStep::Kind::up_arrow;
        // Hidden rows must not be drawn: no text step may reach below the window.
        if (s.kind == MenuDrawStep::Kind::text) EXPECT_LE(s.rect.y1, 500) << s.text;
    }
    EXPECT_TRUE(down_arrow);
    EXPECT_FALSE(up_arrow);

    // The wheel, down as far as it goes: the last row ends the band.
    for (int i = 0; i < 40; ++i) {
        // Forty turns of -150 make 6000 in all, more than the list needs. The turns left over at
        // the end must still be taken, so they do not reach what lies beneath.
        MenuInput wheel = view(cx, 250).first;
        wheel.wheel_y = -3 * 50;
        EXPECT_TRUE(m.frame(wheel).pointer_taken);
    }
    const MenuPopupView bottom = view(0, 0).second[1];
    EXPECT_EQ(bottom.end_shown, rows);
    EXPECT_GT(bottom.first_shown, 0u);
    EXPECT_LE(bottom.layout.rows[rows - 1].y1, 500 - kMenuScrollBand);
    EXPECT_GE(bottom.layout.rows[bottom.first_shown].y0, kMenuScrollBand);
    // The last row answers where it is now: "Select layer" opens on a click.
    const MenuRect& last = bottom.layout.rows[rows - 1];
    // Press and release are built by hand because `click` would use the fixture's window height,
    // where the row lies elsewhere.
    MenuInput down = view(cx, (last.y0 + last.y1) / 2).first;
    down.pressed_any = down.primary_pressed = true;
    m.frame(down);
    MenuInput up = view(cx, (last.y0 + last.y1) / 2).first;
    up.primary_released = true;
    m.frame(up);
    EXPECT_EQ(m.host.main_menu.open, (std::vector<std::string>{"Object", "Object/Select layer"}));

    // Reopened, it starts at its top; Up from its first row goes round to the last, which comes into view.
    m.open_main_menu_path("Object");
    EXPECT_EQ(view(0, 0).second[1].first_shown, 0u);
    MenuInput keys = view(0, 0).first;
    // Without a pointer position no hover can move the focus or open a row, so the keys alone
    // decide.
    keys.x.reset();
    keys.y.reset();
    // The first Down lands on "Actions…" and the fifth on "Object"; Right enters its submenu at
    // the first row, and Up wraps round to the last.
    for (const char* key : {"Down", "Down", "Down", "Down", "Down", "Right", "Up"}) {
        keys.keys = {key};
        m.frame(keys);
    }
    const MenuPopupView after_keys = view(0, 0).second[1];
    EXPECT_EQ(m.host.main_menu.focus, (std::pair<std::size_t, std::size_t>{1, rows - 1}));
    EXPECT_EQ(after_keys.end_shown, rows);

    // Opened by its path, the row of the open submenu comes into view with the submenu beside it.
    m.open_main_menu_path("Object/Select layer");
    // Bringing the opener into view is left to a frame, so one has to run before the layout is
    // read.
    m.frame(view(0, 0).first);
    const std::vector<MenuPopupView> opened = view(0, 0).second;
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[1].end_shown, rows);
    const MenuRect& opener = opened[1].layout.rows[rows - 1];
    EXPECT_LE(opened[2].layout.area.y0, opener.y0);
    EXPECT_GE(opened[2].layout.area.y1, opener.y1);
}

TEST(MainMenu, APressOutsideClosesItAndAPressInsideDoesNot) {
    Menu m;
    const auto [x, y] = m.centre(0, 5);
    MenuInput inside = m.at(x, y);
    inside.pressed_any = inside.primary_pressed = true;
    // A press inside is taken, so the canvas below does not get it, and the menu waits for the
    // release.
    EXPECT_TRUE(m.frame(inside).pointer_taken);
    EXPECT_TRUE(m.app.menus.main_menu_open);
    MenuInput canvas = m.at(800, 400);
    canvas.pressed_any = canvas.primary_pressed = true;
    // The same press that closes the menu is not taken, so it still reaches the canvas.
    EXPECT_FALSE(m.frame(canvas).pointer_taken);
    EXPECT_FALSE(m.app.menus.main_menu_open);
    EXPECT_TRUE(m.host.main_menu.open.empty());
}

TEST(MainMenu, EscapeClosesIt) {
    Menu m;
    MenuInput in = m.at(800, 400);
    in.escape = true;
    // Taking Escape keeps the one key press from also acting on something else.
    EXPECT_TRUE(m.frame(in).escape_taken);
    EXPECT_FALSE(m.app.menus.main_menu_open);
}

TEST(MainMenu, AChosenRowRunsItsCommandAndClosesTheMenu) {
    Menu m;
    m.open_main_menu_path("View");
    const std::size_t rulers = m.row_of(1, "Rulers");
    const auto [x, y] = m.centre(1, rulers);
    // The state is compared with what it was before, so the test does not depend on whether the
    // rulers start shown or hidden.
    const std::optional<bool> before = engine::view_toggle_state(m.app.session, "view.rulers");
    m.click(x, y);
    EXPECT_FALSE(m.app.menus.main_menu_open);
    EXPECT_NE(engine::view_toggle_state(m.app.session, "view.rulers"), before);
}

TEST(MainMenu, ADisabledRowDispatchesNothing) {
    Menu m;
    // Without native windows "New window" cannot run, which gives the test a disabled row to
    // click.
    m.app.menus.native_windows = false;
    m.open_main_menu_path("File");
    const std::size_t row = m.row_of(1, "New window");
    EXPECT_FALSE(m.view(m.at(0, 0))[1].rows[row].enabled);
    const auto [x, y] = m.centre(1, row);
    m.click(x, y);
    // A click on a disabled row also leaves the menu open, unlike one on a row that runs.
    EXPECT_TRUE(m.app.menus.main_menu_open);
    EXPECT_TRUE(m.app.window_requests.empty());
}

TEST(MainMenu, ARequestedPathOpensItsSubmenus) {
    Menu m;
    m.app.menus.main_menu_open = false;
    set_main_menu_request(m.app, "File/Open recent");
    // The request only waits in the app; this frame opens the menu and walks the path.
    m.frame(m.at(0, 0));
    EXPECT_TRUE(m.app.menus.main_menu_open);
    const std::vector<MenuPopupView> v = m.view(m.at(0, 0));
    // The main menu, "File" and "Open recent". With no recent files, the last holds just a
    // disabled "Clear recent".
    ASSERT_EQ(v.size(), 3u);
    ASSERT_EQ(v[2].rows.size(), 1u);
    EXPECT_EQ(v[2].rows[0].label, "Clear recent");
    EXPECT_FALSE(v[2].rows[0].enabled);
}

// Open recent: a path outside the file-access roots is left out, one that is gone stays, disabled.
TEST(MainMenu, OpenRecentLeavesOutRefusedPathsAndDisablesGoneFiles) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "main_menu_recent_roots";
    // Clears what an earlier run may have left, for instance when a failed ASSERT skipped the
    // removal at the end.
    fs::remove_all(dir);
    fs::create_directories(dir / "inside");
    fs::create_directories(dir / "outside");
    const std::string there = (dir / "outside" / "there.pelto").string(),
                      gone = (dir / "inside" / "gone.pelto").string(),
                      here = (dir / "inside" / "here.pelto").string();
    // Each temporary stream closes at the end of its statement, so the file exists before the menu
    // looks for it. gone.pelto is never written.
    std::ofstream(there) << "x";
    std::ofstream(here) << "x";
    Menu m;
    m.app.session.recent_files = {there, gone, here};
    m.open_main_menu_path("File/Open recent");
    // Lists the third popup as label and enabled pairs, with "-" for a separator. Being callable,
    // it can run both on its own and under an access guard.
    const auto rows = [&] {
        std::vector<std::pair<std::string, bool>> out;
        const std::vector<MenuPopupView> v = m.view(m.at(0, 0));
        for (const MenuRow& r : v.at(2).rows)
            out.emplace_back(r.kind == MenuRow::Kind::separator ? "-" : r.label, r.enabled);
        return out;
    };
    using Rows = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(rows(), (Rows{{"there.pelto", true},
                            {"gone.pelto", false},
                            {"here.pelto", true},
                            {"-", true},
                            {"Clear recent", true}}));
    auto roots = engine::parse_automation_roots_args({(dir / "inside").string()}, {});
    ASSERT_TRUE(roots);
    // Only `inside` is a root now. there.pelto drops out although it exists, while gone.pelto
    // stays because its path is allowed and only the file is missing.
    const auto guarded = engine::with_access_guard(std::make_shared<const engine::AccessGuard>(*roots), rows);
    EXPECT_EQ(guarded,
              (Rows{{"gone.pelto", false}, {"here.pelto", true}, {"-", true}, {"Clear recent", true}}));
    // Everything refused: only a disabled "Clear recent", as for an empty list.
    m.app.session.recent_files = {there};
    EXPECT_EQ(engine::with_access_guard(std::make_shared<const engine::AccessGuard>(*roots), rows),
              (Rows{{"Clear recent", false}}));
    fs::remove_all(dir);
}

TEST(MainMenu, DrawsTheActionsRowWithItsIconAndShortcut) {
    Menu m;
    const std::vector<MenuDrawStep> steps =
        main_menu_drawing(m.app, m.host.main_menu, m.at(0, 0), testing::kMeasure);
    // The flags show that both steps were found; without them a missing label would skip the
    // position check unnoticed.
    bool icon = false, label = false;
    for (const MenuDrawStep& s : steps) {
        if (s.kind == MenuDrawStep::Kind::icon && s.text == "Search") icon = true;
        if (s.kind == MenuDrawStep::Kind::text && s.text == "Actions…") {
            label = true;
            EXPECT_FLOAT_EQ(s.rect.x0, kMainMenuX + kMenuMargin + 32);
        }
    }
    EXPECT_TRUE(icon);
    EXPECT_TRUE(label);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(PopupsUiSet, OpensTheMenuAtAPathAndThePaletteWithAQuery) {
    testing::Editor e;
    PopupsHost host;
    // A string is taken as a path and needs a frame to open it, whereas false closes the menu at
    // once.
    EXPECT_TRUE(popups_ui_set(e.app, "mainMenu", json::Json("File")));
    frame_popups_input(e.app, host, e.at(0, 0), {}, testing::kMeasure);
    EXPECT_TRUE(e.app.menus.main_menu_open);
    EXPECT_EQ(host.main_menu.open, std::vector<std::string>{"File"});
    EXPECT_TRUE(popups_ui_set(e.app, "mainMenu", json::Json(false)));
    EXPECT_FALSE(e.app.menus.main_menu_open);
    EXPECT_TRUE(popups_ui_set(e.app, "palette", json::Json("zoom")));
    frame_popups_input(e.app, host, e.at(0, 0), {}, testing::kMeasure);
    EXPECT_TRUE(e.app.palette_open);
    EXPECT_EQ(e.app.menus.palette.query, "zoom");
    // A value of the wrong type and a name not handled here are both answered with false.
    EXPECT_FALSE(popups_ui_set(e.app, "palette", json::Json(3)));
    EXPECT_FALSE(popups_ui_set(e.app, "iconGallery", json::Json(true)));
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(FramePopups, APendingSelectLayerRequestOpensTheContextMenuExpanded) {
    testing::Editor e;
    engine::ViewState& v = e.tab().view;
    v.zoom = 1;
    v.width = 1000;
    v.height = 800;
    v.center_x = 500;
    v.center_y = 400;
    // The rectangle fills the whole view, so the menu's point at (600, 400) has a layer under it
    // to offer.
    e.create("rectangle", 0, 0, 1000, 800);  // under the opening point
    e.select({});
    PopupsHost host;
    e.app.context_menu = AppState::ContextMenu{.x = 600, .y = 400};
    e.app.menus.select_layer_ask = true;
    // The pointer stays far from the menu, so the submenu opens through the request and not by
    // hovering.
    frame_popups_input(e.app, host, e.at(1150, 790), {}, testing::kMeasure);
    EXPECT_TRUE(host.context_menu.submenu_open);
    EXPECT_FALSE(e.app.menus.select_layer_ask);
    // Asked at a new place, the menu starts with no submenu open.
    e.app.context_menu = AppState::ContextMenu{.x = 610, .y = 400};
    // Moving the point from 600 to 610 makes it a new menu, so the host must drop the open submenu
    // it remembers from the last one.
    frame_popups_input(e.app, host, e.at(1150, 790), {}, testing::kMeasure);
    EXPECT_FALSE(host.context_menu.submenu_open);
}

TEST(FramePopups, DrawnInTheOrderMainMenuContextMenuPalette) {
    testing::Editor e;
    PopupsHost host;
    e.app.menus.main_menu_open = true;
    e.app.context_menu = AppState::ContextMenu{.x = 700, .y = 100};
    e.app.palette_open = true;
    const std::vector<MenuDrawStep> steps = frame_popups_drawing(e.app, host, e.at(0, 0), testing::kMeasure);
    // The index is signed so that -1 can mean "not drawn". The ASSERTs rule that out first, since
    // -1 would otherwise pass as coming before everything.
    auto first = [&](std::string_view text) {
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (steps[i].kind == MenuDrawStep::Kind::text && steps[i].text == text)
                return static_cast<std::ptrdiff_t>(i);
        return std::ptrdiff_t{-1};
    };
    const std::ptrdiff_t main = first("Actions…"), ctx = first("Paste here"),
                         palette = first("Search actions, layers and tools");
    ASSERT_GE(main, 0);
    ASSERT_GE(ctx, 0);
    ASSERT_GE(palette, 0);
    // Later steps are painted over earlier ones, so the palette ends up on top.
    EXPECT_LT(main, ctx);
    EXPECT_LT(ctx, palette);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(MainMenu, TheArrowsOpenASubmenuEnterItAndEnterRunsTheRow) {
    Menu m;
    auto keys = [&](std::vector<std::string> k) {
        MenuInput in = m.at(0, 0);
        in.x.reset();
        in.y.reset();
        in.keys = std::move(k);
        return m.frame(in);
    };
    EXPECT_TRUE(keys({"Down"}).menu_keys_taken);  // "Actions…"
    keys({"Down"});                               // "File", which opens
    EXPECT_EQ(m.host.main_menu.open, std::vector<std::string>{"File"});
    keys({"Right"});
    keys({"Left"});
    // Left goes back to the opener, row 1 of the main menu; the next Right enters "File" at its
    // first row again.
    EXPECT_EQ(m.host.main_menu.focus, (std::pair<std::size_t, std::size_t>{0, 1}));
    keys({"Right"});
    const std::size_t tabs = m.app.session.tabs.size();
    keys({"Enter"});  // "New design file"
    EXPECT_FALSE(m.app.menus.main_menu_open);
    EXPECT_EQ(m.app.session.tabs.size(), tabs + 1);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// The installed plug-ins open the Plugins menu, then its separator and the model's own rows; a plug-in
// with several commands has a submenu of its own.
TEST(MainMenu, ThePluginsMenuStartsWithTheInstalledPlugins) {
    Menu m;
    plugin::InstalledPlugin one, many;
    one.manifest.id = "one";
    one.manifest.name = "One";
    one.manifest.commands = {{"go", "Go", {}}};
    many.manifest.id = "many";
    many.manifest.name = "Many";
    many.manifest.commands = {{"a", "First", {}}, {"b", "Second", {}}};
    // One plug-in with a single command and one with two, to get both forms: a plain row and a
    // submenu.
    m.app.session.plugins = {one, many};
    m.open_main_menu_path("Plugins/plugin:many");
    const std::vector<MenuPopupView> v = m.view(m.at(0, 0));
    ASSERT_EQ(v.size(), 3u);
    const MenuPopupView& plugins = v[1];
    ASSERT_GE(plugins.rows.size(), 4u);
    // A plug-in's only command is shown under the plug-in's name, "One", not the command's own
    // title "Go".
    EXPECT_EQ(plugins.rows[0].label, "One");
    // The row's command joins the plug-in's id and the command's id, as "plugin:" + "one" + "/" +
    // "go".
    EXPECT_EQ(plugins.commands[0], "plugin:one/go");
    EXPECT_EQ(plugins.rows[1].kind, MenuRow::Kind::submenu);
    EXPECT_EQ(plugins.rows[2].kind, MenuRow::Kind::separator);
    // The model's own rows follow the separator. The expected label comes from the same lookup, so
    // it follows the model's wording.
    EXPECT_EQ(plugins.rows[3].label, menu_command_label("plugins.runLast", "Run last plugin"));
    ASSERT_EQ(v[2].rows.size(), 2u);
    EXPECT_EQ(v[2].rows[1].label, "Second");
    EXPECT_EQ(v[2].commands[1], "plugin:many/b");
}

}  // namespace
}  // namespace brendosta::ui
