/*
 * Reduces and orders lists of layer ids by reading the document tree, and searches text without
 * regard to case. The search runs in two stages: CaseFolder turns each character into one number,
 * then FoldedSearch matches the number sequences. Because a character stays one number even when
 * its lower-case form is longer, a match position is also a position in the original text. Needle
 * and haystack have to go through the same CaseFolder.
 */
#include "engine/layers/layer_lists.h"

#include <algorithm>
#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "base/unicode.h"
#include "model/tree.h"

namespace brendosta::engine {

std::vector<NodeId> topmost_layers(const model::Document& doc, std::span<const NodeId> ids) {
    // A set makes each ancestor check a hash lookup; the output still follows the input order.
    std::unordered_set<NodeId> given(ids.begin(), ids.end());
    std::vector<NodeId> out;
    for (NodeId id : ids) {
        bool nested = false;
        for (NodeId a : model::ancestor_ids(doc, id)) {
            if (given.count(a)) {
                nested = true;
                break;
            }
        }
        if (!nested) out.push_back(id);
    }
    return out;
}

std::vector<NodeId> sort_by_document_order(const model::Document& doc, std::span<const NodeId> ids) {
    std::vector<NodeId> out(ids.begin(), ids.end());
    if (out.empty()) return out;
    const std::optional<NodeId> page = model::page_of_node(doc, out.front());
    if (!page) return out;
    std::unordered_map<NodeId, std::size_t> position;
    std::vector<NodeId> order = model::node_and_descendants(doc, *page);
    position.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        position.emplace(order[i], i);
    auto pos = [&](NodeId id) {
        auto it = position.find(id);
        // Ids off the page share the largest position, so the stable sort leaves them last in
        // their input order.
        return it == position.end() ? std::numeric_limits<std::size_t>::max() : it->second;
    };
    std::stable_sort(out.begin(), out.end(), [&](NodeId a, NodeId b) { return pos(a) < pos(b); });
    return out;
}

std::uint32_t CaseFolder::fold(char32_t c) {
    if (c < 0xC0) return c >= 'A' && c <= 'Z' ? static_cast<std::uint32_t>(c - 'A' + 'a') : c;
    // The iterator also marks where a new entry keeps the cache sorted; nothing changes the cache
    // before the insertion below.
    auto it = std::lower_bound(cache_.begin(), cache_.end(), c,
                               [](const auto& e, char32_t v) { return e.first < v; });
    if (it != cache_.end() && it->first == c) return it->second;
    std::string one;
    base::append_utf8(one, c);
    std::u32string lower = base::decode_utf8(base::to_lower(one));
    std::uint32_t value = 0;
    if (lower.size() == 1) {
        value = lower[0];
    } else {
        // A new form takes the current list size as its index, which is where the push puts it.
        // The first such form gets 0x110000, the second 0x110001. These numbers depend on the
        // order of calls, so they mean nothing in another CaseFolder.
        auto known = std::find(multi_.begin(), multi_.end(), lower);
        // Folded forms of several characters get numbers past the last code point.
        value = 0x110000u + static_cast<std::uint32_t>(known - multi_.begin());
        if (known == multi_.end()) multi_.push_back(std::move(lower));
    }
    cache_.insert(it, {c, value});
    return value;
}

std::vector<std::uint32_t> CaseFolder::fold(std::u32string_view text) {
    std::vector<std::uint32_t> out;
    out.reserve(text.size());
    for (char32_t c : text)
        out.push_back(fold(c));
    return out;
}

FoldedSearch::FoldedSearch(std::vector<std::uint32_t> needle) : needle_(std::move(needle)) {
    // Each entry holds the length of the longest proper prefix of the needle that also ends at
    // that position. For abab the table is 0, 0, 1, 2.
    failure_.assign(needle_.size(), 0);
    std::size_t k = 0;
    for (std::size_t i = 1; i < needle_.size(); ++i) {
        while (k > 0 && needle_[i] != needle_[k])
            k = failure_[k - 1];
        if (needle_[i] == needle_[k]) ++k;
        failure_[i] = k;
    }
}

std::optional<std::size_t> FoldedSearch::find(std::span<const std::uint32_t> haystack,
                                              std::size_t start) const {
    // The empty check also protects the reads of needle_[k] below.
    if (needle_.empty() || start >= haystack.size()) return std::nullopt;
    std::size_t k = 0;
    for (std::size_t i = start; i < haystack.size(); ++i) {
        // On a mismatch only k falls back, never i. Searching aab in aaab, the third a drops k
        // from 2 to 1 and then matches, and b completes the needle at i = 3, giving position 3 + 1
        // - 3 = 1.
        while (k > 0 && haystack[i] != needle_[k])
            k = failure_[k - 1];
        if (haystack[i] == needle_[k]) ++k;
        if (k == needle_.size()) return i + 1 - k;
    }
    return std::nullopt;
}

std::optional<std::size_t> find_chars_ignore_case(std::u32string_view haystack, std::u32string_view needle,
                                                  std::size_t start) {
    CaseFolder folder;
    // One folder serves both texts so that their numbers are comparable.
    FoldedSearch search(folder.fold(needle));
    std::vector<std::uint32_t> hay = folder.fold(haystack);
    return search.find(hay, start);
}

std::vector<std::pair<std::string, NodeId>> layer_name_pairs(const model::Document& doc,
                                                             std::span<const NodeId> ids) {
    std::vector<std::pair<std::string, NodeId>> out;
    out.reserve(ids.size());
    for (NodeId id : ids) {
        auto node = model::node_by_id(doc, id);
        out.emplace_back(node ? node->name : std::string(), id);
    }
    return out;
}

std::optional<NodeId> first_existing_layer(const model::Document& doc, std::span<const NodeId> ids) {
    for (NodeId id : ids) {
        auto all = model::node_and_descendants(doc, id);
        // An empty list means the id names no layer, so the next id is tried.
        if (!all.empty()) return all.front();
    }
    return std::nullopt;
}

bool same_id_set(const std::vector<NodeId>& a, const std::vector<NodeId>& b) {
    return std::set<NodeId>(a.begin(), a.end()) == std::set<NodeId>(b.begin(), b.end());
}

}  // namespace brendosta::engine
