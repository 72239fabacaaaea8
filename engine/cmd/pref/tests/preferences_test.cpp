/*
 * Runs the preference commands by name on a session built with its defaults, and checks both the
 * answers and the stored fields. The cases cover missing, oddly typed and out-of-range parameters,
 * the wording of refusals, and that a refused call leaves the earlier value in place. Calls in a
 * test often share one session, so an expectation can depend on what the calls before it stored,
 * and their order matters.
 */
#include <fmt/format.h>

#include <gtest/gtest.h>

#include "base/unicode.h"

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

TEST(PrefSwitches, FlipOrSetWithoutADocument) {
    Session s;
    // Two calls without `on` flip the field there and back; that the first answers true also fixes
    // the default as off.
    EXPECT_EQ(run(s, "pref.keepTool"), (Json{{"on", true}}));
    EXPECT_EQ(run(s, "pref.keepTool"), (Json{{"on", false}}));
    // The parameter need not be a JSON boolean: the text "off" reads as false, and the number 1
    // below as true.
    EXPECT_EQ(run(s, "pref.highlightHover", Json{{"on", "off"}}), (Json{{"on", false}}));
    EXPECT_FALSE(s.prefs.highlight_on_hover);
    EXPECT_EQ(run(s, "pref.autoSave", Json{{"on", 1}}), (Json{{"on", true}}));
    EXPECT_EQ(run(s, "pref.autoSave", Json{{"on", Json::array()}}), (Json{{"on", false}}));
    EXPECT_EQ(run(s, "pref.renameDuplicates"), (Json{{"on", true}}));
    EXPECT_TRUE(s.prefs.rename_duplicates);
}

TEST(PrefUiScale, ReadsAutoPercentAndClamps) {
    struct Case {
        Json scale;
        double expected;
    };
    // "125%" ends at the upper limit of 3 instead of becoming 1.25, and `true` counts as the
    // number 1.
    const Case cases[] = {{"AUTO", 1}, {" auto ", 1}, {1.25, 1.25}, {5, 3},
                          {0.5, 0.75}, {"125%", 3},   {true, 1}};
    for (const Case& c : cases) {
        Session s;
        // Starts from 2, which no case expects, so a call that stored nothing would show up.
        s.prefs.ui_scale = 2;
        EXPECT_EQ(run(s, "pref.uiScale", Json{{"scale", c.scale}}), (Json{{"scale", c.expected}})) << c.scale;
    }
    Session s;
    s.prefs.ui_scale = 2;
    EXPECT_EQ(run(s, "pref.uiScale"), (Json{{"scale", 2.0}}));
    // A JSON null counts as a missing parameter, so the call only reads the scale.
    EXPECT_EQ(run(s, "pref.uiScale", Json{{"scale", nullptr}}), (Json{{"scale", 2.0}}));
    expect_error(s, "pref.uiScale", Json{{"scale", "big"}},
                 "invalid parameters for `pref.uiScale`: `scale` must be a number");
    EXPECT_EQ(s.prefs.ui_scale, 2);
}

TEST(PrefNudge, ClampsGivenAndStoredValues) {
    Session s;
    // Only `small` is given, so the 10 in the answer is the default of `big`.
    EXPECT_EQ(run(s, "pref.nudge", Json{{"small", 0}}), (Json{{"small", 0.1}, {"big", 10.0}}));
    EXPECT_EQ(run(s, "pref.nudge", Json{{"small", 0.05}, {"big", 2000}}),
              (Json{{"small", 0.1}, {"big", 1000.0}}));
    // "x" is no number, so `small` keeps its stored 0.1, while 0.5 is raised to the lower limit of
    // `big`.
    EXPECT_EQ(run(s, "pref.nudge", Json{{"big", 0.5}, {"small", "x"}}), (Json{{"small", 0.1}, {"big", 1.0}}));
    EXPECT_EQ(run(s, "pref.nudge", Json{{"small", 2.5}, {"big", 25}}), (Json{{"small", 2.5}, {"big", 25.0}}));
    // Written past the command, to show that a stored value out of range is brought back by a call
    // that only reads.
    s.prefs.nudge_small = 5000;
    EXPECT_EQ(run(s, "pref.nudge"), (Json{{"small", 100.0}, {"big", 25.0}}));
}

