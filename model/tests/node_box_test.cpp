/*
 * Exercises copy-on-write boxes: copies of a box share one stored value until somebody writes, and
 * the writer then gets a value of its own. The tests copy a box, write through one holder and read
 * the other through a const reference, first for Box, then for OptionalBox, which can also hold
 * nothing. Later tests put the same rule under several threads and inside a whole Document kept as
 * a snapshot.
 */
#include "model/node_box.h"

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/document.h"
#include "model/tree.h"

namespace brendosta::model {
namespace {

using Map = std::map<std::string, std::string>;

// The const parameter selects the reading operator*, which leaves sharing as it is. Dereferencing
// a non-const box counts as a write and would give it a private value, so the addresses compared
// below would no longer tell anything.
const Map* storage(const Box<Map>& b) {
    return &*b;
}

struct BoxWrite {
    const char* name;
    std::function<void(Box<Map>&)> write;
    Map expected;
};

// Each entry starts from {k: v}: operator-> adds x and keeps k, a value assignment replaces the
// whole map, and reset leaves a box that reads as an empty map.
std::vector<BoxWrite> box_writes() {
    return {
        {"through operator*", [](Box<Map>& b) { (*b)["k"] = "w"; }, {{"k", "w"}}},
        {"through operator->", [](Box<Map>& b) { b->insert_or_assign("x", "y"); }, {{"k", "v"}, {"x", "y"}}},
        {"assigning a value",
         [](Box<Map>& b) {
             b = Map{{"z", "1"}};
         },
         {{"z", "1"}}},
        {"reset", [](Box<Map>& b) { b.reset(); }, {}},
    };
}

TEST(Box, AWriteToOneCopyLeavesTheOther) {
    for (const BoxWrite& w : box_writes()) {
        SCOPED_TRACE(w.name);
        // Either holder may write: the copy, or the box it was copied from.
        for (bool write_original : {false, true}) {
            Box<Map> original(Map{{"k", "v"}});
            Box<Map> copy = original;
            Box<Map>& written = write_original ? original : copy;
            const Box<Map>& kept = write_original ? copy : original;
            w.write(written);
            EXPECT_EQ(*written, w.expected);
            EXPECT_EQ(*kept, (Map{{"k", "v"}}));
        }
    }
}

TEST(Box, CopiesShareUntilWrittenAndASoleHolderWritesInPlace) {
    Box<Map> a(Map{{"k", "v"}});
    Box<Map> b = a;
    Box<Map> c;
    c = b;
    EXPECT_EQ(storage(a), storage(b));
    EXPECT_EQ(storage(a), storage(c));

    (*b)["k"] = "w";
    EXPECT_NE(storage(a), storage(b));
    EXPECT_EQ(storage(a), storage(c));

    // b holds its value alone now: further writes go to the same storage.
    const Map* mine = storage(b);
    (*b)["n"] = "1";
    // Assigning a whole value to a sole holder overwrites it in place, so the address taken above
    // still matches; a and c go on sharing the first map.
    b = Map{{"m", "2"}};
    EXPECT_EQ(storage(b), mine);
    EXPECT_EQ(*b, (Map{{"m", "2"}}));
    EXPECT_EQ(*a, (Map{{"k", "v"}}));
    EXPECT_EQ(a, c);
}

TEST(Box, EmptyBoxesReadAsTheDefaultAndCompareByValue) {
    Box<Map> empty;
    const Box<Map> copy = empty;
    EXPECT_TRUE(copy->empty());
    Box<Map> written_back = empty;
    written_back->clear();  // allocates a default value: still equal
    // Equality has to look at values: written_back now owns an allocated empty map while copy was
    // never written, and they are equal in both operand orders.
    EXPECT_EQ(written_back, copy);
    EXPECT_EQ(copy, written_back);
    (*written_back)["k"] = "v";
    EXPECT_NE(written_back, copy);
    EXPECT_TRUE(copy->empty());
    EXPECT_TRUE(empty->empty());
}

TEST(OptionalBox, AWriteToOneCopyLeavesTheOther) {
    const std::vector<std::pair<const char*, std::function<void(OptionalBox<Map>&)>>> writes = {
        {"through operator*", [](OptionalBox<Map>& b) { (*b)["k"] = "w"; }},
        {"through operator->", [](OptionalBox<Map>& b) { b->insert_or_assign("k", "w"); }},
        {"assigning a value",
         [](OptionalBox<Map>& b) {
             b = Map{{"k", "w"}};
         }},
        {"emplace",
         [](OptionalBox<Map>& b) {
             b.emplace(Map{{"k", "w"}});
         }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        for (bool write_original : {false, true}) {
            OptionalBox<Map> original(Map{{"k", "v"}});
            OptionalBox<Map> copy = original;
            OptionalBox<Map>& written = write_original ? original : copy;
            const OptionalBox<Map>& kept = write_original ? copy : original;
            write(written);
            EXPECT_EQ(*written, (Map{{"k", "w"}}));
            EXPECT_EQ(*kept, (Map{{"k", "v"}}));
        }
    }
    OptionalBox<Map> held(Map{{"k", "v"}});
    OptionalBox<Map> cleared = held;
    // Clearing drops only this holder's share; held must keep its map.
    cleared = std::nullopt;
    EXPECT_FALSE(cleared.has_value());
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(*held, (Map{{"k", "v"}}));
    EXPECT_NE(held, cleared);
    EXPECT_EQ(cleared, OptionalBox<Map>{});
    // An empty box hands out no value to write.
    EXPECT_EQ(cleared.operator->(), nullptr);
}

// Each thread takes its own copy of one shared box and writes it; the shared value is never written.
TEST(Box, CopiesWrittenOnSeveralThreadsLeaveTheSharedValue) {
    const Box<Map> shared(Map{{"k", "v"}});
    // Sized before the threads start and not resized afterwards, so each thread writes its own
    // element and needs no lock.
    std::vector<Box<Map>> results(8);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&shared, &results, t] {
            for (int i = 0; i < 200; ++i) {
                // The copy shares the stored value until the next line writes it, so the threads
                // repeatedly take and drop shares of one value at the same time.
                Box<Map> mine = shared;
                (*mine)["k"] = std::to_string(t);
                results[t] = std::move(mine);
            }
        });
    // Joining orders the threads' writes before the reads below.
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(*shared, (Map{{"k", "v"}}));
    for (std::size_t t = 0; t < results.size(); ++t)
        EXPECT_EQ(results[t]->at("k"), std::to_string(t));
}

// A document kept as an undo snapshot keeps its layer's boxed parts when the live document writes them.
TEST(Box, AnEditedLayerLeavesTheSnapshotsCopy) {
    Document doc = new_document("D");
    const NodeId page = add_page(doc, "P");
    TextData body;
    body.characters = "Hello";
    const NodeId text = *add_new_node(doc, page, Text{body}, "T", 0, 0, 10, 10);
    // Written before the snapshot, so the live document and the snapshot begin with the same map.
    node_mut(doc, text)->bound->insert_or_assign("opacity", "VariableID:1");
    const Document snapshot = doc;

    // Three kinds of part are written after the snapshot: a map, the text body inside the kind
    // variant, and an optional layout that was empty.
    Node* n = node_mut(doc, text);
    n->bound->insert_or_assign("visible", "VariableID:2");
    std::get<Text>(n->kind)->characters = "Bye";
    n->layout = AutoLayout{};

    const Node* kept = snapshot.nodes.find(text);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(*kept->bound, (Map{{"opacity", "VariableID:1"}}));
    EXPECT_EQ(std::get<Text>(kept->kind)->characters, "Hello");
    EXPECT_FALSE(kept->layout.has_value());
    EXPECT_NE(*snapshot.nodes.find(text), *doc.nodes.find(text));
}

}  // namespace
}  // namespace brendosta::model
