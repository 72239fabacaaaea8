#pragma once
// How commands reduce and order the layers they act on (never a layer together with one of its
// descendants; in the order of the page), and the case-insensitive character search of find and
// replace, the names of listed layers, the first that exists, and id lists compared as sets. Only reads
// the document.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/errors.h"
#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

// The ids that have no ancestor among the ids, in input order (a missing id is kept, a repeat kept twice).
std::vector<NodeId> topmost_layers(const model::Document& doc, std::span<const NodeId> ids);
// The ids in the pre-order of the page holding the first one, stably; ids off that page last. An
// unchanged copy when the first id leads to no page.
std::vector<NodeId> sort_by_document_order(const model::Document& doc, std::span<const NodeId> ids);

// A character's folded form as one number: equal numbers, equal folded forms. Below U+00C0 only A-Z
// fold (to a-z); from U+00C0 on the full lower-case mapping, which may be several characters.
class CaseFolder {
  public:
    std::uint32_t fold(char32_t c);
    std::vector<std::uint32_t> fold(std::u32string_view text);

  private:
    std::vector<std::pair<char32_t, std::uint32_t>> cache_;  // sorted by character
    std::vector<std::u32string> multi_;                      // folded forms longer than one character
};

// Knuth-Morris-Pratt over folded characters: linear in haystack plus needle.
class FoldedSearch {
  public:
    explicit FoldedSearch(std::vector<std::uint32_t> needle);
    // The first position at or after `start` where the needle occurs; none for an empty needle.
    std::optional<std::size_t> find(std::span<const std::uint32_t> haystack, std::size_t start) const;
    std::size_t size() const { return needle_.size(); }

  private:
    std::vector<std::uint32_t> needle_;
    std::vector<std::size_t> failure_;
};

// The first position at or after `start` where `needle` occurs in `haystack` ignoring case.
std::optional<std::size_t> find_chars_ignore_case(std::u32string_view haystack, std::u32string_view needle,
                                                  std::size_t start);

// (name, id) per id; the name is empty for a layer that no longer exists.
std::vector<std::pair<std::string, NodeId>> layer_name_pairs(const model::Document& doc,
                                                             std::span<const NodeId> ids);

// The first layer the document holds, taking each listed layer followed by its descendants.
std::optional<NodeId> first_existing_layer(const model::Document& doc, std::span<const NodeId> ids);

// Equal as sets: order and repeats ignored.
bool same_id_set(const std::vector<NodeId>& a, const std::vector<NodeId>& b);

}  // namespace brendosta::engine
