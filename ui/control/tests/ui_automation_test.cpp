/*
 * Exercises the UI control calls from the outside: a test builds an app state in memory, sends a
 * JSON request through ui_control, then reads back the reply, the error text or the fields that
 * changed. The ui.input tests look at the events left in pending_input, and some push them into an
 * InputQueue to see how they are spread over frames. The ui.set tests check which values are
 * taken, folded, cut, ignored or refused. The report tests read ui_state_snapshot and
 * repaint_causes_json directly. No window or platform service is needed, and each test starts from
 * its own state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/dispatcher.h"
#include "model/document.h"
#include "ui-support/input_queue.h"
#include "ui/control/control_methods.h"
#include "ui/control/input_synthesis.h"
#include "ui/control/ui_settings.h"
#include "ui/control/ui_state_report.h"

namespace brendosta::ui {
namespace {

using ui_support::InputEvent;
using ui_support::InputQueue;

// The page is added before the session takes the document by move, so current_page already names a
// real page when a test creates nodes or reads the report. PlatformServices{} is left at its
// defaults.
AppState app_with_document() {
    model::Document doc = model::new_document("Plan");
    doc.current_page = model::add_page(doc, "Page 1");
    return app_state_new(engine::session_with_document(std::move(doc)), PlatformServices{});
}

// Filling an explicit array keeps a single entry a list of one, so callers can pass one event or
// several in the same way.
json::Json events(std::initializer_list<json::Json> list) {
    json::Json a = json::Json::array();
    for (const json::Json& e : list)
        a.push_back(e);
    return json::Json{{"events", a}};
}

// ---- ui.input

TEST(UiInput, RefusalsQueueNothing) {
    // One app serves all the cases, so an event left behind by one refusal would also show up in
    // the next case's emptiness check.
    AppState app = app_with_document();
    // Pairs the request with its exact error text. Two cases put a valid move before the bad
    // entry: a request is checked as a whole, and the good entry must not be queued when a later
    // one fails. Index 17 is one past the last button. "lb" is a valid button name, yet it is
    // refused here because no prototype is playing.
    const std::vector<std::pair<json::Json, std::string>> cases = {
        {json::Json::object(), std::string(kEventsRequired)},
        {json::Json{{"events", "click"}}, std::string(kEventsRequired)},
        {events({json::Json{{"move", json::Json::array({1, 2})}}, json::Json{{"key", "Foo"}}}),
         "unknown key `Foo`"},
        {events({json::Json{{"gamepad", 17}}}),
         "unknown controller button 17 (an index 0-16 or one of Gamepad A, Gamepad B, Gamepad X, Gamepad Y, "
         "Gamepad LB, Gamepad RB, Gamepad LT, Gamepad RT, Gamepad View, Gamepad Menu, Gamepad LS, Gamepad "
         "RS, "
         "Gamepad Up, Gamepad Down, Gamepad Left, Gamepad Right, Gamepad Home)"},
        {events({json::Json{{"gamepad", "lb"}}}), std::string(kNoPlayingPrototype)},
        {events({json::Json{{"move", json::Json::array({1, 2})}}, json::Json{{"leave", false}}}),
         "unknown input event {\"leave\":false}"},
        {events({json::Json{{"down", json::Json::array({1})}}}), "unknown input event {\"down\":[1]}"},
        {events({json::Json(3)}), "unknown input event 3"},
    };
    for (const auto& [params, text] : cases) {
        // The error is compared in full, since it names the offending key, index or event and is
        // what the caller gets to see.
        auto r = ui_control(app, "ui.input", params);
        ASSERT_FALSE(r) << params.dump();
        EXPECT_EQ(r.error(), text);
        EXPECT_TRUE(app.pending_input.empty()) << params.dump();
    }
}

// The limit is inclusive: 256 moves are queued and counted in the reply, while 257 are refused as
// a whole rather than cut to the first 256.
TEST(UiInput, AtMost256EntriesInARequest) {
    AppState app = app_with_document();
    json::Json list = json::Json::array();
    for (int i = 0; i < 256; ++i)
        list.push_back(json::Json{{"move", json::Json::array({i, i})}});
    auto ok = ui_control(app, "ui.input", json::Json{{"events", list}});
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)["queued"], 256u);
    EXPECT_EQ(app.pending_input.size(), 256u);
    // Emptied so that the last check speaks only of the refused request. Without this the 256
    // accepted events would still be there.
    app.pending_input.clear();
    list.push_back(json::Json{{"move", json::Json::array({0, 0})}});
    EXPECT_FALSE(ui_control(app, "ui.input", json::Json{{"events", list}}));
    EXPECT_TRUE(app.pending_input.empty());
}

// An index counts from zero in the order the error text lists the names, so 4 is LB and 16, the
// last, is Home. Names ignore case and surrounding spaces, and the "Gamepad" prefix may be left
// out.
TEST(UiInput, GamepadNamesByIndexOrName) {
    for (const json::Json& v :
         {json::Json(4), json::Json("lb"), json::Json(" Gamepad LB "), json::Json("LB")})
        EXPECT_EQ(gamepad_button_name(v), "Gamepad LB") << v.dump();
    EXPECT_EQ(gamepad_button_name(json::Json(16)), "Gamepad Home");
    EXPECT_FALSE(gamepad_button_name(json::Json(-1)));
    // A floating-point number is not taken as an index, even when its value is whole.
    EXPECT_FALSE(gamepad_button_name(json::Json(1.0)));
    // The prefix alone names no button.
    EXPECT_FALSE(gamepad_button_name(json::Json("Gamepad")));
}

// Both events arrive together, yet the frames must show a press and then a release. A widget that
// compares one frame with the next would miss a click whose two halves were merged into one.
TEST(UiInput, ADownAndAnUpInOneRequestClickWithinTwoFrames) {
    AppState app = app_with_document();
    ASSERT_TRUE(ui_control(app, "ui.input",
                           events({json::Json{{"down", json::Json::array({40, 30})}, {"shift", true}},
                                   json::Json{{"up", json::Json::array({40, 30})}}})));
    InputQueue queue;
    for (const InputEvent& e : app.pending_input)
        queue.push(e);
    ui_support::FrameInput first = queue.take_frame();
    EXPECT_TRUE(first.pressed[0]);
    EXPECT_EQ(first.pointer_x, 40.0f);
    // Shift was given on the "down" entry, and it must travel on the button event itself.
    EXPECT_TRUE(std::any_of(app.pending_input.begin(), app.pending_input.end(), [](const InputEvent& e) {
        return e.kind == InputEvent::Kind::button && e.down && e.shift;
    }));
    ui_support::FrameInput second = queue.take_frame();
    EXPECT_TRUE(second.released[0]);
    // released marks the change in this frame, while buttons is the held state afterwards, so one
    // is true and the other false.
    EXPECT_FALSE(second.buttons[0]);
    EXPECT_TRUE(queue.empty());
}

// Lists the click count of each queued press in queue order. Releases, moves and key events are
// skipped, so a test can compare the counts without knowing what else was queued.
std::vector<int> press_counts(const AppState& app) {
    std::vector<int> out;
    for (const InputEvent& e : app.pending_input)
        if (e.kind == InputEvent::Kind::button && e.down) out.push_back(e.clicks);
    return out;
}

// Counting carries on from one request to the next, so a caller can split a triple click over
// several calls and still get 1, 2, 3.
TEST(UiInput, PressesCountAsTheSystemsClicks) {
    AppState app = app_with_document();
    const json::Json down = json::Json{{"down", json::Json::array({40, 30})}};
    const json::Json up = json::Json{{"up", json::Json::array({40, 30})}};
    // A double click in one request, and its third click in the next.
    ASSERT_TRUE(ui_control(app, "ui.input", events({down, up, down, up})));
    // pending_input is not emptied between the two requests, which is why press_counts sees all
    // three presses.
    ASSERT_TRUE(ui_control(app, "ui.input", events({down, up})));
    EXPECT_EQ(press_counts(app), (std::vector<int>{1, 2, 3}));
    // Far from the last press it is a first click again; an entry may give its count.
    app.pending_input.clear();
    // The first press is 360 away from the last one at x 40, so it counts as 1. The second is just
    // as far from the first and would start again too, but its own "clicks" of 2 is used instead.
    ASSERT_TRUE(ui_control(app, "ui.input",
                           events({json::Json{{"down", json::Json::array({400, 30})}}, up,
                                   json::Json{{"down", json::Json::array({40, 30})}, {"clicks", 2}}, up})));
    EXPECT_EQ(press_counts(app), (std::vector<int>{1, 2}));
    // The window sees the count on the frame of the press.
    InputQueue queue;
    for (const InputEvent& e : app.pending_input)
        queue.push(e);
    // Each button change gets a frame of its own here: the press with count 1, its release with
    // count 0, then the press with count 2. The count is not held over into the release frame.
    EXPECT_EQ(queue.take_frame().clicks[0], 1);
    EXPECT_EQ(queue.take_frame().clicks[0], 0);
    EXPECT_EQ(queue.take_frame().clicks[0], 2);
}

TEST(UiInput, KeysPressAndReleaseWithTheirModifiers) {
    AppState app = app_with_document();
    // Four entries become eight events. The key yields q[0] to q[2], namely modifiers, press and
    // release; the text is q[3], the secondary press q[6] and the leave q[7]. Changing how an
    // entry is expanded shifts the indices below.
    ASSERT_TRUE(ui_control(app, "ui.input",
                           events({json::Json{{"key", "Z"}, {"cmd", true}}, json::Json{{"text", "hé"}},
                                   json::Json{{"button", "secondary"}, {"down", json::Json::array({1, 2})}},
                                   json::Json{{"leave", true}}})));
    const auto& q = app.pending_input;
    ASSERT_EQ(q.size(), 8u);
    EXPECT_EQ(q[0].kind, InputEvent::Kind::modifiers);
    // The request says "cmd", and the queued events carry it as ctrl.
    EXPECT_TRUE(q[0].ctrl);
    EXPECT_EQ(q[1].kind, InputEvent::Kind::key);
    EXPECT_EQ(q[1].name, "Z");
    EXPECT_TRUE(q[1].down && q[1].ctrl);
    EXPECT_FALSE(q[2].down);
    EXPECT_EQ(q[3].text, "hé");
    EXPECT_EQ(q[6].kind, InputEvent::Kind::button);
    EXPECT_EQ(q[6].index, 1u);  // the secondary button
    EXPECT_EQ(q[7].kind, InputEvent::Kind::pointer_left);
}

// A composition reaches the frame as the platform gives it, and the committed text ends it.
TEST(UiInput, ACompositionIsHeldUntilItsTextIsCommitted) {
    // The cursor counts characters, not bytes: the first text has two characters of three UTF-8
    // bytes each, so 2 is its end.
    AppState app = app_with_document();
    ASSERT_TRUE(ui_control(app, "ui.input",
                           events({json::Json{{"preedit", "にほ"}, {"cursor", 2}},
                                   json::Json{{"preedit", "x"}, {"cursor", -3}}})));
    const auto& q = app.pending_input;
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].kind, InputEvent::Kind::preedit);
    EXPECT_EQ(q[0].text, "にほ");
    EXPECT_EQ(q[0].index, 2u);
    EXPECT_EQ(q[1].index, 0u);  // a negative cursor is the start
    InputQueue queue;
    // Only the first composition is pushed, so the frame shows it unchanged by the second.
    queue.push(q[0]);
    ui_support::FrameInput first = queue.take_frame();
    EXPECT_EQ(first.preedit, "にほ");
    EXPECT_EQ(first.preedit_cursor, 2u);
    // No empty preedit event is sent before the commit. The text event alone has to clear the
    // composition, or the next frame would show both.
    InputEvent commit;
    commit.kind = InputEvent::Kind::text;
    commit.text = "日本";
    queue.push(commit);
    ui_support::FrameInput second = queue.take_frame();
    EXPECT_TRUE(second.preedit.empty());
    EXPECT_EQ(second.text, "日本");
}

// ---- ui.set

TEST(UiSet, TabNamesAreExactAndRegionsIgnoreCase) {
    // An unknown tab name is not an error: the request succeeds and the tab stays as it was, so
    // "Inspect" leaves design in place. Regions differ on both points, since their case is folded
    // and an unknown one is refused.
    AppState app = app_with_document();
    ASSERT_TRUE(ui_control(app, "ui.set", json::Json{{"rightTab", "Inspect"}}));
    EXPECT_EQ(app.right_tab, RightTab::design);
    ASSERT_TRUE(ui_control(app, "ui.set", json::Json{{"rightTab", "inspect"}, {"leftTab", "assets"}}));
    EXPECT_EQ(app.right_tab, RightTab::inspect);
    EXPECT_EQ(app.left_tab, LeftTab::assets);
    auto r = ui_control(app, "ui.set", json::Json{{"focusRegion", "LAYERS"}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["focus"]["region"], "layers");
    // The stored move holds the folded name "layers", not the text that was sent.
    EXPECT_EQ(app.focus_move, FocusMove(FocusToRegion{"layers"}));
    EXPECT_EQ(ui_control(app, "ui.set", json::Json{{"focusRegion", "Sidebar"}}).error(),
              "unknown region `Sidebar`");
}

// A failed ui.set is not rolled back. The palette and the comment filter are already applied when
// commentSort is refused, and layerFilter comes after it and is never reached. A caller that gets
// an error must therefore expect part of its request to have taken effect.
TEST(UiSet, TheFirstFailingKeyEndsTheRequestAndKeepsTheEarlierOnes) {
    AppState app = app_with_document();
    auto r = ui_control(app, "ui.set",
                        json::Json{{"palette", true},
                                   {"commentFilter", " Resolved "},
                                   {"commentSort", "size"},
                                   {"layerFilter", "kept out"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "commentSort: date|page");
    EXPECT_TRUE(app.palette_open);
    // The filter is trimmed and lowercased before it is stored, so " Resolved " matches the listed
    // name.
    EXPECT_EQ(app.settings.comment_filter, "resolved");
    EXPECT_FALSE(app.settings.layer_filter);  // after the failing key
    EXPECT_EQ(ui_control(app, "ui.set", json::Json{{"commentFilter", "closed"}}).error(),
              "commentFilter: open|resolved|mine|unread|all");
}

// Only the two stored names switch the recent files' view; any other text leaves it as it was.
TEST(UiSet, RecentsViewTakesOnlyItsOwnNames) {
    AppState app = app_with_document();
    // The rows depend on their order, since each starts from the view the row before left. "List"
    // is sent while grid is showing: if case were ignored the view would turn to list, so grid
    // proves the name was not taken.
    for (const auto& [sent, want] : std::vector<std::pair<std::string, std::string>>{{"list", "list"},
                                                                                     {"LIST", "list"},
                                                                                     {"grid", "grid"},
                                                                                     {"List", "grid"},
                                                                                     {"tiles", "grid"},
                                                                                     {"list", "list"},
                                                                                     {"", "list"}}) {
        ASSERT_TRUE(ui_control(app, "ui.set", json::Json{{"homeRecentsView", sent}})) << sent;
        EXPECT_EQ(app.settings.home_recents_view, want) << sent;
    }
}

TEST(UiSet, TextsAreCutToTheirLimits) {
    AppState app = app_with_document();
    ASSERT_TRUE(ui_control(
        app, "ui.set",
        json::Json{{"layerFilter", std::string(300, 'x')}, {"homeSearch", std::string(300, 'y')}}));
    // Over-long text is cut and accepted, not refused, and the two fields have different limits:
    // 200 for the layer filter and 256 for the home search.
    EXPECT_EQ(app.settings.layer_filter, std::string(200, 'x'));
    EXPECT_EQ(app.settings.home_search, std::string(256, 'y'));
    // Characters, not bytes.
    std::string wide;
    for (int i = 0; i < 300; ++i)
        wide += "é";
    ASSERT_TRUE(ui_control(app, "ui.set", json::Json{{"homeSearch", wide}, {"layerFilter", 3}}));
    // Each "é" is two bytes in UTF-8, so 256 characters kept out of 300 make 512 bytes. A cut by
    // bytes would have left 256.
    EXPECT_EQ(app.settings.home_search.size(), 512u);
    // A value that is not text clears the filter, here the 200 characters stored by the first
    // request.
    EXPECT_FALSE(app.settings.layer_filter);
}

// An index beyond the limit is lowered to 1000, not refused. Sending false in place of the object
// closes the picker by clearing its target.
TEST(UiSet, ColourPickerIndexIsCapped) {
    AppState app = app_with_document();
    ASSERT_TRUE(ui_control(app, "ui.set",
                           json::Json{{"colorPicker", json::Json{{"index", 5000}, {"fills", false}}}}));
    ASSERT_TRUE(layer_paint_target(app.color_picker_target));
    EXPECT_EQ(layer_paint_target(app.color_picker_target)->index, 1000u);
    EXPECT_FALSE(layer_paint_target(app.color_picker_target)->is_fill);
    ASSERT_TRUE(ui_control(app, "ui.set", json::Json{{"colorPicker", false}}));
    EXPECT_FALSE(app.color_picker_target);
}

TEST(UiSet, HomeAndMenusAndFrameStats) {
    AppState app = app_with_document();
    // Nonzero starting values, so the zero count and empty list in the reply can only come from
    // resetFrameStats.
    app.settings.frames_drawn = 7;
    app.settings.repaint_causes[{"a.cpp", 3}] = 2;
    auto r = ui_control(app, "ui.set",
                        json::Json{{"home", true},
                                   {"homeSection", "online"},
                                   {"homeRecentsSort", "name"},
                                   {"mainMenu", "File"},
                                   {"iconGallery", true},
                                   {"resetFrameStats", true}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["home"], true);
    EXPECT_EQ((*r)["homeSection"], "online");
    EXPECT_EQ((*r)["homeRecents"]["sort"], "name");
    EXPECT_EQ((*r)["homeRecents"]["order"], "asc");
    // The reply only says that a menu is wanted. Which one is kept in main_menu_request, checked
    // below.
    EXPECT_EQ((*r)["mainMenu"], true);
    EXPECT_EQ((*r)["framesDrawn"], 0u);
    EXPECT_EQ((*r)["repaintCauses"], json::Json::array());
    EXPECT_EQ(app.menus.main_menu_request, "File") << "the menu opens at File with the next frame";
    // "up" is not an order, yet the request succeeds and the stored "asc" is kept.
    ASSERT_TRUE(ui_control(app, "ui.set", json::Json{{"homeSection", "Online"}, {"homeRecentsOrder", "up"}}));
    EXPECT_EQ(app.home_section, HomeSection::online);
    EXPECT_EQ(app.settings.home_recents_order, "asc");
}

// ---- The report

TEST(UiReport, KeysAreSortedAndUnknownNumbersAreNull) {
    AppState app = app_with_document();
    // JSON has no NaN or infinity, so the report must turn both into null while the finite 0 and
    // 10 beside them stay numbers.
    app.canvas_rect = {std::numeric_limits<float>::quiet_NaN(), 0, std::numeric_limits<float>::infinity(),
                       10};
    app.session.prefs.ui_scale = std::numeric_limits<double>::quiet_NaN();
    const json::Json r = ui_state_snapshot(app);
    std::vector<std::string> keys;
    for (auto it = r.begin(); it != r.end(); ++it)
        keys.push_back(it.key());
    // Key order is part of what the report promises, so a newly added row has to keep the list
    // sorted, and the first and last names are pinned as well.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(keys.front(), "annotationFilter");
    EXPECT_EQ(keys.back(), "windows");
    EXPECT_EQ(r["canvas"]["rect"], json::Json::parse("[null, 0.0, null, 10.0]"));
    // Only the stored choice becomes null. The scale actually drawn falls back to 1.0, so a bad
    // preference does not spread into the other values.
    EXPECT_EQ(r["uiScale"],
              json::Json::parse(R"({"choice": null, "drawn": 1.0, "limited": false, "zoom": 1.0})"));
    for (std::string_view row : {"presenter", "preview", "branchReview", "devFocus", "changedOnDisk"})
        EXPECT_TRUE(r[std::string(row)].is_null()) << row;
    EXPECT_EQ(r["missingFonts"], json::Json::parse(R"({"families": [], "indexing": false})"));
}

TEST(UiReport, TheColourProfileDialogIsReportedAsItIsOpened) {
    AppState app = app_with_document();
    EXPECT_TRUE(ui_state_snapshot(app)["colorProfileDialog"].is_null());
    // Spellings such as "Display P3" and "p3" come back as one reported name. false closes the
    // dialog, and the unknown "cmyk" sent after it succeeds but leaves it closed.
    const std::pair<json::Json, json::Json> cases[] = {
        {json::Json("Display P3"), json::Json("displayP3")}, {json::Json("sRGB"), json::Json("srgb")},
        {json::Json("p3"), json::Json("displayP3")},         {json::Json(false), json::Json(nullptr)},
        {json::Json("cmyk"), json::Json(nullptr)},
    };
    for (const auto& [asked, reported] : cases) {
        ASSERT_TRUE(ui_control(app, "ui.set", json::Json{{"colorProfileDialog", asked}})) << asked.dump();
        EXPECT_EQ(ui_state_snapshot(app)["colorProfileDialog"], reported) << asked.dump();
    }
}

// Fifteen causes go in: six with count 2, five with count 1 and four with count 0. The twelve kept
// are therefore indices 0 to 5, 6 to 10, and a single zero at 11.
TEST(UiReport, RepaintCausesTakeTheTwelveMostFrequentStably) {
    std::map<std::pair<std::string, std::uint32_t>, std::uint64_t> causes;
    for (std::uint32_t line = 1; line <= 14; ++line)
        causes[{"b.cpp", line}] = line % 3;  // counts 1, 2, 0, 1, 2, 0, …
    causes[{"a.cpp", 9}] = 2;
    const json::Json out = repaint_causes_json(causes);
    ASSERT_EQ(out.size(), 12u);
    std::vector<std::string> at;
    for (const json::Json& e : out)
        at.push_back(e["at"].get<std::string>());
    // Equal counts keep the map's order, by file and then by line as a number. So a.cpp:9 leads
    // the twos, and b.cpp:13 comes last among the ones.
    EXPECT_EQ(at[0], "a.cpp:9");
    EXPECT_EQ(at[1], "b.cpp:2");
    EXPECT_EQ(at[2], "b.cpp:5");
    EXPECT_EQ(out[0]["count"], 2u);
    EXPECT_EQ(out[10]["count"], 1u);
    EXPECT_EQ(out[10]["at"], "b.cpp:13");
    EXPECT_EQ(out[11]["at"], "b.cpp:3");  // the first of the zero counts
}

// A focused node is reported only if walking up its parents arrives at the current page. The
// second half makes the node its own parent, so the walk has to stop by itself and report null
// instead of running forever.
TEST(UiReport, DevFocusOnlyOnTheCurrentPageAndTheWalkIsBounded) {
    AppState app = app_with_document();
    engine::DocumentTab& tab = app.session.tabs[app.session.active];
    auto made = engine::execute_command(app.session, "node.create",
                                        json::Json{{"type", "rectangle"}, {"width", 5}, {"height", 5}});
    ASSERT_TRUE(made);
    const model::NodeId id = (*made)["id"].get<model::NodeId>();
    tab.focus = id;
    EXPECT_EQ(ui_state_snapshot(app)["devFocus"], json::json_uint(id));
    // A parent chain that loops never reaches a page.
    model::Document looped = *tab.document;
    model::Node* node = looped.nodes.mutate(id);
    ASSERT_TRUE(node);
    node->parent = id;
    tab.document = engine::make_snapshot(std::move(looped));
    EXPECT_TRUE(ui_state_snapshot(app)["devFocus"].is_null());
}

}  // namespace
}  // namespace brendosta::ui
