/*
 * Tests the command palette at two levels. The Palette tests call its functions directly:
 * palette_list turns a query and a tab number into titled sections, and an entry's key goes to
 * act_on_palette_key, which acts on it and may add it to the recents. The PalettePopup tests send
 * keys, typed text and presses through frame_popups_input one frame at a time. Query, highlight,
 * tab and recents live in app.menus.palette and carry over between frames, so the order of frames
 * matters. Where a position or stacking order is wanted, the tests read it from the drawing steps.
 */
#include "ui/menus/palette.h"

#include <gtest/gtest.h>

#include "engine/cmd/view/toggles_panels.h"
#include "ui/i18n/interface_language.h"
#include "ui/menus/frame_popups.h"
#include "ui/menus/tests/menus_fixture.h"
#include "ui/shell/key_dispatch.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

using testing::Editor;

// Flattens the sections in display order, so positions can be compared across them; an empty
// section adds nothing.
std::vector<std::string> labels(const std::vector<PaletteSection>& sections) {
    std::vector<std::string> out;
    for (const PaletteSection& s : sections)
        for (const PaletteEntry& e : s.entries)
            out.push_back(e.label);
    return out;
}

// Gives -1 for a missing label. That is less than any real position, so callers check for presence
// before comparing order.
std::ptrdiff_t index_of(const std::vector<std::string>& v, std::string_view s) {
    const auto it = std::find(v.begin(), v.end(), s);
    return it == v.end() ? -1 : it - v.begin();
}

TEST(Palette, ZoomRanksZoomInBeforeZoomToFit) {
    Editor e;
    const std::vector<PaletteSection> sections = palette_list(e.app, "zoom", 0);
    const std::vector<std::string> l = labels(sections);
    const std::ptrdiff_t in = index_of(l, "Zoom in"), fit = index_of(l, "Zoom to fit");
    ASSERT_GE(in, 0);
    ASSERT_GE(fit, 0);
    EXPECT_LT(in, fit);
    // Within a section, labels that begin with the query come before those that hold it later.
    for (const PaletteSection& section : sections) {
        // Turns true at the first label that does not begin with the query; a label that does
        // begin with it then fails. It starts again for each section, because the ranking holds
        // within a section and not across them.
        bool later = false;
        for (const PaletteEntry& en : section.entries) {
            std::string lower = en.label;
            // The lambda takes an unsigned char because std::tolower is undefined for negative
            // values, which the bytes of non-ASCII labels can be where char is signed.
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            const bool starts = lower.starts_with("zoom");
            if (!starts) later = true;
            if (starts) {
                EXPECT_FALSE(later) << en.label;
            }
        }
    }
}

