/*
 * Builds two kinds of document: a component library alone, and such a library followed by pages of
 * screens that hold a requested number of its instances. Instances are created from a main or
 * copied from an earlier one of the same recipe; property values and icon swaps come first, then a
 * refresh, then the overrides, which find their layers by name in the refreshed content. In the
 * staged scope the ids of layers that still need syncing gather in one list, which replaces the
 * document's touched set before the closing sync.
 */
#include "engine/synthetic_ds/design_documents.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/components/component_lookups.h"
#include "engine/components/instance_links.h"
#include "engine/components/instance_refresh.h"
#include "engine/new_file.h"
#include "engine/sync.h"
#include "engine/sync/variable_apply.h"
#include "engine/synthetic_ds/instance_copies.h"
#include "json/json_type.h"
#include "model/paint.h"
#include "model/style_runs.h"
#include "model/text.h"
#include "model/tree.h"

namespace brendosta::synthetic_ds {
namespace {

// The page size has to stay a multiple of the screen size: a new page must start together with a
// new screen, or instances would go on filling a screen of the page before. 500 / 25 gives 20
// screens a page.
constexpr std::uint64_t kInstancesPerPage = 500;
constexpr std::uint64_t kInstancesPerScreen = 25;

BuildResult<DesignSystemDocument> design_system_document(std::string name, const SyntheticOptions& options) {
    DesignSystemDocument out{engine::new_file_document(std::move(name)), {}};
    if (out.document.pages.empty()) return tl::unexpected(std::string("new document has no page"));
    const NodeId page = out.document.pages.front();
    if (model::Node* p = model::node_mut(out.document, page)) p->name = "Components";
    auto ds = build_synthetic_design_system(out.document, page, options);
    if (!ds) return tl::unexpected(std::move(ds.error()));
    out.ds = std::move(*ds);
    // The comparison is with a newly made document, not with an earlier state of this one, so the
    // sync treats the library as new content.
    engine::sync_document_after_edit(out.document, model::new_document(""));
    return out;
}

// Lets callers write a path as a braced list; the span is only read during this call, while the
// list's storage is still alive.
std::optional<NodeId> child_path(const model::Document& doc, NodeId from,
                                 std::initializer_list<std::string_view> names) {
    return find_by_name_path(doc, from, std::span<const std::string_view>(names.begin(), names.size()));
}

// The layers written after their instance's last refresh: the only ones the closing sync has to do.
struct Edited {
    // Null outside the staged scope, where add does nothing. The list may hold an id several
    // times; the document builder sorts it and drops repeats.
    std::vector<NodeId>* ids = nullptr;
    void add(NodeId id) const {
        if (ids) ids->push_back(id);
    }
};

// `build` is working storage for this one refresh and is dropped afterwards.
void refresh(model::Document& doc, NodeId instance) {
    engine::InstanceBuild build;
    engine::refresh_instance(doc, instance, build);
}

// Gives a layer a solid colour derived from `m` and marks its fills as overridden. The fill
// binding goes first, so that a later pass over the bound variables has no fill to write over the
// colour.
void fill_override(model::Document& doc, std::optional<NodeId> id, std::uint64_t m, Edited edited) {
    if (!id) return;
    edited.add(*id);
    model::Node* n = model::node_mut(doc, *id);
    if (!n) return;
    (void)take_fill_binding(*n->bound);
    // Red rises with h while blue falls: m = 1 gives 37 / 360, about 0.10 red and 0.90 blue, and m
    // = 10 wraps from 370 to 10, about 0.03 and 0.97. Colours repeat after 360 values of m.
    const float h = static_cast<float>((37 * m) % 360) / 360.0f;
    n->fills = {
        model::paint_solid(model::Color{std::clamp(h, 0.0f, 1.0f), 0.4f, std::clamp(1 - h, 0.0f, 1.0f), 1})};
    n->overrides->insert("fills");
    model::record_change(doc, *id);
}

// Replaces the whole text, from character 0 to the current count, through the model's range edit
// rather than by assigning the string, then records the characters as overridden.
void text_override(model::Document& doc, std::optional<NodeId> id, std::string_view text, Edited edited) {
    if (!id) return;
    edited.add(*id);
    model::Node* n = model::node_mut(doc, *id);
    if (!n) return;
    if (auto* t = std::get_if<model::Text>(&n->kind))
        model::replace_text_range(**t, 0, model::text_char_count(**t), text);
    n->overrides->insert("characters");
    model::record_change(doc, *id);
}

// Only the reference to the main changes here. The caller has to refresh the enclosing instance
// before it looks up layers inside the icon. The icon list must not be empty, since its size is
// the divisor; the screen builder checks that before its loop.
void icon_swap(model::Document& doc, std::optional<NodeId> id, const SyntheticDesignSystem& ds,
               std::uint64_t m, Edited edited) {
    if (!id) return;
    edited.add(*id);
    model::Node* n = model::node_mut(doc, *id);
    if (!n) return;
    if (auto* inst = std::get_if<model::Instance>(&n->kind)) inst->component = ds.icons[m % ds.icons.size()];
    n->overrides->insert("component");
    model::record_change(doc, *id);
}

using Props = std::vector<std::pair<std::string, json::Json>>;

// The layer differs only in how it is painted: what no sizing, measuring or layout step reads.
bool repainted_only(const model::Node& before, const model::Node& after) {
    // The painted fields are taken over from `after` and the rest compared as a whole, so a
    // difference in any other field counts as more than a repaint. New opacity alone gives true;
    // new opacity together with a new width gives false.
    model::Node painted = before;
    painted.fills = after.fills;
    painted.strokes = after.strokes;
    painted.effects = after.effects;
    painted.corners = after.corners;
    painted.opacity = after.opacity;
    return painted == after;
}

// A text property's value set on a screen instance and the text layer it drives there: a copy of an
// instance built with another value takes this one by writing the two.
struct TextValue {
    // An empty path means the instance itself.
    std::vector<std::string_view> owner;  // from the instance to the layer holding the value
    std::string property;
    std::vector<std::string_view> layer;  // from the instance to the text layer
    std::string value;
};

// The text a refresh gives the layer for the value: its source's text with the characters replaced.
std::optional<model::TextData> driven_text(const model::Document& doc, const model::Node& layer,
                                           std::string_view value) {
    // Line breaks are normalised by the refresh; such values are built, not written.
    if (value.find('\r') != std::string_view::npos || value.find("\xE2\x80\xA8") != std::string_view::npos ||
        value.find("\xE2\x80\xA9") != std::string_view::npos)
        return std::nullopt;
    // The text is derived from the source layer, not from the layer's present content, so nothing
    // of a value shown earlier carries over into the result.
    const model::Node* source = layer.source ? doc.nodes.find(*layer.source) : nullptr;
    const auto* text = source ? std::get_if<model::Text>(&source->kind) : nullptr;
    if (!text) return std::nullopt;
    model::TextData out = **text;
    // When the source already reads like the value, its text data is returned exactly as it is.
    if (out.characters != value) model::replace_text_range(out, 0, model::text_char_count(out), value);
    return out;
}

// Whether copies of the instance can take other values: each is held by its owner and shown by its
// layer as a refresh shows it, and every other text layer shows its source's characters unchanged. Any
// instance can when there are none: its copies take the values it has.
bool shows_text_values(const model::Document& doc, NodeId inst, std::span<const TextValue> values) {
    // Works in two passes: the first checks the listed values and collects their text layers, the
    // second checks the text layers left over.
    if (values.empty()) return true;
    std::vector<NodeId> driven;
    for (const TextValue& v : values) {
        const auto owner = find_by_name_path(doc, inst, v.owner);
        const auto layer = find_by_name_path(doc, inst, v.layer);
        const model::Node* o = owner ? doc.nodes.find(*owner) : nullptr;
        const model::Node* l = layer ? doc.nodes.find(*layer) : nullptr;
        const auto* oi = o ? std::get_if<model::Instance>(&o->kind) : nullptr;
        const auto* lt = l ? std::get_if<model::Text>(&l->kind) : nullptr;
        if (!oi || !lt) return false;
        const auto held = oi->props.find(v.property);
        // The held value must be the same JSON string; a missing property or another value means
        // the instance cannot serve as a pattern.
        if (held == oi->props.end() || !(held->second.get() == json::Json(v.value))) return false;
        const auto text = driven_text(doc, *l, v.value);
        // The whole text data is compared, not just the characters, because a copy will be given
        // exactly what driven_text returns.
        if (!text || !(*text == **lt)) return false;
        driven.push_back(*layer);
    }
    for (NodeId id : model::node_and_descendants(doc, inst)) {
        const model::Node* n = doc.nodes.find(id);
        const auto* t = n ? std::get_if<model::Text>(&n->kind) : nullptr;
        if (!t || std::find(driven.begin(), driven.end(), id) != driven.end()) continue;
        const model::Node* source = n->source ? doc.nodes.find(*n->source) : nullptr;
        const auto* st = source ? std::get_if<model::Text>(&source->kind) : nullptr;
        // A text that differs from its source without being listed would be repeated in copies
        // meant to show something else, so one such layer is enough to refuse.
        if (!st || (*st)->characters != (*t)->characters) return false;
    }
    return true;
}

// Writes the values into a copy of an instance that showed others, leaving the touched set as it was.
BuildResult<void> write_text_values(model::Document& doc, NodeId inst, std::span<const TextValue> values) {
    for (const TextValue& v : values) {
        const auto owner = find_by_name_path(doc, inst, v.owner);
        const auto layer = find_by_name_path(doc, inst, v.layer);
        const model::Node* l = layer ? doc.nodes.find(*layer) : nullptr;
        // The new text is worked out before any node is opened for writing, and a missing owner or
        // layer ends the call before this value is written. Values handled earlier in the loop
        // stay written.
        auto text = l ? driven_text(doc, *l, v.value) : std::nullopt;
        if (!owner || !text) return tl::unexpected(std::string("a copied instance lacks a text layer"));
        for (NodeId id : {*owner, *layer}) {
            // Only a mark that this write itself added is taken away again; a layer that was
            // already touched keeps its mark.
            const bool was_touched = doc.touched.contains(id);
            model::Node* n = model::node_mut(doc, id);
            // The owner takes the property value and the text layer takes the finished text. Both
            // have to change together: without the property, a later refresh would work from the
            // old value.
            if (auto* i = std::get_if<model::Instance>(&n->kind); i && id == *owner)
                i->props.insert_or_assign(v.property, model::PropValue(json::Json(v.value)));
            if (auto* t = std::get_if<model::Text>(&n->kind); t && id == *layer) **t = *text;
            if (!was_touched) doc.touched.erase(id);
        }
    }
    return {};
}

// Falls back from the best match to the set's first child, and for a set without children to the
// set's own id, so the caller gets an id in every case.
NodeId pick_variant(const model::Document& doc, NodeId set,
                    const std::map<std::string, std::string>& wanted) {
    if (auto v = engine::best_variant_match(doc, set, wanted)) return *v;
    const model::Node* s = doc.nodes.find(set);
    return s && !s->children.empty() ? s->children.front() : set;
}

}  // namespace

BuildResult<DesignSystemDocument> build_design_system_document(const SyntheticOptions& options) {
    return design_system_document("Design system", options);
}

BuildResult<DesignSystemInUse> build_design_system_in_use_document(const SyntheticOptions& options,
                                                                   std::uint64_t instances) {
    return build_design_system_in_use_document(options, instances, SyncScope::staged);
}

BuildResult<DesignSystemInUse> build_design_system_in_use_document(const SyntheticOptions& options,
                                                                   std::uint64_t instances, SyncScope scope,
                                                                   InstancePlacement placement) {
    auto base = design_system_document("Design system in use", options);
    if (!base) return tl::unexpected(std::move(base.error()));
    DesignSystemInUse out{std::move(base->document), std::move(base->ds), {}};
    // Staged: the library as the screens found it, so the closing sync sees its styles and variables
    // unchanged and looks only at the layers edited.
    const model::Document before = scope == SyncScope::staged ? out.document : model::new_document("");
    std::vector<NodeId> edited;
    auto placed = build_synthetic_screens(out.document, out.ds, instances,
                                          scope == SyncScope::staged ? &edited : nullptr, placement);
    if (!placed) return tl::unexpected(std::move(placed.error()));
    out.instances = std::move(*placed);
    // Each instance left its refresh up to date; only the layers edited after it need the sync.
    if (scope == SyncScope::staged) {
        // from_sorted needs ascending ids, and a layer can be recorded more than once: an
        // even-numbered button that is built has its properties set twice. The assignment replaces
        // the touched set, so marks left by building are dropped.
        std::sort(edited.begin(), edited.end());
        edited.erase(std::unique(edited.begin(), edited.end()), edited.end());
        out.document.touched = model::IdSet::from_sorted(edited);
    }
    engine::sync_document_after_edit(out.document, before);
    out.document.current_page =
        out.document.pages.empty() ? std::nullopt : std::optional<NodeId>(out.document.pages.front());
    return out;
}

// Each name is matched against the direct children of the layer reached so far, and the first
// match in child order wins; there is no search deeper down and no going back to a later namesake.
// An empty path returns `start` without looking it up.
std::optional<NodeId> find_by_name_path(const model::Document& doc, NodeId start,
                                        std::span<const std::string_view> names) {
    NodeId at = start;
    for (std::string_view name : names) {
        const model::Node* n = doc.nodes.find(at);
        if (!n || n->children.empty()) return std::nullopt;
        std::optional<NodeId> next;
        for (NodeId c : n->children) {
            const model::Node* child = doc.nodes.find(c);
            if (child && child->name.size() == name.size() && child->name == name) {
                next = c;
                break;
            }
        }
        if (!next) return std::nullopt;
        at = *next;
    }
    return at;
}

// Values are merged into the properties the instance already holds. The screen builder passes
// `mark_override` as true for instances nested in another one and false for the instance placed on
// the screen itself.
void set_instance_props(model::Document& doc, std::optional<NodeId> id,
                        std::span<const std::pair<std::string, json::Json>> values, bool mark_override) {
    if (!id) return;
    model::Node* n = model::node_mut(doc, *id);
    if (!n) return;
    if (auto* inst = std::get_if<model::Instance>(&n->kind))
        for (const auto& [name, value] : values)
            inst->props.insert_or_assign(name, model::PropValue(value));
    if (mark_override) n->overrides->insert("props");
    model::record_change(doc, *id);
}

std::optional<std::pair<std::string, std::string>> take_fill_binding(
    std::map<std::string, std::string>& bound) {
    auto it = bound.find("fill");
    if (it == bound.end()) return std::nullopt;
    // The pair is copied out first, because erasing the entry invalidates the iterator.
    std::pair<std::string, std::string> out{it->first, it->second};
    bound.erase(it);
    return out;
}

// Each index i alone decides the page, screen, position, component and values of its instance, so
// equal inputs give the same sequence. The returned ids are in index order; an error ends the
// build and leaves the document partly filled.
BuildResult<std::vector<NodeId>> build_synthetic_screens(model::Document& doc,
                                                         const SyntheticDesignSystem& ds, std::uint64_t n,
                                                         std::vector<NodeId>* edited_ids,
                                                         InstancePlacement placement) {
    const Edited edited{edited_ids};
    // Records the id before writing, so property edits reach the staged list just as the override
    // helpers' edits do.
    auto set_props = [&](std::optional<NodeId> id, std::span<const std::pair<std::string, json::Json>> values,
                         bool mark_override) {
        if (id) edited.add(*id);
        set_instance_props(doc, id, values, mark_override);
    };
    std::vector<NodeId> out;
    // Tested before the icons, so a request for no instances succeeds even with an empty icon
    // list.
    if (n == 0) return out;
    if (ds.icons.empty()) return tl::unexpected(std::string("no icons"));
    // The reservation stops at 1,048,576 entries, so a huge `n` does not claim its memory up
    // front; the vector still grows past that if needed.
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(n, 1u << 20)));
    static const std::array<std::string, 3> kSizes = {"Small", "Medium", "Large"};
    NodeId page = 0;
    NodeId screen = 0;
    const std::size_t icon_count = ds.icons.size();
    // The screens add instances only, so the variant a set gives for the values wanted stays the same.
    std::map<std::pair<NodeId, std::map<std::string, std::string>>, NodeId> variants;
    auto variant = [&](NodeId set, std::map<std::string, std::string> wanted) {
        // `wanted` is moved into the call, so the lookup below reads the values from the map's key
        // and not from the parameter. The set is searched only when the key is new.
        auto [it, fresh] = variants.try_emplace({set, std::move(wanted)}, 0);
        if (fresh) it->second = pick_variant(doc, set, it->first.second);
        return it->second;
    };
    const bool copying = placement == InstancePlacement::copied;
    InstanceCopies copies;
    // A new instance depends on its main alone until the steps below write it.
    auto fresh_instance = [&](NodeId component, double x, double y) -> BuildResult<NodeId> {
        const std::string key = fmt::format("main {}", component);
        if (copying)
            if (auto copy = copies.place(doc, key, screen, x, y, nullptr)) return *copy;
        // The next free id is noted before creation, so `keep` is told where the ids of this
        // instance and its layers begin.
        const NodeId first = doc.next_id;
        auto placed = engine::create_instance(doc, component, screen, x, y);
        if (!placed) return tl::unexpected(placed.error().text());
        if (copying) copies.keep(doc, key, *placed, first, x, y, {});
        return *placed;
    };
    // Staged: the instance takes its screen's variable modes once refreshed, so the closing sync need not
    // look at every bound layer; what that writes is synced at the end like the other edits, but for
    // layers it only repainted. The edits after it write fields the variables do not, or drop the
    // binding with the value.
    auto take_screen_modes = [&](NodeId inst) {
        if (!edited_ids) return;
        // The touched set is put aside and emptied, so that afterwards it holds just what applying
        // the variables wrote; the earlier marks are merged back at the end.
        model::IdSet kept = std::move(doc.touched);
        doc.touched.clear();
        const std::vector<NodeId> layers = model::node_and_descendants(doc, inst);
        // Runs parallel to `layers`: the record at a position is that layer's state before the
        // variables were applied.
        std::vector<model::NodeRecord> before;
        before.reserve(layers.size());
        for (NodeId id : layers)
            before.push_back(model::node_by_id(doc, id));
        engine::apply_bound_variables(doc, std::span<const NodeId>(layers));
        for (NodeId id : doc.touched) {
            const auto at = std::find(layers.begin(), layers.end(), id);
            const model::Node* now = doc.nodes.find(id);
            // A layer counts as edited when it was not among those listed, is gone, has no earlier
            // record, or changed in more than its paint. The order of the tests matters, as the
            // index is valid only once the layer was found.
            if (at == layers.end() || !now || !before[at - layers.begin()] ||
                !repainted_only(*before[at - layers.begin()], *now))
                edited.add(id);
            kept.insert(id);
        }
        doc.touched = std::move(kept);
    };
    for (std::uint64_t i = 0; i < n; ++i) {
        if (i % kInstancesPerPage == 0)
            page = model::add_page(doc, fmt::format("Screens {}", i / kInstancesPerPage + 1));
        if (i % kInstancesPerScreen == 0) {
            // The screen's place on its page, 0 to 19, five to a row: i = 160 gives c = 6, column
            // 1 of row 1, at (1400, 1000). Screens of 1320 by 920 leave gaps of 80 both ways.
            const std::uint64_t c = (i % kInstancesPerPage) / kInstancesPerScreen;
            auto made = add_layer(
                doc, page, model::Frame{}, fmt::format("Screen {}", i / kInstancesPerScreen + 1),
                1400.0 * static_cast<double>(c % 5), 1000.0 * static_cast<double>(c / 5), 1320, 920);
            if (!made) return tl::unexpected(made.error());
            screen = *made;
            // Every second screen is dark: indices 0 to 24 are on a light one, 25 to 49 on a dark
            // one. The `theme` text further down uses the same parity and has to stay in step with
            // it.
            if ((i / kInstancesPerScreen) % 2 == 1)
                if (model::Node* s = model::node_mut(doc, screen))
                    (*s->var_modes)[ds.theme_collection] = ds.dark_mode;
        }
        const std::uint64_t s = i % kInstancesPerScreen;
        // Five by five cells on a screen: s = 7 is column 2 of row 1, at (540, 200), and the last,
        // s = 24, is at (1060, 740).
        const double x = 20 + 260.0 * static_cast<double>(s % 5);
        const double y = 20 + 180.0 * static_cast<double>(s / 5);
        // Each run of ten indices holds three buttons, two inputs, two cards, one navigation, one
        // badge and one bare icon.
        const std::uint64_t kind = i % 10;
        NodeId component = 0;
        if (kind <= 2) {
            static const std::array<std::string, 3> kTypes = {"Primary", "Secondary", "Ghost"};
            // Size and type share one index, so they move together: Small with Primary, Medium
            // with Secondary, Large with Ghost.
            component = variant(ds.button_set, {{"Size", kSizes[i % 3]}, {"Type", kTypes[i % 3]}});
        } else if (kind <= 4) {
            static const std::array<std::string, 4> kStates = {"Default", "Focus", "Error", "Disabled"};
            // The two cycles have lengths 3 and 4, so the pairs vary: i = 3 asks for Small and
            // Disabled, i = 13 for Medium and Focus.
            component = variant(ds.input_set, {{"Size", kSizes[i % 3]}, {"State", kStates[i % 4]}});
        } else if (kind <= 6) {
            static const std::array<std::string, 2> kTypes = {"Elevated", "Outlined"};
            component = variant(ds.card_set, {{"Size", kSizes[i % 3]}, {"Type", kTypes[i % 2]}});
        } else if (kind == 7) {
            component = variant(ds.nav_set, {{"Type", i % 2 == 0 ? "Top" : "Side"}});
        } else if (kind == 8) {
            static const std::array<std::string, 4> kTypes = {"Info", "Success", "Warning", "Danger"};
            component = variant(ds.badge_set, {{"Type", kTypes[i % 4]}});
        } else {
            component = ds.icons[i % icon_count];
        }
        // The steps up to the instance's refresh, which a copy of an instance they already built
        // replaces: the navigation's differ only by variant, the badge's also by their number, the
        // button's by their icon, whether it shows and their label, the input's and card's by their
        // swapped icon and the texts they show. The navigation and badges repeat on screens of both
        // themes and are kept with their screen's modes taken; the buttons, inputs and cards would
        // repeat too seldom per theme, so their copies take the modes themselves.
        const std::string_view theme = (i / kInstancesPerScreen) % 2 == 1 ? "dark" : "light";
        const bool with_modes = kind == 7 || kind == 8;
        // Stays empty for bare icons and when copying is off; then no recipe copy is looked up or
        // kept.
        std::string recipe;
        std::vector<TextValue> texts;
        if (copying && kind <= 2) {
            // The icon comes as a property value on even indices and as a swap of the layer on odd ones.
            const NodeId icon = i % 2 == 0 ? ds.icons[i % icon_count] : ds.icons[(i + 3) % icon_count];
            // The recipe must name whatever affects the built layers apart from the texts, which
            // are rewritten per copy. With 12 icons, buttons 1 and 61 agree in variant, parity,
            // icon (index 4) and shown icon, so the second can be a copy of the first.
            recipe = fmt::format("button {} {} {} {}", component, i % 2, icon, i % 5 != 0);
            texts = {{{}, "Label", {"Label"}, fmt::format("Button {}", i)}};
        } else if (copying && (kind == 3 || kind == 4)) {
            recipe = fmt::format("input {} {}", component, ds.icons[i % icon_count]);
            texts = {{{}, "Label", {"Label"}, fmt::format("Field {}", i)}};
        } else if (copying && (kind == 5 || kind == 6)) {
            recipe = fmt::format("card {} {}", component, ds.icons[(i + 1) % icon_count]);
            texts = {{{}, "Title", {"Title"}, fmt::format("Card {}", i)},
                     {{"Footer button"}, "Label", {"Footer button", "Label"}, fmt::format("Open {}", i)}};
        } else if (copying && kind == 7) {
            recipe = fmt::format("nav {} {}", theme, component);
        } else if (copying && kind == 8) {
            // The number is part of the recipe because badges list no text values to rewrite.
            // Badges 8 and 108 share one: same type, same theme, both showing 8.
            recipe = fmt::format("badge {} {} {}", theme, component, i % 100);
        }
        std::optional<NodeId> copied;
        if (!recipe.empty()) copied = copies.place(doc, recipe, screen, x, y, edited_ids);
        NodeId inst = 0;
        if (copied) {
            inst = *copied;
            if (auto written = write_text_values(doc, inst, texts); !written)
                return tl::unexpected(written.error());
            if (!with_modes) take_screen_modes(inst);
        } else {
            const NodeId first = doc.next_id;
            // Remembers how long the staged list was, so the ids this instance adds can be cut out
            // of it below.
            const std::size_t mark = edited_ids ? edited_ids->size() : 0;
            auto placed = fresh_instance(component, x, y);
            if (!placed) return tl::unexpected(placed.error());
            inst = *placed;
            if (kind <= 2) {
                const Props props = {{"Label", json::Json(fmt::format("Button {}", i))},
                                     {"Show icon", json::Json(i % 5 != 0)}};
                set_props(inst, props, false);
                // Even indices choose the icon through the property, odd ones by changing the
                // nested layer, so both ways occur in the document.
                if (i % 2 == 0) {
                    const Props icon = {{"Icon", json::Json(ds.icons[i % icon_count])}};
                    set_props(inst, icon, false);
                } else {
                    icon_swap(doc, child_path(doc, inst, {"Icon"}), ds, i + 3, edited);
                }
                // Brings the layers in line with the values and the swapped icon; the glyph is
                // looked up only after this.
                refresh(doc, inst);
            } else if (kind <= 4) {
                const Props props = {{"Label", json::Json(fmt::format("Field {}", i))}};
                set_props(inst, props, false);
                icon_swap(doc, child_path(doc, inst, {"Field", "Leading icon"}), ds, i, edited);
                refresh(doc, inst);
            } else if (kind <= 6) {
                const Props props = {{"Title", json::Json(fmt::format("Card {}", i))}};
                set_props(inst, props, false);
                const Props label = {{"Label", json::Json(fmt::format("Open {}", i))}};
                set_props(child_path(doc, inst, {"Footer button"}), label, true);
                icon_swap(doc, child_path(doc, inst, {"Footer button", "Icon"}), ds, i + 1, edited);
                refresh(doc, inst);
            } else if (kind == 7) {
                const Props label = {{"Label", json::Json("Settings")}};
                set_props(child_path(doc, inst, {"Item 2"}), label, true);
                refresh(doc, inst);
            } else if (kind == 8) {
                const Props text = {{"Text", json::Json(fmt::format("{}", i % 100))}};
                set_props(inst, text, false);
                refresh(doc, inst);
            }
            // The order around `keep` matters. Navigation and badges take the modes first, and
            // their recipe names the theme. The others are kept before taking them, as their
            // recipe has no theme and a light button may be copied onto a dark screen.
            if (with_modes) take_screen_modes(inst);
            if (!recipe.empty() && shows_text_values(doc, inst, texts)) {
                // This span looks into the staged list itself, so it is used at once, before
                // anything more is appended to it.
                const std::span<const NodeId> mine = edited_ids
                                                         ? std::span<const NodeId>(*edited_ids).subspan(mark)
                                                         : std::span<const NodeId>();
                copies.keep(doc, recipe, inst, first, x, y, mine);
            }
            if (!with_modes) take_screen_modes(inst);
        }
        // These edits are not part of any recipe, so they run for built and copied instances
        // alike, and after `keep`, so that no copy inherits another instance's overrides.
        if (kind <= 2) {
            fill_override(doc, child_path(doc, inst, {"Icon", "Glyph"}), i, edited);
            // Renames a few buttons: 0, 21 and 42 qualify, while 7 is a navigation and 14 an
            // input.
            if (i % 7 == 0)
                if (model::Node* b = model::node_mut(doc, inst)) {
                    edited.add(inst);
                    b->name = fmt::format("Button {}", i);
                    b->overrides->insert("name");
                }
        } else if (kind <= 4) {
            text_override(doc, child_path(doc, inst, {"Field", "Value"}), fmt::format("Value {}", i), edited);
        } else if (kind <= 6) {
            // The glyph uses i + 1 and the card i, so their colours differ: for i = 5 the red
            // parts are 222 / 360 and 185 / 360.
            fill_override(doc, child_path(doc, inst, {"Footer button", "Icon", "Glyph"}), i + 1, edited);
            fill_override(doc, inst, i, edited);
        } else if (kind == 7) {
            text_override(doc, child_path(doc, inst, {"Profile", "Title"}), fmt::format("Profile {}", i),
                          edited);
            // The profile is an instance with a footer button of its own, so these paths reach
            // through three nested instances down to the glyph.
            text_override(doc, child_path(doc, inst, {"Profile", "Footer button", "Label"}), "View", edited);
            fill_override(doc, child_path(doc, inst, {"Profile", "Footer button", "Icon", "Glyph"}), i,
                          edited);
        } else if (kind == 8) {
            fill_override(doc, inst, i, edited);
        } else {
            fill_override(doc, child_path(doc, inst, {"Glyph"}), i, edited);
        }
        out.push_back(inst);
    }
    return out;
}

}  // namespace brendosta::synthetic_ds
