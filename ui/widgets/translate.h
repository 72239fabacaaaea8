#pragma once
// The lookup every visible text goes through: the built-in catalogues of ui/i18n (current language, its
// fallback, English), under an installed catalogue that takes precedence. Placeholders ({n}, {name})
// are filled after translation, so a translator may move them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/i18n/interface_language.h"

namespace brendosta::ui {

using TranslationCatalogue = std::map<std::string, std::string, std::less<>>;

// Replaces the process-wide catalogue (empty: English). UI thread only.
// Test seam: tests install a wording of their own.
void install_translations(TranslationCatalogue catalogue);
// The catalogue's wording of an English text, none when it has none.
std::optional<std::string_view> find_translation(std::string_view english);

// The translation, or the English text itself.
std::string_view tr(std::string_view english);

// One place's text translated once for each change of language or catalogue: a steady frame makes no
// look-up. The English text outlives it (a literal); kept by one thread.
class KeptText {
  public:
    constexpr explicit KeptText(std::string_view english) : english_(english) {}
    std::string_view get() const {
        if (stamp_ != interface_texts_generation()) refresh();
        return text_;
    }
    std::string_view english() const { return english_; }

  private:
    void refresh() const;
    std::string_view english_;
    mutable std::uint64_t stamp_ = 0;  // counts start at 1
    mutable std::string_view text_;
};
// A copy of the same.
std::string tr_owned(std::string_view english);
// `one` for 1 and `other` for every other count (English rules; a catalogue translates each form), with
// {n} filled with the count.
std::string tr_plural(std::string_view one, std::string_view other, std::uint64_t n);
// The translation with its named placeholders filled: `{name}` takes the value of the pair named "name";
// a placeholder without a value and a brace without a name are kept as written.
std::string tr_format(std::string_view english,
                      const std::vector<std::pair<std::string_view, std::string>>& values);
std::string format_placeholders(std::string_view text,
                                const std::vector<std::pair<std::string_view, std::string>>& values);

}  // namespace brendosta::ui
