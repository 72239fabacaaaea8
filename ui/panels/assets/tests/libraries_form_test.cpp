// The assets view's libraries picker drawn with the real session behind it: publishing the checked assets,
// the library rows' remove and swap, adding by a link, and the tiles' hide-when-publishing menu.
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/live/live_entry.h"
#include "format/native_archive.h"
#include "ui/files/file_actions.h"
#include "ui/panels/assets/asset_draw.h"
#include "ui/state/app_state.h"
#include "ui/state/async_commands.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"

namespace brendosta::ui {
namespace {

namespace fs = std::filesystem;
using json::Json;
using ui_support::PaintShape;

// The panel fills the left 280 of the 800 wide window. The tests aim at buttons by subtracting
// from its right edge, so kArea.x1 - 26 is x 254, and a changed width carries those clicks along.
constexpr ui_support::Rect kArea{0, 0, 280, 900};

// Holds the app and the headless window together. One frame is drawn on construction, because find
// and click_text work from drawn shapes and have nothing to search before that.
struct Picker {
    testing::HeadlessUi h{800, 900};
    AppState app;
    // With open set, the form is already showing in the first frame, so a test about the form
    // itself does not have to go through the search row's button.
    explicit Picker(const PanelInput& in, bool open = true)
        : app(app_state_new(testing::session_for(in), PlatformServices{})) {
        app.team_libraries_open = open;
        frame();
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) { assets_panel(app, ui, kArea); });
    }
    // Matches the whole text, so "Publish" is not found when only "Publish changes" is drawn.
    // Gives the first match, which matters when a name is drawn twice, and null when the text is
    // not on screen.
    const PaintShape* find(std::string_view text) const {
        for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text == text) return s;
        return nullptr;
    }
    void click_text(std::string_view text) {
        const PaintShape* s = find(text);
        // A failed ASSERT leaves only this helper. The calling test is marked as failed but goes
        // on to its next line.
        ASSERT_TRUE(s) << text;
        click((s->rect.x0 + s->rect.x1) / 2, (s->rect.y0 + s->rect.y1) / 2);
    }
    void click(float x, float y) {
        h.click(x, y);
        // Draws several frames after the click, so that what it changed, such as an opened popup
        // or a swapped button, is on screen when the next find looks for it.
        frame(3);
    }
    // Goes through the tab at each call rather than keeping a pointer, so a check made after a
    // command reads the document the tab holds by then.
    const model::Document& doc() const { return *app.session.tabs[0].document; }
};

// Puts one component per name in a row, 40 wide and 60 apart: three names land at x 0, 60 and 120
// and never overlap.
PanelInput components(std::vector<std::string> names) {
    testing::PanelInputBuilder b;
    double x = 0;
    for (const std::string& n : names) {
        b.add(model::Component{}, n, x, 0, 40, 40);
        x += 60;
    }
    return b.build();
}

TEST(LibrariesForm, OpensFromTheSearchRowAndGoesBack) {
    Picker p(components({"Button"}), false);
    EXPECT_FALSE(p.find("This file"));
    p.click(kArea.x1 - 26, 22);  // the libraries button at the search row's right end
    EXPECT_TRUE(p.app.team_libraries_open);
    EXPECT_TRUE(p.find("Libraries"));
    EXPECT_TRUE(p.find("Untitled \u00b7 not published"));
    p.click(24, 20);  // back
    EXPECT_FALSE(p.app.team_libraries_open);
    EXPECT_FALSE(p.find("This file"));
}

