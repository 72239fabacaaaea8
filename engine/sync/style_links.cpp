/*
 * Ends or renews the links between layers and shared styles once a command has edited the layers.
 * For fills, strokes, effects and grids, a link falls when the layer's list differs both from its
 * earlier state and from the style's value in that layer's modes. For text, the ids on the
 * characters decide: they are checked against their styles' formatting, and the layer's link is
 * then derived from what remains. Both passes compare first and ask for a writable layer only
 * where something changes; the first writes as it goes, the second queues its results.
 */
#include "engine/sync/style_links.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/sync/ascending_lookup.h"
#include "engine/sync/style_apply.h"
#include "model/style_runs.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::Document;
using model::Node;
using model::Style;
using model::StyleKind;

// Whether the link of this list goes: the list changed and no longer matches the style.
template <class Alt, class List, class Get>
bool link_goes(const Document& doc, LayerStyleValues& values, const Node& n,
               const std::optional<std::string>& ref, const List& before, const List& now, Get get) {
    // An unchanged list keeps its link even if it differs from the style, so a stale copy alone
    // does not unlink. With a style of one red paint, a list edited from red to blue loses the
    // link, while one edited from blue to red keeps it.
    if (!ref || before == now) return false;
    const Style* style = model::style_by_id_or_name(doc, *ref);
    if (style == nullptr) return false;
    const StyleKind& value = values.value(*style, n);
    const auto* alt = std::get_if<Alt>(&value);
    if (alt == nullptr) return true;
    return !(get(*alt) == now);
}

// Formatting without an id counts as matching, as there is nothing to clear. An id absent from the
// map counts as a mismatch, which is how ids of missing or non-text styles get cleared.
bool formatting_matches(const model::TextStyle& style,
                        const std::map<std::string, model::TextStyle>& styles) {
    if (!style.style_id) return true;
    auto it = styles.find(*style.style_id);
    return it != styles.end() && model::text_styles_equal(style, it->second);
}

}  // namespace

void detach_edited_styles(Document& doc, const Document& previous, std::span<const NodeId> ids) {
    // The ids come in id order.
    AscendingLookup nodes(doc.nodes);
    AscendingLookup old_nodes(previous.nodes);
    // Shared by the whole loop: the writes below only reset style links, so the resolved values
    // stay valid.
    LayerStyleValues values(doc);
    for (NodeId id : ids) {
        const Node* n = nodes.find(id);
        if (n == nullptr || model::style_refs_is_empty(*n->styles)) continue;
        const Node* old = old_nodes.find(id);
        // A layer absent from the earlier document has no edit to judge, so its links stay.
        if (old == nullptr) continue;
        const model::StyleRefs& refs = *n->styles;
        const bool fill = link_goes<model::StylePaint>(
            doc, values, *n, refs.fill, old->fills, n->fills,
            [](const auto& v) -> const auto& { return v.paints; });
        const bool stroke = link_goes<model::StylePaint>(
            doc, values, *n, refs.stroke, old->strokes, n->strokes,
            [](const auto& v) -> const auto& { return v.paints; });
        const bool effect = link_goes<model::StyleEffect>(
            doc, values, *n, refs.effect, old->effects, n->effects,
            [](const auto& v) -> const auto& { return v.effects; });
        const bool grid = link_goes<model::StyleGrid>(
            doc, values, *n, refs.grid, old->grids(), n->grids(),
            [](const auto& v) -> const auto& { return v.grids; });
        if (!fill && !stroke && !effect && !grid) continue;
        // All four answers are taken before this call, since `n` and `refs` may not point at the
        // current layer once a writable one is asked for.
        Node* w = model::node_mut(doc, id);
        if (fill) w->styles->fill.reset();
        if (stroke) w->styles->stroke.reset();
        if (effect) w->styles->effect.reset();
        if (grid) w->styles->grid.reset();
        nodes.restart();
    }
}

void sync_text_style_links(Document& doc, std::span<const NodeId> ids) {
    std::vector<std::pair<NodeId, std::pair<model::TextData, std::optional<std::string>>>> queued;
    // The ids mostly come in id order, and nothing is written until all are looked at.
    AscendingLookup nodes(doc.nodes);
    for (NodeId id : ids) {
        const Node* n = nodes.find(id);
        if (n == nullptr) continue;
        const auto* text = std::get_if<model::Text>(&n->kind);
        if (text == nullptr) continue;
        const model::TextData& data = **text;
        const std::optional<std::string>& ref = n->styles->text;
        if (!ref && !data.style.style_id &&
            std::none_of(data.runs.begin(), data.runs.end(), [](const auto& r) { return r.style.style_id; }))
            continue;

        // The text styles this layer's ids and link may name, as they stand for the layer.
        std::map<std::string, model::TextStyle> styles;
        // Adds an id once, from the first style with exactly that id. If that is not a text style,
        // the search stops and the id stays out of the map.
        auto want = [&](const std::optional<std::string>& sid) {
            if (!sid || styles.contains(*sid)) return;
            for (const Style& style : doc.styles) {
                if (style.id != *sid) continue;
                if (!std::holds_alternative<model::StyleText>(style.kind)) break;
                const StyleKind value = style_value_for_layer(doc, style, id);
                const auto* t = std::get_if<model::StyleText>(&value);
                styles.emplace(*sid, t != nullptr ? t->style : std::get<model::StyleText>(style.kind).style);
                break;
            }
        };
        want(ref);
        want(data.style.style_id);
        for (const auto& run : data.runs)
            want(run.style.style_id);

        model::TextData next = data;
        // The link is spread only when no character carries an id yet; otherwise the ids already
        // there decide.
        const bool any_id = !std::holds_alternative<model::NoStyleId>(model::common_text_style_id(next));
        if (ref && !any_id) {
            auto it = styles.find(*ref);
            if (it != styles.end()) {
                bool all = true;
                for (const model::TextSpan& span : model::text_style_spans(next))
                    if (!model::text_styles_equal(*span.style, it->second)) {
                        all = false;
                        break;
                    }
                if (all) {
                    next.style.style_id = *ref;
                    for (auto& run : next.runs)
                        run.style.style_id = *ref;
                    model::normalize_style_runs(next);
                }
            }
        }
        // Checked after the spread, so new and old ids pass the same test. Only the id is cleared;
        // the formatting stays.
        if (!formatting_matches(next.style, styles)) next.style.style_id.reset();
        for (auto& run : next.runs)
            if (!formatting_matches(run.style, styles)) run.style.style_id.reset();
        model::normalize_style_runs(next);

        // Stays empty unless one id covers every character: if all carry "s1" and one run is
        // edited away from it, that run loses its id and the layer its link, while the other
        // characters keep "s1".
        std::optional<std::string> new_ref;
        const model::CommonStyleId common = model::common_text_style_id(next);
        if (const auto* one = std::get_if<std::string>(&common)) new_ref = *one;
        if (next == data && new_ref == ref) continue;
        queued.emplace_back(id, std::make_pair(std::move(next), std::move(new_ref)));
    }
    // Written only now because the loop above holds references into the layers and a lookup
    // position that a write could invalidate.
    for (auto& [id, change] : queued) {
        Node* w = model::node_mut(doc, id);
        if (w == nullptr) continue;
        auto* text = std::get_if<model::Text>(&w->kind);
        if (text != nullptr) **text = std::move(change.first);
        w->styles->text = std::move(change.second);
    }
}

}  // namespace brendosta::engine
