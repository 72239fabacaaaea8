/*
 * Exercises the dialogs without a real window: state goes into an AppState, frames are drawn
 * through testing::HeadlessUi, and the tests then read the painted texts, the state and the
 * commands asked for. Clicks are aimed at text found among the shapes of the last frame, so a
 * frame has to be drawn before click_text is called. Recorder stands in for the command runner
 * where a scripted answer is enough, while Pass runs the queue of opening files with fake readers,
 * a clock set by hand and the real commands. The interface language is shared by the whole
 * process, so a test that changes it has to put English back.
 */
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "engine/dispatcher.h"
#include "engine/layers/layer_lists.h"
#include "engine/live/invite_links.h"
#include "model/tree.h"
#include "ui-support/theme.h"
#include "ui/canvas/pending_open.h"
#include "ui/dialogs/credits.h"
#include "ui/dialogs/edit_dialogs.h"
#include "ui/dialogs/host.h"
#include "ui/dialogs/missing_fonts.h"
#include "ui/dialogs/preferences.h"
#include "ui/files/file_dialog_results.h"
#include "ui/files/path_dialog.h"
#include "ui/i18n/interface_language.h"
#include "ui/shell/closing.h"
#include "ui/state/import_report.h"
#include "ui/state/ui_requests.h"
#include "ui/style/interface_fonts.h"
#include "ui/testing/headless_ui.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using json::Json;

// Every command a dialog ran, as {"id", "params"}, answering from a script.
struct Recorder {
    // In the order they were run, so tests can check the sequence as well as the content.
    std::vector<Json> commands;
    // Keyed by command id. An id without an entry is answered with an empty object, which counts
    // as success; failure needs a runner of its own.
    std::map<std::string, Json> answers;
    // The returned function keeps a pointer to this Recorder, which therefore has to outlive the
    // context it is put into.
    DialogRunner runner() {
        return [this](AppState&, std::string_view id, Json params) -> std::optional<Json> {
            commands.push_back(Json{{"id", std::string(id)}, {"params", params}});
            auto it = answers.find(std::string(id));
            if (it == answers.end()) return Json::object();
            return it->second;
        };
    }
};

// Starts from an empty session and runs file.new, so that tabs[0] exists and is the active tab. It
// uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
AppState app_with_document() {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    EXPECT_TRUE(engine::execute_command(app.session, "file.new", Json::object()));
    return app;
}

// Returns the new ids in the order of the names, which need not be the document's layer order. The
// rectangles share one place and size, so the name is what tells them apart.
std::vector<engine::NodeId> add_rectangles(AppState& app, const std::vector<std::string>& names) {
    std::vector<engine::NodeId> ids;
    for (const std::string& name : names) {
        auto r = engine::execute_command(app.session, "shape.rectangle",
                                         Json{{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}});
        EXPECT_TRUE(r) << (r ? "" : r.error().text());
        // The drawing command leaves its new shape selected; the last selected id is taken as the
        // id of the rectangle just made.
        const std::uint64_t id = app.session.tabs[app.session.active].selection.back();
        EXPECT_TRUE(engine::execute_command(
            app.session, "object.rename", Json{{"ids", Json::array({json::json_uint(id)})}, {"name", name}}));
        ids.push_back(id);
    }
    return ids;
}

// Matches any part of a drawn text, so the start of a long note is enough; galley_with below wants
// the whole text to be equal.
bool drew_text(const testing::HeadlessUi& h, std::string_view text) {
    for (const auto& s : h.painter.shapes())
        if (s.kind == ui_support::PaintShape::Kind::galley && s.text.find(text) != std::string::npos)
            return true;
    return false;
}

// The last galley of that text (a button comes after a label of the same word).
const ui_support::PaintShape* galley_with(const testing::HeadlessUi& h, std::string_view text) {
    // Points into the painter's own list, so its rectangle has to be read before another frame is
    // drawn.
    const ui_support::PaintShape* found = nullptr;
    for (const auto& s : h.painter.shapes())
        if (s.kind == ui_support::PaintShape::Kind::galley && s.text == text) found = &s;
    return found;
}

// Clicks the centre of the text drawn last frame, then runs two frames.
void click_text(testing::HeadlessUi& h, std::string_view text,
                const std::function<void(ui_support::Ui&)>& draw) {
    // A failed ASSERT leaves this helper only, not the calling test, which then goes on without
    // the click. The position is read before the frames below replace the shapes.
    const ui_support::PaintShape* s = galley_with(h, text);
    ASSERT_NE(s, nullptr) << text;
    h.click((s->rect.x0 + s->rect.x1) / 2, (s->rect.y0 + s->rect.y1) / 2);
    h.frame(draw);
    h.frame(draw);
    h.frame(draw);
}

// ---- Host

TEST(DialogHost, EscapeClosesOneWindowInItsOrderAndNothingWhileTyping) {
    // The second argument says that a text field has the keyboard: with it the call returns false
    // and leaves both windows open. Without it one window closes per call, find and replace before
    // about, and a call with nothing left to close returns false.
    AppState app = app_with_document();
    app.find_replace = FindReplaceState{};
    app.about_open = true;
    EXPECT_FALSE(dismiss_dialog_on_escape(app, true));
    EXPECT_TRUE(app.find_replace);
    EXPECT_TRUE(dismiss_dialog_on_escape(app, false));
    EXPECT_FALSE(app.find_replace);
    EXPECT_TRUE(app.about_open);
    EXPECT_TRUE(dismiss_dialog_on_escape(app, false));
    EXPECT_FALSE(app.about_open);
    EXPECT_FALSE(dismiss_dialog_on_escape(app, false));

    // Three windows are open at once; the prompt is the first in line, then the colour profile,
    // with the preferences still waiting under them.
    app.command_prompt = CreateLinkPrompt{"https://x"};
    app.color_profile_choice = ColorProfile::srgb;
    app.preferences_open = true;
    EXPECT_EQ(escape_window(app), EscapeWindow::command_prompt);
    // While the unsaved-changes question is up it takes Escape itself.
    app.close_flow.state = CloseState::asking;
    EXPECT_FALSE(dismiss_dialog_on_escape(app, false));
    EXPECT_TRUE(app.command_prompt);
    // Back to idle, the same call now reaches the prompt that was kept a moment ago.
    app.close_flow.state = CloseState::idle;
    EXPECT_TRUE(dismiss_dialog_on_escape(app, false));
    EXPECT_FALSE(app.command_prompt);  // the typed link goes with it
    EXPECT_EQ(escape_window(app), EscapeWindow::color_profile);
}

// Checks pairs of windows, looking both at the one Escape picks and at the one that is next in
// line afterwards.
TEST(DialogHost, EscapeClosesTheHigherOfTwoOpenWindows) {
    using Open = std::function<void(AppState&)>;
    // The two openers run in this order on a fresh app; closed is the window expected to go at the
    // first Escape, kept the one that has to be on top after it.
    struct Case {
        Open first, second;
        EscapeWindow closed, kept;
    };
    const Open find = [](AppState& a) { a.find_replace = FindReplaceState{}; };
    const Open exporting = [](AppState& a) { a.export_dialog_open = true; };
    const Open about = [](AppState& a) { a.about_open = true; };
    const Open prefs = [](AppState& a) { a.preferences_open = true; };
    const Open rename = [](AppState& a) {
        a.batch_rename.emplace();
        a.batch_rename->ids = {1};
    };
    const Open shortcuts = [](AppState& a) { a.shortcuts_shown = true; };
    // In these rows the window opened second is the one that closes. Opening order is not the
    // rule, though: in the test above find and replace is set before about and still goes first.
    const std::vector<Case> cases = {
        {exporting, find, EscapeWindow::find_replace, EscapeWindow::export_dialog},
        {about, prefs, EscapeWindow::preferences, EscapeWindow::about},
        {prefs, shortcuts, EscapeWindow::keyboard_shortcuts, EscapeWindow::preferences},
        {exporting, rename, EscapeWindow::rename_layers, EscapeWindow::export_dialog},
    };
    for (const Case& c : cases) {
        AppState app = app_with_document();
        c.first(app);
        c.second(app);
        // Asks before and after the dismissal, so a wrong choice and a dismissal that closes both
        // windows fail at different lines.
        EXPECT_EQ(escape_window(app), c.closed);
        EXPECT_TRUE(dismiss_dialog_on_escape(app, false));
        EXPECT_EQ(escape_window(app), c.kept);
    }
}

// An open list inside a dialog takes Escape for itself, so leaving the dialog from there needs two
// presses.
TEST(DialogHost, EscapeOverAnOpenDropDownClosesTheListOnly) {
    AppState app = app_with_document();
    app.preferences_open = true;
    DialogHostContext ctx;
    testing::HeadlessUi h(1400, 1400);
    auto draw = [&](ui_support::Ui& ui) { dialog_host(app, ui, ctx); };
    h.frame(draw);
    h.frame(draw);
    click_text(h, "100%", draw);
    // The open flag lives in the widget memory under this id, made from the size field's key in
    // preferences_body. Renaming that key without this one makes the assertion below fail.
    const ui_support::WidgetId list = ui_support::child_id(ui_support::key_id("pref_ui_scale"), "popup");
    ASSERT_TRUE(h.memory.get<bool>(list).value_or(false));
    // First press: the list's flag has to go while the preferences stay open. The second press
    // below then finds no list and closes the dialog.
    h.key("Escape");
    h.frame(draw);
    h.frame(draw);
    EXPECT_TRUE(app.preferences_open) << "the first Escape closes the drop-down";
    EXPECT_FALSE(h.memory.get<bool>(list).value_or(false));
    h.key("Escape");
    h.frame(draw);
    h.frame(draw);
    EXPECT_FALSE(app.preferences_open);
}

