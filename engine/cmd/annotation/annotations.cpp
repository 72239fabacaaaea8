/*
 * Adds, edits, removes and lists the notes and pinned properties kept in a layer's
 * `extras->annotations`. The three commands that write resolve their target and parameters against
 * the document as it stands, then fetch the node again through writable_layer and change its list
 * in place. An annotation is addressed by layer id and position, so a removal shifts the positions
 * after it. The rule that an annotation has a note or a property is checked by add before it
 * writes and by edit afterwards. The listing first picks layers, then filters their annotations
 * and builds the rows, and changes nothing.
 */
#include "engine/cmd/annotation/annotations.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/unicode.h"
#include "engine/dev/pinned_properties.h"
#include "engine/params/annotation_params.h"
#include "engine/params/params.h"
#include "engine/reports/answer_entries.h"
#include "engine/session.h"
#include "json/errors.h"
#include "json/print.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::Annotation;

// The layer is kept as an id and not as a node pointer, since the handlers look it up again once
// the document is writable. The tab is borrowed from the session.
struct Target {
    DocumentTab* tab;
    NodeId id;
};

// Of several ids or selected layers just the first counts. A Target comes back only for a node
// that exists and is not a page, so callers can go straight on to their own parameters.
EngineResult<Target> annotation_target_param(std::string_view command, Session& s, const json::Json& params) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const std::vector<NodeId> ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(command, "select a layer or pass `id`");
    const model::Node* n = (*tab)->document->nodes.find(ids.front());
    if (n == nullptr) return invalid_params(command, "no such layer");
    if (model::is_kind<model::Page>(n->kind)) return invalid_params(command, "pages can't be annotated");
    return Target{*tab, ids.front()};
}

// A missing layer counts as having none, so no index can pass the check below for it.
std::size_t annotation_count(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    return n ? n->annotations().size() : 0;
}

// Valid indexes run from 0 to count - 1: on a layer with one annotation, index 1 is refused with
// "no annotation 1 (the layer has 1)".
EngineResult<std::size_t> annotation_index_param(std::string_view command, const Target& target,
                                                 const json::Json& params) {
    auto index = required_count_param(command, params, "index");
    if (!index) return fail(index.error());
    const std::size_t count = annotation_count(*target.tab->document, target.id);
    if (*index >= count)
        return invalid_params(command, fmt::format("no annotation {} (the layer has {})", *index, count));
    // The cast can't lose anything, because the value was just found to be below a std::size_t.
    return static_cast<std::size_t>(*index);
}

// Enough for every table row with room for aliases; later entries are ignored.
constexpr std::size_t kMaxPropertyEntries = 84;

// The inner optional keeps "not given" apart from "given but empty". Absent or null yields an
// empty optional, which edit takes as leave alone, while `[]` yields an empty list, which edit
// takes as unpin everything. Names become the table's own ids in the order first met: "Font size",
// "fontsize", " FONTSIZE ", "fill" gives fontSize, fill.
EngineResult<std::optional<std::vector<std::string>>> annotation_properties_param(std::string_view command,
                                                                                  const json::Json& params) {
    const json::Json* v = param_value(params, "properties");
    if (v == nullptr || v->is_null()) return std::optional<std::vector<std::string>>();
    if (!v->is_array()) return invalid_params(command, "`properties` must be a list of property ids");
    std::vector<std::string> out;
    std::size_t read = 0;
    for (const json::Json& entry : *v) {
        // The count is compared before it is raised, so entries 0 to 83 are read and the 85th ends
        // the loop. An unknown name past that point is therefore not refused.
        if (read++ == kMaxPropertyEntries) break;
        // An entry that isn't a string is looked up as an empty name, so a number such as 3 ends
        // in the same "unknown property" refusal as a misspelt one.
        const PinnableProperty* p =
            find_pinnable_property(entry.is_string() ? entry.get_ref<const std::string&>() : std::string());
        if (p == nullptr)
            return invalid_params(
                command, fmt::format("unknown property {}; one of: {}", json::json_to_compact_text(entry),
                                     pinnable_property_ids_text()));
        // Duplicates are found by the table's id and not by the text given, so two spellings of
        // one property are stored once.
        if (std::find(out.begin(), out.end(), p->id) == out.end()) out.emplace_back(p->id);
    }
    return std::optional<std::vector<std::string>>(std::move(out));
}

