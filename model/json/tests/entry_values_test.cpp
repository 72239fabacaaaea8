/*
 * Reads and writes parts of a document as value trees: top-level properties, keyed entries such as
 * styles and comments, and single node values. Most tests start from sample(), turn JSON text into
 * a tree with tree(), hand it to a setter and then compare the exact error text or the resulting
 * document. The failure tables also keep a copy of the document from before the call, because a
 * refused value must leave the saved content as it was. The round trip tests put a written value
 * into a fresh empty document and expect the writer to give an equal value back.
 */
#include "model/json/entry_values.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "json/json_type.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "model/json/document_codec.h"

namespace brendosta::model::json {
namespace {

// Text that doesn't parse is recorded with EXPECT_TRUE, since the fatal ASSERT macros can't be
// used in a function that returns a value. The test then goes on with a default Json, so look at
// this failure before any later one.
Json tree(std::string_view text) {
    auto v = ::brendosta::json::json_value_from_text(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : Json();
}

// A successful result becomes "(read)" so that error() is not called on it. A test that expected a
// refusal then fails with that marker shown next to the expected text.
template <class T>
std::string error_of(const EntryResult<T>& r) {
    return r ? std::string("(read)") : r.error();
}

// The values differ on purpose from those of empty_document(""): current_page is 1 and not absent,
// the profile is displayP3 and not srgb, and the annotation categories are present. A setter that
// did nothing would therefore show up in the round trips. Three styles and two comments are the
// least that let the order tests see a partial order and a reversal. V1 refers to collection C1
// and its mode m1, so keep those ids in step.
Document sample() {
    auto doc = read_document_text(R"({"name":"Doc","pages":[1],"nodes":{},"next_id":5,
      "styles":[{"id":"S:1","name":"A","type":"paint","paints":[]},{"id":"S:2","name":"B","type":"paint","paints":[]},
                {"id":"S:3","name":"C","type":"paint","paints":[]}],
      "variables":{"collections":[{"id":"C1","name":"Theme","modes":[{"id":"m1","name":"Light"}]}],
                   "variables":[{"id":"V1","name":"gap","collection":"C1","resolvedType":"number",
                                 "values":{"m1":{"type":"number","value":8}}}]},
      "current_page":1,"document_colors":[{"r":1,"g":0,"b":0,"a":1}],
      "comments":[{"id":3,"page":1,"x":1.5,"y":2,"anchor":null,"author":"ana","text":"hi"},
                  {"id":4,"page":1,"x":0,"y":0,"anchor":null,"author":"bo","text":"yo"}],
      "libraries":{"enabled":[{"id":"L","name":"Kit","path":"kit.pelto","version":2}],"store":9},
      "color_profile":"displayP3","image_presets":[{"name":"Warm","filters":{"temperature":0.25}}],
      "annotation_categories":[{"id":"c","name":"Spacing","color":{"r":0,"g":0,"b":1,"a":1}}]})");
    EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error().to_string());
    return doc ? std::move(*doc) : Document{};
}

// The prefix of an error is not always the property's own name: a bad style list reports "list:",
// and both order properties report "order:". Callers that match on the text depend on these exact
// words.
TEST(EntryValues, DecodingErrorsCarryTheName) {
    struct Case {
        DocProp prop;
        std::string_view value;
        std::string_view error;
    };
    // For current_page, -1 is an integer outside the range and so an invalid value, while 2.0 is
    // an invalid type even though it is whole. A color profile may be a name or a map with one key
    // whose content is null, so true as content and an empty map fail with different messages. The
    // style row shows that a Style can't be given as an array of its fields.
    const Case cases[] = {
        {DocProp::currentPage, "-1", "current_page: invalid value: integer `-1`, expected u64"},
        {DocProp::currentPage, "2.0", "current_page: invalid type: floating point `2.0`, expected u64"},
        {DocProp::currentPage, "\"1\"", "current_page: invalid type: string \"1\", expected u64"},
        {DocProp::colorProfile, "\"DisplayP3\"",
         "color_profile: unknown variant `DisplayP3`, expected `srgb` or `displayP3`"},
        {DocProp::colorProfile, R"({"displayP3":true})",
         "color_profile: invalid type: boolean `true`, expected unit"},
        {DocProp::colorProfile, "{}", "color_profile: invalid value: map, expected map with a single key"},
        {DocProp::colorProfile, "5", "color_profile: invalid type: integer `5`, expected string or map"},
        {DocProp::name, "null", "name: invalid type: null, expected a string"},
        {DocProp::styles, R"([["S:1","A"]])", "list: invalid type: sequence, expected struct Style"},
        {DocProp::styleOrder, "\"S:1\"", "order: invalid type: string \"S:1\", expected a sequence"},
        {DocProp::commentOrder, "[-3]", "order: invalid value: integer `-3`, expected u64"},
        {DocProp::libraries, R"({"components":[{"library":"L","key":1}]})",
         "libraries: missing field `root`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // A new document for each row keeps a row that wrongly succeeds from changing the result
        // of the next one.
        Document doc = sample();
        const Document before = doc;
        auto r = set_doc_prop_from_value(doc, c.prop, tree(c.value));
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), c.error);
        // Decoding has to finish before anything is stored. A setter that cleared or partly filled
        // the property and then failed would be caught here.
        EXPECT_TRUE(same_saved_content(doc, before));
    }
}

