#include "engine/sync/variable_apply.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <unordered_map>
#include <utility>

#include "base/ascii.h"
#include "base/number_text.h"
#include "engine/layers/paint_slots.h"
#include "engine/sync.h"
#include "engine/sync/style_apply.h"
#include "layout/scale_geometry.h"
#include "model/style_runs.h"
#include "model/touched_batch.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::Color;
using model::Document;
using model::Node;
using model::VariableValue;

constexpr std::array<std::string_view, 28> kAutoLayoutKeys = {
    "gap",
    "itemSpacing",
    "columnGap",
    "crossGap",
    "counterAxisSpacing",
    "rowGap",
    "padding",
    "paddingTop",
    "paddingRight",
    "paddingBottom",
    "paddingLeft",
    "paddingHorizontal",
    "paddingVertical",
    "mainAlign",
    "primaryAxisAlignItems",
    "crossAlign",
    "counterAxisAlignItems",
    "contentAlign",
    "counterAxisAlignContent",
    "wrap",
    "gridColumns",
    "gridRows",
    "strokesIncluded",
    "reverseZ",
    "columnTracks",
    "gridColumnTracks",
    "rowTracks",
    "gridRowTracks",
};

constexpr std::string_view kComponentPropertiesPrefix = "componentProperties/";

std::optional<double> finite_number(const VariableValue& v) {
    const auto* n = std::get_if<model::NumberValue>(&v);
    if (n == nullptr || !std::isfinite(n->value)) return std::nullopt;
    return n->value;
}

json::Json number_json(std::string_view key, double v) {
    if (key == "opacity")
        v = std::clamp(v / 100, 0.0, 1.0);  // NaN stays NaN and becomes null
    else if (key == "arcSweep")
        v = v * 3.6;
    else if (key == "arcInner")
        v = v / 100;
    else if (key == "characters")
        return bound_number_text(v);
    return json::json_f64(v);
}

json::Json property_json(std::string_view key, const VariableValue& value) {
    return std::visit(
        [&](const auto& v) -> json::Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, model::ColorValue>) {
                return model::color_to_hex(v.value);
            } else if constexpr (std::is_same_v<T, model::NumberValue>) {
                return number_json(key, v.value);
            } else if constexpr (std::is_same_v<T, model::StringValue>) {
                return v.value;
            } else if constexpr (std::is_same_v<T, model::BooleanValue>) {
                return v.value;
            } else {
                return nullptr;  // resolution never gives an alias
            }
        },
        value);
}

// The layer's bindings sorted into the writers' lists.
struct LayerWork {
    json::Json props;  // null until a scalar binding is met
    std::vector<PaintColorEntry> paints;
    std::vector<EffectEntry> effects;
    std::vector<GridEntry> grids;
    std::vector<ComponentPropertyEntry> component;
};

std::optional<PaintColorEntry> paint_entry(const PaintSlot& slot, const VariableValue& value) {
    const auto* colour = std::get_if<model::ColorValue>(&value);
    if (colour == nullptr) return std::nullopt;
    PaintColorEntry e;
    e.strokes = slot.list == PaintList::strokes;
    e.index = slot.index;
    e.color = colour->value;
    if (std::string_view(slot.property) == "color") {
        e.kind = PaintColorKind::solid;
    } else if (auto stop = stop_color_index(slot.property)) {
        e.kind = PaintColorKind::stop;
        e.stop = *stop;
    } else {
        return std::nullopt;
    }
    return e;
}

// The slot of the key parsed last: layers bound alike repeat their keys.
class SlotMemo {
  public:
    const std::optional<PaintSlot>& parse(const std::string& key) {
        if (!known_ || key != key_) {
            key_ = key;
            slot_ = parse_paint_slot(key);
            known_ = true;
        }
        return slot_;
    }

  private:
    bool known_ = false;
    std::string key_;
    std::optional<PaintSlot> slot_;
};

void collect(LayerWork& work, const std::string& key, const VariableValue& value, SlotMemo& slots) {
    if (const auto& slot = slots.parse(key)) {
        switch (slot->list) {
            case PaintList::fills:
            case PaintList::strokes:
                if (auto e = paint_entry(*slot, value)) work.paints.push_back(*e);
                return;
            case PaintList::effects:
                work.effects.push_back({slot->index, slot->property, value});
                return;
            case PaintList::layoutGrids:
                if (const auto* n = std::get_if<model::NumberValue>(&value))
                    work.grids.push_back({slot->index, slot->property, n->value});
                return;
        }
        return;
    }
    if (key.size() >= kComponentPropertiesPrefix.size() && key.starts_with(kComponentPropertiesPrefix)) {
        work.component.push_back({key.substr(kComponentPropertiesPrefix.size()), value});
        return;
    }
    work.props[key] = property_json(key, value);
}

void write_property_values(Document& doc, NodeId id, const json::Json& props, const PropertyWriter& writer) {
    model::NodeRecord snapshot = model::node_by_id(doc, id);
    if (!snapshot) return;
    const bool was_touched = doc.touched.contains(id);
    writer(doc, id, props);
    const Node* now = doc.nodes.find(id);
    if (now != nullptr && !(now->overrides == snapshot->overrides)) {
        if (Node* n = model::node_mut(doc, id)) n->overrides = snapshot->overrides;
    }
    model::replace_node(doc, snapshot, was_touched);
}

// ---- Variants, read from the names of a set's children

