// Bytes as a language preference (a comma-separated list of tags) and, after the first NUL, as the
// system's language text: the choice is always one of the 19 interface languages, and the lookups
// answer in it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "ui/i18n/interface_language.h"
#include "ui/i18n/lookup.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = bytes.find('\0');
    const std::string_view preference = bytes.substr(0, nul);
    std::optional<std::string> system;
    if (nul != std::string_view::npos) system = std::string(bytes.substr(nul + 1));
    ui::set_language(preference, system);
    const std::size_t index = ui::current_language_index();
    FUZZ_CHECK(index < ui::kLanguageCodes.size(), "one of the 19 languages");
    FUZZ_CHECK(ui::i18n::current_language().has_value(), "a current language");
    FUZZ_CHECK(ui::i18n::current_language()->code == ui::kLanguageCodes[index], "the table's code");
    (void)ui::i18n::tr_or_key(preference);
    (void)ui::i18n::tr_plural("{n} layers selected", size);
    (void)ui::i18n::format_placeholders(preference, {{"n", size}, {"", "empty"}});
    return 0;
}