// Positions are checked by index, so a window inserted into the order moves the ones after it and
// needs these numbers changed. With 22 entries, back() is index 21, right after the plugin notice
// at 20.
TEST(DialogHost, OrderOfDrawingHasTwentyTwoWindowsEndingWithTheSaveQuestionsTheRunNoticeAndTheFileDialog) {
    const auto& order = kHostWindowOrder;
    ASSERT_EQ(order.size(), 22u);
    EXPECT_EQ(order.front(), HostWindow::pending_opens);
    EXPECT_EQ(order[3], HostWindow::about);
    EXPECT_EQ(order[6], HostWindow::find_replace);
    EXPECT_EQ(order[18], HostWindow::unsaved_changes);
    EXPECT_EQ(order[19], HostWindow::changed_on_disk);
    EXPECT_EQ(order[20], HostWindow::plugin_run);
    EXPECT_EQ(order.back(), HostWindow::file_dialog);
}

// What each window does to the rest of the frame: the modal dialogs take the input and dim it, the
// working windows take the input only, and the opening notice leaves the user working while files load
// (the page may be switched or the tab closed meanwhile).
TEST(DialogHost, EachWindowBlocksAndDimsByItsKind) {
    // blocks is the expected answer of any_dialog_open and dims that of dialog_dims_frame. The
    // name labels failures and also singles out "pending opens" in the loop below, so that string
    // cannot be reworded on its own.
    struct Case {
        const char* name;
        std::function<void(AppState&)> open;
        bool blocks, dims;
    };
    // The rows cover three combinations: neither, blocking alone, and blocking with dimming. No
    // row dims without blocking.
    const Case cases[] = {
        {"pending opens", [](AppState& a) { a.pending_opens.push_back(PendingOpen{.name = "a.png"}); }, false,
         false},
        {"import report",
         [](AppState& a) {
             a.import_report = std::pair{ImportReport{}, std::nullopt};
         },
         true, false},
        {"missing fonts", [](AppState& a) { a.missing_fonts_window = MissingFontsWindow{}; }, true, false},
        {"about", [](AppState& a) { a.about_open = true; }, true, true},
        {"more info alone", [](AppState& a) { a.more_info_open = true; }, true, true},
        {"preferences", [](AppState& a) { a.preferences_open = true; }, true, true},
        {"shortcuts sheet", [](AppState& a) { a.shortcuts_shown = true; }, false, false},
        {"find and replace", [](AppState& a) { a.find_replace = FindReplaceState{}; }, true, true},
        {"rename layers", [](AppState& a) { a.batch_rename = BatchRenameState{}; }, true, true},
        {"command prompt", [](AppState& a) { a.command_prompt = OffsetPathPrompt{}; }, true, true},
        {"local variables", [](AppState& a) { a.variables_window = VariablesWindowState{}; }, true, false},
        {"compare changes", [](AppState& a) { a.dev.compare = DevCompareState{}; }, true, false},
        {"review and merge", [](AppState& a) { a.branch_review = BranchReviewState{}; }, true, false},
        {"export", [](AppState& a) { a.export_dialog_open = true; }, true, true},
        {"color profile", [](AppState& a) { a.color_profile_choice = ColorProfile::display_p3; }, true, true},
        {"plugins window", [](AppState& a) { a.plugins.window_open = true; }, true, false},
        {"plugin form", [](AppState& a) { a.plugins.form = PluginForm{}; }, true, false},
        {"join", [](AppState& a) { a.live_share.join_dialog_text = ""; }, true, true},
        {"publish", [](AppState& a) { a.live_share.publish_dialog = LivePublishDialog{}; }, true, true},
        {"published, waiting for its session", [](AppState& a) { a.live_share.file_published = true; }, false,
         false},
        {"remove online file",
         [](AppState& a) { a.live_share.online_remove_dialog = LiveRemoveOnlineFile{}; }, true, true},
        {"rename online file",
         [](AppState& a) { a.live_share.online_rename_dialog = LiveRenameOnlineFile{}; }, true, true},
        {"unsaved question", [](AppState& a) { a.close_flow.state = CloseState::asking; }, true, true},
        {"changed on disk",
         [](AppState& a) {
             a.changed_on_disk = ChangedOnDiskPrompt{1, "/d/a.pelto"};
         },
         true, true},
        {"file dialog drawn here",
         [](AppState& a) {
             // The same PendingDialog as in the next row with another handle: an InAppPathDialog
             // is drawn by the interface, so it blocks and dims like other modal dialogs.
             a.pending_dialog = PendingDialog{};
             a.pending_dialog->handle = std::make_shared<InAppPathDialog>(PathDialog{});
         },
         true, true},
        {"the host's own file dialog",
         [](AppState& a) {
             // Never has an answer, like a system dialog that is still open. The interface draws
             // nothing for it and leaves the frame alone.
             struct Host final : PendingPaths {
                 std::optional<std::vector<std::string>> poll() override { return std::nullopt; }
             };
             a.pending_dialog = PendingDialog{};
             a.pending_dialog->handle = std::make_shared<Host>();
         },
         false, false},
    };
    {
        // The baseline: with nothing open the three questions all answer false, so a true in the
        // loop comes from the window that was opened.
        const AppState closed = app_with_document();
        EXPECT_FALSE(any_host_window_open(closed));
        EXPECT_FALSE(any_dialog_open(closed));
        EXPECT_FALSE(dialog_dims_frame(closed));
    }
    for (const Case& c : cases) {
        // A fresh app per row keeps one window's state from leaking into the next row.
        AppState app = app_with_document();
        c.open(app);
        EXPECT_EQ(any_dialog_open(app), c.blocks) << c.name;
        EXPECT_EQ(dialog_dims_frame(app), c.dims) << c.name;
        // A window that takes nothing still has the host drawn for it, except the popups' sheet and a
        // notice not up yet.
        const bool drawn = c.blocks || std::string_view(c.name) == "pending opens";
        EXPECT_EQ(any_host_window_open(app), drawn) << c.name;
    }
    // A modal dialog over a working window dims the frame.
    AppState both = app_with_document();
    // The variables window by itself blocks without dimming, as its row above says; the export
    // dialog brings the dimming, so one dimming window is enough.
    both.variables_window = VariablesWindowState{};
    both.export_dialog_open = true;
    EXPECT_TRUE(dialog_dims_frame(both));
}

// Covers the fill with and without theme tokens, and the size of the more-info window on a large
// and on a very small screen.
TEST(DialogHost, FrameIsWhiteWithoutThemeAndMoreInfoIsClamped) {
    EXPECT_EQ(dialog_frame_fill(std::nullopt), (ui_support::Colour{255, 255, 255, 255}));
    EXPECT_EQ(dialog_frame_fill(ui_support::dark_tokens()), ui_support::dark_tokens()[1]);
    // On 1920 by 1080 the window is 720 by 620 and centred: (1920 - 720) / 2 = 600 from the left
    // and (1080 - 620) / 2 = 230 from the top.
    const auto big = more_info_rect({0, 0, 1920, 1080});
    EXPECT_EQ(big, (ui_support::Rect{600, 230, 1320, 850}));
    // At 300 by 300 the result is 320 by 240, so its width may exceed the screen's instead of
    // shrinking further.
    const auto small = more_info_rect({0, 0, 300, 300});
    EXPECT_FLOAT_EQ(small.width(), 320);
    EXPECT_FLOAT_EQ(small.height(), 240);
}

// install_dialog_requests has to run first, as it provides the handlers reached here both through
// run_ui_request and directly through request_hooks. The requests open windows by filling fields
// of the app, with no frame drawn.
TEST(DialogHost, OpenersFillTheFields) {
    AppState app = app_with_document();
    install_dialog_requests(app);
    run_ui_request(app, "dialog.about", Json::object());
    run_ui_request(app, "dialog.preferences", Json::object());
    run_ui_request(app, "dialog.colorProfile", Json::object());
    EXPECT_TRUE(app.about_open);
    EXPECT_TRUE(app.preferences_open);
    // The choice starts at sRGB for this new document, so the dialog opens with a profile already
    // selected.
    EXPECT_EQ(app.color_profile_choice, ColorProfile::srgb);
    app.request_hooks["layers.batchRename"](app, Json{{"ids", Json::array({5, 6})}});
    ASSERT_TRUE(app.batch_rename);
    EXPECT_EQ(app.batch_rename->ids, (std::vector<engine::NodeId>{5, 6}));
    app.request_hooks["text.link"](app, Json::object());
    // The optional is tested before its variant is read, so a missing prompt fails the check
    // instead of being dereferenced.
    EXPECT_TRUE(app.command_prompt && std::holds_alternative<CreateLinkPrompt>(*app.command_prompt));
}