template <class Fn>
void for_each_variant_pair(std::string_view name, Fn&& fn) {
    while (true) {
        const std::size_t comma = name.find(',');
        std::string_view piece = name.substr(0, comma);
        const std::size_t eq = piece.find('=');
        if (eq != std::string_view::npos)
            fn(base::trim_blanks(piece.substr(0, eq)), base::trim_blanks(piece.substr(eq + 1)));
        if (comma == std::string_view::npos) break;
        name.remove_prefix(comma + 1);
    }
}

std::map<std::string, std::string> variant_values_of_name(std::string_view name) {
    std::map<std::string, std::string> out;
    for_each_variant_pair(name, [&](std::string_view k, std::string_view v) { out[std::string(k)] = v; });
    return out;
}

using VariantProperties = std::vector<std::pair<std::string, std::vector<std::string>>>;

VariantProperties variant_properties_of_set(const Document& doc, const Node& set) {
    VariantProperties out;
    for (NodeId c : set.children) {
        const Node* child = doc.nodes.find(c);
        if (child == nullptr) continue;
        for_each_variant_pair(child->name, [&](std::string_view k, std::string_view v) {
            auto it = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == k; });
            if (it == out.end()) {
                out.emplace_back(std::string(k), std::vector<std::string>{});
                it = std::prev(out.end());
            }
            if (std::find(it->second.begin(), it->second.end(), v) == it->second.end())
                it->second.emplace_back(v);
        });
    }
    return out;
}

// The first child matching every wanted pair, else the last with the most matches.
std::optional<NodeId> variant_for_values(const Document& doc, const Node& set,
                                         const std::map<std::string, std::string>& wanted) {
    std::optional<NodeId> best;
    std::size_t best_count = 0;
    for (NodeId c : set.children) {
        const Node* child = doc.nodes.find(c);
        if (child == nullptr) continue;
        const auto values = variant_values_of_name(child->name);
        std::size_t count = 0;
        for (const auto& [k, v] : wanted) {
            auto it = values.find(k);
            if (it != values.end() && it->second == v) ++count;
        }
        if (count == wanted.size()) return c;
        if (!best || count >= best_count) {
            best = c;
            best_count = count;
        }
    }
    return best;
}

// ---- Scalar properties

std::optional<double> number_of(const json::Json& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

model::TextData* text_of(Node& n) {
    auto* t = std::get_if<model::Text>(&n.kind);
    return t != nullptr ? &**t : nullptr;
}

void write_one(Document& doc, NodeId id, const std::string& key, const json::Json& value) {
    const Node* now = doc.nodes.find(id);
    if (now == nullptr) return;
    if (key == "visible") {
        if (value.is_boolean() && now->visible != value.get<bool>())
            model::node_mut(doc, id)->visible = value.get<bool>();
        return;
    }
    if (key == "characters") {
        if (!value.is_string() || !model::is_kind<model::Text>(now->kind)) return;
        const auto& text = *std::get<model::Text>(now->kind);
        if (text.characters == value.get_ref<const std::string&>()) return;
        model::TextData* t = text_of(*model::node_mut(doc, id));
        model::replace_text_range(*t, 0, model::text_char_count(*t), value.get_ref<const std::string&>());
        return;
    }
    auto n = number_of(value);
    if (!n) return;
    const double v = *n;
    auto set = [&](auto get) {
        const Node* cur = doc.nodes.find(id);
        if (cur == nullptr) return;
        Node copy_probe = *cur;
        if (!get(copy_probe)) return;
        if (copy_probe == *cur) return;
        *model::node_mut(doc, id) = std::move(copy_probe);
    };
    if (key == "width" || key == "height") {
        if (v < 0 || (key == "width" ? now->width == v : now->height == v)) return;
        layout::scale_node_geometry(doc, id, key == "width" ? v : now->width,
                                    key == "height" ? v : now->height);
        return;
    }
    if (key == "opacity") {
        const auto opacity = static_cast<float>(std::clamp(v, 0.0, 1.0));
        if (now->opacity != opacity) model::node_mut(doc, id)->opacity = opacity;
        return;
    }
    static constexpr std::array<std::string_view, 4> kCorners = {"topLeftRadius", "topRightRadius",
                                                                 "bottomRightRadius", "bottomLeftRadius"};
    if (key == "cornerRadius") {
        set([&](Node& x) { return x.corners.radii.fill(std::max(v, 0.0)), true; });
        return;
    }
    for (std::size_t i = 0; i < kCorners.size(); ++i)
        if (key == kCorners[i]) {
            set([&](Node& x) { return x.corners.radii[i] = std::max(v, 0.0), true; });
            return;
        }
    if (key == "strokeWeight") {
        set([&](Node& x) {
            if (x.stroke->weight == v && !x.stroke->sides) return false;
            x.stroke->weight = std::max(v, 0.0);
            x.stroke->sides.reset();
            return true;
        });
        return;
    }
    // Auto layout: only on a layer that has one.
    auto layout = [&](auto fn) {
        set([&](Node& x) {
            if (!x.layout) return false;
            fn(*x.layout);
            return true;
        });
    };
    if (key == "gap" || key == "itemSpacing" || key == "columnGap")
        return layout([&](auto& l) { l.gap = v; });
    if (key == "rowGap" || key == "crossGap" || key == "counterAxisSpacing")
        return layout([&](auto& l) { l.cross_gap = v; });
    static constexpr std::array<std::string_view, 4> kPads = {"paddingTop", "paddingRight", "paddingBottom",
                                                              "paddingLeft"};
    for (std::size_t i = 0; i < kPads.size(); ++i)
        if (key == kPads[i]) return layout([&](auto& l) { l.padding[i] = v; });
    if (key == "padding") return layout([&](auto& l) { l.padding.fill(v); });
    if (key == "paddingVertical") return layout([&](auto& l) { l.padding[0] = l.padding[2] = v; });
    if (key == "paddingHorizontal") return layout([&](auto& l) { l.padding[1] = l.padding[3] = v; });
    auto limit = [&](std::optional<double> model::ChildLayout::*field) {
        set([&](Node& x) { return (*x.child_layout).*field = std::max(v, 0.0), true; });
    };
    if (key == "minWidth") return limit(&model::ChildLayout::min_w);
    if (key == "maxWidth") return limit(&model::ChildLayout::max_w);
    if (key == "minHeight") return limit(&model::ChildLayout::min_h);
    if (key == "maxHeight") return limit(&model::ChildLayout::max_h);
    auto arc = [&](auto fn) {
        set([&](Node& x) {
            auto* e = std::get_if<model::Ellipse>(&x.kind);
            if (e == nullptr) return false;
            fn(*e);
            return true;
        });
    };
    constexpr double kRadians = std::numbers::pi / 180;
    if (key == "arcStart") return arc([&](auto& e) { e.start = v * kRadians; });
    if (key == "arcSweep") return arc([&](auto& e) { e.sweep = std::clamp(v, -360.0, 360.0) * kRadians; });
    if (key == "arcInner") return arc([&](auto& e) { e.inner = std::clamp(v, 0.0, 1.0); });
    auto text = [&](auto fn) {
        set([&](Node& x) {
            model::TextData* t = text_of(x);
            if (t == nullptr) return false;
            fn(*t);
            return true;
        });
    };
    if (key == "fontSize") {
        if (v <= 0) return;
        return text([&](model::TextData& t) {
            t.style.font_size = v;
            for (auto& run : t.runs)
                run.style.font_size = v;
            model::normalize_style_runs(t);
        });
    }
    if (key == "paragraphSpacing") return text([&](auto& t) { t.paragraph_spacing = std::max(v, 0.0); });
    if (key == "paragraphIndent") return text([&](auto& t) { t.paragraph_indent = std::max(v, 0.0); });
}

}  // namespace

