// Prototype command parameters from automation clients, run through the engine on a small document with
// variables and a nested interaction: every command either refuses (an ordinary error, the snapshot left
// as it was) or leaves every interaction with an action, a delay only on the mouse triggers, a duration
// within a minute and navigation destinations that exist, as far as the action walk reaches.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "base/unicode.h"
#include "engine/dispatcher.h"
#include "engine/session.h"
#include "fuzz/fuzz_check.h"
#include "json/text_reader.h"
#include "model/tree.h"

using namespace brendosta;

namespace {

// The names run in turn with the same parameter object, so one input tests them all. A new
// prototype command is covered only once its name is added here.
constexpr std::string_view kCommands[] = {
    "proto.interaction.add",
    "proto.interaction.set",
    "proto.interaction.remove",
    "proto.action.add",
    "proto.action.set",
    "proto.action.move",
    "proto.conditional.addBlock",
    "proto.conditional.setCondition",
    "proto.conditional.removeBlock",
    "proto.evaluate",
    "proto.flow.add",
    "proto.flow.rename",
    "proto.settings",
    "proto.present",
    "proto.presentOptions",
};

// Builds a page holding a frame, with a rectangle inside it, and returns the rectangle's id
// through layer. Starting from a document that already meets check_interactions lets a later
// failure be blamed on the command.
engine::Session sample_session(model::NodeId& layer) {
    model::Document doc = model::new_document("Fuzz");
    const model::NodeId page = model::add_page(doc, "Page");
    const model::NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "Frame", 0, 0, 200, 200);
    layer = *model::add_new_node(doc, frame, model::Rectangle{}, "Rect", 0, 0, 20, 20);
    model::Collection c{"VariableCollectionId:1", "Theme", {{"VariableCollectionId:1/mode1", "Light"}}, {}};
    doc.variables.collections.push_back(c);
    model::Variable v;
    v.id = "VariableID:1";
    v.name = "count";
    v.collection = c.id;
    v.resolved_type = model::VariableType::number;
    // The value is stored under the id of the collection's only mode, so the variable resolves to
    // 2 there.
    v.values = {{c.modes[0].id, model::NumberValue{2}}};
    doc.variables.variables.push_back(v);
    model::Interaction i;
    // The one block has no condition and navigates to the frame. This places an action inside
    // another action, with a destination that exists.
    model::Conditional conditional{{{std::nullopt, {model::Action{model::Navigate{frame, false}}}}}};
    i.actions = {model::Action{conditional}, model::Action{model::Back{}}};
    model::node_mut(doc, layer)->interactions = {i};
    // Empties touched, so the session does not start with entries from the building steps above.
    doc.touched.clear();
    engine::Session s = engine::session_with_document(std::move(doc));
    s.tabs[0].page = page;
    s.tabs[0].selection = {layer};
    return s;
}

// Visits the interactions of every node in the document, not just those of the sample layer,
// because a command's parameters may name another node.
void check_interactions(const model::Document& doc) {
    for (const auto& [id, node] : doc.nodes) {
        for (const model::Interaction& i : node.interactions) {
            FUZZ_CHECK(!i.actions.empty(), "an interaction keeps an action");
            const bool mouse = std::holds_alternative<model::MouseEnter>(i.trigger) ||
                               std::holds_alternative<model::MouseLeave>(i.trigger) ||
                               std::holds_alternative<model::MouseDown>(i.trigger) ||
                               std::holds_alternative<model::MouseUp>(i.trigger);
            // The delay may reach 600000 ms, ten minutes, but only with one of the four mouse
            // triggers. A delay of 500 passes with MouseEnter and fails with any other kind of
            // trigger, where only 0 is allowed.
            FUZZ_CHECK(i.delay_ms <= 600000 && (mouse || i.delay_ms == 0), "the delay rule holds");
            FUZZ_CHECK(i.duration_ms <= 60000, "durations stay within a minute");
            model::for_each_action(i.actions, [&](const model::Action& a) {
                if (const auto* n = std::get_if<model::Navigate>(&a.kind))
                    FUZZ_CHECK(doc.nodes.contains(n->dest), "a destination exists");
            });
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!base::is_valid_utf8(text)) return 0;
    auto tree = json::json_value_from_text(text);
    if (!tree || !tree->is_object()) return 0;
    model::NodeId layer = 0;
    for (std::string_view command : kCommands) {
        // A fresh session for each command keeps the edits of one from reaching the next, so a
        // failure depends on a single command and the parameters.
        engine::Session s = sample_session(layer);
        const engine::Snapshot before = s.tabs[0].document;
        auto r = engine::execute_command(s, command, *tree);
        if (!r) {
            FUZZ_CHECK(!r.error().is<engine::Internal>(), "a refusal is not an internal error");
            // Compares the snapshot pointers, not the contents: a refused command that swapped in
            // an equal copy would fail here too.
            FUZZ_CHECK(s.tabs[0].document.get() == before.get(), "a refusal leaves the snapshot");
            continue;
        }
        check_interactions(*s.tabs[0].document);
    }
    return 0;
}