// The layer list of the request is sorted into document order when the window opens, and a second
// request replaces the whole state, the typed pattern included.
TEST(DialogHost, RenameLayersOpensInLayerOrderAndAReopeningStartsAfresh) {
    AppState app = app_with_document();
    install_dialog_requests(app);
    const std::vector<engine::NodeId> made = add_rectangles(app, {"A", "B", "C"});
    // Asked for as B, A, C, which is neither the order of creation nor its reverse. Sorting
    // therefore has to change the list whichever way the layers run, and the ASSERT_NE below
    // confirms it.
    const std::vector<engine::NodeId> asked{made[1], made[0], made[2]};
    const std::vector<engine::NodeId> in_order =
        engine::sort_by_document_order(*app.session.tabs[app.session.active].document, asked);
    ASSERT_NE(in_order, asked);
    Json ids = Json::array();
    for (engine::NodeId id : asked)
        ids.push_back(json::json_uint(id));
    app.request_hooks["layers.batchRename"](app, Json{{"ids", ids}});
    ASSERT_TRUE(app.batch_rename);
    EXPECT_EQ(app.batch_rename->ids, in_order);
    // Fills the fields as a user would have left them, so that the next request has something to
    // clear.
    app.batch_rename->match_text = "A";
    app.batch_rename->rename_to = "Icon $n";
    app.batch_rename->start = 7;
    app.batch_rename->fresh = false;
    app.request_hooks["layers.batchRename"](app, Json{{"ids", Json::array({json::json_uint(made[0])})}});
    // The expected state spelled out: the one new id, empty match and name texts, no pattern
    // matching, numbering from 1 and fresh set again. Neither "Icon $n" nor the start of 7
    // survives.
    EXPECT_EQ(app.batch_rename, (BatchRenameState{{made[0]}, "", false, "", 1, true}));
    // From a menu with nothing selected nothing opens; without a document neither.
    app.batch_rename.reset();
    // This request names no ids, so the selection is the remaining source of layers, and it has
    // just been emptied.
    app.session.tabs[app.session.active].selection.clear();
    app.request_hooks["object.batchRename"](app, Json::object());
    EXPECT_FALSE(app.batch_rename);
    // An app without any tab: even a request that names an id has no document to look it up in and
    // opens nothing.
    AppState empty = app_state_new(engine::Session{}, PlatformServices{});
    install_dialog_requests(empty);
    empty.request_hooks["layers.batchRename"](empty, Json{{"ids", Json::array({json::json_uint(made[0])})}});
    EXPECT_FALSE(empty.batch_rename);
}

// Follows both buttons from the click to the command and from the scripted answer to the status
// text.
TEST(DialogHost, FindRunsTheCommandAndCountsTheMatches) {
    AppState app = app_with_document();
    app.find_replace = FindReplaceState{"a", "b"};
    Recorder rec;
    // Three entries in the array, whose values do not matter: the status text below counts them
    // and reads "3 matches".
    rec.answers["edit.findReplace"] = Json{{"matches", Json::array({1, 2, 3})}};
    DialogHostContext ctx;
    ctx.run = rec.runner();
    testing::HeadlessUi h(1200, 800);
    auto draw = [&](ui_support::Ui& ui) { dialog_host(app, ui, ctx); };
    h.frame(draw);
    h.frame(draw);  // placed by its measured height
    // Replace all is clicked before Find. The recorded commands are checked by position, so
    // swapping the two clicks means swapping the checks.
    click_text(h, "Replace all", draw);
    click_text(h, "Find", draw);
    ASSERT_EQ(rec.commands.size(), 2u);
    // Replacing sends the new text and leaves layer names out, while finding sends no "replace"
    // and searches layer names as well.
    EXPECT_EQ(rec.commands[0], (Json{{"id", "edit.findReplace"},
                                     {"params", {{"find", "a"}, {"replace", "b"}, {"layerNames", false}}}}));
    EXPECT_EQ(rec.commands[1],
              (Json{{"id", "edit.findReplace"}, {"params", {{"find", "a"}, {"layerNames", true}}}}));
    EXPECT_EQ(app.status.text, "3 matches");
    EXPECT_TRUE(app.find_replace);  // stays open to search again
    // With an empty search text no command is built at all, so there is nothing to run.
    app.find_replace->find.clear();
    EXPECT_FALSE(find_replace_command(*app.find_replace, FindAction::find));
    // An answer without a "matches" list counts as zero, and one match gets the singular.
    EXPECT_EQ(matches_status(Json::object()), "0 matches");
    EXPECT_EQ(matches_status(Json{{"matches", Json::array({1})}}), "1 match");
}

// Checks the preview, the command built from the same state, and then the window, whose closing
// must not depend on success.
TEST(DialogHost, RenameSendsThePatternAndClosesWhateverTheAnswer) {
    AppState app = app_with_document();
    const auto ids = add_rectangles(app, {"A", "B", "C"});
    BatchRenameState state{ids, "", false, "Item $n", 1};
    // The preview is worked out from the document without renaming anything. $n counts up from the
    // start value 1, giving Item 1, Item 2 and Item 3 in the order of the ids.
    const RenamePreview preview = rename_preview(state, app.session.tabs[0].document.get());
    ASSERT_TRUE(preview.can_rename);
    EXPECT_EQ(preview.rows, (std::vector<std::pair<std::string, std::string>>{
                                {"A", "Item 1"}, {"B", "Item 2"}, {"C", "Item 3"}}));
    // An empty match text is left out of the parameters instead of being sent as an empty "find".
    // The name keeps its $n, so the numbers are filled in by the command and not here.
    const DialogCommand c = batch_rename_command(state);
    EXPECT_TRUE(c.params.contains("name"));
    EXPECT_FALSE(c.params.contains("find"));
    EXPECT_EQ(c.params["name"], "Item $n");

    app.batch_rename = state;
    Recorder rec;
    DialogHostContext ctx;
    // Written out instead of using rec.runner(), because the Recorder answers success by default
    // and this case needs a failure.
    ctx.run = [&](AppState&, std::string_view id, Json params) -> std::optional<Json> {
        rec.commands.push_back(Json{{"id", std::string(id)}, {"params", params}});
        return std::nullopt;  // failed: the dialog closes all the same
    };
    testing::HeadlessUi h(1200, 900);
    auto draw = [&](ui_support::Ui& ui) { dialog_host(app, ui, ctx); };
    h.frame(draw);
    h.frame(draw);
    // The middle row of the preview proves that the window shows the computed names, before the
    // click closes it.
    EXPECT_TRUE(drew_text(h, "Item 2"));
    click_text(h, "Rename", draw);
    ASSERT_EQ(rec.commands.size(), 1u);
    EXPECT_EQ(rec.commands[0]["id"], "object.batchRename");
    EXPECT_FALSE(app.batch_rename);
}

TEST(RenamePreview, EmptyInvalidAndLongLists) {
    AppState app = app_with_document();
    // Twelve layers, more than the preview lists, so the shortened form below is reached.
    const auto ids = add_rectangles(app, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"});
    const model::Document* doc = app.session.tabs[0].document.get();
    // With neither a match text nor a new name there is nothing to do: no rows and no renaming,
    // and this is not reported as an error by the checks here.
    const RenamePreview none = rename_preview({ids, "", false, "", 1}, doc);
    EXPECT_FALSE(none.can_rename);
    EXPECT_TRUE(none.rows.empty());
    // The true turns on pattern matching, and a lone opening bracket is not a valid pattern, so
    // the preview carries an error text.
    const RenamePreview bad = rename_preview({ids, "(", true, "x", 1}, doc);
    EXPECT_FALSE(bad.can_rename);
    ASSERT_TRUE(bad.error);
    // Five rows are shown and 7 counted as more, together the 12 layers. $N counts down where $n
    // counts up, so the first of twelve gets "L 12".
    const RenamePreview twelve = rename_preview({ids, "", false, "L $N", 1}, doc);
    EXPECT_EQ(twelve.rows.size(), 5u);
    EXPECT_EQ(twelve.more, 7u);
    EXPECT_EQ(twelve.rows[0].second, "L 12");
}

// The body compares the choice with the current profile, sRGB throughout: when they are equal it
// shows a hint, and when they differ it shows the two ways to convert.
TEST(ColorProfileDialog, ButtonsOnlyForAnotherProfileAndTheirCommands) {
    testing::HeadlessUi h;
    ColorProfile choice = ColorProfile::srgb;
    std::optional<bool> answer;
    auto draw = [&](ui_support::Ui& ui) { answer = color_profile_body(ui, choice, ColorProfile::srgb, 340); };
    h.frame(draw);
    EXPECT_TRUE(drew_text(h, "sRGB (current)"));
    EXPECT_TRUE(drew_text(h, "Choose another profile to change it."));
    EXPECT_FALSE(drew_text(h, "Keep values"));
    choice = ColorProfile::display_p3;
    h.frame(draw);
    EXPECT_TRUE(drew_text(h, "Keep values"));
    click_text(h, "Keep values", draw);
    // Going back to the current profile has to take the buttons away again, which shows that they
    // follow the choice and do not stay once shown.
    choice = ColorProfile::srgb;
    h.frame(draw);
    EXPECT_FALSE(drew_text(h, "Keep appearance"));
    // The flag passed here ends up as "convert": false keeps the values, true asks for a
    // conversion.
    EXPECT_EQ(color_profile_command(ColorProfile::display_p3, false).params,
              (Json{{"profile", "displayP3"}, {"convert", false}}));
    EXPECT_EQ(color_profile_command(ColorProfile::display_p3, true).params["convert"], true);
}

// Covers which pages an object can be moved to, the text shown when there is none, and a prompt's
// title.
TEST(CommandPrompt, PagesOfferedAndTheAnswers) {
    AppState app = app_with_document();
    const engine::DocumentTab& tab = app.session.tabs[0];
    // A new document has a single page, the one the object is on, which is never a destination.
    EXPECT_TRUE(move_to_page_choices(*tab.document, tab.page).empty());
    // Two of the names begin with a dash and are not offered as destinations. Of the four pages
    // the first is left out as the page asked from, so "Second" alone remains.
    for (const char* name : {"-", "--- Archive", "Second"})
        ASSERT_TRUE(engine::execute_command(app.session, "page.add", Json{{"name", name}}));
    // The tab is looked up again after the commands, so the checks use the document as it is now.
    const engine::DocumentTab& now = app.session.tabs[0];
    const auto pages = move_to_page_choices(*now.document, now.document->pages.front());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].name, "Second");

    testing::HeadlessUi h;
    CommandPrompt prompt = MoveToPagePrompt{};
    std::optional<DialogCommand> answer;
    // The page list handed in is empty, so the body shows its notice in place of choices.
    h.frame([&](ui_support::Ui& ui) { answer = command_prompt_body(ui, prompt, {}, 320); });
    EXPECT_TRUE(drew_text(h, "No other pages"));
    EXPECT_EQ(command_prompt_title(OffsetPathPrompt{}), "Offset path");
}

