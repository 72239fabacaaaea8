// Variables, collections, modes and variable values read from value trees, buffered content and text,
// written back, and the scope list of an imported variable.

#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/tests/json_toys.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/variable_codec.h"

namespace brendosta::model {

// Gives each codec small JSON inputs and compares the record it returns, or the error it reports,
// with an expected string. A table row lists the input, then the result from a value tree, from
// buffered content where that differs, and from text, whose errors also carry a line and column.
// The render overloads print a record through compact and the streaming writers, while the
// functions ending in _to_value build a tree that is printed separately. The other tests cover
// absent against empty lists, repeated keys, scope normalizing, NaN, and a fixture file sent
// through all three routes.
template <class T, class Write>
static std::string compact(const T& v, Write&& write) {
    // The writer's type needs its full path: inside brendosta::model a plain json means
    // brendosta::model::json, which is where the serialize functions passed in by the render
    // overloads live.
    std::string out;
    ::brendosta::json::JsonWriter w(out);
    write(w, v);
    return out;
}
static std::string render(const VariableValue& v) {
    return compact(v, json::serialize_variable_value);
}
static std::string render(const Collection& v) {
    return compact(v, json::serialize_collection);
}
static std::string render(const Variable& v) {
    return compact(v, json::serialize_variable);
}
static std::string render(const Variables& v) {
    return compact(v, json::serialize_variables);
}

}  // namespace brendosta::model

