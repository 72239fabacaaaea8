// A starter template converted to .fig and back, as a user moves files between the two tools: its
// instances' text properties still drive their text.

#include <algorithm>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "apps/brendosta-cli/tests/cli_fixture.h"
#include "format/native_archive.h"
#include "model/tree.h"

namespace brendosta::cli {
namespace {

using model::NodeId;
using testing::read_text;
using testing::run;
using testing::ScratchDir;
using testing::write_text;

// The texts shown below a layer.
std::vector<std::string> texts_under(const model::Document& doc, NodeId id) {
    std::vector<std::string> out;
    std::vector<NodeId> stack{id};
    // The walk starts at the layer itself, so a text layer passed in counts too. Children are
    // taken from the back of the stack, last sibling first, so the result can be searched but not
    // read in layer order.
    while (!stack.empty()) {
        const model::NodeRecord n = model::node_by_id(doc, stack.back());
        stack.pop_back();
        // An id with no node behind it is passed over, so one dangling child does not end the
        // walk.
        if (!n) continue;
        if (const auto* t = std::get_if<model::Text>(&n->kind)) out.push_back((*t)->characters);
        stack.insert(stack.end(), n->children.begin(), n->children.end());
    }
    return out;
}

TEST(CliFigRoundTrip, TextPropertiesOfATemplateStillDriveTheirTextAfterTheTrip) {
    ScratchDir dir;
    write_text(dir.file("new.json"),
               R"([{"command": "file.newFromTemplate", "params": {"template": "mobile-app"}}])");
    ASSERT_EQ(run({"run", dir.file("new.json"), "--out", dir.file("app.pelto")}).code, 0u);
    auto to_fig = run({"convert", dir.file("app.pelto"), dir.file("app.fig")});
    ASSERT_EQ(to_fig.code, 0u) << to_fig.err;
    auto back = run({"convert", dir.file("app.fig"), dir.file("back.pelto")});
    ASSERT_EQ(back.code, 0u) << back.err;

    auto opened = format::read_native_document(read_text(dir.file("back.pelto")));
    ASSERT_TRUE(opened);
    std::vector<NodeId> probed;
    std::string steps = "[";
    for (const auto& [id, n] : opened->document.nodes) {
        const auto* inst = std::get_if<model::Instance>(&n.kind);
        if (!inst || !inst->props.contains("Label")) continue;
        // The comma goes before each step but the first: ids 7 and 9 give [{..7..},{..9..}], which
        // stays valid JSON.
        if (!probed.empty()) steps += ",";
        steps += fmt::format(
            R"({{"command": "instance.setProperties", "params": {{"ids": [{}], "properties": {{"Label": "PROBE"}}}}}})",
            id);
        probed.push_back(id);
    }
    steps += "]";
    // Without this, a trip that lost the Label property would leave nothing to probe, and the loop
    // below would pass without a check.
    ASSERT_FALSE(probed.empty());
    write_text(dir.file("probe.json"), steps);
    auto probe = run(
        {"run", dir.file("probe.json"), "--in", dir.file("back.pelto"), "--out", dir.file("after.pelto")});
    ASSERT_EQ(probe.code, 0u) << probe.err;
    auto after = format::read_native_document(read_text(dir.file("after.pelto")));
    ASSERT_TRUE(after);
    for (NodeId id : probed) {
        const auto shown = texts_under(after->document, id);
        EXPECT_NE(std::find(shown.begin(), shown.end(), "PROBE"), shown.end()) << "instance " << id;
        // The new text has to arrive through the property alone. An entry here would mean the
        // instance carries its own override, which could show PROBE even with the property link
        // broken.
        EXPECT_TRUE(model::node_by_id(after->document, id)->overrides->empty()) << "instance " << id;
    }
}

}  // namespace
}  // namespace brendosta::cli