// ---- Preferences

TEST(Preferences, PercentAndLanguageTexts) {
    // 123.4 rounds down to 123; -300 and 500000 fall outside the range and are moved to its ends.
    EXPECT_EQ(percent_text(1.234), "123%");
    EXPECT_EQ(percent_text(-3), "0%");
    EXPECT_EQ(percent_text(5000), "100000%");
    // shown is the text of the language field and checked the ticked menu row. They are separate
    // because an unknown code such as "xx" shows "System" but ticks nothing.
    struct Case {
        const char* pref;
        const char* shown;
        std::optional<std::size_t> checked;
    };
    for (const Case& c : {Case{"SYSTEM", "System", 0}, Case{"PT-br", "Português (Brasil)", 15},
                          Case{"xx", "System", std::nullopt}, Case{"en", "English", 1}}) {
        EXPECT_EQ(language_display_name(c.pref), c.shown) << c.pref;
        EXPECT_EQ(checked_language_row(c.pref), c.checked) << c.pref;
    }
    // The way back from a row to its code: row 15, which "PT-br" was matched to above, returns the
    // table's own spelling "pt-BR".
    EXPECT_EQ(language_row_value(0), "system");
    EXPECT_EQ(language_row_value(15), "pt-BR");
}

// Collects the commands of all the frames drawn, not just the one with the click, so a result with
// a single entry also proves that a click is reported once. The commands are not run and the view
// stays as passed in, so the boxes keep showing the old value.
std::vector<DialogCommand> click_in_preferences(PreferencesView view, std::string_view text,
                                                bool twice = false) {
    testing::HeadlessUi h(800, 1000);
    std::vector<DialogCommand> seen;
    auto draw = [&](ui_support::Ui& ui) {
        for (DialogCommand& c : preferences_body(ui, view, kPreferencesWidth))
            seen.push_back(std::move(c));
    };
    h.frame(draw);
    click_text(h, text, draw);
    if (twice) click_text(h, text, draw);
    return seen;
}

// Two switches, one from a plain row and one for motion, and then the Reset button in its two
// states.
TEST(Preferences, SwitchesServerAndLanguageRunTheirCommands) {
    PreferencesView v;
    // Set to the built-in address, which differs from the view's empty default; this is what
    // disables Reset in the first of its two checks.
    v.publish_server = std::string(engine::kBuiltInPublishServer);
    EXPECT_EQ(click_in_preferences(v, "Keep tool selected after use"),
              (std::vector<DialogCommand>{{"pref.keepTool", Json::object()}}));
    EXPECT_EQ(click_in_preferences(v, "Reduce motion"),
              (std::vector<DialogCommand>{{"pref.reduceMotion", Json::object()}}));
    // Reset: disabled at the built-in address, {} for an empty one.
    EXPECT_TRUE(click_in_preferences(v, "Reset").empty());
    // An empty address differs from the built-in one, so the same click now asks for a reset, with
    // no "url" in the parameters.
    v.publish_server.clear();
    EXPECT_EQ(click_in_preferences(v, "Reset"),
              (std::vector<DialogCommand>{{"pref.publishServer", Json::object()}}));
}

TEST(Preferences, RowsThatShowOnlySometimes) {
    // One frame is enough, since nothing is clicked. The pair holds whether the sharing note and
    // the invite row were drawn.
    auto texts = [](const PreferencesView& v) {
        testing::HeadlessUi h(800, 1000);
        h.frame([&](ui_support::Ui& ui) { preferences_body(ui, v, kPreferencesWidth); });
        return std::pair{drew_text(h, "Online sharing is off"), drew_text(h, "Open invite links in Pelto")};
    };
    PreferencesView v;
    v.publish_server = "";
    EXPECT_EQ(texts(v), (std::pair{true, false}));
    v.publish_server = "wss://a/";
    // false is still a value: the row appears because the optional is filled, whichever way the
    // box stands.
    v.invite_links = false;
    EXPECT_EQ(texts(v), (std::pair{false, true}));
}

// Uses one HeadlessUi for both menus, so the widget memory carries an open list from one click to
// the next.
TEST(Preferences, InviteRowAndSizeListAndLanguageMenu) {
    PreferencesView v;
    v.invite_links = false;
    // The box shows false, so the command asks for the opposite.
    EXPECT_EQ(click_in_preferences(v, "Open invite links in Pelto"),
              (std::vector<DialogCommand>{{"collab.registerLinks", Json{{"on", true}}}}));
    // The size list opens on the field and 125 % runs the scale.
    testing::HeadlessUi h(800, 1200);
    std::vector<DialogCommand> seen;
    auto draw = [&](ui_support::Ui& ui) {
        for (DialogCommand& c : preferences_body(ui, v, kPreferencesWidth))
            seen.push_back(std::move(c));
    };
    h.frame(draw);
    click_text(h, "100%", draw);
    // Rows of the list without a tick begin with four spaces, and galley_with needs the full text.
    // Without the spaces the row would not be found.
    click_text(h, "    125%", draw);
    // Opening the list must not run anything: the one command comes from choosing the row.
    EXPECT_EQ(seen, (std::vector<DialogCommand>{{"pref.uiScale", Json{{"scale", 1.25}}}}));
    // Choosing the checked language row still runs the command.
    seen.clear();
    // The draw function reads this same view by reference, so the change applies from the next
    // frame on. Its capitals have to match the system row all the same.
    v.language = "SYSTEM";
    // The theme row has a button with the same word, but the language field is drawn after it and
    // galley_with returns the last match.
    click_text(h, "System", draw);  // the field
    // The tick in front marks the checked row of the open list and keeps this text apart from the
    // field's.
    click_text(h, "\u2713 System", draw);
    EXPECT_EQ(seen, (std::vector<DialogCommand>{{"pref.language", Json{{"language", "system"}}}}));
}

// ---- collab.registerLinks

struct FakeRegistrar final : engine::InviteSchemeRegistrar {
    // by_default is what counts while the user has chosen nothing; the test below sets it to false
    // for that case.
    bool registered = false, by_default = true;
    bool is_registered() override { return registered; }
    bool on_by_default() override { return by_default; }
    tl::expected<void, std::string> register_invite_scheme(bool on) override {
        registered = on;
        return {};
    }
};

TEST(RegisterLinks, SetsOrSwitchesAndStoresTheChoice) {
    engine::Session s;
    // No registrar has been set yet, so the command has to fail; the wording of that error is
    // checked at the end.
    EXPECT_FALSE(engine::execute_command(s, "collab.registerLinks", Json{{"on", true}}));
    auto fake = std::make_shared<FakeRegistrar>();
    // The session shares ownership, while the local pointer lets the test change the fake later
    // on.
    s.live.invite_registrar = fake;
    auto on = engine::execute_command(s, "collab.registerLinks", Json{{"on", true}});
    ASSERT_TRUE(on) << on.error().text();
    EXPECT_EQ(*on, (Json{{"on", true}, {"registered", true}}));
    // Besides registering, the command stores the choice, which from then on outranks the
    // registrar's default.
    EXPECT_EQ(s.prefs.invite_links, true);
    // Without "on" the command flips the present state: it was just turned on, so the answer is
    // off.
    auto switched = engine::execute_command(s, "collab.registerLinks", Json::object());
    ASSERT_TRUE(switched);
    EXPECT_EQ(*switched, (Json{{"on", false}, {"registered", false}}));
    // A copy run from a build folder: off until chosen, so a switch turns it on.
    s.prefs.invite_links.reset();
    fake->by_default = false;
    auto from_build = engine::execute_command(s, "collab.registerLinks", Json::object());
    ASSERT_TRUE(from_build) << from_build.error().text();
    EXPECT_EQ(*from_build, (Json{{"on", true}, {"registered", true}}));
    // Taking the registrar away brings the first situation back, now with the full message
    // compared, so a change of its wording has to be made here too.
    s.live.invite_registrar.reset();
    auto none = engine::execute_command(s, "collab.registerLinks", Json::object());
    ASSERT_FALSE(none);
    EXPECT_EQ(
        none.error().text(),
        "command `collab.registerLinks` is not available right now: this app doesn't register link openers "
        "itself (the Windows desktop app does; the macOS and Linux packages declare pelto:// when "
        "installed)");
}

// ---- Import report

TEST(ImportReportSummary, CountsFromTheSummaryAndWhoGetsNoReport) {
    // "images" is present with the value 0, and the counts then say "Images: 0": a given zero is
    // shown, an absent count is not.
    const Json summary{{"summary", {{"pages", 2}, {"layers", 5}, {"images", 0}}}};
    // The summary has no name, so the report takes the file name from the end of the path.
    auto open = build_import_report("file.open", Json{{"path", "/x/Brand.fig"}}, summary);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->name, "Brand.fig");
    EXPECT_EQ(import_report_counts(*open), "Pages: 2 \u00b7 Layers: 5 \u00b7 Images: 0");
    // The app's own format gets no report, even with the same summary in the answer.
    EXPECT_FALSE(build_import_report("file.open", Json{{"path", "/x/a.pelto"}}, summary));
    EXPECT_FALSE(
        build_import_report("file.import", Json{{"path", "/x/a.png"}}, Json{{"pages", Json::array()}}));
    // file.import's own pages are ids, never a count.
    auto imported = build_import_report(
        "file.import", Json{{"path", "/x/b.fig"}},
        Json{{"pages", Json::array({101, 102})}, {"summary", {{"name", "B"}, {"pages", 2}, {"layers", 9}}}});
    ASSERT_TRUE(imported);
    EXPECT_TRUE(imported->appended);
    EXPECT_EQ(imported->pages, 2u);
    EXPECT_EQ(imported->name, "B");
    // Only the image count is set, so pages and layers do not appear in the text.
    ImportReport images;
    images.images = 3;
    EXPECT_EQ(import_report_counts(images), "Images: 3");
}

