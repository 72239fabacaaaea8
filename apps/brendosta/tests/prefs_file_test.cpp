/*
 * Checks the preferences record on its way to JSON and back. prefs_from_json is strict about many
 * fields, where one wrong type rejects the whole record, while the interface scale and the online
 * files have lenient readers that fall back or skip. The tests parse literal JSON, then compare
 * records with same_prefs or search the compact text, which relies on keys being written in byte
 * order.
 */
#include "apps/brendosta/prefs_file.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "apps/brendosta/services.h"
#include "json/print.h"
#include "json/text_reader.h"

namespace brendosta::app {
namespace {

// Uses EXPECT because ASSERT cannot return from a function with a result. Bad text fails the test,
// which then goes on with a default value.
json::Json parse(std::string_view text) {
    auto v = json::json_value_from_text(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : json::Json();
}

// Doubled braces are fmt's escape for single ones. The server and file go in unescaped, so callers
// must pass text that needs no JSON escaping.
std::string online_file_text(std::string_view file, std::string_view server = "wss://relay.example/") {
    return fmt::format(
        R"({{"server":"{}","file":"{}","name":"F","owner":"tok","edit":"wss://relay.example/e",)"
        R"("view":"","created":1,"opened":2,"shared":null}})",
        server, file);
}

TEST(PrefsFile, DefaultsWriteTwentyThreeKeysInByteOrderAndReadBack) {
    // These are the keys the defaults write, not all that exist: online_files and plugin_settings,
    // for instance, appear only when they hold something.
    const json::Json written = prefs_to_json(default_prefs());
    std::vector<std::string> keys;
    for (const auto& [k, v] : written.items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"auto_save",
                                              "getting_started_dismissed",
                                              "highlight_on_hover",
                                              "home_order",
                                              "home_sort",
                                              "invite_links",
                                              "keep_tool",
                                              "language",
                                              "nudge_big",
                                              "nudge_small",
                                              "number_keys_opacity",
                                              "pages_height",
                                              "panel_widths",
                                              "plugins",
                                              "publish_server",
                                              "recent_files",
                                              "reduce_motion",
                                              "rename_duplicates",
                                              "show_dimensions",
                                              "start_on_home",
                                              "theme",
                                              "ui_scale",
                                              "user_name"}));
    const std::string text = json::json_to_compact_text(written);
    // An unset choice is written as null, and whole numbers in floating-point fields keep their
    // ".0".
    EXPECT_NE(text.find(R"("invite_links":null)"), std::string::npos);
    EXPECT_NE(text.find(R"("panel_widths":[240.0,240.0])"), std::string::npos);
    EXPECT_NE(text.find(R"("nudge_small":1.0)"), std::string::npos);
    auto back = prefs_from_json(parse(text));
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(same_prefs(*back, default_prefs()));
    // An empty object reads as the defaults, so a missing key is never an error.
    EXPECT_TRUE(same_prefs(*prefs_from_json(json::Json::object()), default_prefs()));
}

TEST(PrefsFile, FieldRulesKeepOrFailTheWholeRecord) {
    struct Case {
        const char* prefs;
        bool reads;
    };
    // Null is refused for a plain field such as theme but accepted for an optional one such as
    // pages_height. The wrong type for online_files and an unknown key do not fail the record.
    const Case cases[] = {
        {R"({"theme":null})", false},
        {R"({"panel_widths":[300]})", false},
        {R"({"panel_widths":[300,280,10]})", false},
        {R"({"panel_widths":[300,"a"]})", false},
        {R"({"nudge_small":null})", false},
        {R"({"keep_tool":1})", false},
        {R"({"recent_files":["a",3]})", false},
        {R"({"plugins":[{"path":"x"}]})", false},  // no manifest
        {R"({"plugins":[{"manifest":[]}]})", false},
        {R"({"plugin_settings":{"p":3}})", false},
        {R"({"home_views":{"recents":1}})", false},
        {R"({"view":{"view.rulers":"on"}})", false},
        {R"({"invite_links":"yes"})", false},
        {R"({"pages_height":"tall"})", false},
        {R"({"ui_scale":"auto","online_files":{},"unknown":[1,{"x":2}]})", true},
        {R"({"plugin_directory":null,"invite_links":false,"pages_height":null})", true},
    };
    // The helper reports bad syntax itself, so a refusal here comes from a field's rule.
    for (const Case& c : cases)
        EXPECT_EQ(prefs_from_json(parse(c.prefs)).has_value(), c.reads) << c.prefs;
    EXPECT_FALSE(prefs_from_json(parse("[1]")).has_value());
}

TEST(PrefsFile, NumbersAndLenientFieldsReadAsStored) {
    // The integer 2 is accepted for a floating-point field, and a scale of 5 is brought down to 3.
    auto p = prefs_from_json(parse(R"({"nudge_small":2,"pages_height":123.4,"ui_scale":5,"theme":"dark",)"
                                   R"("plugin_directory":null,"view":{},"user_name":"Ann"})"));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->nudge_small, 2.0);
    EXPECT_EQ(p->ui_scale, 3.0);
    EXPECT_EQ(p->theme, "dark");
    EXPECT_EQ(p->user_name, "Ann");
    ASSERT_TRUE(p->pages_height.has_value());
    // The height is held as a float. The nearest float to 123.4 is slightly larger, which shows as
    // 123.4000015258789 once it is written as a double.
    EXPECT_EQ(*p->pages_height, 123.4F);
    const std::string text = json::json_to_compact_text(prefs_to_json(*p));
    EXPECT_NE(text.find(R"("pages_height":123.4000015258789)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("nudge_small":2.0)"), std::string::npos);
    // Absent and empty optional collections are left out.
    EXPECT_EQ(text.find("plugin_directory"), std::string::npos);
    // The input had an empty view object, and it is not written back.
    EXPECT_EQ(text.find(R"("view")"), std::string::npos);

