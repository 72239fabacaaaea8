#include "apps/brendosta/file_associations.h"
#include "apps/brendosta/invite_registrar.h"
#include "engine/live/invite_links.h"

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

// A temporary home with its own data, config and machine-wide data folders.
struct Home {
    fs::path root =
        fs::temp_directory_path() / ("pelto-assoc-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    AssociationSetup setup;
    Home() {
        fs::remove_all(root);
        fs::create_directories(root / "usr" / "share");
        setup.program = "/opt/pelto/bin/brendosta";
        setup.data_home = (root / "share").string();
        setup.config_home = (root / "config").string();
        setup.data_dirs = {(root / "usr" / "share").string()};
    }
    ~Home() { fs::remove_all(root); }
    fs::path entry() const { return root / "share" / "applications" / "pelto.desktop"; }
    fs::path mime() const { return root / "share" / "mime" / "packages" / "pelto.xml"; }
    fs::path list() const { return root / "config" / "mimeapps.list"; }
    // Files written since: by their inode (the staging write replaces a file by a new one).
    static ino_t inode(const fs::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
    }
};

TEST(FileAssociations, FirstRunWritesEverythingAndTheSecondNothing) {
    Home h;
    // A tool stand-in that records the folder it was run on.
    const fs::path tool = h.root / "update-mime-database";
    std::ofstream(tool) << "#!/bin/sh\necho \"$1\" >> '" << (h.root / "tool.log").string() << "'\n";
    ::chmod(tool.c_str(), 0755);
    h.setup.update_mime_database = tool.string();
    EXPECT_TRUE(ensure_file_associations(h.setup));
    EXPECT_EQ(read(h.entry()), *association_desktop_entry(h.setup.program));
    EXPECT_NE(read(h.mime()).find("<glob pattern=\"*.pelto\"/>"), std::string::npos);
    EXPECT_EQ(mimeapps_default(read(h.list()), kNativeMimeType), "pelto.desktop");
    EXPECT_EQ(read(h.root / "tool.log"), (h.root / "share" / "mime").string() + "\n");
    // Images are offered, never claimed; the link scheme waits for invite links.
    for (std::string_view mime : {"image/svg+xml", "image/png", "image/jpeg", "x-scheme-handler/pelto"})
        EXPECT_FALSE(mimeapps_default(read(h.list()), mime)) << mime;

    const ino_t entry = Home::inode(h.entry()), mime = Home::inode(h.mime()), list = Home::inode(h.list());
    EXPECT_FALSE(ensure_file_associations(h.setup));
    EXPECT_EQ(Home::inode(h.entry()), entry);
    EXPECT_EQ(Home::inode(h.mime()), mime);
    EXPECT_EQ(Home::inode(h.list()), list);
    EXPECT_EQ(read(h.root / "tool.log"), (h.root / "share" / "mime").string() + "\n");  // not run again
}

TEST(FileAssociations, AnotherDefaultIsClaimedBackAloneAndAMovedProgramRewrites) {
    Home h;
    ASSERT_TRUE(ensure_file_associations(h.setup));
    std::ofstream(h.list()) << "[Added Associations]\nimage/png=viewer.desktop;\n\n[Default Applications]\n"
                               "application/x-pelto=other.desktop;\nimage/png=viewer.desktop;\n";
    const ino_t entry = Home::inode(h.entry()), mime = Home::inode(h.mime());
    EXPECT_TRUE(ensure_file_associations(h.setup));
    EXPECT_EQ(Home::inode(h.entry()), entry);
    EXPECT_EQ(Home::inode(h.mime()), mime);
    const std::string list = read(h.list());
    EXPECT_EQ(mimeapps_default(list, kNativeMimeType), "pelto.desktop");
    EXPECT_EQ(mimeapps_default(list, "image/png"), "viewer.desktop");
    EXPECT_NE(list.find("[Added Associations]\nimage/png=viewer.desktop;\n"), std::string::npos);

    h.setup.program = "/home/me/pelto/brendosta";
    EXPECT_TRUE(ensure_file_associations(h.setup));
    EXPECT_NE(read(h.entry()).find("Exec=\"/home/me/pelto/brendosta\" %u"), std::string::npos);
}

TEST(FileAssociations, InviteLinksClaimTheScheme) {
    Home h;
    h.setup.invite_links = true;
    EXPECT_TRUE(ensure_file_associations(h.setup));
    EXPECT_EQ(mimeapps_default(read(h.list()), kSchemeMimeType), "pelto.desktop");
}

TEST(FileAssociations, AMachineWideEntryForThisProgramMeansNothingPerUser) {
    Home h;
    fs::create_directories(h.root / "usr" / "share" / "applications");
    std::ofstream(h.root / "usr" / "share" / "applications" / "pelto.desktop")
        << "[Desktop Entry]\nType=Application\nName=Pelto\nExec=\"/opt/pelto/bin/brendosta\" %u\n"
        << "MimeType=application/x-pelto;x-scheme-handler/pelto;\n";
    EXPECT_TRUE(registered_machine_wide(h.setup));
    EXPECT_FALSE(ensure_file_associations(h.setup));
    EXPECT_FALSE(fs::exists(h.root / "share"));
    EXPECT_FALSE(fs::exists(h.root / "config"));
    // One for another program does not count.
    h.setup.program = "/usr/local/bin/brendosta";
    EXPECT_FALSE(registered_machine_wide(h.setup));
}

// An install into a prefix (its entry and MIME package written as the install writes them) started with
// the prefix's share folder among the data folders: its first start, invite links and all, writes
// nothing for the user.
TEST(FileAssociations, AnInstallWritesNothingPerUser) {
    Home h;
    const fs::path prefix = h.root / "prefix";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share" / "applications");
    fs::create_directories(prefix / "share" / "mime" / "packages");
    std::ofstream(prefix / "bin" / "brendosta") << "";
    // The program as the system names it, through a link to the prefix.
    fs::create_directory_symlink(prefix, h.root / "linked");
    h.setup.program = (h.root / "linked" / "bin" / "brendosta").string();
    std::ofstream(prefix / "share" / "applications" / "pelto.desktop")
        << *association_desktop_entry((prefix / "bin" / "brendosta").string(), kApplicationIcon);
    std::ofstream(prefix / "share" / "mime" / "packages" / "pelto.xml") << native_mime_package();
    h.setup.data_dirs = {(prefix / "share").string(), "/usr/share"};

    EXPECT_FALSE(ensure_file_associations(h.setup));
    DesktopLinkRegistrar links(DesktopRegistrarSetup{h.setup, true});
    engine::sync_invite_scheme(&links, 2);
    EXPECT_TRUE(links.is_registered());
    EXPECT_FALSE(fs::exists(h.root / "share"));
    EXPECT_FALSE(fs::exists(h.root / "config"));

    // Links turned on while another program holds the scheme: only the default is taken back.
    fs::create_directories(h.root / "config");
    std::ofstream(h.list()) << "[Default Applications]\nx-scheme-handler/pelto=other.desktop;\n";
    EXPECT_FALSE(links.is_registered());
    ASSERT_TRUE(links.register_invite_scheme(true));
    EXPECT_TRUE(links.is_registered());
    EXPECT_EQ(mimeapps_default(read(h.list()), kSchemeMimeType), "pelto.desktop");
    EXPECT_FALSE(fs::exists(h.root / "share"));

    // An entry without the link scheme is no install of this editor's: the user's own is written.
    std::ofstream(prefix / "share" / "applications" / "pelto.desktop")
        << "[Desktop Entry]\nExec=\"" << (prefix / "bin" / "brendosta").string()
        << "\" %u\nMimeType=application/x-pelto;\n";
    EXPECT_FALSE(registered_machine_wide(h.setup));
}

// The program an entry starts is read back from the Exec value this program writes, however its path
// is quoted; an unquoted value is its first word.
TEST(FileAssociations, TheExecValueGivesBackItsProgram) {
    for (const std::string program :
         {"/opt/pelto/bin/brendosta", "/opt/my \"pelto\"/b`r`$x", "/a\\b\\\\c", "/100% sure/brendosta"}) {
        auto exec = desktop_exec_line(program);
        ASSERT_TRUE(exec) << program;
        EXPECT_EQ(desktop_exec_program(*exec), program) << *exec;
    }
    EXPECT_EQ(desktop_exec_program("brendosta %u"), "brendosta");
    EXPECT_EQ(desktop_exec_program("\"/unterminated"), "/unterminated");
}

TEST(FileAssociations, MimeappsEditsKeepEveryOtherLine) {
    struct Case {
        std::string text, value, want;
    };
    const Case cases[] = {
        {"", "pelto.desktop", "[Default Applications]\napplication/x-pelto=pelto.desktop;\n"},
        {"[Added Associations]\na=b;\n", "pelto.desktop",
         "[Added Associations]\na=b;\n\n[Default Applications]\napplication/x-pelto=pelto.desktop;\n"},
        {"[Default Applications]\nx=y;\napplication/x-pelto=o.desktop;p.desktop;\n[Other]\nk=v\n",
         "pelto.desktop", "[Default Applications]\nx=y;\napplication/x-pelto=pelto.desktop;\n[Other]\nk=v\n"},
        {"[Default Applications]\napplication/x-pelto=o.desktop;\nx=y;\n", "",
         "[Default Applications]\nx=y;\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(with_mimeapps_default(c.text, kNativeMimeType, c.value), c.want) << c.text;
    EXPECT_EQ(mimeapps_default("[Default Applications]\napplication/x-pelto = a.desktop;b.desktop\n",
                               kNativeMimeType),
              "a.desktop");
    EXPECT_FALSE(mimeapps_default("[Added Associations]\napplication/x-pelto=a.desktop;\n", kNativeMimeType));
}

}  // namespace
}  // namespace brendosta::app
