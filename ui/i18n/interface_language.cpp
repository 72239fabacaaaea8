/*
 * Turns a comma-separated list of language tags into an index into `kLanguageCodes` and keeps that
 * index in one atomic for the process. Each piece of the list is cleaned up and matched on its own
 * and the first hit ends the search, so earlier tags have priority. A second atomic counts
 * changes. `set_language` stores the index before it raises the count, so a reader that sees the
 * new count and then reads the index gets the new language.
 */
#include "ui/i18n/interface_language.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "base/unicode.h"

namespace brendosta::ui {

namespace {

// Written only by `set_language`, with a result of `choose_language`, so it stays below the size
// of `kLanguageCodes` and `current_language_code` can index without a check.
std::atomic<std::size_t> g_current{0};
std::atomic<std::uint64_t> g_texts_generation{1};

bool same_ascii(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Yields at least one piece even for an empty tag, which lets `match_piece` call `front()`
// unchecked. The views point into the caller's string.
std::vector<std::string_view> subtags(std::string_view tag) {
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t dash = tag.find('-');
        out.push_back(tag.substr(0, dash));
        if (dash == std::string_view::npos) return out;
        tag.remove_prefix(dash + 1);
    }
}

std::optional<std::size_t> code_index(std::string_view code) {
    for (std::size_t i = 0; i < kLanguageCodes.size(); ++i)
        if (same_ascii(kLanguageCodes[i], code)) return i;
    return std::nullopt;
}

// "de_DE.UTF-8" is cut to "de_DE" and becomes "de-DE"; no code equals that, so its primary "de"
// gives index 3.
std::optional<std::size_t> match_piece(std::string_view piece) {
    const std::string trimmed(base::trim_white_space(piece));
    std::string tag = trimmed.substr(0, trimmed.find_first_of(".@"));
    std::replace(tag.begin(), tag.end(), '_', '-');
    const std::vector<std::string_view> parts = subtags(tag);
    const std::string_view primary = parts.front();
    auto later = [&](std::initializer_list<std::string_view> any) {
        return language_has_subtag(tag, std::span<const std::string_view>(any.begin(), any.size()));
    };
    // These cases must precede the primary match, which would turn "zh-TW" into "zh-Hans" and
    // "es-MX" into "es". An explicit Hans outranks the region, so "zh-Hans-HK" passes.
    if (same_ascii(primary, "zh")) {
        if (later({"Hant"})) return std::nullopt;
        if (!later({"Hans"}) && later({"TW", "HK", "MO"})) return std::nullopt;
    } else if (same_ascii(primary, "es") &&
               later({"419", "AR", "BO", "CL", "CO", "CR", "CU", "DO", "EC", "GT", "HN",
                      "MX",  "NI", "PA", "PE", "PR", "PY", "SV", "US", "UY", "VE"})) {
        return code_index("es-419");
    }
    if (auto exact = code_index(tag)) return exact;
    if (auto as_code = code_index(primary)) return as_code;
    // Reached when the code exists only with a subtag: "pt-PT" finds "pt-BR" here.
    if (!primary.empty()) {
        for (std::size_t i = 0; i < kLanguageCodes.size(); ++i) {
            const std::string_view code = kLanguageCodes[i];
            if (same_ascii(code.substr(0, code.find('-')), primary)) return i;
        }
    }
    return std::nullopt;
}

}  // namespace

bool language_has_subtag(std::string_view tag, std::span<const std::string_view> subtags_wanted) {
    const std::vector<std::string_view> parts = subtags(tag);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].empty()) continue;
        for (std::string_view want : subtags_wanted)
            if (same_ascii(parts[i], want)) return true;
    }
    return false;
}

std::size_t choose_language(std::string_view preference, const std::optional<std::string>& system_language) {
    std::string_view list = preference;
    // The keyword is compared with case, so "System" is treated as a tag.
    if (preference == "system" || preference.empty())
        list = system_language ? std::string_view(*system_language) : std::string_view("en");
    for (;;) {
        const std::size_t comma = list.find(',');
        if (auto found = match_piece(list.substr(0, comma))) return *found;
        if (comma == std::string_view::npos) return 0;
        list.remove_prefix(comma + 1);
    }
}

void set_language(std::string_view preference, const std::optional<std::string>& system_language) {
    g_current.store(choose_language(preference, system_language));
    interface_texts_changed();
}

std::size_t current_language_index() {
    return g_current.load();
}

std::uint64_t interface_texts_generation() {
    return g_texts_generation.load(std::memory_order_acquire);
}

void interface_texts_changed() {
    g_texts_generation.fetch_add(1, std::memory_order_acq_rel);
}

std::string_view current_language_code() {
    return kLanguageCodes[current_language_index()];
}

}  // namespace brendosta::ui