std::optional<std::uint64_t> stop_color_index(std::string_view rest) {
    constexpr std::string_view head = "stops/";
    constexpr std::string_view tail = "/color";
    if (rest.size() <= head.size() + tail.size() || !rest.starts_with(head) || !rest.ends_with(tail))
        return std::nullopt;
    return base::parse_u64(rest.substr(head.size(), rest.size() - head.size() - tail.size()));
}

bool is_auto_layout_key(std::string_view key) {
    return std::find(kAutoLayoutKeys.begin(), kAutoLayoutKeys.end(), key) != kAutoLayoutKeys.end();
}

std::string bound_number_text(double value) {
    if (!std::isfinite(value)) return base::format_positional(value);
    if (std::abs(value) >= 9e18) return base::format_positional(value);
    const double r = std::round(value * 100) / 100;
    if (std::abs(r - std::trunc(r)) < 1e-9) return std::to_string(static_cast<std::int64_t>(std::trunc(r)));
    return base::format_positional(r);
}

void set_paint_color(std::vector<model::Paint>& paints, std::uint64_t index, PaintColorKind kind,
                     std::uint64_t stop, const Color& color) {
    if (index < paints.size()) {
        model::Paint& p = paints[index];
        if (kind == PaintColorKind::stop) {
            auto* g = model::paint_if<model::Gradient>(&p.kind);
            if (g != nullptr && stop < g->stops.size()) g->stops[stop].color = color;
            return;
        }
        p.kind = model::SolidPaint{color};
        return;
    }
    if (kind == PaintColorKind::solid && index == 0 && paints.empty()) {
        model::Paint p;
        p.kind = model::SolidPaint{Color{color.r, color.g, color.b, 1}};
        p.opacity = color.a;
        p.visible = true;
        p.blend = model::BlendMode::normal;
        paints.push_back(std::move(p));
    }
}

void set_effect_value(std::vector<model::Effect>& effects, std::uint64_t index, std::string_view field,
                      const VariableValue& value) {
    if (index >= effects.size()) return;
    model::EffectKind& kind = effects[index].kind;
    model::Shadow* shadow = nullptr;
    if (auto* d = std::get_if<model::DropShadow>(&kind)) shadow = d;
    if (auto* i = std::get_if<model::InnerShadow>(&kind)) shadow = i;
    model::Blur* blur = nullptr;
    if (auto* l = std::get_if<model::LayerBlur>(&kind)) blur = l;
    if (auto* b = std::get_if<model::BackgroundBlur>(&kind)) blur = b;
    if (field == "color") {
        const auto* c = std::get_if<model::ColorValue>(&value);
        if (shadow != nullptr && c != nullptr) shadow->color = c->value;
        return;
    }
    const auto n = finite_number(value);
    if (!n) return;
    if (shadow != nullptr) {
        if (field == "offsetX") shadow->offset.x = *n;
        if (field == "offsetY") shadow->offset.y = *n;
        if (field == "radius") shadow->radius = std::max(*n, 0.0);
        if (field == "spread") shadow->spread = *n;
    } else if (blur != nullptr) {
        if (field == "radius") blur->radius = std::max(*n, 0.0);
        if (field == "startRadius") blur->start_radius = std::max(*n, 0.0);
    }
}

