/*
 * Checks that File menu commands reach the host's file dialogs, and that a path chosen there comes
 * back as a finished export. The tests build an AppState, make a document through the engine,
 * install the dialog hooks and then put lambdas in place of the platform's dialog functions. Those
 * lambdas return a PendingPaths handle, either one that stays unanswered or one that answers on
 * its first poll, so no real dialog opens. The export tests send the request through the
 * dialog.file hook and call poll_pending_dialog once, which has to take the path, run the command
 * and set the status text.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/dispatcher.h"
#include "ui/files/file_actions.h"
#include "ui/menus/interface_dispatch.h"

namespace brendosta::ui {
namespace {

using Strings = std::vector<std::string>;

// An empty optional from poll means the dialog is still open, so the app keeps it pending and the
// test can look at app.pending_dialog after the dispatch.
class NeverAnswers final : public PendingPaths {
  public:
    std::optional<std::vector<std::string>> poll() override { return std::nullopt; }
};

// The File menu's entries (and their shortcuts, which run the same ids) open the host's dialogs.
TEST(FileMenu, EachFileEntryOpensItsDialog) {
    // Records which of the three dialog functions ran and what it was given. The defaulted
    // comparison lets one check cover them together, including the order of the extensions; name
    // stays empty for the open dialogs, which are given none.
    struct Asked {
        std::string kind, title, name;
        Strings extensions;
        bool operator==(const Asked&) const = default;
    };
    struct Case {
        const char* id;
        Asked asked;
    };
    const Case cases[] = {
        {"file.open", {"many", "Open", "", kOpenExtensions}},
        {"file.import", {"many", "Import", "", kImportExtensions}},
        {"file.placeImage", {"many", "Place image", "", kPlaceImageExtensions}},
        {"file.saveAs", {"save", "Save as", "Untitled.pelto", kSaveAsExtensions}},
        {"file.save", {"save", "Save as", "Untitled.pelto", kSaveAsExtensions}},  // no file yet
        {"file.exportFramesPdf", {"save", "Export", "Untitled.pdf", {"pdf"}}},
        // The manifest, or a folder holding one.
        {"plugin.import", {"one", "Import plugin from manifest", "", {"json", "brendosta-plugin.json"}}},
    };
    for (const Case& c : cases) {
        // A new app for each row: the handles never answer, so a dialog left pending by one row
        // would still be there for the next.
        AppState app = app_state_new(engine::Session{}, PlatformServices{});
        ASSERT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
        install_file_dialog_hooks(app);
        // Stays empty if the command opens no dialog, which sets that failure apart from a dialog
        // opened with the wrong arguments.
        std::optional<Asked> asked;
        // The title arrives as a view, so it is copied into a string that can be compared after
        // the call. The lambda writes to asked by reference and must not be called after this
        // round of the loop.
        app.platform.pick_files_dialog = [&](std::string_view title, const Strings& ext) {
            asked = Asked{"many", std::string(title), "", ext};
            return std::make_shared<NeverAnswers>();
        };
        app.platform.pick_file_dialog = [&](std::string_view title, const Strings& ext) {
            asked = Asked{"one", std::string(title), "", ext};
            return std::make_shared<NeverAnswers>();
        };
        app.platform.save_file_dialog = [&](std::string_view title, std::string_view name,
                                            const Strings& ext) {
            asked = Asked{"save", std::string(title), std::string(name), ext};
            return std::make_shared<NeverAnswers>();
        };
        EXPECT_TRUE(dispatch_ui_command(app, c.id)) << c.id;
        // Has to stop the test here, as the next line dereferences asked.
        ASSERT_TRUE(asked) << c.id;
        EXPECT_EQ(*asked, c.asked) << c.id;
        EXPECT_TRUE(app.pending_dialog) << c.id;
    }
}

// Gives the same single path on each poll, so a dialog holding it is finished the first time it is
// polled.
class Answers final : public PendingPaths {
  public:
    explicit Answers(std::string path) : path_(std::move(path)) {}
    std::optional<std::vector<std::string>> poll() override { return Strings{path_}; }

  private:
    std::string path_;
};

// An export whose path a panel asked for says where the file went once it is written.
TEST(FileMenu, AnExportChosenInTheDialogSaysWhereItWent) {
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pelto-export-notice-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "Card@2x.png").string();
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    ASSERT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
    auto made = engine::execute_command(app.session, "node.create",
                                        json::Json{{"type", "rectangle"}, {"width", 20}, {"height", 10}});
    // The new node's id is read from this result for the request below, so a failure must end the
    // test here.
    ASSERT_TRUE(made);
    install_file_dialog_hooks(app);
    app.platform.save_file_dialog = [&](std::string_view, std::string_view, const Strings&) {
        return std::make_shared<Answers>(path);
    };
    // Calls the hook directly with a request that carries the command to run once a path is known.
    // Its params hold the node id and the format but no path; that comes from the dialog's answer.
    app.request_hooks.at("dialog.file")(
        app,
        json::Json{{"kind", "save"},
                   {"title", "Export"},
                   {"suggestedName", "Card@2x.png"},
                   {"extensions", json::Json::array({"png"})},
                   {"command", "file.export"},
                   {"params", json::Json{{"ids", json::Json::array({(*made)["id"]})}, {"format", "png"}}}});
    poll_pending_dialog(app);
    EXPECT_TRUE(std::filesystem::exists(path));
    // The status shows the file name alone, not the full path that the dialog returned.
    EXPECT_EQ(app.status.text, "Exported Card@2x.png");
    std::filesystem::remove_all(dir);
}

// Layers exported into a folder chosen in the dialog: the status says how many files were written.
TEST(FileMenu, AFolderExportChosenInTheDialogSaysHowManyFiles) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pelto-folder-notice-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    ASSERT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
    json::Json ids = json::Json::array();
    // The rectangles are named R0 and R1, so the file count below does not rest on how equal layer
    // names are handled.
    for (int i = 0; i < 2; ++i) {
        auto made = engine::execute_command(
            app.session, "node.create",
            json::Json{
                {"type", "rectangle"}, {"name", "R" + std::to_string(i)}, {"width", 20}, {"height", 10}});
        ASSERT_TRUE(made);
        ids.push_back((*made)["id"]);
    }
    // Both layers are given an export before the request; two layers with one each make the two
    // files expected below.
    ASSERT_TRUE(engine::execute_command(app.session, "export.add", json::Json{{"ids", ids}}));
    install_file_dialog_hooks(app);
    app.platform.pick_folder_dialog = [&](std::string_view) {
        return std::make_shared<Answers>(dir.string());
    };
    // The folder kind leads to pick_folder_dialog. Here the request also sets pathKey to dir,
    // which the save request above does without.
    app.request_hooks.at("dialog.file")(app,
                                        json::Json{{"kind", "folder"},
                                                   {"title", "Export"},
                                                   {"command", "file.exportLayers"},
                                                   {"params", json::Json{{"ids", ids}, {"assets", false}}},
                                                   {"pathKey", "dir"}});
    poll_pending_dialog(app);
    EXPECT_EQ(app.status.text, "Exported 2 files");
    // Checks the number in the status against the disk. The iterator does not descend into
    // subfolders, so both files must lie directly in the chosen folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
              2);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace brendosta::ui
