// `cmake --install` of this build puts the programs and the editor's desktop files where a freedesktop
// system looks for them, and the installed editor then leaves the user's folders alone.

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "apps/brendosta/file_associations.h"
#include "base/testing/temp_folder.h"
#include "platform/programs.h"

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// `cmake --install` of the build, with DESTDIR when `destdir` is given; its output on failure.
testing::AssertionResult install(const std::vector<std::string>& args, const std::string& destdir = {}) {
    std::vector<std::string> all{"-E",        "env",       "DESTDIR=" + destdir,
                                 PELTO_CMAKE, "--install", PELTO_BUILD_DIR};
    all.insert(all.end(), args.begin(), args.end());
    auto ran = platform::run_program(PELTO_CMAKE, all, 600);
    if (!ran) return testing::AssertionFailure() << ran.error();
    if (ran->exit_status != 0) return testing::AssertionFailure() << ran->output;
    return testing::AssertionSuccess();
}

TEST(Install, PutsTheProgramsAndTheDesktopFilesInTheirPlaces) {
    base::testing::TempFolder prefix("pelto-install");
    ASSERT_TRUE(install({"--prefix", prefix.string()}));
    const std::string editor = (prefix / "bin/brendosta").string();
    for (const char* file : {"bin/brendosta", "bin/brendosta-cli", "share/applications/pelto.desktop",
                             "share/mime/packages/pelto.xml", "share/icons/hicolor/256x256/apps/pelto.png"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    EXPECT_EQ(read(prefix / "share/applications/pelto.desktop"),
              association_desktop_entry(editor, kApplicationIcon).value_or("?"));
    EXPECT_EQ(read(prefix / "share/mime/packages/pelto.xml"), native_mime_package());
    EXPECT_EQ(read(prefix / "share/icons/hicolor/256x256/apps/pelto.png"),
              read(fs::path(PELTO_SOURCE_DIR) / "data/icons/pelto-icon.png"));

    auto info = platform::run_program((prefix / "bin/brendosta-cli").string(),
                                      {"info", std::string(PELTO_EXAMPLES) + "/sample.pelto"}, 120);
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->exit_status, 0) << info->output;
    EXPECT_NE(info->output.find("page 1 \"Cover\""), std::string::npos) << info->output;

    // The installed editor, with the prefix among the machine's data folders, writes nothing of its own.
    base::testing::TempFolder home("pelto-install-home");
    AssociationSetup setup;
    setup.program = editor;
    setup.data_home = (home / "data").string();
    setup.config_home = (home / "config").string();
    setup.data_dirs = {(home / "elsewhere").string(), (prefix / "share").string()};
    EXPECT_TRUE(registered_machine_wide(setup));
    EXPECT_FALSE(ensure_file_associations(setup));
    EXPECT_TRUE(fs::is_empty(home.path()));
}

// The icon theme gets the icon at 48 × 48 and larger, each PNG of its folder's size, and the scalable one.
TEST(Install, PutsTheIconInEveryThemeSize) {
    base::testing::TempFolder prefix("pelto-install-icons");
    ASSERT_TRUE(install({"--prefix", prefix.string(), "--component", "desktop"}));
    const fs::path theme = prefix / "share/icons/hicolor";
    for (const unsigned size : {48u, 64u, 128u, 256u}) {
        SCOPED_TRACE(size);
        const std::string png = read(theme / fmt::format("{0}x{0}/apps/pelto.png", size));
        ASSERT_GE(png.size(), 24u);
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        const auto be32 = [&](std::size_t at) {
            return static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24 |
                   static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16 |
                   static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8 |
                   static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
        };
        EXPECT_EQ(be32(16), size);
        EXPECT_EQ(be32(20), size);
    }
    const std::string svg = read(theme / "scalable/apps/pelto.svg");
    EXPECT_TRUE(svg.starts_with("<svg ")) << svg;
    EXPECT_NE(svg.find("viewBox=\"0 0 256 256\""), std::string::npos) << svg;
}

// A staged install writes below DESTDIR what names the final prefix.
TEST(Install, DestdirStagesTheDesktopFilesForTheFinalPrefix) {
    base::testing::TempFolder stage("pelto-install-stage");
    ASSERT_TRUE(install({"--prefix", "/opt/pelto-staged", "--component", "desktop"}, stage.string()));
    const std::string entry = read(stage / "opt/pelto-staged/share/applications/pelto.desktop");
    EXPECT_EQ(entry,
              association_desktop_entry("/opt/pelto-staged/bin/brendosta", kApplicationIcon).value_or("?"));
    EXPECT_TRUE(fs::is_regular_file(stage / "opt/pelto-staged/share/mime/packages/pelto.xml"));
    EXPECT_TRUE(fs::is_regular_file(stage / "opt/pelto-staged/share/icons/hicolor/256x256/apps/pelto.png"));
    EXPECT_FALSE(fs::exists("/opt/pelto-staged"));
}

}  // namespace
}  // namespace brendosta::app
