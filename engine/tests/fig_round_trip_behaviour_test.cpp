// Components after a `.fig` round trip behave as they did: no layer comes back marked as overriding what it
// did not override, and setting an instance's properties or resizing a layer of a main component gives
// the same layers as the same edit on the original.

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "engine/document_open.h"
#include "engine/fig_pattern_tiles.h"
#include "engine/session.h"
#include "engine/templates/kit.h"
#include "engine/templates/templates.h"
#include "engine/templates/tests/template_fixture.h"
#include "engine/tests/fig_round_trip_compare.h"
#include "format/fig/export/fig_export.h"
#include "json/value.h"
#include "model/json/node_codec.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using json::Json;
using model::Document;
using model::Node;
using testing::IdMap;

// Layers of both documents paired by their place in the tree, styles and variables by name.
IdMap pairing(const Document& before, const Document& after) {
    // The result leads from ids in the second document to ids in the first. Differences in the
    // tree's shape go to structure, which is not read here; subtree_difference finds them itself.
    IdMap ids;
    testing::map_styles_and_variables(before, after, ids);
    std::vector<std::string> structure;
    // Pages are paired by position, so pages beyond the shorter list stay unpaired.
    for (std::size_t p = 0; p < before.pages.size() && p < after.pages.size(); ++p)
        testing::pair_layers(before, after, before.pages[p], after.pages[p], ids, structure);
    return ids;
}

// Layers below an instance are copies of its main's layers, so callers use this to keep to the
// outermost instances and to real components.
bool inside_instance(const Document& doc, NodeId id) {
    for (NodeId a : model::ancestor_ids(doc, id))
        if (model::is_kind<model::Instance>(model::node_by_id(doc, a)->kind)) return true;
    return false;
}

// The fields whose differences the round trip may not bring: what the layers show and where.
Json shown(const Document& doc, const Node& n, const IdMap* ids) {
    // Works on the saved form of the node, so a field counts as absent when the codec leaves it
    // out.
    Json v = model::json::node_to_value(n);
    Json out = Json::object();
    for (const std::string& key : testing::kCompared)
        if (v.contains(key)) out[key] = v.at(key);
    for (const char* key : {"visible", "width", "height", "transform", "overrides"})
        if (v.contains(key)) out[key] = v.at(key);
    out["bound"] = testing::bound_in_one_spelling(out.value("bound", Json()));
    // Without a map the node belongs to the original and keeps its own ids. With one, the ids are
    // rewritten to those of the original, so that both sides can be compared as they are.
    if (!ids) return out;
    out = testing::mapped(out, *ids);
    // An id without a counterpart is left as it stands.
    auto node_id = [&](Json& j) {
        if (!j.is_number_unsigned()) return;
        if (auto it = ids->nodes.find(j.get<NodeId>()); it != ids->nodes.end())
            j = json::json_uint(it->second);
    };
    if (out.contains("component")) node_id(out["component"]);
    // A property value can be the id of a component, as for an instance swap, so values that are
    // unsigned numbers are looked up as well.
    if (out.contains("props") && out["props"].is_object())
        for (auto it = out["props"].begin(); it != out["props"].end(); ++it)
            node_id(*it);
    (void)doc;
    return out;
}