// A label of nothing but white space counts as no note. One pinned property is enough without a
// label, and the other way round.
EngineResult<void> check_annotation_content(std::string_view command, const Annotation& a) {
    if (!base::trim_white_space(a.label).empty() || !a.properties.empty()) return {};
    return invalid_params(command, "an annotation needs a note or a pinned property");
}

model::Node* writable_layer(DocumentTab& tab, NodeId id) {
    return model::node_mut(document_make_mut(tab.document), id);
}

// Everything that can be refused from the parameters alone is refused before the document is made
// writable. The parameters are read in a fixed order, which decides the message when several are
// wrong: category, then label, then properties.
CommandResult annotation_add(Session& s, const json::Json& params) {
    constexpr std::string_view command = "annotation.add";
    auto target = annotation_target_param(command, s, params);
    if (!target) return fail(target.error());
    auto category = category_param(command, *target->tab->document, params);
    if (!category) return fail(category.error());
    auto label = annotation_label_param(command, params);
    if (!label) return fail(label.error());
    auto properties = annotation_properties_param(command, params);
    if (!properties) return fail(properties.error());
    Annotation a;
    a.label = label->value_or("");
    a.properties = properties->value_or(std::vector<std::string>{});
    // Unchanged and cleared both leave a new annotation without a category; just an id sets one.
    if (const auto* id = std::get_if<std::string>(&*category)) a.category = *id;
    if (auto ok = check_annotation_content(command, a); !ok) return fail(ok.error());
    model::Node* n = writable_layer(*target->tab, target->id);
    if (n == nullptr) return fail(NoSuchNode{target->id});
    // Tested before the push, so the annotation that brings the layer exactly to the limit still
    // goes in.
    if (n->annotations().size() >= kMaxAnnotationsPerLayer)
        return invalid_params(command,
                              fmt::format("a layer has at most {} annotations", kMaxAnnotationsPerLayer));
    n->extras->annotations.push_back(std::move(a));
    // The new annotation is last, so its index is the size after the push less one, which can't
    // wrap below zero here.
    return json::Json{{"id", target->id}, {"index", n->annotations().size() - 1}};
}

// Parameters that are left out keep their old values, and those given replace them whole; a
// `properties` list is not merged with the pinned ones. The content check has to come after the
// assignments, because it judges the mix of old and new: emptying `properties` is fine while a
// label remains.
CommandResult annotation_edit(Session& s, const json::Json& params) {
    constexpr std::string_view command = "annotation.edit";
    auto target = annotation_target_param(command, s, params);
    if (!target) return fail(target.error());
    auto index = annotation_index_param(command, *target, params);
    if (!index) return fail(index.error());
    auto label = annotation_label_param(command, params);
    if (!label) return fail(label.error());
    auto properties = annotation_properties_param(command, params);
    if (!properties) return fail(properties.error());
    auto category = category_param(command, *target->tab->document, params);
    if (!category) return fail(category.error());
    // Category has three states: unchanged, cleared by null, or an id. Clearing counts as a
    // change, so `category: null` alone is a valid edit.
    const bool category_given = !std::holds_alternative<CategoryUnchanged>(*category);
    if (!*label && !*properties && !category_given)
        return invalid_params(command, "pass `label`, `properties` and/or `category`");
    model::Node* n = writable_layer(*target->tab, target->id);
    if (n == nullptr) return fail(NoSuchNode{target->id});
    // operator[] below does no range check, so the index is tested again on the node that is
    // really written to.
    if (*index >= n->annotations().size()) return invalid_params(command, "no such annotation");
    Annotation& a = n->extras->annotations[*index];
    if (*label) a.label = std::move(**label);
    if (*properties) a.properties = std::move(**properties);
    if (std::holds_alternative<CategoryCleared>(*category)) a.category.reset();
    if (const auto* id = std::get_if<std::string>(&*category)) a.category = *id;
    // The dispatcher puts the document back when the edit leaves an empty annotation.
    if (auto ok = check_annotation_content(command, a); !ok) return fail(ok.error());
    return json::Json{{"id", target->id}, {"index", *index}};
}

