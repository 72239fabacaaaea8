/*
 * Checks how preferences and system tags resolve to a language, that the choice persists in
 * process-wide state, and how subtags are compared. The first test calls `choose_language`, which
 * stores nothing; the second goes through `set_language` and ends on English, so it leaves index 0
 * behind for tests that run later.
 */
#include "ui/i18n/interface_language.h"

#include <gtest/gtest.h>

namespace brendosta::ui {
namespace {

TEST(InterfaceLanguage, PreferenceAndSystemTagsChooseALanguage) {
    struct Case {
        const char* preference;
        std::optional<std::string> system;
        const char* want;
    };
    // A rejected piece only moves the search on: "zh-TW,ja" gives "ja", while "zh-HK" alone has
    // nothing after it and ends at English.
    const Case cases[] = {
        {"system", std::nullopt, "en"},
        {"", "fi-FI", "fi"},
        {"System", "de", "en"},  // a tag, not the keyword
        {"fr,de", std::nullopt, "fr"},
        {"xx,de", std::nullopt, "de"},
        {" ja ", std::nullopt, "ja"},
        {"system", "zh-Hant-TW,en-US", "en"},
        {"system", "zh-TW,ja", "ja"},
        {"zh-HK", std::nullopt, "en"},
        {"zh-Hans-HK", std::nullopt, "zh-Hans"},
        {"zh-CN", std::nullopt, "zh-Hans"},
        {"ES-mx", std::nullopt, "es-419"},
        {"es_US", std::nullopt, "es-419"},
        {"es-ES", std::nullopt, "es"},
        {"PT_br", std::nullopt, "pt-BR"},
        {"pt-PT", std::nullopt, "pt-BR"},
        {"de_DE.UTF-8", std::nullopt, "de"},
        {"de_DE@euro", std::nullopt, "de"},
        {"en-GB", std::nullopt, "en"},
        {"bn-IN", std::nullopt, "bn"},
        {"-", std::nullopt, "en"},
    };
    // Compares codes instead of indexes, so a failure shows the languages by name.
    for (const Case& c : cases)
        EXPECT_EQ(kLanguageCodes[choose_language(c.preference, c.system)], c.want)
            << '"' << c.preference << "\" / " << c.system.value_or("-");
}

TEST(InterfaceLanguage, TheChoiceIsKeptForTheProcess) {
    set_language("ko", std::nullopt);
    EXPECT_EQ(current_language_code(), "ko");
    // No system language is given, so the keyword resolves to "en".
    set_language("system", std::nullopt);
    EXPECT_EQ(current_language_index(), 0U);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(InterfaceLanguage, SubtagsAfterThePrimaryLanguage) {
    using L = std::initializer_list<std::string_view>;
    auto has = [](std::string_view tag, L list) {
        return language_has_subtag(tag, std::span<const std::string_view>(list.begin(), list.size()));
    };
    // The same regions that `match_piece` tests for "es-419", copied by hand.
    const L latin = {"419", "AR", "BO", "CL", "CO", "CR", "CU", "DO", "EC", "GT", "HN",
                     "MX",  "NI", "PA", "PE", "PR", "PY", "SV", "US", "UY", "VE"};
    EXPECT_TRUE(has("zh-hant-tw", {"Hant"}));
    EXPECT_TRUE(has("ZH-HANT", {"Hant"}));
    EXPECT_FALSE(has("hant", {"Hant"}));  // the first piece is never compared
    EXPECT_FALSE(has("zh", {"Hant", "zh"}));
    EXPECT_TRUE(has("es-mx", latin));
    EXPECT_TRUE(has("es-419", latin));
    EXPECT_FALSE(has("es-ES", latin));
    EXPECT_FALSE(has("zh--", {""}));               // empty pieces match nothing
    // `match_piece` replaces "_" by "-" before it asks, and other callers have to do the same.
    EXPECT_FALSE(has("zh_Hant", {"Hant"}));        // "_" is not a separator here
    // In UTF-8 the two letters differ in a byte outside A to Z, which is compared exactly.
    EXPECT_FALSE(has("de-\u00C4T", {"\u00E4t"}));  // only ASCII letters fold
}

}  // namespace
}  // namespace brendosta::ui
