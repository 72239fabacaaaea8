/*
 * Runs batch renames through the command and compares the resulting names, covering numbering,
 * plain and regular-expression finds, and limits. Counter overflow is checked on `rename_one`
 * directly, without a session.
 */
#include <gtest/gtest.h>

#include "engine/cmd/edit/batch_rename.h"
#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

// Members are initialised in the order they are declared, so `s` must stay below the three layers
// to be built from a document that has them.
struct ThreeLayers {
    DocBuilder b;
    NodeId a = b.rect("A", 0, 0);
    NodeId bb = b.rect("B", 0, 0);
    NodeId c = b.rect("C", 0, 0);
    Session s = b.session();
    std::vector<std::string> names(Json params) {
        // The ids go in as C, A, B, yet the names are expected in the order A, B, C: numbering
        // follows the stack, not the request.
        params["ids"] = ids({c, a, bb});
        Json out = run(s, "object.batchRename", params);
        std::vector<std::string> got;
        for (const auto& e : out["names"])
            got.push_back(e["name"]);
        return got;
    }
};

TEST(BatchRename, NumbersInStackingOrder) {
    using V = std::vector<std::string>;
    struct Case {
        Json params;
        V names;
    };
    // The rows also fix the edge cases: a negative start counts from 0, 2.5 counts from 3, "$0"
    // stays as written, padding ends at twelve digits, and "$1" is left alone in a plain-text
    // find.
    for (const Case& c : {Case{Json{{"name", "Layer $nn"}}, V{"Layer 01", "Layer 02", "Layer 03"}},
                          Case{Json{{"name", "$N"}}, V{"3", "2", "1"}},
                          Case{Json{{"name", "$n"}, {"start", -5}}, V{"0", "1", "2"}},
                          Case{Json{{"name", "$n"}, {"start", 2.5}}, V{"3", "4", "5"}},
                          Case{Json{{"name", "$nN$0$$"}}, V{"1N$0$", "2N$0$", "3N$0$"}},
                          Case{Json{{"name", "$nnnnnnnnnnnnnn!"}}, V{"000000000001!", "000000000002!", "000000000003!"}},
                          Case{Json{{"find", "B"}, {"replace", "[$&|$`|$'|$1]"}}, V{"A", "[B|||$1]", "C"}}}) {
        ThreeLayers t;
        EXPECT_EQ(t.names(c.params), c.names) << c.params.dump();
    }
}

TEST(BatchRename, RegularExpressionsAndLiterals) {
    DocBuilder b;
    NodeId r = b.rect("Copy 12 of Copy 3 copy", 0, 0);
    Session s = b.session();
    // Without `replace` the matches are removed. The find respects case, so the final "copy"
    // stays.
    run(s, "object.batchRename", Json{{"ids", ids({r})}, {"find", "Copy"}});
    EXPECT_EQ(node(s, r)->name, " 12 of  3 copy");
    run(s, "object.batchRename", Json{{"ids", ids({r})}, {"find", "(\\d+)"}, {"regex", true}, {"replace", "[$1]"}});
    EXPECT_EQ(node(s, r)->name, " [12] of  [3] copy");
    // The find runs first and removes "of"; the name pattern then takes that result as "$&" and
    // adds the number.
    run(s, "object.batchRename", Json{{"ids", ids({r})}, {"find", "of"}, {"name", "$& $n"}});
    EXPECT_EQ(node(s, r)->name, " [12]   [3] copy 1");
}

TEST(BatchRename, LimitsAndErrors) {
    DocBuilder b;
    NodeId r = b.rect("x", 0, 0);
    Session s = b.session();
    // The pattern would expand to 2,000,000 characters: building stops at the cap.
    run(s, "object.batchRename", Json{{"ids", ids({r})}, {"name", std::string(200000, '$') + "&&&&&&&&&&"}});
    EXPECT_EQ(node(s, r)->name.size(), kMaxRenamedChars);
    // Exactly 1000 characters still pass; one more is refused below.
    run(s, "object.batchRename", Json{{"ids", ids({r})}, {"find", std::string(1000, 'q')}});
    expect_error(s, "object.batchRename", Json{{"ids", ids({r})}, {"find", std::string(1001, 'q')}},
                 "invalid parameters for `object.batchRename`: the match is longer than 1000 characters");
    expect_error(s, "object.batchRename", Json{{"ids", ids({r})}, {"find", "("}, {"regex", true}},
                 "invalid parameters for `object.batchRename`: invalid regular expression: missing ): (");
}

TEST(BatchRename, NumbersSaturate) {
    RenameOptions options;
    EXPECT_EQ(rename_one(options, "keep", 0, 1), "keep");
    options.name_pattern = "$n/$N";
    // This is the largest 64-bit value. For index 1 of 3 both counters would be one higher, and
    // they stay at the maximum instead of wrapping to 0.
    options.start = 18446744073709551615ull;
    EXPECT_EQ(rename_one(options, "x", 1, 3), "18446744073709551615/18446744073709551615");
}

}  // namespace
}  // namespace brendosta::engine::testing