// The first difference between the layers under two roots (paired by place), or empty.
std::string subtree_difference(const Document& before, const Document& after, NodeId a, NodeId b,
                               const IdMap& ids, const std::vector<std::string>& notes) {
    const Node& na = testing::node(before, a);
    const Node& nb = testing::node(after, b);
    Json va = shown(before, na, nullptr);
    Json vb = shown(after, nb, &ids);
    for (auto it = va.begin(); it != va.end(); ++it) {
        const Json none;
        // A field missing after the trip is compared as null.
        const Json& fb = vb.contains(it.key()) ? vb.at(it.key()) : none;
        // Stripping works on copies, so the message below can still show both values in full.
        Json ca = *it, cb = fb;
        for (const testing::FormatLimit& l : testing::kLimits)
            if (l.field == it.key() && testing::has_note(notes, l.note)) {
                // A limit of the format is allowed for just where the notes report it, and then
                // taken out of both sides. Without its note the same loss counts as a difference.
                l.strip(ca);
                l.strip(cb);
            }
        if (auto d = testing::first_difference(ca, cb, it.key()); !d.empty())
            return fmt::format("{} at {}: {} became {}", na.name, d, it->dump(), fb.dump());
    }
    // Has to come before the loop below, which uses one index for both lists of children.
    if (na.children.size() != nb.children.size()) return fmt::format("children of {}", na.name);
    for (std::size_t i = 0; i < na.children.size(); ++i)
        if (auto d = subtree_difference(before, after, na.children[i], nb.children[i], ids, notes);
            !d.empty())
            return d;
    return "";
}

// One document before and after export and reopening, with what is needed to compare the two and
// to send the same command to each.
struct Trip {
    Document before, after;
    IdMap ids;                         // after -> before
    std::map<NodeId, NodeId> forward;  // before -> after
    std::vector<std::string> notes;
};

// On a failed export or open the Trip comes back with an empty after document; check_behaviour
// stops on that.
Trip round_trip(const Document& original) {
    Trip t;
    t.before = original;
    auto exported = format::fig::export_fig_file(original, std::nullopt, fig_pattern_tiles(original));
    EXPECT_TRUE(exported);
    if (!exported) return t;
    auto opened = open_bytes(exported->bytes, "t.fig");
    EXPECT_TRUE(opened) << opened.error().text();
    if (!opened) return t;
    t.after = opened->document;
    t.notes = exported->notes;
    // Both halves of the trip can report a loss, so the notes of export and opening are joined
    // before they are matched against the format limits.
    t.notes.insert(t.notes.end(), opened->notes.begin(), opened->notes.end());
    t.ids = pairing(t.before, t.after);
    // The map's key, named b here, is the id after the trip, and a is the original's. Other loops
    // over these maps use the same names.
    for (const auto& [b, a] : t.ids.nodes)
        t.forward[a] = b;
    return t;
}

// Runs one edit on a copy of each document and compares the layers under the given roots.
struct Edit {
    std::string what;
    std::string command;
    // The same edit needs two sets of parameters because ids differ between the documents.
    Json params_before, params_after;
    std::vector<NodeId> roots;  // ids in the original
};

// Each edit gets two new sessions, so no edit sees the result of another. Returns the first
// difference as text, or an empty text when both sides agree.
std::string outcome(const Trip& t, const Edit& e) {
    Session sb = session_with_document(t.before);
    Session sa = session_with_document(t.after);
    auto rb = execute_command(sb, e.command, e.params_before);
    auto ra = execute_command(sa, e.command, e.params_after);
    // Both sides have to accept or both refuse. If both refuse there is nothing to compare, and
    // that counts as agreement.
    if (rb.has_value() != ra.has_value())
        return fmt::format("{} {} on the original, {} after the trip", e.what,
                           rb ? "works" : rb.error().text(), ra ? "works" : ra.error().text());
    if (!rb) return "";
    const Document& db = *sb.tabs[sb.active].document;
    const Document& da = *sa.tabs[sa.active].document;
    // Paired again after the edit, because a swap or a change of variant can replace the layers
    // inside an instance, and the pairs made before would not know the new ones.
    const IdMap ids = pairing(db, da);
    std::map<NodeId, NodeId> forward;
    for (const auto& [b, a] : ids.nodes)
        forward[a] = b;
    // The roots are ids in the original, so the edit must leave them in place; a root that cannot
    // be paired any more is reported.
    for (NodeId root : e.roots) {
        auto it = forward.find(root);
        if (it == forward.end()) return fmt::format("{}: layer {} has no counterpart", e.what, root);
        if (auto d = subtree_difference(db, da, root, it->second, ids, t.notes); !d.empty())
            return fmt::format("{}: {}", e.what, d);
    }
    return "";
}

