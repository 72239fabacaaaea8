/*
 * Finds the layers a text command applies to and writes the changes to them. text_targets turns an
 * active edit, or else the parameters, into a list of layers with an optional character range;
 * edit_target_texts then runs the command's callback on copies of their texts and stores those
 * that differ. The document is not made mutable until a difference is found.
 */
#include "engine/cmd/text/text_targets.h"

#include <algorithm>
#include <set>

#include "engine/cmd/node/property_language.h"
#include "engine/cmd/text/text_edit_session.h"
#include "engine/params/params.h"
#include "engine/sync.h"
#include "engine/sync/variable_bindings.h"
#include "model/tree.h"

namespace brendosta::engine {

// The pointer refers to data owned by the document and is only good while that document stays
// alive and unchanged.
const model::TextData* text_data_of(const model::Document& doc, NodeId id) {
    model::NodeRecord n = model::node_by_id(doc, id);
    if (!n) return nullptr;
    const auto* t = std::get_if<model::Text>(&n->kind);
    return t ? &**t : nullptr;
}

std::vector<NodeId> layers_and_descendants(const model::Document& doc, const std::vector<NodeId>& ids) {
    std::vector<NodeId> out;
    std::set<NodeId> seen;
    for (NodeId id : ids) {
        // A layer named both directly and through its ancestor is kept at its first position: for
        // A containing B, the ids A, B give A, B once each.
        for (NodeId d : model::node_and_descendants(doc, id))
            if (seen.insert(d).second) out.push_back(d);
    }
    return out;
}

EngineResult<TextTargets> text_targets(Session& s, const json::Json& params, bool expand_edited) {
    TextTargets out;
    // An active edit wins, and `params` is not read at all.
    if (auto range = current_text_edit(s)) {
        out.editing = true;
        out.edited = range->id;
        out.start = range->start;
        out.end = range->end;
        const model::Document& doc = *(*current_tab(s))->document;
        out.layers =
            expand_edited ? layers_and_descendants(doc, {range->id}) : std::vector<NodeId>{range->id};
        return out;
    }
    auto ids = target_ids_param("text", s, params);
    if (!ids) return fail(ids.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    out.layers = layers_and_descendants(*(*tab)->document, *ids);
    return out;
}

bool edit_target_texts(DocumentTab& tab, const TextTargets& targets, bool sync,
                       const std::function<void(model::TextData&, std::uint64_t, std::uint64_t)>& edit) {
    // Keeps the old document alive while the tab's is changed; `current`, the bindings and the
    // sync all read from it.
    const Snapshot before = tab.document;
    std::vector<std::pair<NodeId, model::TextData>> changed;
    for (NodeId id : targets.layers) {
        const model::TextData* current = text_data_of(*before, id);
        if (!current) continue;
        model::TextData next = *current;
        const std::uint64_t n = model::text_char_count(next);
        std::uint64_t a = 0, b = n;
        // A bare caret keeps the full range 0 to n.
        if (targets.editing && id == targets.edited && targets.start != targets.end) {
            a = targets.start;
            b = targets.end;
        }
        edit(next, a, b);
        if (!(next == *current)) changed.emplace_back(id, std::move(next));
    }
    if (changed.empty()) return false;
    std::vector<NodeId> ids;
    for (const auto& c : changed)
        ids.push_back(c.first);
    // Must be taken from the old document, since unbinding works from the state before the edit.
    const std::vector<model::NodeRecord> bound = bound_layer_snapshots(*before, ids);
    model::Document& doc = document_make_mut(tab.document);
    for (auto& [id, text] : changed)
        *std::get<model::Text>(model::node_mut(doc, id)->kind) = std::move(text);
    unbind_edited_properties(doc, bound);
    if (sync) sync_document_after_edit(doc, *before);
    return true;
}

// Gives the position of the name, which callers cast to an enum value; unknown text gives nullopt.
std::optional<std::size_t> keyword_index(const json::Json& v, std::span<const std::string_view> names) {
    auto text = normalize_enum_text(v);
    if (!text) return std::nullopt;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == *text) return i;
    return std::nullopt;
}

}  // namespace brendosta::engine
