// Paths a user or a plug-in names that are no plain file: a FIFO or a device is refused at once instead
// of waiting for a writer, and a plug-in's files cannot lead out of its folder.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include <gtest/gtest.h>

#include "base/base64.h"
#include "engine/cmd/plugin/tests/plugin_fixture.h"
#include "engine/dispatcher.h"
#include "engine/tests/engine_fixture.h"
#include "json/print.h"

namespace brendosta::engine {
namespace {

using json::Json;
using namespace testing;
namespace fs = std::filesystem;

class Folder {
  public:
    Folder() {
        path_ = fs::temp_directory_path() /
                ("pelto-special-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::create_directories(path_);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string at(const std::string& name) const { return (path_ / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const {
        fs::create_directories(fs::path(at(name)).parent_path());
        std::ofstream(at(name), std::ios::binary) << bytes;
        return at(name);
    }
    std::string fifo(const std::string& name) const {
        fs::create_directories(fs::path(at(name)).parent_path());
        EXPECT_EQ(::mkfifo(at(name).c_str(), 0600), 0);
        return at(name);
    }
    std::string path() const { return path_.string(); }

  private:
    static inline int counter_ = 0;
    fs::path path_;
};

Session real_session() {
    Session s = session_with_document(doc_with_rects(1));
    s.registry = nullptr;
    return s;
}

// Runs the command on its own thread; a reader stuck on the FIFO is freed by a writer that comes and
// goes, and the test fails.
CommandResult run_against_fifo(Session& s, const std::string& id, const Json& params,
                               const std::string& fifo) {
    auto done = std::async(std::launch::async, [&] { return execute_command(s, id, params); });
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << id << " waited on the FIFO";
        const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (w >= 0) ::close(w);
    }
    return done.get();
}

TEST(SpecialFiles, EveryReaderRefusesAFifo) {
    Folder dir;
    const std::string pipe = dir.fifo("pipe");
    const std::string plugin_pipe = dir.fifo("p/brendosta-plugin.json");
    struct Case {
        std::string id;
        Json params;
    };
    const Case cases[] = {
        {"plugin.import", Json{{"path", dir.at("p")}}}, {"image.place", Json{{"path", pipe}}},
        {"text.loadFont", Json{{"path", pipe}}},        {"library.add", Json{{"path", pipe}}},
        {"file.import", Json{{"path", pipe}}},          {"file.open", Json{{"path", pipe}}},
        {"codeConnect.import", Json{{"path", pipe}}},   {"variable.import", Json{{"variables", pipe}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Session s = real_session();
        const std::string& fifo = c.id == "plugin.import" ? plugin_pipe : pipe;
        auto r = run_against_fifo(s, c.id, c.params, fifo);
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().text().find(" is not a regular file"), std::string::npos) << r.error().text();
    }
}

std::string module_bytes() {
    return wasm_fixture("script");
}

std::string manifest_text(const std::string& main) {
    Json m = script_manifest("t.links");
    m["main"] = main;
    return json::json_to_compact_text(m);
}

TEST(SpecialFiles, APluginsFilesStayInsideItsFolder) {
    Folder dir;
    const std::string outside_module = dir.write("outside.wasm", module_bytes());
    const std::string outside_manifest =
        dir.write("elsewhere/brendosta-plugin.json", manifest_text("m.wasm"));
    dir.write("elsewhere/m.wasm", module_bytes());

    // `main` a link to a module outside the folder, or a path out of it.
    dir.write("a/brendosta-plugin.json", manifest_text("m.wasm"));
    fs::create_symlink(outside_module, dir.at("a/m.wasm"));
    dir.write("b/brendosta-plugin.json", manifest_text("../outside.wasm"));
    // The manifest itself a link out of the folder.
    fs::create_directories(dir.at("c"));
    fs::create_symlink(outside_manifest, dir.at("c/brendosta-plugin.json"));
    // Inside the folder, a link is fine.
    dir.write("d/brendosta-plugin.json", manifest_text("m.wasm"));
    dir.write("d/real.wasm", module_bytes());
    fs::create_symlink(dir.at("d/real.wasm"), dir.at("d/m.wasm"));

    struct Case {
        std::string folder;
        std::string refusal;  // a part of it; empty: imported
    };
    const std::string outside = "it leads outside the plugin's folder";
    const Case cases[] = {
        {"a", outside},
        {"b", "`main` must be a relative path to a .wasm file inside the plugin's folder"},
        {"c", outside},
        {"d", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        Session s = real_session();
        auto r = execute_command(s, "plugin.import", Json{{"path", dir.at(c.folder)}});
        if (c.refusal.empty()) {
            EXPECT_TRUE(r) << r.error().text();
            continue;
        }
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().text().find(c.refusal), std::string::npos) << r.error().text();
    }
}

}  // namespace
}  // namespace brendosta::engine
