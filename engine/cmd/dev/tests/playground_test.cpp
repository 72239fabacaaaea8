// The component playground through the dispatcher: results tried on a copy, the document untouched.

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "engine/session.h"
#include "engine/tests/component_doc.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using json::Json;

TEST(ComponentPlayground, TriedOnACopy) {
    testing::ComponentDoc d;
    Session s = session_with_document(d.doc);
    // Taken before the commands run, to be compared with the session's document after them.
    const Snapshot before = s.tabs[0].document;
    const Json params{{"id", d.lone}, {"language", "Leptos"}};
    auto first = execute_command(s, "component.playground", params);
    ASSERT_TRUE(first) << first.error().text();
    auto second = execute_command(s, "component.playground", params);
    ASSERT_TRUE(second);
    // Running the same request twice gives equal answers, so the first run left nothing behind
    // that affects the second.
    EXPECT_TRUE(json::json_value_eq(*first, *second));
    EXPECT_EQ((*first)["language"], "leptos");
    EXPECT_TRUE((*first)["code"].is_string());
    EXPECT_FALSE((*first)["code"].get<std::string>().empty());
    EXPECT_TRUE(json::json_value_eq((*first)["width"], Json(50.0)));
    // The path is part of the answer only when a picture was asked for.
    EXPECT_FALSE(first->contains("path"));
    EXPECT_EQ(s.tabs[0].document, before);
    // A playground run must not add an undo step.
    EXPECT_EQ(s.tabs[0].history.undo.size(), 0u);

    // These names all stand for the same output, and the answer gives the one name react whatever
    // the spelling.
    for (const char* language : {"tsx", "JSX", "React"}) {
        auto r = execute_command(s, "component.playground", Json{{"id", d.lone}, {"language", language}});
        ASSERT_TRUE(r) << language;
        EXPECT_EQ((*r)["language"], "react");
    }
    // A component set is accepted as well as a component, and react is used when no language is
    // given.
    auto set = execute_command(s, "component.playground", Json{{"id", d.set}});
    ASSERT_TRUE(set) << set.error().text();
    EXPECT_EQ((*set)["language"], "react");
}

TEST(ComponentPlayground, Refusals) {
    testing::ComponentDoc d;
    Session s = session_with_document(d.doc);
    const std::string pick =
        "invalid parameters for `component.playground`: select an instance, a component or a "
        "component set";
    struct Case {
        Json params;
        std::string error;
    };
    // An empty error text in a case means that only the start of the message is compared, as for
    // the property name the component does not have.
    const Case cases[] = {
        {Json::object(), pick},
        {Json{{"id", d.rect}}, pick},
        {Json{{"id", d.lone}, {"language", "css3"}},
         "invalid parameters for `component.playground`: language: css|html|react|swiftui|compose"},
        {Json{{"id", d.lone}, {"properties", 3}},
         "invalid parameters for `component.playground`: properties: {name: value}"},
        {Json{{"id", d.lone}, {"properties", Json{{"Nope", true}}}}, ""},
    };
    for (const auto& c : cases) {
        auto r = execute_command(s, "component.playground", c.params);
        ASSERT_FALSE(r) << c.params.dump();
        if (!c.error.empty())
            EXPECT_EQ(r.error().text(), c.error);
        else
            EXPECT_TRUE(r.error().text().starts_with("invalid parameters for `component.playground`: "))
                << r.error().text();
    }
    // A session with no tabs fails before the id matters, and its message has no command prefix.
    Session none;
    EXPECT_EQ(execute_command(none, "component.playground", Json{{"id", 5}}).error().text(),
              "no open document");
}

TEST(ComponentPlayground, WritesAPicture) {
    testing::ComponentDoc d;
    Session s = session_with_document(d.doc);
    // The process id in the file name keeps test runs going on at the same time from writing the
    // same file.
    const auto path =
        std::filesystem::temp_directory_path() / ("pelto-playground-" + std::to_string(::getpid()) + ".png");
    // Writes the picture, reads its width back from the file and removes the file, so each call
    // starts without one. A null scale leaves the parameter out.
    auto png_width = [&](const Json& scale) {
        Json p{{"id", d.lone}, {"path", path.string()}};
        if (!scale.is_null()) p["scale"] = scale;
        auto r = execute_command(s, "component.playground", p);
        EXPECT_TRUE(r) << r.error().text();
        EXPECT_EQ((*r)["path"], path.string());
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::filesystem::remove(path);
        // The IHDR width, big-endian at byte 16.
        if (bytes.size() < 24) return 0u;
        // Read as unsigned bytes, because a plain char may be negative from 128 up and would spoil
        // the shifts. For a width of 800 the four bytes are 0, 0, 3 and 32, and 3 * 256 + 32 =
        // 800.
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
        return unsigned(b[16]) << 24 | unsigned(b[17]) << 16 | unsigned(b[18]) << 8 | unsigned(b[19]);
    };
    // The layer is 50 wide, so the scale without a parameter is 2.
    EXPECT_EQ(png_width(Json()), 100u);
    // A number given as text is accepted: 3 * 50 = 150.
    EXPECT_EQ(png_width(Json("3")), 150u);
    // Text that is not a number falls back to the scale of 2 and causes no error.
    EXPECT_EQ(png_width(Json("many")), 100u);
    // A scale of 100 would give 5000 pixels, but the picture comes out at 800, which is 16 times
    // the layer's width.
    EXPECT_EQ(png_width(Json(100)), 800u);
}

}  // namespace
}  // namespace brendosta::engine
