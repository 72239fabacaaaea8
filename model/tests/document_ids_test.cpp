/*
 * Checks how node ids are parsed, handed out and kept apart per client. An id carries the client
 * number in its upper 32 bits and a running number in the lower 32, and doc.next_id is the counter
 * that new ids start from. Most tests plant nodes behind the counter's back, then enter a client's
 * space, take ids or insert nodes, and look at where the counter ends up. The last one checks
 * which client numbers are found across a document's collections.
 */
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "model/document.h"
#include "model/tree.h"

namespace brendosta::model {
namespace {

constexpr NodeId kMax = std::numeric_limits<NodeId>::max();

// Widening comes before the shift, because shifting a 32-bit value by 32 is undefined. Client 7
// with low 1 gives 7 * 2^32 + 1 = 30064771073.
NodeId client_id(std::uint32_t client, std::uint32_t low) {
    return (static_cast<NodeId>(client) << 32) | low;
}

// Stores the node under its own id and leaves next_id and the parent's child list alone, so a test
// can build a counter that lags behind. The id is read first because n is moved from in the call.
void put(Document& doc, Node n) {
    const NodeId id = n.id;
    doc.nodes.insert_or_assign(id, std::make_shared<Node>(std::move(n)));
}

TEST(DocumentIds, ParseNodeId) {
    struct Case {
        std::string text;
        tl::expected<NodeId, IdParseError> want;
    };
    // Only the part after the last colon is parsed, so "a:b:7" gives 7. Blanks are trimmed at the
    // ends of the whole text but not after a colon, which is why "1: 2" is an invalid digit and
    // not 2.
    const std::vector<Case> table = {
        {" 12:34 ", 34},
        {"\t1:23\n", 23},
        {"23", 23},
        {"+5", 5},
        {"5 ", 5},
        {"a:b:7", 7},
        {"18446744073709551615", kMax},
        {"\u00a07\u3000", 7},  // Unicode blanks are trimmed too
        {"1:", tl::unexpected(IdParseError::empty)},
        {"", tl::unexpected(IdParseError::empty)},
        {"  ", tl::unexpected(IdParseError::empty)},
        {"+", tl::unexpected(IdParseError::invalidDigit)},
        {"3:+", tl::unexpected(IdParseError::invalidDigit)},
        {"-", tl::unexpected(IdParseError::invalidDigit)},
        {"-5", tl::unexpected(IdParseError::invalidDigit)},
        {"1 2", tl::unexpected(IdParseError::invalidDigit)},
        {"1: 2", tl::unexpected(IdParseError::invalidDigit)},
        {"0x10", tl::unexpected(IdParseError::invalidDigit)},
        {"18446744073709551616", tl::unexpected(IdParseError::overflow)},
    };
    for (const Case& c : table)
        EXPECT_EQ(parse_node_id(c.text), c.want) << '"' << c.text << '"';
}

TEST(DocumentIds, EnterClientIdSpace) {
    Document doc = new_document("f");
    put(doc, new_node(5, Frame{}, "", 1, 1));
    enter_client_id_space(doc, 7);
    EXPECT_EQ(doc.client_id, 7u);
    // Node 5 lies in client 0's space and has no effect here; numbering starts at low 1, not 0.
    EXPECT_EQ(doc.next_id, client_id(7, 1));

    // Back to local work: above the largest id of the whole range.
    put(doc, new_node(client_id(5, 9), Frame{}, "", 1, 1));
    doc.next_id = 3;
    enter_client_id_space(doc, 0);
    EXPECT_EQ(doc.next_id, client_id(5, 10));

    // The same client keeps a counter that is already higher.
    doc.next_id = client_id(6, 0);
    enter_client_id_space(doc, 0);
    EXPECT_EQ(doc.next_id, client_id(6, 0));

    // A client whose ids already exist starts above them; another client's ids do not count.
    put(doc, new_node(client_id(7, 40), Frame{}, "", 1, 1));
    put(doc, new_node(client_id(8, 2), Frame{}, "", 1, 1));
    enter_client_id_space(doc, 7);
    EXPECT_EQ(doc.next_id, client_id(7, 41));
}

TEST(DocumentIds, CounterStaysInsideTheClientSpace) {
    Document doc = new_document("f");
    put(doc, new_node(client_id(3, 0xFFFF'FFFF), Frame{}, "", 1, 1));
    enter_client_id_space(doc, 3);
    // A plain increment of low 0xFFFFFFFF would carry into the upper half and yield an id of
    // client 4.
    EXPECT_EQ(doc.next_id >> 32, 3u);

    const NodeId a = take_new_id(doc);
    const NodeId b = take_new_id(doc);
    EXPECT_EQ(a, client_id(3, 1));  // the top is taken: the lowest free id of the space
    EXPECT_EQ(b, client_id(3, 2));
    EXPECT_EQ(doc.next_id, client_id(3, 3));

    // Handing out the last id of the space moves the counter back into the space, never past it.
    Document end = new_document("f");
    enter_client_id_space(end, 4);
    // No node is stored in this document, so the second id can differ from the first only because
    // the counter moved.
    end.next_id = client_id(4, 0xFFFF'FFFF);
    EXPECT_EQ(take_new_id(end), client_id(4, 0xFFFF'FFFF));
    EXPECT_EQ(end.next_id >> 32, 4u);
    EXPECT_NE(take_new_id(end), client_id(4, 0xFFFF'FFFF));
}

TEST(DocumentIds, StaleCounterNeverReplacesANode) {
    // A file read with next_id at or below ids in use.
    Document doc = new_document("f");
    const NodeId page = add_page(doc, "Page 1");
    put(doc, [&] {
        Node n = new_node(2, Rectangle{}, "keep", 1, 1);
        n.parent = page;
        return n;
    }());
    // Parent link and child list must agree, or check_tree below would report node 2.
    node_mut(doc, page)->children.push_back(2);
    put(doc, new_node(3, Page{}, "other", 0, 0));
    doc.pages.push_back(3);
    // Ids 1, 2 and 3 are in use, so the next page has to skip to 4, the frame gets 5 and the
    // copied rectangle 6.
    doc.next_id = 1;

    const NodeId fresh_page = add_page(doc, "Page 2");
    EXPECT_EQ(fresh_page, 4u);
    EXPECT_EQ(doc.nodes.find(2)->name, "keep");
    EXPECT_EQ(doc.nodes.find(1)->name, "Page 1");

    auto made = add_new_node(doc, page, Frame{}, "Frame", 0, 0, 10, 10);
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, 5u);
    EXPECT_EQ(doc.nodes.find(2)->name, "keep");
    EXPECT_TRUE(check_tree(doc).empty());

    auto copy = copy_subtree_into(doc, 2, page);
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, 6u);
    EXPECT_EQ(doc.nodes.size(), 6u);
}

// Inserting a node with a given id lifts the counter to one above it, but only for ids in the
// current client's space and only upwards.
TEST(DocumentIds, AdoptingExplicitIds) {
    Document doc = new_document("f");
    const NodeId page = add_page(doc, "P");
    ASSERT_TRUE(insert_node(doc, new_node(50, Frame{}, "", 1, 1), page));
    EXPECT_EQ(doc.next_id, 51u);
    ASSERT_TRUE(insert_node(doc, new_node(20, Frame{}, "", 1, 1), page));
    EXPECT_EQ(doc.next_id, 51u);  // below the counter: no move

    enter_client_id_space(doc, 2);
    const NodeId before = doc.next_id;
    ASSERT_TRUE(insert_node(doc, new_node(client_id(9, 5), Frame{}, "", 1, 1), page));
    EXPECT_EQ(doc.next_id, before);  // another client's id
    ASSERT_TRUE(insert_node(doc, new_node(client_id(2, 77), Frame{}, "", 1, 1), page));
    EXPECT_EQ(doc.next_id, client_id(2, 78));
    ASSERT_TRUE(insert_node(doc, new_node(client_id(2, 0xFFFF'FFFF), Frame{}, "", 1, 1), page));
    EXPECT_EQ(doc.next_id, client_id(2, 0xFFFF'FFFF));  // saturates inside the space
    // The counter stands on an id that is taken, so the search wraps to the lowest free one.
    EXPECT_EQ(take_new_id(doc), client_id(2, 1));
}

// Each step plants a higher client number in another collection, so a rising result shows that
// this collection was read.
TEST(DocumentIds, HighestClientId) {
    Document doc = new_document("f");
    EXPECT_EQ(highest_client_id(doc), 0u);
    put(doc, new_node(client_id(3, 1), Frame{}, "", 1, 1));
    put(doc, new_node(client_id(2, 1), Frame{}, "", 1, 1));
    EXPECT_EQ(highest_client_id(doc), 3u);

    Comment c;
    c.id = client_id(4, 2);
    doc.comments.push_back(c);
    EXPECT_EQ(highest_client_id(doc), 4u);

    Style s;
    s.id = "S:" + base::format_uint(client_id(12, 4));
    Style bad;
    // The trailing "x" makes this no number; if it were accepted, the result would be 90 instead
    // of 12.
    bad.id = "S:" + base::format_uint(client_id(90, 1)) + "x";
    doc.styles = {s, bad};
    EXPECT_EQ(highest_client_id(doc), 12u);

    Collection col;
    // The collection's own id belongs to client 0, so the 13 can only come from the mode's id.
    col.id = "VariableCollectionId:1";
    col.modes.push_back(Mode{"VariableCollectionId:1/mode" + base::format_uint(client_id(13, 1)), "Light"});
    doc.variables.collections.push_back(col);
    EXPECT_EQ(highest_client_id(doc), 13u);
    Variable v;
    v.id = "VariableID:" + base::format_uint(client_id(14, 1));
    doc.variables.variables.push_back(v);
    EXPECT_EQ(highest_client_id(doc), 14u);
}

}  // namespace
}  // namespace brendosta::model
