// The document-level rows of a branch review: labels and states.

#include "engine/reports/review_rows.h"

#include <gtest/gtest.h>

#include "model/document.h"

namespace brendosta::engine {
namespace {

// A new document with one variable collection, so that an entry can be resolved by id against it.
struct Fixture {
    model::Document doc = model::new_document("D");
    Fixture() {
        model::Collection c;
        c.id = "VariableCollectionId:1";
        c.name = "Brand";
        doc.variables.collections.push_back(c);
    }
};

TEST(ReviewRows, ResourcesAreLabelledByKindAndQuotedName) {
    Fixture f;
    // With no recorded value the name has to come from the document through the id, and the state
    // is 1.
    const ReviewEntry alone =
        ReviewResourceEntry{ReviewKind::variable_collection, "VariableCollectionId:1", {}};
    auto row = review_row(f.doc, alone);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->label, "Variable collection \u201CBrand\u201D");
    EXPECT_EQ(row->state, 1);

    // A recorded value names the resource itself; the state says whether the snapshot holds it.
    const ReviewEntry recorded =
        ReviewResourceEntry{ReviewKind::style, "S:9", json::Json{{"name", "Headline"}, {"text", "x"}}};
    row = review_row(f.doc, recorded);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->label, "Style \u201CHeadline\u201D");
    // State 0: the entry records a style, but the fixture adds none with the id S:9.
    EXPECT_EQ(row->state, 0);
    // The recorded text Old wins over the document's own name Brand, and stands in for the name
    // because the value has no `name` key. The collection is present in the document, which gives
    // state 2.
    row = review_row(f.doc, ReviewResourceEntry{ReviewKind::variable_collection, "VariableCollectionId:1",
                                                json::Json{{"text", "Old"}}});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->label, "Variable collection \u201COld\u201D");
    EXPECT_EQ(row->state, 2);
}

TEST(ReviewRows, NamesAreCutAndMissingOnesLeaveTheQuotesEmpty) {
    Fixture f;
    // Seventy letters go in and sixty come out, with no ellipsis inside the quotes.
    const std::string long_name(70, 'n');
    auto row =
        review_row(f.doc, ReviewResourceEntry{ReviewKind::comment, "4", json::Json{{"name", long_name}}});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->label, "Comment \u201C" + std::string(60, 'n') + "\u201D");
    // Neither a recorded value nor the document offers a name here, yet a row is still made.
    row = review_row(f.doc, ReviewResourceEntry{ReviewKind::variable, "VariableID:404", {}});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->label, "Variable \u201C\u201D");
    // A name that is a number counts as no name and is not printed.
    row = review_row(f.doc, ReviewResourceEntry{ReviewKind::style, "S:1", json::Json{{"name", 5}}});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->label, "Style \u201C\u201D");
}

TEST(ReviewRows, TextsAreCapitalisedAndOtherEntriesGiveNoRow) {
    Fixture f;
    // Only the first and the last entry give rows; the two between are dropped and the order of
    // the others stays.
    const std::vector<ReviewEntry> entries = {
        ReviewTextEntry{"\u00E9dition des couleurs"},
        ReviewOtherEntry{},
        ReviewResourceEntry{ReviewKind::other, "x", {}},
        ReviewTextEntry{"renamed the page"},
    };
    const std::vector<ReviewRow> rows = review_rows(f.doc, entries);
    ASSERT_EQ(rows.size(), 2u);
    // The first letter is raised beyond ASCII too: U+00E9 becomes U+00C9, and the rest of the text
    // is untouched.
    EXPECT_EQ(rows[0], (ReviewRow{"\u00C9dition des couleurs", 2}));
    EXPECT_EQ(rows[1], (ReviewRow{"Renamed the page", 2}));
    EXPECT_TRUE(review_rows(f.doc, {ReviewOtherEntry{}}).empty());
}

}  // namespace
}  // namespace brendosta::engine
