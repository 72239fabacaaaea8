// The small records the document keeps beside its layers, from value trees: one table of object and
// array forms, defaults and refusals for every record, read by the record's codec.

#include <initializer_list>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "json/json_type.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "model/json/comment_codec.h"
#include "model/json/library_codec.h"
#include "model/json/paint_codec.h"
#include "model/json/style_codec.h"
#include "model/json/variable_codec.h"

namespace brendosta::model::json {
namespace {

// One input and its expected outcome. Both are views, so they must refer to text that outlives the
// run, such as the literals used below.
struct Case {
    std::string_view value;
    std::string_view error;  // empty: reads
};

// Reads each case through the codec named by the template argument and checks that it succeeds or
// fails with exactly the given text. `what` serves only the failure message.
template <Codec C>
void run(std::string_view what, std::initializer_list<Case> cases) {
    for (const auto& c : cases) {
        // Many tables pass through this one loop, so the trace names the record together with the
        // value.
        SCOPED_TRACE(std::string(what) + " " + std::string(c.value));
        auto tree = ::brendosta::json::json_value_from_text(c.value);
        // A case that isn't valid JSON ends the run for this record, since there is no tree to
        // read; the test then goes on with the next record.
        ASSERT_TRUE(tree.has_value());
        auto r = C::from_value(*tree);
        if (c.error.empty()) {
            // The error is fetched only if the check fails, because the streamed part isn't
            // evaluated on success.
            EXPECT_TRUE(r.has_value()) << r.error().to_string();
        } else {
            // Must stop here when the read succeeded, as there would be no error to show in the
            // next line.
            ASSERT_FALSE(r.has_value());
            EXPECT_EQ(r.error().to_string(), c.error);
        }
    }
}

TEST(SmallRecords, FormsDefaultsAndRefusals) {
    // Both members are required. A short array reports how many elements it had, an object the
    // name of the field it lacks.
    run<ModeCodec>("Mode", {
                               {R"(["m1","Light"])", ""},
                               {R"(["m1"])", "invalid length 1, expected struct Mode with 2 elements"},
                               {"[]", "invalid length 0, expected struct Mode with 2 elements"},
                               {R"({"id":"m1"})", "missing field `name`"},
                               {R"("m1")", "invalid type: string \"m1\", expected struct Mode"},
                           });
    // Three elements are enough and five are too many, so the array form has one optional fourth
    // position.
    run<CollectionCodec>("Collection", {
                                           {R"(["c","Theme",[]])", ""},
                                           {R"(["c","Theme",[],null,1])",
                                            "invalid length 5, expected fewer elements in array"},
                                       });
    // The sixth position is the description. It may be left out, but a null in its place is
    // refused because a string is expected there.
    run<VariableCodec>("Variable",
                       {
                           {R"(["v","gap","c","number",{}])", ""},
                           {R"(["v","gap","c","number",{},null])", "invalid type: null, expected a string"},
                       });
    // Times must be whole and not negative: 1.5 fails by its type, -1 by its value. Author and
    // text alone make a complete message.
    run<MessageCodec>("Message", {
                                     {R"({"author":"a","text":"t","created":1.5})",
                                      "invalid type: floating point `1.5`, expected u64"},
                                     {R"({"author":"a","text":"t","edited":-1})",
                                      "invalid value: integer `-1`, expected u64"},
                                     {R"(["a","t"])", ""},
                                 });
    run<ReactionCodec>("Reaction",
                       {
                           {R"(["+1"])", "invalid length 1, expected struct Reaction with 2 elements"},
                           {R"(["+1",["ana"]])", ""},
                       });
    // These four records have no required member, so both empty forms must read.
    for (std::string_view empty : {"[]", "{}"}) {
        run<StyleRefsCodec>("StyleRefs", {{empty, ""}});
        run<ImageFiltersCodec>("ImageFilters", {{empty, ""}});
        run<LibraryLinkCodec>("LibraryLink", {{empty, ""}});
        run<ImportedRecordCodec>("ImportedRecord", {{empty, ""}});
    }
    run<ImageFiltersCodec>("ImageFilters", {{R"([0.5,"x"])", "invalid type: string \"x\", expected f32"}});
    // 4294967296 is 2^32, one more than a u32 can hold, so the value is refused. 1.0 is refused
    // for its type although it is a whole number.
    run<ImageValueCodec>("ImageValue",
                         {
                             {R"([4294967296,1,""])", "invalid value: integer `4294967296`, expected u32"},
                             {R"([1.0,1,""])", "invalid type: floating point `1.0`, expected u32"},
                         });
    // Object keys are text in JSON, so the numeric keys of `ids` are parsed from their quotes:
    // "12" is accepted, "x" is not.
    run<ImportedComponentCodec>("ImportedComponent",
                                {
                                    {R"({"library":"L","key":1,"root":2,"ids":{"12":3}})", ""},
                                    {R"({"library":"L","key":1,"root":2,"ids":{"x":3}})",
                                     "invalid value: expected key to be a number in quotes"},
                                    {R"({"library":"L","key":1})", "missing field `root`"},
                                });
    // The array form is the tag followed by the value and nothing more. In an object the value may
    // come before the tag, and the unknown key `other` is skipped.
    run<VariableValueCodec>("VariableValue",
                            {
                                {R"(["number",2,3])", "invalid length 3, expected fewer elements in array"},
                                {R"([1,2])", "invalid type: integer `1`, expected variant identifier"},
                                {"true",
                                 "invalid type: boolean `true`, expected adjacently tagged enum "
                                 "VariableValue"},
                                {R"({"value":"#fff","type":"color","other":[]})", ""},
                            });
}

// The table above checks only that these inputs read; here the values themselves are looked at.
// The five required elements are given, so the remaining members must show their defaults: an
// empty description, no scopes, not hidden, no extends.
TEST(SmallRecords, ReadValues) {
    auto v = VariableCodec::from_value(brendosta::json::Json::parse(R"(["v","gap","c","number",{}])"));
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->description, "");
    EXPECT_FALSE(v->scopes.has_value());
    EXPECT_FALSE(v->hidden_from_publishing);
    EXPECT_FALSE(v->extends.has_value());
    auto ids = ImportedComponentCodec::from_value(
        brendosta::json::Json::parse(R"({"library":"L","key":1,"root":2,"ids":{"12":3}})"));
    ASSERT_TRUE(ids.has_value());
    // The key is looked up as the number 12, which shows that the quoted "12" was converted.
    EXPECT_EQ(ids->ids.at(12), 3u);
}

}  // namespace
}  // namespace brendosta::model::json