void set_grid_value(std::vector<model::LayoutGrid>& grids, std::uint64_t index, std::string_view field,
                    double value) {
    if (index >= grids.size() || !std::isfinite(value)) return;
    model::LayoutGrid& g = grids[index];
    if (field == "size") g.size = std::max(value, 0.0);
    if (field == "gutter") g.gutter = std::max(value, 0.0);
    if (field == "offset") g.offset = value;
    if (field == "count") g.count = static_cast<std::uint32_t>(std::clamp(std::round(value), 1.0, 1000.0));
}

namespace {

// Whether one entry alone would change the list, told without a copy.
bool paint_color_changes(const std::vector<model::Paint>& paints, const PaintColorEntry& e) {
    if (e.index < paints.size()) {
        const model::Paint& p = paints[e.index];
        if (e.kind == PaintColorKind::stop) {
            const auto* g = model::paint_if<model::Gradient>(&p.kind);
            return g != nullptr && e.stop < g->stops.size() && !(g->stops[e.stop].color == e.color);
        }
        const auto* solid = model::paint_if<model::SolidPaint>(&p.kind);
        return solid == nullptr || !(*solid == model::SolidPaint{e.color});
    }
    return e.kind == PaintColorKind::solid && e.index == 0 && paints.empty();
}

}  // namespace

namespace {

// A run of writes that reads nothing of the document in between. Its lazy values are reset once, at the
// first write: each reset allocates fresh cells, and none was read since. The ids written join the touched
// set when the run ends, in one merge rather than one insertion each.
struct WriteRun {
    bool lazy_fresh = false;
    std::vector<NodeId> written;
};

// The record of `id` to write.
Node* write_record(Document& doc, NodeId id, WriteRun& run) {
    if (!run.lazy_fresh) {
        run.lazy_fresh = true;
        return model::node_mut(doc, id);
    }
    Node* n = doc.nodes.mutate(id);
    if (n != nullptr && (run.written.empty() || run.written.back() != id)) run.written.push_back(id);
    return n;
}

void end_run(Document& doc, WriteRun& run) {
    model::add_to_touched(doc, run.written);
}

// `n` is the record of `id` as it stands, or null to look it up.
void apply_paint_colors(Document& doc, NodeId id, std::span<const PaintColorEntry> entries, WriteRun& run,
                        const Node* n = nullptr);

}  // namespace

void apply_paint_color_values(Document& doc, NodeId id, std::span<const PaintColorEntry> entries) {
    WriteRun run;
    apply_paint_colors(doc, id, entries, run);
    end_run(doc, run);
}

namespace {

void apply_paint_colors(Document& doc, NodeId id, std::span<const PaintColorEntry> entries, WriteRun& run,
                        const Node* n) {
    if (n == nullptr) n = doc.nodes.find(id);
    if (n == nullptr) return;
    if (entries.size() == 1) {
        // The usual single binding: the layer is copied only when the colour differs, then written in place.
        const PaintColorEntry& e = entries.front();
        if (!paint_color_changes(e.strokes ? n->strokes : n->fills, e)) return;
        Node* w = write_record(doc, id, run);
        set_paint_color(e.strokes ? w->strokes : w->fills, e.index, e.kind, e.stop, e.color);
        return;
    }
    // Only the lists the entries name are copied and compared.
    bool any_fills = false, any_strokes = false;
    for (const PaintColorEntry& e : entries)
        (e.strokes ? any_strokes : any_fills) = true;
    std::vector<model::Paint> fills = any_fills ? n->fills : std::vector<model::Paint>{};
    std::vector<model::Paint> strokes = any_strokes ? n->strokes : std::vector<model::Paint>{};
    for (const PaintColorEntry& e : entries)
        set_paint_color(e.strokes ? strokes : fills, e.index, e.kind, e.stop, e.color);
    const bool fills_differ = any_fills && fills != n->fills;
    const bool strokes_differ = any_strokes && strokes != n->strokes;
    if (!fills_differ && !strokes_differ) return;
    Node* w = write_record(doc, id, run);
    if (fills_differ) w->fills = std::move(fills);
    if (strokes_differ) w->strokes = std::move(strokes);
}

}  // namespace

namespace {

// Each entry written into a copy of the layer's list, which replaces the list only when it changed.
// `list(node)` is the list, read only through a const node.
template <class Entry, class Set, class List>
void apply_list_values(Document& doc, NodeId id, List list, std::span<const Entry> entries, Set set) {
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return;
    auto values = list(*n);
    for (const Entry& e : entries)
        set(values, e.index, e.field, e.value);
    if (values == list(*n)) return;
    list(*model::node_mut(doc, id)) = std::move(values);
}

}  // namespace

void apply_effect_values(Document& doc, NodeId id, std::span<const EffectEntry> entries) {
    apply_list_values(
        doc, id, [](auto& n) -> auto& { return n.effects; }, entries, set_effect_value);
}

void apply_grid_values(Document& doc, NodeId id, std::span<const GridEntry> entries) {
    apply_list_values(
        doc, id, [](auto& n) -> auto& { return n.extras->grids; }, entries, set_grid_value);
}

