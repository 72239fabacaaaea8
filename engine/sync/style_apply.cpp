/*
 * Turns styles, and the variables bound to their fields, into plain values and writes those into
 * the layers that link them. Resolving lays the variables' values over the style's own under the
 * modes a layer sees; a cache shares the results between layers that see the same modes. One path
 * refreshes the styles themselves, one carries them into a given set of layers after a command,
 * one links or unlinks a single layer, and one pushes changed styles out to their users. The layer
 * writers compare before they store, so a layer that already shows its style keeps its record.
 */
#include "engine/sync/style_apply.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>

#include "base/unicode.h"
#include "engine/layers/paint_slots.h"
#include "engine/sync/ascending_lookup.h"
#include "engine/sync/variable_apply.h"
#include "model/outlines.h"
#include "model/style_runs.h"
#include "model/touched_batch.h"
#include "model/tree.h"
#include "pathops/boolean.h"

namespace brendosta::engine {
namespace {

using model::Document;
using model::Node;
using model::Style;
using model::StyleKind;
using model::VariableType;

bool is_shadow(const model::Effect& e) {
    return std::holds_alternative<model::DropShadow>(e.kind) ||
           std::holds_alternative<model::InnerShadow>(e.kind);
}
bool is_blur(const model::Effect& e) {
    return std::holds_alternative<model::LayerBlur>(e.kind) ||
           std::holds_alternative<model::BackgroundBlur>(e.kind);
}

// Writes one resolved value into a text style, within the ranges a text style holds; false when the
// field takes no such value.
bool set_text_field(model::TextStyle& style, std::string_view path, const model::VariableValue& value) {
    const auto* n = std::get_if<model::NumberValue>(&value);
    const auto* s = std::get_if<model::StringValue>(&value);
    // A clamp does not stop a NaN, so values that are not finite are refused before it. Within
    // range handling, a bound fontSize of 0 is stored as 1 and one of 9000 as 5000.
    if (n != nullptr && std::isfinite(n->value)) {
        if (path == "fontSize") {
            style.font_size = std::clamp(n->value, 1.0, 5000.0);
            return true;
        }
        if (path == "lineHeight") {
            style.line_height = model::LineHeightPixels{std::clamp(n->value, 0.0, 100000.0)};
            return true;
        }
        if (path == "letterSpacing") {
            style.letter_spacing = model::LetterSpacingPixels{std::clamp(n->value, -10000.0, 10000.0)};
            return true;
        }
    }
    // The trimmed text serves the test alone: a blank string is refused, while any other is stored
    // as it came, outer spaces included.
    if (s != nullptr && !base::trim_white_space(s->value).empty()) {
        if (path == "fontFamily") {
            style.font_family = s->value;
            return true;
        }
        if (path == "fontStyle") {
            style.font_style = s->value;
            return true;
        }
    }
    return false;
}

// Applies one bound field to the value; false when nothing applied.
bool apply_field(StyleKind& value, std::string_view path, const model::VariableValue& v) {
    // Text fields are plain words rather than slots in a list, so they are dealt with before the
    // path is parsed as a slot.
    if (auto* text = std::get_if<model::StyleText>(&value)) return set_text_field(text->style, path, v);
    auto slot = parse_paint_slot(path);
    if (!slot) return false;
    if (auto* paint = std::get_if<model::StylePaint>(&value)) {
        const auto* c = std::get_if<model::ColorValue>(&v);
        // A paint style names its paints as fills even when a layer uses it for strokes, so a
        // binding on any other list does not apply.
        if (slot->list != PaintList::fills || c == nullptr) return false;
        if (slot->property == "color") {
            set_paint_color(paint->paints, slot->index, PaintColorKind::solid, 0, c->value);
            return true;
        }
        if (auto stop = stop_color_index(slot->property)) {
            set_paint_color(paint->paints, slot->index, PaintColorKind::stop, *stop, c->value);
            return true;
        }
        return false;
    }
    if (auto* effect = std::get_if<model::StyleEffect>(&value)) {
        if (slot->list != PaintList::effects) return false;
        // Once the list matches, an effect binding counts as applied; the grid branch does the
        // same after checking for a number.
        set_effect_value(effect->effects, slot->index, slot->property, v);
        return true;
    }
    if (auto* grid = std::get_if<model::StyleGrid>(&value)) {
        const auto* n = std::get_if<model::NumberValue>(&v);
        if (slot->list != PaintList::layoutGrids || n == nullptr) return false;
        set_grid_value(grid->grids, slot->index, slot->property, n->value);
        return true;
    }
    return false;
}

// The reference slot and style kind of a list field word.
struct ListField {
    std::string_view word;
    std::optional<std::string> model::StyleRefs::*ref;
};
// The four words are matched again in write_list_value, list_value_differs, list_edited and
// binding_in_style_field, which answer false or treat an unknown word as text. A word added here
// has to be added there too. The text style is not in the table because its value is spread over
// runs instead of filling one list.
constexpr ListField kListFields[] = {
    {"fillStyle", &model::StyleRefs::fill},
    {"strokeStyle", &model::StyleRefs::stroke},
    {"effectStyle", &model::StyleRefs::effect},
    {"gridStyle", &model::StyleRefs::grid},
};

// Writes the style's value into the copy of the layer; false when the kind does not fit the word.
bool write_list_value(Node& n, std::string_view word, const StyleKind& value) {
    if (word == "fillStyle" || word == "strokeStyle") {
        const auto* p = std::get_if<model::StylePaint>(&value);
        if (p == nullptr) return false;
        (word == "fillStyle" ? n.fills : n.strokes) = p->paints;
        return true;
    }
    if (word == "effectStyle") {
        const auto* e = std::get_if<model::StyleEffect>(&value);
        if (e == nullptr) return false;
        n.effects = e->effects;
        return true;
    }
    if (word == "gridStyle") {
        const auto* g = std::get_if<model::StyleGrid>(&value);
        if (g == nullptr) return false;
        // Grids sit among the layer's extras, so they are written through set_extra rather than by
        // assigning a member.
        model::set_extra(n, &model::NodeExtras::grids, g->grids);
        return true;
    }
    return false;
}

// Whether writing the style's value would change the layer's list (false when the kind does not fit).
bool list_value_differs(const Node& n, std::string_view word, const StyleKind& value) {
    // Must pair words and kinds as write_list_value does: a false here makes the callers skip the
    // write.
    if (word == "fillStyle" || word == "strokeStyle") {
        const auto* p = std::get_if<model::StylePaint>(&value);
        return p != nullptr && !(p->paints == (word == "fillStyle" ? n.fills : n.strokes));
    }
    if (word == "effectStyle") {
        const auto* e = std::get_if<model::StyleEffect>(&value);
        return e != nullptr && !(e->effects == n.effects);
    }
    if (word == "gridStyle") {
        const auto* g = std::get_if<model::StyleGrid>(&value);
        return g != nullptr && !(g->grids == n.grids());
    }
    return false;
}

// Whether the command itself changed the list a style field writes: a direct edit, not a value to
// overwrite.
bool list_edited(const Node& old, const Node& n, std::string_view word) {
    if (word == "fillStyle") return !(old.fills == n.fills);
    if (word == "strokeStyle") return !(old.strokes == n.strokes);
    if (word == "effectStyle") return !(old.effects == n.effects);
    if (word == "gridStyle") return !(old.grids() == n.grids());
    return false;
}

// Puts the changed copy in place; an equal copy leaves the shared record alone.
// True when it wrote.
bool store_if_changed(Document& doc, NodeId id, Node&& copy) {
    // The comparison comes before node_mut, so a copy that turned out equal does not mark the
    // layer as changed. A layer that is no longer there gives false too.
    const Node* now = doc.nodes.find(id);
    if (now == nullptr || copy == *now) return false;
    *model::node_mut(doc, id) = std::move(copy);
    return true;
}

const model::TextStyle* text_style_value(const StyleKind& value) {
    const auto* t = std::get_if<model::StyleText>(&value);
    return t != nullptr ? &t->style : nullptr;
}

}  // namespace

// Starts from the style's own value and overwrites the fields whose variables resolve; a field
// whose variable does not keeps the style's own. With fontSize bound to a variable worth 20 and
// lineHeight to a missing one, the result has size 20 and the old line height. None means that
// nothing was applied, and callers then use the style's own value.
std::optional<StyleKind> resolve_style_value(const model::Variables& vars, const Style& style,
                                             const model::ChosenModes& modes) {
    if (style.bound.empty()) return std::nullopt;
    StyleKind value = style.kind;
    bool any = false;
    for (const auto& [path, var] : style.bound) {
        auto resolved = model::resolve_variable(vars, var, modes);
        if (resolved && apply_field(value, path, *resolved)) any = true;
    }
    if (!any) return std::nullopt;
    return value;
}

StyleKind style_value_for_layer(const Document& doc, const Style& style, NodeId id) {
    // Without bindings the modes cannot matter, so looking them up for the layer is skipped.
    if (style.bound.empty()) return style.kind;
    auto resolved = resolve_style_value(doc.variables, style, model::modes_at_node(doc, id));
    if (!resolved) return style.kind;
    return std::move(*resolved);
}

// The type a variable must have to be bound to this field, or none when the style has no such
// field. It depends on what the style holds now: index 1 in a style with one paint gives none, and
// so does a colour on a paint that is not solid.
std::optional<VariableType> style_field_type(const StyleKind& value, std::string_view path) {
    if (std::holds_alternative<model::StyleText>(value)) {
        if (path == "fontSize" || path == "lineHeight" || path == "letterSpacing")
            return VariableType::number;
        if (path == "fontFamily" || path == "fontStyle") return VariableType::string;
        return std::nullopt;
    }
    auto slot = parse_paint_slot(path);
    if (!slot) return std::nullopt;
    if (const auto* p = std::get_if<model::StylePaint>(&value)) {
        if (slot->list != PaintList::fills || slot->index >= p->paints.size()) return std::nullopt;
        const model::Paint& paint = p->paints[slot->index];
        if (slot->property == "color")
            return model::paint_is<model::SolidPaint>(paint.kind) ? std::optional(VariableType::color)
                                                                  : std::nullopt;
        // A gradient has no colour of its own, just one for each stop, and the stop must exist:
        // with two stops, indexes 0 and 1 pass and 2 does not.
        auto stop = stop_color_index(slot->property);
        const auto* g = model::paint_if<model::Gradient>(&paint.kind);
        if (stop && g != nullptr && *stop < g->stops.size()) return VariableType::color;
        return std::nullopt;
    }
    if (const auto* e = std::get_if<model::StyleEffect>(&value)) {
        if (slot->list != PaintList::effects || slot->index >= e->effects.size()) return std::nullopt;
        const model::Effect& effect = e->effects[slot->index];
        const std::string& f = slot->property;
        // The fields depend on the sort of effect: a radius fits both shadows and blurs, an offset
        // just shadows, a start radius just blurs. Other effects take no binding here.
        if (is_shadow(effect)) {
            if (f == "color") return VariableType::color;
            if (f == "offsetX" || f == "offsetY" || f == "radius" || f == "spread")
                return VariableType::number;
        } else if (is_blur(effect)) {
            if (f == "radius" || f == "startRadius") return VariableType::number;
        }
        return std::nullopt;
    }
    if (const auto* g = std::get_if<model::StyleGrid>(&value)) {
        if (slot->list != PaintList::layoutGrids || slot->index >= g->grids.size()) return std::nullopt;
        const std::string& f = slot->property;
        if (f == "size" || f == "count" || f == "gutter" || f == "offset") return VariableType::number;
    }
    return std::nullopt;
}

// Spells a fill or stroke path from its parsed parts, so that spellings the parser reads alike
// compare equal as keys. Any other path, effects and grids included, comes back unchanged.
std::string canonical_field_key(std::string_view path) {
    auto slot = parse_paint_slot(path);
    if (!slot || (slot->list != PaintList::fills && slot->list != PaintList::strokes))
        return std::string(path);
    return fmt::format("{}/{}/{}", paint_list_word(slot->list), slot->index, slot->property);
}

// Drops bindings to fields the style does not have, such as those left behind when a paint was
// removed. Whether the variable exists or has the right type is not looked at. True when something
// was dropped.
bool prune_style_bindings(Style& style) {
    return std::erase_if(style.bound,
                         [&](const auto& entry) { return !style_field_type(style.kind, entry.first); }) > 0;
}

// Drops dead bindings from the styles and stores in each the value its variables give with no
// modes chosen. It reads first and writes second, so when no style differs the list is left alone.
void document_resource_scan(Document& doc) {
    std::map<std::size_t, Style> changed;
    std::size_t i = 0;
    for (const Style& style : doc.styles) {
        if (!style.bound.empty()) {
            Style copy = style;
            // Pruned before resolving, so that a binding without a field cannot take part in the
            // value.
            bool differs = prune_style_bindings(copy);
            if (auto resolved = resolve_style_value(doc.variables, copy, {});
                resolved && !(*resolved == copy.kind)) {
                copy.kind = std::move(*resolved);
                differs = true;
            }
            if (differs) changed.emplace(i, std::move(copy));
        }
        ++i;
    }
    if (changed.empty()) return;
    // The changed copies are keyed by position, so the count starts again and the second pass must
    // visit the styles in the same order as the first.
    i = 0;
    doc.styles.update_where([&](const Style&) -> std::optional<Style> {
        auto it = changed.find(i++);
        if (it == changed.end()) return std::nullopt;
        return std::move(it->second);
    });
}

// The reference may lead into the style, into the cache or to `own_`, which the next layer or
// style resolved on its own overwrites. Use it before asking for another value.
const StyleKind& LayerStyleValues::value(const Style& style, const Node& n) {
    if (style.bound.empty()) return style.kind;
    // A layer without a parent, an instance, or a layer with modes set on it may see other modes
    // than its siblings, so its value is worked out for it alone. The rest see what their parent
    // sees.
    if (!n.parent || model::is_kind<model::Instance>(n.kind) || !n.var_modes->empty()) {
        own_ = style_value_for_layer(doc_, style, n.id);
        return own_;
    }
    const model::ChosenModes* modes = modes_of_parent(*n.parent);
    // Keyed by the addresses of the style and the mode set, so the styles must stay in place while
    // the cache is in use. A style for which nothing resolves is cached with its own value, which
    // saves trying again.
    auto key = std::make_pair(&style, modes);
    auto it = resolved_.find(key);
    if (it == resolved_.end()) {
        auto r = resolve_style_value(doc_.variables, style, *modes);
        it = resolved_.emplace(key, r ? std::move(*r) : style.kind).first;
    }
    return it->second;
}

// Gives equal mode sets one address where it can, as the address is part of the key for resolved
// values. The sets are held through unique_ptr, so the addresses survive when the vector grows.
const model::ChosenModes* LayerStyleValues::modes_of_parent(NodeId parent) {
    auto it = parents_.find(parent);
    if (it != parents_.end()) return it->second;
    model::ChosenModes modes = model::modes_at_node(doc_, parent);
    const model::ChosenModes* found = nullptr;
    // Siblings of many parents see the same modes: the first few sets are shared.
    constexpr std::size_t kShared = 16;
    // Comparing stops after 16 sets to keep the search short. A set equal to the 17th is stored a
    // second time; the styles are then resolved once more for it, with the same result.
    for (std::size_t i = 0; i < std::min(distinct_.size(), kShared) && found == nullptr; ++i)
        if (*distinct_[i] == modes) found = distinct_[i].get();
    if (found == nullptr) {
        distinct_.push_back(std::make_unique<model::ChosenModes>(std::move(modes)));
        found = distinct_.back().get();
    }
    parents_.emplace(parent, found);
    return found;
}

// Carries the current style values into the layers of `scope`, which must be in ascending order
// for the lookup. `previous` is the document before the command: a list the command edited
// directly keeps the edit, while a layer that is new since then takes the style's value.
void document_resource_copy(Document& doc, const Document& previous, std::span<const NodeId> scope) {
    if (doc.styles.empty()) return;
    // The first style in order whose id or name is the text; the table is made when first needed.
    // Asked once for every linked list of every layer in scope: hashed rather than ordered.
    std::unordered_map<std::string_view, const Style*> by_ref;
    // try_emplace keeps the first entry for a text, so an earlier style wins over a later one,
    // even where the earlier has the text as its name and the later as its id. The keys and
    // pointers lead into the styles, which therefore must not change during the run.
    auto find_style = [&](const std::string& ref) -> const Style* {
        if (by_ref.empty()) {
            by_ref.reserve(2 * doc.styles.size());
            for (const Style& st : doc.styles) {
                by_ref.try_emplace(st.id, &st);
                by_ref.try_emplace(st.name, &st);
            }
        }
        auto it = by_ref.find(ref);
        return it == by_ref.end() ? nullptr : it->second;
    };
    LayerStyleValues values(doc);
    bool lazy_reset = false;
    // Has to be asked before the first write, since afterwards the maps differ because of the
    // writes themselves.
    std::vector<NodeId> written;
    // The component index keys on each layer's source and main, which style values never change: an index
    // that matched the layers before the writes matches them after.
    const bool index_current = doc.component_index.indexed.same_as(doc.nodes);
    // The scope comes in id order.
    AscendingLookup nodes(doc.nodes);
    for (NodeId id : scope) {
        const Node* n = nodes.find(id);
        if (n == nullptr) continue;
        const auto* text = std::get_if<model::Text>(&n->kind);
        const bool has_refs = !model::style_refs_is_empty(*n->styles);
        // A text layer goes on even without links of its own, because its runs may hold style ids.
        if (!has_refs && text == nullptr) continue;
        // Most layers already show their styles: look before writing the layer, then write only the
        // lists that differ in place.
        if (text == nullptr) {
            const Node* old = nullptr;
            bool looked_up = false;
            std::array<const Style*, std::size(kListFields)> writes{};
            bool any = false;
            // The value resolved last, good until the next is resolved: with one list to write, the
            // write takes it rather than resolving it again.
            const StyleKind* last_value = nullptr;
            std::size_t last_field = std::size(kListFields);
            for (std::size_t i = 0; i < std::size(kListFields); ++i) {
                const ListField& f = kListFields[i];
                const auto& ref = (*n->styles).*(f.ref);
                const Style* style = ref ? find_style(*ref) : nullptr;
                if (style == nullptr) continue;
                // Recorded even when the list turns out not to differ, since resolving it may have
                // replaced the value an earlier field pointed to.
                last_value = &values.value(*style, *n);
                last_field = i;
                if (!list_value_differs(*n, f.word, *last_value)) continue;
                if (!looked_up) {
                    old = previous.nodes.find(id);
                    looked_up = true;
                }
                // `old` is looked up at the first list that differs and then kept for the others,
                // so layers that already show their styles cost no lookup in the previous
                // document.
                if (old != nullptr && list_edited(*old, *n, f.word)) continue;
                writes[i] = style;
                any = true;
            }
            if (!any) continue;
            // The lazy values are reset by the first write; the written ids join the touched set at the end.
            Node* w = nullptr;
            if (!lazy_reset) {
                w = model::node_mut(doc, id);
                lazy_reset = true;
            } else {
                w = doc.nodes.mutate(id);
                written.push_back(id);
            }
            for (std::size_t i = 0; i < std::size(kListFields); ++i) {
                if (writes[i] == nullptr) continue;
                // With a fill and a stroke linked and just the stroke differing, the stroke was
                // resolved last and its value is used as it is. If just the fill differs, it is
                // resolved again, and clearing `last_value` records that the old pointer may no
                // longer hold the stroke's value.
                if (i == last_field && last_value != nullptr) {
                    write_list_value(*w, kListFields[i].word, *last_value);
                } else {
                    write_list_value(*w, kListFields[i].word, values.value(*writes[i], *w));
                    last_value = nullptr;
                }
            }
            // The lookup goes on from its place in the map, which the write has just changed, so
            // it has to begin anew.
            nodes.restart();
            continue;
        }
        const Node* old = previous.nodes.find(id);
        // Text layers are worked on as a whole copy, and store_if_changed decides at the end
        // whether any of it differs.
        Node copy = *n;
        for (const ListField& f : kListFields) {
            const auto& ref = (*n->styles).*(f.ref);
            if (!ref) continue;
            const Style* style = find_style(*ref);
            if (style == nullptr) continue;
            if (old != nullptr && list_edited(*old, *n, f.word)) continue;
            write_list_value(copy, f.word, values.value(*style, *n));
        }
        if (text != nullptr) {
            const auto* old_text = old != nullptr ? std::get_if<model::Text>(&old->kind) : nullptr;
            // Text changed by the command itself keeps its look; styles are refreshed in text that
            // is new or equal to what it was.
            if (old_text == nullptr || **old_text == **text) {
                model::TextData& data = *std::get<model::Text>(copy.kind);
                // Ids are copied out because the refresh below rewrites the runs they come from.
                // The set also makes a style used by many runs count once.
                std::set<std::string> ids;
                if (data.style.style_id) ids.insert(*data.style.style_id);
                for (const auto& run : data.runs)
                    if (run.style.style_id) ids.insert(*run.style.style_id);
                for (const std::string& sid : ids) {
                    const Style* style = find_style(sid);
                    // Text links count by id alone, so a style that was found by its name is
                    // passed over.
                    if (style == nullptr || style->id != sid) continue;
                    const StyleKind& value = values.value(*style, *n);
                    if (const auto* ts = text_style_value(value))
                        model::refresh_text_style_refs(data, sid, *ts);
                }
            }
        }
        if (store_if_changed(doc, id, std::move(copy))) nodes.restart();
    }
    model::add_to_touched(doc, written);
    // Reached after the last write, so the index is tied to the map as it now stands and need not
    // be rebuilt.
    if (index_current) doc.component_index.indexed = doc.nodes;
}

// Whether a style put on this field takes over the binding under `key`. A list word covers every
// index and property of its list, so a fill style takes over all fill bindings. Any other word is
// treated as the text style and covers the fixed keys below, on text layers alone.
bool binding_in_style_field(std::string_view field_word, const model::NodeKind& kind, std::string_view key) {
    auto slot = parse_paint_slot(key);
    if (field_word == "fillStyle") return slot && slot->list == PaintList::fills;
    if (field_word == "strokeStyle") return slot && slot->list == PaintList::strokes;
    if (field_word == "effectStyle") return slot && slot->list == PaintList::effects;
    if (field_word == "gridStyle") return slot && slot->list == PaintList::layoutGrids;
    if (!model::is_kind<model::Text>(kind)) return false;
    static constexpr std::string_view kTextKeys[] = {"fontSize",        "fontStyle",       "fontFamily",
                                                     "fontWeight",      "lineHeight",      "letterSpacing",
                                                     "paragraphIndent", "paragraphSpacing"};
    for (std::string_view k : kTextKeys)
        if (k == key) return true;
    return false;
}

// Keeps a solid paint's transparency in one place when its colour gains or loses a binding.
// Binding resets the opacity to 1. Unbinding folds the colour's alpha into it: opacity 0.5 with
// alpha 0.5 becomes opacity 0.25 with alpha 1. Gradients, other properties and indexes past the
// end are left alone.
void adjust_bound_solid_paint(std::vector<model::Paint>& paints, std::string_view path, bool binding) {
    auto slot = parse_paint_slot(path);
    if (!slot || (slot->list != PaintList::fills && slot->list != PaintList::strokes)) return;
    if (slot->property != "color" || slot->index >= paints.size()) return;
    model::Paint& p = paints[slot->index];
    auto* solid = model::paint_if<model::SolidPaint>(&p.kind);
    if (solid == nullptr) return;
    if (binding)
        p.opacity = 1;
    else
        p.opacity = p.opacity * solid->color.a;
    // Comes last because the opacity above is computed from the old alpha.
    solid->color.a = 1;
}

// Links one field of a layer to a style and writes the value, or, without a reference, removes the
// link and leaves the look as it is. The work is done on a copy stored at the end, so an error
// leaves the document as it was.
EngineResult<void> apply_style_to_node(Document& doc, NodeId id, std::string_view field_word,
                                       std::optional<std::string_view> style_ref) {
    const Style* style = nullptr;
    StyleKind value;
    if (style_ref) {
        style = model::style_by_id_or_name(doc, *style_ref);
        if (style == nullptr) return fail(Message{fmt::format("no such style `{}`", *style_ref)});
        value = style_value_for_layer(doc, *style, id);
    }
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return fail(NoSuchNode{id});
    Node copy = *n;
    // Bindings on the field would compete with the style, so they go when one is put on. Removing
    // a style leaves the bindings alone.
    if (style != nullptr)
        std::erase_if(*copy.bound,
                      [&](const auto& e) { return binding_in_style_field(field_word, copy.kind, e.first); });

    for (const ListField& f : kListFields) {
        if (field_word != f.word) continue;
        if (style != nullptr) {
            // The kind is checked before the link is set. The link then holds the style's id even
            // when the caller gave its name.
            if (!write_list_value(copy, field_word, value))
                return fail(Message{fmt::format("style doesn't fit `{}`", field_word)});
            (*copy.styles).*(f.ref) = style->id;
        } else {
            (*copy.styles).*(f.ref) = std::nullopt;
        }
        store_if_changed(doc, id, std::move(copy));
        return {};
    }
    if (field_word != "textStyle") return fail(Message{fmt::format("style doesn't fit `{}`", field_word)});
    auto* text = std::get_if<model::Text>(&copy.kind);
    // On a layer that is not text the link alone is set or cleared. On text, the value and the id
    // go over the whole range of characters, from 0 to the count.
    if (style != nullptr) {
        const model::TextStyle* ts = text_style_value(value);
        if (ts == nullptr) return fail(Message{fmt::format("style doesn't fit `{}`", field_word)});
        if (text != nullptr) {
            model::TextData& data = **text;
            model::apply_text_style_range(data, 0, model::text_char_count(data), *ts, style->id);
        }
        copy.styles->text = style->id;
    } else {
        if (text != nullptr) {
            model::TextData& data = **text;
            model::detach_text_style_range(data, 0, model::text_char_count(data));
        }
        copy.styles->text = std::nullopt;
    }
    store_if_changed(doc, id, std::move(copy));
    return {};
}

namespace {

// Whether writing the list style into the layer would change nothing: it refers to the style, shows its
// value and has no binding the style takes over. Most users of a changed style already do.
bool shows_list_style(const Document& doc, const Node& n, std::string_view word, const Style& style) {
    for (const ListField& f : kListFields) {
        if (f.word != word) continue;
        const auto& ref = (*n.styles).*(f.ref);
        // A link that holds the style's name counts as not shown, so the write that follows
        // replaces it with the id.
        if (ref != style.id) return false;
        const bool differs = style.bound.empty()
                                 ? list_value_differs(n, word, style.kind)
                                 : list_value_differs(n, word, style_value_for_layer(doc, style, n.id));
        // A style whose kind does not fit the word also gives no difference here. Without a
        // binding on the list the layer is then skipped, where applying the style would have
        // failed.
        if (differs) return false;
        for (const auto& [key, var] : *n.bound)
            if (binding_in_style_field(word, n.kind, key)) return false;
        return true;
    }
    return false;
}

// Writes one style into the layers found using it.
void write_style_uses(Document& doc, std::string_view style_id,
                      const std::vector<std::pair<NodeId, std::string_view>>& uses) {
    const Style* found = model::style_by_id_or_name(doc, style_id);
    // A copy, since the loop writes to the document while it still needs the style and its id.
    const Style style = found != nullptr ? *found : Style{};
    const bool is_text = found != nullptr && std::holds_alternative<model::StyleText>(style.kind);
    for (const auto& [id, word] : uses) {
        if (!is_text) {
            if (const Node* n = doc.nodes.find(id); n != nullptr && shows_list_style(doc, *n, word, style))
                continue;
            (void)apply_style_to_node(doc, id, word, style.id);
            continue;
        }
        const Node* n = doc.nodes.find(id);
        if (n == nullptr) continue;
        const StyleKind value = style_value_for_layer(doc, style, id);
        const model::TextStyle* ts = text_style_value(value);
        if (ts == nullptr) ts = &std::get<model::StyleText>(style.kind).style;
        Node copy = *n;
        // The layer must be text, or std::get throws. reapply_styles sees to that: for a text
        // style it gathers uses from text layers alone.
        model::refresh_text_style_refs(*std::get<model::Text>(copy.kind), style_id, *ts);
        store_if_changed(doc, id, std::move(copy));
    }
}

}  // namespace

// Finds the users of all the styles in one pass over the layers, then writes style by style in the
// order given. Gathering comes first because the writes change the map being walked.
void reapply_styles(Document& doc, std::span<const std::string> style_ids) {
    if (style_ids.empty()) return;
    // Style id -> its position in `style_ids`, and whether it is a text style.
    std::map<std::string_view, std::pair<std::size_t, bool>, std::less<>> wanted;
    for (std::size_t i = 0; i < style_ids.size(); ++i) {
        const Style* found = model::style_by_id_or_name(doc, style_ids[i]);
        const bool is_text = found != nullptr && std::holds_alternative<model::StyleText>(found->kind);
        // An id given twice keeps its first position: for {a, a} the uses gather at 0, the list at
        // 1 stays empty and is skipped below.
        wanted.try_emplace(style_ids[i], i, is_text);
    }
    bool any_text = false;
    for (const auto& [id, entry] : wanted)
        any_text = any_text || entry.second;
    std::vector<std::vector<std::pair<NodeId, std::string_view>>> uses(style_ids.size());
    for (const auto& [id, rec] : doc.nodes) {
        const model::StyleRefs& refs = *rec.styles;
        for (const ListField& f : kListFields) {
            const auto& ref = refs.*(f.ref);
            if (!ref) continue;
            auto it = wanted.find(*ref);
            // Links are compared with the text the caller passed, so a link by name is found just
            // when that name was passed. List links to a text style are left out.
            if (it != wanted.end() && !it->second.second) uses[it->second.first].emplace_back(id, f.word);
        }
        const auto* text = any_text ? std::get_if<model::Text>(&rec.kind) : nullptr;
        if (text == nullptr) continue;
        // One text layer may use several of the styles in different runs, so it is tested against
        // each text style and can appear under more than one.
        for (const auto& [style_id, entry] : wanted)
            if (entry.second && model::text_uses_style(**text, style_id))
                uses[entry.first].emplace_back(id, "textStyle");
    }
    for (std::size_t i = 0; i < style_ids.size(); ++i)
        if (!uses[i].empty()) write_style_uses(doc, style_ids[i], uses[i]);
}

void reapply_style(Document& doc, std::string_view style_id) {
    const std::string id(style_id);
    reapply_styles(doc, std::span<const std::string>(&id, 1));
}

void apply_style_to_layers(Document& doc, std::size_t style_index) {
    if (style_index >= doc.styles.size()) return;
    // Copied out of the list, so the id does not depend on the document while that is being
    // written. An index past the end does nothing.
    const std::string id = doc.styles.nth(style_index).id;
    reapply_style(doc, id);
}

// Compares ids, not names, and gives the first match. The position counts in list order, as the
// index of apply_style_to_layers does, and holds until the list changes.
std::optional<std::size_t> style_position_by_id(const model::StyleList& styles, std::string_view id) {
    std::size_t i = 0;
    for (const model::Style& s : styles) {
        if (s.id == id) return i;
        ++i;
    }
    return std::nullopt;
}

}  // namespace brendosta::engine
