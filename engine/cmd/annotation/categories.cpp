/*
 * Lists a document's annotation categories with their use counts, and adds, edits and deletes
 * them. A document may hold no list of its own, in which case the effective list supplies the
 * built-in ones. The three commands that write therefore copy the effective list, change the copy
 * and store it whole, so the first change also writes the built-in categories into the document.
 * Annotations refer to a category by id; a rename leaves them alone, while a deletion must also
 * clear them.
 */
#include "engine/cmd/annotation/categories.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "engine/dev/pinned_properties.h"
#include "engine/params/annotation_params.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "json/errors.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::AnnotationCategory;

using Categories = std::vector<AnnotationCategory>;

// The category `id` names: its position in the list.
EngineResult<std::size_t> category_id_param(std::string_view command, const Categories& list,
                                            const json::Json& params) {
    // The text may be an id or a name, despite the parameter being called `id`.
    auto text = required_text_param(command, params, "id");
    if (!text) return fail(text.error());
    const AnnotationCategory* c = find_annotation_category(list, *text);
    if (c == nullptr)
        return invalid_params(command, fmt::format("no category {}", json::quote_for_display(*text)));
    // find_annotation_category points into `list`, so the difference is an index. An index lets
    // the caller reach the entry in its own non-const copy.
    return static_cast<std::size_t>(c - list.data());
}

void store_categories(DocumentTab& tab, Categories list) {
    document_make_mut(tab.document).annotation_categories = std::move(list);
}

CommandResult annotation_categories(Session& s, const json::Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    std::map<std::string, std::size_t, std::less<>> counts;
    // Walks all nodes of the document, not just the current page. Ids that match no category are
    // counted too, but nothing below asks for them.
    for (const auto& [id, n] : doc.nodes)
        for (const model::Annotation& a : n.annotations())
            if (a.category) ++counts[*a.category];
    json::Json out = json::Json::array();
    for (const AnnotationCategory& c : effective_annotation_categories(doc)) {
        json::Json entry = annotation_category_json(c);
        auto it = counts.find(c.id);
        // An unused category has no entry in the map and is reported with 0, not left out.
        entry["count"] = json::json_uint(it == counts.end() ? 0 : it->second);
        out.push_back(std::move(entry));
    }
    return json::Json{{"categories", std::move(out)}};
}

// Colours are compared as six hex digits, so alpha plays no part. Once the whole palette is in
// use, the list's length picks one: with 8 categories and 8 colours, 8 mod 8 = 0 gives the first
// again.
model::Color unused_palette_colour(const Categories& list) {
    const auto& palette = category_palette();
    for (const model::Color& colour : palette) {
        const std::string hex = model::color_to_hex6(colour);
        if (std::none_of(list.begin(), list.end(),
                         [&](const AnnotationCategory& c) { return model::color_to_hex6(c.color) == hex; }))
            return colour;
    }
    return palette[list.size() % palette.size()];
}

// Takes the lowest free number: with custom-1 and custom-3 present it gives custom-2. The id of a
// deleted category can thus come back, which is why annotation_remove_category clears it from the
// annotations; otherwise they would join the new category.
std::string new_category_id(const Categories& list) {
    for (std::size_t n = 1;; ++n) {
        std::string id = fmt::format("custom-{}", n);
        if (std::none_of(list.begin(), list.end(), [&](const AnnotationCategory& c) { return c.id == id; }))
            return id;
    }
}