TEST(Palette, AnEmptyQueryListsTheMenusInOrderThenOtherWithoutPlugins) {
    Editor e;
    const std::vector<PaletteSection> sections = palette_list(e.app, "", 0);
    ASSERT_GE(sections.size(), 3u);
    EXPECT_EQ(sections[0].title, "File");
    EXPECT_EQ(sections[1].title, "Edit");
    EXPECT_EQ(sections.back().title, "Other");
    for (const PaletteSection& s : sections)
        EXPECT_NE(s.title, "Plugins");
    // Each command once.
    std::vector<std::string> keys;
    for (const PaletteSection& s : sections)
        for (const PaletteEntry& en : s.entries)
            keys.push_back(en.key);
    // Sorting brings equal keys together, which adjacent_find needs; this also catches a command
    // listed in two different sections.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

TEST(Palette, AnIdFindsItsCommand) {
    Editor e;
    // "zoomfit" does not occur in the label "Zoom to fit", so the label alone could not give this
    // match.
    const std::vector<std::string> l = labels(palette_list(e.app, "zoomfit", 0));
    EXPECT_NE(index_of(l, "Zoom to fit"), -1);
}

TEST(Palette, AnEnglishTitleWordFindsTheCommandInAnotherLanguage) {
    Editor e;
    set_language("cs", std::nullopt);
    // Both lists are built while Czech is set. The English word must find the command, yet the row
    // still carries its Czech label.
    const std::vector<std::string> english = labels(palette_list(e.app, "union", 0));
    const std::vector<std::string> czech = labels(palette_list(e.app, "sjednotit", 0));
    set_language("en", std::nullopt);
    EXPECT_NE(index_of(english, "Sjednotit výběr"), -1);
    EXPECT_NE(index_of(czech, "Sjednotit výběr"), -1);
}

TEST(Palette, RecentsKeepEachKeyOnceAndTheNewestFive) {
    Editor e;
    act_on_palette_key(e.app, "command:view.rulers");
    // Running the same key again must not add a second entry.
    act_on_palette_key(e.app, "command:view.rulers");
    EXPECT_EQ(e.app.menus.palette.recents, std::vector<std::string>{"command:view.rulers"});
    const std::vector<PaletteSection> sections = palette_list(e.app, "", 0);
    ASSERT_FALSE(sections.empty());
    EXPECT_EQ(sections[0].title, "Recents");
    ASSERT_EQ(sections[0].entries.size(), 1u);
    EXPECT_EQ(sections[0].entries[0].label, "Rulers");
    // Pushed directly, so the recents change without running the commands. With rulers that makes
    // six different keys for five places, and rulers, the oldest, drops out.
    for (std::string_view id :
         {"view.pixelGrid", "view.layoutGrids", "view.slices", "view.comments", "view.outlines"})
        palette_recents_push(e.app.menus.palette, "command:" + std::string(id));
    ASSERT_EQ(e.app.menus.palette.recents.size(), 5u);
    EXPECT_EQ(e.app.menus.palette.recents.front(), "command:view.outlines");
    EXPECT_EQ(std::count(e.app.menus.palette.recents.begin(), e.app.menus.palette.recents.end(),
                         "command:view.rulers"),
              0);
}

// Installed plug-ins: one with a single command, one with two (the second with a parameter), a widget.
void install_plugins(Editor& e) {
    // Fills in just the manifest fields these tests rely on, and replaces whatever plug-ins the
    // session held.
    plugin::InstalledPlugin one, many, widget;
    one.manifest.id = "one";
    one.manifest.name = "One";
    one.manifest.commands = {{"go", "Go", {}}};
    many.manifest.id = "many";
    many.manifest.name = "Many";
    // The parameter on "b" is what makes choosing it open a form.
    many.manifest.commands = {{"a", "First", {}}, {"b", "Second", {plugin::Param{.name = "size"}}}};
    widget.manifest.id = "counter";
    widget.manifest.name = "Counter";
    widget.manifest.widget = true;
    e.app.session.plugins = {one, many, widget};
}

TEST(Palette, ThePluginsTabListsEachCommandAndTheWidgets) {
    Editor e;
    EXPECT_TRUE(palette_list(e.app, "", 2).empty());
    install_plugins(e);
    const std::vector<PaletteSection> all = palette_list(e.app, "", 2);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].title, "Plugins");
    // A plug-in with one command goes by its own name; with several, each row adds the command's
    // name after a dash.
    EXPECT_EQ(labels({all[0]}), (std::vector<std::string>{"One", "Many \u2014 First", "Many \u2014 Second"}));
    // Keys are built from the ids, not the displayed names: plug-in "many", command "b".
    EXPECT_EQ(all[0].entries[2].key, "plugin:many/b");
    EXPECT_EQ(all[0].entries[2].detail, "Plugin");
    EXPECT_EQ(all[1].title, "Widgets");
    ASSERT_EQ(all[1].entries.size(), 1u);
    EXPECT_EQ(all[1].entries[0].key, "widget:counter");
    EXPECT_EQ(all[1].entries[0].detail, "Widget");
    // The plug-in's name matches all its commands; a command's name only its own row.
    EXPECT_EQ(labels(palette_list(e.app, "many", 2)).size(), 2u);
    EXPECT_EQ(labels(palette_list(e.app, "second", 2)), std::vector<std::string>{"Many \u2014 Second"});
    EXPECT_TRUE(palette_list(e.app, "nothing like it", 2).empty());
}

