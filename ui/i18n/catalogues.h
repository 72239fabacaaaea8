#pragma once
// The translation tables built into the program: per language its interface texts (keyed by the English
// text), command labels and menu labels (keyed by command id), each sorted by key as raw bytes. The
// tables come from data/i18n/<code>.po through scripts/gen-catalogues.py at build time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace brendosta::ui::i18n {

enum class PluralCategory : std::uint8_t { other, one, few, many };

struct CatalogEntry {
    std::string_view key;
    std::string_view other;  // the single text, or the `other` form
    std::string_view one;
    std::string_view few;
    std::string_view many;
    std::uint8_t forms = 0;  // which of one (1), few (2), many (4) are present
    bool plural = false;

    // The form of the category, `other` when the entry lacks it or is a single text.
    std::string_view form(PluralCategory c) const;
};

using Catalogue = std::span<const CatalogEntry>;

struct LanguageInfo {
    std::string_view code;
    std::string_view native_name;
    Catalogue texts;
    Catalogue command_labels;
    Catalogue menu_labels;
    std::size_t fallback = 0;  // index of the language searched second
    bool draft = false;
};

inline constexpr std::size_t kLanguageCount = 19;

// The 19 languages in their fixed order; the index is a language's identity.
const std::array<LanguageInfo, kLanguageCount>& language_table();

// Binary search by raw bytes; none in an empty catalogue or on a miss.
const CatalogEntry* find_entry(Catalogue catalogue, std::string_view key);

// The plural category of the count under the rules of the language code (compared whole).
PluralCategory plural_category(std::string_view code, std::uint64_t n);

}  // namespace brendosta::ui::i18n
