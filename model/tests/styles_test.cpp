/*
 * Checks when a set of style references counts as empty and what makes two style records differ,
 * including bound variables and the kind of style.
 */
#include <gtest/gtest.h>

#include "model/styles.h"

namespace brendosta::model {
namespace {

TEST(StylesRefs, EmptyOnlyWhenNoReferenceIsSet) {
    StyleRefs refs;
    EXPECT_TRUE(style_refs_is_empty(refs));
    for (auto field :
         {&StyleRefs::fill, &StyleRefs::stroke, &StyleRefs::effect, &StyleRefs::grid, &StyleRefs::text}) {
        StyleRefs one;
        one.*field = "S:1";
        EXPECT_FALSE(style_refs_is_empty(one));
        EXPECT_NE(one, refs);
    }
    // An empty id is still a reference.
    StyleRefs blank;
    blank.text = "";
    EXPECT_FALSE(style_refs_is_empty(blank));
}

TEST(StylesRecord, KindOrderAndEquality) {
    // The variant index looks up the kind's name, so the alternatives and kStyleKindNames must
    // stay in the same order.
    EXPECT_EQ(StyleKind(StyleGrid{}).index(), 3u);
    EXPECT_EQ(kStyleKindNames[StyleKind(StyleText{}).index()], "text");

    Style a;
    a.id = "S:1";
    a.name = "Red";
    a.kind = StylePaint{{Paint{}}};
    Style b = a;
    EXPECT_EQ(a, b);
    b.bound["fills/0/color"] = "VariableID:2";
    EXPECT_NE(a, b);
    b = a;
    b.kind = StyleEffect{};
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace brendosta::model