// Another value for each of the instance's properties, as instance.setProperties takes it.
std::vector<std::pair<std::string, Json>> other_values(const Document& doc, const Node& instance) {
    std::vector<std::pair<std::string, Json>> out;
    const auto& inst = std::get<model::Instance>(instance.kind);
    const model::NodeRecord main = model::node_by_id(doc, inst.component);
    // An instance whose main is gone has no properties to set, so it yields no edits.
    if (!main) return out;
    const auto* component = std::get_if<model::Component>(&main->kind);
    if (!component) return out;
    for (const auto& [key, def] : component->props) {
        // Stays null when the instance has no value of its own; the definition's default then
        // counts as the current one.
        const model::PropValue* current = nullptr;
        if (auto it = inst.props.find(key); it != inst.props.end()) current = &it->second;
        if (std::holds_alternative<model::PropText>(def)) {
            out.emplace_back(key, Json("PROBE"));
        } else if (const auto* b = std::get_if<model::PropBoolean>(&def)) {
            // Flips what the instance shows now: with no value of its own and a default of true,
            // the probe is false.
            const bool now =
                current && current->get().is_boolean() ? current->get().get<bool>() : b->default_;
            out.emplace_back(key, Json(!now));
        } else if (const auto* s = std::get_if<model::PropInstanceSwap>(&def)) {
            // Takes the first component that differs from the default, has layers to show, is
            // outside the library page and is not inside an instance. If none fits, the property
            // gets no edit.
            for (const auto& [id, n] : doc.nodes)
                if (model::is_kind<model::Component>(n.kind) && id != s->default_ && id != instance.id &&
                    !model::in_library_components_page(doc, id) && n.children.size() > 0 &&
                    !inside_instance(doc, id)) {
                    // Stored as an unsigned number, which is how check_behaviour later tells an id
                    // that needs translating from a text or a boolean.
                    out.emplace_back(key, json::json_uint(id));
                    break;
                }
        }
    }
    // Variants: another value of each of the set's variant properties.
    if (main->parent)
        if (const model::NodeRecord set = model::node_by_id(doc, *main->parent);
            set && model::is_kind<model::ComponentSet>(set->kind)) {
            // Reads a variant's name into its properties. "Size=Small, State=On" is cut at the
            // comma at 10, reading goes on at 11, and the space before State is trimmed, giving
            // Size: Small and State: On. A part without an equals sign is skipped.
            auto pairs = [](const std::string& name) {
                std::map<std::string, std::string> kv;
                std::size_t at = 0;
                while (at < name.size()) {
                    std::size_t comma = name.find(',', at);
                    // The last part has no comma after it. Taking the end of the name instead sets
                    // at past the end, which stops the loop.
                    if (comma == std::string::npos) comma = name.size();
                    std::string part = name.substr(at, comma - at);
                    const std::size_t eq = part.find('=');
                    auto trim = [](std::string s) {
                        while (!s.empty() && s.front() == ' ')
                            s.erase(s.begin());
                        while (!s.empty() && s.back() == ' ')
                            s.pop_back();
                        return s;
                    };
                    if (eq != std::string::npos) kv[trim(part.substr(0, eq))] = trim(part.substr(eq + 1));
                    at = comma + 1;
                }
                return kv;
            };
            const auto mine = pairs(main->name);
            // For each property the first sibling with another value is enough: for Size=Small
            // beside Size=Large this adds Size with Large. Children that are not variants lack the
            // key and are passed over.
            for (const auto& [key, value] : mine)
                for (NodeId sibling : set->children) {
                    auto theirs = pairs(model::node_by_id(doc, sibling)->name);
                    if (theirs.contains(key) && theirs[key] != value) {
                        out.emplace_back(key, Json(theirs[key]));
                        break;
                    }
                }
        }
    return out;
}