// Both limits are exceeded here, the number of warnings and the length of each one.
TEST(ImportReportSummary, SevenHundredWarningsKeepFiveHundredAndSayHowManyMore) {
    Json warnings = Json::array();
    for (int i = 0; i < 700; ++i)
        warnings.push_back(std::string(2500, 'w'));
    auto r = build_import_report("file.open", Json{{"path", "/x/a.fig"}}, Json{{"warnings", warnings}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->warnings.size(), 500u);
    EXPECT_EQ(r->warnings[0].size(), 2000u);
    // The full count is kept beside the shortened list: 700 - 500 gives the 200 notes in the text
    // below. A report without warnings gets no such line.
    EXPECT_EQ(r->warning_count, 700u);
    EXPECT_EQ(import_report_omitted(*r), "200 more notes omitted from this report");
    ImportReport clean;
    EXPECT_FALSE(import_report_omitted(clean));
}

// The report is tied to the id of the tab it belongs to, and drawing the host is what notices that
// the tab has gone.
TEST(ImportReportWindow, BodyTextsAndClosingTheTabDropsIt) {
    AppState app = app_with_document();
    ImportReport report;
    report.name = "Brand.fig";
    report.pages = 2;
    app.import_report = std::pair{report, app.session.tabs[0].id};
    DialogHostContext ctx;
    testing::HeadlessUi h(1200, 800);
    auto draw = [&](ui_support::Ui& ui) { dialog_host(app, ui, ctx); };
    h.frame(draw);
    EXPECT_TRUE(drew_text(h, "No compatibility warnings reported"));
    EXPECT_TRUE(drew_text(h, "Opened as a new document"));
    // Moves the id away from any open tab, which looks to the host like a closed one, without
    // going through the closing steps.
    app.import_report->second = app.session.tabs[0].id + 1000;  // its tab is gone
    h.frame(draw);
    EXPECT_FALSE(app.import_report);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// ---- Missing fonts

TEST(MissingFonts, WaitsForTheReportAndShowsOnlyWhatIsMissing) {
    // Follows the check from its queue to its window: first held back by the import report, then
    // run without a finding, then opened by hand before the fonts are known.
    AppState app = app_with_document();
    const std::uint64_t tab = app.session.tabs[0].id;
    // Holds the ids of tabs whose fonts are still to be checked; an entry leaves the list when its
    // check has been made.
    app.missing_fonts = {tab};
    app.import_report = std::pair{ImportReport{}, tab};
    advance_missing_fonts(app, true);
    EXPECT_EQ(app.missing_fonts.size(), 1u) << "waits while the report shows";
    // With the report gone, the same call now handles the tab. Its document uses no missing font,
    // so the entry is dropped and no window opens.
    app.import_report.reset();
    advance_missing_fonts(app, true);
    EXPECT_TRUE(app.missing_fonts.empty());
    EXPECT_FALSE(app.missing_fonts_window) << "a new document misses no font";

    // Passing false opens the window before the installed fonts are known. It is pending and says
    // so, until advance_missing_fonts is called with true.
    open_missing_fonts_window(app, false);
    ASSERT_TRUE(app.missing_fonts_window);
    EXPECT_TRUE(app.missing_fonts_window->pending);
    testing::HeadlessUi h;
    h.frame(
        [&](ui_support::Ui& ui) { missing_fonts_body(ui, *app.missing_fonts_window, kMissingFontsWidth); });
    EXPECT_TRUE(drew_text(h, "Checking the fonts installed on this computer\u2026"));
    // While the window is pending the family list is empty and "indexing" is true, so an empty
    // list alone does not mean that nothing is missing.
    EXPECT_EQ(missing_fonts_state_json(app), (Json{{"families", Json::array()}, {"indexing", true}}));
    advance_missing_fonts(app, true);
    EXPECT_FALSE(app.missing_fonts_window->pending);

    // The number is the count of text layers using the font; zero means that just a style or a
    // variable names it.
    EXPECT_EQ(missing_font_usage({"Brand Sans", 0}), "only in a text style or variable");
    EXPECT_EQ(missing_font_usage({"Brand Sans", 1}), "1 text layer");
    EXPECT_EQ(missing_font_usage({"Brand Sans", 2}), "2 text layers");
}

// ---- Pending opens

struct FakeLoad final : PendingLoad {
    std::optional<LoadOutcome> outcome;
    std::optional<LoadOutcome> poll() override { return outcome; }
};

// Writes real files, since some of these tests open by path or read from disk. The prefix becomes
// part of the name, which is why later checks expect "pending-open-a.svg".
std::string temp_file(const std::string& name, const std::string& bytes) {
    // Static, so one folder serves all calls in the process and the returned paths stay usable
    // after the function ends. Asking for the same name again overwrites the file.
    static const base::testing::TempFolder folder("pelto-pending-opens");
    const auto path = folder / ("pending-open-" + name);
    // The stream is a temporary and closes at the end of the statement, so the bytes are on disk
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// The drawing is 30 wide and 10 high and holds one rectangle; the checks on spacing, width and
// number of children rely on these facts.
const char* kSquare =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="10"><rect width="30" height="10"/></svg>)";

// Plays the part of the frame loop for dropped files: queue adds them, run processes frames, and
// load_all finishes the readers. The lists grow over the life of the object, so a count covers
// everything queued since it was made.
struct Pass {
    explicit Pass(AppState& a) : app(a) {}
    AppState& app;
    std::vector<Json> commands;
    // Shared with the queue, so an outcome filled in here is what the queue's next poll sees.
    std::vector<std::shared_ptr<FakeLoad>> loads;
    // The clock in seconds, which moves only when a test sets it; this makes the time limit
    // testable without waiting.
    double now = 0;
    // The point is where on the canvas the files were dropped, or empty for a drop on the Home
    // screen. The factory is called when a file needs reading, so the length of loads tells how
    // many did.
    void queue(const std::vector<std::string>& paths, std::optional<std::pair<double, double>> at) {
        queue_dropped_files(app, paths, at, now, [this](const std::string&) {
            loads.push_back(std::make_shared<FakeLoad>());
            return loads.back();
        });
    }
    // Frames until the queue is empty; the number of frames that drew the notice.
    int run(int max_frames = 10) {
        int notices = 0;
        // Stops at the frame limit as well, because a reader that has not answered would keep the
        // queue from ever emptying.
        for (int i = 0; i < max_frames && !app.pending_opens.empty(); ++i)
            process_pending_opens(
                app, now,
                [this](AppState& a, std::string_view id, Json params, engine::FileBytes file) {
                    // Recorded first and then really run, so a test can look at both the request
                    // and the resulting document. The file's bytes are passed on separately and do
                    // not show up in the recorded parameters.
                    commands.push_back(Json{{"id", std::string(id)}, {"params", params}});
                    return run_ui_command(a, id, std::move(params), std::move(file));
                },
                [&](const std::string&) { ++notices; });
        return notices;
    }
    // Gives the same bytes to each reader that has none yet and leaves earlier outcomes alone.
    void load_all(const std::string& bytes) {
        for (auto& l : loads)
            if (!l->outcome)
                l->outcome =
                    LoadOutcome{std::make_shared<const model::ImageBytes>(bytes.begin(), bytes.end()), {}};
    }
    std::vector<Json> imports() const {
        std::vector<Json> out;
        // An import runs either by itself or as the second command of a batch, behind the page
        // switch, hence index 1.
        for (const Json& c : commands) {
            if (c["id"] == "file.import") out.push_back(c["params"]);
            if (c["id"] == "command.batch") out.push_back(c["params"]["commands"][1]["params"]);
        }
        return out;
    }
};

// Three files dropped at one point are laid out in a row to the right instead of on top of each
// other.
TEST(PendingOpens, ImportsLandSideBySideAfterTwoNotices) {
    AppState app = app_with_document();
    Pass pass(app);
    const std::string a = temp_file("a.svg", kSquare), b = temp_file("b.svg", kSquare),
                      c = temp_file("c.svg", kSquare);
    // The tab and page are noted at this moment; the title below already names the document they
    // will go to.
    pass.queue({a, b, c}, std::pair{100.0, 50.0});
    ASSERT_EQ(app.pending_opens.size(), 3u);
    EXPECT_EQ(pending_notice_title(app), "Adding to " + app.session.tabs[0].document->name);
    // One frame without any answer from the readers: the notice shows and the files stay in the
    // queue.
    EXPECT_EQ(pass.run(1), 1) << "still loading";
    pass.load_all(kSquare);
    // Once the bytes are there, a single further notice is drawn before the imports run, which
    // makes two in all.
    EXPECT_EQ(pass.run(), 1);
    const auto imports = pass.imports();
    ASSERT_EQ(imports.size(), 3u) << app.status.text;
    EXPECT_EQ(imports[0]["x"], 100.0);
    EXPECT_EQ(imports[1]["x"], 150.0);  // 100 + 30 wide + 20
    // The same step again: 150 + 30 + 20. The y value stays at the drop point.
    EXPECT_EQ(imports[2]["x"], 200.0);
    for (const Json& p : imports)
        EXPECT_EQ(p["y"], 50.0);
    // The read bytes reach each import beside its parameters, never as Base64 text in them.
    EXPECT_FALSE(imports[0].contains("data"));
    EXPECT_FALSE(imports[0].contains("path"));
    // The commands were really run, so the page has to hold one imported drawing per file.
    const model::NodeRecord page = model::node_by_id(*app.session.tabs[0].document, app.session.tabs[0].page);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->children.size(), 3u);
}

// Three ways for a queued file to come to nothing: its tab is gone, its page is gone, or its
// reader never answers.
TEST(PendingOpens, ClosedTabRemovedPageAndAFailingLoader) {
    AppState app = app_with_document();
    Pass pass(app);
    const std::string a = temp_file("a.svg", kSquare);
    pass.queue({a}, std::pair{0.0, 0.0});
    // Points the record at a tab id that is not open, as if the tab had been closed after the
    // drop.
    app.pending_opens[0].destination->tab_id += 1000;
    pass.load_all(kSquare);
    pass.run();
    EXPECT_EQ(app.status.text, "The destination document was closed. Nothing was imported.");
    EXPECT_TRUE(pass.imports().empty());
    // The command gets a name but no bytes. It would succeed only if those of the skipped file had
    // been left behind for it.
    EXPECT_FALSE(engine::execute_command(app.session, "file.import", Json{{"name", "a.svg"}}))
        << "a skipped record's bytes go to no later import";
    // Nothing was imported, so there is also nothing for the repeat command to run again.
    EXPECT_FALSE(app.session.repeat);

    pass.queue({a}, std::pair{0.0, 0.0});
    // This time the tab is right and the page id is not, which gives a message of its own.
    app.pending_opens[0].destination->page_id += 1000;
    pass.load_all(kSquare);
    pass.run();
    EXPECT_EQ(app.status.text, "The destination page was removed. Nothing was imported.");

    // A reader that never answers gives up after 30 s; the next record still runs.
    const std::string b = temp_file("b.svg", kSquare);
    pass.queue({a, b}, std::pair{0.0, 0.0});
    // The last reader belongs to the second file, so the first one stays without an answer. The
    // end of the range leaves out the string's closing zero.
    pass.loads.back()->outcome =
        LoadOutcome{std::make_shared<const model::ImageBytes>(kSquare, kSquare + std::strlen(kSquare)), {}};
    pass.run(2);
    // The second file is ready but has to wait for the first: the queue keeps its order.
    EXPECT_EQ(app.pending_opens.size(), 2u);
    // The files were queued at 0, so 31 is past the limit of 30. The first is given up with an
    // error and the second is imported, the only import of this whole test.
    pass.now = 31;
    pass.run();
    EXPECT_EQ(app.last_error, "Couldn't read pending-open-a.svg.");
    EXPECT_EQ(pass.imports().size(), 1u);
}

// The import goes to the page that was in view at the drop, and the user ends up on the page they
// have since switched to.
TEST(PendingOpens, PageSwitchedMeanwhileImportsInOneBatchAndGivesThePageBack) {
    AppState app = app_with_document();
    ASSERT_TRUE(engine::execute_command(app.session, "page.add", Json{{"name", "Two"}}));
    const engine::NodeId first = app.session.tabs[0].document->pages[0];
    const engine::NodeId second = app.session.tabs[0].document->pages[1];
    // Chosen explicitly before the drop, so the first page is the destination whatever page.add
    // left in view.
    ASSERT_TRUE(engine::execute_command(app.session, "page.select", Json{{"id", json::json_uint(first)}}));
    Pass pass(app);
    pass.queue({temp_file("a.svg", kSquare)}, std::pair{10.0, 10.0});
    // The switch comes after queueing and before the bytes arrive, which is the gap this test is
    // about.
    ASSERT_TRUE(engine::execute_command(app.session, "page.select", Json{{"id", json::json_uint(second)}}));
    pass.load_all(kSquare);
    pass.run();
    ASSERT_EQ(pass.commands.size(), 1u);
    // Four commands in order: go to the drop page, import, return to the page in view, and set the
    // selection. Pass::imports relies on the import being second.
    const Json& batch = pass.commands[0];
    EXPECT_EQ(batch["id"], "command.batch");
    EXPECT_EQ(batch["params"]["label"], "Import");
    EXPECT_EQ(batch["params"]["commands"][0],
              (Json{{"command", "page.select"}, {"params", {{"id", json::json_uint(first)}}}}));
    EXPECT_EQ(batch["params"]["commands"][2]["params"]["id"], json::json_uint(second));
    EXPECT_EQ(batch["params"]["commands"][3]["command"], "select.set");
    // Two separate results: the second page is in view again, and the drawing is on the first.
    EXPECT_EQ(app.session.tabs[0].page, second);
    const model::NodeRecord page = model::node_by_id(*app.session.tabs[0].document, first);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->children.size(), 1u) << app.status.text;
}

