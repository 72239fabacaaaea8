// Short runs of the program with installed fonts on: the font-indexing thread started at the beginning
// must be done with the process's font store before the exit destroys it. Under the sanitizers an
// unfinished thread shows as a crash or a leak report on exit.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "apps/brendosta-cli/tests/cli_fixture.h"
#include "format/native_archive.h"

namespace brendosta::cli {
namespace {

using testing::ScratchDir;

TEST(CliShortRuns, ExitWhileFontsAreStillBeingIndexed) {
    ScratchDir dir;
    auto bytes = format::write_native_document(testing::small_document(), std::nullopt, {}, {});
    ASSERT_TRUE(bytes);
    testing::write_text(dir.file("plain.pelto"), *bytes);
    const std::string runs[] = {
        "info " + dir.file("plain.pelto"),
        "render " + dir.file("plain.pelto") + " -o " + dir.file("out.png"),
    };
    for (const std::string& args : runs) {
        for (int i = 0; i < 8; ++i) {
            const std::string command =
                std::string(PELTO_CLI) + " " + args + " > " + dir.file("out") + " 2> " + dir.file("err");
            const int status = std::system(command.c_str());
            ASSERT_TRUE(WIFEXITED(status)) << args;
            ASSERT_EQ(WEXITSTATUS(status), 0) << args << "\n" << testing::read_text(dir.file("err"));
            EXPECT_EQ(testing::read_text(dir.file("err")), "") << args;
        }
    }
}

}  // namespace
}  // namespace brendosta::cli