void apply_component_property_values(Document& doc, NodeId id,
                                     std::span<const ComponentPropertyEntry> entries) {
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return;
    const auto* inst = std::get_if<model::Instance>(&n->kind);
    if (inst == nullptr) return;
    const NodeId main_id = inst->component;
    const Node* main = doc.nodes.find(main_id);

    // Variant values choose another variant of the set.
    if (main != nullptr && main->parent) {
        const Node* set = doc.nodes.find(*main->parent);
        if (set != nullptr && model::is_kind<model::ComponentSet>(set->kind)) {
            const auto current = variant_values_of_name(main->name);
            const VariantProperties props = variant_properties_of_set(doc, *set);
            auto wanted = current;
            for (const auto& e : entries) {
                const auto* s = std::get_if<model::StringValue>(&e.value);
                if (s == nullptr) continue;
                for (const auto& [name, values] : props)
                    if (name == e.name && std::find(values.begin(), values.end(), s->value) != values.end())
                        wanted[name] = s->value;
            }
            if (wanted != current) {
                if (auto pick = variant_for_values(doc, *set, wanted); pick && *pick != main_id) {
                    Node* w = model::node_mut(doc, id);
                    if (auto* wi = std::get_if<model::Instance>(&w->kind)) wi->component = *pick;
                }
            }
        }
    }

    // Boolean and text properties of the main.
    n = doc.nodes.find(id);
    main = doc.nodes.find(main_id);
    if (n == nullptr || main == nullptr) return;
    const auto* comp = std::get_if<model::Component>(&main->kind);
    inst = std::get_if<model::Instance>(&n->kind);
    if (comp == nullptr || inst == nullptr) return;
    auto values = inst->props;
    for (const auto& e : entries) {
        auto def = comp->props.find(e.name);
        if (def == comp->props.end()) continue;
        const auto* s = std::get_if<model::StringValue>(&e.value);
        const auto* b = std::get_if<model::BooleanValue>(&e.value);
        if (std::holds_alternative<model::PropText>(def->second) && s != nullptr)
            values[e.name] = model::PropValue(json::Json(s->value));
        else if (std::holds_alternative<model::PropBoolean>(def->second) && b != nullptr)
            values[e.name] = model::PropValue(json::Json(b->value));
    }
    if (values == inst->props) return;
    Node* w = model::node_mut(doc, id);
    if (auto* wi = std::get_if<model::Instance>(&w->kind)) wi->props = std::move(values);
}

std::vector<std::string> variant_property_names(const Document& doc, const Node& set) {
    std::vector<std::string> out;
    for (auto& [name, values] : variant_properties_of_set(doc, set))
        out.push_back(name);
    return out;
}

void write_bound_properties(Document& doc, NodeId id, const json::Json& props) {
    if (!props.is_object()) return;
    for (const auto& [key, value] : props.items())
        write_one(doc, id, key, value);
}

namespace {

// What the stock writer makes of an opacity binding alone: a number in percent, clamped into 0..1; a
// value that is no finite number leaves the layer as it is.
void write_opacity(Document& doc, NodeId id, const VariableValue& value, WriteRun& run) {
    const auto* number = std::get_if<model::NumberValue>(&value);
    if (number == nullptr) return;
    const double v = std::clamp(number->value / 100, 0.0, 1.0);
    if (!std::isfinite(v)) return;
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return;
    const auto opacity = static_cast<float>(v);
    if (n->opacity == opacity) return;
    write_record(doc, id, run)->opacity = opacity;
}

}  // namespace

namespace {

bool links_a_style(const Node& n) {
    return !model::style_refs_is_empty(*n.styles) || model::is_kind<model::Text>(n.kind);
}

}  // namespace

std::vector<NodeId> join_layers_bound_to(const Document& doc, std::vector<NodeId> ids,
                                         const VariableRefs& refs) {
    const std::size_t given = ids.size();
    BoundRefMemo memo(refs);
    // Each layer lies apart from the next, its bindings apart from it, and their first entry apart again:
    // the record some layers on is asked for ahead, the bindings of one nearer once its record has come,
    // and the first entry of one nearer still, so that the loads overlap.
    const auto end = doc.nodes.end();
    auto record_ahead = doc.nodes.begin();
    auto map_ahead = record_ahead;
    auto entry_ahead = record_ahead;
    auto advance = [&](auto& it, int steps) {
        for (int i = 0; i < steps && it != end; ++i)
            ++it;
    };
    advance(record_ahead, 8);
    advance(map_ahead, 4);
    advance(entry_ahead, 2);
    for (const auto& [id, rec] : doc.nodes) {
        if (record_ahead != end) {
            __builtin_prefetch(&record_ahead.value().bound);
            ++record_ahead;
        }
        if (map_ahead != end) {
            __builtin_prefetch(&*map_ahead.value().bound);
            ++map_ahead;
        }
        if (entry_ahead != end) {
            const auto& bound = *entry_ahead.value().bound;
            if (!bound.empty()) __builtin_prefetch(&*bound.begin());
            ++entry_ahead;
        }
        if (!rec.bound->empty() && memo.binds_any(*rec.bound)) ids.push_back(id);
    }
    if (given > 0 || !std::is_sorted(ids.begin(), ids.end())) {
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }
    return ids;
}

void apply_bound_variables_in_scope(Document& doc, std::span<const NodeId> ids) {
    apply_bound_variables(doc, ids);
}

