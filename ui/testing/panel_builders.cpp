/*
 * Assembles the input a panel draws from, backed by a real document, for use in tests. The builder
 * starts with one page, takes layers and tab settings in any order, and `build` joins the two into
 * a `PanelInput`. `session_for` then turns such an input into an engine session with one tab, so
 * the same set-up can serve both.
 */
#include "ui/testing/panel_builders.h"

#include <stdexcept>

#include "model/tree.h"

namespace brendosta::ui::testing {

PanelInputBuilder::PanelInputBuilder(std::string name) : doc_(model::new_document(std::move(name))) {
    // The document's current page and the tab's page must name the same page, so both are set from
    // this id.
    page_ = model::add_page(doc_, "Page 1");
    doc_.current_page = page_;
    in_.tab.id = 1;
    in_.tab.revision = 1;
    in_.tab.page = page_;
}

// Does not switch to the new page: `add` without a parent still puts layers on the first one.
engine::NodeId PanelInputBuilder::add_page(std::string name) {
    return model::add_page(doc_, name);
}

engine::NodeId PanelInputBuilder::add(model::NodeKind kind, std::string name, double x, double y,
                                      double width, double height, std::optional<engine::NodeId> parent) {
    auto id = model::add_new_node(doc_, parent.value_or(page_), std::move(kind), std::move(name), x, y, width,
                                  height);
    // A builder that cannot build is a broken test, not a case to handle.
    if (!id) throw std::logic_error("PanelInputBuilder::add: the layer could not be added");
    return *id;
}

// Throws on an unknown id, so callers need no null check.
model::Node& PanelInputBuilder::node(engine::NodeId id) {
    model::Node* n = model::make_node_unique(doc_, id);
    if (!n) throw std::logic_error("PanelInputBuilder::node: no such layer");
    return *n;
}

PanelInputBuilder& PanelInputBuilder::select(std::vector<engine::NodeId> ids) {
    in_.tab.selection = std::move(ids);
    return *this;
}
PanelInputBuilder& PanelInputBuilder::tool(engine::Tool t) {
    in_.tab.tool = t;
    return *this;
}
PanelInputBuilder& PanelInputBuilder::text_range(engine::NodeId node, std::size_t start, std::size_t end) {
    in_.tab.text_range = TextRange{node, start, end};
    return *this;
}
PanelInputBuilder& PanelInputBuilder::memory(std::string key, json::Json value) {
    // A repeated key replaces the earlier value.
    in_.memory.insert_or_assign(std::move(key), std::move(value));
    return *this;
}
PanelInputBuilder& PanelInputBuilder::dark() {
    in_.tokens = ui_support::dark_tokens();
    return *this;
}
PanelInputBuilder& PanelInputBuilder::width(float w) {
    in_.width = w;
    return *this;
}

PanelInput PanelInputBuilder::build() const {
    // Works on a copy, so the builder can be changed and built again.
    PanelInput in = in_;
    in.document = engine::make_snapshot(doc_);
    return in;
}

engine::Session session_for(const PanelInput& in) {
    engine::Session s;
    // No document gives a session without tabs.
    if (!in.document) return s;
    engine::DocumentTab tab = engine::new_tab_from_document(*in.document);
    tab.selection = in.tab.selection;
    // Page 0 means none was chosen, and the new tab keeps its own.
    if (in.tab.page != 0) tab.page = in.tab.page;
    s.tabs.push_back(std::move(tab));
    s.active = 0;
    s.tools.current = in.tab.tool;
    return s;
}

}  // namespace brendosta::ui::testing
