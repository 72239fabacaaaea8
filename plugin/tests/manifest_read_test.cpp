/*
 * Feeds JSON text to the manifest reader and checks what comes out: the defaults it fills in, the
 * exact wording of each refusal, and the form the manifest takes when written again. Most checks
 * compare compact JSON text, which shows omitted keys and number formats as well as values. Text
 * goes through deserialize_manifest, while values already parsed go through manifest_from_json or
 * installed_plugins_from_json. The last test covers the list of installed plug-ins, whose entries
 * wrap a manifest with an optional path and source.
 */
#include <string>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/text_reader.h"
#include "plugin/manifest.h"

namespace brendosta::plugin {
namespace {

// Folds success and failure into one string, so that a table can hold both kinds of case in one
// column. It takes the bare message; the position is added only by to_string().
std::string read_error(std::string_view text) {
    auto m = deserialize_manifest(text);
    return m ? std::string("ok") : m.error().message;
}

TEST(ManifestRead, MinimalManifestTakesTheDefaultsAndWritesTheFixedKeys) {
    auto m = deserialize_manifest(R"({"id":"a.b","name":"A","main":"m.wasm"})");
    ASSERT_TRUE(m) << m.error().to_string();
    EXPECT_EQ(m->api, 1u);
    EXPECT_EQ(m->permissions.access, Access::read);
    EXPECT_TRUE(m->commands.empty());
    EXPECT_FALSE(m->widget);
    // The text, number and flag defaults differ when written: an empty version and an empty
    // commands list stay, while description, author and a false widget are left out.
    EXPECT_EQ(json::json_to_compact_text(manifest_to_json(*m)),
              R"({"api":1,"commands":[],"id":"a.b","main":"m.wasm","name":"A",)"
              R"("permissions":{"access":"read"},"version":""})");
}

// Each text is read on its own and must give exactly this message, or "ok". Most cases start from
// the smallest valid manifest and spoil one thing, so the message can come only from that.
TEST(ManifestRead, FormAndTypeErrors) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The api bound is that of 32 bits: 4294967295 is read and 4294967296 refused, as is 3.0
    // although it is whole. `value` is another name for `default`, so giving both counts as a
    // duplicate. A manifest may also be an array in field order: `main` is the sixth element, so
    // six are enough and two are too few, while an eleventh is trailing text. An enum may be
    // written as an object with a null value.
    const Case cases[] = {
        {R"({})", "missing field `id`"},
        {R"({"id":"a","name":"A"})", "missing field `main`"},
        {R"({"id":"a","name":"A","main":"m.wasm","api":4294967295})", "ok"},
        {R"({"id":"a","name":"A","main":"m.wasm","api":4294967296})",
         "invalid value: integer `4294967296`, expected u32"},
        {R"({"id":"a","name":"A","main":"m.wasm","api":3.0})",
         "invalid type: floating point `3.0`, expected u32"},
        {R"({"id":"a","name":"A","main":"m.wasm","api":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"id":"a","name":"A","main":"m.wasm","description":null})",
         "invalid type: null, expected a string"},
        {R"({"id":"a","name":"A","main":"m.wasm","widget":1})",
         "invalid type: integer `1`, expected a boolean"},
        {R"({"id":"a","name":"A","main":"m.wasm","widget":"true"})",
         "invalid type: string \"true\", expected a boolean"},
        {R"({"id":"a","name":"A","main":"m.wasm","permissions":{"access":"Write"}})",
         "unknown variant `Write`, expected `read` or `write`"},
        {R"({"id":"a","name":"A","main":"m.wasm","commands":[{"id":"r","label":"R","params":[{"type":"Text"}]}]})",
         "unknown variant `Text`, expected one of `text`, `number`, `boolean`, `select`, `color`, `list`, "
         "`button`, `note`"},
        {R"({"id":"a","name":"A","main":"m.wasm","id":"b"})", "duplicate field `id`"},
        {R"({"id":"a","name":"A","main":"m.wasm","commands":[{"id":"r","label":"R","params":[{"default":1,"value":2}]}]})",
         "duplicate field `default`"},
        {R"({"id":"a","name":"A","main":"m.wasm","commands":[{"id":"r"}]})", "missing field `label`"},
        {R"({"id":"a","name":"A","main":"m.wasm","commands":[{"id":"r","label":"R","params":[{"min":"1"}]}]})",
         "invalid type: string \"1\", expected f64"},
        {R"({"Id":"a","name":"A","main":"m.wasm"})", "missing field `id`"},
        {R"({"id":"a","name":"A","main":"m.wasm"} x)", "trailing characters"},
        // The count is the number of elements the manifest has.
        {R"(["a","A"])", "invalid length 2, expected struct Manifest with 10 elements"},
        {R"([])", "invalid length 0, expected struct Manifest with 10 elements"},
        {R"(["a","A","","","","m.wasm",1,{},[],false,0])", "trailing characters"},
        {R"(["a","A","","","","m.wasm"])", "ok"},
        {R"(5)", "invalid type: integer `5`, expected struct Manifest"},
        {R"({"id":"a","name":"A","main":"m.wasm","permissions":{"access":{"write":null}}})", "ok"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_error(c.text), c.message) << c.text;
}

// Unknown keys are skipped at both levels, whatever they hold. The four parameters cover an empty
// object, the `value` alias, a null default and an unknown key.
TEST(ManifestRead, ParametersReadAliasesAndDropNullDefaults) {
    auto m = deserialize_manifest(
        R"({"id":"a","name":"A","main":"m.wasm","unknown":{"deep":[1,2]},"commands":[{"id":"r","label":"R",)"
        R"("params":[{},{"value":5},{"default":null,"min":1},{"x":true}]}]})");
    ASSERT_TRUE(m) << m.error().to_string();
    const auto& params = m->commands.at(0).params;
    // The size is asserted first because the lines below index into the list.
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(json::json_to_compact_text(param_to_json(params[0])), R"({"name":"","type":"text"})");
    EXPECT_EQ(json::json_to_compact_text(param_to_json(params[1])),
              R"({"default":5,"name":"","type":"text"})");
    // A null default is the same as none, so the written form below has no `default` key.
    EXPECT_FALSE(params[2].default_value);
    // The integer 1 given as `min` is held as a double and is written back as 1.0.
    EXPECT_EQ(json::json_to_compact_text(param_to_json(params[2])), R"({"min":1.0,"name":"","type":"text"})");
}

// Two ways back are checked: through the JSON value, and through the compact text. Every manifest
// field is filled in, so a field lost on either way would show.
TEST(ManifestRead, WrittenValueReadsBackEqual) {
    const std::string text =
        R"({"id":"a","name":"A","version":"1","description":"d","author":"x","main":"m.wasm","api":3,)"
        R"("permissions":{"access":"write","commands":["node.*"]},"widget":true,"commands":[{"id":"r",)"
        R"("label":"R","params":[{"name":"n","label":"N","type":"number","default":2.5,"min":0,"max":9,)"
        R"("options":["a"]}]}]})";
    auto m = deserialize_manifest(text);
    ASSERT_TRUE(m) << m.error().to_string();
    const json::Json written = manifest_to_json(*m);
    auto again = manifest_from_json(written);
    ASSERT_TRUE(again) << again.error().to_string();
    EXPECT_EQ(json::json_to_compact_text(manifest_to_json(*again)), json::json_to_compact_text(written));
    auto from_text = deserialize_manifest(write_manifest_text(*m));
    ASSERT_TRUE(from_text);
    // The text has its keys in declaration order and the value has them sorted; turning both into
    // a value first makes them comparable.
    EXPECT_EQ(json::json_to_compact_text(manifest_to_json(*from_text)), json::json_to_compact_text(written));
}

TEST(ManifestRead, NestingStopsAt128Levels) {
    // `levels` must be at least 1, since the subtraction is unsigned. For 127 it gives the object
    // and 126 arrays.
    auto nested = [](std::size_t levels) {
        // The manifest object is the first level; an unknown key carries the rest.
        return R"({"id":"a","name":"A","main":"m.wasm","x":)" + std::string(levels - 1, '[') +
               std::string(levels - 1, ']') + "}";
    };
    EXPECT_EQ(read_error(nested(127)), "ok");
    // The object and 127 arrays make 128 levels, the first depth refused.
    EXPECT_EQ(read_error(nested(128)), "recursion limit exceeded");
}

TEST(ManifestRead, ErrorsCarryTheirPosition) {
    auto m = deserialize_manifest("{\n\"id\": 5}");
    ASSERT_FALSE(m);
    // Lines and columns count from 1: on the second line `"id":` takes five columns and the space
    // the sixth, so column 7 is the 5 itself.
    EXPECT_EQ(m.error().to_string(), "invalid type: integer `5`, expected a string at line 2 column 7");
}

TEST(InstalledPlugins, ReadAndWrittenWithTheirPath) {
    auto read = [](std::string_view text) {
        auto v = json::json_value_from_text(text);
        EXPECT_TRUE(v) << text;
        return installed_plugins_from_json(*v);
    };
    // The first entry has a null source, the second has neither path nor source; both are read.
    auto list = read(R"([{"manifest":{"id":"a","name":"A","main":"m.wasm"},"path":"/p","source":null},)"
                     R"({"manifest":{"id":"b","name":"B","main":"m.wasm"}}])");
    ASSERT_TRUE(list) << list.error().to_string();
    ASSERT_EQ(list->size(), 2u);
    EXPECT_FALSE((*list)[0].source);
    EXPECT_FALSE((*list)[1].path);
    // The entry without a path lasts only until the state is written.
    EXPECT_EQ(json::json_to_compact_text(installed_plugins_to_json(*list)),
              R"([{"manifest":{"api":1,"commands":[],"id":"a","main":"m.wasm","name":"A",)"
              R"("permissions":{"access":"read"},"version":""},"path":"/p"}])");
    EXPECT_EQ(read(R"([{"path":"/p"}])").error().message, "missing field `manifest`");
    // Like a manifest, an entry may be an array of its fields, and an empty one lacks the required
    // manifest.
    EXPECT_EQ(read(R"([[]])").error().message,
              "invalid length 0, expected struct InstalledPlugin with 3 elements");
    // An error inside the manifest comes out with its own message, without mention of the entry
    // around it.
    EXPECT_EQ(read(R"([{"manifest":{"id":"a","name":"A"}}])").error().message, "missing field `main`");
}

}  // namespace
}  // namespace brendosta::plugin