namespace brendosta::model::json {
namespace {

using toys::Golden;
using toys::read_three;

// A value is a tag plus a payload, accepted as an object with its keys in either order or as a
// two-element array; an unknown key such as `note` is skipped. Text errors point at the place
// where reading stopped. For a missing field that is the closing brace, column 17 of a
// 17-character input, and for the two-component colour it is the array's closing bracket, column
// 29. A surplus array element is reported from text where it begins, so `["string","a","b"]` fails
// at column 15. Hex alpha 80 is 128/255, printed as 0.5019608.
constexpr Golden kValueRows[] = {
    // A number comes back as a float.
    {R"({"type":"number","value":3})", R"(ok {"type":"number","value":3.0})"},
    {R"({"value":1.5,"type":"number"})", R"(ok {"type":"number","value":1.5})"},
    {R"({"type":"alias","note":{},"value":"VariableID:7"})", R"(ok {"type":"alias","value":"VariableID:7"})"},
    {R"(["boolean",true])", R"(ok {"type":"boolean","value":true})"},
    {R"({"type":{"string":null},"value":"Dark"})", R"(ok {"type":"string","value":"Dark"})"},
    // Colours in any form, clamped; three components give alpha 1.
    {R"({"type":"color","value":[2,0.5,-1]})",
     R"(ok {"type":"color","value":{"r":1.0,"g":0.5,"b":0.0,"a":1.0}})"},
    {R"({"value":"#00FF0080","type":"color"})",
     R"(ok {"type":"color","value":{"r":0.0,"g":1.0,"b":0.0,"a":0.5019608}})"},
    {R"({"type":"color","value":[1,0]})",
     "colour arrays have 3 or 4 components",
     {},
     "colour arrays have 3 or 4 components at line 1 column 29"},
    {R"({"type":"number"})", "missing field `value`", {}, "missing field `value` at line 1 column 17"},
    {R"({"type":"color"})", "missing field `value`", {}, "missing field `value` at line 1 column 16"},
    {R"({"value":2})", "missing field `type`", {}, "missing field `type` at line 1 column 11"},
    {R"({})", "missing field `type`", {}, "missing field `type` at line 1 column 2"},
    {R"({"type":"Number","value":1})",
     "unknown variant `Number`, expected one of `color`, `number`, `string`, `boolean`, `alias`",
     {},
     "unknown variant `Number`, expected one of `color`, `number`, `string`, `boolean`, `alias` at line 1 "
     "column 16"},
    {R"({"type":"number","value":null})",
     "invalid type: null, expected f64",
     {},
     "invalid type: null, expected f64 at line 1 column 29"},
    {R"({"type":"boolean","value":"true"})",
     R"(invalid type: string "true", expected a boolean)",
     {},
     R"(invalid type: string "true", expected a boolean at line 1 column 32)"},
    {R"(["alias"])",
     "invalid length 1, expected adjacently tagged enum VariableValue",
     {},
     "invalid length 1, expected adjacently tagged enum VariableValue at line 1 column 9"},
    {R"(["string","a","b"])", "invalid length 3, expected fewer elements in array",
     "invalid length 3, expected 2 elements in sequence", "trailing characters at line 1 column 15"},
    {R"(4)",
     "invalid type: integer `4`, expected adjacently tagged enum VariableValue",
     {},
     "invalid type: integer `4`, expected adjacently tagged enum VariableValue at line 1 column 1"},
    // The tag's kinds: from a tree a name or one-key object ("string or map"), from text the same
    // ("expected value"), from buffered content also the index.
    {R"({"type":7,"value":1})", "invalid type: integer `7`, expected string or map",
     "invalid value: integer `7`, expected variant index 0 <= i < 5", "expected value at line 1 column 9"},
    {R"({"type":{"number":null,"string":null},"value":1})",
     "invalid value: map, expected map with a single key",
     {},
     "expected value at line 1 column 23"},
    {R"({"type":{"number":1},"value":1})",
     "invalid type: integer `1`, expected unit",
     {},
     "invalid type: integer `1`, expected unit at line 1 column 19"},
};

TEST(VariableCodec, ValueAcrossSources) {
    toys::expect_rows(kValueRows, read_three<VariableValueCodec>);
    // An array's tag is a name (from buffered content also the index, here the colour's).
    auto got = read_three<VariableValueCodec>(R"([1,"a"])");
    EXPECT_EQ(got.value, "invalid type: integer `1`, expected variant identifier");
    // Index 1 is accepted as a tag here, so the failure moves on to the second element, with the
    // same f64 wording that a number value gets for a bad payload.
    EXPECT_EQ(got.buffered, R"(invalid type: string "a", expected f64)");
    EXPECT_EQ(got.text, "invalid type: integer `1`, expected variant identifier at line 1 column 2");

    // Buffered content captured from text keeps the value before its tag until the tag is read.
    TextReader capture(R"({"value":[0,0,1],"type":"color"})");
    // The array `[0,0,1]` cannot be understood when it is met, because only the later tag says it
    // is a colour. Capturing the whole object first lets the codec look at the tag and then decode
    // the held value.
    auto content = capture.read_content();
    ASSERT_TRUE(content);
    EXPECT_EQ(toys::show(VariableValueCodec::from_buffered(*content)),
              R"(ok {"type":"color","value":{"r":0.0,"g":0.0,"b":1.0,"a":1.0}})");
}

// In array form the order is id, name, collection, resolvedType, values, description, and so on.
// The first five are required, so an array of five reads with defaults for the rest and an array
// of four is refused. Null counts as absent for `scopes` and `extends`, but is an error for
// `description` and `hiddenFromPublishing`. `overrides` behaves as a set: m2, m1, m2 comes back as
// m1, m2. A variable's resolved type has no `alias` choice, although a single value may be one.
constexpr Golden kVariableRows[] = {
    {R"(["VariableID:1","size","VariableCollectionId:1","number",{}])",
     R"(ok {"id":"VariableID:1","name":"size","collection":"VariableCollectionId:1","resolvedType":"number",)"
     R"("values":{},"description":""})"},
    {R"(["VariableID:1","size","VariableCollectionId:1","number"])",
     "invalid length 4, expected struct Variable with 11 elements",
     {},
     "invalid length 4, expected struct Variable with 11 elements at line 1 column 57"},
    {R"(["v","n","c","color",{},null])",
     "invalid type: null, expected a string",
     {},
     "invalid type: null, expected a string at line 1 column 28"},
    {R"({"id":"v","collection":"c"})",
     "missing field `name`",
     {},
     "missing field `name` at line 1 column 27"},
    {R"({"name":"n","id":"v","collection":"c","resolvedType":"alias","values":{}})",
     "unknown variant `alias`, expected one of `color`, `number`, `string`, `boolean`",
     {},
     "unknown variant `alias`, expected one of `color`, `number`, `string`, `boolean` at line 1 column 60"},
    {R"({"id":"v","name":"n","collection":"c","resolvedType":null,"values":{}})",
     "invalid type: null, expected string or map",
     {},
     "expected value at line 1 column 54"},
    {R"({"id":"v","name":"n","collection":"c","resolvedType":{"number":null},"values":{},)"
     R"("scopes":[],"overrides":["m2","m1","m2"],"codeSyntax":{"WEB":"--size"},"hiddenFromPublishing":true,)"
     R"("extends":"VariableID:0"})",
     R"(ok {"id":"v","name":"n","collection":"c","resolvedType":"number","values":{},"description":"",)"
     R"("scopes":[],"hiddenFromPublishing":true,"extends":"VariableID:0","overrides":["m1","m2"],)"
     R"("codeSyntax":{"WEB":"--size"}})"},
    {R"({"id":"v","name":"n","collection":"c","resolvedType":"string","values":{},"scopes":null,)"
     R"("extends":null})",
     R"(ok {"id":"v","name":"n","collection":"c","resolvedType":"string","values":{},"description":""})"},
    {R"({"id":"v","name":"n","collection":"c","resolvedType":"string","values":{},"description":null})",
     "invalid type: null, expected a string",
     {},
     "invalid type: null, expected a string at line 1 column 92"},
    {R"({"id":"v","name":"n","collection":"c","resolvedType":"string","values":{},)"
     R"("hiddenFromPublishing":null})",
     "invalid type: null, expected a boolean",
     {},
     "invalid type: null, expected a boolean at line 1 column 101"},
    {R"({"id":"v","name":"n","collection":"c","resolvedType":"string","values":[]})",
     "invalid type: sequence, expected a map",
     {},
     "invalid type: sequence, expected a map at line 1 column 71"},
    // A second entry (in key order) that fails: its own error, no partial map.
    {R"({"id":"v","name":"n","collection":"c","resolvedType":"number",)"
     R"("values":{"m1":{"type":"number","value":1},"m2":{"type":"number"}}})",
     "missing field `value`",
     {},
     "missing field `value` at line 1 column 127"},
    {R"("v")",
     R"(invalid type: string "v", expected struct Variable)",
     {},
     R"(invalid type: string "v", expected struct Variable at line 1 column 3)"},
};

TEST(VariableCodec, VariableAcrossSources) {
    toys::expect_rows(kVariableRows, read_three<VariableCodec>);
}

TEST(VariableCodec, ScopesAbsentAndEmptyStayApart) {
    // Builds a minimal colour variable around the given `scopes` text. An empty argument leaves
    // the key out altogether, which is a different input from the text `null`.
    auto read = [](std::string_view scopes) {
        std::string text = R"({"id":"v","name":"n","collection":"c","resolvedType":"color","values":{})";
        // The inner += returns the string itself, so the key and then its value are appended in
        // one statement.
        if (!scopes.empty()) (text += R"(,"scopes":)") += scopes;
        text += '}';
        TextReader r(text);
        auto v = VariableCodec::from_text(r);
        // ASSERT_TRUE cannot be used here because it returns without a value and this lambda
        // returns one. A failed read therefore records the failure and falls through to nullopt,
        // which alone would look like a variable without scopes.
        EXPECT_TRUE(v) << text;
        return v ? v->scopes : std::nullopt;
    };
    EXPECT_EQ(read(""), std::nullopt);
    EXPECT_EQ(read("null"), std::nullopt);
    // An empty list is a real value and must not collapse into nullopt. Reading also keeps repeats
    // and their order, as the next check shows; dropping them is left to
    // normalize_variable_scopes.
    EXPECT_EQ(read("[]"), std::vector<std::string>{});
    EXPECT_EQ(read(R"(["GAP","GAP"])"), (std::vector<std::string>{"GAP", "GAP"}));

    Variable v;
    v.scopes.emplace();  // assigning a temporary draws a false "may be used uninitialized" from g++ 12
    // The difference has to survive writing too: a present but empty list is written as `[]`,
    // whereas an absent one leaves no key, as the rows for null scopes show.
    EXPECT_NE(render(v).find(R"("scopes":[])"), std::string::npos);
    EXPECT_TRUE(variable_to_value(v).at("scopes").is_array());
}

// The array order is id, name, modes, extends, and only the last may be left off, so three
// elements are enough and two are not. Modes accept the array and object forms side by side in one
// list, and are written with id first whatever order they were read in. A null `extends` is
// dropped from the output.
constexpr Golden kCollectionRows[] = {
    {R"(["VariableCollectionId:1","Theme",[]])",
     R"(ok {"id":"VariableCollectionId:1","name":"Theme","modes":[]})"},
    {R"(["VariableCollectionId:1","Theme"])",
     "invalid length 2, expected struct Collection with 4 elements",
     {},
     "invalid length 2, expected struct Collection with 4 elements at line 1 column 34"},
    {R"(["c","n",[],null,1])", "invalid length 5, expected fewer elements in array",
     "invalid length 5, expected 4 elements in sequence", "trailing characters at line 1 column 18"},
    {R"({"id":"c","name":"n","extends":null,"modes":[["m1","Light"],{"name":"Dark","id":"m2"}]})",
     R"(ok {"id":"c","name":"n","modes":[{"id":"m1","name":"Light"},{"id":"m2","name":"Dark"}]})"},
    {R"({"id":"c","name":"n"})", "missing field `modes`", {}, "missing field `modes` at line 1 column 21"},
    {R"({"id":"c","name":"n","modes":[["m1"]]})",
     "invalid length 1, expected struct Mode with 2 elements",
     {},
     "invalid length 1, expected struct Mode with 2 elements at line 1 column 36"},
    // A repeated key is refused from text even when its first value was null.
    {R"({"id":"c","name":"n","modes":[],"extends":null,"extends":"c0"})",
     R"(ok {"id":"c","name":"n","modes":[],"extends":"c0"})",
     {},
     "duplicate field `extends` at line 1 column 56"},
};

TEST(VariableCodec, CollectionAcrossSources) {
    toys::expect_rows(kCollectionRows, read_three<CollectionCodec>);
}

// Both lists default to empty when their key is missing, so `{}` and `[]` are complete inputs. An
// explicit null is not treated as missing and is refused.
constexpr Golden kVariablesRows[] = {
    {R"({})", R"(ok {"collections":[],"variables":[]})"},
    {R"([])", R"(ok {"collections":[],"variables":[]})"},
    {R"({"variables":null})",
     "invalid type: null, expected a sequence",
     {},
     "invalid type: null, expected a sequence at line 1 column 17"},
    {R"(5)",
     "invalid type: integer `5`, expected struct Variables",
     {},
     "invalid type: integer `5`, expected struct Variables at line 1 column 1"},
};

TEST(VariableCodec, VariablesAcrossSources) {
    toys::expect_rows(kVariablesRows, read_three<VariablesCodec>);
}

// The same mode in `values` twice keeps the later value (text and buffered content keep repeats).
TEST(VariableCodec, RepeatedModeKeepsTheLaterValue) {
    // Map keys follow a different rule from struct fields: a second `m` replaces the first,
    // leaving one entry with 2, whereas a second `extends` in a collection is an error when read
    // from text.
    TextReader r(R"({"m":{"type":"number","value":1},"m":{"type":"number","value":2}})");
    auto values = deserialize_variable_values(r);
    ASSERT_TRUE(values);
    ASSERT_EQ(values->size(), 1u);
    EXPECT_EQ(values->at("m"), VariableValue(NumberValue{2}));
    // `codeSyntax` is a map as well, so its repeated key follows the same rule and `b` wins.
    TextReader code(R"({"id":"v","name":"n","collection":"c","resolvedType":"color","values":{},)"
                    R"("codeSyntax":{"WEB":"a","WEB":"b"}})");
    auto v = VariableCodec::from_text(code);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->code_syntax.at("WEB"), "b");
}

// In `want`, nullopt and an empty list are different answers: nullopt means no scope list is kept
// at all, and an empty list means one is kept but none of its items survived.
struct ScopeRow {
    VariableType type;
    std::string_view items;  // a JSON array
    std::optional<std::vector<std::string>> want;
};

TEST(VariableCodec, NormalizeScopes) {
    using L = std::vector<std::string>;
    // Items that are not strings, are repeated, are spelled in another case or do not suit the
    // type are dropped, and the rest keep their order: FONT_SIZE, 3, FONT_SIZE, FRAME_FILL on a
    // number leaves only FONT_SIZE. The result is nullopt when ALL_SCOPES appears, wherever it
    // stands, or when the individual scopes together cover the type, as the five colour scopes or
    // the three string scopes do here. ALL_FILLS with the stroke and effect scopes is still kept
    // as a list.
    const ScopeRow rows[] = {
        {VariableType::number, R"(["FONT_SIZE",3,"FONT_SIZE","FRAME_FILL"])", L{"FONT_SIZE"}},
        {VariableType::color, R"(["ALL_FILLS"])", L{"ALL_FILLS"}},
        {VariableType::color, R"(["TEXT_FILL","STROKE_COLOR","SHAPE_FILL","EFFECT_COLOR","FRAME_FILL"])",
         std::nullopt},
        {VariableType::color, R"(["ALL_FILLS","STROKE_COLOR","EFFECT_COLOR"])",
         L{"ALL_FILLS", "STROKE_COLOR", "EFFECT_COLOR"}},
        {VariableType::number, R"(["ALL_FILLS"])", L{}},
        {VariableType::string, R"([])", L{}},
        {VariableType::string, R"(["ALL_SCOPES","GAP"])", std::nullopt},
        {VariableType::boolean, R"(["GAP","ALL_SCOPES"])", std::nullopt},
        {VariableType::boolean, R"(["TEXT_CONTENT",null])", L{}},
        {VariableType::string, R"(["FONT_STYLE","TEXT_CONTENT","FONT_FAMILY"])", std::nullopt},
        {VariableType::string, R"(["font_style","TEXT_CONTENT"])", L{"TEXT_CONTENT"}},
    };
    for (const auto& row : rows) {
        // The rows share one loop body, so the trace is what names the input behind a failure.
        SCOPED_TRACE(std::string(row.items));
        auto items = json_value_from_text(row.items);
        ASSERT_TRUE(items);
        // Every element is passed on, including the 3 and the null, so that skipping what is not a
        // string is tested in the normalizer itself.
        std::vector<Json> list(items->begin(), items->end());
        EXPECT_EQ(normalize_variable_scopes(row.type, list), row.want);
    }
}

TEST(VariableCodec, WrittenForms) {
    Variable v;
    v.id = "VariableID:3";
    v.name = "gap";
    v.collection = "VariableCollectionId:1";
    v.resolved_type = VariableType::number;
    Json tree = variable_to_value(v);
    // The tree prints its keys alphabetically, while the streaming writer below starts with `id`
    // and `name`. Unset optional fields are left out, but an empty `description` and empty
    // `values` are still written.
    EXPECT_EQ(json_to_compact_text(tree),
              R"({"collection":"VariableCollectionId:1","description":"","id":"VariableID:3","name":"gap",)"
              R"("resolvedType":"number","values":{}})");
    // The modes are added out of order on purpose of the check below: `m:1` is printed first
    // because the map orders its keys. The tree shows NaN as null.
    v.values["m:2"] = NumberValue{std::numeric_limits<double>::quiet_NaN()};
    v.values["m:1"] = NumberValue{12};
    EXPECT_EQ(json_to_compact_text(variable_to_value(v).at("values")),
              R"({"m:1":{"type":"number","value":12.0},"m:2":{"type":"number","value":null}})");
    // Text cannot hold the NaN (its reader refuses null there): it is written as 0.
    EXPECT_EQ(
        render(v),
        R"({"id":"VariableID:3","name":"gap","collection":"VariableCollectionId:1","resolvedType":"number",)"
        R"("values":{"m:1":{"type":"number","value":12.0},"m:2":{"type":"number","value":0.0}},)"
        R"("description":""})");
    // With `extends` unset the key is missing from the tree rather than null.
    Collection c{"VariableCollectionId:1", "Theme", {{"m:1", "Light"}}, std::nullopt};
    EXPECT_EQ(json_to_compact_text(collection_to_value(c)),
              R"({"id":"VariableCollectionId:1","modes":[{"id":"m:1","name":"Light"}],"name":"Theme"})");
    EXPECT_EQ(json_to_compact_text(variable_type_to_value(VariableType::boolean)), R"("boolean")");
}

std::string read_file(const std::string& name) {
    std::string_view model_data = PELTO_TEST_DATA;
    // Cuts by length without comparing the text, so PELTO_TEST_DATA must end in `/tests/data`. For
    // example `/src/model/tests/data` becomes `/src/model`, and the file is then looked up under
    // `/src/model/json/tests/data/`.
    model_data.remove_suffix(std::string_view("/tests/data").size());
    // Binary mode keeps the bytes as they are for the exact comparison. A file that cannot be
    // opened gives an empty string, which the caller checks for before parsing.
    std::ifstream in(std::string(model_data) + "/json/tests/data/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    // The writer ends without a newline, so trailing ones in the file would break the byte
    // comparison.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// Every kind of value, an extended collection and an inherited variable: text back byte for byte, and
// the same record through a value tree and buffered content.
TEST(VariableCodec, FixtureRoundTrips) {
    const std::string text = read_file("variables.json");
    ASSERT_FALSE(text.empty());
    TextReader r(text);
    auto vars = VariablesCodec::from_text(r);
    ASSERT_TRUE(vars) << vars.error().to_string();
    ASSERT_TRUE(r.finish());
    // Collects which alternatives of the variant occur. The count must equal the variant's size,
    // so adding a kind of value fails here until the fixture holds an example of it; otherwise the
    // round trip could pass without touching it.
    std::set<std::size_t> kinds;
    for (const auto& v : vars->variables)
        for (const auto& [mode, value] : v.values)
            kinds.insert(value.index());
    EXPECT_EQ(kinds.size(), std::variant_size_v<VariableValue>);

    // This holds only while the fixture is already in the writer's own form: compact, with the
    // writer's key order and number format. A change to any of these needs the fixture updated
    // too.
    EXPECT_EQ(render(*vars), text);
    // The tree is built from the parsed record, so this checks variables_to_value and from_value
    // as a pair. Records are compared rather than text because the tree orders its keys
    // differently.
    Json tree = variables_to_value(*vars);
    auto from_tree = VariablesCodec::from_value(tree);
    ASSERT_TRUE(from_tree) << from_tree.error().to_string();
    EXPECT_EQ(*from_tree, *vars);
    // Buffered content made from the tree inherits its alphabetical keys, so `type` comes before
    // `value` here. The opposite order is covered by the captured colour in ValueAcrossSources.
    auto content = content_from_json_value(tree);
    ASSERT_TRUE(content);
    auto from_content = VariablesCodec::from_buffered(*content);
    ASSERT_TRUE(from_content) << from_content.error().to_string();
    EXPECT_EQ(*from_content, *vars);
}

}  // namespace
}  // namespace brendosta::model::json