// "Repeat last command" after a drop imports the same file again onto the page in view, whether the drop
// ran as a plain import or, the page switched meanwhile, inside the batch that gives the page back.
TEST(PendingOpens, RepeatAfterADropImportsTheSameFileAgain) {
    // The same steps run with and without the page switch, since the import takes a different
    // route in each case.
    for (const bool switched : {false, true}) {
        SCOPED_TRACE(switched ? "page switched meanwhile" : "on the drop page");
        AppState app = app_with_document();
        ASSERT_TRUE(engine::execute_command(app.session, "page.add", Json{{"name", "Two"}}));
        const engine::NodeId first = app.session.tabs[0].document->pages[0];
        const engine::NodeId second = app.session.tabs[0].document->pages[1];
        ASSERT_TRUE(
            engine::execute_command(app.session, "page.select", Json{{"id", json::json_uint(first)}}));
        Pass pass(app);
        pass.queue({temp_file("a.svg", kSquare)}, std::pair{10.0, 10.0});
        if (switched)
            ASSERT_TRUE(
                engine::execute_command(app.session, "page.select", Json{{"id", json::json_uint(second)}}));
        pass.load_all(kSquare);
        pass.run();
        ASSERT_EQ(pass.commands.size(), 1u);
        EXPECT_EQ(pass.commands[0]["id"], switched ? "command.batch" : "file.import");
        // Before repeating, the drop page holds exactly one drawing; the counts after the repeat
        // build on this.
        ASSERT_EQ(model::node_by_id(*app.session.tabs[0].document, first)->children.size(), 1u)
            << app.status.text;
        ASSERT_TRUE(run_ui_command(app, "edit.repeat", Json::object())) << app.status.text;
        const model::Document& doc = *app.session.tabs[0].document;
        const model::NodeRecord page = model::node_by_id(doc, app.session.tabs[0].page);
        // The repeat goes to the page in view. With the switch that page was empty and now has 1
        // child; without it the drop page goes from 1 to 2.
        ASSERT_EQ(page->children.size(), switched ? 1u : 2u);
        // The last child is the repeated one. Its name, width and single child show that it came
        // from the same file and is not an empty frame.
        const model::NodeRecord again = model::node_by_id(doc, page->children.back());
        EXPECT_EQ(again->name, "pending-open-a");
        EXPECT_EQ(again->width, 30);
        EXPECT_EQ(again->children.size(), 1u);
    }
}

// Without a drop point the files are opened as documents of their own instead of being placed on a
// page.
TEST(PendingOpens, HomeDropsOpenAsNewFilesAndHideHome) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    app.home_shown = true;
    Pass pass(app);
    const std::string a = temp_file("one.svg", kSquare), b = temp_file("two.svg", kSquare);
    pass.queue({a, b}, std::nullopt);
    EXPECT_EQ(pending_notice_title(app), "Opening 2 files as new files");
    EXPECT_TRUE(pass.loads.empty()) << "opened by their paths";
    // Two frames with the notice are drawn here too, although there is no reader to wait for.
    EXPECT_EQ(pass.run(), 2);
    ASSERT_EQ(pass.commands.size(), 2u);
    // The path is the only parameter, so reading the file is left to the command.
    EXPECT_EQ(pass.commands[0], (Json{{"id", "file.open"}, {"params", {{"path", a}}}}));
    EXPECT_FALSE(app.home_shown);
    // The session began without any tab, so these two are the opened files.
    EXPECT_EQ(app.session.tabs.size(), 2u);

    testing::HeadlessUi h;
    // The queue is empty after the run; three blank records are put in directly, to draw the
    // notice without opening anything.
    app.pending_opens.resize(3);
    app.pending_opens[0].name = "x.png";
    h.frame([&](ui_support::Ui& ui) { opening_files_body(ui, "T", app.pending_opens, ui.tokens()[6]); });
    EXPECT_TRUE(drew_text(h, "x.png"));
    EXPECT_TRUE(drew_text(h, "Opening the file\u2026"));
    EXPECT_EQ(h.painter.of_kind(ui_support::PaintShape::Kind::polyline).size(), 4u);
}