TEST(LibrariesForm, PublishSendsTheCheckedAssetsAndTheButtonBecomesPublishChanges) {
    Picker p(components({"Button", "_Draft"}));
    // Nothing has been published from this document yet, which is what picks the shorter label.
    // The same button reads "Publish changes" once published_library is set.
    ASSERT_TRUE(p.find("Publish"));
    EXPECT_FALSE(p.find("Publish changes"));
    p.click_text("_Draft");  // hidden by its name: unchecked until clicked
    p.click_text("Publish");
    ASSERT_TRUE(p.doc().published_library);
    const model::LibraryManifest& m = p.doc().published_library->manifest;
    EXPECT_EQ(m.version, 1u);
    // Both components are in the manifest, and the loop below checks the published flag of each.
    // The flag on "_Draft" shows that the tick in the form overrides hiding by name.
    ASSERT_EQ(m.components.size(), 2u);
    for (const auto& c : m.components)
        EXPECT_TRUE(c.published) << c.name;
    // Never saved: Save As is asked for (no dialog here) and the notice says so.
    EXPECT_EQ(p.app.status.text, "Published version 1: save the file so other files can use it");
    p.frame();
    EXPECT_TRUE(p.find("Publish changes"));
    EXPECT_TRUE(p.find("Untitled \u00b7 published version 1"));
}

TEST(LibrariesForm, NothingCheckedDisablesPublishAndNothingToPublishSaysHow) {
    Picker p(components({"Button"}));
    // "Button" starts ticked, unlike a name with a leading underscore, so a single click leaves
    // nothing ticked.
    p.click_text("Button");
    // The label is still drawn while the button is disabled, so the click does land on it. Neither
    // a publication nor a notice may come of it.
    p.click_text("Publish");
    EXPECT_FALSE(p.doc().published_library);
    EXPECT_TRUE(p.app.status.text.empty()) << p.app.status.text;

    // A document with nothing to publish gets the hint in place of the button, not a disabled
    // button as above.
    Picker empty(testing::PanelInputBuilder().build());
    EXPECT_TRUE(empty.find("Create components, styles or variables to publish them as a library."));
    EXPECT_FALSE(empty.find("Publish"));
}