// Takes params by value, so the caller's object is not changed when the ids are added.
Json with_ids(NodeId id, Json params) {
    params["ids"] = Json::array({json::json_uint(id)});
    return params;
}

// Compares the two documents at rest first, for override marks, links to mains and exposed
// instances. Then it makes a list of edits and runs each on both documents through outcome.
void check_behaviour(const Document& original) {
    const Trip t = round_trip(original);
    // A failed trip leaves no pages, and the checks below would pass without comparing anything.
    ASSERT_FALSE(t.after.pages.empty());

    // No override mark comes or goes.
    std::size_t changed = 0;
    std::string example;
    for (const auto& [b, a] : t.ids.nodes) {
        const Node& na = testing::node(t.before, a);
        const Node& nb = testing::node(t.after, b);
        if (*na.overrides == *nb.overrides) continue;
        // Counts each layer but keeps the text of the first, so one broken rule does not fill the
        // log with a line per layer.
        if (changed++ == 0)
            example = fmt::format("{}: {} became {}", na.name,
                                  model::json::node_to_value(na).value("overrides", Json()).dump(),
                                  model::json::node_to_value(nb).value("overrides", Json()).dump());
    }
    EXPECT_EQ(changed, 0u) << "override marks differ on " << changed << " layers, first " << example;

    // Every copied layer stays linked to the layer of its main it copies.
    std::size_t unlinked = 0;
    for (const auto& [b, a] : t.ids.nodes) {
        const Node& na = testing::node(t.before, a);
        const Node& nb = testing::node(t.after, b);
        // Compares whether there is a link, not where it leads. The counter goes up for each
        // mismatch, and the first one is printed.
        if (na.source.has_value() != nb.source.has_value() && unlinked++ == 0)
            ADD_FAILURE() << na.name << " (" << a << ") " << (na.source ? "lost" : "gained") << " its link";
    }
    EXPECT_EQ(unlinked, 0u);

    // Every instance shows the same exposed nested instances.
    Session sb = session_with_document(t.before);
    Session sa = session_with_document(t.after);
    // Gives names and not ids, since ids differ between the documents. The order of the list
    // counts too.
    auto exposed_names = [](Session& s, NodeId id) {
        auto r = execute_command(s, "instance.exposed", with_ids(id, Json::object()));
        std::vector<std::string> names;
        if (r)
            for (const Json& e : r->at("instances"))
                names.push_back(e.value("name", std::string()));
        return names;
    };
    for (const auto& [b, a] : t.ids.nodes) {
        const Node& na = testing::node(t.before, a);
        if (!model::is_kind<model::Instance>(na.kind) || inside_instance(t.before, a)) continue;
        EXPECT_EQ(exposed_names(sa, b), exposed_names(sb, a)) << "exposed nested instances of " << na.name;
    }

    std::vector<Edit> edits;
    // Every property of every instance that is not inside another one.
    std::map<NodeId, std::vector<NodeId>> instances_of;
    // One pass does two jobs: it makes the property edits and gathers the instances of each main,
    // which the loop over mains below depends on.
    for (const auto& [id, n] : t.before.nodes) {
        const auto* inst = std::get_if<model::Instance>(&n.kind);
        if (!inst || inside_instance(t.before, id) || !t.forward.contains(id)) continue;
        instances_of[inst->component].push_back(id);
        for (auto& [key, value] : other_values(t.before, n)) {
            Json after_value = value;
            // An unsigned number here is the target of an instance swap, as variant values are
            // texts. The copy needs its own id for that component; without a counterpart the edit
            // is left out.
            if (value.is_number_unsigned()) {
                auto it = t.forward.find(value.get<NodeId>());
                if (it == t.forward.end()) continue;
                after_value = json::json_uint(it->second);
            }
            edits.push_back({fmt::format("setting {} of {} ({}) to {}", key, n.name, id, value.dump()),
                             "instance.setProperties",
                             with_ids(id, Json{{"properties", Json{{key, value}}}}),
                             with_ids(t.forward.at(id), Json{{"properties", Json{{key, after_value}}}}),
                             {id}});
        }
    }
    // A layer of each main component with instances, 13 px wider.
    for (const auto& [main, uses] : instances_of) {
        const model::NodeRecord m = model::node_by_id(t.before, main);
        if (!m || m->children.empty() || !t.forward.contains(m->children.front())) continue;
        const NodeId layer = m->children.front();
        // Worked out once from the original and sent to both: a layer 16 wide is set to 29 in
        // each.
        const double width = testing::node(t.before, layer).width + 13;
        const NodeId after_layer = t.forward.at(layer);
        edits.push_back({fmt::format("widening {} of {}", testing::node(t.before, layer).name, m->name),
                         "node.set", with_ids(layer, Json{{"width", width}}),
                         with_ids(after_layer, Json{{"width", width}}), uses});
    }
    std::size_t failed = 0;
    // All failing edits are counted, and the first five are printed in full.
    for (const Edit& e : edits)
        if (auto d = outcome(t, e); !d.empty() && failed++ < 5) ADD_FAILURE() << d;
    EXPECT_EQ(failed, 0u) << "of " << edits.size() << " edits";
}

