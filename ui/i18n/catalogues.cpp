/*
 * Holds the table of interface languages, whose texts and labels are compiled in from the included
 * catalogues, and finds entries in them by key. A lookup tries a small per-thread cache and then a
 * binary search, which needs each catalogue sorted by key in byte order. For a counted text, the
 * language's plural rule turns the number into a category, and the entry returns its form for that
 * category or its general one.
 */
#include "ui/i18n/catalogues.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace brendosta::ui::i18n {
namespace {

#include "ui/i18n/catalogue_bn.inc"
#include "ui/i18n/catalogue_cs.inc"
#include "ui/i18n/catalogue_de.inc"
#include "ui/i18n/catalogue_en.inc"
#include "ui/i18n/catalogue_es.inc"
#include "ui/i18n/catalogue_es_419.inc"
#include "ui/i18n/catalogue_fi.inc"
#include "ui/i18n/catalogue_fr.inc"
#include "ui/i18n/catalogue_id.inc"
#include "ui/i18n/catalogue_ja.inc"
#include "ui/i18n/catalogue_ka.inc"
#include "ui/i18n/catalogue_ko.inc"
#include "ui/i18n/catalogue_nl.inc"
#include "ui/i18n/catalogue_pl.inc"
#include "ui/i18n/catalogue_pt_BR.inc"
#include "ui/i18n/catalogue_ru.inc"
#include "ui/i18n/catalogue_sv.inc"
#include "ui/i18n/catalogue_tr.inc"
#include "ui/i18n/catalogue_zh_Hans.inc"

// The id is pasted into the names of three arrays, so the included catalogue of a language has to
// define them with exactly that suffix.
#define PELTO_LANGUAGE(id, code, native, fallback, draft)                                 \
    LanguageInfo {                                                                        \
        code, native, kTexts_##id, kCommandLabels_##id, kMenuLabels_##id, fallback, draft \
    }

// The number after the native name is the row to fall back to: es-419 names 4, which is es, and
// the others name 0, English. Inserting or moving rows shifts these numbers, so they have to be
// adjusted along with it.
constexpr std::array<LanguageInfo, kLanguageCount> kLanguages = {
    PELTO_LANGUAGE(en, "en", "English", 0, false),
    PELTO_LANGUAGE(bn, "bn", "\u09ac\u09be\u0982\u09b2\u09be", 0, true),
    PELTO_LANGUAGE(cs, "cs", "\u010ce\u0161tina", 0, true),
    PELTO_LANGUAGE(de, "de", "Deutsch", 0, true),
    PELTO_LANGUAGE(es, "es", "Espa\u00f1ol", 0, true),
    PELTO_LANGUAGE(es_419, "es-419", "Espa\u00f1ol (Latinoam\u00e9rica)", 4, true),
    PELTO_LANGUAGE(fi, "fi", "Suomi", 0, true),
    PELTO_LANGUAGE(fr, "fr", "Fran\u00e7ais", 0, true),
    PELTO_LANGUAGE(id, "id", "Bahasa Indonesia", 0, true),
    PELTO_LANGUAGE(ja, "ja", "\u65e5\u672c\u8a9e", 0, true),
    PELTO_LANGUAGE(ka, "ka", "\u10e5\u10d0\u10e0\u10d7\u10e3\u10da\u10d8", 0, true),
    PELTO_LANGUAGE(ko, "ko", "\ud55c\uad6d\uc5b4", 0, true),
    PELTO_LANGUAGE(nl, "nl", "Nederlands", 0, true),
    PELTO_LANGUAGE(pl, "pl", "Polski", 0, true),
    PELTO_LANGUAGE(pt_BR, "pt-BR", "Portugu\u00eas (Brasil)", 0, true),
    PELTO_LANGUAGE(ru, "ru", "\u0420\u0443\u0441\u0441\u043a\u0438\u0439", 0, true),
    PELTO_LANGUAGE(sv, "sv", "Svenska", 0, true),
    PELTO_LANGUAGE(tr, "tr", "T\u00fcrk\u00e7e", 0, true),
    PELTO_LANGUAGE(zh_Hans, "zh-Hans", "\u7b80\u4f53\u4e2d\u6587", 0, true),
};

#undef PELTO_LANGUAGE

bool in_range(std::uint64_t v, std::uint64_t lo, std::uint64_t hi) {
    return v >= lo && v <= hi;
}

}  // namespace

