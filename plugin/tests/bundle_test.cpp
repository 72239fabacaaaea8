/*
 * These tests pin the plug-in bundle format and the checks around it: the byte layout and its
 * round trip, the exact texts of refusals, version parsing and ordering, asset names, and the
 * SHA-256 hex form. A small sample bundle, built on a real module fixture, goes through the
 * writer, the reader and the checker. Malformed input is assembled by hand from little-endian
 * length fields instead, so the reader is tested independently of the writer. Most refusals are
 * compared as whole strings, so rewording an error message means changing it here too.
 */
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "plugin/bundle.h"

namespace brendosta::plugin {
namespace {

// Opened in binary mode so that no byte of the module is translated. A missing file records a test
// failure and yields an empty string; the test itself goes on.
std::string fixture(std::string_view name) {
    std::ifstream in(std::string(PELTO_WASM_FIXTURES) + "/" + std::string(name) + ".wasm", std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lowest byte first, always four chars, zeros included: 33 becomes 21 00 00 00 in hex.
std::string le32(std::uint32_t v) {
    return {char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24 & 0xff)};
}

// Folds both outcomes into one string, so a table case can expect "ok" or an error text with the
// same comparison.
std::string read_error(std::string_view bytes, std::size_t limit = kMaxBundleBytes) {
    auto r = read_plugin_bundle(bytes, limit);
    return r ? std::string("ok") : r.error();
}

// The explicit length 6 keeps the NUL inside the logo data, which a plain literal would end at.
// The second asset has no data, so the round trip covers both binary and empty content.
PluginBundle sample() {
    return PluginBundle{R"({"id":"a.b","name":"Tidy","version":"1.2.0","main":"m.wasm"})",
                        fixture("echo"),
                        {{"logo.png", std::string("\x89PNG\0\1", 6)}, {"notes.txt", ""}}};
}

TEST(PluginBundle, WritesTheLayoutAndReadsItBack) {
    const PluginBundle b = sample();
    const std::string bytes = write_plugin_bundle(b);
    // 20 is the 8-byte magic plus three 4-byte fields: manifest length, module length and asset
    // count. Each asset adds 8 for its name length and data length.
    std::size_t expected = 20 + b.manifest.size() + b.module.size();
    for (const auto& a : b.assets)
        expected += 8 + a.name.size() + a.data.size();
    ASSERT_EQ(bytes.size(), expected);
    EXPECT_EQ(bytes.substr(0, 8), "KWPLUGB1");
    EXPECT_EQ(bytes.substr(8, 4), le32(static_cast<std::uint32_t>(b.manifest.size())));
    auto back = read_plugin_bundle(bytes, kMaxBundleBytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, b);
    // Writing what was read must give identical bytes, so the encoding is stable.
    EXPECT_EQ(write_plugin_bundle(*back), bytes);

    // No assets: the count is still there, and nothing may follow it.
    const std::string empty = write_plugin_bundle(PluginBundle{});
    EXPECT_EQ(empty, "KWPLUGB1" + le32(0) + le32(0) + le32(0));
    EXPECT_EQ(read_error(empty), "ok");
    // The first 16 bytes hold the magic and two zero lengths, so only the asset count is missing.
    EXPECT_EQ(read_error(empty.substr(0, 16)), "the bundle is cut short");
    EXPECT_EQ(read_error(empty + "x"), "1 bytes after the bundle");
}

TEST(PluginBundle, ReadRefusals) {
    // An empty manifest and an empty module, so that the next field read is the asset count.
    const std::string head = "KWPLUGB1" + le32(0) + le32(0);
    struct Case {
        std::string bytes;
        std::string want;
    };
    // Each input breaks one rule. The length 5 is followed by only three bytes, and in the bad
    // asset name 0xC3 opens a two-byte UTF-8 sequence that "(" cannot continue.
    const Case cases[] = {
        {"KWPLUGB", "that isn't a Pelto plugin bundle"},
        {"KWPLUGB2" + le32(0), "that isn't a Pelto plugin bundle"},
        {"KWPLUGB1", "the bundle is cut short"},
        {"KWPLUGB1" + le32(5) + "abc", "the bundle is cut short"},
        {"KWPLUGB1" + le32(1) + "\xff" + le32(0) + le32(0), "the bundle's manifest isn't UTF-8 text"},
        // The count is judged before any asset is read, even with nothing after it.
        {head + le32(33), "the bundle has more than 32 assets"},
        {head + le32(0xffffffff), "the bundle has more than 32 assets"},
        {head + le32(1) + le32(2) + "\xc3(" + le32(0), "the bundle's asset name isn't UTF-8 text"},
        {head + le32(1) + le32(1) + "a" + le32(4) + "abc", "the bundle is cut short"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_error(c.bytes), c.want) << c.want;
}

TEST(PluginBundle, SizeLimitIsInclusive) {
    std::string bytes = "KWPLUGB1" + le32(0);
    // The 8 bytes held back are the module length and the asset count, so the total lands exactly
    // on the limit.
    const std::size_t module = kMaxBundleBytes - bytes.size() - 8;
    bytes += le32(static_cast<std::uint32_t>(module)) + std::string(module, '\0') + le32(0);
    ASSERT_EQ(bytes.size(), kMaxBundleBytes);
    EXPECT_EQ(read_error(bytes), "ok");
    // Sizes are printed in whole KB, rounded down, so one byte too many still reads as 32768 KB.
    EXPECT_EQ(read_error(bytes + "x"), "the bundle is 32768 KB, over the 32768 KB limit");
    // 2047 / 1024 gives 1. The input has no valid magic either, so the size is judged first.
    EXPECT_EQ(read_error(std::string(2047, 'x'), 1024), "the bundle is 1 KB, over the 1 KB limit");
}

TEST(PluginVersion, ParseAndCompare) {
    // 18446744073709551615 is the largest 64-bit unsigned value; one more must be refused, not
    // wrap to 0.
    for (std::string_view ok : {"1", "1.0.0", "0001.2", "18446744073709551615", "1.2.3.4"})
        EXPECT_TRUE(parse_plugin_version(ok)) << ok;
    for (std::string_view bad :
         {"", "1.2.3.4.5", "v1", "1.", ".1", "1..2", "1.-2", "18446744073709551616", "1 .2", "+1"})
        EXPECT_FALSE(parse_plugin_version(bad)) << bad;
    EXPECT_FALSE(parse_plugin_version(std::string(33, '1')));
    // A long run of digits is fine while its value fits.
    EXPECT_TRUE(parse_plugin_version(std::string(32, '0')));
    EXPECT_EQ(*parse_plugin_version("0001.2"), (std::vector<std::uint64_t>{1, 2}));

    // A missing trailing number counts as 0, and parts compare as numbers: 10 is above 9, though
    // as text "1.10" sorts before "1.9".
    EXPECT_EQ(compare_plugin_versions("2.0", "2"), std::strong_ordering::equal);
    EXPECT_EQ(compare_plugin_versions("1.10", "1.9"), std::strong_ordering::greater);
    EXPECT_EQ(compare_plugin_versions("1.2", "1.2.1"), std::strong_ordering::less);
    // These neighbours would come out equal if compared as doubles.
    EXPECT_EQ(compare_plugin_versions("18446744073709551615", "18446744073709551614"),
              std::strong_ordering::greater);
    EXPECT_FALSE(compare_plugin_versions("1", "v2"));
}

TEST(PluginBundle, AssetNames) {
    for (std::string_view ok : {"logo.png", "a", "x-y_z.v2.json", "com10.png", "console.txt", "lpt.txt"})
        EXPECT_TRUE(check_asset_name(ok)) << ok;
    // Windows device names are refused in any letter case and with an extension too, while longer
    // names such as com10 or console pass.
    for (std::string_view bad : {"", ".hidden", "name.", "a b.png", "caf\u00e9.png", "dir/x.png", "NUL",
                                 "Aux.png", "com3.txt", "LPT9.txt", "con"})
        EXPECT_FALSE(check_asset_name(bad)) << bad;
    EXPECT_TRUE(check_asset_name(std::string(64, 'a')));
    auto long_name = check_asset_name(std::string(65, 'a'));
    ASSERT_FALSE(long_name);
    // The message quotes only the first 40 characters of an overlong name.
    EXPECT_EQ(long_name.error(),
              "asset `" + std::string(40, 'a') +
                  "` must be a plain file name: 1\u201364 letters, digits, `.`, `-` or `_`");
}

TEST(PluginBundle, Checks) {
    struct Case {
        std::function<void(PluginBundle&)> edit;
        std::string want;
    };
    const Case cases[] = {
        {[](PluginBundle&) {}, "ok"},
        {[](PluginBundle& b) { b.manifest = R"({"id":"a.b","name":"Tidy","main":"m.wasm"})"; },
         "a plugin in a directory needs a version of 1\u20134 numbers like 1.0.0 in its manifest (got ``)"},
        {[](PluginBundle& b) { b.manifest = R"({"id":"a.b","name":"Tidy","version":"v1","main":"m.wasm"})"; },
         "a plugin in a directory needs a version of 1\u20134 numbers like 1.0.0 in its manifest (got `v1`)"},
        {[](PluginBundle& b) { b.module = "not wasm"; }, "Tidy: not a valid plugin module: "},
        {[](PluginBundle& b) {
             // All 33 share one name, yet the count is what gets reported, so it is checked before
             // duplicates.
             b.assets.assign(33, BundleAsset{"a", ""});
         },
         "more than 32 assets"},
        // An early duplicate is reported before a later bad name, quoting the second one.
        {[](PluginBundle& b) {
             // The names differ only in case, which would collide on a case-insensitive file
             // system.
             b.assets = {{"Logo.png", ""}, {"logo.PNG", ""}, {"a b", ""}};
         },
         "two assets are called `logo.PNG`"},
        {[](PluginBundle& b) {
             b.assets = {{"Aux.png", ""}};
         },
         "asset `Aux.png` must be a plain file name: 1\u201364 letters, digits, `.`, `-` or `_`"},
    };
    for (const auto& c : cases) {
        // A fresh sample per case keeps one edit from leaking into the next.
        PluginBundle b = sample();
        c.edit(b);
        auto m = check_plugin_bundle(b);
        const std::string got = m ? std::string("ok") : m.error();
        // An expectation ending in ": " is matched as a prefix, because the module parser's own
        // detail follows it.
        if (c.want.ends_with(": "))
            EXPECT_TRUE(got.starts_with(c.want)) << got;
        else
            EXPECT_EQ(got, c.want);
    }
    auto m = check_plugin_bundle(sample());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->id, "a.b");
    EXPECT_EQ(m->version, "1.2.0");
}

TEST(PluginBundle, Sha256LowerHex) {
    // The comparison is on exact text, so upper-case digits would fail.
    EXPECT_EQ(sha256_lower_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_lower_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace brendosta::plugin