// Records a failure and goes on with id 0 instead of stopping, because ASSERT macros cannot be
// used in a function that returns a value.
NodeId must_id(EngineResult<NodeId> r) {
    EXPECT_TRUE(r) << (r ? "" : r.error().text());
    return r ? *r : 0;
}

void must_run(TemplateSession& t, std::string_view command, Json params) {
    auto r = kit_run(t, command, std::move(params));
    EXPECT_TRUE(r) << command << ": " << (r ? "" : r.error().text());
}

// Variants with a text, a boolean and an instance-swap property, a nested instance they drive, instances
// of the set with every kind of value and an exposed nested instance with its own, and a variable bound
// to an instance's property.
Document every_component_feature() {
    TemplateSession t = testing::fresh_template_session();
    const NodeId page = must_id(kit_current_page(t));
    const KitVariable vars[] = {{"Shown", "boolean", {Json(true)}}, {"Word", "string", {Json("Hello")}}};
    const std::string_view modes[] = {"Base"};
    EXPECT_TRUE(kit_variables(t, "Flags", modes, vars));
    const NodeId dot = must_id(kit_create(
        t, "component", page, Json{{"name", "Dot"}, {"width", kit_number(16)}, {"height", kit_number(16)}},
        Json::object()));
    must_id(kit_rect(t, dot, "Dot shape", {0, 0, 16, 16}, Json{{"fill", "#CC3333"}}));
    // The second component is there to be swapped in for Dot. Its ellipse matters: other_values
    // passes over components without children.
    const NodeId ring = must_id(kit_create(
        t, "component", page,
        Json{{"name", "Ring"}, {"x", kit_number(40)}, {"width", kit_number(16)}, {"height", kit_number(16)}},
        Json::object()));
    must_id(kit_ellipse(t, ring, "Ring shape", {0, 0, 16, 16}, Json{{"fill", "#3333CC"}}));
    std::vector<NodeId> variants;
    // The names decide the variant property: Size=Small and Size=Large become two values of Size
    // once the components are combined.
    for (const char* size : {"Small", "Large"}) {
        const NodeId v = must_id(kit_stack(t, "component", page, fmt::format("Size={}", size), "horizontal",
                                           8, kit_number(8), Json{{"fill", "#EEEEEE"}}));
        const NodeId icon = must_id(kit_instance(t, dot, v, Json::object(), Json::object()));
        const NodeId label = must_id(
            kit_free_text(t, v, "Press", KitTextMetrics{14, 20}, "Regular", "#202020", Json::object()));
        must_run(t, "component.addProperty",
                 Json{{"id", json::json_uint(v)},
                      {"name", "Label"},
                      {"type", "text"},
                      {"default", "Press"},
                      {"layer", json::json_uint(label)}});
        // ShowIcon and Icon drive the same layer, so hiding and swapping are tried on one nested
        // instance.
        must_run(t, "component.addProperty",
                 Json{{"id", json::json_uint(v)},
                      {"name", "ShowIcon"},
                      {"type", "boolean"},
                      {"default", true},
                      {"layer", json::json_uint(icon)}});
        must_run(t, "component.addProperty",
                 Json{{"id", json::json_uint(v)},
                      {"name", "Icon"},
                      {"type", "instanceSwap"},
                      {"default", json::json_uint(dot)},
                      {"layer", json::json_uint(icon)}});
        // Small is variants[0] and Large is variants[1]; the instances below rely on that order.
        variants.push_back(v);
    }
    const NodeId set = must_id(kit_combine_variants(t, "Button", variants, Json::object()));
    // A card holding a button: nested instances, one with values of its own.
    const NodeId card = must_id(
        kit_stack(t, "component", page, "Card", "vertical", 12, kit_number(12), Json{{"fill", "#FFFFFF"}}));
    const NodeId inner =
        must_id(kit_instance(t, variants[0], card, Json{{"Label", "Inner"}}, Json::object()));
    // Without this, instance.exposed would have nothing to report for the card's instance.
    must_run(t, "component.exposeInstance", Json{{"id", json::json_uint(inner)}});
    const NodeId board = must_id(kit_frame(t, page, "Board", {0, 300, 800, 400}, Json{{"fill", "#FAFAFA"}}));
    must_id(kit_instance(t, variants[0], board, Json::object(), Json::object()));
    // Sets each kind of value at once: text, boolean, swap and variant. Its main is the small
    // variant, and Size asks for the large one.
    must_id(kit_instance(
        t, variants[0], board,
        Json{{"Label", "Go"}, {"ShowIcon", false}, {"Icon", json::json_uint(ring)}, {"Size", "Large"}},
        Json::object()));
    must_id(kit_instance(t, card, board, Json::object(), Json::object()));
    const NodeId bound = must_id(kit_instance(t, variants[1], board, Json::object(), Json::object()));
    // Shown and Word are the variables made at the top; their types fit the boolean and the text
    // property they are bound to.
    const KitBinding bind[] = {{"componentProperties/ShowIcon", "Shown"},
                               {"componentProperties/Label", "Word"}};
    EXPECT_TRUE(kit_bind_variable(t, bound, bind));
    (void)set;
    return testing::doc_of(t);
}