void apply_bound_variables(Document& doc, std::optional<std::span<const NodeId>> ids,
                           const PropertyWriter& writer, std::vector<NodeId>* styled,
                           RepaintableLayers* repaintable, const VariableRefs* bound_to) {
    if (repaintable != nullptr) {
        repaintable->ids.clear();
        repaintable->linked.clear();
    }
    if (bound_to != nullptr && ids && doc.variables.variables.empty() && doc.variables.collections.empty()) {
        // No layer is read without variables: those bound to the refs are found first.
        apply_bound_variables(doc, join_layers_bound_to(doc, {ids->begin(), ids->end()}, *bound_to), writer,
                              styled, repaintable);
        return;
    }
    if (doc.variables.variables.empty() && doc.variables.collections.empty()) {
        // Nothing is read here: every layer given may link a style.
        if (styled != nullptr) {
            styled->clear();
            if (ids) {
                styled->assign(ids->begin(), ids->end());
                std::sort(styled->begin(), styled->end());
                styled->erase(std::unique(styled->begin(), styled->end()), styled->end());
            } else {
                for (const auto& [id, rec] : doc.nodes)
                    if (links_a_style(rec)) styled->push_back(id);
            }
        }
        return;
    }
    if (styled != nullptr) styled->clear();
    std::vector<NodeId> visit;
    if (ids) {
        // Layers without bindings are skipped below, where each layer is read anyway.
        visit.assign(ids->begin(), ids->end());
        if (!std::is_sorted(visit.begin(), visit.end())) std::sort(visit.begin(), visit.end());
        visit.erase(std::unique(visit.begin(), visit.end()), visit.end());
    } else {
        for (const auto& [id, rec] : doc.nodes)
            if (!rec.bound->empty()) visit.push_back(id);
    }
    // The modes seen at each parent, worked out once: a layer adds only its main's modes and its own.
    // Parents that see the same modes share one entry of `distinct`, so that their children share the
    // resolved values too; past a few distinct sets each further one stands alone.
    std::unordered_map<NodeId, const model::ChosenModes*> parent_modes;
    std::vector<std::unique_ptr<model::ChosenModes>> distinct;
    constexpr std::size_t kSharedModeSets = 16;
    auto modes_of_parent = [&](NodeId parent) {
        model::ChosenModes modes = model::modes_at_node(doc, parent);
        const std::size_t shared = std::min(distinct.size(), kSharedModeSets);
        for (std::size_t i = 0; i < shared; ++i)
            if (*distinct[i] == modes) return distinct[i].get();
        distinct.push_back(std::make_unique<model::ChosenModes>(std::move(modes)));
        return distinct.back().get();
    };
    const model::ChosenModes no_modes;
    model::ChosenModes own;
    // With the stock writer, a layer whose one scalar binding is its opacity is written directly, as the
    // writer would write it; repaints and such opacity writes reset the lazy values once per run.
    using PlainWriter = void (*)(Document&, NodeId, const json::Json&);
    const auto* plain = writer.target<PlainWriter>();
    const bool stock_writer = plain != nullptr && *plain == &write_bound_properties;
    WriteRun run;
    SlotMemo slots;
    // Values resolved once per variable and per set of modes met at a parent (a layer's own modes are
    // resolved each time): siblings bound to one variable share the look-up.
    std::unordered_map<const model::ChosenModes*,
                       std::map<std::string, std::optional<VariableValue>, std::less<>>>
        resolved;
    // The answer given last: layers bound alike ask for the same variable in the same modes in a row.
    const std::optional<VariableValue>* last_value = nullptr;
    const model::ChosenModes* last_modes = nullptr;
    std::string last_var;
    std::optional<VariableValue> own_value;
    auto resolve = [&](const std::string& var,
                       const model::ChosenModes* modes) -> const std::optional<VariableValue>& {
        if (modes == &own) {
            own_value = model::resolve_variable(doc.variables, var, *modes);
            return own_value;
        }
        if (last_value != nullptr && modes == last_modes && var == last_var) return *last_value;
        auto& known = resolved[modes];
        auto it = known.find(var);
        if (it == known.end())
            it = known.emplace(var, model::resolve_variable(doc.variables, var, *modes)).first;
        last_value = &it->second;
        last_modes = modes;
        last_var = var;
        return it->second;
    };
    LayerWork work;
    // The component index keys on each layer's source and main. Repaints and opacity, effect and grid
    // writes change neither, so an index that matched the layers before the pass matches them after it;
    // after any other writer it is brought up to date from the changed records when next read.
    const bool index_current = doc.component_index.indexed.same_as(doc.nodes);
    bool index_kept = true;
    // The layers lie apart in memory, each with its bindings, style links and paints apart again, and a
    // written layer is copied whole: the records a few layers on are asked for ahead, then, once they
    // have come, the parts they point to, so that the loads overlap the work on the layers between.
    constexpr std::size_t kRecordAhead = 4;
    constexpr std::size_t kPartsAhead = 2;
    // The records found ahead, kept for when their turn comes: a write of one layer leaves the others'
    // records in place. Forgotten (`known` false, and `records_stale` set) after a writer that may
    // replace any layer.
    struct Ahead {
        const Node* record = nullptr;
        bool known = false;
    };
    std::array<Ahead, kRecordAhead + 1> ahead{};
    bool records_stale = false;
    auto forget_ahead = [&] {
        ahead.fill(Ahead{});
        records_stale = true;
    };
    auto prefetch_bytes = [](const void* p, std::size_t size) {
        const char* bytes = static_cast<const char*>(p);
        for (std::size_t off = 0; off < size; off += 64)
            __builtin_prefetch(bytes + off);
    };
    // The record's parts the pass reads, once the record has come.
    auto prefetch_parts = [&](const Node& r) {
        prefetch_bytes(reinterpret_cast<const char*>(&*r.styles) - 16, sizeof(model::StyleRefs) + 16);
        __builtin_prefetch(&*r.bound);
        if (!r.fills.empty()) __builtin_prefetch(r.fills.data());
    };
    // The first binding's tree node, from its links to its value.
    auto prefetch_first_binding = [](const Node& r) {
        if (r.bound->empty()) return;
        const char* entry = reinterpret_cast<const char*>(&*r.bound->begin());
        __builtin_prefetch(entry - 32);
        __builtin_prefetch(entry + sizeof(std::pair<const std::string, std::string>) - 1);
    };
    // One layer's bindings written; `n` is its record as it stands.
    auto apply_layer = [&](NodeId id, const Node* n) {
        if (styled != nullptr && links_a_style(*n)) styled->push_back(id);
        // Whether the binding and style steps could only repaint the layer: its kind, style links and
        // binding keys, which neither step changes.
        const model::StyleRefs& refs = *n->styles;
        bool repaint_only = repaintable != nullptr && !model::is_kind<model::Text>(n->kind) && !refs.effect &&
                            !refs.grid && !refs.text;
        // A layer without bindings is not written here, and the style step only writes a linked list
        // with the style's value: its links stand, and it is not listed as linked.
        auto note_repaintable = [&] {
            if (!repaint_only) return;
            repaintable->ids.push_back(id);
            if ((refs.fill || refs.stroke) && !n->bound->empty()) repaintable->linked.push_back(id);
        };
        if (n->bound->empty()) {
            note_repaintable();
            return;
        }
        const model::ChosenModes* modes = &no_modes;
        if (n->parent) {
            auto it = parent_modes.find(*n->parent);
            if (it == parent_modes.end())
                it = parent_modes.emplace(*n->parent, modes_of_parent(*n->parent)).first;
            modes = it->second;
        }
        const auto* instance = std::get_if<model::Instance>(&n->kind);
        if (instance != nullptr || !n->var_modes->empty()) {
            own = model::modes_at_node(doc, id);
            modes = &own;
        }
        const bool has_layout = static_cast<bool>(n->layout);
        // Reused from layer to layer, so that its lists keep their storage.
        work.props = nullptr;
        work.paints.clear();
        work.effects.clear();
        work.grids.clear();
        work.component.clear();
        std::optional<VariableValue> opacity;
        // The writers below replace the record; nothing is written while its bindings are read.
        for (const auto& [key, var] : *n->bound) {
            const bool is_opacity = std::string_view(key) == "opacity";
            if (repaint_only && !is_opacity) {
                const auto& slot = slots.parse(key);
                repaint_only = slot && (slot->list == PaintList::fills || slot->list == PaintList::strokes);
            }
            if (!has_layout && is_auto_layout_key(key)) continue;
            const std::optional<VariableValue>& value = resolve(var, modes);
            if (!value) continue;
            if (stock_writer && is_opacity) {
                opacity = *value;
                continue;
            }
            collect(work, key, *value, slots);
        }
        if (opacity && !work.props.is_null()) collect(work, "opacity", *opacity, slots);
        note_repaintable();
        // The record read above, until something is written.
        const Node* current = n;
        if (opacity && work.props.is_null()) {
            write_opacity(doc, id, *opacity, run);
            current = nullptr;
        } else if (!work.props.is_null()) {
            end_run(doc, run);  // the writer may read the touched set
            write_property_values(doc, id, work.props, writer);
            run.lazy_fresh = false;
            current = nullptr;
            forget_ahead();  // the writer may have replaced other layers' records
            index_kept = false;
        }
        if (!work.paints.empty()) apply_paint_colors(doc, id, work.paints, run, current);
        if (!work.effects.empty() || !work.grids.empty() || !work.component.empty()) run.lazy_fresh = false;
        if (!work.effects.empty()) apply_effect_values(doc, id, work.effects);
        if (!work.grids.empty()) apply_grid_values(doc, id, work.grids);
        if (!work.component.empty()) {
            const model::NodeRecord was = model::node_by_id(doc, id);
            apply_component_property_values(doc, id, work.component);
            forget_ahead();
            index_kept = false;
            // Another variant brings its own modes to everything inside.
            if (model::node_by_id(doc, id) != was) {
                parent_modes.clear();
                distinct.clear();
                resolved.clear();
                last_value = nullptr;
            }
        }
    };
    if (bound_to == nullptr || !ids) {
        auto record_ahead = [&](std::size_t at) {
            if (at >= visit.size()) return;
            const Node* r = doc.nodes.find(visit[at]);
            ahead[at % ahead.size()] = {r, true};
            if (r != nullptr) prefetch_bytes(r, sizeof(Node));
        };
        auto parts_ahead = [&](std::size_t at, int stage) {
            if (at >= visit.size()) return;
            const Ahead& a = ahead[at % ahead.size()];
            if (a.record == nullptr) return;
            if (stage == 0)
                prefetch_parts(*a.record);
            else
                prefetch_first_binding(*a.record);
        };
        for (std::size_t at = 0; at < std::min(visit.size(), kRecordAhead); ++at)
            record_ahead(at);
        for (std::size_t at = 0; at < std::min(visit.size(), kPartsAhead); ++at)
            parts_ahead(at, 0);
        parts_ahead(0, 1);
        for (std::size_t at = 0; at < visit.size(); ++at) {
            const NodeId id = visit[at];
            const Ahead& mine = ahead[at % ahead.size()];
            const Node* n = mine.known ? mine.record : doc.nodes.find(id);
            record_ahead(at + kRecordAhead);
            parts_ahead(at + kPartsAhead, 0);
            parts_ahead(at + 1, 1);
            if (n != nullptr) apply_layer(id, n);
        }
    } else {
        // The layers as the pass found them, walked in order: whether a layer is visited is told from
        // them, as a scope found before the pass would tell it. Writes copy what they change, so the
        // walk stays as it was. Until a writer may have replaced other layers, a visited layer's record
        // is the one walked.
        const model::NodeMap layers = doc.nodes;
        BoundRefMemo refs(*bound_to);
        struct Walked {
            NodeId id = 0;
            const Node* record = nullptr;
            bool visit = false;
        };
        // A layer is walked `kWalkAhead` steps before its turn. On the way its loads are asked for, each
        // once the one it depends on has had two steps to come: the line with its bindings' pointer, the
        // bindings, their first entry; then it is told whether it is visited, and a visited layer has its
        // whole record asked for, then its parts.
        constexpr std::size_t kWalkAhead = 10;
        constexpr std::size_t kBindingsAt = 8;
        constexpr std::size_t kEntryAt = 6;
        constexpr std::size_t kToldAt = 4;
        constexpr std::size_t kPartsAt = 2;
        std::array<Walked, 16> ring{};
        auto front = layers.begin();
        const auto end = layers.end();
        std::size_t walked = 0;
        std::size_t listed = 0;
        for (std::size_t step = 0;; ++step) {
            // The layer `steps` from its turn, if there is one.
            auto due_in = [&](std::size_t steps) -> Walked* {
                if (step + steps < kWalkAhead) return nullptr;
                const std::size_t at = step + steps - kWalkAhead;
                return at < walked ? &ring[at % ring.size()] : nullptr;
            };
            if (front != end) {
                const Node& r = front.value();
                ring[walked++ % ring.size()] = {front.key(), &r, false};
                __builtin_prefetch(&r.bound);
                ++front;
            }
            if (const Walked* w = due_in(kBindingsAt)) {
                const char* map = reinterpret_cast<const char*>(&*w->record->bound);
                __builtin_prefetch(map - 16);  // the box's counts
                __builtin_prefetch(map);
            }
            if (const Walked* w = due_in(kEntryAt)) prefetch_first_binding(*w->record);
            if (Walked* w = due_in(kToldAt)) {
                while (listed < visit.size() && visit[listed] < w->id)
                    ++listed;
                const bool in_list = listed < visit.size() && visit[listed] == w->id;
                w->visit = in_list || (!w->record->bound->empty() && refs.binds_any(*w->record->bound));
                if (w->visit) prefetch_bytes(w->record, sizeof(Node));
            }
            if (const Walked* w = due_in(kPartsAt); w != nullptr && w->visit) prefetch_parts(*w->record);
            const Walked* w = due_in(0);
            if (w == nullptr) {
                if (step >= kWalkAhead) break;
                continue;
            }
            if (!w->visit) continue;
            const Node* n = records_stale ? doc.nodes.find(w->id) : w->record;
            if (n != nullptr) apply_layer(w->id, n);
        }
    }
    end_run(doc, run);
    if (index_current && index_kept) doc.component_index.indexed = doc.nodes;
}

