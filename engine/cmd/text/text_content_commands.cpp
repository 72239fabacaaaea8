/*
 * Implements the commands that set a text layer's characters, style a range of them, and show or
 * end a preview of a text change. text_content_commands hands the handlers out as records. The two
 * editing handlers resolve the target ids and the current tab, keep the old snapshot, change the
 * tab's document, and then call unbind_edited_properties with the records of the layers as they
 * were before. The preview handlers read their parameters and leave the work to preview_command
 * and end_text_preview.
 */
#include "engine/cmd/text/text_content_commands.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/cmd/node/apply_properties.h"
#include "engine/cmd/node/text_style_property.h"
#include "engine/cmd/text/text_targets.h"
#include "engine/params/params.h"
#include "engine/snapshots.h"
#include "engine/sync/variable_bindings.h"
#include "engine/text_preview.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr std::string_view kSet = "text.set";
constexpr std::string_view kStyle = "text.style";

json::Json ok() {
    return json::Json{{"ok", true}};
}

// "characters" wins when both keys are given, and "text" is read just when the first yields
// nothing.
std::optional<std::string> characters_param(const json::Json& p) {
    if (auto t = text_param(p, "characters")) return t;
    return text_param(p, "text");
}

CommandResult text_set(Session& s, const json::Json& p) {
    const std::optional<std::string> text = characters_param(p);
    if (!text) return invalid_params(kSet, "`characters` required");
    auto ids = target_ids_param(kSet, s, p);
    if (!ids) return fail(ids.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    // Keeps the old document for two uses: the records of bound layers come from it, and it is put
    // back if nothing changed.
    const Snapshot before = t.document;
    // Must be taken before the edit, as unbind_edited_properties is given these earlier records
    // along with the edited document.
    const std::vector<model::NodeRecord> bound = bound_layer_snapshots(*before, *ids);
    model::Document& doc = document_make_mut(t.document);
    const json::Json props{{"characters", *text}};
    for (NodeId id : *ids)
        if (auto r = apply_node_properties(kSet, doc, id, props); !r) return fail(r.error());
    unbind_edited_properties(doc, bound);
    // The same characters again: no change, no undo step.
    if (document_snapshot_eq(doc, *before)) t.document = before;
    return ok();
}

// Turns a JSON number into a character position, cutting fractions: 2.9 gives 2. Writing the test
// as !(v > 0) sends NaN to 0 along with negative values. The upper check comes before the cast
// because converting a double beyond the 64-bit range is undefined; 1.8e19 lies just under 2 to
// the power 64.
std::uint64_t position_of(double v) {
    if (!(v > 0)) return 0;
    if (v >= 1.8e19) return UINT64_MAX;
    return static_cast<std::uint64_t>(std::trunc(v));
}

// Works in two passes. The first styles copies and collects those that differ; the second writes
// them to the document. An unknown id, a layer that is not text or a bad value in the first pass
// therefore returns before anything is changed, even if earlier layers were fine.
CommandResult text_style(Session& s, const json::Json& p) {
    auto ids = target_ids_param(kStyle, s, p);
    if (!ids) return fail(ids.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    const Snapshot before = t.document;
    std::vector<std::pair<NodeId, model::TextData>> changed;
    for (NodeId id : *ids) {
        model::NodeRecord n = model::node_by_id(*before, id);
        if (!n) return fail(NoSuchNode{id});
        const auto* kind = std::get_if<model::Text>(&n->kind);
        if (!kind) return invalid_params(kStyle, fmt::format("{} is not text", id));
        // A layer named twice is styled on top of its first styling.
        auto earlier =
            std::find_if(changed.begin(), changed.end(), [&](const auto& c) { return c.first == id; });
        model::TextData text = earlier != changed.end() ? earlier->second : **kind;
        const std::uint64_t count = model::text_char_count(text);
        // A start or end that is absent or not a number leaves the whole text as the range. Given
        // positions are capped at the length: for "Hello", an end of 99 becomes 5.
        std::uint64_t a = 0, b = count;
        if (p.is_object()) {
            if (const json::Json* v = param_value(p, "start"); v && v->is_number())
                a = std::min(position_of(v->get<double>()), count);
            if (const json::Json* v = param_value(p, "end"); v && v->is_number())
                b = std::min(position_of(v->get<double>()), count);
            // Each remaining key is one style property, applied in turn to the same copy and
            // range.
            for (auto it = p.begin(); it != p.end(); ++it) {
                const std::string& key = it.key();
                if (key == "id" || key == "ids" || key == "start" || key == "end") continue;
                if (auto r = apply_text_style_property(kStyle, text, a, b, key, it.value()); !r)
                    return fail(r.error());
            }
        }
        // A repeated layer updates its existing entry, so the list holds each id once.
        if (earlier != changed.end())
            earlier->second = std::move(text);
        else if (!(text == **kind))
            changed.emplace_back(id, std::move(text));
    }
    // Returning before document_make_mut leaves the tab's snapshot as it was, so a call without
    // effect makes no undo step.
    if (changed.empty()) return ok();
    std::vector<NodeId> changed_ids;
    for (const auto& c : changed)
        changed_ids.push_back(c.first);
    const std::vector<model::NodeRecord> bound = bound_layer_snapshots(*before, changed_ids);
    model::Document& doc = document_make_mut(t.document);
    for (auto& [id, text] : changed)
        *std::get<model::Text>(model::node_mut(doc, id)->kind) = std::move(text);
    unbind_edited_properties(doc, bound);
    return ok();
}

// Missing or null params become an empty object; other values are passed on as they are. The
// answer is read back from the session and not assumed to be true.
CommandResult text_preview(Session& s, const json::Json& p) {
    auto command = required_text_param("text.preview", p, "command");
    if (!command) return fail(command.error());
    json::Json params = json::Json::object();
    if (const json::Json* v = param_value(p, "params"); v && !v->is_null()) params = *v;
    if (auto r = preview_command(s, *command, params); !r) return fail(r.error());
    return json::Json{{"previewing", text_preview_active(s)}};
}

// The answer tells whether a preview was there to end, so calling it again is harmless and gives
// false.
CommandResult text_end_preview(Session& s, const json::Json&) {
    return json::Json{{"ended", end_text_preview(s)}};
}

}  // namespace

// The last field is false for the two preview commands and true for the two that edit.
std::vector<CommandRecord> text_content_commands() {
    return {
        {"text.preview", "Preview text change",
         "{command: style.apply|library.applyStyle|text.setVariations|text.style, params}  shows what the "
         "command "
         "would do on the canvas without an undo step (a hovered font family or style, text style or named "
         "instance, a dragged axis slider), in place of an earlier preview; text.endPreview or any other "
         "command "
         "ends it, so running the command for real commits it as one undo step",
         text_preview, false},
        {"text.endPreview", "End text preview",
         "{}  puts the document back as it was before text.preview → {ended}", text_end_preview, false},
        {"text.set", "Set text", "{id?, characters, text? (same as characters), ids? (in place of id)}",
         text_set, true},
        {"text.style", "Style text range",
         "{id?, start?, end?, fontFamily?, fontStyle?, fontWeight?, fontSize?, lineHeight?, letterSpacing?, "
         "textDecoration?, textCase?, hyperlink?, textFills?, ids? (in place of id)}",
         text_style, true},
    };
}

}  // namespace brendosta::engine
