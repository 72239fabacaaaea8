#pragma once
// The code the Inspect tab shows for a layer: the generated code, made once per document snapshot,
// layer and language; or, while the code-connect template editor of the layer's component has the
// keyboard focus, the snippet of the template being typed (the cache untouched).

#include <optional>
#include <string>

#include "engine/dev/code_languages.h"
#include "model/document.h"
#include "ui-support/widget_memory.h"

namespace brendosta::ui {

struct AppState;

// The identity of the code-connect fields and template editor of an owner and language.
ui_support::WidgetId code_connect_field_id(std::string_view field, model::NodeId owner,
                                           engine::CodeLanguage language);

// `focused` is the widget that has the keyboard focus; the template's typed text is read from `memory`.
std::string inspect_code_text(AppState& app, const ui_support::WidgetMemory& memory,
                              std::optional<ui_support::WidgetId> focused, model::NodeId layer,
                              engine::CodeLanguage language);

}  // namespace brendosta::ui
