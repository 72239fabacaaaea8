// dev.compare: a ready-for-dev frame against its snapshot, in the property table's words.

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

// A card with one box inside, marked ready for dev along with a snapshot of its present state,
// plus an unmarked frame. Tests change the document after construction, so the snapshot holds the
// state before.
struct MarkedDoc : DocBuilder {
    NodeId card = DocBuilder::frame("Card", 0, 0, 200, 200);
    NodeId box = rect("Box", 100, 10, 20, 20, card);
    NodeId plain = DocBuilder::frame("Plain", 400, 0, 10, 10);

    MarkedDoc() {
        model::DevSnapshot snap;
        // Takes in the card itself as well as everything below it; a layer left out here would
        // later look like an added one.
        for (NodeId id : model::node_and_descendants(doc, card))
            snap.nodes.push_back(doc.nodes.get(id));
        doc.dev_snapshots.insert_or_assign(card, std::make_shared<model::DevSnapshot>(snap));
        node(card).dev_status = model::DevStatus::readyForDev;
    }
};

// Moves and fades the box and adds a layer, then expects one modified and one added entry.
TEST(DevCompare, ChangesSinceTheSnapshot) {
    MarkedDoc d;
    d.node(d.box).transform.e = 120;
    d.node(d.box).opacity = 0.5f;
    // Set by hand, because the edits above go straight to the nodes and not through commands.
    d.node(d.card).dev_changed = true;
    const NodeId added = d.rect("New", 0, 0, 5, 5, d.card);
    Session s = d.session();
    // "yes" is not a boolean: the comparison runs as usual, and the check further down finds no
    // request to the UI.
    const Json out = run(s, "dev.compare", {{"id", d.card}, {"show", "yes"}});
    EXPECT_EQ(out["changed"], true);
    EXPECT_EQ(out["snapshot"], true);
    EXPECT_EQ(out["added"], 1);
    EXPECT_EQ(out["modified"], 1);
    EXPECT_EQ(out["removed"], 0);
    // The new layer is listed before the box. The card has no entry of its own, although it
    // carries the changed flag.
    ASSERT_EQ(out["changes"].size(), 2u);
    EXPECT_EQ(out["changes"][0]["id"], added);
    EXPECT_EQ(out["changes"][0]["change"], "added");
    const Json& changed = out["changes"][1];
    EXPECT_EQ(changed["id"], d.box);
    // Values appear as the property table words them: x going from 100 to 120 is "left", and an
    // opacity of 0.5 reads 50%.
    EXPECT_EQ(changed["properties"], Json::array({{{"after", "120"},
                                                   {"before", "100"},
                                                   {"property", "left"},
                                                   {"section", "Layout"},
                                                   {"text", "left 100 \u2192 120"}},
                                                  {{"after", "50%"},
                                                   {"before", "100%"},
                                                   {"property", "opacity"},
                                                   {"section", "Layout"},
                                                   {"text", "opacity 100% \u2192 50%"}}}));
    EXPECT_TRUE(s.ui_requests.empty());
    run(s, "dev.compare", {{"id", d.card}, {"show", true}});
    EXPECT_FALSE(s.ui_requests.empty());
}

// Without the changed flag the answer is an empty comparison, and `snapshot` is false even though
// the fixture stores one.
TEST(DevCompare, UnchangedAndRefused) {
    MarkedDoc d;
    Session s = d.session();
    const Json out = run(s, "dev.compare", {{"id", d.card}});
    EXPECT_EQ(out["changed"], false);
    EXPECT_EQ(out["snapshot"], false);
    EXPECT_EQ(out["changes"], Json::array());
    const std::string prefix = "invalid parameters for `dev.compare`: ";
    expect_error(s, "dev.compare", {{"id", d.plain}},
                 prefix + "compare a frame or section marked ready for dev");
    // The box lies inside a marked card but isn't marked itself, so it is refused like the plain
    // frame.
    expect_error(s, "dev.compare", {{"id", d.box}},
                 prefix + "compare a frame or section marked ready for dev");
    expect_error(s, "dev.compare", {{"id", 99999}}, prefix + "no such layer");
    expect_error(s, "dev.compare", Json::object(), prefix + "select a frame or section or pass `id`");
}

}  // namespace
}  // namespace brendosta::engine::testing
