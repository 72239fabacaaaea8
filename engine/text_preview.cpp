/*
 * Runs a listed command through its normal handler and leaves the result showing while the earlier
 * document waits in the tab. preview_command ends a running preview, takes a snapshot, runs and
 * validates, then either restores the document or keeps the result. A non-null text_preview is
 * what marks a preview as active.
 */
#include "engine/text_preview.h"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/dispatcher.h"
#include "engine/guard.h"
#include "engine/history.h"
#include "engine/registry.h"
#include "engine/sync.h"

namespace brendosta::engine {

bool end_text_preview(Session& s) {
    auto tab = current_tab(s);
    if (!tab || !(*tab)->text_preview) return false;
    cancel_text_preview(**tab);
    return true;
}

bool text_preview_active(const Session& s) {
    auto tab = current_tab(s);
    return tab && (*tab)->text_preview != nullptr;
}

EngineResult<void> preview_command(Session& s, std::string_view id, const json::Json& params) {
    if (std::find(kPreviewableCommands.begin(), kPreviewableCommands.end(), id) == kPreviewableCommands.end())
        return invalid_params("text.preview", fmt::format("`{}` can't be previewed (one of: {})", id,
                                                          fmt::join(kPreviewableCommands, ", ")));
    const CommandRecord* record = find_command(s, id);
    if (!record) return fail(UnknownCommand{std::string(id)});
    // Has to come before the snapshot, or `before` would hold the last preview's result and the
    // real document would be lost.
    end_text_preview(s);
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    if ((*tab)->preview) return unavailable("text.preview", std::string(kEarlierVersionReason));
    BeforeState before{(*tab)->document, (*tab)->selection, (*tab)->page, (*tab)->id};
    auto text_edit = (*tab)->text_edit;

    auto result = call_handler_guarded(id, *record, s, params);
    EngineResult<void> outcome;
    if (!result) outcome = fail(result.error());
    if (outcome) {
        if (auto ok = validate_component_edits(s, id, &before); !ok) outcome = fail(ok.error());
    }
    // The handler had the whole session to work on, so the tab is looked up again.
    tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    // Selection and text editing go back on success too; only the document may stay changed.
    t.selection = before.selection;
    t.text_edit = text_edit;
    if (!outcome) {
        t.document = before.document;
        return outcome;
    }
    // A command that changed nothing succeeds without starting a preview or raising the revision.
    if (t.document == before.document) return {};
    sync_document_after_edit(document_make_mut(t.document), *before.document);
    t.text_preview = before.document;
    ++t.revision;
    return {};
}

}  // namespace brendosta::engine
