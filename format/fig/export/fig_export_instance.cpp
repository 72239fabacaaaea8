/*
 * Ties an instance to its main component by writing the main's id, the instance's overrides, its
 * derived differences, a uniform scale and its property values. write_fig_instance takes the field
 * list written so far for the instance, walks the layers below it and writes them again as
 * comparison lists. These are diffed against cached lists of the source layers and kept as
 * candidates. The scale depends on all candidates together, so a second pass sorts the differences
 * into overrides and derived data.
 */
#include <cmath>
#include <set>
#include <string>

#include <fmt/format.h>

#include "format/fig/export/fig_exporter.h"
#include "format/fig/fig_override_fields.h"
#include "json/json_type.h"

namespace brendosta::format::fig {

namespace {

using model::Node;

constexpr std::string_view kNoCounterpart =
    "instance layers that don't come from their main component were left out";

// Drops what sets an instance apart from its main anyway, such as its place in the tree. The two
// geometry fields go too, as write_fig_layer adds them after write_fig_instance has run and the
// instance's own list doesn't hold them yet.
bool keeps_symbol_field(std::string_view name) {
    return name != "guid" && name != "type" && name != "phase" && name != "transform" &&
           name != "parentIndex" && name != "fillGeometry" && name != "strokeGeometry";
}

// The comparison list of a layer: written once per export, as every instance of a component compares
// its layers with the same counterparts.
const KiwiObject& comparison_list(FigExporter& ex, const Node& layer) {
    // Callers keep references and pointers to the returned list while more lists are added, so the
    // cache must be a container whose elements stay in place on insertion.
    if (auto it = ex.comparison_cache.find(layer.id); it != ex.comparison_cache.end()) return it->second;
    KiwiObject fields;
    fields.reserve(48);
    const Node* parent = layer.parent ? ex.node(*layer.parent) : nullptr;
    // Writing as an override leaves out instance data, which also keeps a nested instance from
    // starting write_fig_instance again from inside a comparison.
    write_fig_layer(ex, layer, parent, fields, true);
    return ex.comparison_cache.emplace(layer.id, std::move(fields)).first->second;
}

// Tells whether the differences d are what scaling b by s would give. A stroke weight or size
// missing from d counts as unscaled: with s = 2, a base weight of 3 needs about 6 in d. A base
// weight that is absent, zero or not finite is passed over.
bool is_uniform_scale_of(double s, const KiwiObject& d, const KiwiObject& b) {
    if (const KiwiValue* bw = fig_entry(b, "strokeWeight")) {
        const auto* f = std::get_if<float>(&bw->v);
        if (f != nullptr && std::isfinite(*f) && *f != 0) {
            const KiwiValue* dw = fig_entry(d, "strokeWeight");
            if (dw == nullptr || !fig_values_close(*dw, *bw, s, 0)) return false;
        }
    }
    const KiwiValue* ds = fig_entry(d, "size");
    const KiwiValue* bs = fig_entry(b, "size");
    if (ds == nullptr || bs == nullptr || !fig_values_close(*ds, *bs, s, 1)) return false;
    // The main's filtered list has no transform, so the instance's own position can't rule out a
    // scale.
    const KiwiValue* dt = fig_entry(d, "transform");
    const KiwiValue* bt = fig_entry(b, "transform");
    if (dt != nullptr && bt != nullptr) return fig_values_close(*dt, *bt, s, 1);
    return true;
}

// Picks out values that follow from the counterpart or the scale, even under an override. Size,
// position and geometry count whatever b holds. Paints count if paints_for_comparison makes them
// equal to the counterpart's. Other fields count if they are the counterpart's value times the
// scale, so without a scale they don't.
bool is_derived_field(std::optional<double> scale, const Entry& field, const KiwiObject& b) {
    const KiwiName name = field.name;
    if (name == "size" || name == "transform" || name == "vectorData" || name == "fillGeometry" ||
        name == "strokeGeometry")
        return true;
    if (name == "fillPaints" || name == "strokePaints") {
        if (b.empty()) return false;
        const KiwiArray mine = paints_for_comparison(field.value);
        for (const auto& e : b)
            if (e.name == name && paints_for_comparison(e.value) == mine) return true;
    }
    if (!scale) return false;
    const KiwiValue* other = fig_entry(b, name);
    return other != nullptr && fig_values_close(field.value, *other, *scale, 0);
}

// The layer's counterpart chain as the format addresses it: the instances it sits in inside the
// instance, then the layer, each by the first layer along its source links that has a GUID.
std::optional<KiwiArray> guid_path(const FigExporter& ex, const Node& layer, model::NodeId top) {
    // Starts at the layer's source and not at the layer itself, as the path names the layers of
    // the components. The 32 steps end the search if source links form a loop.
    auto resolved = [&](const Node& n) -> std::optional<std::uint32_t> {
        std::optional<model::NodeId> cur = n.source;
        for (int step = 0; step < 32 && cur; ++step) {
            if (auto g = ex.guid_of(*cur)) return g;
            const Node* next = ex.node(*cur);
            if (next == nullptr) return std::nullopt;
            cur = next->source;
        }
        return std::nullopt;
    };
    // Collected from the layer upwards and read backwards below, so the outermost instance comes
    // first. For top > nested instance > frame > text the path has two entries, the nested
    // instance's and the text's; the frame adds none.
    std::vector<const Node*> chain{&layer};
    std::optional<model::NodeId> up = layer.parent;
    for (int step = 0; up && *up != top; ++step) {
        const Node* n = ex.node(*up);
        if (n == nullptr || step > 256) return std::nullopt;
        if (std::holds_alternative<model::Instance>(n->kind)) chain.push_back(n);
        up = n->parent;
    }
    if (!up) return std::nullopt;
    KiwiArray guids;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto g = resolved(**it);
        if (!g) return std::nullopt;
        guids.push_back(fig_guid(1, *g));
    }
    return guids;
}

// What the first pass learns about one layer and the second pass sorts. counterpart points into
// the comparison cache and groups into the document's layer, so both must stay in place while
// candidates are in use.
struct Candidate {
    KiwiObject diff;
    KiwiValue guid_path;
    std::optional<KiwiValue> swapped;
    std::optional<KiwiValue> assignments;  // a nested instance's property values, when they differ
    const KiwiObject* counterpart = nullptr;
    // The layer's override groups: fields of these are overrides, every other difference is derived.
    const std::set<std::string>* groups = nullptr;
    KiwiObject own;  // the layer's list, for the fields of its groups that equal the counterpart's
};

// A field that belongs to no override group never counts as an override.
bool overrides_field(const Candidate& c, std::string_view name) {
    const auto group = fig_override_group(name);
    return group && c.groups->contains(std::string(*group));
}

// The instance's property values as the format assigns them: booleans, texts and swaps to components
// that are written.
KiwiArray prop_assignments(FigExporter& ex, const Node& instance, const model::Instance& inst,
                           const Node& main) {
    KiwiArray assignments;
    const auto* component = std::get_if<model::Component>(&main.kind);
    if (component == nullptr) return assignments;
    const auto& defs = component->props;
    // The values the instance sets, and the defaults of properties it binds to variables.
    std::map<std::string, json::Json> values;
    for (const auto& [key, value] : inst.props)
        values.emplace(key, value.get());
    // A bound property without a set value still needs an entry to carry its variable, so its
    // default is put in.
    for (const auto& [field, variable] : *instance.bound) {
        if (!field.starts_with("componentProperties/")) continue;
        const std::string key = field.substr(20);
        auto def = defs.find(key);
        if (values.contains(key) || def == defs.end()) continue;
        if (const auto* b = std::get_if<model::PropBoolean>(&def->second))
            values.emplace(key, json::Json(b->default_));
        if (const auto* t = std::get_if<model::PropText>(&def->second))
            values.emplace(key, json::Json(t->default_));
    }
    // The map orders the values by key, so equal values give equal lists and write_fig_instance
    // can compare them whole.
    for (const auto& [key, j] : values) {
        std::string_view type;
        KiwiValue v;
        auto def = defs.find(key);
        if (j.is_boolean()) {
            type = "BOOL";
            v = fig_object({{"boolValue", fig_bool(j.get<bool>())}});
        } else if ((j.is_string() || j.is_number_integer()) && def != defs.end() &&
                   std::holds_alternative<model::PropInstanceSwap>(def->second)) {
            // The document keeps the swapped-in component as a number; older values are id texts.
            std::optional<model::NodeId> id;
            // Unsigned numbers are read first, since the integer test holds for them too and a
            // very large one could turn negative as a signed value. A negative number leaves id
            // empty, and the entry is dropped.
            if (j.is_number_unsigned()) {
                id = j.get<std::uint64_t>();
            } else if (j.is_number_integer()) {
                if (j.get<std::int64_t>() >= 0) id = static_cast<model::NodeId>(j.get<std::int64_t>());
            } else if (auto parsed = model::parse_node_id(j.get<std::string>())) {
                id = *parsed;
            }
            const Node* target = id ? ex.node(*id) : nullptr;
            auto g = id ? ex.guid_of(*id) : std::nullopt;
            if (target == nullptr || !std::holds_alternative<model::Component>(target->kind) || !g) continue;
            type = "INSTANCE_SWAP";
            v = fig_object({{"guidValue", fig_guid(1, *g)}});
        } else if (j.is_string() &&
                   (def == defs.end() || std::holds_alternative<model::PropText>(def->second))) {
            type = "TEXT";
            v = fig_object(
                {{"textValue", fig_object({{"characters", fig_str_value(j.get<std::string>())}})}});
        } else {
            continue;
        }
        // The pair of name and type is also what write_prop_defs and write_prop_refs look up, so
        // all three name a property by one id.
        auto it = ex.prop_defs.find({key, std::string(type)});
        if (it == ex.prop_defs.end()) continue;
        KiwiObject a = fig_fields({{"defID", fig_guid(2, it->second)}, {"value", std::move(v)}});
        if (type != "INSTANCE_SWAP")
            if (auto b = instance.bound->find(fmt::format("componentProperties/{}", key));
                b != instance.bound->end())
                if (auto alias = fig_variable_alias(ex, b->second))
                    add_fig_field(a, "varValue", std::move(*alias));
        assignments.push_back(fig_object(std::move(a)));
    }
    return assignments;
}

}  // namespace