TEST(EntryValues, AcceptedForms) {
    Document doc = sample();
    ASSERT_TRUE(set_doc_prop_from_value(doc, DocProp::currentPage, tree("null")));
    EXPECT_FALSE(doc.current_page.has_value());
    ASSERT_TRUE(set_doc_prop_from_value(doc, DocProp::currentPage, tree("0")));
    EXPECT_EQ(doc.current_page, NodeId{0});
    ASSERT_TRUE(set_doc_prop_from_value(doc, DocProp::colorProfile, tree(R"({"srgb":null})")));
    EXPECT_EQ(doc.color_profile, ColorProfile::srgb);
    ASSERT_TRUE(set_doc_prop_from_value(doc, DocProp::annotationCategories, tree("null")));
    EXPECT_FALSE(doc.annotation_categories.has_value());
    // An empty list is kept apart from null: null removes the categories, while [] leaves a
    // present list without elements. Merging the two states would break this step.
    ASSERT_TRUE(set_doc_prop_from_value(doc, DocProp::annotationCategories, tree("[]")));
    ASSERT_TRUE(doc.annotation_categories.has_value());
    EXPECT_TRUE(doc.annotation_categories->empty());
}

// The loop turns an index into a DocProp, so the enumerators must run from zero without gaps and
// in the order of kDocPropNames. A property added to both is covered here without further changes.
TEST(EntryValues, EveryPropertyReadsBackWhatItsWriterGives) {
    const Document from = sample();
    for (std::size_t i = 0; i < kDocPropNames.size(); ++i) {
        const auto p = static_cast<DocProp>(i);
        SCOPED_TRACE(kDocPropNames[i]);
        Document to = empty_document("");
        // The orders need the entries they order.
        auto styles = from.styles.to_vector();
        // Reversing gives the order properties something to do: the target starts with S:3, S:2,
        // S:1 and must end with S:1, S:2, S:3 as in the source. With the same order on both sides,
        // a setter that ignored its value would pass.
        std::reverse(styles.begin(), styles.end());
        to.styles = styles;
        auto comments = from.comments.to_vector();
        std::reverse(comments.begin(), comments.end());
        to.comments = comments;
        to.variables = from.variables;
        const Json value = doc_prop_value_of(from, p);
        ASSERT_TRUE(set_doc_prop_from_value(to, p, value)) << value.dump();
        // The comparison goes through the writer on both sides, so it covers what gets saved and
        // not the in-memory form.
        EXPECT_TRUE(json_value_eq(doc_prop_value_of(to, p), value)) << value.dump();
    }
}

