#include <gtest/gtest.h>

#include "json/text_reader.h"
#include "mcp/prompts.h"
#include "mcp/tests/fake_backend.h"

namespace brendosta::mcp {
namespace {

// The parse result is dereferenced unchecked, so the text must be valid JSON.
Json args(std::string_view text) {
    return *json::json_value_from_text(text);
}

// A refusal is recorded as a non-fatal failure and gives an empty string, so the calling test runs
// on and its own text checks fail too.
std::string filled(std::string_view name, std::string_view arguments) {
    auto r = build_prompt(name, args(arguments));
    EXPECT_TRUE(r) << (r ? "" : r.error());
    return r ? (*r)["messages"][0]["content"]["text"].get<std::string>() : std::string();
}

TEST(McpPrompts, FillsArgumentsWithTheirDefaults) {
    const std::string t = filled("mobile_screen", R"({"screen":"login"})");
    EXPECT_TRUE(
        t.starts_with("Design a login screen for a mobile app in Pelto.\n\n1. run_command frame.create "
                      "{\"preset\": \"iPhone 16\", \"x\": 0, \"y\": 0, \"name\": \"login\"}"));
    EXPECT_NE(t.find("fill #3B5BDB, sizingH fill"), std::string::npos);
    const std::string verify =
        "\n\nVerify as you go: after each major step call inspect_document (or get_node on the frame) and "
        "check "
        "sizes, fills, layout and text; call screenshot at the end and look at it. Fix anything that is off "
        "before "
        "finishing, then report the ids of the frames you made.";
    // Measures the test's own literal, which is glued together from several pieces: a space lost
    // at a seam shows up here, not as a puzzling suffix mismatch.
    EXPECT_EQ(verify.size(), 261u);
    EXPECT_TRUE(t.ends_with("left-aligned." + verify));

    // The value goes in untrimmed, so its own spaces add to the template's and two stand on each
    // side of Tea.
    EXPECT_NE(filled("landing_page", R"({"product":" Tea ","width":1280})").find("for  Tea  in Pelto"),
              std::string::npos);
    // A JSON number is accepted for width and printed as plain digits, although a boolean accent
    // is refused as not being a string.
    EXPECT_NE(filled("landing_page", R"({"product":"Tea","width":1280})").find("\"width\": 1280,"),
              std::string::npos);
    // Null arguments count as none given; an empty array, by contrast, is refused.
    EXPECT_EQ(filled("design_system", "null"), filled("design_system", "{}"));
    EXPECT_NE(filled("design_system", "{}").find("\"Core/Primary\""), std::string::npos);
    // An earlier argument's value holding a later placeholder gets it filled too; {verify} stays.
    EXPECT_NE(filled("mobile_screen", R"({"screen":"{device} {verify}"})")
                  .find("Design a iPhone 16 {verify} screen"),
              std::string::npos);
}

TEST(McpPrompts, RefusesBadArguments) {
    // A required argument made only of spaces gets the same error as a missing one.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"product":"   "})", "prompt `landing_page` needs argument `product`"},
        {"{}", "prompt `landing_page` needs argument `product`"},
        {R"({"product":"x","accent":true})", "argument `accent` must be a string"},
        {"[]", "`arguments` must be an object of strings"},
    };
    for (const auto& [a, error] : cases) {
        auto r = build_prompt("landing_page", args(a));
        ASSERT_FALSE(r) << a;
        EXPECT_EQ(r.error(), error);
    }
    // Names are matched with case, so one capital letter is enough to miss.
    EXPECT_EQ(
        build_prompt("Mobile_screen", Json(nullptr)).error(),
        "unknown prompt `Mobile_screen` (have: mobile_screen, design_system, landing_page, prototype_flow)");
}

// A misspelled argument is told beside the prompt, which fills that argument with its default.
TEST(McpPrompts, AnArgumentThePromptDoesNotTakeIsAWarning) {
    auto r = build_prompt("mobile_screen", args(R"({"screen":"login","devise":"Pixel"})"));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["warnings"],
              Json::array({"mobile_screen has no argument `devise` (it takes screen, device, brand_color)"}));
    EXPECT_NE((*r)["messages"][0]["content"]["text"].get<std::string>().find("iPhone 16"), std::string::npos);
    EXPECT_FALSE(build_prompt("mobile_screen", args(R"({"screen":"login"})"))->contains("warnings"));
}

TEST(McpPrompts, AFilledPromptIsCappedAtOneMebibyte) {
    // Each `{device}` in the screen name is filled with a long device text: far past the cap.
    std::string screen;
    // 2000 placeholders of 8 characters are only 16,000 bytes, but 4096 bytes for each make
    // 8,192,000, well over 1,048,576. With the one-letter device below they shrink to 2000 bytes
    // and the same screen passes.
    for (int i = 0; i < 2000; ++i)
        screen += "{device}";
    Json a{{"screen", screen}, {"device", std::string(4096, 'd')}};
    auto r = build_prompt("mobile_screen", a);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "prompt `mobile_screen` is too long after filling its arguments");
    a["device"] = "d";
    EXPECT_TRUE(build_prompt("mobile_screen", a));
}

TEST(McpResources, ReadsThroughTheBackEnd) {
    testing::FakeBackend b;
    // Only node.get for id 12 succeeds and another id fails; a different method gets a one-entry
    // command list, which serves both command lookups below.
    b.answer = [](std::string_view m, const Json& p) -> Outcome<Json> {
        if (m == "node.get") {
            if (p["id"] == 12) return Json{{"id", 12}};
            return failure("no such node 13");
        }
        return Json::array({Json{{"id", "layout.add"}}});
    };
    EXPECT_EQ(std::get<ResourceText>(read_resource(b, "pelto://node/12")).text, "{\n  \"id\": 12\n}");
    EXPECT_EQ(b.calls.back().second, (Json{{"depth", 2}, {"id", 12}}));
    EXPECT_TRUE(std::holds_alternative<ResourceNotFound>(read_resource(b, "pelto://node/13")));
    // An id that is not a number must be refused before the back end is asked, so the call count
    // has to stay the same.
    const std::size_t calls = b.calls.size();
    EXPECT_TRUE(std::holds_alternative<ResourceNotFound>(read_resource(b, "pelto://node/abc")));
    EXPECT_EQ(b.calls.size(), calls);
    EXPECT_EQ(std::get<Json>(read_resource(b, "pelto://command/layout.add")), (Json{{"id", "layout.add"}}));
    EXPECT_TRUE(std::holds_alternative<ResourceNotFound>(read_resource(b, "pelto://command/nope")));
    EXPECT_TRUE(std::holds_alternative<ResourceNotFound>(read_resource(b, "")));
}

}  // namespace
}  // namespace brendosta::mcp
