/*
 * Checks how variables are found, resolved to a value for the chosen modes, shown as text, limited
 * by scope and given new ids. The cases start from the Theme collection, add variables to it and
 * call the functions of the variables model directly. Lookups hand back pointers into the lists,
 * so those cases compare addresses and not contents. The id cases pass a counter by reference and
 * check both the id returned and where the counter is left.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "model/tests/variables_fixture.h"
#include "model/variables.h"

namespace brendosta::model {
namespace {

// Ties the variable to Theme by the collection's id. The keys of values are mode ids, and they
// need not belong to that collection.
Variable number_var(std::string id, std::string name, std::map<std::string, VariableValue> values) {
    return make_variable(std::move(id), std::move(name), kTheme, VariableType::number, std::move(values));
}

// One collection "Theme" with modes Light (/mode1, the default) and Dark (/mode2).
Variables theme() {
    Variables vars;
    vars.collections.push_back(theme_collection());
    return vars;
}

double as_number(const std::optional<VariableValue>& v) {
    EXPECT_TRUE(v && std::holds_alternative<NumberValue>(*v));
    // A missing or wrong value has already been reported above. Returning -999, which no case
    // expects, lets the test go on without std::get throwing.
    return v && std::holds_alternative<NumberValue>(*v) ? std::get<NumberValue>(*v).value : -999;
}

TEST(VariablesLookup, FirstMatchInListOrder) {
    Variables vars = theme();
    // The first variable's name is the second's id: list order beats id-before-name.
    vars.variables.push_back(number_var("VariableID:1", "VariableID:2", {}));
    vars.variables.push_back(number_var("VariableID:2", "two", {}));
    // The first variable matches by name and the second by id. The earlier one wins.
    EXPECT_EQ(variable_by_id_or_name(vars, "VariableID:2"), &vars.variables.nth(0));
    EXPECT_EQ(variable_by_id_or_name(vars, "two"), &vars.variables.nth(1));
    EXPECT_EQ(variable_by_id_or_name(vars, "three"), nullptr);
    EXPECT_EQ(collection_by_id_or_name(vars, "Theme"), &vars.collections.nth(0));
    EXPECT_EQ(collection_by_id_or_name(Variables{}, "Theme"), nullptr);

    // A mode's id wins over an earlier mode's name.
    const Collection c = make_collection("C", "", {{"C/mode1", "C/mode2"}, {"C/mode2", "Other"}});
    // Here the order is the other way round from variables: ids are tried over the whole list
    // before names, so the second mode is found.
    EXPECT_EQ(mode_by_id_or_name(c, "C/mode2"), &c.modes[1]);
    EXPECT_EQ(mode_by_id_or_name(c, "Other"), &c.modes[1]);
    EXPECT_EQ(mode_by_id_or_name(c, "x"), nullptr);
}

TEST(VariablesLookup, ChosenModeFallsBackToFirst) {
    const Variables vars = theme();
    const Collection& c = vars.collections.nth(0);
    EXPECT_EQ(chosen_mode(c, {}), &c.modes[0]);
    EXPECT_EQ(chosen_mode(c, {{kTheme, "VariableCollectionId:1/mode2"}}), &c.modes[1]);
    // A choice that names no mode of the collection counts as no choice.
    EXPECT_EQ(chosen_mode(c, {{kTheme, "gone"}}), &c.modes[0]);
    // Without modes there is nothing to fall back to, and the result is null.
    EXPECT_EQ(chosen_mode(make_collection("C", "", {}), {}), nullptr);
}

TEST(VariablesResolve, ModeFallbacks) {
    Variables vars = theme();
    const std::string light = "VariableCollectionId:1/mode1", dark = "VariableCollectionId:1/mode2";
    vars.variables.push_back(
        number_var("VariableID:1", "both", {{light, NumberValue{1}}, {dark, NumberValue{2}}}));
    vars.variables.push_back(number_var("VariableID:2", "light only", {{light, NumberValue{3}}}));
    // Neither mode of the collection: the smallest mode id present.
    vars.variables.push_back(number_var(
        "VariableID:3", "stray", {{"zz", NumberValue{5}}, {"VariableCollectionId:9/mode1", NumberValue{4}}}));
    vars.variables.push_back(number_var("VariableID:4", "empty", {}));
    // A mode id the collection no longer has, still chosen and still holding a value.
    vars.variables.push_back(
        number_var("VariableID:5", "old", {{"old", NumberValue{6}}, {light, NumberValue{7}}}));

    const ChosenModes dark_modes = {{kTheme, dark}};
    EXPECT_EQ(as_number(resolve_variable(vars, "both", {})), 1);
    EXPECT_EQ(as_number(resolve_variable(vars, "both", dark_modes)), 2);
    // Nothing is stored for Dark, so the value of the default mode, 3, is used.
    EXPECT_EQ(as_number(resolve_variable(vars, "light only", dark_modes)), 3);
    // Neither Light nor Dark has a value. "VariableCollectionId:9/mode1" sorts before "zz", since
    // 'V' comes before 'z', which gives 4 and not 5.
    EXPECT_EQ(as_number(resolve_variable(vars, "stray", dark_modes)), 4);
    EXPECT_EQ(resolve_variable(vars, "empty", {}), std::nullopt);
    // The chosen id is looked up among the variable's values even though the collection does not
    // list it, so 6 is found before Light's 7.
    EXPECT_EQ(as_number(resolve_variable(vars, "old", {{kTheme, "old"}})), 6);
    EXPECT_EQ(resolve_variable(vars, "nobody", {}), std::nullopt);

    // Values alone are not enough. With no modes, or with the collection gone, "both" resolves to
    // nothing although it still holds two numbers, and the smallest-id fallback is not reached.
    Variables no_modes = vars;
    no_modes.collections.mutate_nth(0)->modes.clear();
    EXPECT_EQ(resolve_variable(no_modes, "both", {}), std::nullopt);
    Variables no_collection = vars;
    no_collection.collections.clear();
    EXPECT_EQ(resolve_variable(no_collection, "both", {}), std::nullopt);
}

std::string numbered(std::string_view prefix, int n) {
    std::string out(prefix);
    base::append_int(out, n);
    return out;
}

// v0 -> v1 -> ... -> v<links>, which holds a number.
Variables alias_chain(int links) {
    // The list ends up with links + 1 variables. For links = 2, VariableID:0 points to
    // VariableID:1, that one to VariableID:2, and the last is named "end" and holds 42.
    Variables vars = theme();
    const std::string light = "VariableCollectionId:1/mode1";
    for (int i = 0; i < links; ++i)
        vars.variables.push_back(number_var(numbered("VariableID:", i), numbered("v", i),
                                            {{light, AliasValue{numbered("VariableID:", i + 1)}}}));
    vars.variables.push_back(number_var(numbered("VariableID:", links), "end", {{light, NumberValue{42}}}));
    return vars;
}

TEST(VariablesResolve, AliasChainLimit) {
    // The limit is 31 aliases, or 32 variables read counting the one with the number. With 32
    // links v0 is one step too far away, while v1 in the same list is 31 links from the end and
    // still resolves.
    EXPECT_EQ(as_number(resolve_variable(alias_chain(31), "v0", {})), 42);
    EXPECT_EQ(resolve_variable(alias_chain(32), "v0", {}), std::nullopt);
    EXPECT_EQ(as_number(resolve_variable(alias_chain(32), "v1", {})), 42);

    Variables cycle = theme();
    const std::string light = "VariableCollectionId:1/mode1";
    cycle.variables.push_back(number_var("VariableID:1", "A", {{light, AliasValue{"B"}}}));
    cycle.variables.push_back(number_var("VariableID:2", "B", {{light, AliasValue{"A"}}}));
    // These aliases give their target by name instead of by id. A and B point at each other, and
    // the answer is no value.
    EXPECT_EQ(resolve_variable(cycle, "A", {}), std::nullopt);
}

TEST(VariablesResolve, AliasPicksModeOfItsOwnCollection) {
    Variables vars = theme();
    vars.collections.push_back(
        make_collection("VariableCollectionId:2", "Size", {{"S/mode1", "S"}, {"S/mode2", "L"}}));
    const std::string dark = "VariableCollectionId:1/mode2";
    Variable size =
        number_var("VariableID:2", "size", {{"S/mode1", NumberValue{8}}, {"S/mode2", NumberValue{16}}});
    size.collection = "Size";  // a collection named rather than given by id still resolves
    vars.variables.push_back(number_var("VariableID:1", "gap", {{dark, AliasValue{"VariableID:2"}}}));
    vars.variables.push_back(size);
    const ChosenModes modes = {{kTheme, dark}, {"VariableCollectionId:2", "S/mode2"}};
    // The choice for Theme selects the alias, then the choice for the second collection selects
    // among the values of size: S/mode2 holds 16. The choice is keyed by the collection's id
    // although size refers to it by name, so the collection has to be found first.
    EXPECT_EQ(as_number(resolve_variable(vars, "gap", modes)), 16);
}

TEST(VariablesFormat, DisplayTexts) {
    struct Case {
        VariableValue value;
        std::string text;
    };
    // Numbers are rounded to two places and lose trailing zeros: 1.999 becomes 2.00 and then "2",
    // and -0.004 becomes "0" without a minus sign. 1e19 is above the signed 64-bit range and is
    // still written out in full. In the colour, 0.5 of 255 is 127.5, rounded to 128 or hex 80, and
    // the alpha of 0.2 does not appear.
    const std::vector<Case> cases = {
        {NumberValue{3.14159}, "3.14"},
        {NumberValue{2.0}, "2"},
        {NumberValue{1.999}, "2"},
        {NumberValue{0.005}, "0.01"},
        {NumberValue{-0.004}, "0"},
        {NumberValue{-2.5}, "-2.5"},
        {NumberValue{1e19}, "10000000000000000000"},
        {ColorValue{{1, 0.5f, 0, 0.2f}}, "FF8000"},
        {StringValue{"hi"}, "hi"},
        {BooleanValue{false}, "false"},
        {AliasValue{"VariableID:7"}, "\u2192 VariableID:7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_variable_value(c.value), c.text);
}

TEST(VariablesScopes, AllowsAndValidity) {
    Variable v;
    // Unset scopes and an empty list are opposites: the first allows whatever is asked, the second
    // allows nothing.
    EXPECT_TRUE(variable_allows_scope(v, "ANYTHING"));
    v.scopes = std::vector<std::string>{};
    EXPECT_FALSE(variable_allows_scope(v, "FRAME_FILL"));
    v.scopes = std::vector<std::string>{"ALL_FILLS"};
    EXPECT_TRUE(variable_allows_scope(v, "FRAME_FILL"));
    // ALL_FILLS covers names by their ending, so the bare "_FILL" passes as well, while
    // STROKE_COLOR does not.
    EXPECT_TRUE(variable_allows_scope(v, "_FILL"));
    EXPECT_FALSE(variable_allows_scope(v, "STROKE_COLOR"));
    v.scopes = std::vector<std::string>{"GAP", "ALL_SCOPES"};
    // ALL_SCOPES works from any place in the list, here after GAP.
    EXPECT_TRUE(variable_allows_scope(v, "STROKE_COLOR"));
    v.scopes = std::vector<std::string>{"GAP"};
    EXPECT_TRUE(variable_allows_scope(v, "GAP"));
    EXPECT_FALSE(variable_allows_scope(v, "OPACITY"));

    EXPECT_TRUE(scope_valid_for_type(VariableType::boolean, "ALL_SCOPES"));
    EXPECT_FALSE(scope_valid_for_type(VariableType::boolean, "TEXT_CONTENT"));
    EXPECT_TRUE(scope_valid_for_type(VariableType::color, "ALL_FILLS"));
    EXPECT_FALSE(scope_valid_for_type(VariableType::number, "ALL_FILLS"));
    EXPECT_TRUE(scope_valid_for_type(VariableType::number, "TEXT_CONTENT"));
    EXPECT_TRUE(scope_valid_for_type(VariableType::string, "FONT_STYLE"));
    EXPECT_FALSE(scope_valid_for_type(VariableType::string, "FRAME_FILL"));
    EXPECT_EQ(scopes_for_type(VariableType::number).size(), 13u);
    // The position is checked along with the label, so reordering the list of colour scopes breaks
    // this line.
    EXPECT_EQ(scopes_for_type(VariableType::color)[3].label, "Stroke");
}

TEST(VariablesIds, NumberFormats) {
    EXPECT_EQ(id_number("VariableID:42", "VariableID:"), 42u);
    // The largest 64-bit number is still read; the one above it is among the rejected texts below.
    // Signs and spaces are refused too, so just plain digits may follow the prefix.
    EXPECT_EQ(id_number("VariableID:18446744073709551615", "VariableID:"),
              std::numeric_limits<std::uint64_t>::max());
    for (const char* bad : {"VariableID:", "VariableID:+5", "VariableID:-5", "VariableID:x", "VariableID: 5",
                            "VariableID:18446744073709551616", "S:5"})
        EXPECT_EQ(id_number(bad, "VariableID:"), std::nullopt) << bad;
    EXPECT_EQ(mode_id_number("VariableCollectionId:3/mode12"), 12u);
    // The last "/mode" decides. When the text after it is not a number, the earlier "/mode1" is
    // not used in its place, and "mode4" fails for want of the slash.
    EXPECT_EQ(mode_id_number("a/mode1/mode7"), 7u);
    EXPECT_EQ(mode_id_number("a/mode1/modex"), std::nullopt);
    EXPECT_EQ(mode_id_number("mode4"), std::nullopt);
}

TEST(VariablesIds, OutsideASession) {
    std::uint64_t counter = 100;
    Variables vars = theme();
    vars.variables.push_back(number_var("VariableID:3", "a", {}));
    vars.variables.push_back(number_var("VariableID:10", "b", {}));
    vars.variables.push_back(number_var("VariableID:x", "c", {}));
    vars.variables.push_back(number_var("VariableID:+50", "d", {}));
    // Client 0 stands for no session: the new number is one above the highest in use, here 10 + 1.
    // The ids ending in "x" and "+50" are not numbers and do not count. The counter is neither
    // read nor moved, as the check for 100 shows.
    EXPECT_EQ(new_variable_id(vars, 0, counter), "VariableID:11");
    EXPECT_EQ(new_variable_id(Variables{}, 0, counter), "VariableID:1");
    EXPECT_EQ(new_collection_id(vars, 0, counter), "VariableCollectionId:2");
    EXPECT_EQ(counter, 100u);

    // Modes /mode1 and /mode3: the count plus one (3) is taken, so 4.
    vars.collections.mutate_nth(0)->modes = {{"VariableCollectionId:1/mode1", "A"},
                                             {"VariableCollectionId:1/mode3", "B"}};
    EXPECT_EQ(new_mode_id(vars, kTheme, 0, counter), "VariableCollectionId:1/mode4");
    EXPECT_EQ(new_mode_id(vars, "Theme", 0, counter), std::nullopt);  // exact id only

    std::vector<Style> styles(2);
    styles[0].id = "S:1";
    styles[1].id = "S:2";
    // A style's name can block an id too. The highest id is 2, but "S:3" is taken as a name, so
    // the next one is 4.
    styles[1].name = "S:3";
    EXPECT_EQ(new_style_id(styles, 0, counter), "S:4");
    EXPECT_EQ(new_style_id({}, 0, counter), "S:1");
}

TEST(VariablesIds, ClientSpace) {
    // The client's number fills the upper 32 bits and leaves it 2^32 numbers of its own. For
    // client 7 they start at 30064771072.
    constexpr std::uint64_t kSpace = std::uint64_t{7} << 32;
    std::uint64_t counter = kSpace + 5;
    // The 3 lies outside client 7's numbers and has no influence.
    std::vector<std::uint64_t> in_use = {kSpace + 9, 3};
    // The counter jumps past the client's largest number in use.
    EXPECT_EQ(next_number_in_client_space(7, counter, in_use), kSpace + 10);
    EXPECT_EQ(counter, kSpace + 11);
    EXPECT_EQ(next_number_in_client_space(7, counter, in_use), kSpace + 11);
    EXPECT_EQ(counter, kSpace + 12);
    // A counter outside the client's space gives nothing.
    std::uint64_t other = 5;
    EXPECT_EQ(next_number_in_client_space(7, other, {}), std::nullopt);
    // The number 5 would lie in the space of client 0, but client 0 gets no numbers this way.
    EXPECT_EQ(next_number_in_client_space(0, other, in_use), std::nullopt);
    // The last number of a space is handed out once; the counter stays on it.
    std::uint64_t last = kSpace + 0xFFFFFFFF;
    EXPECT_EQ(next_number_in_client_space(7, last, {}), kSpace + 0xFFFFFFFF);
    EXPECT_EQ(last, kSpace + 0xFFFFFFFF);
    const std::uint64_t taken[] = {kSpace + 0xFFFFFFFF};
    // The counter still stands on the last number, so the list of numbers in use is what prevents
    // a second hand-out.
    EXPECT_EQ(next_number_in_client_space(7, last, taken), std::nullopt);

    std::uint64_t c1 = kSpace + 1;
    // The counter starts at offset 1, but offset 9 is in use, so offset 10 is given: 30064771072 +
    // 10.
    EXPECT_EQ(new_prefixed_id("VariableID:", 7, c1, in_use), "VariableID:30064771082");
    std::uint64_t c2 = kSpace + 1;
    Variables vars = theme();
    EXPECT_EQ(new_mode_id(vars, kTheme, 7, c2), "VariableCollectionId:1/mode30064771073");
    std::uint64_t c3 = kSpace + 1;
    std::vector<Style> one(1);
    one[0].id = "S:1";
    EXPECT_EQ(new_style_id(one, 7, c3), "S:30064771073");
}

TEST(VariablesIds, NeverRepeatsAtTheTopOfTheNumbers) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t counter = 0;
    const std::uint64_t in_use[] = {kMax, 1, 2};
    // The highest number in use is the largest there is, and adding one would wrap to 0. The
    // smallest free number is used instead, which is 3 after 1 and 2.
    EXPECT_EQ(new_prefixed_id("S:", 0, counter, in_use), "S:3");
    std::uint64_t top = kMax;
    const std::uint64_t top_taken[] = {kMax};
    // This client's space ends at the largest 64-bit number, which is taken. The id then comes
    // from the smallest free number, outside the client's space.
    EXPECT_EQ(new_prefixed_id("VariableID:", 0xFFFFFFFF, top, top_taken), "VariableID:1");
}

TEST(VariablesColours, VisitorChangesColoursInPlace) {
    Variables vars = theme();
    Variable c = number_var("VariableID:1", "c", {{"a", ColorValue{{1, 0, 0, 1}}}, {"b", NumberValue{1}}});
    vars.variables.push_back(c);
    int seen = 0;
    for_each_variable_color(vars, [&](Color& colour) {
        ++seen;
        colour.g = 1;
    });
    EXPECT_EQ(seen, 1);
    // The visitor gets a reference to the stored colour, so setting g to 1 turns red into yellow
    // in the list itself. The number under "b" is not visited.
    EXPECT_EQ(std::get<ColorValue>(vars.variables.nth(0).values.at("a")).value, (Color{1, 1, 0, 1}));
}

}  // namespace
}  // namespace brendosta::model
