// Comments, the libraries record, dev snapshots and images travel through a change batch: the diff
// writes them, the wire carries them, applying reads them back into an equal document.

#include <gtest/gtest.h>

#include "collab/apply_ops.h"
#include "collab/change_ops.h"
#include "collab/doc_diff.h"
#include "json/print.h"
#include "model/node.h"
#include "model/tests/tree_fixture.h"

namespace brendosta::collab {
namespace {

// What one trip leaves behind: the ops in the order they came off the wire, as compact JSON text,
// and the document they produced when applied to the old one.
struct Trip {
    std::vector<std::string> ops;  // each op's kind and key
    model::Document after;
};

// Diffs `a` to `b`, sends the batch over the wire and applies it to a keyed copy of `a`.
Trip travel(const model::Document& a, const model::Document& b) {
    // The checks here are EXPECTs because gtest's ASSERT macros return without a value and so
    // can't be used in a function that returns a Trip.
    ChangeBatch ops;
    auto d = diff_document_entries(a, b, ops);
    EXPECT_TRUE(d) << fmt_collab_error(d.error());
    // From here on the decoded batch is used, so anything lost in encoding shows up as a wrong op
    // text or a wrong final document.
    auto wire = decode_batch(encode_batch(ops));
    EXPECT_TRUE(wire) << wire.error();
    Trip out;
    for (const auto& op : *wire) {
        Json j = op_to_json(op);
        // The value is taken out of the JSON made for the text, not out of the op, so apply_ops
        // below still gets it. What stays is short enough to spell out in a test.
        if (j.contains("put")) j["put"].erase("value");
        if (j.contains("setDoc")) j["setDoc"].erase("value");
        out.ops.push_back(json::json_to_compact_text(j));
    }
    // Applying starts from `a`, so the result can equal `b` only when the ops carry the
    // differences between the two.
    KeyedDocument keyed = assign_position_keys(a);
    auto applied = apply_ops(keyed, *wire, false);
    EXPECT_TRUE(applied) << fmt_collab_error(applied.error());
    out.after = keyed.doc;
    return out;
}

model::Comment thread(std::uint64_t id, NodeId page) {
    model::Comment c;
    c.id = id;
    c.page = page;
    c.x = 10.5;
    c.y = -3;
    // This message has a reaction by two names and the reply below has none, so a filled and an
    // empty list both make the trip.
    c.message = model::Message{"ann", "look @bo", 100, 0, {model::Reaction{"+1", {"bo", "cy"}}}};
    c.replies.push_back(model::Message{"bo", "ok", 101, 102, {}});
    c.read_by = std::vector<std::string>{};
    return c;
}

TEST(EntryCodecs, CommentsTravelAsEntriesAndAsTheWholeList) {
    model::PageFixture f;
    model::Document b = f.doc;
    b.comments.assign({thread(7, f.page), thread(9, f.page)});
    Trip put = travel(f.doc, b);
    EXPECT_EQ(put.ops, (std::vector<std::string>{R"({"put":{"entry":{"comment":7}}})",
                                                 R"({"put":{"entry":{"comment":9}}})"}));
    EXPECT_TRUE(put.after.comments == b.comments);

    // Two threads under one id can only go as the whole list.
    model::Document c = b;
    // The trip starts from `b`, which holds 7 and 9. Entries are keyed by id, so two puts at 7
    // would name the same entry; replacing the list also drops 9 without a remove op.
    c.comments.assign({thread(7, f.page), thread(7, f.page)});
    Trip whole = travel(b, c);
    EXPECT_EQ(whole.ops, (std::vector<std::string>{R"({"setDoc":{"prop":"comments"}})"}));
    EXPECT_TRUE(whole.after.comments == c.comments);
}

TEST(EntryCodecs, LibrariesTravelAsADocumentProperty) {
    model::PageFixture f;
    model::Document b = f.doc;
    model::Libraries& l = model::libraries_mut(b);
    l.enabled.push_back(model::LibraryLink{"L1", "Kit", "/libs/kit.pelto", 3});
    l.components.push_back(model::ImportedComponent{"L1", 40, f.page, 2, {{41, 5}, {400, 6}}});
    l.variables.push_back(model::ImportedRecord{"L1", "VariableID:1", "VariableID:9", 1});
    Trip t = travel(f.doc, b);
    // Links, components and variables all changed, yet there is one op: the libraries record is
    // replaced as a unit, not entry by entry.
    EXPECT_EQ(t.ops, (std::vector<std::string>{R"({"setDoc":{"prop":"libraries"}})"}));
    EXPECT_EQ(*t.after.libraries, *b.libraries);
}

TEST(EntryCodecs, DevSnapshotsTravelAsEntries) {
    model::PageFixture f;
    // The frame is added before `b` is copied, so both documents have it and the snapshot is the
    // sole difference. Otherwise the diff would also have to create the frame.
    const NodeId frame = f.add(f.page, model::Frame{}, 0, 0, 100, 50);
    model::Document b = f.doc;
    model::DevSnapshot s;
    s.nodes.push_back(std::make_shared<const model::Node>(*f.doc.nodes.find(frame)));
    b.dev_snapshots.insert_or_assign(frame, std::make_shared<const model::DevSnapshot>(s));
    Trip put = travel(f.doc, b);
    EXPECT_EQ(put.ops, (std::vector<std::string>{R"({"put":{"entry":{"devSnapshot":)" +
                                                 std::to_string(frame) + "}}}"}));
    ASSERT_NE(put.after.dev_snapshots.find(frame), nullptr);
    EXPECT_TRUE(*put.after.dev_snapshots.find(frame) == s);

    // The reverse trip starts with the snapshot present, so the diff has to notice an entry that
    // the target lacks and write its removal.
    Trip removed = travel(b, f.doc);
    EXPECT_EQ(removed.after.dev_snapshots.find(frame), nullptr);
}

TEST(EntryCodecs, ImagesKeepTheirSizeAndNeedHashNames) {
    model::PageFixture f;
    model::Document b = f.doc;
    model::StoredImage image;
    // Sixty-four letters satisfy the name rule quoted at the end of this test, though they aren't
    // the hash of the three bytes. Applying checks the form of the name; comparing bytes with the
    // hash is done by check_op_limits on the host.
    image.id = std::string(64, 'c');
    image.bytes = std::make_shared<const model::ImageBytes>(model::ImageBytes{1, 2, 3});
    image.width = 640;
    image.height = 480;
    b.images.push_back(image);
    Trip t = travel(f.doc, b);
    const model::StoredImage* got = t.after.images.find(image.id);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(*got->bytes, *image.bytes);
    EXPECT_EQ(got->width, 640u);
    EXPECT_EQ(got->height, 480u);

    // A resize alone is a change.
    model::Document c = b;
    // `image` still shares the same bytes, so the width going from 640 to 320 is all the diff has
    // to go by.
    image.width = 320;
    c.images.replace_or_append(image);
    EXPECT_EQ(travel(b, c).after.images.find(image.id)->width, 320u);

    // A name that could leave the images folder is refused.
    KeyedDocument keyed = assign_position_keys(f.doc);
    std::vector<NodeId> deleted;
    auto r =
        apply_op(keyed, PutOp{ImageEntry{"../x"}, Json::object({{"width", 1}, {"height", 1}, {"bytes", ""}})},
                 deleted);
    ASSERT_FALSE(r);
    EXPECT_EQ(fmt_collab_error(r.error()),
              "image: \"../x\" is not a hash text (1 to 128 ASCII letters and digits)");
}

TEST(EntryCodecs, BadEntriesAreRefusedWithTheReadersText) {
    struct Row {
        ChangeOp op;
        std::string want;
    };
    // The faults in turn: fields left out, an id of 8 put at entry 7, an empty array where one
    // element is needed, a negative number for an unsigned field, and an object in place of a
    // list. The first row lacks `text` as well, but the error names just `author`. The wanted text
    // also pins the prefix that tells what was being read.
    const Row rows[] = {
        {PutOp{CommentEntry{7}, Json::object({{"id", 7}, {"page", 1}, {"x", 0}, {"y", 0}})},
         "entry: missing field `author`"},
        {PutOp{CommentEntry{7},
               Json::object({{"id", 8}, {"page", 1}, {"x", 0}, {"y", 0}, {"author", "a"}, {"text", "t"}})},
         "an entry's id must match the entry it is put at"},
        {PutOp{DevSnapshotEntry{3}, Json::array()},
         "dev snapshot: invalid length 0, expected struct DevSnapshot with 1 element"},
        {SetDocOp{DocProp::libraries, Json::object({{"store", -1}})},
         "libraries: invalid value: integer `-1`, expected u64"},
        {SetDocOp{DocProp::comments, Json::object()}, "list: invalid type: map, expected a sequence"},
    };
    // A fresh document for each row keeps one row's outcome from depending on another's.
    for (const Row& row : rows) {
        model::PageFixture f;
        KeyedDocument keyed = assign_position_keys(f.doc);
        std::vector<NodeId> deleted;
        auto r = apply_op(keyed, row.op, deleted);
        ASSERT_FALSE(r) << row.want;
        EXPECT_EQ(fmt_collab_error(r.error()), row.want);
    }
}

}  // namespace
}  // namespace brendosta::collab
