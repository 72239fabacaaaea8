#pragma once
// What a panel's build function reads: a document snapshot, a copy of the tab state, the widget-memory
// values the panel reads, the theme and the answers of its earlier commands. A copy, never the session:
// the model cannot write back.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/session.h"
#include "json/value.h"
#include "ui-support/theme.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

// Characters [start, end) of the text layer being edited.
struct TextRange {
    engine::NodeId node = 0;
    std::size_t start = 0, end = 0;
    bool operator==(const TextRange&) const = default;
};

struct TabCopy {
    std::uint64_t id = 0;
    std::vector<engine::NodeId> selection;  // in selection order
    engine::NodeId page = 0;
    engine::Tool tool = engine::Tool::move;
    std::optional<TextRange> text_range;
    std::uint64_t revision = 0;
    bool operator==(const TabCopy&) const = default;
};

struct PanelInput {
    engine::Snapshot document;  // none without an open tab
    TabCopy tab;
    // The widget-memory values the panel reads, by the key text it keeps them under.
    std::map<std::string, json::Json, std::less<>> memory;
    ui_support::ThemeTokens tokens = ui_support::light_tokens();
    std::shared_ptr<const PanelAnswers> answers;
    float width = 240;  // points the panel has
};

// The input of the session's current tab (no document when there is none).
PanelInput panel_input_from_session(const engine::Session& s);

}  // namespace brendosta::ui