TEST(FigRoundTripBehaviourHandMade, EveryComponentFeatureWorksAsBefore) {
    const Document doc = every_component_feature();
    ASSERT_FALSE(doc.pages.empty());
    check_behaviour(doc);
}

class FigRoundTripBehaviour : public ::testing::TestWithParam<std::string_view> {};

TEST_P(FigRoundTripBehaviour, InstancesKeepTheirPropertiesOverridesAndMainEdits) {
    // The parameter is a template's id, so a null row would mean that the id is not in the
    // registry.
    const TemplateInfo* row = find_template(GetParam());
    ASSERT_NE(row, nullptr);
    auto doc = build_template(*row, model::Color{1, 1, 1, 1});
    ASSERT_TRUE(doc) << doc.error().text();
    check_behaviour(*doc);
}

// Reads the ids from the registry, so a new template gets its round-trip test without a change
// here.
std::vector<std::string_view> template_ids() {
    std::vector<std::string_view> out;
    for (const TemplateInfo& row : template_registry())
        out.push_back(row.id);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Templates, FigRoundTripBehaviour, ::testing::ValuesIn(template_ids()),
                         [](const auto& info) {
                             // GoogleTest allows letters, digits and underscores in these names,
                             // so an id like "a-b" becomes "a_b". The names must also be unique,
                             // so two ids may not differ in replaced characters alone.
                             std::string name;
                             // isalnum is undefined for negative values other than EOF, hence the
                             // cast to unsigned char.
                             for (char ch : info.param)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

}  // namespace
}  // namespace brendosta::engine