// With an index one annotation goes, without one the whole list is cleared. Later annotations move
// down, so indexes a caller kept from an earlier listing may no longer fit: after removing 1 from
// a, b, c, index 1 is c.
CommandResult annotation_remove(Session& s, const json::Json& params) {
    constexpr std::string_view command = "annotation.remove";
    auto target = annotation_target_param(command, s, params);
    if (!target) return fail(target.error());
    std::optional<std::size_t> index;
    // A null index is the same as none and so clears the layer; it is not an error.
    if (const json::Json* v = param_value(params, "index"); v && !v->is_null()) {
        auto i = annotation_index_param(command, *target, params);
        if (!i) return fail(i.error());
        index = *i;
    }
    model::Node* n = writable_layer(*target->tab, target->id);
    if (n == nullptr) return fail(NoSuchNode{target->id});
    // Reached with an empty list just when no index was given, since annotation_index_param has
    // already refused any index on such a layer.
    if (n->annotations().empty()) return invalid_params(command, "the layer has no annotations");
    if (index && *index >= n->annotations().size()) return invalid_params(command, "no such annotation");
    if (index)
        n->extras->annotations.erase(n->extras->annotations.begin() + static_cast<std::ptrdiff_t>(*index));
    else
        n->extras->annotations.clear();
    return json::Json{{"id", target->id}, {"remaining", n->annotations().size()}};
}

// The category objects of one listing, each built once and copied into the rows that name it.
class CategoryRows {
  public:
    // The reference lasts until the next call that adds a row, because growing the vector may move
    // the earlier ones. annotation_json copies it at once.
    const json::Json& of(const model::AnnotationCategory& c) {
        for (const auto& [category, row] : built_)
            if (category == &c) return row;
        return built_.emplace_back(&c, annotation_category_json(c)).second;
    }

  private:
    // Keyed by the category's address, not its id, so the document must not change while a listing
    // is being built.
    std::vector<std::pair<const model::AnnotationCategory*, json::Json>> built_;
};

// The row of one annotation. Every object is built in key order into a block of its exact size.
json::Json annotation_json(const model::Document& doc, const model::Node& n, std::size_t index,
                           const Annotation& a, CategoryRows& categories) {
    json::Json properties = json::Json::array();
    auto& entries = properties.get_ref<json::Json::array_t&>();
    entries.reserve(a.properties.size());
    for (const std::string& id : a.properties) {
        const PinnableProperty* property = find_pinnable_property(id);
        // A stored id the property table doesn't know is passed over, so a row can show fewer
        // properties than the annotation holds.
        if (property == nullptr) continue;
        std::optional<PinnedValue> value = pinned_property_value(doc, n, *property);
        // Room for exactly the five keys put below: color, label, property, token, value. put does
        // no bounds check, so a new key needs a larger array and its place in alphabetical order.
        KeyedValue members[5];
        std::size_t count = 0;
        auto put = [&members, &count](std::string_view key, json::Json v) {
            members[count++] = {key, std::move(v)};
        };
        if (value && value->color) put("color", std::move(*value->color));
        put("label", std::string(property->label));
        put("property", std::string(property->id));
        if (value && value->token) put("token", std::move(*value->token));
        // The moves above take the contents of color and token but leave `value` itself engaged,
        // so this test still tells whether the layer has the property. If not, the key stays, with
        // null.
        put("value", value ? json::Json(std::move(value->value)) : json::Json());
        entries.push_back(object_in_key_order(std::span(members, count)));
    }
    KeyedValue members[6];
    std::size_t count = 0;
    auto put = [&members, &count](std::string_view key, json::Json v) {
        members[count++] = {key, std::move(v)};
    };
    // An annotation naming a category that no longer exists gets no `category` key at all, the
    // same as one that never had any.
    if (const model::AnnotationCategory* c = annotation_category_of(doc, a))
        put("category", categories.of(*c));
    put("id", json::json_uint(n.id));
    put("index", json::json_uint(index));
    put("label", a.label);
    put("name", n.name);
    put("properties", std::move(properties));
    return object_in_key_order(std::span(members, count));
}

