#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "apps/brendosta-cli/tests/cli_fixture.h"
#include "platform/step_hook.h"

namespace brendosta::cli {
namespace {

using testing::read_text;
using testing::run;
using testing::ScratchDir;
using testing::write_text;
namespace fs = std::filesystem;

// Another program replaces the input of `run --in f --out f` at one moment: after the run read it (while
// the document is decoded and the steps run), or after the new file was staged, just before its rename.
// Either way the run refuses, writes nothing and leaves the other program's file.
TEST(CliRunRaces, AnInputReplacedDuringTheRunIsNeverWrittenOver) {
    struct Replace {
        const char* name;
        std::function<void(const std::string& f)> act;
    };
    const std::vector<Replace> replaces{
        {"mv",
         [](const std::string& f) {
             write_text(f + ".theirs", "their new file");
             fs::rename(f + ".theirs", f);
         }},
        {"cp -p",
         [](const std::string& f) {
             struct stat st {};
             ASSERT_EQ(::stat(f.c_str(), &st), 0);
             write_text(f, std::string(static_cast<std::size_t>(st.st_size), 'x'));
             const struct timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
         }},
    };
    for (const char* step : {"read", "staged"}) {
        for (const Replace& r : replaces) {
            SCOPED_TRACE(std::string(r.name) + " at " + step);
            ScratchDir dir;
            const std::string f = dir.file("f.pelto");
            write_text(f, *native_document_bytes(testing::small_document()));
            write_text(dir.file("s.json"), R"([{"command":"node.create","params":{"type":"rectangle"}}])");
            std::string theirs;
            bool done = false;
            platform::set_step_hook([&](std::string_view at) {
                if (done || at != step) return;
                done = true;
                r.act(f);
                theirs = read_text(f);
            });
            auto ran = run({"run", dir.file("s.json"), "--in", f, "--out", f});
            platform::set_step_hook(nullptr);
            ASSERT_TRUE(done);
            EXPECT_EQ(ran.code, 1u) << ran.err;
            EXPECT_NE(ran.err.find(f + " changed on disk since it was opened\n"), std::string::npos)
                << ran.err;
            EXPECT_EQ(ran.err.find("wrote"), std::string::npos) << ran.err;
            EXPECT_EQ(read_text(f), theirs);
            for (const auto& e : fs::directory_iterator(dir.path()))
                EXPECT_TRUE(e.path().filename() == "f.pelto" || e.path().filename() == "s.json") << e.path();
        }
    }
}

}  // namespace
}  // namespace brendosta::cli