TEST(Palette, AChosenPluginCommandRunsAsTheMenuRunsItAndStaysInTheRecentsWhileInstalled) {
    Editor e;
    install_plugins(e);
    act_on_palette_key(e.app, "plugin:many");  // no command: nothing
    EXPECT_TRUE(e.app.menus.palette.recents.empty());
    act_on_palette_key(e.app, "plugin:many/b");
    // Must stop the test when no form is open, since the next lines dereference it.
    ASSERT_TRUE(e.app.plugins.form);  // a command with parameters asks for them first
    EXPECT_EQ(e.app.plugins.form->plugin, "many");
    EXPECT_EQ(e.app.plugins.form->command, "b");
    const std::vector<PaletteSection> sections = palette_list(e.app, "", 0);
    ASSERT_FALSE(sections.empty());
    EXPECT_EQ(sections[0].title, "Recents");
    ASSERT_EQ(sections[0].entries.size(), 1u);
    EXPECT_EQ(sections[0].entries[0].label, "Many \u2014 Second");
    EXPECT_EQ(sections[0].entries[0].detail, "Plugin");
    // Recents are matched against the installed plug-ins when the list is built, so removing the
    // plug-in is enough to hide its entry.
    e.app.session.plugins.clear();
    const std::vector<PaletteSection> after = palette_list(e.app, "", 0);
    // The emptiness check comes first so that after[0] is not read from an empty list.
    EXPECT_TRUE(after.empty() || after[0].title != "Recents");
}

TEST(Palette, ComponentKeysPlaceOnlyAWholeNumber) {
    Editor e;
    const model::NodeId r = e.create("rectangle", 0, 0, 20, 20);
    e.select({r});
    auto made = engine::execute_command(e.app.session, "component.create", json::Json::object());
    ASSERT_TRUE(made) << made.error().text();
    // The id is read from the selection, so this relies on component.create leaving the new
    // component selected.
    const model::NodeId component = e.tab().selection.at(0);
    // In turn: a plus without digits, a minus, nothing at all, and a digit followed by a letter.
    for (std::string key : {"component:+", "component:-3", "component:", "component:1x"}) {
        // An unchanged revision shows that the document was not edited, and an unset last_error
        // that the bad key is dropped quietly.
        const std::uint64_t revision = e.tab().revision;
        act_on_palette_key(e.app, key);
        EXPECT_EQ(e.tab().revision, revision) << key;
        EXPECT_FALSE(e.app.last_error) << key;
    }
    const std::size_t before = e.tab().document->nodes.size();
    act_on_palette_key(e.app, "component:+" + std::to_string(component));
    // Placing may add more than one node, so the test asks for growth and not for an exact count.
    EXPECT_GT(e.tab().document->nodes.size(), before);
    // Placing a component, unlike running a command, leaves no entry in the recents.
    EXPECT_TRUE(e.app.menus.palette.recents.empty());
}

TEST(Palette, AStyleNeedsASelection) {
    Editor e;
    // Nothing is selected in the new document, so the choice ends in a hint to the user.
    act_on_palette_key(e.app, "style:S:1");
    EXPECT_EQ(e.app.status.text, "Select layers to apply the style to");
}

TEST(Palette, TheHighlightStaysWithinTheRowsAndEnterCountsThroughTheGroups) {
    auto row = [](std::string key) { return PaletteEntry{std::move(key), {}, {}}; };
    // Counted through the groups, a1 and a2 are 0 and 1, and c1 to c3 are 2 to 4; the empty group
    // takes no number. Index 3 is therefore c2, and 5 is one past the end.
    const std::vector<PaletteSection> groups = {
        {"a", {row("a1"), row("a2")}}, {"b", {}}, {"c", {row("c1"), row("c2"), row("c3")}}};
    EXPECT_EQ(palette_pick(groups, 3), "c2");
    EXPECT_EQ(palette_pick(groups, 5), std::nullopt);
    // The arguments are the current row, the step and the number of rows. From row 4 a step of 5
    // stops at 4, the last of five; from row 1 a step of -5 stops at 0.
    EXPECT_EQ(palette_highlight(4, 5, 5), 4u);
    EXPECT_EQ(palette_highlight(1, -5, 5), 0u);
    // With no rows the highlight must rest at 0, as there is no last row to stop at.
    EXPECT_EQ(palette_highlight(0, 1, 0), 0u);
    EXPECT_EQ(palette_pick(std::vector<PaletteSection>{}, 0), std::nullopt);
}

