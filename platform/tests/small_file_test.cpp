#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "platform/small_file.h"

namespace brendosta::platform {
namespace {

void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Notes and desktop entries are read whole or not at all; what is not a plain small file is never read,
// and a FIFO in its place is not waited on.
TEST(SmallFile, ReadsOnlyAWholeRegularFileWithinItsLimit) {
    base::testing::TempFolder dir;
    write_text(dir / "four", "abcd");
    write_text(dir / "five", "abcde");
    write_text(dir / "empty", "");
    std::filesystem::create_symlink(dir / "four", dir / "link");
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"four", "abcd"},         {"empty", ""},          {"five", std::nullopt},    {"link", std::nullopt},
        {"folder", std::nullopt}, {"fifo", std::nullopt}, {"missing", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_small_file((dir / c.name).string(), 4), c.text) << c.name;
}

}  // namespace
}  // namespace brendosta::platform