// Frames without the notice lay out what its first frame would, so the frame a drop shows it in makes no
// layout of its own but the files' names; whatever the notice depends on changing makes them again.
TEST(PendingOpens, TheNoticesTextsAreLaidOutBeforeItFirstShows) {
    // Each case changes one thing the prepared texts depend on, between the frames without the
    // notice and the first frame with it.
    struct Case {
        const char* name;
        // Gets both the app and the window, since some changes belong to the state and others,
        // like the theme, to the drawing.
        std::function<void(AppState&, testing::HeadlessUi&)> change;
        float ppp = 1;  // the scale after the change
        const char* document_name = "Untitled";
    };
    const std::vector<Case> cases = {
        {"nothing changes", [](AppState&, testing::HeadlessUi&) {}},
        {"another theme",
         [](AppState&, testing::HeadlessUi& h) {
             h.tokens = ui_support::tokens_for("dark", ui_support::SystemTheme::light);
         }},
        {"another scale", [](AppState&, testing::HeadlessUi&) {}, 2},
        {"the document renamed",
         [](AppState& app, testing::HeadlessUi&) {
             ASSERT_TRUE(engine::execute_command(app.session, "file.rename", Json{{"name", "Brand"}}));
         }},
        // A nameless document: the title alone tells an import from an open.
        {"the Home screen shown", [](AppState& app, testing::HeadlessUi&) { app.home_shown = true; }, 1, ""},
        {"another language", [](AppState&, testing::HeadlessUi&) { set_language("de", std::nullopt); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState app = app_with_document();
        ASSERT_TRUE(engine::execute_command(app.session, "file.rename", Json{{"name", c.document_name}}));
        DialogHostContext ctx;
        auto h = std::make_unique<testing::HeadlessUi>();
        std::unique_ptr<testing::HeadlessUi> first;  // holds the glyph hooks the moved cache reads
        auto host = [&](ui_support::Ui& ui) { dialog_host(app, ui, ctx); };
        // Frames with an empty queue: no notice is shown, but its texts are prepared in them.
        h->frame(host);
        h->frame(host);
        c.change(app, *h);
        if (c.ppp != 1) {
            // The same widget memory and galley cache in a window of another scale.
            auto scaled = std::make_unique<testing::HeadlessUi>(800, 600, c.ppp);
            // The memory is copied while the atlas and the galleys are moved, so the old window
            // must not draw again; it is kept alive in first.
            scaled->memory = h->memory;
            scaled->atlas = std::move(h->atlas);
            scaled->galleys = std::move(h->galleys);
            first = std::exchange(h, std::move(scaled));
        }
        // Hits and misses together count the lookups made so far, whether or not a text was found.
        const std::size_t asked = h->galleys->hits() + h->galleys->misses();
        h->frame(host);
        // Another language lays out the notice's texts again, in its own words.
        if (std::string_view(c.name) == "another language")
            EXPECT_GE(h->galleys->hits() + h->galleys->misses(), asked + 2);
        // Taken after one frame that follows the change, as that frame is the one allowed to lay
        // the texts out again.
        const std::size_t made = h->galleys->misses();
        h->frame([&](ui_support::Ui& ui) {
            opening_files_body(ui, drop_notice_title(app), app.pending_opens, ui.tokens()[6]);
        });
        EXPECT_TRUE(drew_text(*h, tr("Opening the file\u2026")));
        // An unchanged number of misses means that the notice found its texts in the cache. The
        // queue is empty here, so file names play no part.
        EXPECT_EQ(h->galleys->misses(), made) << "the notice's first frame laid out a text of its own";
        // The language outlives this case, so it is put back for the following cases and tests.
        set_language("en", std::nullopt);
    }
}

// A dropped file's reader shapes its name before reading it, under the fonts the notice was prepared
// with, and hands it over once: the notice's frame takes it and only places it.
TEST(PendingOpens, TheReaderShapesTheNameForTheNoticesFrame) {
    testing::HeadlessUi h;
    install_ui_fonts(*h.galleys, false, 0);
    // Has to come before the reader starts, because the reader shapes the name with the fonts
    // noted here.
    h.frame([&](ui_support::Ui& ui) { prepare_opening_files_body(ui, "T"); });
    const std::string path = temp_file("shaped name.svg", kSquare);
    // Real files are read in the background here, so the answer is awaited in steps of a
    // millisecond, up to 5000 of them; a reader that never finishes fails the test instead of
    // hanging it.
    const auto read = [](PendingLoad& load) {
        for (int i = 0; i < 5000; ++i) {
            if (load.poll()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    const std::shared_ptr<PendingLoad> first = start_file_load(path, {});
    ASSERT_TRUE(read(*first));
    const auto shaped = take_shaped_name(*first);
    ASSERT_TRUE(shaped);
    EXPECT_EQ(shaped->key.text, "pending-open-shaped name.svg");
    // Text, size and fonts have to be those the interface draws with, otherwise the shaped name
    // would be of no use to the notice.
    EXPECT_EQ(shaped->key.size, kUiFontSize);
    EXPECT_EQ(shaped->fonts, h.galleys->fonts());
    ASSERT_TRUE(shaped->layout);
    EXPECT_FALSE(shaped->layout->glyphs.empty());
    EXPECT_FALSE(take_shaped_name(*first)) << "handed over twice";

    // Shown under another name, the reader's galley is told apart from the one the frame lays out.
    std::vector<PendingOpen> queue(1);
    // The record is shown as "photo.png" while its reader has shaped the name of the file on disk,
    // so the two texts differ.
    queue[0].name = "photo.png";
    queue[0].loader = start_file_load(path, {});
    ASSERT_TRUE(read(*queue[0].loader));
    h.frame([&](ui_support::Ui& ui) { opening_files_body(ui, "T", queue, ui.tokens()[6]); });
    EXPECT_TRUE(drew_text(h, "photo.png"));
    // Nothing is left to take, so drawing the notice has already collected the reader's result.
    EXPECT_FALSE(take_shaped_name(*queue[0].loader)) << "the notice left its reader's name unused";
    // The lookup that follows asks for the reader's text. If the misses stay the same, its layout
    // had been placed in the cache, even though the notice showed another name.
    const std::size_t made = h.galleys->misses();
    (void)h.galleys->get("pending-open-shaped name.svg", kUiFontSize,
                         ui_support::tokens_or_light(h.tokens)[5], 0, 1);
    EXPECT_EQ(h.galleys->misses(), made) << "the reader's name did not reach the galleys";
}

// The notice keeps its texts' layouts from frame to frame: each frame draws what laying its rows out anew
// would, as names come, go and change rows, and a name too long for its row is cut.
TEST(PendingOpens, TheNoticesKeptLayoutsDrawWhatLayingItOutAnewWould) {
    testing::HeadlessUi h;
    install_ui_fonts(*h.galleys, false, 0);
    // Each is 94 characters long and they differ in their letters only, so a layout kept by row or
    // by length would show the wrong one.
    const std::string long_a = std::string(90, 'a') + ".png", long_b = std::string(90, 'b') + ".png";
    // From one frame to the next the list stays the same, moves a name to another row and grows,
    // exchanges a long name, shrinks to one entry and grows again.
    const std::vector<std::vector<std::string>> frames = {{"photo1.png", long_a},
                                                          {"photo1.png", long_a},
                                                          {long_a, "photo2.png", "x.png"},
                                                          {long_b, "x.png"},
                                                          {"x.png"},
                                                          {long_b, long_a}};
    for (std::size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE(f);
        std::vector<PendingOpen> queue;
        for (const std::string& name : frames[f])
            queue.push_back(PendingOpen{.name = name});
        // The title changes at the fourth frame, so a kept title has to be replaced as well.
        const std::string title = f < 3 ? "Adding to Untitled" : "Adding to Brand";
        // Filled in drawing order: the title, one line per file and the closing line. The
        // comparison covers the order as well as the texts.
        std::vector<std::string> want{title};
        // The expected names are cut in the same frame with the same font size and width as the
        // notice uses, 24 less than its full width.
        h.frame([&](ui_support::Ui& ui) {
            opening_files_body(ui, title, queue, ui.tokens()[6]);
            for (const PendingOpen& r : queue)
                want.push_back(elide_text_to_width(ui, r.name, kUiFontSize, kOpeningNoticeWidth - 24));
        });
        want.emplace_back("Opening the file\u2026");
        std::vector<std::string> drew;
        for (const auto& s : h.painter.shapes())
            if (s.kind == ui_support::PaintShape::Kind::galley) drew.push_back(s.text);
        EXPECT_EQ(drew, want);
        // Picks the frames whose first name is a long one; in them the drawn text has to differ
        // from the full name, or the cutting was never exercised.
        if (frames[f][0].size() > 80) EXPECT_NE(want[1], frames[f][0]) << "the long name is not cut";
    }
}

// The names are unknown until the drop: frames without the notice rasterise the glyphs names are usually
// made of, wherever on a row they fall, so the notice's first frame adds none to the atlas.
TEST(PendingOpens, TheDropFramesNamesFindTheirGlyphsMade) {
    AppState app = app_with_document();
    DialogHostContext ctx;
    testing::HeadlessUi h;
    h.frame([&](ui_support::Ui& ui) { dialog_host(app, ui, ctx); });
    // Counts the glyphs after one frame without the notice; the names below have to get by with
    // these.
    const std::size_t glyphs = h.atlas->counts().glyphs;
    const std::size_t made = h.galleys->misses();
    for (const char* name :
         {"photo1.png", "Q3 report_v2 (final).svg", "notes_2026-12-31 (v2) #4.fig", "IMG_0042 copy.JPG"})
        app.pending_opens.push_back(PendingOpen{.name = name});
    h.frame([&](ui_support::Ui& ui) {
        opening_files_body(ui, drop_notice_title(app), app.pending_opens, ui.tokens()[6]);
    });
    EXPECT_TRUE(drew_text(h, "notes_2026-12-31 (v2) #4.fig"));
    // Guards against an empty result: if the names had not been laid out at all, the glyph count
    // would stay the same for the wrong reason.
    EXPECT_GT(h.galleys->misses(), made) << "the names are laid out in the drop frame";
    EXPECT_EQ(h.atlas->counts().glyphs, glyphs) << "a name's glyph was rasterised in the drop frame";
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// The texts shown after an import or export, and the handlers' answer to a file dialog that was
// cancelled.
TEST(FileDialogResults, VariablesNoticeAndCancelledAnswers) {
    EXPECT_EQ(variables_import_notice(Json{{"variables", 4}, {"updated", 2}}),
              "Imported 4 new variables, updated 2");
    EXPECT_EQ(variables_import_notice(
                  Json{{"variables", 4}, {"updated", 2}, {"warnings", Json::array({"a", "b"})}}),
              "Imported 4 new variables, updated 2 (2 warnings: some entries were skipped)");
    // The notice counts the entries of the list; what they contain does not matter.
    EXPECT_EQ(exported_files_notice(Json{{"files", Json::array({1, 2, 3})}}), "Exported 3 files");
    AppState app = app_with_document();
    // A copy of the document pointer. Finding the same one afterwards shows that the cancelled
    // dialogs did not replace the document, and the empty status shows that they said nothing.
    const auto before = app.session.tabs[0].document;
    on_variables_import_file(app, std::nullopt);
    on_fig_export_path(app, std::nullopt);
    EXPECT_EQ(app.session.tabs[0].document, before);
    EXPECT_TRUE(app.status.text.empty());
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// Number and date formats, then the credits page as it looks when no contributors are built in.
TEST(Credits, NumbersDatesAndTheEmptyTable) {
    EXPECT_EQ(format_thousands(1234567), "1,234,567");
    EXPECT_EQ(format_thousands(999), "999");
    EXPECT_EQ(format_thousands(0), "0");
    // Negative numbers use the true minus sign U+2212, not the hyphen, and zero gets a plus.
    EXPECT_EQ(format_signed_thousands(-1500), "\u22121,500");
    EXPECT_EQ(format_signed_thousands(0), "+0");
    // The smallest 64-bit value has no positive counterpart in its own type, so its digits cannot
    // be had by simply negating it.
    EXPECT_EQ(format_signed_thousands(std::numeric_limits<std::int64_t>::min()),
              "\u22129,223,372,036,854,775,808");
    // The day is kept and the time dropped; an empty date becomes a dash.
    EXPECT_EQ(credits_date("2024-05-01T10:00:00Z"), "2024-05-01");
    EXPECT_EQ(credits_date(""), "\u2014");
    EXPECT_TRUE(built_in_contributors().empty());
    testing::HeadlessUi h(900, 700);
    h.frame([&](ui_support::Ui& ui) {
        credits_view(ui, built_in_contributors(), built_in_credit_totals(), 680);
    });
    EXPECT_TRUE(drew_text(h, "Contributors: 0 \u00b7 Commits: 0"));
    EXPECT_TRUE(drew_text(h, "No contributor data was built into this copy."));
}

// Checks that the chosen column decides first and that ties fall back to the name, with the
// direction applying to the column but not to the tie.
TEST(Credits, SortingByColumnThenNameThenLogin) {
    std::vector<ContributorRecord> people(3);
    people[0].login = "zed";
    people[0].prs = 5;
    people[0].first = "2021-01-01";
    people[1].login = "amy";
    people[1].prs = 5;
    people[1].display_name = "Bea";
    people[1].first = "2020-01-01";
    people[2].login = "Cal";
    // The most PRs of the three and no first date, so this person changes place depending on the
    // column sorted by.
    people[2].prs = 9;
    people[2].added = 100;
    people[2].deleted = 1600;
    // The sorted list holds pointers to the records in people, which has to stay unchanged while
    // they are read.
    auto logins = [](const std::vector<const ContributorRecord*>& v) {
        std::vector<std::string> out;
        for (auto* r : v)
            out.push_back(r->login);
        return out;
    };
    // First opening: first commit, earliest first (an empty date sorts first).
    EXPECT_EQ(logins(sort_contributors(people, CreditsShow::username, 8, true)),
              (std::vector<std::string>{"Cal", "amy", "zed"}));
    // Most PRs first; the tie in name order whichever the direction.
    EXPECT_EQ(logins(sort_contributors(people, CreditsShow::username, 1, false)),
              (std::vector<std::string>{"Cal", "amy", "zed"}));
    // Ascending puts the 9 last, but amy still comes before zed among the two with 5.
    EXPECT_EQ(logins(sort_contributors(people, CreditsShow::username, 1, true)),
              (std::vector<std::string>{"amy", "zed", "Cal"}));
    // By display name: "Bea" between "@Cal" (c) and "@zed".
    EXPECT_EQ(logins(sort_contributors(people, CreditsShow::display_name, 0, true)),
              (std::vector<std::string>{"amy", "Cal", "zed"}));
    // Column 5 is the difference of added and deleted lines: 100 - 1600 gives -1,500.
    EXPECT_EQ(credits_cell_text(5, people[2], CreditsShow::username), "\u22121,500");
    EXPECT_NE(contributor_line(people[2]).find("\u0394 \u22121,500"), std::string::npos);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// The search field has the keyboard as soon as the window is up: the text is typed without a
// click. Leaving then takes two presses of Escape, one for the field and one for the window.
TEST(DialogHost, FindTakesTheKeyboardAndEscapeLeavesTheFieldBeforeClosing) {
    AppState app = app_with_document();
    app.find_replace = FindReplaceState{};
    DialogHostContext ctx;
    testing::HeadlessUi h(1200, 800);
    auto draw = [&](ui_support::Ui& ui) { dialog_host(app, ui, ctx); };
    h.frame(draw);
    h.frame(draw);
    h.type("ab");
    h.frame(draw);
    ASSERT_TRUE(app.find_replace);
    EXPECT_EQ(app.find_replace->find, "ab");
    h.key("Escape");
    h.frame(draw);
    h.frame(draw);
    EXPECT_TRUE(app.find_replace) << "the first Escape leaves the field";
    // The id of the widget that has the keyboard is kept in memory under this key; without an
    // entry no field has it, so the next Escape goes to the window.
    EXPECT_FALSE(h.memory.get<ui_support::WidgetId>(ui_support::key_id("brendosta_focus")).has_value());
    h.key("Escape");
    h.frame(draw);
    h.frame(draw);
    EXPECT_FALSE(app.find_replace);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(Preferences, TheServerIsSentAsTypedAndResetSaysWhereItGoes) {
    PreferencesView v;
    v.publish_server = "";
    testing::HeadlessUi h(800, 1000);
    std::vector<DialogCommand> seen;
    // Copied out at the end of each frame, so that the last frame's tooltip can be looked at after
    // drawing.
    std::optional<std::pair<ui_support::WidgetId, std::string>> tip;
    auto draw = [&](ui_support::Ui& ui) {
        for (DialogCommand& c : preferences_body(ui, v, kPreferencesWidth))
            seen.push_back(std::move(c));
        tip = ui.tooltip();
    };
    h.frame(draw);
    // The server field is the box right of its label.
    const ui_support::PaintShape* label = galley_with(h, "Server for online sharing");
    ASSERT_NE(label, nullptr);
    const float y = (label->rect.y0 + label->rect.y1) / 2;
    // 150 is the width of the label column in preferences.cpp, and 40 more lands inside the field,
    // which is at least 120 wide.
    h.click(label->rect.x0 + 150 + 40, y);
    h.frame(draw);
    h.frame(draw);
    // The spaces at both ends are deliberate input: the command has to carry them unchanged.
    h.type(" wss://a/ ");
    h.frame(draw);
    h.key("Enter");
    h.frame(draw);
    h.frame(draw);
    // One command for the whole entry: typing sends nothing, and Enter sends the text once.
    EXPECT_EQ(seen, (std::vector<DialogCommand>{{"pref.publishServer", Json{{"url", " wss://a/ "}}}}));
    const ui_support::PaintShape* reset = galley_with(h, "Reset");
    ASSERT_NE(reset, nullptr);
    // The pointer is moved over the button without a click, which is enough for the tooltip.
    h.move((reset->rect.x0 + reset->rect.x1) / 2, (reset->rect.y0 + reset->rect.y1) / 2);
    h.frame(draw);
    h.frame(draw);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->second, "Back to the Pelto server");
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(DialogHost, TheUnsavedQuestionTakesEscapeAndItsCloseIsCancel) {
    AppState app = app_with_document();
    // Gives the document an unsaved change, so that closing its tab leads to the question.
    add_rectangles(app, {"A"});
    app.find_replace = FindReplaceState{};
    ASSERT_TRUE(start_tab_close(app, 0));
    ASSERT_EQ(app.close_flow.state, CloseState::asking);
    DialogHostContext ctx;
    testing::HeadlessUi h(1200, 800);
    auto draw = [&](ui_support::Ui& ui) { dialog_host(app, ui, ctx); };
    h.frame(draw);
    h.frame(draw);
    for (const char* label : {"Save", "Don't Save", "Cancel"})
        EXPECT_TRUE(galley_with(h, label)) << label;
    // Escape goes to the question: Find and replace stays.
    EXPECT_FALSE(dismiss_dialog_on_escape(app, false));
    // The title bar's close button: the last icon-sized box of the frame, at its top right.
    const ui_support::Rect r = [&] {
        ui_support::Rect out{};
        h.frame([&](ui_support::Ui& ui) {
            out = centered_dialog_rect(ui, ui_support::key_id("unsaved_changes_window"), kUnsavedDialogWidth);
            dialog_host(app, ui, ctx);
        });
        return out;
    }();
    // The close button has no text to search for, so the click is placed by measure: in from the
    // top right corner by the dialog's margin and then 10 left and 7 down.
    h.click(r.x1 - kDialogMargin - 10, r.y0 + kDialogMargin + 7);
    h.frame(draw);
    h.frame(draw);
    // Closing the question answers it with Cancel: the flow is idle again, the tab is still there,
    // and the window under it was not touched.
    EXPECT_EQ(app.close_flow.state, CloseState::idle);
    EXPECT_EQ(app.session.tabs.size(), 1u) << "Cancel keeps the tab";
    EXPECT_TRUE(app.find_replace);
}

}  // namespace
}  // namespace brendosta::ui
