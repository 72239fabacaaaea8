#pragma once
// The interface language: one of the languages the interface is translated into, chosen from the
// `language` preference ("system" or empty: the system's language) and kept process-wide as its index
// in the language table. Tags are matched whole, then by their primary subtag, ignoring ASCII case;
// Chinese in traditional script or a traditional region is skipped, Latin-American Spanish gets its
// own overlay; what matches nothing is English.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brendosta::ui {

inline constexpr std::array<std::string_view, 19> kLanguageCodes = {
    "en", "bn", "cs", "de", "es",    "es-419", "fi", "fr", "id",     "ja",
    "ka", "ko", "nl", "pl", "pt-BR", "ru",     "sv", "tr", "zh-Hans"};

// Whether a subtag after the first piece of the tag (split at "-") is one of the texts, ASCII letters
// compared without case; an empty piece matches nothing.
bool language_has_subtag(std::string_view tag, std::span<const std::string_view> subtags);

// The index a list of tags (separated by ",") chooses; English (0) when none matches.
std::size_t choose_language(std::string_view preference, const std::optional<std::string>& system_language);
// Chooses and stores the current language.
void set_language(std::string_view preference, const std::optional<std::string>& system_language);
std::size_t current_language_index();
std::string_view current_language_code();
// Counts the changes of what the interface's texts read (a language chosen, a catalogue installed), from
// 1: a translation kept under an earlier count is looked up again.
std::uint64_t interface_texts_generation();
void interface_texts_changed();

}  // namespace brendosta::ui
