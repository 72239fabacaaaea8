/*
 * Tests the right-hand design panel through its plain helpers and through whole frames drawn
 * without a window. The pure tests call a function that returns a geometry, text or row list and
 * compare exact values. The drawn tests build an app state, draw into a 240-wide headless UI, feed
 * it clicks by coordinate and then look at the app state, the widget memory or the text shapes the
 * painter recorded. A click is followed by several draws before its effect is checked.
 * Translations and the language outlive a single app state, so tests that change them put them
 * back before they end.
 */
#include <gtest/gtest.h>

#include "engine/keys/key_bindings.h"
#include "model/node.h"
#include "ui/files/save_messages.h"
#include "ui/panels/design/inspect_panel.h"
#include "ui/panels/design/right_panel.h"
#include "ui/panels/design/top_bar_menus.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

using json::Json;

// The toast is built from the answer's "path" and "format" alone, and whatever is missing or of
// the wrong type falls back quietly. A path that is no string leaves "Saved " with nothing after
// it. Only the exact lower-case "fig" counts as an export, so "FIG" still reads as a save.
// Warnings that are no array count as none, and one warning takes the singular wording.
TEST(SaveMessages, TextsFromTheWritingCommandsAnswer) {
    struct Case {
        Json result;
        std::string toast;
    };
    const std::vector<Case> cases = {
        {Json::object(), "Saved "},
        {Json::array({1}), "Saved "},
        {Json{{"path", 7}}, "Saved "},
        {Json{{"path", "/home/a/Plan.pelto"}}, "Saved Plan.pelto"},
        {Json{{"path", "/home/a/design.fig"}, {"format", "FIG"}}, "Saved design.fig"},
        {Json{{"path", "/home/a/design.fig"}, {"format", "fig"}, {"warnings", Json::array()}},
         "Exported design.fig"},
        {Json{{"path", "design.fig"}, {"format", "fig"}, {"warnings", "some"}}, "Exported design.fig"},
        {Json{{"path", "/x/design.fig"}, {"format", "fig"}, {"warnings", Json::array({"a"})}},
         "Exported design.fig; 1 kind of content was left out"},
        {Json{{"path", "/x/design.fig"}, {"format", "fig"}, {"warnings", Json::array({"a", "b", "c"})}},
         "Exported design.fig; 3 kinds of content were left out"},
        // A backslash belongs to the name; a trailing ".." or "/" has no last component.
        {Json{{"path", "/x/C:\\a\\b.pelto"}}, "Saved C:\\a\\b.pelto"},
        {Json{{"path", "/x/.."}}, "Saved "},
        {Json{{"path", "/x/"}}, "Saved "},
    };
    for (const Case& c : cases) {
        // A new state for each case, so a toast left by the case before cannot satisfy this one.
        AppState app = app_state_new(engine::Session{}, PlatformServices{});
        saved_status(app, c.result);
        EXPECT_EQ(app.status.text, c.toast) << c.result.dump();
        EXPECT_EQ(app.status.phase, ToastPhase::fresh);
    }
}

// The share button keeps its right edge 14 inside the row and grows to the left with its label: 90
// + 24 = 114 wide, so it spans 1112 to 1226. Everything beside it is measured from its left edge,
// which puts the present button at 1062 to 1104 and ends the people strip at 1056.
TEST(TopBar, ShareWidensLeftwardsAndPresentFollows) {
    const ui_support::Rect first{1000, 0, 1240, 48}, second{1000, 48, 1240, 88};
    const TopBarGeometry wide = top_bar_geometry(first, second, 90, {40, 55});
    EXPECT_EQ(wide.share, (ui_support::Rect{1240 - 14 - 114, 8, 1226, 40}));
    EXPECT_EQ(wide.present, (ui_support::Rect{wide.share.x0 - 50, 10, wide.share.x0 - 8, 38}));
    // The present button is split in two: the play part ends 26 from its left edge, and the menu
    // part ends with the button itself.
    EXPECT_EQ(wide.play.x1, wide.present.x0 + 26);
    EXPECT_EQ(wide.play_menu.x1, wide.present.x1);
    EXPECT_EQ(wide.people, (ui_support::Rect{1012, 0, wide.present.x0 - 6, 48}));
    // A label of 10 would give 34 by the same sum, so this shows the minimum width of 56.
    const TopBarGeometry narrow = top_bar_geometry(first, second, 10, {40, 55});
    EXPECT_EQ(narrow.share.width(), 56);
    // Tabs: 8 from the left, label + 16 wide, 2 apart, 24 high on the row's centre.
    EXPECT_EQ(narrow.tabs[0], (ui_support::Rect{1008, 56, 1064, 80}));
    // The first tab is 40 + 16 = 56 wide and ends at 1064. The second starts 2 later at 1066 and,
    // at 55 + 16 = 71 wide, ends at 1137.
    EXPECT_EQ(narrow.tabs[1], (ui_support::Rect{1066, 56, 1137, 80}));
    EXPECT_EQ(narrow.zoom, (ui_support::Rect{1176, 56, 1232, 80}));
}

