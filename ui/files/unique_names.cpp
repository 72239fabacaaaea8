/*
 * Collects the names in use into a set and tries the base name, then numbered ones, against it.
 * The two public functions differ only in how they fill the set.
 */
#include "ui/files/unique_names.h"

#include <algorithm>
#include <unordered_set>

#include "base/number_text.h"

namespace brendosta::ui {
namespace {

// The first free candidate; `taken` holds the names in use.
std::string first_free(std::string_view base, const std::unordered_set<std::string_view>& taken) {
    // The set holds views into the caller's names, so those must stay unchanged until the search
    // returns.
    if (!taken.count(base)) return std::string(base);
    std::string candidate;
    // Starts at 2 because the bare base counts as the first.
    for (int n = 2; n <= kMaxUniqueNameNumber; ++n) {
        candidate.assign(base);
        candidate += ' ';
        base::append_int(candidate, n);
        if (!taken.count(candidate)) return candidate;
    }
    return std::string(base);
}

}  // namespace

std::string unique_name_in_collection(std::string_view base, std::string_view collection,
                                      std::span<const model::Variable* const> variables) {
    std::unordered_set<std::string_view> taken;
    // Null entries are skipped, and names from other collections don't block a candidate.
    for (const model::Variable* v : variables)
        if (v && v->collection == collection) taken.insert(v->name);
    return first_free(base, taken);
}

std::string unique_name(std::string_view base, std::span<const NamedItem> items) {
    std::unordered_set<std::string_view> taken;
    for (const NamedItem& item : items)
        taken.insert(item.name);
    return first_free(base, taken);
}

}  // namespace brendosta::ui
