// Width-profile points and collection references read from list parameters.

#include <gtest/gtest.h>

#include "engine/params/list_params.h"

namespace brendosta::engine {
namespace {

using json::Json;

// A width point can be an object or an array, and both forms must give the same position, width
// and offset.
TEST(ListParams, WidthPointForms) {
    struct Case {
        const char* json;
        double t, width, offset;
    };
    // Two sides give their mean as width and their imbalance as offset: 1 and 3 give 4 / 2 = 2 and
    // (3 - 1) / 4 = 0.5. A negative side counts as 0, so -1 and 2 give 1 and 1, and two zero sides
    // give offset 0. `left` without `right` is ignored in favour of `width`, and `scale` wins over
    // `width`. Units are dropped without scaling, so "50%" is 50.
    const Case cases[] = {
        {R"({"t":0.5,"width":2})", 0.5, 2, 0},
        {R"([0.5,2])", 0.5, 2, 0},
        {R"({"t":0.5,"left":1,"right":3})", 0.5, 2, 0.5},
        {R"([0.5,1,3])", 0.5, 2, 0.5},
        {R"({"t":0.5,"left":-1,"right":2})", 0.5, 1, 1},
        {R"({"t":0.5,"left":0,"right":0})", 0.5, 0, 0},
        {R"({"t":0.5,"left":1,"width":2})", 0.5, 2, 0},
        {R"({"t":0.5,"scale":3,"width":2})", 0.5, 3, 0},
        {R"({"t":"50%","width":"2px"})", 50, 2, 0},
        {R"([0.5,2,null])", 0.5, 2, 0},
        {R"([0.5,true])", 0.5, 1, 0},
        {R"([0.5,1,3,"ignored"])", 0.5, 2, 0.5},
    };
    for (const auto& c : cases) {
        auto p = width_point_from_value(Json::parse(c.json));
        ASSERT_TRUE(p) << c.json;
        EXPECT_EQ(*p, (model::WidthPoint{c.t, c.width, c.offset})) << c.json;
    }
}

// An unreadable `scale` fails the point even with a good `width` beside it; there is no fallback.
TEST(ListParams, UnusableWidthPoints) {
    for (const char* bad :
         {R"({"t":0.5,"width":2,"scale":"abc"})", R"([0.5])", R"({"width":2})", R"({"t":0.5})", R"([null,2])",
          "null", "true", "3", R"("0.5")", R"({"t":[],"width":1})"})
        EXPECT_FALSE(width_point_from_value(Json::parse(bad))) << bad;
}

TEST(ListParams, WidthPointArrays) {
    // Points come back ordered by `t`, whatever order and mix of forms they were given in.
    auto sorted = width_points_from_array(Json::parse(R"([[1,2],{"t":0,"width":1}])"));
    ASSERT_TRUE(sorted);
    ASSERT_EQ(sorted->size(), 2u);
    EXPECT_EQ((*sorted)[0].t, 0.0);
    EXPECT_EQ((*sorted)[1].t, 1.0);
    // One unusable point refuses the whole array rather than being skipped.
    EXPECT_FALSE(width_points_from_array(Json::parse(R"([[0,1],[0.5],[1,1]])")));
    auto empty = width_points_from_array(Json::array());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(ListParams, CollectionReferences) {
    model::Variables vars;
    vars.collections.push_back(model::Collection{"VariableCollectionId:1", "Brand", {}, {}});
    // This name repeats the first collection's id, to make a reference that fits two entries.
    vars.collections.push_back(model::Collection{"VariableCollectionId:2", "VariableCollectionId:1", {}, {}});
    vars.collections.push_back(model::Collection{"VariableCollectionId:3", "Sizes", {}, {}});

    auto by_name = collection_from_reference(vars, Json("Sizes"));
    ASSERT_TRUE(by_name);
    EXPECT_EQ((*by_name)->id, "VariableCollectionId:3");
    // An id and a later name match: the first in document order wins.
    EXPECT_EQ((*collection_from_reference(vars, Json("VariableCollectionId:1")))->name, "Brand");

    // A number is no reference; the error shows it as JSON, so 5 appears without the quotes that
    // "Nope" gets.
    auto number = collection_from_reference(vars, Json(5));
    ASSERT_FALSE(number);
    EXPECT_EQ(number.error().text(), "invalid parameters for `variable.export`: no collection 5");
    auto missing = collection_from_reference(vars, Json("Nope"));
    EXPECT_EQ(missing.error().text(), "invalid parameters for `variable.export`: no collection \"Nope\"");

    // Reading stops at the first bad reference: "x" is reported and the 7 after it is not.
    auto list = collections_from_references(vars, Json::parse(R"(["Brand","x",7])"));
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().text(), "invalid parameters for `variable.export`: no collection \"x\"");
    auto ok = collections_from_references(vars, Json::parse(R"(["Sizes","Brand"])"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->size(), 2u);
}

}  // namespace
}  // namespace brendosta::engine