// An order value can't add, drop or repeat entries. From S:3, nope, S:3, S:1 the first S:3 is
// taken, the unknown id and the second S:3 are skipped, and S:1 follows. S:2 was not named, so it
// comes after the named ones.
TEST(EntryValues, OrderPutsNamedEntriesFirst) {
    Document doc = sample();
    ASSERT_TRUE(set_doc_prop_from_value(doc, DocProp::styleOrder, tree(R"(["S:3","nope","S:3","S:1"])")));
    std::vector<std::string> ids;
    for (const auto& s : doc.styles)
        ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"S:3", "S:1", "S:2"}));
}

// These calls work on one document, and the later reads depend on earlier puts. Whether an array
// of fields is accepted depends on the record: Style and Comment refuse it, while a collection and
// an image take it.
TEST(EntryValues, Entries) {
    Document doc = sample();
    auto style_array = put_entry_from_value(doc, StyleEntry{"S:9"}, tree(R"(["S:9","X","paint"])"));
    EXPECT_EQ(error_of(style_array), "entry: invalid type: sequence, expected struct Style");
    auto comment_array = put_entry_from_value(doc, CommentEntry{3}, tree("[3]"));
    EXPECT_EQ(error_of(comment_array), "entry: invalid type: sequence, expected struct Comment");
    EXPECT_TRUE(put_entry_from_value(doc, CollectionEntry{"C2"}, tree(R"(["C2","Brand",[]])")));
    EXPECT_NE(doc.variables.collections.find("C2"), nullptr);
    // The value is a well-formed variable, but it carries the id V1 while the key says V2. The id
    // inside the value must match the key it is stored under.
    auto wrong_key =
        put_entry_from_value(doc, VariableEntry{"V2"}, entry_value_of(doc, VariableEntry{"V1"}).value());
    EXPECT_EQ(error_of(wrong_key), "entry: the id `V1` is not the entry's key `V2`");
    auto snapshot = put_entry_from_value(doc, DevSnapshotEntry{4}, tree("{}"));
    EXPECT_EQ(error_of(snapshot), "dev snapshot: missing field `nodes`");
    EXPECT_TRUE(put_entry_from_value(doc, DevSnapshotEntry{4}, tree(R"({"nodes":[]})")));
    EXPECT_TRUE(doc.dev_snapshots.contains(4));
    auto image = put_entry_from_value(doc, ImageEntry{"ab12"}, tree(R"({"width":1,"height":-1,"bytes":""})"));
    EXPECT_EQ(error_of(image), "image: invalid value: integer `-1`, expected u32");
    // An image key must be a hash text, so one with dots and a slash is refused even though the
    // image value itself is well formed. The exact message is checked in
    // PutErrorsTellAWrongKeyApart.
    auto path_like =
        put_entry_from_value(doc, ImageEntry{"../x"}, tree(R"({"width":1,"height":1,"bytes":"AA=="})"));
    EXPECT_FALSE(path_like.has_value());
    // The array form gives width, height and bytes by position. It reads back below as an object
    // with named fields, so the writer uses one form whichever was read.
    ASSERT_TRUE(put_entry_from_value(doc, ImageEntry{"ab12"}, tree(R"([2,3,"AAEC"])")));
    const auto back = entry_value_of(doc, ImageEntry{"ab12"});
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(json_value_eq(*back, tree(R"({"width":2,"height":3,"bytes":"AAEC"})")));
    EXPECT_FALSE(entry_value_of(doc, StyleEntry{"S:404"}).has_value());
}