// Two published library files in a folder of this test's own.
struct TwoLibraries {
    fs::path dir, kit, kit2;
    TwoLibraries() {
        // The process id and the running test's name keep parallel runs, and the tests of one run,
        // from writing to and deleting each other's folder.
        dir = fs::temp_directory_path() / ("pelto-libraries-form-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        kit = write("Kit", dir / "kit.pelto");
        kit2 = write("Kit 2", dir / "kit2.pelto");
    }
    ~TwoLibraries() {
        std::error_code ec;
        // The overload taking an error code does not throw when the removal fails, which matters
        // in a destructor.
        fs::remove_all(dir, ec);
    }
    // Builds a document, publishes it through the same command the app runs, then writes it out as
    // a native file. The document's name becomes the name the library is listed under.
    static fs::path write(std::string name, fs::path path) {
        testing::PanelInputBuilder b(name);
        b.add(model::Component{}, "Button", 0, 0, 40, 40);
        engine::Session s = testing::session_for(b.build());
        AppState app = app_state_new(std::move(s), PlatformServices{});
        // Publishing comes before the document is turned into bytes, as the file has to carry the
        // published library for library.add to accept it.
        EXPECT_TRUE(run_ui_command(app, "library.publish", Json::object()));
        auto bytes = format::write_native_document(*app.session.tabs[0].document, std::nullopt);
        EXPECT_TRUE(bytes);
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << *bytes;
        return path;
    }
};

TEST(LibrariesForm, RowsSwapToTheOtherLibraryAndRemove) {
    TwoLibraries files;
    Picker p(testing::PanelInputBuilder().build());
    ASSERT_TRUE(run_ui_command(p.app, "library.add", Json{{"path", files.kit.string()}}));
    ASSERT_TRUE(run_ui_command(p.app, "library.add", Json{{"path", files.kit2.string()}}));
    p.frame();
    const PaintShape* kit = p.find("Kit");
    ASSERT_TRUE(kit);
    EXPECT_TRUE(p.find("Version 1 \u00b7 1 component"));  // no styles or variables: not counted
    // The swap button of Kit's row (44 high, its name 6 below the top): its popup lists Kit 2 only.
    const float cy = kit->rect.y0 - 6 + 22;
    p.click(kArea.x1 - 52, cy);
    EXPECT_TRUE(p.find("Swap to Kit 2"));
    // Kit must not be offered as a swap for itself. The whole-text match keeps "Swap to Kit 2"
    // from counting here.
    EXPECT_FALSE(p.find("Swap to Kit"));
    p.click_text("Swap to Kit 2");
    // Nothing of Kit was used, so the swap dropped it.
    EXPECT_EQ(p.app.status.text, "Swapped 0 assets");
    ASSERT_EQ(p.doc().libraries->enabled.size(), 1u);
    EXPECT_EQ(p.doc().libraries->enabled[0].name, "Kit 2");
    // One row left: no swap button, the remove button at the right end.
    EXPECT_FALSE(p.find("Swap to Kit"));
    const PaintShape* kit2 = p.find("Kit 2");
    ASSERT_TRUE(kit2);
    p.click(kArea.x1 - 24, kit2->rect.y0 - 6 + 22);
    EXPECT_TRUE(p.doc().libraries->enabled.empty());
    EXPECT_TRUE(
        p.find("No libraries yet. Add a .pelto file that was published as a library, or paste a team "
               "library's link."));
}

TEST(LibrariesForm, APastedLinkIsTrimmedAndBlankSendsNothing) {
    TwoLibraries files;
    Picker p(testing::PanelInputBuilder().build());
    // The field is found by its placeholder, so the second paste works only if the field is empty
    // again after the blank one.
    auto paste = [&](std::string text) {
        p.click_text("Paste a team library link (a view link)");
        p.h.type(text);
        p.h.key("Enter");
        p.frame(3);
    };
    paste("   ");
    EXPECT_TRUE(p.doc().libraries->enabled.empty());
    EXPECT_TRUE(p.app.status.text.empty()) << p.app.status.text;
    // The spaces on both sides must be gone from the stored path, which is compared exactly below.
    // A plain file path is accepted in this field as well as a link.
    paste("  " + files.kit.string() + " ");
    ASSERT_EQ(p.doc().libraries->enabled.size(), 1u);
    EXPECT_EQ(p.doc().libraries->enabled[0].path, files.kit.string());
    EXPECT_EQ(p.app.status.text, "Added the library \"Kit\"");
}

// A file dialog that answers with one path at once.
struct ChosenPath : PendingPaths {
    std::string path;
    explicit ChosenPath(std::string p) : path(std::move(p)) {}
    // A filled optional means the dialog has answered, so the first poll already yields the path.
    std::optional<std::vector<std::string>> poll() override { return std::vector<std::string>{path}; }
};

TEST(LibrariesForm, AddLibraryFileAsksForAPeltoFileAndAddsIt) {
    TwoLibraries files;
    Picker p(testing::PanelInputBuilder().build());
    std::string title;
    std::vector<std::string> extensions;
    // Stands in for the system's file dialog: it notes the title and the extensions the form asked
    // for and hands back the ready answer.
    p.app.platform.pick_file_dialog = [&](std::string_view t,
                                          const std::vector<std::string>& e) -> DialogHandle {
        title = std::string(t);
        extensions = e;
        return std::make_shared<ChosenPath>(files.kit2.string());
    };
    p.click_text("Add library file\u2026");
    EXPECT_EQ(title, "Add library");
    EXPECT_EQ(extensions, (std::vector<std::string>{"pelto"}));
    // The click only opened the dialog. Polling it takes the chosen path and adds the library.
    poll_pending_dialog(p.app);
    ASSERT_EQ(p.doc().libraries->enabled.size(), 1u);
    EXPECT_EQ(p.doc().libraries->enabled[0].name, "Kit 2");
    EXPECT_EQ(p.app.status.text, "Added the library \"Kit 2\"");
}

TEST(LibrariesForm, ATilesMenuHidesTheComponentWhenPublishing) {
    testing::PanelInputBuilder b;
    const auto button = b.add(model::Component{}, "Button", 0, 0, 40, 40);
    // The form stays closed here, so that "Button" is the name under the tile and not an entry of
    // the publishing checklist.
    Picker p(b.build(), false);
    const PaintShape* tile = p.find("Button");
    ASSERT_TRUE(tile);
    p.h.move(tile->rect.x0 + 10, tile->rect.y0 - 30);  // on the tile's square, above its name
    // Pressed and released as button 1 instead of through click(), since the menu belongs to this
    // button.
    p.h.button(true, 1);
    p.h.button(false, 1);
    p.frame(3);
    // An unchecked entry keeps the check mark's room.
    ASSERT_TRUE(p.find("    Hide when publishing"));
    p.click_text("    Hide when publishing");
    // Hiding is kept in the component's name as a leading "_" or "." and either prefix is
    // accepted. The node is looked up by its id because the name has just changed.
    const std::string& name = p.doc().nodes.find(button)->name;
    EXPECT_TRUE(name.starts_with("_") || name.starts_with(".")) << name;
    EXPECT_FALSE(p.find("    Hide when publishing"));  // the menu closed
}

// The tab joined, with edit access, to a live session on a server; the server commands the form runs are
// recorded and answered later by the test.
struct OnServer {
    Picker p;
    std::vector<std::pair<std::string, Json>> sent;
    // The form starts closed so that the live entry and the command hook are in place before it is
    // first drawn. It is opened at the end of this constructor.
    explicit OnServer(const PanelInput& in) : p(in, false) {
        engine::LiveEntry e;
        e.owner_tab = p.app.session.tabs[0].id;
        e.shared_tab = p.app.session.tabs[0].id;
        e.guest = engine::GuestConnection{};
        e.connection = engine::ConnectionInfo{};
        e.server = "wss://relay.example";
        p.app.session.live.entries.emplace(1, std::move(e));
        // The hook captures this and lives inside p.app, so an OnServer must stay where it was
        // built and not be copied or moved.
        p.app.deferrable = [this](engine::Session&, std::string_view id,
                                  const Json& params) -> DeferrableOutcome {
            sent.emplace_back(std::string(id), params);
            // Leaves the command pending, which keeps the form in its waiting state until answer()
            // delivers a result or Cancel is clicked.
            return AnswerLater{};
        };
        p.app.team_libraries_open = true;
        p.frame();
    }
    // Plays the server's reply to a command by its id, whether or not the form is still waiting
    // for it. The frames afterwards bring the result on screen.
    void answer(std::string_view id, Json result) {
        deliver_finished_command(p.app, nullptr, id, engine::CommandResult(std::move(result)));
        p.frame(2);
    }
};

TEST(LibrariesForm, PublishToServerWaitsWithCancelAndClosesTheFormOnTheAnswer) {
    OnServer s(components({"Button", "Card"}));
    EXPECT_TRUE(s.p.find("Untitled \u00b7 on a server"));
    EXPECT_FALSE(s.p.find("Publish"));
    s.p.click_text("Card");  // left out of this publication
    s.p.click_text("Publish to server");
    ASSERT_EQ(s.sent.size(), 1u);
    EXPECT_EQ(s.sent[0].first, "library.publishToServer");
    // Card was unticked, so only Button's id goes out.
    EXPECT_EQ(s.sent[0].second["include"].size(), 1u);
    EXPECT_TRUE(s.p.find("Publishing\u2026"));
    EXPECT_FALSE(s.p.find("Publish to server"));

    // Cancelled: the button is back on the next frame and a late answer finds nobody.
    s.p.click_text("Cancel");
    EXPECT_TRUE(s.p.find("Publish to server"));
    EXPECT_FALSE(s.p.find("Publishing\u2026"));
    // The command is no longer pending after Cancel, so version 3 must not produce a notice.
    s.answer("library.publishToServer", Json{{"version", 3u}});
    EXPECT_TRUE(s.p.app.status.text.empty()) << s.p.app.status.text;

    // Answered: the notice, and the form starts again with every component ticked.
    s.p.click_text("Publish to server");
    ASSERT_EQ(s.sent.size(), 2u);
    // Still one: cancelling keeps the ticks as they were, with Card left out. Only an answered
    // publication resets them, which the third send below shows with two.
    EXPECT_EQ(s.sent[1].second["include"].size(), 1u);
    s.answer("library.publishToServer", Json{{"version", 4u}});
    EXPECT_EQ(s.p.app.status.text, "Published version 4 to the server");
    EXPECT_TRUE(s.p.find("Publish to server"));
    s.p.click_text("Publish to server");
    ASSERT_EQ(s.sent.size(), 3u);
    EXPECT_EQ(s.sent[2].second["include"].size(), 2u);
}

TEST(LibrariesForm, ShowUsageListsTheFilesAndInstancesPerComponent) {
    OnServer s(components({"Button"}));
    s.p.click_text("Show usage");
    ASSERT_EQ(s.sent.size(), 1u);
    EXPECT_EQ(s.sent[0].first, "library.usage");
    EXPECT_TRUE(s.p.find("Fetching from the server\u2026"));
    ASSERT_TRUE(s.p.find("Cancel"));
    EXPECT_FALSE(s.p.find("Show usage"));
    // A files value may be a list or a plain number: the three names count as 3 files, and 2u is
    // taken as it is. The second component has no name, which is how one that is no longer
    // published arrives.
    s.answer("library.usage",
             Json{{"files", Json::array({"a", "b", "c"})},
                  {"instances", 12u},
                  {"components", Json::array({Json{{"name", "Button"}, {"instances", 11u}, {"files", 2u}},
                                              Json{{"instances", 1u}, {"files", Json::array({"c"})}}})}});
    EXPECT_FALSE(s.p.find("Fetching from the server\u2026"));
    EXPECT_TRUE(s.p.find("Used in 3 files \u00b7 12 instances"));
    // "Button" is drawn twice, in the checklist and in the usage list. Since y grows downwards,
    // the one with the largest y0 is the usage row, while find could return the other.
    const PaintShape* button = nullptr;
    for (const auto* g : s.p.h.painter.of_kind(PaintShape::Kind::galley))
        if (g->text == "Button" && (!button || g->rect.y0 > button->rect.y0))
            button = g;  // below the checklist
    const PaintShape* counts = s.p.find("11 instances in 2 files");
    ASSERT_TRUE(button);
    ASSERT_TRUE(counts);
    // One row: the name at the left, its counts at the right end.
    EXPECT_NEAR((button->rect.y0 + button->rect.y1) / 2, (counts->rect.y0 + counts->rect.y1) / 2, 1);
    EXPECT_EQ(button->rect.x0, 16);
    // The counts are aligned to the right with a margin of 16, so they end at x 264. The half unit
    // allows for rounding of the text's width.
    EXPECT_NEAR(counts->rect.x1, kArea.x1 - 16, 0.5);
    EXPECT_TRUE(s.p.find("(no longer published)"));
    EXPECT_TRUE(s.p.find("1 instance in 1 file"));

    // Asked again and cancelled: the list shown stays, and the late answer is dropped.
    s.p.click_text("Show usage");
    s.p.click_text("Cancel");
    // Nine files and nine instances would change the line checked next if this late answer were
    // let in.
    s.answer("library.usage", Json{{"files", 9u}, {"instances", 9u}});
    EXPECT_TRUE(s.p.find("Used in 3 files \u00b7 12 instances"));
    EXPECT_TRUE(s.p.find("Show usage"));
}

TEST(LibrariesForm, StylesAndCollectionsFollowTheComponentsAndTheDescriptionGoesWithThePublish) {
    OnServer s(components({"Button"}));
    // The results of both create commands are kept for their ids, which the publish command must
    // send further down.
    const Json style = *run_ui_command(s.p.app, "style.create",
                                       Json{{"type", "paint"}, {"name", "Red"}, {"value", "#FF0000"}});
    const Json theme = *run_ui_command(s.p.app, "variable.createCollection", Json{{"name", "Theme"}});
    s.p.frame(2);
    const char* order[] = {
        "Components", "Button", "Styles", "Red", "Variable collections", "Theme", "Description (optional)"};
    // Starts below any y on screen, so the first heading passes. After that each text must lie
    // strictly lower than the one before it.
    float above = -1;
    for (const char* t : order) {
        const PaintShape* g = s.p.find(t);
        ASSERT_TRUE(g) << t;
        EXPECT_GT(g->rect.y0, above) << t;
        above = g->rect.y0;
    }
    s.p.click_text("Description (optional)");
    s.p.h.type("First cut");
    s.p.h.key("Enter");
    s.p.frame(2);
    s.p.click_text("Publish to server");
    ASSERT_EQ(s.sent.size(), 1u);
    // The builder put the component straight on the page, so the page's first child is Button.
    const model::NodeId button = s.p.doc().nodes.find(s.p.doc().pages[0])->children.front();
    // Component ids as numbers, then the style's and the collection's ids as texts.
    EXPECT_EQ(s.sent[0].second["include"],
              Json::array({button, style["id"].get<std::string>(), theme["id"].get<std::string>()}));
    EXPECT_EQ(s.sent[0].second["description"], "First cut");
}

TEST(LibrariesForm, AFileWithNothingToPublishShowsNoUsageEvenOnAServer) {
    OnServer s(testing::PanelInputBuilder().build());
    EXPECT_TRUE(s.p.find("Untitled \u00b7 on a server"));
    EXPECT_TRUE(s.p.find("Create components, styles or variables to publish them as a library."));
    // Being on a server is not enough to show the usage button. The document must also have
    // something to publish.
    EXPECT_FALSE(s.p.find("Show usage"));
    EXPECT_FALSE(s.p.find("Publish to server"));
}

TEST(LibrariesForm, ARowsTooltipShowsItsSourceWithTheTokenHidden) {
    // One server link with a token and one plain path. Only the value of the token is replaced in
    // the tooltip: the other parameters stay, and a path without one is shown unchanged.
    const struct {
        std::string path, tooltip, subtitle;
    } cases[] = {
        {"wss://relay.example/f/7?token=s3cret&view=1", "wss://relay.example/f/7?token=\u2026&view=1",
         "Fetching from the server\u2026"},
        {"/tmp/no-such-dir-pelto/kit.pelto", "/tmp/no-such-dir-pelto/kit.pelto", ""},  // as it is
    };
    for (const auto& c : cases) {
        testing::PanelInputBuilder b;
        // The document holds its libraries through a shared pointer, so a changed copy is put in
        // its place instead of editing the shared object.
        auto libs = std::make_shared<model::Libraries>(*b.document().libraries);
        // Entered directly instead of through library.add, so neither the server nor the file has
        // to exist.
        libs->enabled.push_back({"lib:1", "Team kit", c.path, 1});
        b.document().libraries = libs;
        Picker p(b.build());
        const PaintShape* name = p.find("Team kit");
        ASSERT_TRUE(name) << c.path;
        if (!c.subtitle.empty()) EXPECT_TRUE(p.find(c.subtitle)) << c.path;
        // Right of the name but still on its row, to show that the tooltip belongs to the whole
        // row and not to the text alone.
        p.h.move(name->rect.x1 + 20, name->rect.y1);
        std::optional<std::string> tooltip;
        // A tooltip need not appear in the first frame after the pointer moves, so the last one
        // seen over three frames is kept. It is read inside the frame, while the Ui exists.
        for (int i = 0; i < 3; ++i)
            p.h.frame([&](ui_support::Ui& ui) {
                assets_panel(p.app, ui, kArea);
                if (ui.tooltip()) tooltip = ui.tooltip()->second;
            });
        EXPECT_EQ(tooltip, c.tooltip);
        EXPECT_EQ(tooltip->find("s3cret"), std::string::npos);
    }
}

}  // namespace
}  // namespace brendosta::ui
