#pragma once
// The document-level rows of a branch review: styles, comments, variable collections and variables that
// changed, and changes described by a text of their own, each as a label and the state byte the review
// draws it with.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

enum class ReviewKind : std::uint8_t { style, comment, variable_collection, variable, other };

// The entry's own text.
struct ReviewTextEntry {
    std::string text;
};
// A resource by kind and key, with the JSON value recorded for it when there is one.
struct ReviewResourceEntry {
    ReviewKind kind = ReviewKind::style;
    std::string key;
    std::optional<json::Json> recorded;
};
// Any other change: no row.
struct ReviewOtherEntry {};
using ReviewEntry = std::variant<ReviewTextEntry, ReviewResourceEntry, ReviewOtherEntry>;

struct ReviewRow {
    std::string label;
    std::uint8_t state = 0;
    bool operator==(const ReviewRow&) const = default;
};

inline constexpr std::size_t kMaxReviewNameChars = 60;

struct ReviewEntryName {
    std::string_view kind;  // "style", "comment", "variable collection", "variable"
    std::string name;       // at most 60 characters; empty when none is found
};
// None for a kind outside the four. The name is the "name" text of the recorded value, else its "text"
// text; without a recorded value the same of the resource as `snapshot` holds it.
std::optional<ReviewEntryName> review_entry_name(const model::Document& snapshot, ReviewKind kind,
                                                 std::string_view key, const json::Json* recorded);
// 1 for a resource alone; 2 for a resource with a recorded value that `snapshot` holds, 0 when it does
// not; 2 for every other entry.
std::uint8_t review_entry_state(const model::Document& snapshot, const ReviewEntry& entry);

// A text entry's label is its text with the first character upper-cased; a resource's is the kind word
// so capitalised, a space and the name in “ ”.
std::optional<ReviewRow> review_row(const model::Document& snapshot, const ReviewEntry& entry);
std::vector<ReviewRow> review_rows(const model::Document& snapshot, const std::vector<ReviewEntry>& entries);

}  // namespace brendosta::engine