// put_entry_checked gives the same text as put_entry_from_value and adds a flag for a value whose
// id differs from its key. Callers can branch on the flag without parsing the message.
TEST(EntryValues, PutErrorsTellAWrongKeyApart) {
    struct Case {
        EntryKey key;
        std::string_view value;
        bool wrong_key;
        std::string_view error;
    };
    // The flag is true just for the two rows that decode fully and then fail on the id. The
    // comment row leaves out anchor and still reaches that check, so the field may be missing. A
    // bad image key is not a wrong key in this sense, because an image value holds no id to
    // compare.
    const Case cases[] = {
        {StyleEntry{"S:9"}, R"({"id":"S:1","name":"A","type":"paint","paints":[]})", true,
         "entry: the id `S:1` is not the entry's key `S:9`"},
        {CommentEntry{9}, R"({"id":3,"page":1,"x":0,"y":0,"author":"a","text":"t"})", true,
         "entry: the id `3` is not the entry's key `9`"},
        {StyleEntry{"S:9"}, "[]", false, "entry: invalid type: sequence, expected struct Style"},
        // The image texts carry their name once.
        {ImageEntry{"ab12"}, R"({"width":1,"height":1,"bytes":"!!"})", false, "image: invalid Base64"},
        {ImageEntry{"../x"}, R"({"width":1,"height":1,"bytes":"AA=="})", false,
         "image: \"../x\" is not a hash text (1 to 128 ASCII letters and digits)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        Document doc = sample();
        const Document before = doc;
        auto r = put_entry_checked(doc, c.key, tree(c.value));
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().wrong_key, c.wrong_key);
        EXPECT_EQ(r.error().text, c.error);
        // The second call runs on the same document after the first was refused, so the comparison
        // below covers both functions.
        EXPECT_EQ(error_of(put_entry_from_value(doc, c.key, tree(c.value))), c.error);
        EXPECT_TRUE(same_saved_content(doc, before));
    }
}

TEST(EntryValues, EntriesReadBackWhatTheirWriterGives) {
    Document from = sample();
    // The sample has no dev snapshots, so one with default content is added to give key 7
    // something to write.
    from.dev_snapshots.insert_or_assign(7, std::make_shared<DevSnapshot>());
    const EntryKey keys[] = {StyleEntry{"S:2"}, CommentEntry{4}, CollectionEntry{"C1"}, VariableEntry{"V1"},
                             DevSnapshotEntry{7}};
    for (const auto& key : keys) {
        // Each entry goes into its own empty document, so none can lean on an entry put before it.
        // The comment is accepted although the document has no nodes, which means its page is not
        // looked up.
        Document to = empty_document("");
        const auto value = entry_value_of(from, key);
        ASSERT_TRUE(value.has_value());
        ASSERT_TRUE(put_entry_from_value(to, key, *value)) << value->dump();
        EXPECT_TRUE(json_value_eq(entry_value_of(to, key).value(), *value));
    }
}

// The second argument becomes the prefix of the error, so the caller decides how the value is
// named. decode_node_kind takes no name and uses "kind" itself.
TEST(EntryValues, NodeValues) {
    EXPECT_EQ(error_of(decode_optional_id(tree("-4"), "parent")),
              "parent: invalid value: integer `-4`, expected u64");
    EXPECT_EQ(error_of(decode_text_value(tree("1"), "position")),
              "position: invalid type: integer `1`, expected a string");
    EXPECT_EQ(error_of(decode_paint_list(tree("{}"), "fills")),
              "fills: invalid type: map, expected a sequence");
    auto kind = decode_node_kind(tree(R"({"type":"star","count":6,"inner_ratio":0.5})"));
    ASSERT_TRUE(kind.has_value()) << kind.error();
    EXPECT_EQ(std::get<Star>(*kind).count, 6u);
    // rfind with position 0 finds a match only at the very start, so this is a prefix test. The
    // text after the variant name is left open.
    EXPECT_EQ(error_of(decode_node_kind(tree(R"({"type":"blob"})"))).rfind("kind: unknown variant `blob`", 0),
              0u);
}

// The starting state differs by field: libraries can be dereferenced and equals a default
// Libraries, while the annotation categories are absent. An absent current page is written as
// null, the same value that AcceptedForms reads as absent.
TEST(EntryValues, EmptyDocument) {
    const Document doc = empty_document("");
    EXPECT_EQ(doc.next_id, 1u);
    EXPECT_EQ(doc.color_profile, ColorProfile::srgb);
    EXPECT_TRUE(doc.nodes.empty());
    EXPECT_FALSE(doc.annotation_categories.has_value());
    EXPECT_EQ(*doc.libraries, Libraries{});
    EXPECT_TRUE(doc_prop_value_of(doc, DocProp::currentPage).is_null());
}

}  // namespace
}  // namespace brendosta::model::json