    // Numbers are held between 0.75 and 3, so 0.5 becomes 0.75. Text, null and arrays give 1.0.
    const std::pair<const char*, double> scales[] = {{"5", 3.0},    {"0.5", 0.75}, {"\"auto\"", 1.0},
                                                     {"null", 1.0}, {"1.5", 1.5},  {"[2]", 1.0}};
    for (const auto& [value, want] : scales)
        EXPECT_EQ(read_ui_scale(parse(value)), want) << value;
}

TEST(PrefsFile, OnlineFilesSkipBadEntriesKeepTheFirstOfARepeatAndStopAtTheCaps) {
    // The second entry is the same file on the same server: host names ignore case, 443 is the
    // default port for wss, and an empty path equals "/". The first spelling is the one kept. The
    // entry with a negative time and the bare string are skipped without losing "b" between them.
    std::string list = "[" + online_file_text("a") + "," + online_file_text("a", "wss://RELAY.example:443") +
                       "," + R"({"server":"wss://relay.example/","file":"neg","created":-5},)" +
                       online_file_text("b") + "," + R"("not an object"])";
    auto files = read_online_files(parse(list));
    ASSERT_EQ(files.size(), 2U);
    EXPECT_EQ(files[0].file, "a");
    EXPECT_EQ(files[0].server, "wss://relay.example/");
    EXPECT_EQ(files[1].file, "b");

    // All 900 entries are good, so this tests the cap on kept files: f0 to f199 stay, 200 in all,
    // and the rest are dropped.
    std::string many = "[";
    for (int i = 0; i < 900; ++i)
        many += (i ? "," : "") + online_file_text("f" + std::to_string(i));
    many += "]";
    files = read_online_files(parse(many));
    ASSERT_EQ(files.size(), kMaxStoredOnlineFiles);
    EXPECT_EQ(files.back().file, "f199");

    // Past the 800th element nothing is looked at, even when every earlier one is bad.
    std::string late = "[";
    // The 800 bad elements take indices 0 to 799, which puts the good entry at index 800, the
    // first one not looked at. This limit counts elements read, the one above counts files kept.
    for (int i = 0; i < 800; ++i)
        late += std::string(i ? "," : "") + "1";
    late += "," + online_file_text("late") + "]";
    EXPECT_TRUE(read_online_files(parse(late)).empty());
    // A value that is not an array gives an empty list, not a failure.
    EXPECT_TRUE(read_online_files(parse("{}")).empty());
}

TEST(PrefsFile, NestedRecordsRoundTripWithUnknownKeysDropped) {
    // Unknown keys sit at several depths: "extra" in the file, "y" in shared, "x" in the edit link
    // and "other" in the plugin. The shared record has no view link and the plugin's source is
    // null, to show how each missing value is written.
    const std::string text =
        R"({"online_files":[{"server":"wss://relay.example/","file":"z","name":"Z","owner":"secret",)"
        R"("edit":"wss://relay.example/e","view":"","created":5,"opened":6,"extra":1,)"
        R"("shared":{"edit":{"id":"l1","link":"wss://relay.example/j","code":null,"x":2},"y":3}}],)"
        R"("plugins":[{"manifest":{"name":"P","id":"p"},"source":null,"other":true}],)"
        R"("plugin_settings":{"p":{"k":[1,2.5]}},"home_views":{"recents":"list"}})";
    auto p = prefs_from_json(parse(text));
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(p->online_files.size(), 1U);
    ASSERT_TRUE(p->online_files[0].shared.has_value());
    EXPECT_EQ(p->online_files[0].shared->edit.id, "l1");
    EXPECT_FALSE(p->online_files[0].shared->view.has_value());
    EXPECT_FALSE(p->plugins.at(0).source.has_value());
    const std::string out = json::json_to_compact_text(prefs_to_json(*p));
    // Keys come out sorted, not in the input's order. Inside shared, the null code stays and the
    // absent view is written as null.
    EXPECT_NE(
        out.find(R"("online_files":[{"created":5,"edit":"wss://relay.example/e","file":"z","name":"Z",)"
                 R"("opened":6,"owner":"secret","server":"wss://relay.example/",)"
                 R"("shared":{"edit":{"code":null,"id":"l1","link":"wss://relay.example/j"},"view":null},)"
                 R"("view":""}])"),
        std::string::npos)
        << out;
    // Unlike those, a plugin's null source is left out entirely, and the manifest's own keys are
    // sorted too.
    EXPECT_NE(out.find(R"("plugins":[{"manifest":{"id":"p","name":"P"}}])"), std::string::npos) << out;
    // Settings belong to the plugin and are kept as they were, with the integer 1 still written
    // without a decimal point.
    EXPECT_NE(out.find(R"("plugin_settings":{"p":{"k":[1,2.5]}})"), std::string::npos);
    EXPECT_EQ(out.find("extra"), std::string::npos);
    EXPECT_EQ(out.find("other"), std::string::npos);
    // Reading the output again must give an equal record, so whatever the first read kept also
    // survives writing.
    auto again = prefs_from_json(parse(out));
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(same_prefs(*again, *p));
}

}  // namespace
}  // namespace brendosta::app
