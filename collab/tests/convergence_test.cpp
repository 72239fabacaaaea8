// A host and two guests over scripted interleavings: whatever order the host takes concurrent batches
// in, every guest ends with the host's document and keys.

#include <functional>

#include <gtest/gtest.h>

#include "collab/tests/message_pump.h"
#include "model/tests/tree_fixture.h"
#include "model/tree.h"

namespace brendosta::collab {
namespace {

using testing::MessagePump;
using testing::same_documents;

// The starting document: a frame on the page with three rectangles side by side. Scripts name
// layers by the ids kept here, which are the same in the host's and the guests' copies.
struct Start {
    model::PageFixture f;
    NodeId frame = 0;
    std::vector<NodeId> rects;
    Start() {
        frame = f.add(f.page, model::Frame{}, 0, 0, 100, 100);
        for (int i = 0; i < 3; ++i)
            rects.push_back(f.add(frame, model::Rectangle{}, i * 10, 0, 10, 10));
    }
};

// Call it only once the pump has run dry, since a batch still on its way leaves a guest pending or
// behind.
void expect_converged(MessagePump& p) {
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(p.errors.empty()) << p.errors.front();
    for (auto& [id, g] : p.guests) {
        EXPECT_TRUE(g.pending.empty()) << "guest " << id;
        EXPECT_EQ(g.last_seq, p.host.seq) << "guest " << id;
        // A guest holds two documents, the confirmed one and the local one with its own edits.
        // With nothing pending, both must equal the host's.
        EXPECT_TRUE(same_documents(p.host.document, g.confirmed)) << "guest " << id << " confirmed";
        EXPECT_TRUE(same_documents(p.host.document, g.local)) << "guest " << id << " local";
    }
}

// The host takes the first guest's batches first, or the second's.
void deliver(MessagePump& p, bool second_first) {
    // A stable partition moves guest 2's messages ahead while each guest's own messages stay in
    // the order they were sent. Otherwise the queue keeps the order of the edits.
    if (second_first)
        std::stable_partition(p.to_host.begin(), p.to_host.end(), [](const auto& m) { return m.first == 2; });
    p.run();
}

using Script = std::function<void(MessagePump&, const Start&, bool)>;

struct Scenario {
    const char* name;
    Script script;
};

// Edits made before deliver() are concurrent: neither guest has seen the other's. The flag passed
// to each script is true when the second guest's batches go first.
const Scenario kScenarios[] = {
    {"concurrent rename",
     [](MessagePump& p, const Start& s, bool rev) {
         p.edit(1, [&](model::Document& d) { model::node_mut(d, s.rects[0])->name = "One"; });
         p.edit(2, [&](model::Document& d) { model::node_mut(d, s.rects[0])->name = "Two"; });
         deliver(p, rev);
         // The batch taken last wins, so with guest 2 first the name ends as guest 1's "One".
         EXPECT_EQ(p.host.document.doc.nodes.find(s.rects[0])->name, rev ? "One" : "Two");
     }},
    {"inserts at one gap",
     [](MessagePump& p, const Start& s, bool rev) {
         for (std::uint32_t g : {1u, 2u}) {
             p.edit(g, [&](model::Document& d) {
                 ASSERT_TRUE(model::add_new_node(d, s.frame, model::Rectangle{}, "new", 0, 0, 5, 5));
             });
         }
         deliver(p, rev);
         // Three rectangles from the start plus one from each guest: neither insert may replace
         // the other.
         EXPECT_EQ(p.host.document.doc.nodes.find(s.frame)->children.size(), 5u);
     }},
    {"delete against edit",
     [](MessagePump& p, const Start& s, bool rev) {
         p.edit(1, [&](model::Document& d) { ASSERT_TRUE(model::delete_node(d, s.frame)); });
         // This rectangle sits inside the frame that guest 1 deletes, so the edit and the delete
         // collide.
         p.edit(2, [&](model::Document& d) { model::node_mut(d, s.rects[1])->name = "Kept?"; });
         deliver(p, rev);
         EXPECT_FALSE(model::contains_node(p.host.document.doc, s.frame));
         // Only when the delete comes first does the edit find its layer gone and get refused. In
         // the other order it is accepted, then the delete takes the layer away.
         if (!rev) {
             ASSERT_EQ(p.guests.at(2).notices.size(), 1u);
             EXPECT_EQ(change_rejected_text(p.guests.at(2).notices[0]),
                       "Your change couldn't be applied: a layer it changes was deleted by someone else");
         }
     }},
    {"undo after a remote change",
     [](MessagePump& p, const Start& s, bool rev) {
         // Two properties change in one batch, so the later undo has one that guest 2 overwrites
         // and one nobody else touches.
         p.edit(1, [&](model::Document& d) {
             model::Node* n = model::node_mut(d, s.rects[2]);
             n->name = "Mine";
             n->opacity = 0.5f;
         });
         p.run();
         p.edit(2, [&](model::Document& d) { model::node_mut(d, s.rects[2])->name = "Theirs"; });
         p.run();
         // The undo travels beside another edit of the second guest.
         p.undo(1);
         // Visibility is touched by no other edit here, so the expectations below hold in both
         // delivery orders.
         p.edit(2, [&](model::Document& d) { model::node_mut(d, s.rects[2])->visible = false; });
         deliver(p, rev);
         const model::Node* n = p.host.document.doc.nodes.find(s.rects[2]);
         // The undo gives back only the opacity. The name has since been changed by guest 2, and
         // restoring the old one would wipe out that change.
         EXPECT_EQ(n->name, "Theirs");
         EXPECT_EQ(n->opacity, 1.0f);
         p.redo(1);
         p.run();
         EXPECT_EQ(p.host.document.doc.nodes.find(s.rects[2])->opacity, 0.5f);
         // The redo spares the remote name in the same way and doesn't bring back "Mine".
         EXPECT_EQ(p.host.document.doc.nodes.find(s.rects[2])->name, "Theirs");
     }},
    {"moves against a reorder",
     [](MessagePump& p, const Start& s, bool rev) {
         p.edit(1, [&](model::Document& d) { ASSERT_TRUE(model::reorder_in_parent(d, s.rects[0], 2)); });
         p.edit(2, [&](model::Document& d) {
             ASSERT_TRUE(model::move_node_for_op(d, s.rects[0], s.f.page, 0));
         });
         // The parent and position that win depend on the order, so nothing is asserted here. The
         // caller's convergence check is the whole test.
         deliver(p, rev);
     }},
};

TEST(Convergence, ScriptedInterleavings) {
    for (const Scenario& sc : kScenarios) {
        for (bool rev : {false, true}) {
            SCOPED_TRACE(std::string(sc.name) + (rev ? ", second guest first" : ", first guest first"));
            // A fresh document and pump for each run, so no scenario sees the edits of another.
            Start s;
            MessagePump p(s.f.doc);
            // The scripts and deliver() address guests as 1 and 2, so the join order must give
            // those ids.
            ASSERT_EQ(p.join("Ann"), 1u);
            ASSERT_EQ(p.join("Bob"), 2u);
            p.run();  // the peer announcements
            sc.script(p, s, rev);
            p.run();
            expect_converged(p);
        }
    }
}

// Undoing a frame made with two children deletes the frame; once someone else put a layer inside,
// only the two children go.
TEST(Convergence, UndoSparesARemoteChild) {
    for (bool remote_child : {false, true}) {
        SCOPED_TRACE(remote_child ? "with a remote child" : "alone");
        Start s;
        MessagePump p(s.f.doc);
        p.join("Ann");
        p.join("Bob");
        NodeId frame = 0;
        std::vector<NodeId> kids;
        p.edit(1, [&](model::Document& d) {
            frame = *model::add_new_node(d, s.f.page, model::Frame{}, "F", 0, 0, 50, 50);
            for (int i = 0; i < 2; ++i)
                kids.push_back(*model::add_new_node(d, frame, model::Rectangle{}, "k", 0, 0, 5, 5));
        });
        // The creation must be accepted before guest 2 can put a layer in the frame, and the queue
        // must be empty for the count after the undo.
        p.run();
        NodeId theirs = 0;
        if (remote_child) {
            p.edit(2, [&](model::Document& d) {
                theirs = *model::add_new_node(d, frame, model::Ellipse{}, "e", 0, 0, 5, 5);
            });
            p.run();
        }
        p.undo(1);
        // Undo only queues its batch, which lets the test read the operations before run() hands
        // them to the host.
        ASSERT_EQ(p.to_host.size(), 1u);
        const auto& batch = std::get<client::Changes>(p.to_host.front().second);
        if (remote_child) {
            ASSERT_EQ(batch.changes.size(), 2u);
            EXPECT_TRUE(ops_equal(batch.changes[0], DeleteOp{kids[1]}) ||
                        ops_equal(batch.changes[0], DeleteOp{kids[0]}));
            // Deleting the frame would take guest 2's ellipse with it.
            for (const ChangeOp& op : batch.changes)
                EXPECT_NE(std::get<DeleteOp>(op).id, frame);
        } else {
            // One delete is enough here, because removing the frame removes its children too.
            ASSERT_EQ(batch.changes.size(), 1u);
            EXPECT_TRUE(ops_equal(batch.changes[0], DeleteOp{frame}));
        }
        p.run();
        expect_converged(p);
        EXPECT_EQ(model::contains_node(p.host.document.doc, frame), remote_child);
        if (remote_child) {
            EXPECT_TRUE(model::contains_node(p.host.document.doc, theirs));
        }
    }
}

}  // namespace
}  // namespace brendosta::collab
