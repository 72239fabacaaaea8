/*
 * Narrows a list of candidate ids to the layers that resemble a reference layer. Apart from
 * matching_ids, the filters hand a comparison to keep_others, which removes the reference and
 * missing layers before the comparison runs. Filters that need a certain kind or a non-empty list
 * check the reference first and clear the candidates if it does not qualify. The reference node is
 * passed in by the caller and is not looked up from its id.
 */
#include "engine/values/similar_layers.h"

#include <algorithm>

#include "model/node_equality.h"

namespace brendosta::engine {
namespace {

// Keeps the ids, other than the reference's, whose layer exists and passes `keep`.
template <class Keep>
void keep_others(const model::Document& doc, IdList& ids, model::NodeId ref_id, Keep&& keep) {
    // erase_if removes what the lambda returns true for, hence the negated `keep`. The null test
    // must come first because `keep` takes a reference.
    std::erase_if(ids, [&](model::NodeId id) {
        if (id == ref_id) return true;
        const model::Node* n = doc.nodes.find(id);
        return n == nullptr || !keep(*n);
    });
}

// The text alternative holds its data behind a wrapper, hence the double dereference. The pointer
// belongs to the node; null for other kinds.
const model::TextData* text_of(const model::Node& n) {
    const auto* t = std::get_if<model::Text>(&n.kind);
    return t != nullptr ? &**t : nullptr;
}

}  // namespace

void same_fill_ids(const model::Document& doc, IdList& ids, model::NodeId ref_id, const model::Node& ref) {
    // Without this, a reference with no fills would match every other layer that has none.
    if (ref.fills.empty()) return ids.clear();
    keep_others(doc, ids, ref_id, [&](const model::Node& n) { return n.fills == ref.fills; });
}

void same_stroke_ids(const model::Document& doc, IdList& ids, model::NodeId ref_id, const model::Node& ref) {
    if (ref.strokes.empty()) return ids.clear();
    keep_others(doc, ids, ref_id, [&](const model::Node& n) {
        // Equal paints are not enough; the stroke settings must agree too.
        return n.strokes == ref.strokes && model::stroke_props_eq(*n.stroke, *ref.stroke);
    });
}

void same_effect_ids(const model::Document& doc, IdList& ids, model::NodeId ref_id, const model::Node& ref) {
    if (ref.effects.empty()) return ids.clear();
    keep_others(doc, ids, ref_id, [&](const model::Node& n) { return n.effects == ref.effects; });
}

void same_text_ids(const model::Document& doc, IdList& ids, model::NodeId ref_id, const model::Node& ref) {
    const model::TextData* r = text_of(ref);
    if (r == nullptr) return ids.clear();
    keep_others(doc, ids, ref_id, [&](const model::Node& n) {
        const model::TextData* t = text_of(n);
        // Only the base style is compared, so differences elsewhere in the text data do not
        // matter.
        return t != nullptr && model::text_style_eq(t->style, r->style);
    });
}

void same_font_ids(const model::Document& doc, IdList& ids, model::NodeId ref_id, const model::Node& ref) {
    const model::TextData* r = text_of(ref);
    if (r == nullptr) return ids.clear();
    keep_others(doc, ids, ref_id, [&](const model::Node& n) {
        const model::TextData* t = text_of(n);
        // The rest of the style may differ, which makes this looser than same_text_ids.
        return t != nullptr && t->style.font_family == r->style.font_family &&
               t->style.font_style == r->style.font_style;
    });
}

void same_instance_ids(const model::Document& doc, IdList& ids, model::NodeId ref_id,
                       const model::Node& ref) {
    const auto* r = std::get_if<model::Instance>(&ref.kind);
    if (r == nullptr) return ids.clear();
    keep_others(doc, ids, ref_id, [&](const model::Node& n) {
        const auto* i = std::get_if<model::Instance>(&n.kind);
        // The component id alone decides, whatever else differs between the two instances.
        return i != nullptr && i->component == r->component;
    });
}

void same_properties_ids(const model::Document& doc, IdList& ids, model::NodeId ref_id,
                         const model::Node& ref) {
    keep_others(doc, ids, ref_id, [&](const model::Node& n) {
        // index() compares only which kind the layers are, not the data of that kind, so two text
        // layers with different characters can match. There is no early clear, so two layers
        // without fills count as equal there.
        return n.kind.index() == ref.kind.index() && n.fills == ref.fills && n.strokes == ref.strokes &&
               n.effects == ref.effects && n.corners == ref.corners;
    });
}

void matching_ids(const model::Document& doc, IdList& ids, const model::Node& ref) {
    // Does not use keep_others, since that would drop the reference, which passes this test when
    // it is among the candidates.
    std::erase_if(ids, [&](model::NodeId id) {
        const model::Node* n = doc.nodes.find(id);
        return n == nullptr || n->name != ref.name || n->kind.index() != ref.kind.index();
    });
}

}  // namespace brendosta::engine
