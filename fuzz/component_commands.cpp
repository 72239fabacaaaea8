// Component command parameters from automation clients, run through the engine on a small document with
// a variant set, a standalone main with a text layer and a slot, and instances of both: every command
// either refuses (an ordinary error, the snapshot left as it was) or leaves a sound tree in which every
// instance shows a main component or names one that was deleted, and no main shows itself. After each
// command come a swap, a property set and a paste (into the same file and into a second one) with the
// same parameters, held to the same rules.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/unicode.h"
#include "engine/cmd/component/tests/cycle_walk.h"
#include "engine/components/instance_links.h"
#include "engine/dispatcher.h"
#include "engine/session.h"
#include "fuzz/fuzz_check.h"
#include "json/text_reader.h"
#include "model/tree.h"

using namespace brendosta;

namespace {

constexpr std::string_view kCommands[] = {
    "component.create",
    "component.createMultiple",
    "component.combineVariants",
    "component.addVariant",
    "instance.create",
    "instance.place",
    "component.exposeInstance",
    "instance.exposed",
    "component.makeSlot",
    "component.removeSlot",
    "instance.slotInsert",
    "instance.resetSlot",
    "component.hideWhenPublishing",
    "component.detach",
    "component.resetInstance",
    "component.resetOverride",
    "component.goToMain",
    "component.pushChanges",
    "component.restoreMain",
    "instance.swap",
    "instance.swapAt",
    "instance.setProperties",
    "component.addProperty",
    "component.editProperty",
    "component.deleteProperty",
    "component.bindProperty",
    "component.properties",
    "component.list",
};

engine::Session sample_session() {
    model::Document doc = model::new_document("Fuzz");
    const model::NodeId page = model::add_page(doc, "Page");
    const model::NodeId small = *model::add_new_node(doc, page, model::Component{}, "Size=S", 0, 0, 40, 20);
    const model::NodeId large = *model::add_new_node(doc, page, model::Component{}, "Size=L", 0, 40, 40, 20);
    const model::NodeId set = *model::add_new_node(doc, page, model::ComponentSet{}, "Chip", 0, 0, 100, 100);
    (void)model::move_node(doc, small, set);
    (void)model::move_node(doc, large, set);
    model::Component button;
    button.props["Label"] = model::PropText{"Go"};
    button.props["Content"] = model::PropSlot{};
    const model::NodeId main = *model::add_new_node(doc, page, button, "Button", 200, 0, 100, 40);
    const model::NodeId text = *model::add_new_node(doc, main, model::Text{}, "Caption", 0, 0, 50, 20);
    (*model::node_mut(doc, text)->prop_refs)["characters"] = "Label";
    const model::NodeId slot = *model::add_new_node(doc, main, model::Frame{}, "Slot", 50, 0, 50, 40);
    (*model::node_mut(doc, slot)->prop_refs)["slot"] = "Content";
    (void)engine::create_instance(doc, main, page, 400, 0);
    (void)engine::create_instance(doc, small, page, 400, 100);
    (void)engine::create_instance(doc, small, main, 0, 20);
    doc.touched.clear();
    engine::Session s = engine::session_with_document(doc);
    s.tabs[0].page = page;
    s.tabs[0].selection = {text};
    // A second file with the same ids, to paste into.
    s.tabs.push_back(engine::new_tab_from_document(std::move(doc)));
    s.tabs[1].page = page;
    return s;
}

void check_document(const model::Document& doc) {
    FUZZ_CHECK(model::check_tree(doc).empty(), "the tree stays sound");
    for (const auto& [id, node] : doc.nodes) {
        const auto* inst = std::get_if<model::Instance>(&node.kind);
        if (!inst) continue;
        const model::Node* main = doc.nodes.find(inst->component);
        FUZZ_CHECK(!main || model::is_kind<model::Component>(main->kind), "an instance shows a component");
    }
    FUZZ_CHECK(!engine::testing::first_self_showing(doc), "no main shows itself");
}

// Runs the command on the active file and holds it to the rules.
void step(engine::Session& s, std::string_view command, const json::Json& params) {
    const engine::Snapshot before = s.tabs[s.active].document;
    const std::size_t undo = s.tabs[s.active].history.undo.size();
    auto r = engine::execute_command(s, command, params);
    if (!r) {
        FUZZ_CHECK(!r.error().is<engine::Internal>(), "a refusal is not an internal error");
        FUZZ_CHECK(s.tabs[s.active].document.get() == before.get(), "a refusal leaves the snapshot");
        FUZZ_CHECK(s.tabs[s.active].history.undo.size() == undo, "a refusal leaves the undo stack");
        return;
    }
    check_document(*s.tabs[s.active].document);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!base::is_valid_utf8(text)) return 0;
    auto tree = json::json_value_from_text(text);
    if (!tree || !tree->is_object()) return 0;
    for (std::string_view command : kCommands) {
        engine::Session s = sample_session();
        step(s, command, *tree);
        step(s, "instance.swap", *tree);
        step(s, "instance.setProperties", *tree);
        step(s, "edit.copy", *tree);
        step(s, "edit.paste", *tree);
        s.active = 1;
        step(s, "edit.paste", *tree);
    }
    return 0;
}
