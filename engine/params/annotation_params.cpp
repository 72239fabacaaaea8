/*
 * Turns JSON parameters into checked values and resolves references to annotation categories. The
 * label, name and colour readers give an error, an empty optional when the key was not given, or a
 * value; category_param needs a third state, so it returns a variant instead. Category lookups by
 * a command's text run on the one list that effective_annotation_categories picks and try ids
 * before names, and category_name_param refuses names that this order would make unreachable. The
 * last functions walk the layer tree to collect and count the ids in use. The document is taken by
 * const reference throughout.
 */
#include "engine/params/annotation_params.h"

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/unicode.h"
#include "engine/layers/layer_queries.h"
#include "engine/params/paint_params.h"
#include "engine/values/text_cutting.h"
#include "json/errors.h"
#include "model/colour.h"
#include "model/tree.h"

namespace brendosta::engine {

using model::NodeId;

namespace {

// Folds three cases into nullptr: params that are not an object, a missing key and an explicit
// null. The pointer refers into `params`, so it must not outlive it.
const json::Json* present(const json::Json& params, std::string_view key) {
    if (!params.is_object()) return nullptr;
    auto it = params.find(key);
    if (it == params.end() || it->is_null()) return nullptr;
    return &*it;
}

}  // namespace

// A list the document holds wins even when it is empty; the built-in list stands in only when
// there is no list at all. The result is a reference, so it is good only while the document keeps
// that list.
const std::vector<model::AnnotationCategory>& effective_annotation_categories(const model::Document& doc) {
    if (doc.annotation_categories) return *doc.annotation_categories;
    return model::default_annotation_categories();
}

// An annotation can carry an id that the list does not hold; that gives nullptr, the same as an
// annotation without a category.
const model::AnnotationCategory* annotation_category_of(const model::Document& doc,
                                                        const model::Annotation& annotation) {
    if (!annotation.category) return nullptr;
    for (const model::AnnotationCategory& c : effective_annotation_categories(doc)) {
        if (c.id == *annotation.category) return &c;
    }
    return nullptr;
}

const model::AnnotationCategory* find_annotation_category(
    std::span<const model::AnnotationCategory> categories, std::string_view text) {
    std::string_view wanted = base::trim_white_space(text);
    for (const model::AnnotationCategory& c : categories) {
        if (c.id == wanted) return &c;
    }
    // Names get their own pass after the ids. With {id "a", name "b"} listed before {id "b", name
    // "c"}, the text "b" must give the second category; one combined loop would stop at the first.
    for (const model::AnnotationCategory& c : categories) {
        if (base::ascii_iequal(c.name, wanted)) return &c;
    }
    return nullptr;
}

json::Json annotation_category_json(const model::AnnotationCategory& category) {
    return json::Json{
        {"color", model::color_to_hex(category.color)}, {"id", category.id}, {"name", category.name}};
}

EngineResult<std::optional<std::string>> annotation_label_param(std::string_view command,
                                                                const json::Json& params) {
    const json::Json* v = present(params, "label");
    if (!v) v = present(params, "text");
    if (!v) return std::nullopt;
    if (!v->is_string()) return invalid_params(command, "`label` must be a string");
    const std::string& text = v->get_ref<const std::string&>();
    // `kept` is a view into `text`, so the distance between their data pointers is the length of
    // the leading white space. For "  hi  " that is 2, plus a kept size of 2, so `end` is 4 and "
    // hi" remains. A blank label takes `end` 0 and comes back as an empty string, which callers
    // can tell from the nullopt of an absent label.
    const std::string_view kept = base::trim_white_space(text);
    // Leading white space is the writer's indentation and stays; trailing white space goes.
    const std::size_t end =
        kept.empty() ? 0 : static_cast<std::size_t>(kept.data() - text.data()) + kept.size();
    return take_chars(std::string_view(text).substr(0, end), kMaxAnnotationLabelChars);
}

EngineResult<std::optional<std::string>> category_name_param(
    std::string_view command, std::span<const model::AnnotationCategory> categories,
    std::optional<std::size_t> editing, const json::Json& params) {
    const json::Json* v = present(params, "name");
    if (!v) return std::nullopt;
    if (!v->is_string()) return invalid_params(command, "`name` must be a string");
    // Trimming comes before the cut, so leading white space does not use up the character limit.
    // The emptiness check below then also catches names that were only white space.
    std::string name =
        take_chars(base::trim_white_space(v->get_ref<const std::string&>()), kMaxCategoryNameChars);
    if (name.empty()) return invalid_params(command, "a category needs a name");
    for (std::size_t i = 0; i < categories.size(); ++i) {
        // The category being edited is skipped, so it can keep its name or change just the letter
        // case. When a category is being created `editing` is empty and every entry is compared.
        if (editing && *editing == i) continue;
        // A name that is another category's id could never be found by name: ids are tried first.
        if (base::ascii_iequal(categories[i].name, name) || categories[i].id == name)
            return invalid_params(
                command, fmt::format("there is already a category named {}", json::quote_for_display(name)));
    }
    return name;
}

EngineResult<std::optional<model::Color>> category_color_param(std::string_view command,
                                                               const json::Json& params) {
    const json::Json* v = present(params, "color");
    if (!v) return std::nullopt;
    std::optional<model::Color> c = color_value(*v);
    if (!c) return invalid_params(command, "`color` must be a colour (hex or CSS)");
    // The alpha is overwritten, not refused: a half-transparent colour is accepted and becomes
    // fully opaque.
    c->a = 1;
    return c;
}

// Does its own lookup because present() would merge a null with an absent key, and here the first
// clears the category while the second leaves it alone.
EngineResult<CategoryChoice> category_param(std::string_view command, const model::Document& doc,
                                            const json::Json& params) {
    if (!params.is_object()) return CategoryChoice{CategoryUnchanged{}};
    auto it = params.find("category");
    if (it == params.end()) return CategoryChoice{CategoryUnchanged{}};
    if (it->is_null()) return CategoryChoice{CategoryCleared{}};
    if (!it->is_string())
        return invalid_params(command, "`category` must be a category id or name (null: none)");
    const std::string& text = it->get_ref<const std::string&>();
    if (base::trim_white_space(text).empty()) return CategoryChoice{CategoryCleared{}};
    const auto& categories = effective_annotation_categories(doc);
    // The choice holds the id even when the caller wrote the name, since annotations are matched
    // to categories by id.
    if (const model::AnnotationCategory* c = find_annotation_category(categories, text))
        return CategoryChoice{c->id};
    std::string names;
    for (const model::AnnotationCategory& c : categories) {
        if (!names.empty()) names += ", ";
        names += c.name;
    }
    return invalid_params(command,
                          fmt::format("no category {}; one of: {}", json::quote_for_display(text), names));
}

// Gives one entry per categorised annotation, so an id repeats as often as it is used;
// annotation_category_counts relies on that. Ids are not checked against the document's list.
std::vector<std::string> annotation_category_ids(const model::Document& doc) {
    std::vector<std::string> out;
    for (NodeId id : layers_depth_first(doc)) {
        auto node = model::node_by_id(doc, id);
        for (const auto& a : node->annotations()) {
            if (a.category) out.push_back(*a.category);
        }
    }
    return out;
}

std::map<std::string, std::size_t, std::less<>> annotation_category_counts(const model::Document& doc) {
    std::map<std::string, std::size_t, std::less<>> counts;
    // The loop keeps the temporary vector alive, so its strings can be moved into the map as keys.
    // A new key starts at 0 before the increment: "a", "b", "a" gives a = 2 and b = 1. A category
    // without annotations has no entry, not a zero.
    for (auto& id : annotation_category_ids(doc))
        ++counts[std::move(id)];
    return counts;
}

}  // namespace brendosta::engine
