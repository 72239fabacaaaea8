/*
 * Chooses the code text for a layer from two sources. While the template editor of the layer's
 * component has the focus, the typed template is rendered afresh on each call. Otherwise the text
 * comes from a single cached entry in the app's dev state, which is replaced when the document,
 * layer or language differs.
 */
#include "ui/panels/dev/inspect_code.h"

#include "engine/dev/code_links.h"
#include "engine/dev/code_templates.h"
#include "engine/dev/layer_code.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// The field, the owner and the language all enter the identity, so text typed for one language is
// not picked up for another.
ui_support::WidgetId code_connect_field_id(std::string_view field, model::NodeId owner,
                                           engine::CodeLanguage language) {
    return ui_support::child_id(ui_support::keyed_number(field, owner), engine::code_language_id(language));
}

std::string inspect_code_text(AppState& app, const ui_support::WidgetMemory& memory,
                              std::optional<ui_support::WidgetId> focused, model::NodeId layer,
                              engine::CodeLanguage language) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->document) return {};
    const model::Document& doc = *tab->document;
    if (const std::optional<model::NodeId> owner = engine::is_code_connected(doc, layer)) {
        // The template editor keeps its typed text under the "buf" child of its identity while its
        // "te" child has the focus.
        const ui_support::WidgetId editor = code_connect_field_id("code_connect_template", *owner, language);
        const std::optional<std::string> typed =
            focused == ui_support::child_id(editor, "te")
                ? memory.get<std::string>(ui_support::child_id(editor, "buf"))
                : std::nullopt;
        // Without typed text or a stored link, control falls through to the cached code below.
        if (typed) {
            if (const model::CodeLink* link = engine::code_link_for(doc, layer, language)) {
                // The typed template goes into a copy of the link, so the stored one stays as
                // committed.
                model::CodeLink edited = *link;
                edited.template_ = *typed;
                return engine::code_link_snippet(doc, layer, language, edited).value_or(std::string());
            }
        }
    }
    std::optional<InspectCodeCache>& cache = app.dev.code_cache;
    if (cache && cache->document == tab->document && cache->layer == layer && cache->language == language)
        return cache->text;
    cache = InspectCodeCache{tab->document, layer, language, engine::layer_code(doc, layer, language)};
    // Counts real generations only, since cache hits return above.
    ++app.dev.work.code;
    return cache->text;
}

}  // namespace brendosta::ui