// Zoom is a factor shown as a rounded percentage: 0.255 gives 26%, and 0.004 gives 0% because the
// text has no lower limit. No zoom at all reads as 100%, which is what a state without tabs yields
// through active_zoom.
TEST(TopBar, ZoomTextAndPresentTooltip) {
    EXPECT_EQ(zoom_percent_text(std::nullopt), "100%");
    EXPECT_EQ(zoom_percent_text(1.0), "100%");
    EXPECT_EQ(zoom_percent_text(0.333), "33%");
    EXPECT_EQ(zoom_percent_text(0.255), "26%");
    EXPECT_EQ(zoom_percent_text(12.5), "1250%");
    EXPECT_EQ(zoom_percent_text(0.004), "0%");
    // The two spaces before the shortcut stay even when there is no shortcut to show.
    EXPECT_EQ(present_tooltip(""), "Present  ");
    EXPECT_EQ(present_tooltip("Shift+Space"), "Present  Shift+Space");
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    EXPECT_EQ(active_zoom(app), std::nullopt);
}

// Gives a state with one selected rectangle, 16 wide and 40 high; later tests look for that 16 as
// "16", "16px" and "1rem". With `copied` set, each text sent to the clipboard is appended to it.
AppState app_with_rectangle(std::vector<std::string>* copied = nullptr) {
    testing::PanelInputBuilder b("Demo");
    const engine::NodeId rect = b.add(model::Rectangle{}, "Box", 10, 20, 16, 40);
    b.select({rect});
    PlatformServices platform;
    // The lambda holds the bare pointer, so the caller's vector has to outlive every click made on
    // the returned state. That is why the tests declare the vector before the app.
    if (copied) platform.clipboard_set_text = [copied](std::string_view t) { copied->emplace_back(t); };
    return app_state_new(testing::session_for(b.build()), std::move(platform));
}

// Clicking the tab that is already active must leave the interaction editor alone, while switching
// to another tab closes it exactly once. The callback only counts its calls, and the same counter
// is read after both clicks.
TEST(TopBar, TabClicksCloseTheInteractionEditorOnlyOnAChange) {
    AppState app = app_with_rectangle();
    int closed = 0;
    app.menus.keyboard.close_interaction_editor = [&] {
        ++closed;
        return true;
    };
    testing::HeadlessUi h(240, 600);
    int design_drawn = 0;
    RightPanelBodies bodies;
    bodies.design = [&](AppState&, ui_support::Ui&) { ++design_drawn; };
    const auto draw = [&](ui_support::Ui& ui) { right_panel_top_bar(app, ui, bodies); };
    h.frame(draw);
    // The design tab is active from the start, so the first draw of the bar has already run its
    // body once.
    EXPECT_EQ(design_drawn, 1);
    // "Design" sits 8 from the left of the second row (48..88).
    h.click(14, 68);
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    EXPECT_EQ(app.right_tab, RightTab::design);
    EXPECT_EQ(closed, 0);
    // Finds a point 6 inside the second tab from the real label width: 8 margin, the label, 16
    // padding, then the gap of 2. The font arguments have to match those the bar uses for its
    // tabs, or the click could land elsewhere.
    const float prototype_x =
        8 + h.galleys->get("Design", 11, {}, 0, 1, ui_support::FontFamily::semibold)->width + 16 + 2 + 6;
    h.click(prototype_x, 68);
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    EXPECT_EQ(app.right_tab, RightTab::prototype);
    EXPECT_EQ(closed, 1);
    // A click on Share opens its pop-up; a second click closes it.
    const ui_support::WidgetId share = ui_support::child_id(ui_support::key_id("right_panel"), "share");
    bool open = false;
    const auto draw_and_look = [&](ui_support::Ui& ui) {
        right_panel_top_bar(app, ui, bodies);
        // Read after the bar has been drawn, so `open` holds what the latest frame left in memory.
        open = ui.memory().get<bool>(anchored_popup_was_open_key(share)).value_or(false);
    };
    // The share button ends at 240 - 14 = 226 and is at least 56 wide, so it covers 170 to 226
    // whatever its label, and x = 200 always hits it. Its height runs from 8 to 40.
    h.click(200, 24);
    for (int i = 0; i < 3; ++i)
        h.frame(draw_and_look);
    EXPECT_TRUE(open);
    h.click(200, 24);
    for (int i = 0; i < 3; ++i)
        h.frame(draw_and_look);
    EXPECT_FALSE(open);
}

