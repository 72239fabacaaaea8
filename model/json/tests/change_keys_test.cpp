// Change-target keys, the property-key names of the change model, and join-code normalisation.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/value.h"
#include "model/json/change_keys.h"
#include "model/json/join_code.h"

namespace brendosta::model::json {
namespace {

// Compares the change model's text conversions with tables of expected strings: targets to
// slash-separated keys, property enums to JSON names, and join codes to one normal form. The key
// and name tests match exact text, so a renamed property or a shifted enum position listed here
// fails. The join-code tests also cover refusal, which shows as an empty optional or as false. The
// tests share no state.
TEST(ChangeKeys, TargetKeys) {
    struct Row {
        ChangeTarget target;
        std::string_view key;
    };
    // A node property reads as id/property, and a whole node puts the word layer in that place.
    // The third id is 2^32 + 1, so a key cut to 32 bits would read 1/layer. Entry ids go in
    // unescaped, slash and space included.
    const Row rows[] = {
        {NodePropTarget{12, NodeProp::fills}, "12/fills"},
        {NodePropTarget{7, NodeProp::childLayout}, "7/childLayout"},
        {NodeTarget{(std::uint64_t{1} << 32) | 1}, "4294967297/layer"},
        {NodeTarget{0}, "0/layer"},
        {DocPropTarget{DocProp::currentPage}, "doc/currentPage"},
        {EntryTarget{StyleEntry{"S:a/b c"}}, "style/S:a/b c"},
        {EntryTarget{CommentEntry{0}}, "comment/0"},
        {EntryTarget{CollectionEntry{"VariableCollectionId:1:2"}}, "collection/VariableCollectionId:1:2"},
        {EntryTarget{VariableEntry{"VariableID:3:4"}}, "variable/VariableID:3:4"},
        {EntryTarget{DevSnapshotEntry{18446744073709551615u}}, "devSnapshot/18446744073709551615"},
        {EntryTarget{ImageEntry{"ab12"}}, "image/ab12"},
    };
    std::vector<ChangeTarget> targets;
    for (const auto& row : rows) {
        EXPECT_EQ(entry_key_text(row.target), row.key);
        targets.push_back(row.target);
    }
    const auto keys = entry_key_texts(targets);
    ASSERT_EQ(keys.size(), std::size(rows));
    EXPECT_EQ(keys[2], "4294967297/layer");
    std::string out = "unresolved conflicts: ";
    // The key is appended, so the message prefix already in the string has to survive.
    format_entry_key(out, rows[0].target);
    EXPECT_EQ(out, "unresolved conflicts: 12/fills");
}

TEST(ChangeKeys, PropertyKeyValues) {
    EXPECT_EQ(kNodePropNames.size(), 44u);
    EXPECT_EQ(kDocPropNames.size(), 15u);
    struct Row {
        std::size_t index;
        std::string_view name;
    };
    // The index is cast straight to the enum, which ties each position to its name. Index 43 is
    // the last of 44 node properties, as 14 is the last of 15 document properties below.
    for (auto [i, name] :
         {Row{0, "parent"}, Row{18, "childLayout"}, Row{31, "boolOp"}, Row{43, "devResources"}}) {
        EXPECT_EQ(json_to_compact_text(node_prop_to_value(static_cast<NodeProp>(i))),
                  "\"" + std::string(name) + "\"");
    }
    for (auto [i, name] : {Row{0, "name"}, Row{1, "currentPage"}, Row{14, "variableOrder"}}) {
        EXPECT_EQ(json_to_compact_text(doc_prop_to_value(static_cast<DocProp>(i))),
                  "\"" + std::string(name) + "\"");
    }
    // The names are unique, so keys of two properties never meet.
    for (std::size_t i = 0; i < kNodePropNames.size(); ++i) {
        for (std::size_t j = i + 1; j < kNodePropNames.size(); ++j)
            EXPECT_NE(kNodePropNames[i], kNodePropNames[j]);
    }
}

TEST(JoinCode, Normalisation) {
    struct Row {
        std::string_view input;
        std::optional<std::string_view> output;
    };
    // Look-alikes fold to digits while separators vanish: o, 1, l, I, O gives 01110. Input made
    // only of separators succeeds with an empty code, which differs from the nullopt of a refusal.
    const Row rows[] = {
        {"abcd-efgh", "ABCDEFGH"},
        {" ab cd\tef ", "ABCDEF"},
        {"o1l-IO", "01110"},
        {"o1l-IO0", "011100"},
        {"AB\u2013CD", "ABCD"},
        {"AB\u2014CD", "ABCD"},
        {"AB.CD_EF", "ABCDEF"},
        {"AB\u00a0CD\u3000EF\u2028", "ABCDEF"},
        {"---", ""},
        {"", ""},
        {"u", std::nullopt},
        {"U", std::nullopt},
        {"AB,CD", std::nullopt},
        {"#", std::nullopt},
        {"/", std::nullopt},
        {"+", std::nullopt},
        {"\u00e9", std::nullopt},
        {"\u00c9", std::nullopt},  // no case folding beyond ASCII
        {"AB\xff", std::nullopt},  // broken UTF-8
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.input));
        auto got = normalize_join_code(row.input);
        // A mismatch ends the test here, so below a present result implies a present expected
        // code.
        ASSERT_EQ(got.has_value(), row.output.has_value());
        if (got) {
            EXPECT_EQ(*got, *row.output);
        }
    }
    std::string out = "x";
    EXPECT_TRUE(append_normalized_join_code(out, "a-b"));
    EXPECT_EQ(out, "xAB");
    EXPECT_FALSE(append_normalized_join_code(out, "ab-u"));
}

TEST(JoinCode, AlphabetMapsToItself) {
    EXPECT_EQ(normalize_join_code(kJoinCodeAlphabet), std::string(kJoinCodeAlphabet));
}

}  // namespace
}  // namespace brendosta::model::json
