/*
 * Runs the close flow, for quitting, closing a tab and closing a window, and the unsaved changes
 * dialog, against a fake toolkit and fake saves. A test starts a close, the flow picks a document
 * to ask about, and apply_unsaved_choice answers until the flow goes idle. A save may finish in a
 * later frame, so the flow can also wait in the checking state until check_close_after_save finds
 * the outcome. Results are read from quit_confirmed, windows_to_close, the remaining tabs and what
 * the toolkit recorded.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/document.h"
#include "ui/player/player_state.h"
#include "ui/shell/closing.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"

namespace brendosta::ui {
namespace {

// Keeps a record of the calls the tests ask about, the main window's close among them, and does
// nothing for the others. Its time stands still at 0.
class FakeToolkit final : public Toolkit {
  public:
    std::vector<std::uint64_t> repaints, focused;
    bool closed = false;
    double now() const override { return 0; }
    void repaint(std::uint64_t window) override { repaints.push_back(window); }
    void repaint_after(std::uint64_t, double) override {}
    std::optional<bool> window_hidden(std::uint64_t) const override { return std::nullopt; }
    void capture_screenshot(std::uint64_t) override {}
    void close_main_window() override { closed = true; }
    void focus_window(std::uint64_t window) override { focused.push_back(window); }
};

// Saves that answer as told: each save records the active tab's document and succeeds, fails, or
// stays running.
struct FakeSaves {
    enum class Outcome { succeed, fail, run };
    Outcome outcome = Outcome::succeed;
    bool running = false;
    std::vector<std::uint64_t> saved;

    // Both hooks hold a pointer to this object, so it must stay where it is for as long as the app
    // may call them.
    void install(AppState& app) {
        app.close_flow.saves.save_current_file = [this](AppState& a) {
            // The hook isn't told which document to save, so it takes the active tab. That works
            // because the flow makes the asked document active first.
            const std::uint64_t id = a.session.tabs[a.session.active].id;
            saved.push_back(id);
            // Success is reported by listing the id. A failed save is neither listed nor running,
            // and that is how the flow recognises it.
            if (outcome == Outcome::succeed) a.close_flow.saved_documents.push_back(id);
            running = outcome == Outcome::run;
        };
        app.close_flow.saves.save_pending = [this](const AppState&, std::uint64_t) { return running; };
    }
};

// An app with one tab for each pair of a name and whether it has unsaved changes. The app points
// at the toolkit and the saves beside it, so a fixture must not be copied or moved.
struct Fixture {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    FakeToolkit toolkit;
    FakeSaves saves;

    explicit Fixture(std::vector<std::pair<std::string, bool>> tabs) {
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            engine::DocumentTab tab = engine::new_tab_from_document(model::new_document(tabs[i].first));
            // Fixed ids, 100 for the first tab, 101 for the second and so on, let tests name
            // documents by number.
            tab.id = 100 + i;
            // Marks the tab as unsaved without an edit, and a test can clear it to play a finished
            // save.
            tab.extra_dirty = tabs[i].second;
            app.session.tabs.push_back(std::move(tab));
        }
        app.toolkit = &toolkit;
        saves.install(app);
    }
    std::string asked_name() const {
        for (const auto& t : app.session.tabs)
            if (t.id == app.close_flow.asked) return t.document->name;
        return "";
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& t : app.session.tabs)
            out.push_back(t.document->name);
        return out;
    }
};

TEST(CloseFlow, QuitAsksTheActiveTabFirstThenTheOthersInTabOrder) {
    Fixture f({{"First", true}, {"Plan", true}, {"Third", true}});
    f.app.session.active = 1;
    request_quit(f.app);
    std::vector<std::string> asked;
    // Each answer either moves on to the next document, still asking, or ends the flow, which ends
    // the loop.
    while (f.app.close_flow.state == CloseState::asking) {
        asked.push_back(f.asked_name());
        // The asked document's tab is brought to the front, so the user sees what the question is
        // about.
        EXPECT_EQ(f.app.session.tabs[f.app.session.active].id, f.app.close_flow.asked);
        apply_unsaved_choice(f.app, UnsavedChoice::dont_save);
    }
    // Plan is active at position 1 and comes first; the others follow in tab order, 0 and then 2.
    EXPECT_EQ(asked, (std::vector<std::string>{"Plan", "First", "Third"}));
    // Don't Save leaves the tabs to the quit; nothing was saved.
    EXPECT_EQ(f.names().size(), 3u);
    EXPECT_TRUE(f.saves.saved.empty());
    EXPECT_TRUE(f.app.quit_confirmed);
    EXPECT_TRUE(f.app.quitting);
    EXPECT_TRUE(f.toolkit.closed);
}

TEST(CloseFlow, NoUnsavedTabQuitsAtOnceAndCleanTabsAreNeverAsked) {
    Fixture f({{"A", false}, {"B", true}, {"C", false}});
    // The active tab has nothing to save, so going first doesn't apply to it and B is the one
    // asked about.
    f.app.session.active = 0;
    request_quit(f.app);
    ASSERT_EQ(f.app.close_flow.state, CloseState::asking);
    EXPECT_EQ(f.asked_name(), "B");
    apply_unsaved_choice(f.app, UnsavedChoice::dont_save);
    EXPECT_TRUE(f.app.quit_confirmed);

    Fixture clean({{"A", false}});
    request_quit(clean.app);
    EXPECT_EQ(clean.app.close_flow.state, CloseState::idle);
    EXPECT_TRUE(clean.app.quit_confirmed);
    EXPECT_TRUE(clean.toolkit.closed);
}

TEST(CloseFlow, SaveWaitsForTheSaveThenGoesOn) {
    Fixture f({{"A", true}, {"B", true}});
    f.saves.outcome = FakeSaves::Outcome::run;
    request_quit(f.app);
    EXPECT_EQ(f.asked_name(), "A");
    apply_unsaved_choice(f.app, UnsavedChoice::save);
    EXPECT_EQ(f.app.close_flow.state, CloseState::checking);
    // The flow remembers the id of the document being saved, here the first tab's, to look for
    // that one's outcome.
    EXPECT_EQ(f.app.close_flow.awaited_save, 100u);
    // While the save is pending a check changes nothing, so it can be made in every frame.
    check_close_after_save(f.app);  // still running
    EXPECT_EQ(f.app.close_flow.state, CloseState::checking);
    // The save lands in a later frame.
    f.saves.running = false;
    // A finished save shows in three places: it no longer runs, the tab is clean and the id is
    // listed.
    f.app.session.tabs[0].extra_dirty = false;
    f.app.close_flow.saved_documents.push_back(100);
    check_close_after_save(f.app);
    EXPECT_EQ(f.app.close_flow.state, CloseState::asking);
    EXPECT_EQ(f.asked_name(), "B");
    // The success is used up once seen, so it can't be taken for the outcome of a later save of
    // the same document.
    EXPECT_TRUE(f.app.close_flow.saved_documents.empty());
}

TEST(CloseFlow, AFailedSaveAbandonsTheWholeClose) {
    Fixture f({{"A", true}, {"B", true}});
    f.saves.outcome = FakeSaves::Outcome::fail;
    // An old success of the same document must not count.
    f.app.close_flow.saved_documents.push_back(100);
    request_quit(f.app);
    apply_unsaved_choice(f.app, UnsavedChoice::save);
    // One failure drops the rest of the queue too: B is never asked about, and both tabs stay
    // open.
    EXPECT_EQ(f.app.close_flow.state, CloseState::idle);
    EXPECT_TRUE(f.app.close_flow.queue.empty());
    EXPECT_FALSE(f.app.quit_confirmed);
    EXPECT_FALSE(f.toolkit.closed);
    EXPECT_EQ(f.names().size(), 2u);
}

TEST(CloseFlow, ForegroundSaveWithoutAPathAbandonsTheClose) {
    Fixture f({{"Plan", true}});
    f.app.close_flow.saves = {};  // file.save in the foreground: the file has no path yet
    request_quit(f.app);
    apply_unsaved_choice(f.app, UnsavedChoice::save);
    EXPECT_EQ(f.app.close_flow.state, CloseState::idle);
    EXPECT_FALSE(f.app.quit_confirmed);
}

TEST(CloseFlow, TabCloseDontSaveClosesOnlyThatTabAndCancelKeepsIt) {
    Fixture f({{"A", true}, {"B", true}});
    // Takes the tab's position, not its document id.
    ASSERT_TRUE(start_tab_close(f.app, 1));
    EXPECT_EQ(f.asked_name(), "B");
    apply_unsaved_choice(f.app, UnsavedChoice::cancel);
    EXPECT_EQ(f.app.close_flow.state, CloseState::idle);
    EXPECT_EQ(f.names(), (std::vector<std::string>{"A", "B"}));
    // Cancelling leaves the changes marked as unsaved, so the next close asks again.
    EXPECT_TRUE(f.app.session.tabs[1].extra_dirty);

    ASSERT_TRUE(start_tab_close(f.app, 1));
    apply_unsaved_choice(f.app, UnsavedChoice::dont_save);
    EXPECT_EQ(f.names(), (std::vector<std::string>{"A"}));
    EXPECT_FALSE(f.app.quit_confirmed);

    // There is no tab at this position: nothing starts, and the status line shows the message
    // instead of a dialog.
    EXPECT_FALSE(start_tab_close(f.app, 7));
    EXPECT_EQ(f.app.status.text, "This file has unsaved changes");
}

// "Don't Save" on the presented file ends the presentation put aside with the file; on another file it
// stays.
TEST(CloseFlow, ClosingThePresentedFileEndsThePresentation) {
    Fixture f({{"A", true}, {"B", true}});
    f.app.stashed_presenter = std::make_shared<PlayerState>(new_player_state(model::NodeId{}));
    // The presentation is tied to its file by id, so closing B, the other tab, must not touch it.
    f.app.stashed_presenter->tab_id = 100;
    ASSERT_TRUE(start_tab_close(f.app, 1));
    apply_unsaved_choice(f.app, UnsavedChoice::dont_save);
    EXPECT_TRUE(f.app.stashed_presenter);
    // B is gone by now, and A, the presented file, is still at position 0.
    ASSERT_TRUE(start_tab_close(f.app, 0));
    apply_unsaved_choice(f.app, UnsavedChoice::dont_save);
    EXPECT_TRUE(f.names().empty());
    EXPECT_FALSE(f.app.stashed_presenter);
}

TEST(CloseFlow, ASecondStarterIsIgnoredButAQuitTakesOver) {
    Fixture f({{"A", true}, {"B", true}});
    start_tab_close(f.app, 1);
    request_close_window(f.app);
    // The window close was ignored: the flow still ends as the tab close that was started first.
    EXPECT_TRUE(std::holds_alternative<CloseTabsOnly>(f.app.close_flow.end_action));
    request_quit(f.app);  // B, asked about, is the active tab now: first again
    EXPECT_TRUE(std::holds_alternative<QuitWhenDone>(f.app.close_flow.end_action));
    EXPECT_EQ(f.asked_name(), "B");
    apply_unsaved_choice(f.app, UnsavedChoice::dont_save);
    EXPECT_EQ(f.asked_name(), "A");
    // Starting over would put the active tab first and ask about B a second time.
    request_quit(f.app);  // a quit under way is not restarted
    EXPECT_EQ(f.asked_name(), "A");
    apply_unsaved_choice(f.app, UnsavedChoice::dont_save);
    EXPECT_TRUE(f.app.quit_confirmed);
    // The quit replaced the tab close, so even B, which that was going to close, is still open.
    EXPECT_EQ(f.names().size(), 2u);
}

TEST(CloseFlow, WindowCloseAsksOnlyAboutItsOwnDocumentsAndCancelKeepsThem) {
    Fixture f({{"Main", true}, {"Side", true}});
    // Window 7 holds only document 101, which is Side. Main is unsaved as well but belongs to
    // another window, so it is not asked about.
    f.app.windows.push_back(WindowRecord{.id = 7, .documents = {101}, .active_document = 101});
    f.app.current_window = 7;
    request_close_window(f.app);
    EXPECT_EQ(f.asked_name(), "Side");
    EXPECT_EQ(f.toolkit.focused, (std::vector<std::uint64_t>{7}));
    // The question is drawn in its own window only, whose Escape or close answers Cancel.
    EXPECT_EQ(window_showing(f.app, f.app.close_flow.asked), 7u);
    // Answers through the function stored in the flow, where the other tests call
    // apply_unsaved_choice directly.
    f.app.close_flow.answer(f.app, UnsavedChoice::cancel);
    EXPECT_EQ(f.app.close_flow.state, CloseState::idle);
    EXPECT_TRUE(f.app.windows_to_close.empty());

    request_close_window(f.app);
    apply_unsaved_choice(f.app, UnsavedChoice::dont_save);
    // The flow only queues the window's id here; the tabs remain until the window itself is
    // closed.
    EXPECT_EQ(f.app.windows_to_close, (std::vector<std::uint64_t>{7}));
    EXPECT_EQ(f.names().size(), 2u);  // the window closes them

    Fixture clean({{"Main", true}, {"Side", false}});
    clean.app.windows.push_back(WindowRecord{.id = 3, .documents = {101}, .active_document = 101});
    clean.app.current_window = 3;
    // The window's one document is saved, so it is queued at once, whatever Main's state.
    request_close_window(clean.app);
    EXPECT_EQ(clean.app.close_flow.state, CloseState::idle);
    EXPECT_EQ(clean.app.windows_to_close, (std::vector<std::uint64_t>{3}));
}

TEST(CloseFlow, DocumentSavedMeanwhileIsSkipped) {
    Fixture f({{"A", true}, {"B", true}, {"C", true}});
    request_quit(f.app);
    // The queue was made when the quit was requested, so a document is checked again when its turn
    // comes: B is passed over and C is next.
    f.app.session.tabs[1].extra_dirty = false;  // saved while the first was asked about
    apply_unsaved_choice(f.app, UnsavedChoice::dont_save);
    EXPECT_EQ(f.asked_name(), "C");
}

TEST(UnsavedDialog, TextsAndButtonsWithinItsWidth) {
    const UnsavedTexts t = unsaved_dialog_texts("Plan");
    EXPECT_EQ(t.title, "Unsaved changes");
    EXPECT_EQ(t.question, "Do you want to save the changes to Plan?");
    EXPECT_EQ(t.warning, "Your changes will be lost if you don't save them.");
    EXPECT_EQ(t.save, "Save");
    EXPECT_EQ(t.dont_save, "Don't Save");
    EXPECT_EQ(t.cancel, "Cancel");

    testing::HeadlessUi h(800, 400);
    std::optional<UnsavedChoice> choice;
    // Each draw overwrites the choice, so the check at the end sees what the last draw answered.
    auto draw = [&](ui_support::Ui& ui) { choice = unsaved_changes_body(ui, ui_support::key_id("d"), t); };
    h.frame(draw);
    std::vector<std::string> texts;
    // Chosen so that the first text drawn replaces both bounds.
    float right = 0, left = 1e9f;
    for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley)) {
        texts.push_back(s->text);
        left = std::min(left, s->rect.x0);
        right = std::max(right, s->rect.x1);
    }
    // The title is missing because the body doesn't draw it. The order also fixes the positions
    // used below: 2, 3 and 4 are the buttons' labels.
    EXPECT_EQ(texts, (std::vector<std::string>{t.question, t.warning, "Cancel", "Don't Save", "Save"}));
    EXPECT_LE(right - left, kUnsavedDialogWidth);
    // The buttons from the right: Save rightmost, then Don't Save, then Cancel.
    const auto galleys = h.painter.of_kind(ui_support::PaintShape::Kind::galley);
    EXPECT_LT(galleys[2]->rect.x1, galleys[3]->rect.x0);
    EXPECT_LT(galleys[3]->rect.x1, galleys[4]->rect.x0);
    const ui_support::Rect save = galleys[4]->rect;
    // The middle of the label lies inside its button, so the test needn't know the button's own
    // size.
    h.click((save.x0 + save.x1) / 2, (save.y0 + save.y1) / 2);
    h.frame(draw);
    h.frame(draw);
    EXPECT_EQ(choice, UnsavedChoice::save);
}

TEST(UnsavedDialog, ShownOnlyInTheAskedWindowAndItsCloseButtonCancels) {
    Fixture f({{"Plan", true}});
    request_quit(f.app);
    testing::HeadlessUi h(800, 400);
    f.app.current_window = 5;
    h.frame([&](ui_support::Ui& ui) { show_unsaved_changes_dialog(f.app, ui, false); });
    // Plan is in the main window, so window 5 draws nothing although the flow is asking.
    EXPECT_TRUE(h.painter.shapes().empty());
    f.app.current_window = 0;
    h.frame([&](ui_support::Ui& ui) { show_unsaved_changes_dialog(f.app, ui, false); });
    EXPECT_FALSE(h.painter.shapes().empty());
    EXPECT_EQ(f.app.close_flow.state, CloseState::asking);
    // The last argument says that the window's close button was used. It answers Cancel, so the
    // quit is given up and not carried out.
    h.frame([&](ui_support::Ui& ui) { show_unsaved_changes_dialog(f.app, ui, true); });
    EXPECT_EQ(f.app.close_flow.state, CloseState::idle);
    EXPECT_FALSE(f.app.quit_confirmed);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(CloseFlow, ATabInALiveSessionIsNeverAsked) {
    Fixture f({{"Live", true}, {"Local", true}});
    engine::LiveEntry e;
    // Binds the live entry to the first tab, which is marked unsaved and would otherwise be asked
    // about.
    e.shared_tab = 100;
    e.state = engine::LiveConnection::live;
    f.app.session.live.entries[1] = e;
    EXPECT_EQ(unsaved_document_ids(f.app), (std::vector<std::uint64_t>{101}));
    // Live is the active tab and would come first, yet it is passed over; answering for Local
    // alone completes the quit.
    f.app.session.active = 0;
    request_quit(f.app);
    EXPECT_EQ(f.asked_name(), "Local");
    apply_unsaved_choice(f.app, UnsavedChoice::dont_save);
    EXPECT_TRUE(f.app.quit_confirmed);
}

}  // namespace
}  // namespace brendosta::ui
