/*
 * Compares two layers field by field, names the groups in which they differ, and copies one named
 * group from layer to layer. Comparison and copy share plain string names, so a group renamed in
 * changed_override_groups has to be renamed in copy_override_group too. Variable bindings sit in
 * each layer's `bound` map and are sorted into groups by key through override_group_of; copying a
 * group replaces its bindings first, then its fields. Bindings of component properties have no
 * group and travel with "props" through copy_property_bindings.
 */
#include "engine/components/override_groups.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/layers/paint_slots.h"
#include "engine/values/binding_pruning.h"
#include "engine/values/property_groups.h"

namespace brendosta::engine {
namespace {

using model::Node;

// Widths and heights this close count as equal: 100 and 100.0000005 are the same size, 100 and
// 100.00001 are not. Positions get no such tolerance.
constexpr double kSizeTolerance = 0.000001;
constexpr std::string_view kPropertyBindingPrefix = "componentProperties/";

// The test is a negated `<=`, not a `>`, because a comparison with NaN is false: a NaN on either
// side then counts as a difference instead of passing as equal.
bool differs(double a, double b, double tolerance) {
    return !(std::abs(a - b) <= tolerance);
}

// Exact, with NaN differing from everything.
bool same_number(double a, double b) {
    return a == b;
}

bool same_transform(const geom::Affine& a, const geom::Affine& b) {
    return same_number(a.a, b.a) && same_number(a.b, b.b) && same_number(a.c, b.c) && same_number(a.d, b.d) &&
           same_number(a.e, b.e) && same_number(a.f, b.f);
}

const model::TextData* text_of(const Node& n) {
    const auto* t = std::get_if<model::Text>(&n.kind);
    return t ? &**t : nullptr;
}

model::TextData* text_of(Node& n) {
    auto* t = std::get_if<model::Text>(&n.kind);
    return t ? &**t : nullptr;
}

// Leaves out `characters`, which is a group of its own, but compares `runs` and `paragraphs`, so
// an edit that changes those along with the text is reported as both "characters" and "textStyle".
bool same_text_style(const model::TextData& a, const model::TextData& b) {
    return a.style == b.style && a.runs == b.runs && a.auto_resize == b.auto_resize &&
           a.align_h == b.align_h && a.align_v == b.align_v && a.list == b.list &&
           a.paragraph_spacing == b.paragraph_spacing && a.paragraph_indent == b.paragraph_indent &&
           a.paragraphs == b.paragraphs && a.list_spacing == b.list_spacing &&
           a.hanging_punctuation == b.hanging_punctuation && a.hanging_list == b.hanging_list &&
           a.max_lines == b.max_lines && a.features == b.features;
}

// Compares the same six sizing fields that the "resizing" branch of copy_override_group writes; a
// field added in one place has to be added in the other, or a difference would be reported that
// copying can't remove.
bool same_resizing(const model::ChildLayout& a, const model::ChildLayout& b) {
    return a.sizing_h == b.sizing_h && a.sizing_v == b.sizing_v && a.min_w == b.min_w && a.max_w == b.max_w &&
           a.min_h == b.min_h && a.max_h == b.max_h;
}

bool has_binding_in(const Node& n, std::string_view group) {
    for (const auto& [key, var] : *n.bound)
        if (override_group_of(key) == group) return true;
    return false;
}

// Writes the style link only when it differs: a write opens the layer's style box even for no link.
void copy_style_ref(const Node& source, Node& target, std::optional<std::string> model::StyleRefs::*field) {
    const std::optional<std::string>& from = (*source.styles).*field;
    if ((*std::as_const(target).styles).*field == from) return;
    (*target.styles).*field = from;
}

void copy_group_bindings(const Node& source, Node& target, std::string_view group) {
    // Returns before the mutable access to `bound` when neither side has a binding in the group,
    // so a copy without bindings leaves the target's map untouched.
    if (!has_binding_in(source, group) && !has_binding_in(target, group)) return;
    auto& bound = *target.bound;
    // The old bindings go first, because a key bound in the target but not in the source would
    // otherwise survive. With K1 and K2 of the group bound in the target and just K2 in the
    // source, the target ends with K2 alone, bound to the source's variable.
    for (auto it = bound.begin(); it != bound.end();) {
        if (override_group_of(it->first) == group)
            it = bound.erase(it);
        else
            ++it;
    }
    for (const auto& [key, var] : *source.bound)
        if (override_group_of(key) == group) bound[key] = var;
}

}  // namespace

bool is_component_property_binding(std::string_view key) {
    // The prefix is itself 20 characters long, so the bare prefix with no property name after it
    // already counts.
    return key.size() >= 20 && key.starts_with(kPropertyBindingPrefix);
}

bool is_propagatable_group(std::string_view group) {
    return std::find(std::begin(kPropagatableGroups), std::end(kPropagatableGroups), group) !=
           std::end(kPropagatableGroups);
}

std::optional<std::string_view> override_group_of(std::string_view key) {
    if (is_component_property_binding(key)) return std::nullopt;
    return binding_override_group(key);
}

// Each group has one `add` call, so the result has no repeats and follows the order of the calls.
// Groups that need a certain content (text, a layout, an instance) are reported only if both
// layers have it: a text layer against a frame never yields "characters".
std::vector<std::string> changed_override_groups(const Node& a, const Node& b) {
    std::vector<std::string> out;
    auto add = [&](bool differ, std::string_view group) {
        if (differ) out.emplace_back(group);
    };
    add(a.fills != b.fills, "fills");
    add(a.strokes != b.strokes || !(*a.stroke == *b.stroke), "strokes");
    add(a.effects != b.effects, "effects");
    add(!same_number(a.opacity, b.opacity) || a.blend != b.blend, "opacity");
    add(a.visible != b.visible, "visible");
    add(a.name != b.name, "name");
    add(!(a.corners == b.corners), "corners");
    add(differs(a.width, b.width, kSizeTolerance) || differs(a.height, b.height, kSizeTolerance), "size");
    add(!same_resizing(*a.child_layout, *b.child_layout), "resizing");
    add(!same_transform(a.transform, b.transform), "position");
    const auto* ta = text_of(a);
    const auto* tb = text_of(b);
    add(ta && tb && ta->characters != tb->characters, "characters");
    add(ta && tb && !same_text_style(*ta, *tb), "textStyle");
    const bool layouts = a.layout && b.layout;
    add(layouts && a.layout->padding != b.layout->padding, "padding");
    add(layouts && (!same_number(a.layout->gap, b.layout->gap) ||
                    !same_number(a.layout->cross_gap, b.layout->cross_gap)),
        "gap");
    add(layouts &&
            (a.layout->main_align != b.layout->main_align || a.layout->cross_align != b.layout->cross_align ||
             a.layout->content_align != b.layout->content_align),
        "alignment");
    add(a.grids() != b.grids() || a.styles->grid != b.styles->grid, "grids");
    add(a.exports() != b.exports(), "exports");
    add(a.interactions != b.interactions, "interactions");
    const auto* ia = std::get_if<model::Instance>(&a.kind);
    const auto* ib = std::get_if<model::Instance>(&b.kind);
    add(ia && ib && ia->component != ib->component, "component");
    add(ia && ib && ia->props != ib->props, "props");
    return out;
}

// The bindings are replaced before the fields and for whichever name is passed, so they follow the
// source even where a branch below copies no fields, for instance "gap" when one of the layers has
// no layout.
void copy_override_group(const Node& source, Node& target, std::string_view group) {
    copy_group_bindings(source, target, group);
    if (group == "name") {
        target.name = source.name;
    } else if (group == "size") {
        target.width = source.width;
        target.height = source.height;
        const auto* ts = text_of(source);
        // The auto-resize mode goes along with the dimensions when both layers are text. It is
        // also copied with "textStyle", the group under which a difference in it is reported.
        if (auto* tt = text_of(target); ts && tt) tt->auto_resize = ts->auto_resize;
    } else if (group == "position") {
        target.transform = source.transform;
    } else if (group == "fills") {
        target.fills = source.fills;
        // The paints and the link to their shared style are copied as a pair; with the paints
        // alone, the target would show the source's paints under its own old link.
        copy_style_ref(source, target, &model::StyleRefs::fill);
    } else if (group == "strokes") {
        target.strokes = source.strokes;
        target.stroke = source.stroke;
        copy_style_ref(source, target, &model::StyleRefs::stroke);
    } else if (group == "effects") {
        target.effects = source.effects;
        copy_style_ref(source, target, &model::StyleRefs::effect);
    } else if (group == "grids") {
        model::set_extra(target, &model::NodeExtras::grids, source.grids());
        copy_style_ref(source, target, &model::StyleRefs::grid);
    } else if (group == "opacity") {
        target.opacity = source.opacity;
        target.blend = source.blend;
    } else if (group == "visible") {
        target.visible = source.visible;
    } else if (group == "corners") {
        target.corners = source.corners;
    } else if (group == "exports") {
        model::set_extra(target, &model::NodeExtras::exports, source.exports());
    } else if (group == "interactions") {
        target.interactions = source.interactions;
    } else if (group == "resizing") {
        auto& t = *target.child_layout;
        const auto& s = *source.child_layout;
        t.sizing_h = s.sizing_h;
        t.sizing_v = s.sizing_v;
        t.min_w = s.min_w;
        t.max_w = s.max_w;
        t.min_h = s.min_h;
        t.max_h = s.max_h;
    } else if (group == "gap" || group == "padding" || group == "alignment") {
        if (!source.layout || !target.layout) return;
        if (group == "gap") {
            target.layout->gap = source.layout->gap;
            target.layout->cross_gap = source.layout->cross_gap;
        } else if (group == "padding") {
            target.layout->padding = source.layout->padding;
        } else {
            target.layout->main_align = source.layout->main_align;
            target.layout->cross_align = source.layout->cross_align;
            target.layout->content_align = source.layout->content_align;
        }
    } else if (group == "characters") {
        const auto* ts = text_of(source);
        auto* tt = text_of(target);
        if (!ts || !tt) return;
        tt->characters = ts->characters;
        // Runs and paragraphs describe the text they came with, so they are copied together with
        // it; kept from the target, they would describe its old characters.
        tt->runs = ts->runs;
        tt->paragraphs = ts->paragraphs;
    } else if (group == "textStyle") {
        const auto* ts = text_of(source);
        auto* tt = text_of(target);
        if (!ts || !tt) return;
        tt->style = ts->style;
        tt->runs = ts->runs;
        tt->paragraph_spacing = ts->paragraph_spacing;
        tt->paragraph_indent = ts->paragraph_indent;
        tt->align_h = ts->align_h;
        tt->align_v = ts->align_v;
        tt->auto_resize = ts->auto_resize;
        tt->list = ts->list;
        tt->paragraphs = ts->paragraphs;
        tt->list_spacing = ts->list_spacing;
        tt->hanging_punctuation = ts->hanging_punctuation;
        tt->hanging_list = ts->hanging_list;
        tt->max_lines = ts->max_lines;
        tt->features = ts->features;
        copy_style_ref(source, target, &model::StyleRefs::text);
    } else if (group == "component") {
        const auto* s = std::get_if<model::Instance>(&source.kind);
        auto* t = std::get_if<model::Instance>(&target.kind);
        if (s && t) t->component = s->component;
    } else if (group == "props") {
        const auto* s = std::get_if<model::Instance>(&source.kind);
        auto* t = std::get_if<model::Instance>(&target.kind);
        if (s && t) t->props = s->props;
        // copy_group_bindings passed these bindings over, as their keys have no group, so they are
        // replaced here alongside the values.
        copy_property_bindings(source, target);
    }
}

std::vector<std::string> shared_binding_groups(const Node& a, const Node& b) {
    std::vector<std::string> out;
    for (const auto& [key, var] : *a.bound) {
        if (is_component_property_binding(key)) continue;
        auto group = override_group_of(key);
        if (!group) continue;
        auto other = b.bound->find(key);
        if (other == b.bound->end() || other->second != var) continue;
        if (std::find(out.begin(), out.end(), *group) == out.end()) out.emplace_back(*group);
    }
    return out;
}

void copy_property_bindings(const Node& source, Node& target) {
    auto& bound = *target.bound;
    for (auto it = bound.begin(); it != bound.end();) {
        if (is_component_property_binding(it->first))
            it = bound.erase(it);
        else
            ++it;
    }
    for (const auto& [key, var] : *source.bound)
        if (is_component_property_binding(key)) bound[key] = var;
}

// The views returned point at the candidates' characters, so those must outlive the result. With
// candidates "name", "size", "fills" on a layer overriding all three, excluding "fills" leaves
// just "name".
std::vector<std::string_view> overridden_names(std::span<const std::string_view> candidates,
                                               std::span<const std::string_view> excluded,
                                               const Node& layer) {
    std::vector<std::string_view> out;
    for (std::string_view name : candidates) {
        if (name == "position" || name == "size") continue;
        if (std::find(excluded.begin(), excluded.end(), name) != excluded.end()) continue;
        if (!layer.overrides->contains(std::string(name))) continue;
        out.push_back(name);
    }
    return out;
}

// The view returned points into `categories`, which must outlive it. For "fills", "props", "slot"
// the answer is "props", where the search stops.
std::optional<std::string_view> first_unhandled_override(std::span<const std::string> categories) {
    for (const std::string& c : categories)
        if (!is_propagatable_group(c)) return c;
    return std::nullopt;
}

}  // namespace brendosta::engine
