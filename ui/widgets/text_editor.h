#pragma once
// The interface's own text editors, single- and multi-line: a cursor and selection over the logical text
// (character positions), keys and typed text of the frame applied in order, painted from a galley with
// its selection and caret. Grapheme-aware steps come from the text module's segmentation.

#include <string>
#include <string_view>

#include "text/text_layout.h"
#include "ui-support/input_queue.h"
#include "ui-support/ui.h"

namespace brendosta::ui {

struct EditState {
    unsigned cursor = 0;  // characters
    unsigned anchor = 0;  // the other end of the selection
    float scroll = 0;     // points the text is shifted left by
    float scroll_y = 0;   // multi-line: points the text is shifted up by, when taller than its box
    bool operator==(const EditState&) const = default;
};

struct EditKeys {
    bool changed = false;
    bool enter = false;
    bool escape = false;
    bool up = false, down = false;
    bool tab = false;
};

// Applies the frame's typed text and editing keys to the text; Enter inserts a line break only when
// `multiline` (only Shift+Enter does with `enter_submits`; Enter is then reported). Lengths are capped
// at `max_bytes`.
EditKeys apply_edit_input(std::string& text, EditState& state, const ui_support::FrameInput& input,
                          bool multiline, std::size_t max_bytes = 65536, bool enter_submits = false);

void select_all(const std::string& text, EditState& state);
unsigned char_count(std::string_view text);

struct BidiLayout;
// One press of Left or Right on right-to-left text: a selection collapses to its end on the arrow's
// side; otherwise the cursor takes one visual step (Shift keeps the anchor).
void visual_arrow(const text::TextLayout& layout, const BidiLayout& bidi, EditState& st, bool rightward,
                  bool shift);

struct EditorResponse {
    ui_support::Response response;
    EditKeys keys;
};

// One line (or, when `multiline`, lines wrapped at the width of `rect`) of editable text in `rect`; the
// buffer is edited in place. Lines past the bottom of `rect` scroll: the wheel over the editor moves them,
// and the caret is kept in view as it moves. The editor's state lives in the widget memory under `id`.
EditorResponse text_editor(ui_support::Ui& ui, ui_support::WidgetId id, std::string& buffer,
                           ui_support::Rect rect, float size, bool multiline, std::string_view hint = {},
                           bool enter_submits = false);

}  // namespace brendosta::ui