// The bar keeps its texts from frame to frame: a new catalogue, a new zoom and a theme of another text
// colour show in the very next frame.
TEST(TopBar, KeptTextsFollowTheCatalogueTheZoomAndTheTheme) {
    AppState app = app_with_rectangle();
    testing::HeadlessUi h(240, 600);
    const auto draw = [&](ui_support::Ui& ui) { right_panel_top_bar(app, ui, {}); };
    // Looks for a text shape with exactly this text and gives null if there is none. The pointer
    // leads into the painter's own list, so it is used before the next frame is drawn.
    const auto drawn = [&](std::string_view text) -> const ui_support::PaintShape* {
        for (const ui_support::PaintShape& s : h.painter.shapes())
            if (s.kind == ui_support::PaintShape::Kind::galley && s.text == text) return &s;
        return nullptr;
    };
    h.frame(draw);
    ASSERT_TRUE(drawn("Share"));
    ASSERT_TRUE(drawn("Prototype"));
    ASSERT_TRUE(drawn("100%"));
    // The catalogue and the zoom change together between two frames, so the single draw that
    // follows has to refresh both kinds of kept text.
    install_translations({{"Share", "Teilen"}, {"Prototype", "Prototyp"}});
    app.session.tabs.front().view.zoom = 2;
    h.frame(draw);
    // Clearing the catalogue here does not disturb the checks below, which read shapes already
    // painted. It also prepares the next frame, which must return to the English texts.
    install_translations({});
    EXPECT_TRUE(drawn("Teilen"));
    EXPECT_TRUE(drawn("Prototyp"));
    EXPECT_FALSE(drawn("Share"));
    EXPECT_TRUE(drawn("200%"));
    EXPECT_FALSE(drawn("100%"));
    h.frame(draw);
    EXPECT_TRUE(drawn("Share"));
    // The zoom's galley is laid out in the theme's text colour: a new colour, a new galley.
    const ui_support::SharedGalley before = drawn("200%")->galley;
    ASSERT_TRUE(before);
    h.tokens = ui_support::light_tokens();
    // Slot 5 is the colour the zoom text is drawn in, as the last check confirms through the
    // galley's key. An unusual colour makes a galley kept from the earlier theme easy to tell
    // apart.
    h.tokens->colours[5] = ui_support::Colour{1, 2, 3, 255};
    h.frame(draw);
    ASSERT_TRUE(drawn("200%"));
    EXPECT_EQ(drawn("200%")->galley->key.colour, (ui_support::Colour{1, 2, 3, 255}));
}

// Without a tab the menu has eight rows, ending in a separator. An active tab adds seven more
// after it, so the pixel preview rows start at index 8.
TEST(ZoomMenu, RowsByTheActiveTabsView) {
    AppState none = app_state_new(engine::Session{}, PlatformServices{});
    const std::vector<ZoomMenuRow> bare = zoom_menu_rows(none);
    ASSERT_EQ(bare.size(), 8u);
    EXPECT_EQ(bare[0].label, "Zoom in");
    EXPECT_EQ(bare[6].command, "view.zoomSelection");
    EXPECT_EQ(bare[7].kind, ZoomMenuRow::Kind::separator);

    AppState app = app_with_rectangle();
    active_tab(app)->view.pixel_preview = true;
    active_tab(app)->view.pixel_scale = 2;
    const std::vector<ZoomMenuRow> rows = zoom_menu_rows(app);
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows[8].label, "Pixel preview 1x");
    EXPECT_FALSE(rows[8].checked);
    // A row's parameters say what a click will do. The unchecked 1x row turns the preview on at
    // scale 1, while the checked 2x row sends "on" as false, so choosing it again switches the
    // preview off.
    EXPECT_EQ(rows[8].params, (Json{{"on", true}, {"scale", json::json_uint(1)}}));
    EXPECT_EQ(rows[9].label, "Pixel preview 2x");
    EXPECT_TRUE(rows[9].checked);
    EXPECT_EQ(rows[9].params, (Json{{"on", false}, {"scale", json::json_uint(2)}}));
    EXPECT_EQ(rows[8].hint, "");  // no binding, no hint
    // A hint is present exactly when the command has a shortcut, except for the pixel preview
    // rows, which show none in either case. Rows without a command, such as separators, skip the
    // lookup and must have no hint.
    for (const ZoomMenuRow& r : rows) {
        const auto chord = r.command.empty() ? std::nullopt : engine::shortcut_for(r.command, true);
        EXPECT_EQ(r.hint.empty(), !chord || r.command == "view.pixelPreview") << r.label;
    }
}

