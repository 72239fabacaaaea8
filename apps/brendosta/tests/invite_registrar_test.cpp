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
    // A stand-in for xdg-mime: it logs its arguments, keeps the default it is given and answers it.
    std::string fake_xdg_mime(int status = 0) {
        const fs::path script = path / "xdg-mime";
        std::ofstream(script) << "#!/bin/sh\n"
                              << "echo \"$@\" >> '" << (path / "log").string() << "'\n"
                              << "if [ \"$1\" = query ]; then cat '" << (path / "default").string()
                              << "' 2>/dev/null; exit 0; fi\n"
                              << "if [ \"$1\" = default ]; then printf '%s\\n' \"$2\" > '"
                              << (path / "default").string() << "'; fi\n"
                              << "exit " << status << "\n";
        ::chmod(script.c_str(), 0755);
        return script.string();
    }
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
    const auto entry = invite_desktop_entry("/usr/bin/brendosta");
    ASSERT_TRUE(entry);
    EXPECT_NE(entry->find("\nMimeType=x-scheme-handler/pelto;\n"), std::string::npos);
    EXPECT_EQ(entry->rfind("[Desktop Entry]\n", 0), 0u);
}

TEST(InviteRegistrar, ABuildFolderIsOneWithACMakeCacheAbove) {
    Folder f;
    fs::create_directories(f.path / "build" / "apps" / "bin");
    fs::create_directories(f.path / "installed" / "bin");
    std::ofstream(f.path / "build" / "CMakeCache.txt") << "";
    EXPECT_TRUE(runs_from_build_folder((f.path / "build" / "apps" / "bin" / "brendosta").string()));
    EXPECT_TRUE(runs_from_build_folder((f.path / "build" / "brendosta").string()));
    EXPECT_FALSE(runs_from_build_folder((f.path / "installed" / "bin" / "brendosta").string()));
}

TEST(InviteRegistrar, RegistersWithXdgMimeAndFollowsTheDefault) {
    Folder f;
    DesktopRegistrarSetup setup{"/usr/bin/brendosta", (f.path / "share" / "applications").string(),
                                f.fake_xdg_mime(), true};
    DesktopLinkRegistrar registrar(setup);
    const fs::path entry = f.path / "share" / "applications" / std::string(kInviteDesktopFile);
    EXPECT_FALSE(registrar.is_registered());
    ASSERT_TRUE(registrar.register_invite_scheme(true));
    EXPECT_EQ(read(entry), *invite_desktop_entry("/usr/bin/brendosta"));
    EXPECT_EQ(read(f.path / "log"), "default pelto-invite-links.desktop x-scheme-handler/pelto\n");
    EXPECT_TRUE(registrar.is_registered());
    // Another program took the scheme: ours is no longer the opener.
    std::ofstream(f.path / "default") << "other.desktop\n";
    EXPECT_FALSE(registrar.is_registered());
    ASSERT_TRUE(registrar.register_invite_scheme(true));
    EXPECT_TRUE(registrar.is_registered());
    // An entry for another path is not ours.
    DesktopLinkRegistrar moved(
        DesktopRegistrarSetup{"/opt/brendosta", setup.applications_dir, setup.xdg_mime, true});
    EXPECT_FALSE(moved.is_registered());

    ASSERT_TRUE(registrar.register_invite_scheme(false));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(registrar.is_registered());
    EXPECT_TRUE(registrar.register_invite_scheme(false));  // nothing left to remove
}

TEST(InviteRegistrar, WithoutXdgMimeTheEntryAloneCountsAndFailuresAreErrors) {
    Folder f;
    const std::string apps = (f.path / "applications").string();
    DesktopLinkRegistrar plain(DesktopRegistrarSetup{"/usr/bin/brendosta", apps, std::nullopt, true});
    ASSERT_TRUE(plain.register_invite_scheme(true));
    EXPECT_TRUE(plain.is_registered());

    // The start-up's rules over it: a user who turned links off gets the entry removed.
    engine::sync_invite_scheme(&plain, 0);
    EXPECT_FALSE(plain.is_registered());
    engine::sync_invite_scheme(&plain, 2);
    EXPECT_TRUE(plain.is_registered());

    const std::string other = (f.path / "other").string();
    DesktopLinkRegistrar build(DesktopRegistrarSetup{"/usr/bin/brendosta", other, std::nullopt, false});
    EXPECT_FALSE(build.register_invite_scheme(true));
    EXPECT_FALSE(fs::exists(other));
    engine::sync_invite_scheme(&build, 2);  // not offered: left alone
    EXPECT_FALSE(fs::exists(other));

    DesktopLinkRegistrar refused(DesktopRegistrarSetup{"/usr/bin/brendosta", apps, f.fake_xdg_mime(1), true});
    auto r = refused.register_invite_scheme(true);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "xdg-mime ended with status 1");
}

}  // namespace
}  // namespace brendosta::app
