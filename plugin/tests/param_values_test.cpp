/*
 * Checks how values given for a plug-in's parameters are turned into the ones it gets. Coercion
 * handles a single value by the kind of its parameter, and the initial value stands in where none
 * is given. Resolving a command's parameters and filling a panel's controls apply both over a
 * whole list. The small helpers build parameters and JSON from short texts and turn results into
 * strings, so that the tests can compare them as text.
 */
#include <string>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/text_reader.h"
#include "plugin/param_values.h"

namespace brendosta::plugin {
namespace {

// A text that fails to parse is reported as a test failure and gives a null value, so the rest of
// the test still runs.
Json j(std::string_view text) {
    auto v = json::json_value_from_text(text);
    EXPECT_TRUE(v) << text;
    return v ? *v : Json();
}

// Puts the value's compact text or the error into one string. The text form matters: it tells 42
// from 42.0 and the string "7" from the number 7.
std::string coerced(const Param& p, std::string_view given) {
    auto v = coerce_param_value(p, j(given));
    return v ? json::json_to_compact_text(*v) : "error: " + v.error();
}

Param param(ParamKind kind, std::string name = "n") {
    Param p;
    p.type = kind;
    p.name = std::move(name);
    return p;
}

// Each case gives one value to a parameter of one kind and expects either the coerced value or the
// full error text.
TEST(ParamValues, CoercionByKind) {
    Param number = param(ParamKind::number);
    // Only a maximum is set: 250 is brought down to 100.0 instead of being refused, and -3 passes.
    number.max = 100;
    Param select = param(ParamKind::select, "s");
    select.options = {"A", "B"};
    const Param text = param(ParamKind::text, "t");
    const Param colour = param(ParamKind::color, "c");
    const Param boolean = param(ParamKind::boolean, "b");
    struct Case {
        const Param* p;
        const char* given;
        std::string want;
    };
    // Numbers may come as text with spaces around them, but infinity, NaN and a text too large for
    // a double are refused. Options match by exact case. A three-digit colour has each digit
    // doubled, so f00 becomes #FF0000, and eight digits are kept. Text takes numbers but not
    // booleans, and keeps its spaces; a boolean doesn't take the text "true".
    const Case cases[] = {
        {&number, "250", "100.0"},
        {&number, R"(" 42 ")", "42.0"},
        {&number, R"("inf")", "error: `n` must be a number"},
        {&number, R"("nan")", "error: `n` must be a number"},
        {&number, R"("1e999")", "error: `n` must be a number"},
        {&number, "-3", "-3.0"},
        {&number, "true", "error: `n` must be a number"},
        {&select, R"("a")", "error: `s` must be one of: A, B"},
        {&select, R"("B")", R"("B")"},
        {&colour, R"("f00")", R"("#FF0000")"},
        {&colour, R"("#ff000080")", R"("#FF000080")"},
        {&colour, R"("##########")", "error: `c` must be a hex colour like #FF5A5F"},
        {&colour, R"("red")", "error: `c` must be a hex colour like #FF5A5F"},
        {&text, "7", R"("7")"},
        {&text, "2.5", R"("2.5")"},
        {&text, "true", "error: `t` must be text"},
        {&text, R"("  x ")", R"("  x ")"},
        {&boolean, R"("true")", "error: `b` must be true or false"},
        {&boolean, "false", "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(coerced(*c.p, c.given), c.want) << c.given;
    // The limit of 10000 characters is inclusive; the two quotes of the JSON text make the size
    // 10002.
    EXPECT_EQ(coerced(text, "\"" + std::string(10000, 'x') + "\"").size(), 10002u);
    EXPECT_EQ(coerced(text, "\"" + std::string(10001, 'x') + "\""),
              "error: `t` is longer than 10000 characters");
    // A button holds no value, so whatever is given becomes null without an error.
    EXPECT_EQ(coerced(param(ParamKind::button), "[1]"), "null");
}

// Without a default, a number starts at 0 moved into its range: a minimum of 3 gives 3.0, and the
// range -10 to -5 gives -5.0, the end nearer to 0. The same parameter is changed step by step, so
// the order of the lines matters.
TEST(ParamValues, InitialValues) {
    Param p = param(ParamKind::number);
    EXPECT_EQ(json::json_to_compact_text(initial_param_value(p)), "0.0");
    p.min = 3;
    p.max = 10;
    EXPECT_EQ(json::json_to_compact_text(initial_param_value(p)), "3.0");
    p.min = -10;
    p.max = -5;
    EXPECT_EQ(json::json_to_compact_text(initial_param_value(p)), "-5.0");
    // A default goes before the range rule; -7 lies within the bounds still set from above.
    p.default_value = j("-7");
    EXPECT_EQ(json::json_to_compact_text(initial_param_value(p)), "-7.0");
    EXPECT_EQ(json::json_to_compact_text(initial_param_value(param(ParamKind::color))), R"("#000000")");
    // A select starts at its first option, and with no options there is nothing to pick but null.
    EXPECT_EQ(json::json_to_compact_text(initial_param_value(param(ParamKind::select))), "null");
    EXPECT_EQ(json::json_to_compact_text(initial_param_value(param(ParamKind::text))), R"("")");
}

TEST(ParamValues, ResolveCommandParams) {
    PluginCommand command{"run", "Run", {param(ParamKind::number, "n"), param(ParamKind::select, "s")}};
    command.params[1].options = {"A", "B"};
    // A key the command doesn't declare passes through untouched, a null counts as not given and
    // takes the first option, and the text "5" becomes a number.
    auto v = resolve_command_params(command, j(R"({"extra":[1],"s":null,"n":"5"})"));
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ(json::json_to_compact_text(*v), R"({"extra":[1],"n":5.0,"s":"A"})");
    // Null parameters stand for an empty object, so every declared one gets its initial value; an
    // array is refused below.
    v = resolve_command_params(command, j("null"));
    ASSERT_TRUE(v);
    EXPECT_EQ(json::json_to_compact_text(*v), R"({"n":0.0,"s":"A"})");
    v = resolve_command_params(command, j("[]"));
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error(), "`params` must be an object");
    // A value that is given but wrong is an error here, not replaced by the initial one.
    v = resolve_command_params(command, j(R"({"n":1,"s":"C"})"));
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error(), "`s` must be one of: A, B");
}

// The default of `d` wins over what the user had, `p` has no default and keeps its previous 12,
// and `c` had "Z", which is no longer an option, so it falls back to "X". Buttons and notes get no
// entry.
TEST(ParamValues, PanelValuesPreferDefaultThenPreviousThenInitial) {
    Param with_default = param(ParamKind::text, "d");
    with_default.default_value = j(R"("dflt")");
    Param plain = param(ParamKind::number, "p");
    Param choice = param(ParamKind::select, "c");
    choice.options = {"X", "Y"};
    const std::vector<Param> controls = {with_default, plain, choice, param(ParamKind::button, "go"),
                                         param(ParamKind::note, "")};
    const std::map<std::string, Json, std::less<>> previous = {
        {"d", j(R"("user")")}, {"p", j("12")}, {"c", j(R"("Z")")}};
    auto values = panel_control_values(controls, previous);
    std::string shown;
    for (const auto& [k, v] : values)
        shown += k + "=" + json::json_to_compact_text(v) + ";";
    // The map is sorted by key, so the order of the controls doesn't show.
    EXPECT_EQ(shown, R"(c="X";d="dflt";p=12.0;)");
    EXPECT_EQ(panel_control_values(controls, {}).at("p"), j("0.0"));
}

// Refreshed in place or not, the values are those of a new panel's: the same keys, and each value the
// same to the text (a float stays a float), over controls that name the values' keys one each and ones
// that leave a key out, add one, name one twice or are too many to refresh in place.
TEST(ParamValues, RefreshedValuesAreThoseOfANewPanel) {
    Param with_default = param(ParamKind::text, "d");
    with_default.default_value = j(R"("dflt")");
    Param number = param(ParamKind::number, "p");
    number.max = 10;
    Param choice = param(ParamKind::select, "c");
    choice.options = {"X", "Y"};
    const Param text = param(ParamKind::text, "t");
    const Param flag = param(ParamKind::boolean, "b");
    // Nine text controls, the list meant to be too long for refreshing in place.
    std::vector<Param> many;
    for (int i = 0; i < 9; ++i)
        many.push_back(param(ParamKind::text, "m" + std::to_string(i)));
    using Values = std::map<std::string, Json, std::less<>>;
    Values many_values;
    for (int i = 0; i < 9; ++i)
        many_values.emplace("m" + std::to_string(i), j(R"("v")"));
    struct Case {
        std::vector<Param> controls;
        Values previous;
    };
    // In order: the keys match, with 12 above the maximum of 10; previous values that don't fit
    // their kind; a key to add; a key to drop; one name used by two controls, with and without a
    // key to drop; nothing at all; a button whose old value must go; and the long list.
    const Case cases[] = {
        {{with_default, number, choice, text, param(ParamKind::button, "go"), param(ParamKind::note, "")},
         {{"c", j(R"("Y")")}, {"d", j(R"("user")")}, {"p", j("12")}, {"t", j(R"("kept")")}}},
        {{number, choice, flag}, {{"b", j("true")}, {"c", j(R"("Z")")}, {"p", j(R"("x")")}}},
        {{number, text}, {{"p", j("3")}}},
        {{number}, {{"p", j("3")}, {"t", j(R"("gone")")}}},
        {{text, param(ParamKind::number, "t")}, {{"t", j(R"("a")")}, {"p", j("1")}}},
        {{text, param(ParamKind::number, "t")}, {{"t", j("4")}}},
        {{}, {}},
        {{param(ParamKind::button, "go")}, {{"go", j("1")}}},
        {many, many_values},
    };
    // Comparing texts instead of JSON values makes 3 and 3.0 differ.
    auto shown = [](const Values& values) {
        std::string out;
        for (const auto& [k, v] : values)
            out += k + "=" + json::json_to_compact_text(v) + ";";
        return out;
    };
    for (const Case& c : cases) {
        // The refresh writes into the map it is given, so it works on a copy; the untouched
        // original is needed to build the new panel's values.
        Values refreshed = c.previous;
        refresh_control_values(c.controls, refreshed);
        EXPECT_EQ(shown(refreshed), shown(panel_control_values(c.controls, c.previous))) << shown(c.previous);
    }
}

}  // namespace
}  // namespace brendosta::plugin