// The choices are read from widget memory as raw numbers, so a stored value may be out of range
// and must fall back. The rem switch is stored apart from the language: SwiftUI hides and ignores
// it without clearing it, and going back to React makes it count again.
TEST(Inspect, ChoicesAndTheUnitRule) {
    ui_support::WidgetMemory memory;
    EXPECT_EQ(inspect_choices(memory).color_format, engine::ColorFormat::hex);
    memory.set<std::uint64_t>(ui_support::key_id("inspect_color_format"), 9);  // out of range: Hex
    memory.set<std::uint64_t>(ui_support::key_id("inspect_lang"), 4);          // SwiftUI
    memory.set<bool>(ui_support::key_id("inspect_rem"), true);
    InspectChoices c = inspect_choices(memory);
    EXPECT_EQ(c.color_format, engine::ColorFormat::hex);
    EXPECT_FALSE(c.unit_shown());
    EXPECT_FALSE(c.rem());
    memory.set<std::uint64_t>(ui_support::key_id("inspect_lang"), 2);  // React: rem again
    // The choices are a snapshot, so they have to be read again after memory changes.
    c = inspect_choices(memory);
    EXPECT_TRUE(c.unit_shown());
    EXPECT_TRUE(c.rem());
}

TEST(Inspect, TagKeepsItsPlaceOnANarrowPanel) {
    // The tag is its text plus 12, set 16 from the right: 400 - 16 - 12 - 40 = 332. Tag and swatch
    // are both centred on y = 13. The value starts 6 after the swatch and stops 6 before the tag,
    // at 326.
    const CopyRowLayout wide = copy_row_layout(0, 400, 13, 40.0f, true);
    EXPECT_EQ(wide.tag, (ui_support::Rect{400 - 16 - 12 - 40, 4, 384, 22}));
    EXPECT_EQ(wide.swatch, (ui_support::Rect{96, 7, 108, 19}));
    EXPECT_EQ(wide.value_x0, 114);
    EXPECT_EQ(wide.value_x1, wide.tag->x0 - 6);
    // With a tag text of 80 the right-aligned position would fall far left of 206 and cover the
    // value. The tag is held at 196 from the row's left edge instead, which leaves the value 106
    // to 200. Without a swatch the value starts at 96 from the left.
    const CopyRowLayout narrow = copy_row_layout(10, 220, 13, 80.0f, false);
    EXPECT_EQ(narrow.tag->x0, 10 + 196);
    EXPECT_EQ(narrow.value_x0, 106);
    EXPECT_EQ(narrow.value_x1, 200);
}

TEST(Inspect, ARowClickCopiesItsValueExactly) {
    std::vector<std::string> copied;
    AppState app = app_with_rectangle(&copied);
    testing::HeadlessUi h(240, 600);
    const engine::InspectRow row{"Width", "16px", std::nullopt, std::nullopt};
    const auto draw = [&](ui_support::Ui& ui) { copy_value_row(app, ui, row); };
    h.frame(draw);
    h.click(150, 13);
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    // Comparing the whole vector also proves that one click copies once, although the row is drawn
    // several times afterwards.
    EXPECT_EQ(copied, (std::vector<std::string>{"16px"}));
    EXPECT_EQ(app.status.text, "Copied 16px");
}

