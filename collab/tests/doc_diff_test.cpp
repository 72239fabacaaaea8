/*
 * Checks how differences outside the layer tree become operations: document properties, styles,
 * variables, comments and images. Each case copies a document, changes the copy and compares the
 * operations as compact JSON, with the long entry values cut out. A changed entry is put or
 * removed by its key, and an order operation is added only when those alone would leave the list
 * in the wrong order. The last test applies a mixed diff and compares the result with the target.
 */
#include "collab/doc_diff.h"

#include <gtest/gtest.h>

#include "collab/apply_ops.h"
#include "json/print.h"
#include "model/tests/tree_fixture.h"

namespace brendosta::collab {
namespace {

model::Style style(std::string id, std::string name = "") {
    model::Style s;
    s.id = std::move(id);
    s.name = std::move(name);
    return s;
}

// The collection is the same for all, so variables differ only in id and name.
model::Variable variable(std::string id, std::string name = "") {
    model::Variable v;
    v.id = std::move(id);
    v.name = std::move(name);
    v.collection = "VariableCollectionId:1";
    return v;
}

// Each op as its compact JSON form, for exact lists.
std::vector<std::string> diff_texts(const model::Document& a, const model::Document& b) {
    ChangeBatch ops;
    // Operations are appended to the batch passed in; the return value only says whether the diff
    // worked.
    auto r = diff_document_entries(a, b, ops);
    if (!r) return {"error: " + fmt_collab_error(r.error())};
    std::vector<std::string> out;
    for (const auto& op : ops) {
        Json j = op_to_json(op);
        // Entry values are long; the key says enough here.
        if (j.contains("put")) j["put"].erase("value");
        out.push_back(json::json_to_compact_text(j));
    }
    return out;
}

using Texts = std::vector<std::string>;

TEST(DocDiff, DocumentProperties) {
    model::PageFixture f;
    model::Document b = f.doc;
    EXPECT_EQ(diff_texts(f.doc, b), Texts{});
    b.name = "New";
    EXPECT_EQ(diff_texts(f.doc, b), Texts{R"({"setDoc":{"prop":"name","value":"New"}})"});
    // The copy is reset before each change, so every expected list holds one property.
    b = f.doc;
    b.color_profile = model::ColorProfile::displayP3;
    EXPECT_EQ(diff_texts(f.doc, b), Texts{R"({"setDoc":{"prop":"colorProfile","value":"displayP3"}})"});
    b = f.doc;
    b.current_page = 1;
    EXPECT_EQ(diff_texts(f.doc, b), Texts{R"({"setDoc":{"prop":"currentPage","value":1}})"});
    auto order = doc_prop_value(f.doc, DocProp::commentOrder);
    ASSERT_TRUE(order);
    // An empty order is an empty list, not null.
    EXPECT_EQ(json::json_to_compact_text(*order), "[]");
}

TEST(DocDiff, NoLibrariesRecordIsAnEmptyOne) {
    model::PageFixture f;
    model::Document none = f.doc;
    none.libraries = nullptr;
    f.doc.libraries = std::make_shared<const model::Libraries>();
    // A missing record and an empty one count as equal in both directions. Otherwise merely
    // creating the empty record would send a change to everyone.
    EXPECT_EQ(diff_texts(none, f.doc), Texts{});
    EXPECT_EQ(diff_texts(f.doc, none), Texts{});
    auto value = doc_prop_value(none, DocProp::libraries);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, doc_prop_value(f.doc, DocProp::libraries).value());

