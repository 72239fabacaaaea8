/*
 * Pins the exact error texts that commands share, then the checks and matching of batch rename
 * settings. The error texts are compared whole, since a changed word or quote would show up in
 * what callers receive. The rename tests go through `rename_options` first and, where it succeeds,
 * pass its result to `rename_matches`, the same order a caller has to follow.
 */
#include "engine/params/command_errors.h"

#include <gtest/gtest.h>

#include "engine/params/rename_options.h"

namespace brendosta::engine {
namespace {

TEST(CommandErrors, TextsOfTheSharedErrors) {
    struct Case {
        EngineError error;
        const char* text;
    };
    const Case cases[] = {
        {must_be_bool_error("node.set", "visible"),
         "invalid parameters for `node.set`: `visible` must be true or false"},
        {must_be_number_or_null_error("node.set", "maxWidth"),
         "invalid parameters for `node.set`: `maxWidth` must be a number or null"},
        {must_be_index_auto_or_null_error("node.set", "gridColumn"),
         "invalid parameters for `node.set`: `gridColumn` must be a 0-based index, \"auto\" or null"},
        {must_be_alignment_error("node.set", "alignSelf"),
         "invalid parameters for `node.set`: `alignSelf`: min|center|max|auto"},
        {property_record_error("node.set", "grids", json_error_text("missing field `count`", 1, 9)),
         "invalid parameters for `node.set`: grids: missing field `count` at line 1 column 9"},
        {no_alias_variable_error("variable.create", model::VariableType::color, "V:1"),
         "invalid parameters for `variable.create`: no color variable `V:1` to alias"},
        {unknown_property_error("instance.setProperties", "Size", {"State", "Label"}),
         "invalid parameters for `instance.setProperties`: unknown property `Size` (known: State, Label)"},
        {no_instance_at_point_unavailable("instance.swapAt"),
         "command `instance.swapAt` is not available right now: there is no instance at that point to swap"},
        {nothing_to_export_unavailable("file.export"),
         "command `file.export` is not available right now: nothing to export"},
        {wrap_failed_message(), "wrap failed"},
        {invalid_coordinates_message(), "path contains invalid coordinates"},
        {svg_import_failed_message("no root"), "SVG import failed: no root"},
        {json_value_message(json_error_text("expected value")), "expected value"},
        {no_interaction_error("proto.action.set", 3),
         "invalid parameters for `proto.action.set`: no interaction 3"},
        {invalid_key_error("proto.action.set", "delay", "must be a number"),
         "invalid parameters for `proto.action.set`: `delay`: must be a number"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error.text(), c.text);
}

TEST(RenameOptions, MatchLongerThan1000CharactersFailsBeforeCompiling) {
    // 1001 characters that would not compile either: the length is reported.
    std::string pattern = "(" + std::string(1000, 'a');
    // The braces fill `RenameRequest` in field order: find, use_regex, start, replacement,
    // name_pattern.
    auto got = rename_options("object.batchRename", {pattern, true, {}, "", ""});
    ASSERT_FALSE(got);
    // Compares the error value itself, so its kind and command are checked along with the message.
    EXPECT_EQ(got.error(),
              EngineError(InvalidParams{"object.batchRename", "the match is longer than 1000 characters"}));
    // Characters, not bytes: 1000 two-byte letters are accepted.
    std::string wide;
    for (int i = 0; i < 1000; ++i)
        wide += "\xC3\xA9";
    // The text is 2000 bytes long, so a limit counted in bytes would refuse it.
    EXPECT_TRUE(rename_options("object.batchRename", {wide, false, {}, "", ""}));
}

TEST(RenameOptions, RegularExpressionsCompileWithinTheLimit) {
    auto bad = rename_options("object.batchRename", {"(ab", true, {}, "", ""});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().text(),
              "invalid parameters for `object.batchRename`: invalid regular expression: missing ): (ab");
    // Small text, huge program: refused by the size limit.
    auto huge = rename_options("object.batchRename", {"((((a{100}){100}){100}){100})", true, {}, "", ""});
    ASSERT_FALSE(huge);
    // The counts multiply to 100 x 100 x 100 x 100, or 100 million copies of `a`. The reason after
    // the prefix is RE2's own wording, so it is left unpinned.
    EXPECT_NE(huge.error().text().find("invalid regular expression: "), std::string::npos);
    auto ok = rename_options("object.batchRename", {"^Frame \\d+$", true, {}, "x", "$n"});
    ASSERT_TRUE(ok);
    EXPECT_TRUE(rename_matches(*ok, "Frame 12"));
    // The search is a partial match, so it is the `$` in the pattern that turns the trailing "a"
    // away.
    EXPECT_FALSE(rename_matches(*ok, "Frame 12a"));
    // Literal search: regular-expression characters are plain.
    auto literal = rename_options("object.batchRename", {"a.b", false, {}, "", ""});
    ASSERT_TRUE(literal);
    EXPECT_TRUE(rename_matches(*literal, "xa.by"));
    // As a regular expression the dot would match "x"; as literal text it does not.
    EXPECT_FALSE(rename_matches(*literal, "axb"));
}

TEST(RenameOptions, StartNumberAndEmptySearch) {
    struct Case {
        std::optional<double> start;
        std::uint64_t want;
    };
    // No start and NaN keep the default 1. -4 is clamped to 0, 2.5 rounds away from zero to 3, 7.4
    // rounds to 7, and 1e15 is clamped to 1e12.
    const Case cases[] = {{std::nullopt, 1}, {std::numeric_limits<double>::quiet_NaN(), 1},
                          {-4, 0},           {2.5, 3},
                          {7.4, 7},          {1e15, 1000000000000}};
    for (const Case& c : cases) {
        // The regex flag is on with an empty search: nothing is compiled and `find` stays none, so
        // any name matches.
        auto got = rename_options("object.batchRename", {"", true, c.start, "", ""});
        ASSERT_TRUE(got);
        EXPECT_EQ(got->start, c.want);
        EXPECT_FALSE(got->find);
        EXPECT_TRUE(rename_matches(*got, "anything"));
    }
}

}  // namespace
}  // namespace brendosta::engine
