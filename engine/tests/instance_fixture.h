#pragma once
// A main component and one instance of it, a command that runs an edit given by the test, and a
// session holding the document.

#include <functional>
#include <utility>

#include "engine/cmd/edit/history_entries.h"
#include "engine/registry.h"
#include "engine/session.h"
#include "model/document.h"
#include "model/tree.h"

namespace brendosta::engine::testing {

// Page
//   Button (main component; slot property "Content")
//     Body (frame)     - Label (rectangle)
//     Slot (frame bound to "Content") - Item (rectangle)
//   Button (instance of it)
//     Body'  - Label'
//     Slot'  - Item'
struct InstanceDoc {
    model::Document doc = model::new_document("Doc");
    NodeId page = 0, main = 0, body = 0, label = 0, slot = 0, item = 0;
    NodeId inst = 0, body_copy = 0, label_copy = 0, slot_copy = 0, item_copy = 0;

    InstanceDoc() {
        page = model::add_page(doc, "Page 1");
        model::Component component;
        component.props["Content"] = model::PropSlot{};
        main = add(page, component, "Button", 0, 0, 200, 100);
        body = add(main, model::Frame{}, "Body", 0, 0, 100, 50);
        label = add(body, model::Rectangle{}, "Label", 10, 10, 20, 10);
        slot = add(main, model::Frame{}, "Slot", 100, 0, 100, 50);
        (*model::node_mut(doc, slot)->prop_refs)["slot"] = "Content";
        item = add(slot, model::Rectangle{}, "Item", 5, 5, 10, 10);
        inst = add(page, model::Instance{main, {}}, "Button", 0, 300, 200, 100);
        body_copy = copy(inst, body, "Body", 0, 0, 100, 50);
        label_copy = copy(body_copy, label, "Label", 10, 10, 20, 10);
        slot_copy = copy(inst, slot, "Slot", 100, 0, 100, 50);
        item_copy = copy(slot_copy, item, "Item", 5, 5, 10, 10);
        doc.touched.clear();
    }

    NodeId add(NodeId parent, model::NodeKind kind, std::string name, double x, double y, double w,
               double h) {
        return *model::add_new_node(doc, parent, std::move(kind), std::move(name), x, y, w, h);
    }
    NodeId copy(NodeId parent, NodeId source, std::string name, double x, double y, double w, double h) {
        NodeId id = add(parent, model::Frame{}, std::move(name), x, y, w, h);
        model::Node* n = model::node_mut(doc, id);
        n->kind = model::node_by_id(doc, source)->kind;
        n->source = source;
        return id;
    }
    model::Node& at(NodeId id) { return *model::node_mut(doc, id); }
};

// The edit that `test.edit` (and the commands sharing its handler) makes on the current document.
inline std::function<void(model::Document&)>& test_edit() {
    static std::function<void(model::Document&)> edit;
    return edit;
}

inline CommandResult run_test_edit(Session& s, const json::Json&) {
    auto doc = document_mut(s);
    if (!doc) return fail(doc.error());
    if (test_edit()) test_edit()(**doc);
    return json::Json{{"ok", true}};
}

inline const CommandRegistry& edit_registry() {
    static const CommandRegistry r([] {
        std::vector<CommandRecord> out = edit_history_commands();
        out.push_back({"test.edit", "Edit", "{}", run_test_edit, true});
        out.push_back({"library.update", "Update library", "{}", run_test_edit, true});
        out.push_back({"edit.pasteHere", "Paste here", "{}", run_test_edit, true});
        out.push_back({"file.import", "Import", "{}", run_test_edit, true});
        return out;
    }());
    return r;
}

inline Session edit_session(model::Document doc) {
    Session s = session_with_document(std::move(doc));
    s.registry = &edit_registry();
    return s;
}

}  // namespace brendosta::engine::testing
