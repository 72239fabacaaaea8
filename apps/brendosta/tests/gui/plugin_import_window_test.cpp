// Plugins ▸ Import plugin from manifest… in the real window, with the editor's own file dialog: the
// plug-in's folder is taken as well as its manifest, as the guide says.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "apps/brendosta/tests/gui/editor_process.h"

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;

TEST(PluginImportWindow, TheImportDialogTakesAPluginsFolder) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    if (fs::exists("/usr/bin/zenity")) GTEST_SKIP() << "zenity is installed: it would answer";
    const fs::path home = fs::temp_directory_path() / ("pelto-import-home-" + std::to_string(::getpid()));
    fs::remove_all(home);
    const fs::path plugin = home / "echo";
    fs::create_directories(plugin);
    fs::copy_file(std::string(PELTO_WASM_FIXTURES) + "/echo.wasm", plugin / "echo.wasm");
    std::ofstream(plugin / "brendosta-plugin.json")
        << R"({"id": "t.echo", "name": "Echo", "main": "echo.wasm", "commands": [{"id": "go", "label": "Go"}]})";
    auto started = start_controlled_editor("", {{"HOME", home.string()}});
    ASSERT_TRUE(started);
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());

    c.call("ui.menu.invoke", json::Json{{"id", "plugin.import"}});
    json::Json d;
    ASSERT_TRUE(wait_until("the manifest chooser", [&] {
        d = c.call("ui.inspect", json::Json::object())["result"]["fileDialog"];
        return !d.is_null();
    }));
    EXPECT_EQ(d["folder"], home.string());
    // The folder chosen in the list and opened: the plug-in is installed from it, not entered.
    json::Json queued =
        c.call("ui.input", json::Json{{"events", json::Json::array({json::Json{{"key", "Down"}},
                                                                    json::Json{{"key", "Enter"}}})}});
    ASSERT_EQ(queued["ok"], true) << queued.dump();
    json::Json plugins;
    EXPECT_TRUE(wait_until("the plug-in installed", [&] {
        plugins = c.call("engine.execute", json::Json{{"command", "plugin.list"}})["result"]["plugins"];
        return plugins.is_array() && plugins.size() == 1;
    })) << c.call("ui.inspect", json::Json::object())["result"].dump();
    ASSERT_EQ(plugins.size(), 1u);
    EXPECT_EQ(plugins[0]["id"], "t.echo");
    EXPECT_TRUE(c.call("ui.inspect", json::Json::object())["result"]["fileDialog"].is_null());

    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(60s), 0) << started.editor->stderr_text();
    fs::remove_all(home);
}

}  // namespace
}  // namespace brendosta::app
