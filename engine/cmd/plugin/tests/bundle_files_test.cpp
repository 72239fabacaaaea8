// Plug-in folders packed into bundles, and bundles unpacked into the plug-ins folder.

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "engine/cmd/plugin/bundle_files.h"
#include "engine/cmd/plugin/tests/plugin_fixture.h"
#include "json/print.h"
#include "plugin/validation.h"

namespace brendosta::engine {
namespace {

namespace fs = std::filesystem;
using json::Json;
using namespace testing;

// A temporary folder for one test, deleted with everything in it when the test ends, including
// when a failed ASSERT returns early. The process id and a counter keep its name apart from other
// test processes and from other instances in this one.
struct Scratch {
    fs::path root;
    Scratch() {
        static int n = 0;
        root = fs::temp_directory_path() /
               ("pelto-bundle-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::create_directories(root);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root, ec);
        // The rename hook is global to the process, so a fake failure left set would reach the
        // tests that run after this one.
        set_install_rename_seam(nullptr);
    }
    void write(const fs::path& rel, const std::string& bytes) const {
        fs::create_directories((root / rel).parent_path());
        // The unnamed stream closes at the end of the statement, so the bytes are on disk before
        // the code under test reads them. Binary mode keeps module bytes unaltered.
        std::ofstream(root / rel, std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string, so a comparison with expected content fails instead
    // of throwing.
    std::string read(const fs::path& rel) const {
        std::ifstream in(root / rel, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// The module path deliberately differs from `module.wasm`, so that the install test can see the
// manifest being rewritten.
std::string manifest_text(std::string_view version = "1.0.0") {
    return json::json_to_compact_text(
        Json{{"id", "t.pack"}, {"main", "code/m.wasm"}, {"name", "Pack"}, {"version", std::string(version)}});
}

TEST(PackPluginFolder, ManifestModuleAndAssets) {
    Scratch dir;
    dir.write("p/brendosta-plugin.json", manifest_text());
    dir.write("p/code/m.wasm", wasm_fixture("echo"));
    auto bare = pack_plugin_folder((dir.root / "p").string());
    ASSERT_TRUE(bare) << bare.error().text();
    EXPECT_EQ(bare->manifest, manifest_text());
    EXPECT_EQ(bare->module, wasm_fixture("echo"));
    EXPECT_TRUE(bare->assets.empty());

    // Written in reverse order to show that the assets come back sorted by name, and that a
    // subfolder is passed over without an error.
    dir.write("p/assets/b.txt", "bee");
    dir.write("p/assets/a.png", "ay");
    dir.write("p/assets/sub/c.txt", "skipped");
    // The path may name the manifest itself instead of its folder, and spaces around it are
    // ignored.
    auto with = pack_plugin_folder(" " + (dir.root / "p" / "brendosta-plugin.json").string() + " ");
    ASSERT_TRUE(with) << with.error().text();
    ASSERT_EQ(with->assets.size(), 2u);
    EXPECT_EQ(with->assets[0], (plugin::BundleAsset{"a.png", "ay"}));
    EXPECT_EQ(with->assets[1], (plugin::BundleAsset{"b.txt", "bee"}));
    EXPECT_TRUE(plugin::check_plugin_bundle(*with));

    dir.write("p/assets/a b.txt", "");
    auto bad = pack_plugin_folder((dir.root / "p").string());
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().text(),
              "invalid parameters for `plugin.directory.publish`: asset `a b.txt` must be a plain file name: "
              "1\u201364 letters, digits, `.`, `-` or `_`");
    // With the three files already there this makes 36. The badly named one is still among them,
    // so the count is checked before the names.
    for (int i = 0; i < 33; ++i)
        dir.write("p/assets/f" + std::to_string(i), "");
    auto many = pack_plugin_folder((dir.root / "p").string());
    ASSERT_FALSE(many);
    EXPECT_EQ(
        many.error().text(),
        "invalid parameters for `plugin.directory.publish`: a plugin's assets folder holds at most 32 files");
}

TEST(InstallBundleFiles, WritesReplacesAndSurvivesAFailedRename) {
    Scratch dir;
    Session s;
    // Only the first version carries an asset, so the assets folder later tells which version is
    // installed.
    const plugin::PluginBundle v1{manifest_text("1.0.0"), wasm_fixture("echo"), {{"logo.png", "one"}}};
    plugin::PluginBundle v2{manifest_text("2.0.0"), wasm_fixture("echo"), {}};

    auto m1 = plugin::validate_manifest(v1.manifest);
    ASSERT_TRUE(m1);
    auto none = install_bundle_files(s, *m1, v1);
    ASSERT_TRUE(none);
    // Two levels of result: the outer one tells failure from success, the inner one is empty when
    // there was nowhere to install.
    EXPECT_FALSE(*none);  // no plug-ins folder: nothing written

    s.plugins_folder = (dir.root / "Plugins").string();
    // The folder name is the first 32 hex digits of the id's hash. The version plays no part, so
    // both versions land in the same folder.
    const std::string folder = plugin::sha256_lower_hex("t.pack").substr(0, 32);
    // A leftover of an interrupted install is cleared.
    dir.write("Plugins/" + folder + ".partial/junk", "x");
    auto path = install_bundle_files(s, *m1, v1);
    ASSERT_TRUE(path) << path.error();
    ASSERT_TRUE(*path);
    EXPECT_EQ(**path, (dir.root / "Plugins" / folder / "brendosta-plugin.json").string());
    // Installing also changes the caller's manifest: its main now names the module where it was
    // written, not `code/m.wasm` as in the bundle.
    EXPECT_EQ(m1->main, "module.wasm");
    EXPECT_EQ(dir.read("Plugins/" + folder + "/assets/logo.png"), "one");
    auto written = plugin::validate_manifest(dir.read("Plugins/" + folder + "/brendosta-plugin.json"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->main, "module.wasm");
    EXPECT_EQ(written->version, "1.0.0");
    EXPECT_FALSE(fs::exists(dir.root / "Plugins" / (folder + ".partial")));

    // The last rename fails: the old version stays installed, nothing is left beside it.
    auto m2 = plugin::validate_manifest(v2.manifest);
    // A returned text makes that rename fail with it, and nullopt lets it go ahead. Only moving
    // the finished `.partial` folder into place fails, so renames that set the old version aside
    // or bring it back still work.
    set_install_rename_seam([](const std::string& from, const std::string&) -> std::optional<std::string> {
        if (from.ends_with(".partial")) return "Device or resource busy";
        return std::nullopt;
    });
    auto failed = install_bundle_files(s, *m2, v2);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "couldn't write it to " + *s.plugins_folder + ": Device or resource busy");
    EXPECT_EQ(dir.read("Plugins/" + folder + "/assets/logo.png"), "one");
    EXPECT_FALSE(fs::exists(dir.root / "Plugins" / (folder + ".old")));
    EXPECT_FALSE(fs::exists(dir.root / "Plugins" / (folder + ".partial")));

    // Then it goes through and replaces the folder as a whole.
    set_install_rename_seam(nullptr);
    ASSERT_TRUE(install_bundle_files(s, *m2, v2));
    // The new version has no assets, so the old logo would still be here if the files had been
    // written over the old folder instead of replacing it.
    EXPECT_FALSE(fs::exists(dir.root / "Plugins" / folder / "assets"));
    EXPECT_EQ(plugin::validate_manifest(dir.read("Plugins/" + folder + "/brendosta-plugin.json"))->version,
              "2.0.0");

    // Removing it deletes the folder; an entry whose folder lies elsewhere deletes nothing.
    dir.write("elsewhere/brendosta-plugin.json", "{}");
    remove_directory_install(
        s, plugin::InstalledPlugin{*m2, (dir.root / "elsewhere/brendosta-plugin.json").string(), "ws://h/"});
    EXPECT_TRUE(fs::exists(dir.root / "elsewhere"));
    // The path is right but the entry carries no address, so the folder stays; the next call
    // differs only in the address and deletes it.
    remove_directory_install(s, plugin::InstalledPlugin{*m2, **path, std::nullopt});
    EXPECT_TRUE(fs::exists(dir.root / "Plugins" / folder));
    remove_directory_install(s, plugin::InstalledPlugin{*m2, **path, "ws://h/"});
    EXPECT_FALSE(fs::exists(dir.root / "Plugins" / folder));
}

}  // namespace
}  // namespace brendosta::engine
