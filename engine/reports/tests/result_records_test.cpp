// Document records written into command results: the document schema's keys and omissions, in byte order.

#include <algorithm>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/value.h"
#include "model/json/paint_codec.h"
#include "model/json/variable_codec.h"

namespace brendosta::engine {
namespace {

TEST(ResultRecords, AVariableLeavesOutWhatItsSchemaOmitsAndSortsItsKeys) {
    model::Variable v;
    v.id = "VariableID:1";
    v.name = "Gap";
    v.collection = "VariableCollectionId:1";
    v.resolved_type = model::VariableType::number;
    v.values["VariableCollectionId:1/mode1"] = model::NumberValue{8};
    // The hidden flag, code syntax and scopes are left at their defaults here, and that is what
    // makes the three keys disappear.
    const json::Json out = model::json::variable_to_value(v);
    EXPECT_FALSE(out.contains("hiddenFromPublishing"));
    EXPECT_FALSE(out.contains("codeSyntax"));
    EXPECT_FALSE(out.contains("scopes"));
    // The number 8 is written as 8.0, and each mode id maps to an object that carries the type
    // beside the value.
    EXPECT_EQ(json::json_to_compact_text(out["values"]),
              R"({"VariableCollectionId:1/mode1":{"type":"number","value":8.0}})");

    // Moving both fields off their defaults brings their keys back, so the second record can show
    // where they land.
    v.hidden_from_publishing = true;
    v.code_syntax["WEB"] = "gap";
    std::vector<std::string> keys;
    const json::Json hidden = model::json::variable_to_value(v);
    for (auto it = hidden.begin(); it != hidden.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(hidden["hiddenFromPublishing"], true);
    // Iterators into one vector compare by position, so the smaller one is the key written
    // earlier; a missing left-hand key gives end() and fails.
    EXPECT_LT(std::find(keys.begin(), keys.end(), "codeSyntax"),
              std::find(keys.begin(), keys.end(), "collection"));
    EXPECT_LT(std::find(keys.begin(), keys.end(), "hiddenFromPublishing"),
              std::find(keys.begin(), keys.end(), "id"));
}

TEST(ResultRecords, AnImagePaintWithoutCropWritesNull) {
    model::Paint p;
    model::ImagePaint image;
    image.image = "abc";
    p.kind = image;
    const json::Json out = model::json::paint_to_value(p);
    // The assertion ends the test when the key is absent, so the next check can only pass for a
    // null that was written.
    ASSERT_TRUE(out.contains("crop"));
    EXPECT_TRUE(out["crop"].is_null());
}

}  // namespace
}  // namespace brendosta::engine
