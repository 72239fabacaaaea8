/*
 * Pins the binary wire form and the JSON form of change operations, and the messages built from
 * collaboration errors. One sample batch feeds both forms: it is encoded, decoded and compared
 * whole, sent again inside an accepted message, and later printed as JSON one operation at a time.
 * Hand-written byte strings fix the layout independently, so an encoder and decoder that changed
 * together would still fail here. The error tests compare exact texts and read the owning client
 * out of entry keys.
 */
#include "collab/change_ops.h"

#include <gtest/gtest.h>

#include "base/enum_names.h"
#include "collab/errors.h"
#include "json/print.h"
#include "json/value.h"

namespace brendosta::collab {
namespace {

// The order matters: the JSON test picks operations out by index, so a new one belongs at the end.
ChangeBatch every_kind() {
    ChangeBatch b;
    b.push_back(CreateOp{7,
                         Json::object({{"type", "FRAME"}}),
                         NodeId{1},
                         "a0V",
                         {{NodeProp::name, Json("Card")}, {NodeProp::width, json::json_f64(120.5)}}});
    b.push_back(CreateOp{1, Json::object({{"type", "PAGE"}}), std::nullopt, "a1", {}});
    // The id has 3 in its upper 32 bits and 9 in the lower: 3 * 4294967296 + 9 = 12884901897. A
    // path that cut ids to 32 bits would lose the 3.
    b.push_back(
        SetOp{(std::uint64_t{3} << 32) | 9, NodeProp::devResources, Json::array({json::json_int(-2)})});
    b.push_back(DeleteOp{12});
    b.push_back(SetDocOp{DocProp::variableOrder, Json::array({"VariableID:1"})});
    b.push_back(PutOp{CommentEntry{12}, Json::object({{"id", 12}})});
    b.push_back(RemoveOp{ImageEntry{"ab12"}});
    return b;
}

TEST(ChangeOps, WireFormRoundTripsEveryKind) {
    const ChangeBatch batch = every_kind();
    auto back = decode_batch(encode_batch(batch));
    ASSERT_TRUE(back) << back.error();
    EXPECT_TRUE(batches_equal(*back, batch));

    // The sequence number is the largest 64-bit value, which a narrower field couldn't give back.
    Accepted a{std::uint64_t(-1), 3, 99, batch};
    WireWriter w;
    write_accepted(w, a);
    WireReader r(w.bytes());
    auto read = read_accepted(r);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->seq, std::uint64_t(-1));
    EXPECT_EQ(read->author, 3u);
    EXPECT_TRUE(batches_equal(read->changes, batch));
}

TEST(ChangeOps, CreateWithoutParentAndEmptyKeyBytes) {
    const std::string bytes = encode_batch({CreateOp{5, Json(nullptr), std::nullopt, "", {}}});
    // count 1, op 0, id 5, "null" as text, no parent, empty key, no props
    EXPECT_EQ(bytes, std::string("\x01\x00\x05\x04null\x00\x00\x00", 11));
    // The 0x01 after the kind says a parent follows. 300 then goes out low seven bits first: 44
    // with the continuation bit is 0xac, then 2.
    const std::string with_parent = encode_batch({CreateOp{5, Json(nullptr), NodeId{300}, "a0", {}}});
    // The literal is split after the key length because a hex escape swallows the hex digits that
    // follow it, here the a0 of the key.
    EXPECT_EQ(with_parent, std::string("\x01\x00\x05\x04null\x01\xac\x02\x02"
                                       "a0\x00",
                                       15));
}

TEST(ChangeOps, DecoderRefusesMalformedData) {
    struct Row {
        std::string bytes;
        std::string_view want;
    };
    // Explicit lengths keep the zero bytes in the strings. After the count of 1 comes the
    // operation number: 2 is a delete, so 0x80 0x00 is an id of zero spread over two bytes, and
    // nine 0xff with a final 0x02 need bit 64 of an id. In the UTF-8 row 0xc3 opens a two-byte
    // character that 0x28 can't finish. The row with only a count claims 33554431 operations with
    // nothing behind it.
    const Row rows[] = {
        {std::string("\x01\x06\x00", 3), "unknown change operation 6"},
        {std::string("\x01\x01\x05\x2c\x04null", 8), "unknown node property 44"},
        {std::string("\x01\x03\x0f\x04null", 7), "unknown document property 15"},
        {std::string("\x01\x05\x06\x00", 4), "unknown entry kind 6"},
        {std::string("\x01\x02\x80\x00", 4), "overlong varint"},
        {std::string("\x01\x02\xff\xff\xff\xff\xff\xff\xff\xff\xff\x02", 12), "varint too large"},
        {std::string("\x01\x02\x05\x00", 4), "1 trailing bytes"},
        {std::string("\x01\x05\x00\x02\xc3\x28", 6), "text is not valid UTF-8"},
        {std::string("\xff\xff\xff\x0f", 4), "count larger than the data left"},
        {std::string("\x01\x01\x05\x02\x09{\"a\":", 10), "text longer than the data left"},
        {std::string("\x01\x01\x05\x02\x03{\"a", 8), "bad JSON value: EOF while parsing a string"},
    };
    for (const Row& r : rows) {
        auto back = decode_batch(r.bytes);
        ASSERT_FALSE(back) << r.want;
        EXPECT_EQ(back.error(), r.want);
    }
}

TEST(ChangeOps, JsonForm) {
    const Json j = batch_to_json(every_kind());
    EXPECT_EQ(
        json::json_to_compact_text(j[0]),
        R"({"create":{"id":7,"kind":{"type":"FRAME"},"parent":1,"position":"a0V","props":[["name","Card"],["width",120.5]]}})");
    // An absent parent is written as null, not left out.
    EXPECT_EQ(json::json_to_compact_text(j[1]["create"]["parent"]), "null");
    EXPECT_EQ(json::json_to_compact_text(j[2]),
              R"({"set":{"id":12884901897,"prop":"devResources","value":[-2]}})");
    EXPECT_EQ(json::json_to_compact_text(j[4]),
              R"({"setDoc":{"prop":"variableOrder","value":["VariableID:1"]}})");
    EXPECT_EQ(json::json_to_compact_text(j[5]["put"]["entry"]), R"({"comment":12})");
    EXPECT_EQ(json::json_to_compact_text(j[6]), R"({"remove":{"entry":{"image":"ab12"}}})");
    EXPECT_EQ(base::enum_from_name<NodeProp>("childLayout"), NodeProp::childLayout);
    EXPECT_EQ(node_prop_field(NodeProp::childLayout), "child_layout");
    // Field names can't be derived from property names: commentOrder maps to plain "order".
    EXPECT_EQ(doc_prop_field(DocProp::commentOrder), "order");
}

TEST(CollabErrors, TextsAndOwners) {
    const CollabError gone = NoSuchNode{(std::uint64_t{1} << 32) + 5};
    EXPECT_EQ(fmt_collab_error(gone), "no such node 4294967301");
    // The reason leaves the id out, unlike the formatted error above.
    EXPECT_EQ(reject_reason(gone), "a layer it changes was deleted by someone else");
    EXPECT_EQ(reject_reason(CollabError(ProtocolError{"bad seq"})), "protocol error: bad seq");
    EXPECT_EQ(fmt_collab_error(DecodeError{"x"}), "can't decode: x");
    EXPECT_EQ(change_rejected_text(RestartNotice{1}),
              "The live session restarted: 1 unsent change couldn't be kept");
    EXPECT_EQ(change_rejected_text(RestartNotice{0}),
              "The live session restarted: 0 unsent changes couldn't be kept");
    // The batch kind picks the wording: a redo is named as such, while a fix-up reads like an
    // ordinary change.
    EXPECT_EQ(change_rejected_text(RefusalNotice{"no", 3, BatchKind::Redo}), "Couldn't redo: no");
    EXPECT_EQ(change_rejected_text(RefusalNotice{"no", 3, BatchKind::FixUp}),
              "Your change couldn't be applied: no");
    EXPECT_EQ(describe_entry_key(DevSnapshotEntry{4}), "ready-for-dev snapshot of 4");

    struct Owner {
        EntryKey key;
        std::optional<std::uint32_t> want;
    };
    // The owner is the upper half of the id's number: 12884901889 is 3 * 4294967296 + 1, so client
    // 3. Text that isn't a plain 64-bit number gives 0, as do an empty number, a plus sign and
    // 18446744073709551616, one past the largest value. Images are keyed by text with no client in
    // it, so they have no owner at all.
    const Owner owners[] = {
        {StyleEntry{std::string("S:12884901889")}, 3},
        {StyleEntry{std::string("S:17")}, 0},
        {StyleEntry{std::string("S:abc")}, 0},
        {VariableEntry{std::string("VariableID:")}, 0},
        {VariableEntry{std::string("VariableID:+5")}, 0},
        {VariableEntry{std::string("VariableID:18446744073709551616")}, 0},
        {CollectionEntry{std::string("VariableCollectionId:8589934592")}, 2},
        {CommentEntry{(std::uint64_t{7} << 32) | 1}, 7},
        {ImageEntry{"ff"}, std::nullopt},
    };
    for (const Owner& o : owners)
        EXPECT_EQ(client_of_entry_key(o.key), o.want) << describe_entry_key(o.key);
}

}  // namespace
}  // namespace brendosta::collab