TEST(PrefUserName, TrimsCutsAndFallsBack) {
    Session s;
    EXPECT_EQ(run(s, "pref.userName", Json{{"name", "   "}}), (Json{{"name", "You"}}));
    // The line break inside the name is dropped, not turned into a space.
    EXPECT_EQ(run(s, "pref.userName", Json{{"name", " Ann\nLee "}}), (Json{{"name", "AnnLee"}}));
    EXPECT_EQ(run(s, "pref.userName", Json{{"name", std::string(100, 'x')}}),
              (Json{{"name", std::string(64, 'x')}}));
    // A number is taken as its text, while an array is refused. The check at the end shows that
    // neither refusal touched this name.
    EXPECT_EQ(run(s, "pref.userName", Json{{"name", 42}}), (Json{{"name", "42"}}));
    expect_error(s, "pref.userName", Json::object(),
                 "invalid parameters for `pref.userName`: `name` must be a string");
    expect_error(s, "pref.userName", Json{{"name", Json::array()}},
                 "invalid parameters for `pref.userName`: `name` must be a string");
    EXPECT_EQ(s.prefs.user_name, "42");
}

TEST(PrefPublishServer, AcceptsOnlyPlainSocketAddresses) {
    Session s;
    const Json builtin = std::string(kBuiltInPublishServer);
    // A blank address is stored as empty, and `default` still names the built-in server.
    EXPECT_EQ(run(s, "pref.publishServer", Json{{"url", " "}}), (Json{{"url", ""}, {"default", builtin}}));
    EXPECT_EQ(run(s, "pref.publishServer", Json{{"url", "ws://a"}}),
              (Json{{"url", "ws://a"}, {"default", builtin}}));
    const std::string refused =
        "invalid parameters for `pref.publishServer`: the server's address is ws://host:port/ or "
        "wss://host/path/, "
        "without a key (it is saved with your preferences)";
    // Refused in turn for a query, another scheme, being too short, a space, a fragment, a scheme
    // in capitals and a no-break space.
    for (const char* url :
         {"wss://h/?key=1", "https://h/", "ws:/", "ws://a b", "wss://h/#x", "WS://h/", "ws://h/\xC2\xA0x"})
        expect_error(s, "pref.publishServer", Json{{"url", url}}, refused);
    // 5 characters of scheme and 496 more make 501, one past the limit.
    expect_error(s, "pref.publishServer", Json{{"url", "ws://" + std::string(496, 'a')}}, refused);
    EXPECT_EQ(s.prefs.publish_server, "ws://a");
    EXPECT_EQ(run(s, "pref.publishServer"), (Json{{"url", builtin}, {"default", builtin}}));
}

TEST(PrefLanguage, WellFormedCodesOnly) {
    Session s;
    for (const char* code : {"de", "en_US", "es-419", "zh-Hans", "system"})
        EXPECT_EQ(run(s, "pref.language", Json{{"language", code}}), (Json{{"language", code}}));
    EXPECT_EQ(run(s, "pref.language", Json{{"language", " pt-BR "}}), (Json{{"language", "pt-BR"}}));
    // "en-languages" fails because its second part has 9 characters, one more than a part may
    // have. The message quotes the code after trimming.
    for (const char* code : {"en-", "en-languages", "e n", "", "-en", "en--us"})
        expect_error(s, "pref.language", Json{{"language", code}},
                     fmt::format("invalid parameters for `pref.language`: `{}` is not a language code",
                                 base::trim_white_space(code)));
    // Four parts of seven letters with their hyphens make 32 characters. "abc" brings the code to
    // 35, the longest accepted, and "abcd" to 36.
    std::string parts;
    for (int i = 0; i < 4; ++i)
        parts += "abcdefg-";
    EXPECT_EQ(run(s, "pref.language", Json{{"language", parts + "abc"}}),
              (Json{{"language", parts + "abc"}}));
    expect_error(
        s, "pref.language", Json{{"language", parts + "abcd"}},
        fmt::format("invalid parameters for `pref.language`: `{}` is not a language code", parts + "abcd"));
    run(s, "pref.language", Json{{"language", " pt-BR "}});
    EXPECT_EQ(s.prefs.language, "pt-BR");
}

}  // namespace
}  // namespace brendosta::engine::testing