// fields must already hold the instance's own fields, as its overrides are read from them before
// the symbol fields are appended. Nothing is added when the main is missing or has no GUID.
void write_fig_instance(FigExporter& ex, const Node& instance, KiwiObject& fields) {
    const auto& inst = std::get<model::Instance>(instance.kind);
    const Node* main = ex.node(inst.component);
    const auto main_guid = ex.guid_of(inst.component);
    if (main == nullptr || !main_guid) return;
    auto cached = ex.symbol_cache.find(main->id);
    if (cached == ex.symbol_cache.end()) {
        KiwiObject kept;
        for (const auto& e : comparison_list(ex, *main))
            if (keeps_symbol_field(e.name)) kept.push_back(e);
        cached = ex.symbol_cache.emplace(main->id, std::move(kept)).first;
    }
    const KiwiObject& m = cached->second;
    // An instance that bears the name of its main's component set doesn't count as renamed:
    // "Button", placed from the variant "Size=Large" of the set "Button", gets keep_name = false.
    bool keep_name = true;
    if (main->parent)
        if (const Node* set = ex.node(*main->parent);
            set != nullptr && std::holds_alternative<model::ComponentSet>(set->kind) &&
            set->name == instance.name)
            keep_name = false;
    KiwiObject own = override_source_fields(fields, keep_name);

    std::vector<Candidate> candidates;
    std::vector<std::pair<model::NodeId, model::NodeId>> stack;
    // Pushed in reverse so that layers are popped in document order, parents before their
    // children.
    for (auto it = instance.children.rbegin(); it != instance.children.rend(); ++it)
        stack.emplace_back(*it, instance.id);
    std::uint64_t found = 0;
    while (!stack.empty()) {
        const auto [id, parent_id] = stack.back();
        stack.pop_back();
        const Node* layer = ex.node(id);
        if (layer == nullptr) continue;
        if (++found > kMaxFigExportLayers) break;
        // Children are queued before the layer's own checks, so a layer without a counterpart
        // doesn't hide the ones below it.
        for (auto it = layer->children.rbegin(); it != layer->children.rend(); ++it)
            stack.emplace_back(*it, id);
        auto path = guid_path(ex, *layer, instance.id);
        const Node* source = layer->source ? ex.node(*layer->source) : nullptr;
        if (!path || source == nullptr) {
            add_export_note(ex, kNoCounterpart);
            continue;
        }
        // Values are compared with the direct source, while the path names the nearest source that
        // has a GUID. With nested components these can be two layers.
        const KiwiObject& b = comparison_list(ex, *source);
        KiwiObject a;
        a.reserve(48);
        write_fig_layer(ex, *layer, ex.node(parent_id), a, true);
        Candidate c;
        c.groups = &*layer->overrides;
        for (const auto& e : a)
            if (overrides_field(c, e.name)) c.own.push_back(e);
        c.diff = merge_fig_entries(std::move(a), b);
        c.guid_path = fig_object({{"guids", KiwiValue{std::move(*path)}}});
        c.counterpart = &b;
        if (const auto* li = std::get_if<model::Instance>(&layer->kind)) {
            const auto* si = std::get_if<model::Instance>(&source->kind);
            if (si == nullptr || si->component != li->component)
                if (auto g = ex.guid_of(li->component)) c.swapped = fig_guid(1, *g);
            if (const Node* nested_main = ex.node(li->component)) {
                KiwiArray mine = prop_assignments(ex, *layer, *li, *nested_main);
                KiwiArray theirs;
                // After a swap the source's values belong to another component, so theirs stays
                // empty and the layer's values are written if it has any.
                if (si != nullptr && si->component == li->component)
                    theirs = prop_assignments(ex, *source, *si, *nested_main);
                if (mine != theirs || layer->overrides->contains("props"))
                    c.assignments = KiwiValue{std::move(mine)};
            }
        }
        candidates.push_back(std::move(c));
    }

    KiwiObject own_diff = merge_fig_entries(KiwiObject(own), m);
    std::optional<double> scale;
    // A main of 100 by 40 with an instance of 200 by 80 gives 2 on both sides and passes. At 200
    // by 60 the height gives 1.5 and no scale is set. A main without width gives an infinite or
    // NaN ratio, which fails the test below.
    const double s = instance.width / main->width;
    if (s > 0 && std::isfinite(s) && std::abs(s - 1) > 1e-6 &&
        std::abs(instance.height / main->height - s) <= std::max(s, 1.0) * 1e-6 &&
        is_uniform_scale_of(s, own_diff, m)) {
        // One factor is written for the whole instance, so a single layer that doesn't follow it
        // rules it out.
        bool all = true;
        for (const auto& c : candidates)
            if (!is_uniform_scale_of(s, c.diff, *c.counterpart)) all = false;
        if (all) scale = s;
    }

    KiwiArray overrides;
    KiwiArray derived;
    KiwiValue main_path = fig_object({{"guids", KiwiValue{KiwiArray{fig_guid(1, *main_guid)}}}});
    KiwiObject top = fig_fields({{"guidPath", std::move(main_path)}});
    // The instance's own fields are its node change's; as an override they say which of them it
    // overrides of its main.
    auto own_overridden = [&](std::string_view name) {
        const auto group = fig_override_group(name);
        return group && instance.overrides->contains(std::string(*group));
    };
    for (auto& e : own_diff)
        if (own_overridden(e.name)) top.push_back(std::move(e));
    for (const auto& e : own)
        if (own_overridden(e.name) && fig_entry(top, e.name) == nullptr) top.push_back(e);
    // The first entry is the guidPath, so a list of one has nothing to say.
    if (top.size() > 1) overrides.push_back(fig_object(std::move(top)));
    // A layer's differences are overrides only where the layer overrides their group; the rest (values
    // its properties, its layout or a uniform scale give it) are derived data, which a reader shows
    // without taking them for the user's own changes. An overridden group is written even where its
    // values equal the main's, so that the mark comes back.
    for (auto& c : candidates) {
        // The path is copied here before the next line moves it away.
        KiwiObject d = fig_fields({{"guidPath", c.guid_path}});
        KiwiObject o = fig_fields({{"guidPath", std::move(c.guid_path)}});
        for (auto& e : c.diff) {
            const bool overridden = overrides_field(c, e.name);
            // A field that is both derived and overridden goes to both lists: with a scale of 2,
            // an overridden stroke weight of 6 over a counterpart's 3 is written twice. The copy
            // into o has to come before the move into d.
            if (is_derived_field(scale, e, *c.counterpart)) {
                if (overridden) o.push_back(e);
                d.push_back(std::move(e));
            } else if (overridden) {
                o.push_back(std::move(e));
            } else {
                d.push_back(std::move(e));
            }
        }
        for (auto& e : c.own)
            if (fig_entry(o, e.name) == nullptr) o.push_back(std::move(e));
        auto place = [&](KiwiName name, KiwiValue value) {
            add_fig_field(overrides_field(c, name) ? o : d, name, std::move(value));
        };
        if (c.assignments) place("componentPropAssignments", std::move(*c.assignments));
        if (c.swapped) place("overriddenSymbolID", std::move(*c.swapped));
        if (d.size() > 1) derived.push_back(fig_object(std::move(d)));
        if (o.size() > 1) overrides.push_back(fig_object(std::move(o)));
    }
    add_fig_field(fields, "symbolData",
                  fig_object({{"symbolID", fig_guid(1, *main_guid)},
                              {"symbolOverrides", KiwiValue{std::move(overrides)}},
                              {"uniformScaleFactor", fig_float(scale.value_or(1))}}));
    if (!derived.empty()) add_fig_field(fields, "derivedSymbolData", KiwiValue{std::move(derived)});

    KiwiArray assignments = prop_assignments(ex, instance, inst, *main);
    if (!assignments.empty())
        add_fig_field(fields, "componentPropAssignments", KiwiValue{std::move(assignments)});
    for (model::NodeId child : instance.children)
        if (const Node* c = ex.node(child); c != nullptr && !c->source) add_export_note(ex, kNoCounterpart);
}

}  // namespace brendosta::format::fig
