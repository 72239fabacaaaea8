/*
 * Checks the builders that turn paths, pairs of names and property objects into list data. The
 * recent-files test needs real files, so it makes a temporary directory, installs an access guard
 * that covers half of it, collects the rows, and takes both down before it asserts. The other
 * tests use plain values and touch no shared state.
 */
#include "engine/reports/list_builders.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/file_access.h"

namespace brendosta::engine {
namespace {

namespace fs = std::filesystem;
using json::Json;

TEST(ListBuilders, RecentFilesLeaveOutWhatTheGuardRefuses) {
    // canonical resolves links in the temporary directory, so the guard's folder and the tested
    // paths share one spelling. The process id keeps test processes that run at the same time out
    // of each other's files.
    const fs::path top =
        fs::canonical(fs::temp_directory_path()) / ("pelto-recents-" + std::to_string(::getpid()));
    fs::create_directories(top / "in");
    fs::create_directories(top / "out");
    std::ofstream(top / "in" / "a.pelto") << "x";
    std::ofstream(top / "out" / "b.pelto") << "x";
    // The guard lists the "in" folder alone, so out/b.pelto is refused although the file exists.
    install_access_guard(std::make_shared<const AccessGuard>(AccessGuard{{(top / "in").string()}, {}}));
    const std::vector<std::string> paths = {(top / "in" / "a.pelto").string(),
                                            (top / "out" / "b.pelto").string(),
                                            (top / "in" / "gone.pelto").string()};
    std::vector<Json> rows = recent_file_entries(paths);
    // The guard and the files go before the first assertion, because a failing ASSERT_EQ returns
    // from the test at once and would leave both behind for later tests.
    install_access_guard(nullptr);
    fs::remove_all(top);
    // Three paths give two rows: the refused path vanishes entirely, while a permitted path with
    // no file behind it stays, marked as not existing. The input order is kept.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Json{{"exists", true}, {"name", "a.pelto"}, {"path", paths[0]}}));
    EXPECT_EQ(rows[1], (Json{{"exists", false}, {"name", "gone.pelto"}, {"path", paths[2]}}));
}

TEST(ListBuilders, FileNamesAndRecordTexts) {
    EXPECT_EQ(file_name_text("/plugins/grid.wasm"), "grid.wasm");
    EXPECT_EQ(file_name_text("/plugins/"), "");
    EXPECT_EQ(file_name_text("/a/.."), "");
    // The byte FF can't occur in UTF-8, so it is replaced by U+FFFD, whose bytes are EF BF BD, and
    // the name can go into JSON.
    EXPECT_EQ(file_name_text("/a/b\xFF"), "b\xEF\xBF\xBD");
    const std::vector<std::pair<std::string, std::optional<std::string>>> records = {{"a", "b"},
                                                                                     {"c", std::nullopt}};
    EXPECT_EQ(record_texts(records), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ListBuilders, PropertyKeysToSnakeCase) {
    // Objects under "type" and "kind" keep their inner keys, so innerKey and lineArrow come out
    // unchanged. Under other keys the renaming goes down through arrays and nested objects, as
    // itemSpacing and deepKey show.
    const Json in = {{"cornerRadius", 4},
                     {"fills", Json::array({Json{{"blendMode", "normal"}, {"type", "solid"}}})},
                     {"type", Json{{"innerKey", 1}}},
                     {"kind", Json{{"lineArrow", true}}},
                     {"layout", Json{{"itemSpacing", Json{{"deepKey", 2}}}}}};
    const Json out = property_keys_to_snake(in);
    EXPECT_EQ(out, (Json{{"corner_radius", 4},
                         {"fills", Json::array({Json{{"blend_mode", "normal"}, {"type", "solid"}}})},
                         {"type", Json{{"innerKey", 1}}},
                         {"kind", Json{{"lineArrow", true}}},
                         {"layout", Json{{"item_spacing", Json{{"deep_key", 2}}}}}}));
    EmptyImageSource none;
    EXPECT_EQ(none.fetch("abc"), std::nullopt);
}

}  // namespace
}  // namespace brendosta::engine