    model::Document stored = f.doc;
    model::Libraries l;
    l.store = 7;
    stored.libraries = std::make_shared<const model::Libraries>(l);
    // Once the record holds something, its absence on the other side is a real difference.
    EXPECT_EQ(diff_texts(none, stored).size(), 1u);
}

TEST(DocDiff, EntryLists) {
    model::PageFixture f;
    f.doc.styles.assign({style("S:1"), style("S:2")});
    model::Document b = f.doc;
    b.styles.push_back(style("S:3"));
    // A put of an unknown style lands at the end of the list, which is already right here, so no
    // order follows.
    EXPECT_EQ(diff_texts(f.doc, b), Texts{R"({"put":{"entry":{"style":"S:3"}}})"});

    b = f.doc;
    // The new style belongs at the front, where a put alone wouldn't place it, so the full order
    // is sent after it.
    b.styles.assign({style("S:0"), style("S:1"), style("S:2")});
    EXPECT_EQ(diff_texts(f.doc, b),
              (Texts{R"({"put":{"entry":{"style":"S:0"}}})",
                     R"({"setDoc":{"prop":"styleOrder","value":["S:0","S:1","S:2"]}})"}));

    b = f.doc;
    // Two styles share an id, so puts by key couldn't tell them apart. The diff falls back to
    // sending the whole list as one document property.
    b.styles.assign({style("S:1"), style("S:1", "again")});
    const Texts whole = diff_texts(f.doc, b);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_TRUE(whole[0].starts_with(R"({"setDoc":{"prop":"styles","value":[{)")) << whole[0];

    f.doc.variables.variables.assign({variable("VariableID:1"), variable("VariableID:2")});
    b = f.doc;
    // One variable is changed and the other dropped. What remains is already in order, so a put
    // and a remove are enough.
    b.variables.variables.assign({variable("VariableID:1", "changed")});
    EXPECT_EQ(diff_texts(f.doc, b), (Texts{R"({"put":{"entry":{"variable":"VariableID:1"}}})",
                                           R"({"remove":{"entry":{"variable":"VariableID:2"}}})"}));

    model::Comment c1, c2;
    c1.id = 7;
    c2.id = 9;
    f.doc.comments.assign({c1, c2});
    b = f.doc;
    // The comments themselves are unchanged, so only their order is sent, as numeric ids.
    b.comments.assign({c2, c1});
    EXPECT_EQ(diff_texts(f.doc, b), Texts{R"({"setDoc":{"prop":"commentOrder","value":[9,7]}})"});
}

TEST(DocDiff, ImagesByIdentityThenBytes) {
    model::PageFixture f;
    auto bytes = std::make_shared<model::ImageBytes>(model::ImageBytes{1, 2, 3});
    f.doc.images.push_back(model::StoredImage{"h1", bytes});
    model::Document b = f.doc;
    b.images.replace_or_append(model::StoredImage{"h1", bytes});  // same shared bytes: no change
    EXPECT_EQ(diff_texts(f.doc, b), Texts{});
    // The key stays h1 but the bytes differ, which must count as a change.
    b.images.replace_or_append(
        model::StoredImage{"h1", std::make_shared<model::ImageBytes>(model::ImageBytes{9})});
    // h0 is appended after h1 yet comes first in the result: image operations are listed by key,
    // not by place in the list.
    b.images.push_back(model::StoredImage{"h0", bytes});
    EXPECT_EQ(diff_texts(f.doc, b),
              (Texts{R"({"put":{"entry":{"image":"h0"}}})", R"({"put":{"entry":{"image":"h1"}}})"}));
    b.images.erase("h1");
    EXPECT_EQ(diff_texts(f.doc, b),
              (Texts{R"({"put":{"entry":{"image":"h0"}}})", R"({"remove":{"entry":{"image":"h1"}}})"}));
}

TEST(DocDiff, AppliedDiffReachesTheTarget) {
    model::PageFixture f;
    f.doc.styles.assign({style("S:1", "a"), style("S:2", "b"), style("S:3", "c")});
    model::Document b = f.doc;
    // One edit covers the kinds of change together: S:2 goes, S:4 is new, S:1 is renamed, and S:3
    // moves to the front.
    b.styles.assign({style("S:3", "c"), style("S:4", "d"), style("S:1", "A")});
    b.name = "Renamed";
    ChangeBatch ops;
    ASSERT_TRUE(diff_document_entries(f.doc, b, ops));
    // The operations describe the way from the old document, so that is the one keyed and changed,
    // not the target.
    KeyedDocument keyed = assign_position_keys(f.doc);
    auto r = apply_ops(keyed, ops, false);
    ASSERT_TRUE(r) << fmt_collab_error(r.error());
    // Comparing the lists whole checks the order as well as the contents.
    EXPECT_EQ(keyed.doc.styles, b.styles);
    EXPECT_EQ(keyed.doc.name, "Renamed");
}

}  // namespace
}  // namespace brendosta::collab
