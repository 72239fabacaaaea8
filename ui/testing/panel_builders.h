#pragma once
// Panel inputs for tests, built on the document model directly: a document with a first page, layers
// added under it, a selection in order, the tool, a text range and the widget-memory values the panel
// reads. `session_for` opens the same state in a session, for replaying a panel's commands.

#include <optional>
#include <string>
#include <vector>

#include "engine/session.h"
#include "model/document.h"
#include "ui/panels/panel_input.h"

namespace brendosta::ui::testing {

class PanelInputBuilder {
  public:
    // A document named `name` with one page, "Page 1", which is current.
    explicit PanelInputBuilder(std::string name = "Untitled");

    engine::NodeId page() const { return page_; }
    // A further page; the current page stays.
    engine::NodeId add_page(std::string name);
    // A layer of `kind` under `parent` (the current page when none).
    engine::NodeId add(model::NodeKind kind, std::string name, double x = 0, double y = 0, double width = 100,
                       double height = 100, std::optional<engine::NodeId> parent = {});
    model::Node& node(engine::NodeId id);
    model::Document& document() { return doc_; }

    PanelInputBuilder& select(std::vector<engine::NodeId> ids);
    PanelInputBuilder& tool(engine::Tool t);
    PanelInputBuilder& text_range(engine::NodeId node, std::size_t start, std::size_t end);
    PanelInputBuilder& memory(std::string key, json::Json value);
    PanelInputBuilder& dark();
    PanelInputBuilder& width(float w);

    // Each call makes a snapshot of its own.
    PanelInput build() const;

  private:
    model::Document doc_;
    engine::NodeId page_ = 0;
    PanelInput in_;
};

// A session with one tab holding the input's document, selection, page and tool.
engine::Session session_for(const PanelInput& in);

}  // namespace brendosta::ui::testing