TEST(Palette, PlacedAboveTheCanvasBottomAndCentred) {
    const MenuRect r = palette_area({100, 0, 1100, 800});
    // The canvas runs from 100 to 1100, so its centre is 600, and the palette reaches 252 to the
    // left of it. The bottom edge is at 732 and, at 466 high, the top is at 266.
    EXPECT_FLOAT_EQ(r.x0, 600 - 252);
    EXPECT_FLOAT_EQ(r.y1, 800 - 68);
    EXPECT_FLOAT_EQ(r.height(), 466);
}

// Opens the palette by setting the flag, so the first call to frame counts as the frame in which
// it opened. The host is kept with the editor, so state held there lasts from one frame to the
// next.
struct Popup : Editor {
    PopupsHost host;
    Popup() { app.palette_open = true; }
    // Typed text is passed beside the input, apart from the named keys in MenuInput.
    PopupsOutcome frame(MenuInput in, std::vector<std::string> typed = {}) {
        return frame_popups_input(app, host, in, typed, testing::kMeasure);
    }
    // Removes the pointer so that the keys alone decide the result.
    MenuInput keys(std::vector<std::string> k) {
        MenuInput in = at(0, 0);
        in.x.reset();
        in.y.reset();
        in.keys = std::move(k);
        return in;
    }
};

TEST(PalettePopup, TypingFiltersAndResetsTheHighlightAndEnterRunsIt) {
    Popup p;
    p.frame(p.keys({}));
    EXPECT_TRUE(p.app.menus.palette.query.empty());
    p.frame(p.keys({"Down", "Down"}));
    EXPECT_EQ(p.app.menus.palette.highlight, 2u);
    // The highlight stood at 2 for the old list; a new query must send it back to the first
    // result, or Enter would run some other row.
    const PopupsOutcome out = p.frame(p.keys({}), {"rulers"});
    EXPECT_TRUE(out.keyboard_taken);
    EXPECT_EQ(p.app.menus.palette.query, "rulers");
    EXPECT_EQ(p.app.menus.palette.highlight, 0u);
    // Read before Enter, as the command flips this toggle.
    const std::optional<bool> before = engine::view_toggle_state(p.app.session, "view.rulers");
    p.frame(p.keys({"Enter"}));
    EXPECT_FALSE(p.app.palette_open);
    EXPECT_NE(engine::view_toggle_state(p.app.session, "view.rulers"), before);
    EXPECT_EQ(p.app.menus.palette.recents.front(), "command:view.rulers");
}

TEST(PalettePopup, EnterWithNoResultsPicksNothing) {
    Popup p;
    p.frame(p.keys({}), {"qqqqqqqq"});
    // Down has no row to move to, and Enter finds none to run, so the palette stays open.
    p.frame(p.keys({"Down", "Enter"}));
    EXPECT_EQ(p.app.menus.palette.highlight, 0u);
    EXPECT_TRUE(p.app.palette_open);
}

TEST(PalettePopup, APressOutsideClosesItButNotInTheFrameItOpened) {
    Popup p;
    // The palette covers roughly 348 to 852 across and 266 to 732 down on this canvas, so (20, 20)
    // is well outside it.
    MenuInput press = p.at(20, 20);
    press.pressed_any = press.primary_pressed = true;
    p.frame(press);
    EXPECT_TRUE(p.app.palette_open);
    // The rectangle runs from 10 to 30 both ways and so holds the press. The opening frame is
    // over, which leaves the button as the reason the palette stays open.
    p.app.menus.palette.toggle_button = std::array<float, 4>{10, 10, 30, 30};
    p.frame(press);
    EXPECT_TRUE(p.app.palette_open);  // the toggle button's own press
    p.app.menus.palette.toggle_button.reset();
    // The same press a third time, now neither in the opening frame nor on the button, closes the
    // palette.
    p.frame(press);
    EXPECT_FALSE(p.app.palette_open);
}

