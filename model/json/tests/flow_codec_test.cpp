// A page's flows and prototype settings read from value trees, buffered content and text, and written
// back as value trees and compact text.

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/tests/json_toys.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/flow_codec.h"
#include "model/json/tests/prototype_fixture.h"

namespace brendosta::model::json {
namespace {

using testing::read_three;
using testing::text_of;
using toys::expect_rows;
using toys::Golden;

// Binds a codec and its writer into a function of the text alone, the shape expect_rows calls for
// each row. An accepted input comes back as "ok " and the flow written again.
toys::Outcomes read_flow(std::string_view text) {
    return read_three<FlowCodec>(text, serialize_flow);
}
// The list has a codec of its own, so errors raised inside an element are seen as they pass out
// through the sequence.
toys::Outcomes read_flows(std::string_view text) {
    return read_three<FlowListCodec>(text, serialize_flow_list);
}
// Settings are written back without optional fields that hold their defaults, so an accepted row
// shows such a field only when its value differs.
toys::Outcomes read_settings(std::string_view text) {
    return read_three<PrototypeSettingsCodec>(text, serialize_prototype_settings);
}

// The sources part over a repeated name. A value tree has merged the two keys by the time it is
// read, so the last one wins, while the text reader meets both and stops after the second key, at
// column 28.
TEST(FlowCodec, ReadsEverySource) {
    // Columns are the input, then the outcomes for a value tree, buffered content and text. An
    // empty buffered column means the same outcome as the tree. In array form description may be
    // left off, yet the length error counts it: ["a"] lacks start and is told that 3 elements were
    // expected. With four elements, text stops at column 12, on the fourth.
    const Golden rows[] = {
        {R"({"name":"a","start":12})", R"(ok {"name":"a","start":12,"description":""})"},
        {R"({"description":"d","start":7,"name":"Main","x":[1]})",
         R"(ok {"name":"Main","start":7,"description":"d"})"},
        // Required fields are reported in declaration order.
        {R"({"start":12})", "missing field `name`", {}, "missing field `name` at line 1 column 12"},
        {"{}", "missing field `name`", {}, "missing field `name` at line 1 column 2"},
        {R"({"name":"a"})", "missing field `start`", {}, "missing field `start` at line 1 column 12"},
        {R"({"name":"a","start":-1})",
         "invalid value: integer `-1`, expected u64",
         {},
         "invalid value: integer `-1`, expected u64 at line 1 column 22"},
        {R"({"name":"a","start":1,"name":"b"})",
         R"(ok {"name":"b","start":1,"description":""})",
         {},
         "duplicate field `name` at line 1 column 28"},
        {R"(["a",3])", R"(ok {"name":"a","start":3,"description":""})"},
        {R"(["a"])",
         "invalid length 1, expected struct Flow with 3 elements",
         {},
         "invalid length 1, expected struct Flow with 3 elements at line 1 column 5"},
        {"[]",
         "invalid length 0, expected struct Flow with 3 elements",
         {},
         "invalid length 0, expected struct Flow with 3 elements at line 1 column 2"},
        {R"(["a",3,"d",4])", "invalid length 4, expected fewer elements in array",
         "invalid length 4, expected 3 elements in sequence", "trailing characters at line 1 column 12"},
        {R"("a")",
         R"(invalid type: string "a", expected struct Flow)",
         {},
         R"(invalid type: string "a", expected struct Flow at line 1 column 3)"},
    };
    expect_rows(rows, read_flow);
    // Elements may mix the map and array forms. In the second row the error sits at column 35, the
    // end of the second element, so the third, also faulty, is not reached. A map in place of the
    // list is refused at column 0, before its brace is consumed, whereas null is refused after its
    // 4 characters.
    const Golden lists[] = {
        {R"([{"name":"a","start":1},["b",2,"c"]])",
         R"(ok [{"name":"a","start":1,"description":""},{"name":"b","start":2,"description":"c"}])"},
        {R"([{"name":"a","start":1},{"start":2},{}])",
         "missing field `name`",
         {},
         "missing field `name` at line 1 column 35"},
        {"null",
         "invalid type: null, expected a sequence",
         {},
         "invalid type: null, expected a sequence at line 1 column 4"},
        {R"({"name":"a","start":1})",
         "invalid type: map, expected a sequence",
         {},
         "invalid type: map, expected a sequence at line 1 column 0"},
    };
    expect_rows(lists, read_flows);
}

// The background is 30/255 on three channels, printed as a 32-bit number. The leading "ok "
// belongs to the read outcome, so tests of the bare writer skip it with substr(3). Color, custom
// size and responsive are missing because they hold their defaults.
constexpr std::string_view kDefaultSettings =
    R"(ok {"device":"None","background":{"r":0.11764706,"g":0.11764706,"b":0.11764706,"a":1.0},)"
    R"("rotation":"portrait"})";
// Differs from the defaults in rotation alone, so the rows that spell landscape in different ways
// can share it.
constexpr std::string_view kLandscape =
    R"(ok {"device":"None","background":{"r":0.11764706,"g":0.11764706,"b":0.11764706,"a":1.0},)"
    R"("rotation":"landscape"})";

// Covers the places where settings are lenient and where they are strict: unknown keys and missing
// fields pass, but a field that is present must have the right type, and null does not stand for a
// missing one.
TEST(PrototypeSettingsCodec, ReadsEverySource) {
    // custom_size and customSize name one field. A tree keeps them as two different keys, so
    // giving both is a duplicate in every source, unlike a key repeated with the same spelling. A
    // rotation may be a map with one key and null content; an empty map as content is taken from
    // buffered content only. In the array form the order is device, background, rotation, color,
    // custom size, responsive, and a three-number background gets alpha 1.
    const Golden rows[] = {
        {"{}", kDefaultSettings},
        {"[]", kDefaultSettings},
        {R"({"device":"iPhone 99","color":"Midnight","responsive":true,"custom_size":[1280,720.5],"x":0})",
         R"(ok {"device":"iPhone 99","background":{"r":0.11764706,"g":0.11764706,"b":0.11764706,"a":1.0},)"
         R"("rotation":"portrait","color":"Midnight","custom_size":[1280.0,720.5],"responsive":true})"},
        {R"({"customSize":[390,844],"background":[1,1,1]})",
         R"(ok {"device":"None","background":{"r":1.0,"g":1.0,"b":1.0,"a":1.0},"rotation":"portrait",)"
         R"("custom_size":[390.0,844.0]})"},
        {R"({"custom_size":[1,2],"customSize":[3,4]})",
         "duplicate field `custom_size`",
         {},
         "duplicate field `custom_size` at line 1 column 33"},
        {R"({"rotation":"landscape"})", kLandscape},
        {R"({"rotation":{"landscape":null}})", kLandscape},
        {R"({"rotation":{"landscape":{}}})", "invalid type: map, expected unit", kLandscape,
         "invalid type: map, expected unit at line 1 column 25"},
        {R"({"rotation":{"landscape":0}})",
         "invalid type: integer `0`, expected unit",
         {},
         "invalid type: integer `0`, expected unit at line 1 column 26"},
        {R"({"rotation":"Portrait"})",
         "unknown variant `Portrait`, expected `portrait` or `landscape`",
         {},
         "unknown variant `Portrait`, expected `portrait` or `landscape` at line 1 column 22"},
        {R"({"rotation":1})",
         "invalid type: integer `1`, expected string or map",
         {},
         "expected value at line 1 column 13"},
        {R"({"custom_size":[1]})",
         "invalid length 1, expected an array of length 2",
         {},
         "invalid length 1, expected an array of length 2 at line 1 column 18"},
        {R"({"custom_size":{}})",
         "invalid type: map, expected an array of length 2",
         {},
         "invalid type: map, expected an array of length 2 at line 1 column 15"},
        {R"({"custom_size":[1,2,3]})", "invalid length 3, expected fewer elements in array",
         "invalid length 3, expected 2 elements in sequence", "trailing characters at line 1 column 21"},
        {R"({"responsive":1})",
         "invalid type: integer `1`, expected a boolean",
         {},
         "invalid type: integer `1`, expected a boolean at line 1 column 15"},
        // Null is not absence.
        {R"({"background":null})",
         "data did not match any variant of untagged enum ColorRepr",
         {},
         "data did not match any variant of untagged enum ColorRepr at line 1 column 18"},
        {R"(["None",[0,0,0],"portrait","","1280",false])",
         R"(invalid type: string "1280", expected an array of length 2)",
         {},
         R"(invalid type: string "1280", expected an array of length 2 at line 1 column 36)"},
        {R"(["None",[0,0,0],"portrait","",[1,1],false,0])",
         "invalid length 7, expected fewer elements in array",
         "invalid length 7, expected 6 elements in sequence", "trailing characters at line 1 column 43"},
        {"null",
         "invalid type: null, expected struct PrototypeSettings",
         {},
         "invalid type: null, expected struct PrototypeSettings at line 1 column 4"},
    };
    expect_rows(rows, read_settings);
}

// Buffered content may name a field by its position; positions past the last field are ignored keys.
TEST(PrototypeSettingsCodec, PositionalKeysInBufferedContent) {
    // The map is a list of pairs, which lets the test hold keys that are not strings, and repeated
    // ones, neither of which a value tree could carry.
    BufferedValue::Map m;
    // Positions count from 0 in declaration order: device, background, then rotation at 2.
    m.push_back({BufferedValue(std::uint64_t{2}), BufferedValue(std::string("landscape"))});
    // Position 5 is responsive, the last field. The key is an 8-bit number here and a 64-bit one
    // above, and both widths must be understood.
    m.push_back({BufferedValue::of(std::uint8_t{5}), BufferedValue(true)});
    // Position 9 lies past the last field, so its value is ignored whatever its type.
    m.push_back({BufferedValue(std::uint64_t{9}), BufferedValue(std::string("anything"))});
    auto s = prototype_settings_from_content(BufferedValue(m));
    ASSERT_TRUE(s) << s.error().to_string();
    EXPECT_EQ(s->rotation, Orientation::landscape);
    EXPECT_TRUE(s->responsive);
    // The same field is now given once by position and once by name. Both resolve to rotation, so
    // the second is a duplicate even though the keys look different.
    m.push_back(entry("rotation", BufferedValue(std::string("portrait"))));
    EXPECT_EQ(prototype_settings_from_content(BufferedValue(m)).error().message,
              "duplicate field `rotation`");
    // A signed key is refused outright and not treated as a position past the end, which would
    // have been ignored.
    BufferedValue::Map signed_key;
    signed_key.push_back({BufferedValue(std::int64_t{-1}), BufferedValue()});
    EXPECT_EQ(prototype_settings_from_content(BufferedValue(signed_key)).error().message,
              "invalid type: integer `-1`, expected field identifier");
}

TEST(PrototypeSettingsCodec, WritersLeaveOutWhatReadsAsTheDefault) {
    const PrototypeSettings defaults;
    // Skips the "ok " of the shared constant, because the writer's output has no such prefix.
    EXPECT_EQ(text_of(defaults, serialize_prototype_settings), kDefaultSettings.substr(3));
    const Json tree = prototype_settings_to_value(defaults);
    // Collects the keys to show that the tree form leaves out the same optional fields as the text
    // form. They arrive sorted by name, which is why background comes before device.
    std::vector<std::string> keys;
    for (auto it = tree.begin(); it != tree.end(); ++it)
        keys.push_back(it.key());
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(keys, (std::vector<std::string>{"background", "device", "rotation"}));

    // Changes each field except the background, so the optional ones must now be written and a
    // lost field would show in the comparison with the original.
    PrototypeSettings custom;
    custom.device = "Custom size";
    custom.rotation = Orientation::landscape;
    custom.color = "Silver";
    custom.custom_size = {1280, 720.5};
    custom.responsive = true;
    const Json full = prototype_settings_to_value(custom);
    // The whole number 1280 is written as 1280.0, since sizes are floating point.
    EXPECT_EQ(json_to_compact_text(full["custom_size"]), "[1280.0,720.5]");
    EXPECT_EQ(json_to_compact_text(full["color"]), R"("Silver")");
    EXPECT_EQ(json_to_compact_text(full["rotation"]), R"("landscape")");
    EXPECT_EQ(full["responsive"], true);
    // Reading back must restore an equal record from the tree here, and from text below. The two
    // forms have separate writers and readers, so one passing says nothing about the other.
    auto back = PrototypeSettingsCodec::from_value(full);
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back, custom);
    const std::string text = text_of(custom, serialize_prototype_settings);
    TextReader reader(text);
    auto from_text = deserialize_prototype_settings(reader);
    ASSERT_TRUE(from_text) << from_text.error().to_string();
    EXPECT_EQ(*from_text, custom);
}

// A size that is not finite would be written as null, which its reader refuses: the default size is
// written in its place (and so left out).
TEST(PrototypeSettingsCodec, NonFiniteSizeStaysReadable) {
    PrototypeSettings s;
    // One bad component is enough to drop the pair: the finite 844 is not kept, as a size needs
    // both numbers.
    s.custom_size = {std::numeric_limits<double>::quiet_NaN(), 844};
    EXPECT_EQ(text_of(s, serialize_prototype_settings), kDefaultSettings.substr(3));
    EXPECT_FALSE(prototype_settings_to_value(s).contains("custom_size"));
    // A colour is handled channel by channel instead. The infinite green comes back as 0 while
    // red, blue and alpha keep their values, so the background stays readable.
    s.background.g = -std::numeric_limits<float>::infinity();
    auto back = PrototypeSettingsCodec::from_value(prototype_settings_to_value(s));
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(back->background, (Color{30.0f / 255.0f, 0, 30.0f / 255.0f, 1}));
}

TEST(FlowCodec, Writers) {
    const Flow flow{"Flow 1", 12, ""};
    // The tree form sorts its keys, so description leads; the direct form below keeps declaration
    // order. An empty description is written in both, unlike the optional settings.
    EXPECT_EQ(json_to_compact_text(flow_to_value(flow)), R"({"description":"","name":"Flow 1","start":12})");
    EXPECT_EQ(text_of(flow, serialize_flow), R"({"name":"Flow 1","start":12,"description":""})");
    // The second flow carries the hard cases: the largest unsigned 64-bit number, which a signed
    // or floating-point step would damage, and a quote and a line break that need escaping.
    const std::vector<Flow> flows = {flow, Flow{"Onboarding \"B\"", 18446744073709551615u, "second\npath"}};
    auto back = FlowListCodec::from_value(flow_list_to_value(flows));
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back, flows);
    const std::string text = text_of(flows, serialize_flow_list);
    // The reader works over text, so the string is kept in a named local that outlives it.
    TextReader reader(text);
    auto from_text = FlowListCodec::from_text(reader);
    ASSERT_TRUE(from_text) << from_text.error().to_string();
    EXPECT_EQ(*from_text, flows);
    EXPECT_EQ(json_to_compact_text(device_rotation_to_value(Orientation::landscape)), R"("landscape")");
}

}  // namespace
}  // namespace brendosta::model::json