// The layers come from `ids` or `id` if either is given, else from `page`: "all", a page id, or
// the current page. The category filter is then applied to single annotations, so a layer can be
// listed in part.
CommandResult annotation_list(Session& s, const json::Json& params) {
    constexpr std::string_view command = "annotation.list";
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    // Absent: every annotation; a null id: those without a category that exists; else that category.
    std::optional<std::optional<std::string>> only;
    if (auto text = text_param(params, "category")) {
        if (base::ascii_iequal(*text, "none")) {
            only.emplace();
        } else {
            const model::AnnotationCategory* c =
                find_annotation_category(effective_annotation_categories(doc), *text);
            if (c == nullptr)
                return invalid_params(command, fmt::format("no category {}", json::quote_for_display(*text)));
            // Annotations store ids, so a filter given by name is turned into the id here, before
            // any comparison.
            only.emplace(c->id);
        }
    }
    std::vector<const model::Node*> layers;
    const json::Json* ids = param_value(params, "ids");
    const json::Json* id = param_value(params, "id");
    // Explicit layers win over `page`, which is then not read. Ids that name no layer are dropped
    // without an error.
    if ((ids && !ids->is_null()) || (id && !id->is_null())) {
        for (NodeId l : ids_or_selection(s, params))
            if (const model::Node* n = doc.nodes.find(l)) layers.push_back(n);
    } else if (auto page = text_param(params, "page"); page && base::ascii_iequal(*page, "all")) {
        for (NodeId p : doc.pages) {
            for (const model::Node* n : collect_annotated_nodes(doc, p))
                layers.push_back(n);
            // Tested after a whole page has been added, so the list can overshoot the bound; the
            // resize below cuts it back.
            if (layers.size() >= kMaxAnnotatedLayers) break;
        }
        if (layers.size() > kMaxAnnotatedLayers) layers.resize(kMaxAnnotatedLayers);
    } else {
        const NodeId p = node_id_param(params, "page").value_or((*tab)->page);
        if (std::find(doc.pages.begin(), doc.pages.end(), p) == doc.pages.end())
            return invalid_params(command, fmt::format("{} is not a page", p));
        layers = collect_annotated_nodes(doc, p);
    }
    json::Json out = json::Json::array();
    // One slot per layer is just a start, as a layer with several annotations adds several rows.
    out.get_ref<json::Json::array_t&>().reserve(layers.size());
    CategoryRows categories;
    for (const model::Node* n : layers) {
        for (std::size_t i = 0; i < n->annotations().size(); ++i) {
            const Annotation& a = n->annotations()[i];
            if (only) {
                const model::AnnotationCategory* c = annotation_category_of(doc, a);
                // With an id wanted, annotations without an existing category or with another one
                // are skipped. With "none" wanted, those whose category exists are skipped, so a
                // dangling id is listed. The index `i` stays the stored position either way and
                // fits edit and remove.
                if (*only ? (c == nullptr || c->id != **only) : c != nullptr) continue;
            }
            out.push_back(annotation_json(doc, *n, i, a, categories));
        }
    }
    return json::Json{{"annotations", std::move(out)}};
}

}  // namespace

// The flag that ends a record is its `mutates` value: true for the three commands that write,
// false for the listing.
std::vector<CommandRecord> annotation_layer_commands() {
    return {
        {"annotation.add", "Add annotation",
         "{id? (default the first selected layer), label? (the note), properties?: "
         "[width|height|top|left|rotation|opacity|cornerRadius|direction|gap|padding|alignment|fontFamily|"
         "fontStyle|fontSize|lineHeight|letterSpacing|textAlign|fill|stroke|strokeWeight|effects], category? "
         "(id "
         "or name), text? (same as label), ids? (in place of id)} → {id, index}  (a note, pinned properties "
         "or both)",
         annotation_add, true},
        {"annotation.edit", "Edit annotation",
         "{id?, index, label?, properties?: [..] (replaces the pinned properties), category? (id or name; "
         "null: "
         "none), text? (same as label), ids? (in place of id)}",
         annotation_edit, true},
        {"annotation.remove", "Remove annotation",
         "{id?, index? (omit: every annotation on the layer), ids? (in place of id)}", annotation_remove,
         true},
        {"annotation.list", "List annotations",
         "{ids? | id? (those layers), page? (page id, or \"all\"; default the current page), category? (id "
         "or "
         "name, or \"none\": only those)} → {annotations: [{id, name, index, label, category?: {id, name, "
         "color}, properties: [{property, label, value (null when the layer has none), token?, color?}]}]}",
         annotation_list, false},
    };
}

}  // namespace brendosta::engine
