/*
 * Builds and caches the copy of the active tab's document that shows the input method's
 * composition. One slot in widget memory holds the latest copy together with the document, layer,
 * caret and composition it came from. A lookup compares these with the current edit, and on a
 * mismatch the copy is dropped before a new one is made.
 */
#include "ui/canvas/text_edit_preview.h"

#include "engine/cmd/text/text_edit_session.h"

namespace brendosta::ui {
namespace {

constexpr std::string_view kPreviewId = "brendosta_text_edit_preview";

// Dereferences tab.text_edit, so the caller has to check it first.
bool matches(const TextEditPreview& p, const engine::DocumentTab& tab) {
    const engine::TextEditState& e = *tab.text_edit;
    return p.base == tab.document && p.layer == e.node && p.caret == e.caret && e.preedit &&
           p.preedit == *e.preedit;
}

}  // namespace

std::shared_ptr<const TextEditPreview> matching_text_edit_preview(const AppState& app,
                                                                  ui_support::WidgetMemory& memory) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->text_edit || !tab->text_edit->preedit) return nullptr;
    const auto* kept = memory.find<std::shared_ptr<const TextEditPreview>>(ui_support::key_id(kPreviewId));
    return kept && *kept && matches(**kept, *tab) ? *kept : nullptr;
}

std::shared_ptr<const TextEditPreview> cached_text_edit_preview(const AppState& app,
                                                                ui_support::WidgetMemory& memory) {
    const ui_support::WidgetId id = ui_support::key_id(kPreviewId);
    if (auto kept = matching_text_edit_preview(app, memory)) return kept;
    // Comes before the composition check, so a stale copy is also released when no composition
    // runs any more.
    memory.remove<std::shared_ptr<const TextEditPreview>>(id);
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->text_edit || !tab->text_edit->preedit) return nullptr;
    std::optional<engine::PreeditPreview> made = engine::preedit_preview(app.session);
    // Nothing is stored on failure, so the next call tries again.
    if (!made) return nullptr;
    auto preview = std::make_shared<TextEditPreview>();
    preview->base = tab->document;
    preview->layer = tab->text_edit->node;
    preview->caret = tab->text_edit->caret;
    preview->preedit = *tab->text_edit->preedit;
    preview->document = std::make_shared<const model::Document>(std::move(made->document));
    preview->start = made->start;
    preview->end = made->end;
    preview->cursor = made->cursor;
    std::shared_ptr<const TextEditPreview> shared = std::move(preview);
    memory.set(id, shared);
    return shared;
}

}  // namespace brendosta::ui
