#pragma once
// Annotation categories as the annotation commands read and look them up: the categories a document
// uses (its own, else the built-in ones), a category named by id or name, and the `label`, `name`,
// `color` and `category` parameters; and the categories the annotations of a document use.

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/errors.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

inline constexpr std::size_t kMaxAnnotationLabelChars = 5000;
inline constexpr std::size_t kMaxCategoryNameChars = 64;

// The document's own categories, or the built-in list when it has none.
const std::vector<model::AnnotationCategory>& effective_annotation_categories(const model::Document& doc);
// The category whose id is exactly the annotation's.
const model::AnnotationCategory* annotation_category_of(const model::Document& doc,
                                                        const model::Annotation& annotation);
// Trimmed; the first with exactly that id, else the first with that name in any ASCII letter case.
const model::AnnotationCategory* find_annotation_category(
    std::span<const model::AnnotationCategory> categories, std::string_view text);
// {"color": "#RRGGBB" or "#RRGGBBAA", "id", "name"}.
json::Json annotation_category_json(const model::AnnotationCategory& category);

// `label`, else `text` when `label` is absent or null: a string without its trailing white space, cut to
// 5000 characters.
EngineResult<std::optional<std::string>> annotation_label_param(std::string_view command,
                                                                const json::Json& params);
// `name` trimmed and cut to 64 characters; it must not be empty nor, in any ASCII letter case, the name of
// another category than the one being edited, nor exactly another category's id.
EngineResult<std::optional<std::string>> category_name_param(
    std::string_view command, std::span<const model::AnnotationCategory> categories,
    std::optional<std::size_t> editing, const json::Json& params);
// `color` as any colour the commands take, made opaque.
EngineResult<std::optional<model::Color>> category_color_param(std::string_view command,
                                                               const json::Json& params);

struct CategoryUnchanged {
    bool operator==(const CategoryUnchanged&) const = default;
};
struct CategoryCleared {
    bool operator==(const CategoryCleared&) const = default;
};
using CategoryChoice = std::variant<CategoryUnchanged, CategoryCleared, std::string>;
// Absent: unchanged; null or blank: cleared; otherwise the id of the category it names.
EngineResult<CategoryChoice> category_param(std::string_view command, const model::Document& doc,
                                            const json::Json& params);

// The category ids of every categorised annotation: pages in order, layers depth first, annotations in
// order.
std::vector<std::string> annotation_category_ids(const model::Document& doc);

std::map<std::string, std::size_t, std::less<>> annotation_category_counts(const model::Document& doc);

}  // namespace brendosta::engine