void refresh_bound_paint_colors(Document& doc) {
    if (doc.variables.variables.empty()) return;
    std::vector<NodeId> visit;
    for (const auto& [id, rec] : doc.nodes)
        if (!rec.bound->empty()) visit.push_back(id);
    for (NodeId id : visit) {
        const Node* n = doc.nodes.find(id);
        if (n == nullptr) continue;
        const model::ChosenModes modes = model::modes_at_node(doc, id);
        std::vector<PaintColorEntry> entries;
        for (const auto& [key, var] : *n->bound) {
            auto slot = parse_paint_slot(key);
            if (!slot || (slot->list != PaintList::fills && slot->list != PaintList::strokes)) continue;
            if (!slot->property.ends_with("color")) continue;
            auto value = model::resolve_variable(doc.variables, var, modes);
            if (!value) continue;
            if (auto e = paint_entry(*slot, *value)) entries.push_back(*e);
        }
        if (entries.empty()) continue;
        const bool was_touched = doc.touched.contains(id);
        apply_paint_color_values(doc, id, entries);
        if (!was_touched) doc.touched.erase(id);
    }
}

void settle_variables(Document& doc) {
    refresh_bound_paint_colors(doc);
    // A file read may hold the values its bound styles had when it was written: they follow the
    // variables again, in the styles and in the layers that use them.
    std::set<std::string, std::less<>> bound;
    for (const model::Style& st : doc.styles)
        if (!st.bound.empty()) {
            bound.insert(st.id);
            bound.insert(st.name);
        }
    if (bound.empty()) return;
    document_resource_scan(doc);
    std::vector<NodeId> users;
    for (const auto& [id, n] : doc.nodes) {
        const model::StyleRefs& refs = *n.styles;
        bool uses = std::holds_alternative<model::Text>(n.kind);
        for (const auto* ref : {&refs.fill, &refs.stroke, &refs.effect, &refs.grid, &refs.text})
            uses = uses || (*ref && bound.contains(**ref));
        if (uses) users.push_back(id);
    }
    std::sort(users.begin(), users.end());
    const model::Document none;
    document_resource_copy(doc, none, users);
}

}  // namespace brendosta::engine