// A value longer than the panel (a gradient with its stops) wraps inside the row, never past it; the hover
// text shows it whole, and a click copies it whole.
TEST(Inspect, ALongValueWrapsInsideTheRowAndShowsWholeOnHover) {
    std::vector<std::string> copied;
    AppState app = app_with_rectangle(&copied);
    testing::HeadlessUi h(240, 600);
    const std::string gradient = "linear-gradient(90deg, #FF0000 0%, #00FF00 50%, #0000FF 100%)";
    const engine::InspectRow row{"Fill", gradient, std::nullopt, std::nullopt};
    std::optional<std::string> tip;
    const auto draw = [&](ui_support::Ui& ui) {
        copy_value_row(app, ui, row);
        // The tooltip is taken after the row has been drawn, since the row is what sets it, and it
        // is reset to empty in a frame that has none.
        tip = ui.tooltip() ? std::optional(ui.tooltip()->second) : std::nullopt;
    };
    h.move(150, 13);
    h.frame(draw);
    h.frame(draw);
    const ui_support::PaintShape* value = nullptr;
    for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
        if (s->text.starts_with("linear-gradient")) value = s;
    ASSERT_NE(value, nullptr);
    // The shape still carries the full text, so the value was wrapped and not cut. Its right edge
    // has to stay within the 16 margin, at 224 or less.
    EXPECT_EQ(value->text, gradient);
    EXPECT_LE(value->rect.x1, 240 - 16);
    ASSERT_TRUE(tip);
    EXPECT_NE(tip->find(gradient), std::string::npos) << *tip;
    h.click(150, 13);
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    EXPECT_EQ(copied, (std::vector<std::string>{gradient}));
}

// In another language a row's keyword value reads in it, part by part and word by word, while sizes,
// colours and the font's own names stay as they are; a click still copies the value itself.
TEST(Inspect, KeywordValuesReadInTheLanguageAndCopyAsTheyAre) {
    // The language is shared by the whole process. Only EXPECT checks stand between here and the
    // reset to English below, and since they do not end the test early, the reset is reached even
    // when one fails.
    set_language("de", std::nullopt);
    // The label takes part in the choice: "center" under "Content" is the user's text and stays,
    // while keywords under labels such as "Align" are translated. Phrases like "space between" are
    // translated as a unit, and numbers, commas and brackets around them are kept.
    struct Case {
        std::string_view label, value, shown;
    };
    const Case cases[] = {
        {"Direction", "Vertical, wrap", "Vertikal, umbrechend"},
        {"Align", "space between, baseline", "Abstand dazwischen, Grundlinie"},
        {"Align", "justified", "Blocksatz"},
        {"Gap", "Auto (space between)", "Auto (Abstand dazwischen)"},
        {"Gap", "12", "12"},
        {"Weight", "1.5 inside", "1.5 innen"},
        {"Decoration", "underline, wavy", "unterstrichen, gewellt"},
        {"Vertical trim", "cap height to baseline", "Versalhöhe bis Grundlinie"},
        {"Texture", "4 2 clipped", "4 2 beschnitten"},
        {"Blend", "Multiply", "Multiplizieren"},
        // The user's own: a font and its style, a text's content, a colour.
        {"Style", "Regular", "Regular"},
        {"Content", "center", "center"},
        {"Solid", "#FF0000", "#FF0000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown_row_value(c.label, c.value), c.shown) << c.label << ": " << c.value;

    std::vector<std::string> copied;
    AppState app = app_with_rectangle(&copied);
    testing::HeadlessUi h(240, 600);
    const engine::InspectRow row{"Direction", "Vertical, wrap", std::nullopt, std::nullopt};
    const auto draw = [&](ui_support::Ui& ui) { copy_value_row(app, ui, row); };
    h.frame(draw);
    h.click(150, 13);
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    set_language("en", std::nullopt);
    EXPECT_EQ(copied, (std::vector<std::string>{"Vertical, wrap"}));
}

// Draws the inspect tab first with the rectangle selected and then with nothing selected. The
// first half only asks that certain texts appear somewhere; the second fixes the order of the
// opening texts.
TEST(Inspect, SelectedLayerShowsItsPropertyGroups) {
    AppState app = app_with_rectangle();
    app.right_tab = RightTab::inspect;
    testing::HeadlessUi h(240, 2000);
    const auto draw = [&](ui_support::Ui& ui) { right_panel_body(app, ui, {}); };
    h.frame(draw);
    std::vector<std::string> texts;
    for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
        texts.push_back(s->text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Box"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Layout"), texts.end());
    // The rectangle's width, shown without a unit in the property row.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "16"), texts.end()) << ::testing::PrintToString(texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "#D9D9D9"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Color format"), texts.end());
    // Nothing selected: the header, the two hints, the (empty) list of frames ready for dev, then the
    // annotation categories.
    active_tab(app)->selection.clear();
    h.frame(draw);
    texts.clear();
    for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
        texts.push_back(s->text);
    // Has to stop the test here, because the next check builds a range up to begin() + 7, which
    // would run past the end of a shorter list.
    ASSERT_GE(texts.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 7),
              (std::vector<std::string>{"Inspect", "Select a layer to see its properties and code",
                                        "Hover other layers to measure the distance", "Ready for dev",
                                        "Ready for dev", "Nothing here yet. Set a frame's status to list it.",
                                        "Annotations"}));
    EXPECT_EQ(texts.back(), "Content");
}

