#include "apps/brendosta/invite_registrar.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Folder {
    fs::path path = fs::temp_directory_path() / ("pelto-invite-" + std::to_string(::getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
};

TEST(InviteRegistrar, ExecLinesQuoteThePath) {
    struct Case {
        std::string program;
        std::optional<std::string> exec;
    };
    const Case cases[] = {
        {"/usr/bin/brendosta", R"("/usr/bin/brendosta" %u)"},
        {"/opt/My Apps/brendosta", R"("/opt/My Apps/brendosta" %u)"},
        // ", ` and $ take a backslash inside the quotes, which the entry's own escaping doubles.
        {"/a\"b`c$d/x", R"("/a\\"b\\`c\\$d/x" %u)"},
        {"/a\\b/x", R"("/a\\\\b/x" %u)"},
        {"/100%/x", R"("/100%%/x" %u)"},
        {"/a\nb/x", std::nullopt},
        {"/a\tb/x", std::nullopt},
        {"/a\xff/x", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktop_exec_line(c.program), c.exec) << c.program;
    const auto entry = association_desktop_entry("/usr/bin/brendosta");
    ASSERT_TRUE(entry);
    EXPECT_NE(
        entry->find("\nMimeType=application/x-pelto;image/svg+xml;image/png;image/jpeg;x-scheme-handler/"
                    "pelto;\n"),
        std::string::npos);
    EXPECT_NE(entry->find("\nExec=\"/usr/bin/brendosta\" %u\n"), std::string::npos);
    EXPECT_NE(entry->find("\nX-Pelto-Stamp=v2|/usr/bin/brendosta|pelto,svg,png,jpg,jpeg||pelto\n"),
              std::string::npos);
    EXPECT_EQ(entry->rfind("[Desktop Entry]\n", 0), 0u);
}

TEST(InviteRegistrar, ABuildFolderIsOneWithACacheDirTagAbove) {
    Folder f;
    fs::create_directories(f.path / "build" / "apps" / "bin");
    fs::create_directories(f.path / "installed" / "bin" /
                           "CACHEDIR.TAG");  // a folder of that name doesn't count
    std::ofstream(f.path / "build" / "CACHEDIR.TAG") << "Signature: 8a477f597d28d172789f06886806bc55\n";
    std::ofstream(f.path / "installed" / "CMakeCache.txt") << "";  // no longer a sign of a build folder
    EXPECT_TRUE(runs_from_build_folder((f.path / "build" / "apps" / "bin" / "brendosta").string()));
    EXPECT_TRUE(runs_from_build_folder((f.path / "build" / "brendosta").string()));
    EXPECT_FALSE(runs_from_build_folder((f.path / "installed" / "bin" / "brendosta").string()));
}

DesktopRegistrarSetup setup_in(const fs::path& root, std::string program, bool on_by_default = true) {
    DesktopRegistrarSetup setup;
    setup.associations.program = std::move(program);
    setup.associations.data_home = (root / "share").string();
    setup.associations.config_home = (root / "config").string();
    setup.on_by_default = on_by_default;
    return setup;
}

TEST(InviteRegistrar, RegistersThroughTheOneEntryAndFollowsTheDefault) {
    Folder f;
    const fs::path apps = f.path / "share" / "applications";
    fs::create_directories(apps);
    std::ofstream(apps / std::string(kOldInviteEntry)) << "[Desktop Entry]\n";
    DesktopLinkRegistrar registrar(setup_in(f.path, "/usr/bin/brendosta"));
    EXPECT_FALSE(registrar.is_registered());
    ASSERT_TRUE(registrar.register_invite_scheme(true));
    EXPECT_EQ(read(apps / std::string(kAssociationEntry)), *association_desktop_entry("/usr/bin/brendosta"));
    EXPECT_FALSE(fs::exists(apps / std::string(kOldInviteEntry)));
    EXPECT_NE(read(f.path / "config" / "mimeapps.list").find("x-scheme-handler/pelto=pelto.desktop;"),
              std::string::npos);
    EXPECT_TRUE(registrar.is_registered());
    // Another program took the scheme: ours is no longer the opener.
    std::ofstream(f.path / "config" / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/pelto=o.desktop\n";
    EXPECT_FALSE(registrar.is_registered());
    ASSERT_TRUE(registrar.register_invite_scheme(true));
    EXPECT_TRUE(registrar.is_registered());
    // An entry for another path is not ours, and turning links off there leaves it.
    DesktopLinkRegistrar moved(setup_in(f.path, "/opt/brendosta"));
    EXPECT_FALSE(moved.is_registered());
    ASSERT_TRUE(moved.register_invite_scheme(false));
    EXPECT_TRUE(registrar.is_registered());
    // A path that differs only in ASCII case names this program.
    DesktopLinkRegistrar cased(setup_in(f.path, "/USR/bin/Brendosta"));
    EXPECT_TRUE(cased.is_registered());

    // Off: the scheme's default goes; the entry stays for the file associations.
    ASSERT_TRUE(registrar.register_invite_scheme(false));
    EXPECT_FALSE(registrar.is_registered());
    EXPECT_TRUE(fs::exists(apps / std::string(kAssociationEntry)));
    EXPECT_EQ(mimeapps_default(read(f.path / "config" / "mimeapps.list"), kSchemeMimeType), std::nullopt);
    EXPECT_TRUE(registrar.register_invite_scheme(false));  // nothing left to remove
}

TEST(InviteRegistrar, StartUpRulesAndABuildFolderCopy) {
    Folder f;
    DesktopLinkRegistrar plain(setup_in(f.path / "a", "/usr/bin/brendosta"));
    ASSERT_TRUE(plain.register_invite_scheme(true));
    EXPECT_TRUE(plain.is_registered());
    // The start-up's rules over it: a user who turned links off gets the default removed.
    engine::sync_invite_scheme(&plain, 0);
    EXPECT_FALSE(plain.is_registered());
    engine::sync_invite_scheme(&plain, 2);
    EXPECT_TRUE(plain.is_registered());

    DesktopLinkRegistrar build(setup_in(f.path / "b", "/usr/bin/brendosta", false));
    engine::sync_invite_scheme(&build, 2);  // off by default: left alone
    EXPECT_FALSE(fs::exists(f.path / "b" / "share"));
    // Asked explicitly, a build folder's copy registers.
    ASSERT_TRUE(build.register_invite_scheme(true));
    EXPECT_TRUE(build.is_registered());
    // Chosen off, the next start takes it away again.
    engine::sync_invite_scheme(&build, 0);
    EXPECT_FALSE(build.is_registered());
}

}  // namespace
}  // namespace brendosta::app
