/*
 * Copies the session's current tab into a panel's input; without a tab only the tool is set and
 * the document stays empty.
 */
#include "ui/panels/panel_input.h"

namespace brendosta::ui {

PanelInput panel_input_from_session(const engine::Session& s) {
    PanelInput in;
    in.tab.tool = s.tools.current;
    auto tab = engine::current_tab(s);
    if (!tab) return in;
    const engine::DocumentTab& t = **tab;
    in.document = t.document;
    in.tab.id = t.id;
    in.tab.selection = t.selection;
    in.tab.page = t.page;
    in.tab.revision = t.revision;
    if (t.text_edit) {
        // Selecting backwards puts the caret before the anchor: caret 2 with anchor 7 gives [2,
        // 7), as does the reverse.
        const auto [lo, hi] = std::minmax(t.text_edit->caret, t.text_edit->anchor);
        in.tab.text_range = TextRange{t.text_edit->node, lo, hi};
    }
    return in;
}

}  // namespace brendosta::ui