// With two layers selected, the properties come from the first one only, while the assets section
// gathers export settings from both. If neither has any, one hint takes the place of the list.
TEST(Inspect, TheFirstLayerIsInspectedAndTheWholeSelectionsAssetsListed) {
    struct Case {
        bool exports;
        std::vector<std::string> assets;  // the names drawn after "Assets", or its hint
    };
    const std::string none =
        "No assets: no export settings, icons or images. Add export settings in the Design tab.";
    for (const Case& c : std::vector<Case>{{true, {"Box", "Logo"}}, {false, {none}}}) {
        testing::PanelInputBuilder b("Demo");
        const engine::NodeId box = b.add(model::Rectangle{}, "Box", 0, 0, 300, 300);
        const engine::NodeId logo = b.add(model::Rectangle{}, "Logo", 0, 0, 400, 400);
        if (c.exports)
            for (engine::NodeId id : {box, logo})
                b.node(id).extras->exports.push_back(model::ExportSetting{});
        // The order matters: "Box" comes first and is therefore the inspected layer.
        b.select({box, logo});
        AppState app = app_state_new(testing::session_for(b.build()), PlatformServices{});
        app.right_tab = RightTab::inspect;
        testing::HeadlessUi h(240, 3000);
        h.frame([&](ui_support::Ui& ui) { right_panel_body(app, ui, {}); });
        std::vector<std::string> texts;
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            texts.push_back(s->text);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front(), "Box");
        const auto at = std::find(texts.begin(), texts.end(), "Assets");
        ASSERT_NE(at, texts.end()) << ::testing::PrintToString(texts);
        std::vector<std::string> listed;
        // Collects only the asset names and the hint, skipping other texts in between, and stops
        // at the expected number so that names drawn further down do not get in.
        for (auto it = at + 1; it != texts.end() && listed.size() < c.assets.size(); ++it)
            if (*it == "Box" || *it == "Logo" || *it == none) listed.push_back(*it);
        EXPECT_EQ(listed, c.assets) << ::testing::PrintToString(texts);
        // Texts are in drawing order, so everything before "Assets" belongs to the inspected
        // layer, and the second layer's name must not occur there.
        EXPECT_EQ(std::count(texts.begin(), at, "Logo"), 0) << "only the first layer is inspected";
    }
}

// The same width of 16 is checked in three forms: "16px", then 16 / 16 = "1rem" with rem on, and a
// plain "16" for language 4, where the stored rem choice has no effect.
TEST(Inspect, RemRewritesTheCodeLengthsOnlyWhereTheUnitCounts) {
    struct Case {
        std::uint64_t language;
        bool rem;
        std::string width;
    };
    for (const Case& c : std::vector<Case>{{0, false, "16px"}, {0, true, "1rem"}, {4, true, "16"}}) {
        AppState app = app_with_rectangle();
        app.right_tab = RightTab::inspect;
        testing::HeadlessUi h(240, 3000);
        // Set before the first frame, so that the panel already reads these choices when it is
        // drawn.
        h.memory.set<std::uint64_t>(ui_support::key_id("inspect_lang"), c.language);
        h.memory.set<bool>(ui_support::key_id("inspect_rem"), c.rem);
        h.frame([&](ui_support::Ui& ui) { right_panel_body(app, ui, {}); });
        std::string code;
        // The search is case-sensitive, so it picks up code containing "width" and passes over the
        // "Width" label of the property row.
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text.find("width") != std::string::npos) code += s->text + "\n";
        EXPECT_NE(code.find(c.width), std::string::npos) << code;
        // Also rules out the other unit, so a mix of px and rem in the same code fails. For
        // language 4 the search for "16" alone would not exclude rem, hence the separate check.
        if (c.language == 0) EXPECT_EQ(code.find(c.rem ? "px" : "rem"), std::string::npos) << code;
        if (c.language == 4) EXPECT_EQ(code.find("rem"), std::string::npos) << code;
    }
}

}  // namespace
}  // namespace brendosta::ui
