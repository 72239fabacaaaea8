#pragma once
// The text being edited with the input method's composition shown in it: a copy of the tab's document
// with the composed text inserted at the caret, made once per change of the edit and kept in widget
// memory, so the canvas renders it and the overlay underlines it without copying the document every frame.

#include <cstdint>
#include <memory>

#include "engine/session.h"
#include "ui-support/widget_memory.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

struct TextEditPreview {
    engine::Snapshot base;  // the tab's document the preview was made from
    engine::NodeId layer = 0;
    std::size_t caret = 0;
    engine::TextPreedit preedit;
    engine::Snapshot document;                     // with the composition inserted
    std::uint64_t start = 0, end = 0, cursor = 0;  // the composition's character range and its cursor
};

// The preview of the active tab's edit while a composition runs, rebuilt when the edit changed; none
// (and the kept one dropped) otherwise.
std::shared_ptr<const TextEditPreview> cached_text_edit_preview(const AppState& app,
                                                                ui_support::WidgetMemory& memory);
// The kept preview when it still matches the active tab's edit; never builds one.
std::shared_ptr<const TextEditPreview> matching_text_edit_preview(const AppState& app,
                                                                  ui_support::WidgetMemory& memory);

}  // namespace brendosta::ui
