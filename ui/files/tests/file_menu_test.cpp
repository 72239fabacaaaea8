#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "ui/files/file_actions.h"
#include "ui/menus/interface_dispatch.h"

namespace brendosta::ui {
namespace {

using Strings = std::vector<std::string>;

class NeverAnswers final : public PendingPaths {
  public:
    std::optional<std::vector<std::string>> poll() override { return std::nullopt; }
};

// The File menu's entries (and their shortcuts, which run the same ids) open the host's dialogs.
TEST(FileMenu, EachFileEntryOpensItsDialog) {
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
    };
    for (const Case& c : cases) {
        AppState app = app_state_new(engine::Session{}, PlatformServices{});
        ASSERT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
        install_file_dialog_hooks(app);
        std::optional<Asked> asked;
        app.platform.pick_files_dialog = [&](std::string_view title, const Strings& ext) {
            asked = Asked{"many", std::string(title), "", ext};
            return std::make_shared<NeverAnswers>();
        };
        app.platform.save_file_dialog = [&](std::string_view title, std::string_view name,
                                            const Strings& ext) {
            asked = Asked{"save", std::string(title), std::string(name), ext};
            return std::make_shared<NeverAnswers>();
        };
        dispatch_ui_command(app, c.id);
        ASSERT_TRUE(asked) << c.id;
        EXPECT_EQ(*asked, c.asked) << c.id;
        EXPECT_TRUE(app.pending_dialog) << c.id;
    }
}

}  // namespace
}  // namespace brendosta::ui
