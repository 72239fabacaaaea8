// Tool windows: opened and closed from the state of the window that owns them, placed on it, and drawn
// headless with that state in place.
#include "ui/dialogs/tool_windows.h"
#include "ui/shell/windows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/dispatcher.h"
#include "json/text_reader.h"
#include "ui/dialogs/host.h"
#include "ui/dialogs/notices.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"

namespace brendosta::ui {
namespace {

// Stands in for the windowing side. Window 0, the main one, lies at 100, 40 and measures 1600 by
// 1000; other windows report no place or size. The positions expected in the tests below are
// worked out from these numbers.
class FakeToolkit final : public Toolkit {
  public:
    // The windows asked to repaint, in order. Tests clear it first to see what a single step
    // causes.
    std::vector<std::uint64_t> repaints;
    // Set to false, it plays a platform that can't open further windows.
    bool extra_windows = true;
    double now() const override { return 0; }
    void repaint(std::uint64_t window) override { repaints.push_back(window); }
    void repaint_after(std::uint64_t, double) override {}
    std::optional<bool> window_hidden(std::uint64_t) const override { return std::nullopt; }
    void capture_screenshot(std::uint64_t) override {}
    void close_main_window() override {}
    std::optional<std::pair<int, int>> window_position(std::uint64_t window) const override {
        if (window != 0) return std::nullopt;
        return std::pair{100, 40};
    }
    std::optional<std::pair<int, int>> window_size(std::uint64_t window) const override {
        if (window != 0) return std::nullopt;
        return std::pair{1600, 1000};
    }
    bool shows_extra_windows() const override { return extra_windows; }
};

// An app on the fake toolkit, with a headless screen for drawing. The app keeps a pointer to the
// toolkit member, so a Rig must not be copied or moved.
struct Rig {
    AppState app;
    FakeToolkit toolkit;
    testing::HeadlessUi h{880, 480};
    Rig()
        : app(app_state_new(testing::session_for(testing::PanelInputBuilder("Brand").build()),
                            PlatformServices{})) {
        app.toolkit = &toolkit;
    }
    // Runs an engine command on the session, as an edit made in the owner's window would. A
    // failure ends this helper and marks the test as failed, but the test goes on.
    void run(std::string_view id, std::string_view params) {
        const auto r = engine::execute_command(app.session, id, *json::json_value_from_text(params));
        ASSERT_TRUE(r) << id << " " << params;
    }
    std::vector<ToolWindowKind> kinds() const {
        std::vector<ToolWindowKind> out;
        for (const ToolWindowRecord& t : app.tool_windows)
            out.push_back(t.kind);
        return out;
    }
    // Returns 0 when no window of that kind is open. 0 is also the number of the main window, so
    // it can't be mistaken for a tool window.
    std::uint64_t serial_of(ToolWindowKind kind) const {
        for (const ToolWindowRecord& t : app.tool_windows)
            if (t.kind == kind) return t.id;
        return 0;
    }
    bool shows(std::string_view text) const {
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text == text) return true;
        return false;
    }
};

// The expected sizes fit the owner less 80 in width and 120 in height, held between a least and a
// greatest size for the kind. More info over 600 x 500 gives 520 x 380; over 300 x 300 it would be
// 220 x 180 and is raised to 320 x 240; over 1920 x 1080 it stops at 720 x 620. The variable
// details keep a width of 320 and vary in height only.
TEST(ToolWindows, DefaultSizesFollowTheWindowTheyOpenOver) {
    struct Case {
        ToolWindowKind kind;
        int width, height;
        std::pair<int, int> size;
    };
    const std::vector<Case> cases = {
        {ToolWindowKind::more_info, 1920, 1080, {720, 620}},
        {ToolWindowKind::more_info, 300, 300, {320, 240}},
        {ToolWindowKind::more_info, 600, 500, {520, 380}},
        {ToolWindowKind::local_variables, 1920, 1080, {880, 480}},
        {ToolWindowKind::local_variables, 400, 300, {480, 240}},
        {ToolWindowKind::local_variables, 800, 560, {720, 440}},
        {ToolWindowKind::variable_details, 1600, 1000, {320, 560}},
        {ToolWindowKind::variable_details, 800, 500, {320, 380}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tool_window_size(c.kind, c.width, c.height), c.size)
            << int(c.kind) << " over " << c.width << " x " << c.height;
}

TEST(ToolWindows, OpenWithTheStateCentredOnTheOwnerAndCloseWithIt) {
    Rig rig;
    rig.app.more_info_open = true;
    // Setting the flag opens nothing by itself: the sync compares the state with the list of
    // windows and adds or drops records.
    sync_tool_windows(rig.app);
    ASSERT_EQ(rig.app.tool_windows.size(), 1u);
    // A copy, because the list is emptied and filled again below while the old id is still needed.
    const ToolWindowRecord shown = rig.app.tool_windows[0];
    EXPECT_EQ(shown.kind, ToolWindowKind::more_info);
    EXPECT_EQ(shown.owner, 0u);
    EXPECT_EQ(shown.size, (std::pair{720, 620}));
    // Centred on the owner: 100 + 440 = 540 across and 40 + 190 = 230 down.
    EXPECT_EQ(shown.position, (std::pair{100 + (1600 - 720) / 2, 40 + (1000 - 620) / 2}));
    EXPECT_FALSE(shown.resizable);
    // The main window neither dims nor draws it.
    EXPECT_FALSE(host_window_open(rig.app, HostWindow::about));
    // Draws the main window's dialogs while More info has a window of its own, so its text must
    // not appear here a second time.
    rig.h.frame([&](ui_support::Ui& ui) { dialog_host(rig.app, ui, DialogHostContext{}); });
    EXPECT_FALSE(rig.shows(kNoticesPart1));
    // A second sync keeps it; serials are the windows' own and never reused.
    sync_tool_windows(rig.app);
    ASSERT_EQ(rig.app.tool_windows.size(), 1u);
    EXPECT_EQ(rig.app.tool_windows[0].id, shown.id);
    rig.app.more_info_open = false;
    sync_tool_windows(rig.app);
    EXPECT_TRUE(rig.app.tool_windows.empty());
    rig.app.more_info_open = true;
    sync_tool_windows(rig.app);
    ASSERT_EQ(rig.app.tool_windows.size(), 1u);
    EXPECT_GT(rig.app.tool_windows[0].id, shown.id);
}

// Moved and resized by the user, a tool window opens there again; one that cannot be resized keeps its
// size and takes only the place.
TEST(ToolWindows, ReopenWhereAndAsLargeAsTheyWereLeft) {
    Rig rig;
    rig.app.variables_window = VariablesWindowState{};
    rig.app.more_info_open = true;
    sync_tool_windows(rig.app);
    ASSERT_EQ(rig.app.tool_windows.size(), 2u);
    note_tool_window_place(rig.app, rig.serial_of(ToolWindowKind::local_variables), std::pair{30, 60},
                           std::pair{1000, 700});
    // The size of 100 x 100 is there to be ignored: More info can't be resized, so it comes back
    // at 720 x 620.
    note_tool_window_place(rig.app, rig.serial_of(ToolWindowKind::more_info), std::pair{900, 20},
                           std::pair{100, 100});
    rig.app.variables_window.reset();
    rig.app.more_info_open = false;
    sync_tool_windows(rig.app);
    ASSERT_TRUE(rig.app.tool_windows.empty());

    rig.app.variables_window = VariablesWindowState{};
    rig.app.more_info_open = true;
    sync_tool_windows(rig.app);
    // Goes by kind and not by index, so the order in which the two windows reopen doesn't matter.
    for (const ToolWindowRecord& t : rig.app.tool_windows) {
        if (t.kind == ToolWindowKind::local_variables) {
            EXPECT_EQ(t.position, (std::pair{30, 60}));
            EXPECT_EQ(t.size, (std::pair{1000, 700}));
        } else {
            EXPECT_EQ(t.position, (std::pair{900, 20}));
            EXPECT_EQ(t.size, (std::pair{720, 620}));
        }
    }
}

// The next session reads back what this one wrote; what is not a place is left out, not an error.
TEST(ToolWindows, KeptPlacesReadBackAndLeaveOutWhatIsNoPlace) {
    // A negative position is kept, as a window may stand left of or above the origin of the
    // screen. A place without a position has to come back without one too.
    const std::map<ToolWindowKind, ToolWindowPlace> places = {
        {ToolWindowKind::local_variables, {std::pair{-40, 60}, {900, 500}}},
        {ToolWindowKind::presentation, {std::nullopt, {1200, 800}}}};
    EXPECT_EQ(tool_window_places_from_json(tool_window_places_json(places)), places);
    struct Case {
        const char* text;
        std::size_t kept;
    };
    // A size has to be two whole numbers of a sensible magnitude, or the entry is dropped: one
    // number, a width of 50 and a height of 1.5 all fail. An unknown name is passed over while its
    // neighbour stays. A position far out of range costs only the position, so that entry still
    // counts as one.
    for (const Case& c : std::initializer_list<Case>{
             {R"([1, 2])", 0},
             {R"({"moreInfo": {"size": [720, 620]}, "elsewhere": {"size": [300, 300]}})", 1},
             {R"({"moreInfo": {"size": [720]}})", 0},
             {R"({"moreInfo": {"size": [50, 620]}})", 0},
             {R"({"moreInfo": {"size": [720, 1.5]}})", 0},
             {R"({"moreInfo": {"size": [720, 620], "position": [99999999, 0]}})", 1},
             {R"({"moreInfo": "left"})", 0},
         }) {
        const auto read = tool_window_places_from_json(*json::json_value_from_text(c.text));
        EXPECT_EQ(read.size(), c.kept) << c.text;
        // None of the entries kept in these cases may carry a position, the one with 99999999
        // included.
        for (const auto& [kind, place] : read)
            EXPECT_FALSE(place.position) << c.text;
    }
}

TEST(ToolWindows, InsideTheWindowWhenNoneCanOpen) {
    // Each round has exactly one obstacle. In the first the toolkit can't open more windows; in
    // the second it can, but a screen reader is running.
    for (const bool screen_reader : {false, true}) {
        Rig rig;
        rig.toolkit.extra_windows = screen_reader;
        rig.app.screen_reader_running = screen_reader;
        rig.app.more_info_open = true;
        rig.app.variables_window = VariablesWindowState{};
        sync_tool_windows(rig.app);
        EXPECT_TRUE(rig.app.tool_windows.empty()) << screen_reader;
        // With no window of their own, both are drawn inside the main window, and the host has to
        // report them as open there.
        EXPECT_TRUE(host_window_open(rig.app, HostWindow::about));
        EXPECT_TRUE(host_window_open(rig.app, HostWindow::local_variables));
    }
}

TEST(ToolWindows, ClosingEditVariableUnsetsOnlyTheDetails) {
    Rig rig;
    // The collection has to exist before the variable, which names it.
    rig.run("variable.createCollection", R"({"name": "Brand", "modes": ["Light"]})");
    rig.run("variable.create", R"({"collection": "Brand", "name": "color/accent", "type": "color",
        "value": "#0A84FF"})");
    VariablesWindowState state;
    state.details_variable = "color/accent";
    rig.app.variables_window = state;
    sync_tool_windows(rig.app);
    // The table's window comes first and the details second; the two indexes below depend on that.
    ASSERT_EQ(rig.kinds(), (std::vector{ToolWindowKind::local_variables, ToolWindowKind::variable_details}));
    // References into the list, read only before the close further down, which removes a record
    // from it.
    const ToolWindowRecord& table = rig.app.tool_windows[0];
    const ToolWindowRecord& details = rig.app.tool_windows[1];
    EXPECT_EQ(table.size, (std::pair{880, 480}));
    EXPECT_TRUE(table.resizable);
    // As high as the rows of a colour: five scopes below "All supported properties".
    EXPECT_EQ(details.size, (std::pair{320, 40 + 216 + 10 + 14 + 24 * 6}));
    // Beside the variables window, at its top.
    ASSERT_TRUE(table.position && details.position);
    // The 880 is the table's width and 12 the gap: with the table at 460, the details start at
    // 1352.
    EXPECT_EQ(details.position, (std::pair{table.position->first + 880 + 12, table.position->second}));

    const std::uint64_t serial = rig.serial_of(ToolWindowKind::variable_details);
    rig.h.frame([&](ui_support::Ui& ui) { draw_tool_window(rig.app, ui, serial, AppInfo{}); });
    EXPECT_TRUE(rig.shows("color/accent"));
    // No sync is called after this. Asking and drawing one more frame must be enough to clear
    // details_variable and drop the window, while the table stays open.
    ask_tool_window_to_close(rig.app, serial);
    rig.h.frame([&](ui_support::Ui& ui) { draw_tool_window(rig.app, ui, serial, AppInfo{}); });
    ASSERT_TRUE(rig.app.variables_window);
    EXPECT_FALSE(rig.app.variables_window->details_variable);
    EXPECT_EQ(rig.kinds(), std::vector{ToolWindowKind::local_variables});
}

TEST(ToolWindows, EscapeClosesMoreInfoInItsOwnWindow) {
    Rig rig;
    rig.app.more_info_open = true;
    sync_tool_windows(rig.app);
    const std::uint64_t serial = rig.serial_of(ToolWindowKind::more_info);
    rig.h.frame([&](ui_support::Ui& ui) { draw_tool_window(rig.app, ui, serial, AppInfo{}); });
    EXPECT_TRUE(rig.shows(kNoticesPart1));
    // Drawing alone must not close the window; without this check the test couldn't tell that the
    // Escape below did it.
    EXPECT_TRUE(rig.app.more_info_open);
    rig.h.key("Escape");
    rig.h.frame([&](ui_support::Ui& ui) { draw_tool_window(rig.app, ui, serial, AppInfo{}); });
    EXPECT_FALSE(rig.app.more_info_open);
    // The record is gone without a sync from the test, so drawing the tool window also brings the
    // list up to date.
    EXPECT_TRUE(rig.app.tool_windows.empty());
}

TEST(ToolWindows, AnEditMadeThereRepaintsTheOwner) {
    Rig rig;
    rig.app.variables_window = VariablesWindowState{};
    sync_tool_windows(rig.app);
    const std::uint64_t serial = rig.serial_of(ToolWindowKind::local_variables);
    const auto frame = [&] {
        rig.h.frame([&](ui_support::Ui& ui) { draw_tool_window(rig.app, ui, serial, AppInfo{}); });
    };
    frame();
    const ui_support::PaintShape* button = nullptr;
    for (const auto* s : rig.h.painter.of_kind(ui_support::PaintShape::Kind::galley))
        if (s->text == "Create collection") button = s;
    ASSERT_TRUE(button);
    // The middle of the button, copied out because the next frame paints new shapes.
    const float x = (button->rect.x0 + button->rect.x1) / 2, y = (button->rect.y0 + button->rect.y1) / 2;
    // The frame after this has no input and sets the baseline: a tool window that merely draws
    // must not make its owner, window 0, repaint.
    rig.toolkit.repaints.clear();
    frame();
    EXPECT_TRUE(std::find(rig.toolkit.repaints.begin(), rig.toolkit.repaints.end(), 0u) ==
                rig.toolkit.repaints.end());
    rig.h.click(x, y);
    for (int i = 0; i < 3; ++i)
        frame();
    // The click created the collection in the owner's document, so the repaint checked next comes
    // from a real edit.
    ASSERT_EQ(active_tab(rig.app)->document->variables.collections.size(), 1u);
    EXPECT_TRUE(std::find(rig.toolkit.repaints.begin(), rig.toolkit.repaints.end(), 0u) !=
                rig.toolkit.repaints.end());
}

TEST(ToolWindows, FollowTheOwnersDocumentAndGoWithTheOwner) {
    Rig rig;
    rig.app.variables_window = VariablesWindowState{};
    sync_tool_windows(rig.app);
    ASSERT_EQ(rig.app.tool_windows.size(), 1u);
    const std::uint64_t serial = rig.app.tool_windows[0].id;
    // A sync with nothing changed must stay silent, or the windows would keep waking each other.
    rig.toolkit.repaints.clear();
    sync_tool_windows(rig.app);
    EXPECT_TRUE(rig.toolkit.repaints.empty());
    // An edit made in the owner shows in the tool window.
    rig.run("variable.createCollection", R"({"name": "Brand", "modes": ["Light"]})");
    sync_tool_windows(rig.app);
    // Exactly one repaint, for the tool window: its owner made the edit and isn't asked again by
    // this sync.
    EXPECT_EQ(rig.toolkit.repaints, std::vector<std::uint64_t>{serial});
    // One whose owner went is dropped by the next window that syncs.
    rig.app.tool_windows[0].owner = 7;
    sync_tool_windows(rig.app);
    ASSERT_EQ(rig.app.tool_windows.size(), 1u);
    EXPECT_NE(rig.app.tool_windows[0].id, serial);
    EXPECT_EQ(rig.app.tool_windows[0].owner, 0u);
}

}  // namespace
}  // namespace brendosta::ui
