/*
 * Checks the lenient conversions applied to JSON parameters, from single values up to the list of
 * nodes a command acts on. The value_as functions return an optional with no reason for a failure,
 * while the required and target readers give an error naming the command and the key. The last
 * test changes the selection of one session as it goes, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include "engine/params/params.h"
#include "engine/tests/engine_fixture.h"

namespace brendosta::engine {
namespace {

using json::Json;

TEST(Params, NumbersFromValuesAndTexts) {
    struct Case {
        Json value;
        std::optional<double> number;
    };
    // Trailing `px` is removed first, even when repeated, and then `%`. So "50%px" gives 50, while
    // "50px%" is left as "50px", which is no number. The suffix is case sensitive, and results
    // that are not finite, such as 1e999, are refused.
    const Case cases[] = {
        {"12px", 12},
        {" 7.5 px", 7.5},
        {"10pxpx", 10},
        {"50%", 50},
        {"50%px", 50},
        {"50px%", {}},
        {"12PX", {}},
        {"1e3", 1000},
        {"inf", {}},
        {"NaN", {}},
        {"1e999", {}},
        {"-2.5", -2.5},
        {"+3", 3},
        {"", {}},
        {"px", {}},
        {"0x10", {}},
        {true, 1},
        {false, 0},
        {nullptr, {}},
        {Json::array({1}), {}},
        {json::json_int(-4), -4},
        {json::json_f64(0.25), 0.25},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value_as_number(c.value), c.number) << c.value.dump();
}

TEST(Params, Booleans) {
    EXPECT_EQ(value_as_bool("Yes"), true);
    EXPECT_EQ(value_as_bool("ON"), true);
    // Unlike numbers, boolean words are not trimmed.
    EXPECT_EQ(value_as_bool(" yes"), std::nullopt);
    // The text "2" is refused although the number 2 is true, because numbers count as true when
    // they are not zero but texts must be known words.
    EXPECT_EQ(value_as_bool("2"), std::nullopt);
    EXPECT_EQ(value_as_bool(json::json_uint(2)), true);
    EXPECT_EQ(value_as_bool(json::json_f64(0.0)), false);
    EXPECT_EQ(value_as_bool("off"), false);
}

TEST(Params, NodeIds) {
    // In the colon form the part after the colon is the id, so "3:7" gives 7.
    for (Json v : {Json(json::json_uint(7)), Json("7"), Json(" 7 "), Json("3:7")})
        EXPECT_EQ(value_as_node_id(v), 7u);
    // A floating 7.0 is refused even though it is whole.
    for (Json v : {Json("3:"), Json("+"), Json("-7"), Json("seven"), json::json_int(-7), json::json_f64(7.0)})
        EXPECT_EQ(value_as_node_id(v), std::nullopt) << v.dump();
}

TEST(Params, CountsAndTexts) {
    auto count = [](Json v) { return required_count_param("c", Json{{"n", v}}, "n"); };
    EXPECT_EQ(count(json::json_uint(999999999)).value(), 999999999u);
    EXPECT_EQ(count("3").value(), 3u);
    // 999999999 is accepted above and 1e9, one more, is not. Negative and fractional numbers share
    // the same text.
    for (Json bad : {json::json_f64(1e9), json::json_int(-1), json::json_f64(2.5)})
        EXPECT_EQ(count(bad).error().text(), "invalid parameters for `c`: `n` out of range");
    EXPECT_EQ(required_count_param("c", Json::object(), "n").error().text(),
              "invalid parameters for `c`: `n` must be a number");
    EXPECT_EQ(text_param(Json{{"name", json::json_uint(5)}}, "name"), "5");
    EXPECT_EQ(text_param(Json{{"name", json::json_f64(1.5)}}, "name"), "1.5");
    EXPECT_EQ(text_param(Json{{"name", nullptr}}, "name"), std::nullopt);
    EXPECT_EQ(required_text_param("c", Json{{"name", nullptr}}, "name").error().text(),
              "invalid parameters for `c`: `name` must be a string");
    EXPECT_EQ(optional_node_id_param("c", Json{{"id", "x"}}, "id").error().text(),
              "invalid parameters for `c`: `id` must be a node id (got \"x\")");
}

TEST(Params, PreviewCutsAfterFortyCharacters) {
    std::string forty(38, 'a');  // with its quotes: 40 characters
    EXPECT_EQ(value_preview(Json(forty)), "\"" + forty + "\"");
    // The printed text has 41 characters, so the first 40 are kept and the closing quote gives way
    // to the ellipsis. Characters are counted, not bytes: é takes two bytes in UTF-8.
    EXPECT_EQ(value_preview(Json(forty + "é")), "\"" + forty + "é\u2026");
    EXPECT_EQ(value_preview(Json::array({1, 2})), "[1,2]");
}

TEST(Params, TargetIds) {
    Session s = testing::test_session(2);
    NodeId first = testing::first_child(s);
    auto err = [&](Json p) { return target_ids_param("c", s, p).error().text(); };
    EXPECT_EQ(err(Json::parse(R"({"ids":[1,"x"]})")),
              "invalid parameters for `c`: `ids`: every entry must be a node id (got \"x\")");
    EXPECT_EQ(err(Json::parse(R"({"ids":5})")), "invalid parameters for `c`: `ids` must be an array (got 5)");
    EXPECT_EQ(err(Json::parse(R"({"id":-3})")),
              "invalid parameters for `c`: `id` must be a node id (got -3)");
    // With a node selected, an empty `ids` still fails, so an explicit empty list does not fall
    // back to the selection.
    s.tabs[0].selection = {first};
    EXPECT_EQ(err(Json::parse(R"({"ids":[]})")),
              "command `c` is not available right now: nothing is selected (pass `ids`)");
    // One id without a node fails the whole call, although the other exists.
    EXPECT_EQ(err(Json{{"ids", Json::array({first, 999})}}), "no such node 999");
    // A null `ids` counts as absent, so `id` is used.
    EXPECT_EQ(target_ids_param("c", s, Json{{"ids", nullptr}, {"id", first}}).value(),
              std::vector<NodeId>{first});
    EXPECT_EQ(target_ids_param("c", s, Json::object()).value(), std::vector<NodeId>{first});
    s.tabs[0].selection.clear();
    EXPECT_EQ(err(Json::object()),
              "command `c` is not available right now: nothing is selected (pass `ids`)");
    // The lenient reader skips what is not an id and keeps repeats.
    s.tabs[0].selection = {first};
    EXPECT_EQ(ids_or_selection(s, Json{{"ids", "7"}}), std::vector<NodeId>{first});
    EXPECT_EQ(ids_or_selection(s, Json::parse(R"({"ids":[4,"x",4]})")), (std::vector<NodeId>{4, 4}));
}

}  // namespace
}  // namespace brendosta::engine
