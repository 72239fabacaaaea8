/*
 * Checks what a host lets into its document and what it sends back when it refuses. Batches go
 * through check_op_limits, which tests size, base, ownership of new ids and image hashes, then
 * applies the batch and advances the sequence. A refusal must leave the session as it was, and
 * refusal_fixes works out the ops that bring the sender back to the host's state. The last test
 * writes a document as ops and rebuilds it from them. State carries over between calls on one
 * Host, so the order of admits within a test matters.
 */
#include "collab/host_checks.h"

#include <gtest/gtest.h>

#include "base/base64.h"
#include "base/hash.h"
#include "collab/guest_state.h"
#include "collab/tests/message_pump.h"
#include "json/value.h"
#include "model/json/node_kind_codec.h"
#include "model/json/style_codec.h"
#include "model/json/variable_codec.h"
#include "model/tests/tree_fixture.h"
#include "model/tree.h"

namespace brendosta::collab {
namespace {

// A session with known ids: page 1, frame 2 on it, rectangles 3 to 5 in the frame, and the style
// S:3. Tests use these numbers directly, so adding a layer here shifts what they mean.
struct Host {
    model::PageFixture f;
    NodeId frame = 0;
    HostSession s;
    Host() {
        frame = f.add(f.page, model::Frame{}, 0, 0, 100, 100);  // 2
        for (int i = 0; i < 3; ++i)
            f.add(frame, model::Rectangle{}, 0, 0, 10, 10);  // 3, 4, 5
        model::Style style;
        style.id = "S:3";  // client 0's, made before the session
        style.name = "Old";
        f.doc.styles.assign({style});
        // Started once the layers and the style are in place, so the session's document includes
        // them.
        s = start_hosting(f.doc, 1, "t");
        // The three clients are entered straight into the records, without a hello, since these
        // tests call the checks directly.
        for (std::uint32_t c = 1; c <= 3; ++c)
            s.clients[c] = {};
    }
    // Returns "ok" or the refusal's text. An "ok" is more than a verdict: the batch is now in the
    // session's document and the sequence has gone up by one.
    std::string admit(std::uint32_t sender, std::uint64_t base, const ChangeBatch& ops) {
        auto r = check_op_limits(s, sender, base, ops);
        return r ? "ok" : fmt_collab_error(r.error());
    }
};

CreateOp rect_create(NodeId id, NodeId parent, std::string key) {
    return CreateOp{
        id, model::json::node_kind_to_value(model::NodeKind{model::Rectangle{}}), parent, std::move(key), {}};
}

Json style_value(const std::string& id, const std::string& name) {
    model::Style st;
    st.id = id;
    st.name = name;
    return model::json::style_to_value(st);
}

Json variables_value(const std::string& id) {
    model::Variable v;
    v.id = id;
    v.name = "v";
    v.collection = "VariableCollectionId:1";
    Json list = Json::array();
    list.push_back(model::json::variable_to_value(v));
    return list;
}

// The bytes needn't be a real picture: what is checked is their hash, taken over the decoded bytes
// and not over the base64 text.
Json image_value(std::string_view bytes) {
    Json o = Json::object();
    o["width"] = json::json_uint(1);
    o["height"] = json::json_uint(1);
    o["bytes"] = base::base64_encode(bytes);
    return o;
}

TEST(HostChecks, BatchSizeAndBase) {
    Host h;
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(h.admit(1, h.s.seq, {SetOp{3, NodeProp::name, Json(std::to_string(i))}}), "ok");
    ASSERT_EQ(h.s.seq, 5u);
    // Parentheses make this a count and a value, giving 500001 copies of one op; braces would ask
    // for a list of ops.
    ChangeBatch big(500'001, SetOp{3, NodeProp::name, Json("x")});
    EXPECT_EQ(h.admit(1, 5, big), "500001 changes in one batch (at most 500000)");
    big.pop_back();
    // Exactly at the limit passes the count check and meets the next one.
    EXPECT_EQ(h.admit(1, 6, big), "protocol error: based on sequence 6, but the server is at 5");
    // The host is at 5, so a guest claiming to have seen 6 is wrong whatever the size of its
    // batch.
    EXPECT_EQ(h.admit(1, 6, {SetOp{3, NodeProp::name, Json("y")}}),
              "protocol error: based on sequence 6, but the server is at 5");
    EXPECT_EQ(h.admit(1, 5, {SetOp{3, NodeProp::name, Json("y")}}), "ok");
    EXPECT_EQ(h.admit(1, 0, {SetOp{3, NodeProp::name, Json("z")}}), "ok");  // an old base is fine
}

TEST(HostChecks, NewNodesStayInTheSendersIdSpace) {
    Host h;
    // Client 3 in the upper 32 bits and counter 1 in the lower: 3 * 4294967296 + 1 = 12884901889,
    // the number in the refusal.
    const NodeId of3 = (NodeId{3} << 32) + 1;
    EXPECT_EQ(h.admit(2, 0, {rect_create(of3, 2, "a5")}),
              "new node 12884901889 isn't in client 2's id space");
    EXPECT_EQ(h.admit(2, 0, {rect_create(5, 2, "a5")}),
              "node 5 already exists");  // not new: applying decides
    EXPECT_EQ(h.s.seq, 0u);
    ASSERT_EQ(h.admit(3, 0, {rect_create(of3, 2, "a5")}), "ok");
    // The delete puts the id into deleted_nodes. That record is what later tells a returning layer
    // from an intruding new one.
    ASSERT_EQ(h.admit(3, 1, {DeleteOp{of3}}), "ok");
    EXPECT_TRUE(h.s.deleted_nodes.contains(of3));
    // Bringing back a deleted id (an undo) is anyone's right.
    EXPECT_EQ(h.admit(2, 2, {rect_create(of3, 2, "a5")}), "ok");
    EXPECT_FALSE(h.s.deleted_nodes.contains(of3));
}

TEST(HostChecks, RefusedBatchLeavesTheSessionAlone) {
    Host h;
    const KeyedDocument before = h.s.document;
    // The first op is valid and the second isn't. The name of node 3 must not change even so,
    // because a batch is taken whole or not at all.
    EXPECT_EQ(h.admit(1, 0, {SetOp{3, NodeProp::name, Json("x")}, SetOp{99, NodeProp::name, Json("y")}}),
              "no such node 99");
    EXPECT_EQ(h.s.seq, 0u);
    EXPECT_EQ(h.s.document.doc.nodes.find(3)->name, "");
    EXPECT_TRUE(testing::same_documents(before, h.s.document));

    HostLimits small;
    // The session already has five nodes with the page counted, so one more create makes six.
    small.max_layers = 5;
    h.s.limits = small;
    EXPECT_EQ(h.admit(1, 0, {rect_create((NodeId{1} << 32) + 1, 2, "a5")}), "more than 5 layers");
}

TEST(HostChecks, NewEntriesStayInTheSendersIdSpace) {
    struct Row {
        const char* what;
        std::uint32_t sender;
        ChangeBatch ops;
        std::string want;
    };
    // The number after the colon is split like a node id, with the client in the upper 32 bits,
    // here 3, and 7 in the lower.
    const std::string of3 = "VariableID:" + std::to_string((std::uint64_t{3} << 32) + 7);
    const std::string of2 = "VariableID:" + std::to_string((std::uint64_t{2} << 32) + 7);
    // Ownership is checked for entries that are new. S:8589934593 is 2 * 4294967296 + 1, so it
    // belongs to client 2, and VariableID:9 has nothing in its upper bits, so it belongs to client
    // 0. S:3 is client 0's as well, yet others may change it, or remove it and put it back within
    // one batch, because the session already knows it.
    const Row rows[] = {
        {"another client's variable through the list",
         2,
         {SetDocOp{DocProp::variables, variables_value(of3)}},
         "new variable " + of3 + " isn't in client 2's id space (it is client 3's)"},
        {"own variable", 2, {SetDocOp{DocProp::variables, variables_value(of2)}}, "ok"},
        {"client 0's variable",
         2,
         {SetDocOp{DocProp::variables, variables_value("VariableID:9")}},
         "new variable VariableID:9 isn't in client 2's id space (it is client 0's)"},
        {"an id without a number",
         2,
         {SetDocOp{DocProp::variables, variables_value("VariableID:x9")}},
         "new variable VariableID:x9 isn't in client 2's id space"},
        {"a put style of another client",
         1,
         {PutOp{StyleEntry{"S:8589934593"}, style_value("S:8589934593", "n")}},
         "new style S:8589934593 isn't in client 1's id space (it is client 2's)"},
        {"client 0's style removed and put back",
         2,
         {RemoveOp{StyleEntry{"S:3"}}, PutOp{StyleEntry{"S:3"}, style_value("S:3", "Back")}},
         "ok"},
        {"an existing entry changed", 1, {PutOp{StyleEntry{"S:3"}, style_value("S:3", "New")}}, "ok"},
        {"image bytes under another hash",
         1,
         {PutOp{ImageEntry{std::string(64, '0')}, image_value("abc")}},
         "the bytes of image " + std::string(64, '0') + " don't match its hash"},
        {"image under its own hash",
         1,
         {PutOp{ImageEntry{base::sha256_hex("abc")}, image_value("abc")}},
         "ok"},
    };
    for (const Row& r : rows) {
        // Rows that pass change the session, so each starts from a new one.
        Host h;
        EXPECT_EQ(h.admit(r.sender, 0, r.ops), r.want) << r.what;
    }
}

TEST(HostChecks, RemovedEntriesMayComeBack) {
    Host h;
    // Here the removal and the return are separate batches from different clients, so
    // deleted_entries has to remember the id in between.
    ASSERT_EQ(h.admit(1, 0, {RemoveOp{StyleEntry{"S:3"}}}), "ok");
    EXPECT_TRUE(h.s.deleted_entries.contains(StyleEntry{"S:3"}));
    EXPECT_EQ(h.admit(2, 1, {PutOp{StyleEntry{"S:3"}, style_value("S:3", "Again")}}), "ok");
    EXPECT_FALSE(h.s.deleted_entries.contains(StyleEntry{"S:3"}));
}

std::vector<std::string> texts(const ChangeBatch& ops) {
    std::vector<std::string> out;
    for (const ChangeOp& op : ops)
        out.push_back(op_to_json(op).dump());
    return out;
}

TEST(HostChecks, RefusalFixesUndoWhatTheBatchTouched) {
    Host h;
    // Set directly in the document, with no batch behind it: the fixes have to read the host's
    // present value.
    model::node_mut(h.s.document.doc, 4)->name = "Host's";
    auto fixes = refusal_fixes(h.s, {rect_create(9, 2, "a9"), SetOp{4, NodeProp::name, Json("Guest's")}});
    ASSERT_TRUE(fixes);
    // Node 9 doesn't exist at the host, so the sender's create is answered with a delete. It comes
    // after the restored name although the create came first in the batch.
    EXPECT_EQ(texts(*fixes), (std::vector<std::string>{R"({"set":{"id":4,"prop":"name","value":"Host's"}})",
                                                       R"({"delete":{"id":9}})"}));

    // A deleted page comes back page first, and a child deleted beside it only once.
    fixes = refusal_fixes(h.s, {DeleteOp{1}, DeleteOp{3}});
    ASSERT_TRUE(fixes);
    ASSERT_EQ(fixes->size(), 5u);
    std::vector<NodeId> ids;
    // std::get throws on any other kind of op, so the loop also checks that every fix is a create.
    for (const ChangeOp& op : *fixes)
        ids.push_back(std::get<CreateOp>(op).id);
    // Five creates, not six, as 3 comes back with its page. Parents stand before their children
    // because a create needs its parent to exist.
    EXPECT_EQ(ids, (std::vector<NodeId>{1, 2, 3, 4, 5}));

    // Repeated entry and order fixes are one fix each.
    fixes = refusal_fixes(
        h.s, {PutOp{StyleEntry{"S:3"}, style_value("S:3", "a")},
              PutOp{StyleEntry{"S:3"}, style_value("S:3", "b")}, SetDocOp{DocProp::styleOrder, Json::array()},
              SetDocOp{DocProp::styles, Json::array()}, RemoveOp{StyleEntry{"S:77"}}});
    ASSERT_TRUE(fixes);
    // Five ops give three fixes: both puts of S:3 become one with the host's value, the order and
    // the list share a single setDoc, and S:77, which the host doesn't have, is removed.
    EXPECT_EQ(texts(*fixes),
              (std::vector<std::string>{
                  R"({"put":{"entry":{"style":"S:3"},"value":)" + style_value("S:3", "Old").dump() + "}}",
                  R"({"setDoc":{"prop":"styles","value":[)" + style_value("S:3", "Old").dump() + "]}}",
                  R"({"remove":{"entry":{"style":"S:77"}}})"}));
}

TEST(HostChecks, RefusalFixesAreCapped) {
    Host h;
    // Bringing back page 1 takes five creates, which passes 3. The result is an error and not a
    // shortened list, which would leave the sender with part of a page.
    h.s.limits.max_batch_changes = 3;
    auto fixes = refusal_fixes(h.s, {DeleteOp{1}});
    ASSERT_FALSE(fixes);
    EXPECT_EQ(fmt_collab_error(fixes.error()), "the fixes would pass 3 changes");
}

TEST(HostChecks, DocumentAsOpsRebuildsTheDocument) {
    Host h;
    auto ops = document_as_ops(h.s.document);
    ASSERT_TRUE(ops);
    // The page has to lead, since the layers that follow are created inside it.
    EXPECT_EQ(std::get<CreateOp>(ops->front()).id, 1u);
    auto rebuilt = document_from_snapshot(*ops);
    ASSERT_TRUE(rebuilt) << fmt_collab_error(rebuilt.error());
    EXPECT_TRUE(testing::same_documents(h.s.document, *rebuilt));
    EXPECT_EQ(rebuilt->doc.styles.size(), 1u);
}

}  // namespace
}  // namespace brendosta::collab