std::string_view CatalogEntry::form(PluralCategory c) const {
    // forms is a bit mask of the forms an entry has: 1 for one, 2 for few, 4 for many. With forms
    // at 5, asking for few gives other, which needs no bit.
    switch (c) {
        case PluralCategory::one:
            return forms & 1 ? one : other;
        case PluralCategory::few:
            return forms & 2 ? few : other;
        case PluralCategory::many:
            return forms & 4 ? many : other;
        case PluralCategory::other:
            break;
    }
    return other;
}

const std::array<LanguageInfo, kLanguageCount>& language_table() {
    return kLanguages;
}

const CatalogEntry* find_entry(Catalogue catalogue, std::string_view key) {
    if (catalogue.empty()) return nullptr;
    // The interface looks its texts up every frame by the same literals: a small cache per thread, keyed
    // by where the text and the catalogue lie, answers those without the search. A hit still compares the
    // entry's own key, so a buffer reused for another text never takes a stale answer.
    struct Slot {
        const CatalogEntry* table = nullptr;
        const char* data = nullptr;
        std::size_t size = 0;
        const CatalogEntry* entry = nullptr;
    };
    thread_local std::array<Slot, 1024> cache{};
    // Mixes the addresses and the length, not the characters, so finding the slot costs the same
    // for a key of any length.
    const auto where = reinterpret_cast<std::uintptr_t>(key.data()) ^
                       (reinterpret_cast<std::uintptr_t>(catalogue.data()) << 1) ^ key.size();
    // The shift by 54 leaves the top 10 bits, 0 to 1023, which matches the 1024 slots. The two
    // numbers must change together.
    Slot& slot = cache[(where * 0x9E3779B97F4A7C15ull) >> 54];
    // The order of the tests matters: an unused slot has a null table, which a catalogue with
    // entries cannot equal, so its null entry is not followed.
    if (slot.table == catalogue.data() && slot.data == key.data() && slot.size == key.size() &&
        slot.entry->key == key)
        return slot.entry;
    // string_view compares bytes as unsigned chars, then by length: the generator's order.
    const auto it = std::lower_bound(catalogue.begin(), catalogue.end(), key,
                                     [](const CatalogEntry& e, std::string_view k) { return e.key < k; });
    // The search gives the first key not less than the one asked for, so a different key there
    // means it is absent. Misses are not cached and search again each time.
    if (it == catalogue.end() || it->key != key) return nullptr;
    // Keys that share a slot simply replace each other, which costs a new search but cannot give a
    // wrong entry.
    slot = {catalogue.data(), key.data(), key.size(), &*it};
    return &*it;
}

PluralCategory plural_category(std::string_view code, std::uint64_t n) {
    const std::uint64_t m10 = n % 10, m100 = n % 100;
    if (code == "cs") {
        // The exact number counts here, not its last digits: 3 is few, while 5 and 22 are both
        // other.
        if (n == 1) return PluralCategory::one;
        return in_range(n, 2, 4) ? PluralCategory::few : PluralCategory::other;
    }
    if (code == "pl") {
        if (n == 1) return PluralCategory::one;
        // The last digit decides except for 12 to 14: 22 is few, 12 is many. Only 1 itself is one,
        // so 21 is many.
        if (in_range(m10, 2, 4) && !in_range(m100, 12, 14)) return PluralCategory::few;
        return PluralCategory::many;
    }
    if (code == "ru") {
        // Unlike Polish, any number ending in 1 counts as one, apart from those ending in 11: 21
        // is one, 11 is many.
        if (m10 == 1 && m100 != 11) return PluralCategory::one;
        if (in_range(m10, 2, 4) && !in_range(m100, 12, 14)) return PluralCategory::few;
        return PluralCategory::many;
    }
    // Zero takes the singular here, whereas the rule at the end gives it other.
    if (code == "fr" || code == "pt-BR") return n <= 1 ? PluralCategory::one : PluralCategory::other;
    if (code == "ja" || code == "ko" || code == "zh-Hans") return PluralCategory::other;
    // Codes without a rule above, unknown ones included, end up here.
    return n == 1 ? PluralCategory::one : PluralCategory::other;
}

}  // namespace brendosta::ui::i18n