TEST(PalettePopup, EscapeClosesItAndSwitchingTabsResetsTheHighlight) {
    Popup p;
    p.frame(p.keys({"Down"}));
    ASSERT_EQ(p.app.menus.palette.highlight, 1u);
    const MenuRect area = palette_area(p.app.canvas_rect);
    // The second tab lies right of the first; find it from the drawing.
    std::optional<std::pair<float, float>> assets;
    // Taking the tab's place from the drawing keeps the test free of fixed tab widths.
    for (const MenuDrawStep& s : palette_drawing(p.app, p.host.palette, p.at(0, 0), testing::kMeasure))
        if (s.kind == MenuDrawStep::Kind::text && s.text == "Assets")
            assets = std::pair{s.rect.x0 + 2, (s.rect.y0 + s.rect.y1) / 2};
    ASSERT_TRUE(assets);
    // The click must land inside the palette, since a press outside would close it and not switch
    // tabs.
    EXPECT_TRUE(area.contains(assets->first, assets->second));
    MenuInput click = p.at(assets->first, assets->second);
    click.pressed_any = click.primary_pressed = true;
    p.frame(click);
    EXPECT_EQ(p.app.menus.palette.tab, 1);
    EXPECT_EQ(p.app.menus.palette.highlight, 0u);
    // The current tab clicked again keeps its scope and still goes back to the first result.
    p.app.menus.palette.highlight = 2;
    p.frame(click);
    EXPECT_EQ(p.app.menus.palette.tab, 1);
    EXPECT_EQ(p.app.menus.palette.highlight, 0u);
    MenuInput esc = p.keys({"Escape"});
    // The flag is set as well as the key name, because keys() fills in the names alone.
    esc.escape = true;
    p.frame(esc);
    EXPECT_FALSE(p.app.palette_open);
}

TEST(PalettePopup, DrawnAboveTheMenus) {
    Popup p;
    p.app.menus.main_menu_open = true;
    const std::vector<MenuDrawStep> steps =
        frame_popups_drawing(p.app, p.host, p.at(0, 0), testing::kMeasure);
    // Steps are painted in list order, so a later index lies on top. The "Actions…" row stands for
    // the main menu and the search hint for the palette; -1 means not found, which the assertions
    // rule out before the two are compared.
    std::ptrdiff_t file = -1, hint = -1;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].text == "Actions…") file = static_cast<std::ptrdiff_t>(i);
        if (steps[i].text == "Search actions, layers and tools") hint = static_cast<std::ptrdiff_t>(i);
    }
    ASSERT_GE(file, 0);
    ASSERT_GE(hint, 0);
    EXPECT_LT(file, hint);
}

TEST(PalettePopup, NoShortcutRunsWhileItIsOpen) {
    Popup p;
    p.frame(p.keys({}));
    // The number of tabs is the evidence: a shortcut that made a new document would add one.
    const std::size_t tabs = p.app.session.tabs.size();
    KeyboardEvent n;
    n.key = "N";
    n.physical = "N";
    // Both modifier flags are set, as for Ctrl+N on a platform where Ctrl is the command key.
    n.cmd = n.ctrl = true;
    key_dispatch(p.app, std::span(&n, 1), 0, false);
    EXPECT_EQ(p.app.session.tabs.size(), tabs);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(PalettePopup, RowTitlesStartTenFromTheRowsLeftEdge) {
    Popup p;
    p.frame(p.keys({}), {"zoom in"});
    const MenuRect area = palette_area(p.app.canvas_rect);
    bool seen = false;
    for (const MenuDrawStep& s : palette_drawing(p.app, p.host.palette, p.at(0, 0), testing::kMeasure))
        if (s.kind == MenuDrawStep::Kind::text && s.text == "Zoom in") {
            seen = true;
            // The row begins 8 inside the palette and its title 10 further in: with the left edge
            // at 348, the text starts at 366.
            EXPECT_FLOAT_EQ(s.rect.x0, area.x0 + 8 + 10);
        }
    // Without this the test would pass when no "Zoom in" text was drawn at all.
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace brendosta::ui