CommandResult annotation_add_category(Session& s, const json::Json& params) {
    constexpr std::string_view command = "annotation.addCategory";
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    Categories list = effective_annotation_categories(*(*tab)->document);
    if (list.size() >= kMaxAnnotationCategories)
        return invalid_params(command,
                              fmt::format("a file has at most {} categories", kMaxAnnotationCategories));
    auto name = category_name_param(command, list, std::nullopt, params);
    if (!name) return fail(name.error());
    // A missing name is not an error to category_name_param, since an edit may leave it out;
    // adding has to insist on it.
    if (!*name) return invalid_params(command, "`name` required");
    auto colour = category_color_param(command, params);
    if (!colour) return fail(colour.error());
    // Id and default colour are both worked out from the list before the new entry joins it.
    AnnotationCategory c{new_category_id(list), std::move(**name),
                         colour->value_or(unused_palette_colour(list))};
    // Copied first, because the next line moves the category away.
    std::string id = c.id;
    list.push_back(std::move(c));
    store_categories(**tab, std::move(list));
    return json::Json{{"id", std::move(id)}};
}

// Name and colour change on their own or together, but the id stays, so annotations in the
// category need no update.
CommandResult annotation_edit_category(Session& s, const json::Json& params) {
    constexpr std::string_view command = "annotation.editCategory";
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    Categories list = effective_annotation_categories(*(*tab)->document);
    auto at = category_id_param(command, list, params);
    if (!at) return fail(at.error());
    // The position goes along so that the name check knows which entry is being renamed.
    auto name = category_name_param(command, list, *at, params);
    if (!name) return fail(name.error());
    auto colour = category_color_param(command, params);
    if (!colour) return fail(colour.error());
    if (!*name && !*colour) return invalid_params(command, "pass `name` and/or `color`");
    AnnotationCategory& c = list[*at];
    if (*name) c.name = std::move(**name);
    if (*colour) c.color = **colour;
    // `c` refers into `list`, which is moved away on the next line, so the id is copied before
    // that.
    std::string id = c.id;
    store_categories(**tab, std::move(list));
    return json::Json{{"id", std::move(id)}};
}

CommandResult annotation_remove_category(Session& s, const json::Json& params) {
    constexpr std::string_view command = "annotation.removeCategory";
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    Categories list = effective_annotation_categories(*(*tab)->document);
    auto at = category_id_param(command, list, params);
    if (!at) return fail(at.error());
    // A copy, not a reference, since the entry it comes from is erased on the next line and the id
    // is still needed for the annotations.
    const std::string id = list[*at].id;
    std::erase_if(list, [&](const AnnotationCategory& c) { return c.id == id; });
    store_categories(**tab, std::move(list));
    model::Document& doc = document_make_mut((*tab)->document);
    // The layers are gathered first and changed afterwards, so that node_mut isn't called while
    // the nodes are being iterated. Layers that don't use the category are never made writable.
    std::vector<NodeId> layers;
    for (const auto& [layer, n] : doc.nodes)
        if (std::any_of(n.annotations().begin(), n.annotations().end(),
                        [&](const model::Annotation& a) { return a.category == id; }))
            layers.push_back(layer);
    // Counts annotations, not layers: two in the category on one layer add 2.
    std::size_t cleared = 0;
    for (NodeId layer : layers) {
        // Not tested for null, as each id was just read from this same document.
        model::Node* w = model::node_mut(doc, layer);
        for (model::Annotation& a : w->extras->annotations) {
            if (a.category != id) continue;
            a.category.reset();
            ++cleared;
        }
    }
    return json::Json{{"id", id}, {"uncategorized", cleared}};
}

}  // namespace

std::vector<CommandRecord> annotation_category_commands() {
    return {
        {"annotation.categories", "Annotation categories",
         "{} → {categories: [{id, name, color, count (annotations in it, every page)}]}",
         annotation_categories, false},
        {"annotation.addCategory", "Add annotation category",
         "{name, color? (default the first unused colour)} → {id}", annotation_add_category, true},
        {"annotation.editCategory", "Edit annotation category",
         "{id (id or name), name?, color?}  (rename and/or recolour)", annotation_edit_category, true},
        {"annotation.removeCategory", "Delete annotation category",
         "{id (id or name)} → {id, uncategorized (how many annotations were in it)}  (its annotations stay, "
         "without a category)",
         annotation_remove_category, true},
    };
}

}  // namespace brendosta::engine
