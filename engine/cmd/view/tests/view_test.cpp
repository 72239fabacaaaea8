/*
 * Runs the view, window, help and image preset commands by name on small sessions and checks the
 * reply together with the state left behind. Documents come from DocBuilder, and `run` and
 * `expect_error` drive a command that should succeed or fail. Many tests go on from the state of
 * the step before, so the order of lines within a test matters. Sessions with no tab show which
 * commands need a document and which error comes first.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/view/presets_peers.h"
#include "engine/cmd/view/toggles_panels.h"
#include "engine/file_access.h"
#include "engine/ui_requests.h"

namespace brendosta::engine::testing {
namespace {

// Follows `s.active`, so after a tab switch it gives the new tab's view. There must be a tab at
// that index.
ViewState& view(Session& s) {
    return s.tabs[s.active].view;
}

Session one_tab() {
    DocBuilder b;
    return b.session();
}

// From a zoom between two steps the next step in the direction is taken: 200 goes up to 256 and
// 300 down to 256. The range ends at 0.02 and 256, where a further step changes nothing.
TEST(ViewZoom, StepsUpAndDown) {
    struct Case {
        const char* command;
        double from, to;
    };
    const Case cases[] = {
        {"view.zoomIn", 1, 2},        {"view.zoomIn", 0.5, 1},     {"view.zoomIn", 200, 256},
        {"view.zoomIn", 256, 256},    {"view.zoomIn", 0.01, 0.02}, {"view.zoomOut", 1, 0.5},
        {"view.zoomOut", 0.13, 0.06}, {"view.zoomOut", 300, 256},  {"view.zoomOut", 0.02, 0.02}};
    for (const Case& c : cases) {
        Session s = one_tab();
        view(s).zoom = c.from;
        view(s).center_x = 7;
        EXPECT_EQ(run(s, c.command), (Json{{"zoom", c.to}})) << c.command << " from " << c.from;
        // Stepping the zoom leaves the centre alone; the 7 is just a value that a reset would
        // lose.
        EXPECT_EQ(view(s).center_x, 7);
    }
}

TEST(ViewZoom, ZoomAtKeepsThePointOrFitsTheArea) {
    Session s = one_tab();
    ViewState& v = view(s);
    v.zoom = 1, v.center_x = 0, v.center_y = 0;
    // The point stays at its place on the screen: it lies 100 pixels right of the centre before,
    // and (100 - 50) * 2 = 100 after.
    EXPECT_EQ(run(s, "view.zoomAt", Json{{"x", 100}, {"y", 50}}),
              (Json{{"zoom", 2.0}, {"cx", 50.0}, {"cy", 25.0}}));
    // The fit takes 128 pixels off each dimension and the smaller ratio wins: (1200 - 128) / 1000
    // = 1.072 against (800 - 128) / 500 = 1.344.
    v.width = 1200, v.height = 800;
    auto fitted = run(s, "view.zoomAt", Json{{"x", 0}, {"y", 0}, {"width", 1000}, {"height", 500}});
    EXPECT_DOUBLE_EQ(fitted["zoom"].get<double>(), 1.072);
    EXPECT_EQ(fitted["cx"], 500.0);
    EXPECT_EQ(fitted["cy"], 250.0);
    // No area (width 0): a step in around the point; `out` as text still reads.
    v.zoom = 1, v.center_x = 0, v.center_y = 0;
    EXPECT_EQ(run(s, "view.zoomAt", Json{{"x", 0}, {"y", 0}, {"width", 0}, {"height", 100}})["zoom"], 2.0);
    // The zoom is still 2 from the line above, so one step out gives 1.
    EXPECT_EQ(run(s, "view.zoomAt", Json{{"x", "0px"}, {"y", 0}, {"out", "yes"}})["zoom"], 1.0);

    expect_error(s, "view.zoomAt", Json{{"y", 1}},
                 "invalid parameters for `view.zoomAt`: `x` and `y` (page coordinates) are required");
    Session empty;
    // The same message without a tab shows that the parameters are checked before the document.
    expect_error(empty, "view.zoomAt", Json{{"y", 1}},
                 "invalid parameters for `view.zoomAt`: `x` and `y` (page coordinates) are required");
    expect_error(empty, "view.zoomAt", Json{{"x", 1}, {"y", 1}}, "no open document");
    expect_error(empty, "view.zoomIn", Json::object(), "no open document");
}

TEST(ViewZoom, SetClampsAndIgnoresWhatIsNoNumber) {
    Session s = one_tab();
    // Values out of range are pulled to the nearest limit, not refused, and a number given as text
    // is read.
    Json after = run(s, "view.set", Json{{"zoom", 1000}, {"vw", 5}, {"cx", "12"}});
    EXPECT_EQ(after["zoom"], 256.0);
    EXPECT_EQ(after["vw"], 10.0);
    EXPECT_EQ(after["cx"], 12.0);
    // The count covers the whole reply, so a field added to the view state has to be counted here.
    EXPECT_EQ(after.size(), 24u);
    // Unreadable and null values leave their fields as they were, so the reply equals the earlier
    // one.
    EXPECT_EQ(run(s, "view.set", Json{{"zoom", "much"}, {"vh", nullptr}}), after);
    EXPECT_EQ(run(s, "view.get"), after);
}

TEST(ViewZoom, FitsThePageOrTheSelection) {
    DocBuilder b;
    NodeId a = b.rect("a", 0, 0, 100, 100);
    b.rect("b", 1000, 0, 100, 100);
    Session s = b.session();
    view(s).zoom = 3;
    run(s, "view.zoomSelection");  // nothing selected: unchanged
    EXPECT_EQ(view(s).zoom, 3);
    set_selection(s, {a});
    run(s, "view.zoomSelection");
    EXPECT_EQ(view(s).center_x, 50);
    // With the 128 pixel margin this is 672 / 100 = 6.72 for a square of 100.
    EXPECT_DOUBLE_EQ(view(s).zoom, (800 - 128) / 100.0);
    run(s, "view.zoomFit");
    // Both squares together span x from 0 to 1100, so the middle is 550.
    EXPECT_EQ(view(s).center_x, 550);
    EXPECT_EQ(view(s).center_y, 50);

    // A page without layers has nothing to fit and keeps its zoom.
    DocBuilder empty;
    Session e = empty.session();
    view(e).zoom = 3;
    EXPECT_EQ(run(e, "view.zoomFit"), (Json{{"zoom", 3.0}}));
}

TEST(ViewPan, StepsAreScreenPixels) {
    Session s = one_tab();
    ViewState& v = view(s);
    v.zoom = 2, v.center_x = 0, v.center_y = 0;
    // At zoom 2 one step of 20 pixels is 10 page units; the big step below is 200 pixels and adds
    // 100.
    EXPECT_EQ(run(s, "view.pan", Json{{"dx", 1}}), (Json{{"cx", 10.0}, {"cy", 0.0}}));
    EXPECT_EQ(run(s, "view.pan", Json{{"dx", 1}, {"big", true}})["cx"], 110.0);
    // 500 steps are limited to 100, which adds 100 * 20 / 2 = 1000 to the 110 reached so far.
    EXPECT_EQ(run(s, "view.pan", Json{{"dx", 500}, {"dy", -1}}), (Json{{"cx", 1110.0}, {"cy", -10.0}}));
    // Text that is no number counts as 0 and the centre stays.
    EXPECT_EQ(run(s, "view.pan", Json{{"dx", "abc"}}), (Json{{"cx", 1110.0}, {"cy", -10.0}}));
}

TEST(ViewFrames, StepThroughTopLevelFramesAndWrap) {
    DocBuilder b;
    NodeId first = b.frame("first", 0, 0, 100, 100);
    NodeId second = b.frame("second", 200, 0, 100, 100);
    NodeId third = b.frame("third", 0, 300, 100, 100);
    NodeId inner = b.rect("inner", 10, 10, 10, 10, third);
    Session s = b.session();
    EXPECT_EQ(run(s, "view.prevFrame"), (Json{{"frame", first}}));  // nothing selected: the first
    EXPECT_EQ(s.tabs[0].selection, std::vector<NodeId>{first});
    EXPECT_EQ(view(s).center_x, 50);
    // Going back from the first frame wraps to the last.
    EXPECT_EQ(run(s, "view.prevFrame"), (Json{{"frame", third}}));
    EXPECT_EQ(run(s, "view.prevFrame"), (Json{{"frame", second}}));
    // A layer inside a frame stands for that frame: `inner` lies in the third, so the next one
    // wraps to the first.
    set_selection(s, {inner});
    EXPECT_EQ(run(s, "view.nextFrame"), (Json{{"frame", first}}));

    DocBuilder none;
    none.rect("loose", 0, 0);
    Session n = none.session();
    const double zoom = view(n).zoom;
    // Without a top-level frame the command succeeds, but its reply names no frame and the view
    // isn't touched.
    EXPECT_EQ(run(n, "view.nextFrame"), (Json{{"ok", true}}));
    EXPECT_EQ(view(n).zoom, zoom);
}

TEST(ViewPages, SkipDividersWithoutWrapping) {
    DocBuilder b;
    NodeId a = b.page;
    NodeId divider = model::add_page(b.doc, "---");
    NodeId bpage = model::add_page(b.doc, "B");
    NodeId dashed = model::add_page(b.doc, "-with layers");
    // The name begins with a dash like the divider's, so this layer is what makes it a page that
    // can be visited.
    b.rect("r", 0, 0, 10, 10, dashed);
    NodeId r = b.rect("on A", 0, 0);
    Session s = b.session();
    set_selection(s, {r});
    EXPECT_EQ(run(s, "view.nextPage"), (Json{{"page", bpage}}));
    EXPECT_TRUE(s.tabs[0].selection.empty());
    EXPECT_EQ(run(s, "view.nextPage"), (Json{{"page", dashed}}));  // it holds layers: an ordinary page
    EXPECT_EQ(run(s, "view.nextPage"), (Json{{"page", dashed}}));  // the last: stays
    // This goes back to B; the next step then has to cross the divider to reach A.
    run(s, "view.prevPage");
    EXPECT_EQ(run(s, "view.prevPage"), (Json{{"page", a}}));
    // The first page is an end as well: no wrap to the last.
    EXPECT_EQ(run(s, "view.prevPage"), (Json{{"page", a}}));
    (void)divider;
}

TEST(ViewToggles, FlipSetAndRemember) {
    Session s = one_tab();
    EXPECT_EQ(run(s, "view.rulers"), (Json{{"on", true}}));
    EXPECT_EQ(run(s, "view.rulers"), (Json{{"on", false}}));
    EXPECT_EQ(run(s, "view.rulers", Json{{"on", "yes"}}), (Json{{"on", true}}));
    // Text that doesn't read as yes or no counts as no value, so the toggle flips from on to off.
    EXPECT_EQ(run(s, "view.rulers", Json{{"on", "maybe"}}), (Json{{"on", false}}));

    // One toggle that is remembered and two that aren't are set away from their usual state before
    // a second tab is opened.
    run(s, "view.snapPixel", Json{{"on", false}});
    run(s, "view.outlines", Json{{"on", true}});
    run(s, "view.proofSrgb", Json{{"on", true}});
    s.tabs.push_back(new_tab_from_document(model::new_document("Later")));
    s.active = 1;
    run(s, "view.get");
    EXPECT_FALSE(view(s).snap_pixel);
    // Outlines and the proof were turned on in the first tab, yet are off here: they belong to the
    // tab and aren't carried over.
    EXPECT_FALSE(view(s).outlines);
    EXPECT_FALSE(view(s).proof_srgb);
    EXPECT_FALSE(view(s).rulers);  // remembered off
}

// Goes through the toggle table itself, so a new row is tested without a change here. Each row
// must flip its own field, report it through view_toggle_state, and leave an entry in the
// preferences exactly when it is marked as remembered.
TEST(ViewToggles, EveryCommandDrivesItsOwnField) {
    Session s = one_tab();
    for (const ViewToggle& row : kViewToggles) {
        const bool before = view(s).*row.field;
        EXPECT_EQ(run(s, row.command), (Json{{"on", !before}})) << row.command;
        EXPECT_EQ(view_toggle_state(s, row.command), !before) << row.command;
        EXPECT_EQ(s.prefs.view_toggles.count(row.command) == 1, row.remembered) << row.command;
    }
    // A command that is no toggle has no state, which differs from being off.
    EXPECT_EQ(view_toggle_state(s, "view.zoomIn"), std::nullopt);
    Session empty;
    expect_error(empty, "view.rulers", Json::object(), "no open document");
}

TEST(ViewToggles, PixelPreviewScaleAndUi) {
    Session s = one_tab();
    // A scale alone turns the preview on instead of flipping it.
    EXPECT_EQ(run(s, "view.pixelPreview", Json{{"scale", 2}}), (Json{{"on", true}, {"scale", 2}}));
    EXPECT_EQ(run(s, "view.pixelPreview", Json{{"scale", 1}, {"on", false}}),
              (Json{{"on", false}, {"scale", 1}}));
    // Without parameters the preview flips and keeps the scale set last.
    EXPECT_EQ(run(s, "view.pixelPreview"), (Json{{"on", true}, {"scale", 1}}));
    const std::string bad = "invalid parameters for `view.pixelPreview`: `scale` must be 1 or 2";
    // Only the integers 1 and 2 pass: 2.0 and the text "2" are refused although they look equal.
    for (const Json& scale : {Json(3), Json(2.0), Json("2"), Json(-1)})
        expect_error(s, "view.pixelPreview", Json{{"scale", scale}}, bad);
    Session empty;
    // The scale is checked before the open document, so the message is the same without a tab.
    expect_error(empty, "view.pixelPreview", Json{{"scale", 3}}, bad);
    EXPECT_EQ(run(s, "view.toggleUi"), (Json{{"on", true}}));
    EXPECT_TRUE(view(s).ui_hidden);
}

TEST(ViewRequests, PanelsWindowsAndThemesWithoutATab) {
    Session s;
    struct Case {
        const char* command;
        Json params;
        const char* request;
        Json request_params;
    };
    // The odd parameters show how values are passed on: "sure" becomes null, 0 becomes false,
    // widths are held between 0 and 10000, "300px" reads as 300, and the number 7 as a path turns
    // into text.
    const Case cases[] = {
        {"view.layers", Json::object(), "panel.layers", Json::object()},
        {"view.leftSidebar", Json::object(), "panel.leftSidebar", Json::object()},
        {"view.contextMenu", Json::object(), "contextMenu", Json::object()},
        {"view.fullscreen", Json{{"on", "sure"}}, "window.fullscreen", Json{{"on", nullptr}}},
        {"view.fullscreen", Json{{"on", 0}}, "window.fullscreen", Json{{"on", false}}},
        {"view.panelWidths", Json{{"left", -20}}, "panel.widths", Json{{"left", 0.0}, {"right", nullptr}}},
        {"view.panelWidths", Json{{"left", 50000}, {"right", "300px"}}, "panel.widths",
         Json{{"left", 10000.0}, {"right", 300.0}}},
        {"window.new", Json{{"index", "x"}, {"path", 7}}, "window.new",
         Json{{"path", "7"}, {"index", nullptr}}},
        {"window.new", Json{{"index", 2}}, "window.new", Json{{"path", nullptr}, {"index", 2}}},
        {"window.focus", Json{{"id", 3}}, "window.focus", Json{{"id", 3}}},
        {"view.previousRegion", Json::object(), "focus.region", Json{{"step", -1}}},
        {"app.preferences", Json::object(), "dialog.preferences", Json::object()},
        {"help.about", Json::object(), "dialog.about", Json::object()},
        {"libraries.open", Json::object(), "panel.libraries", Json::object()},
    };
    for (const Case& c : cases) {
        // Clearing first makes the count below exact: one command, one request.
        s.ui_requests.clear();
        EXPECT_EQ(run(s, c.command, c.params), (Json{{"ok", true}})) << c.command;
        ASSERT_EQ(s.ui_requests.size(), 1u) << c.command;
        EXPECT_EQ(s.ui_requests[0].name, c.request);
        EXPECT_EQ(s.ui_requests[0].params, c.request_params) << c.command;
    }
    // Commands that fail must queue nothing, which the check for an empty list after them
    // confirms.
    s.ui_requests.clear();
    expect_error(s, "window.focus", Json::object(),
                 "invalid parameters for `window.focus`: `id` must be a number");
    expect_error(s, "window.focus", Json{{"id", -2}},
                 "invalid parameters for `window.focus`: `id` out of range");
    expect_error(s, "window.new", Json{{"index", 1.5}},
                 "invalid parameters for `window.new`: `index` out of range");
    EXPECT_TRUE(s.ui_requests.empty());

    EXPECT_EQ(run(s, "view.themeDark"), (Json{{"ok", true}}));
    // The theme is kept in the preferences, so it can change with no document open.
    EXPECT_EQ(s.prefs.theme, "dark");
}

TEST(ViewRequests, GettingStartedShowsOrCloses) {
    Session s;
    EXPECT_EQ(run(s, "help.gettingStarted"), (Json{{"shown", true}}));
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.ui_requests[0].name, "home.gettingStarted");
    EXPECT_EQ(run(s, "help.gettingStarted", Json{{"show", "no"}}), (Json{{"shown", false}}));
    EXPECT_TRUE(s.prefs.getting_started_dismissed);
    // Closing the tips is only recorded; the count is still 1 from the first call.
    EXPECT_EQ(s.ui_requests.size(), 1u);
    // An unreadable value acts like a missing one and shows the tips again.
    EXPECT_EQ(run(s, "help.gettingStarted", Json{{"show", "whatever"}}), (Json{{"shown", true}}));
    EXPECT_FALSE(s.prefs.getting_started_dismissed);
}

TEST(UiRequests, KeepOrderAndDropTheOldestPastTheCap) {
    Session s;
    run(s, "app.preferences");
    run(s, "help.shortcuts");
    // Events aren't checked against a list of known names.
    emit_ui_event(s, "not.in.any.table", Json{{"a", 1}});
    ASSERT_EQ(s.ui_requests.size(), 3u);
    EXPECT_EQ(s.ui_requests[0].name, "dialog.preferences");
    EXPECT_EQ(s.ui_requests[1].name, "panel.shortcuts");
    EXPECT_EQ(s.ui_requests[2].name, "not.in.any.table");
    // The queue already holds 3, so filling it with as many as the cap pushes out exactly those 3
    // and leaves n0 in front.
    for (std::size_t i = 0; i < kMaxUiRequests; ++i)
        emit_ui_event(s, "n" + std::to_string(i), Json::object());
    EXPECT_EQ(s.ui_requests.size(), kMaxUiRequests);
    EXPECT_EQ(s.ui_requests_dropped, 3u);
    EXPECT_EQ(s.ui_requests.front().name, "n0");
    // Taking the requests hands over the whole queue and leaves it empty.
    EXPECT_EQ(take_ui_requests(s).back().name, "n" + std::to_string(kMaxUiRequests - 1));
    EXPECT_TRUE(s.ui_requests.empty());
}

TEST(ImagePresets, DeleteEverySavedOneOfTheNameInOneStep) {
    DocBuilder b;
    model::ImageFilters warm;
    warm.exposure = 0.5f;
    // Two saved presets share a name but not their filters, so the look-up below also proves that
    // the first one wins.
    b.doc.image_presets = {{"warm", warm}, {"Soft", {}}, {"warm", {}}};
    Session s = b.session();
    EXPECT_EQ(image_preset_by_name(doc_of(s), "warm"), warm);  // the saved one hides the built-in
    EXPECT_EQ(image_preset_by_name(doc_of(s), "cool"), model::image_filter_preset("cool"));
    EXPECT_EQ(image_preset_by_name(doc_of(s), "nothing"), std::nullopt);

    // Names are compared with their case, so "soft" doesn't reach the saved "Soft".
    expect_error(s, "image.deletePreset", Json{{"name", "soft"}},
                 "invalid parameters for `image.deletePreset`: no preset named `soft`");
    expect_error(s, "image.deletePreset", Json{{"name", "vivid"}},
                 "invalid parameters for `image.deletePreset`: no preset named `vivid`");
    expect_error(s, "image.deletePreset", Json::object(),
                 "invalid parameters for `image.deletePreset`: `name` must be a string");
    EXPECT_EQ(run(s, "image.deletePreset", Json{{"name", "warm"}}), (Json{{"ok", true}}));
    // Both presets named "warm" are gone, and the history holds one entry for them, so a single
    // undo covers the deletion.
    ASSERT_EQ(doc_of(s).image_presets.size(), 1u);
    EXPECT_EQ(doc_of(s).image_presets[0].name, "Soft");
    ASSERT_EQ(s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(s.tabs[0].history.undo[0].label, "Delete image preset");
}

TEST(Peers, AFileInNoSessionReportsANullSession) {
    Session s = one_tab();
    EXPECT_EQ(run(s, "collab.peers")["session"], nullptr);
}

TEST(ViewWindows, NewWindowPathMustBeReadable) {
    DocBuilder b;
    Session s = b.session();
    // The path is resolved to its real form first, since the temporary directory may be reached
    // through a link.
    const std::string root = std::filesystem::canonical(std::filesystem::temp_directory_path()).string();
    auto guard = std::make_shared<AccessGuard>();
    guard->read_roots = {root};
    install_access_guard(guard);
    auto refused = execute_command(s, "window.new", Json{{"path", "/etc/passwd"}});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().text().find("automation path rejected"), std::string::npos)
        << refused.error().text();
    // The refusal has to come before the request is queued, or the interface would still open the
    // window.
    EXPECT_TRUE(s.ui_requests.empty());
    // The test creates no such file: the command is accepted because of where the path lies.
    const std::string inside = root + "/plan.pelto";
    EXPECT_EQ(run(s, "window.new", Json{{"path", inside}}), (Json{{"ok", true}}));
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.ui_requests[0].params, (Json{{"path", inside}, {"index", nullptr}}));
    // The guard isn't part of the session, so it is removed here to keep it from acting on later
    // tests.
    install_access_guard(nullptr);
}

}  // namespace
}  // namespace brendosta::engine::testing
