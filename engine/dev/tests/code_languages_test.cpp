/*
 * Checks how CodeLanguage values map to and from their texts, and how stored code links are
 * removed by language. Parsing takes ids, labels and aliases with ASCII case ignored and gives
 * nullopt for other text, including a known id with a space before or after it. The removal test
 * edits one vector in place, so its second call works on what the first one left.
 */
#include "engine/dev/code_languages.h"

#include <gtest/gtest.h>

namespace brendosta::engine {
namespace {

TEST(CodeLanguages, ParsesIdsLabelsAndAliasesInAnyAsciiCase) {
    struct Case {
        std::string_view text;
        std::optional<CodeLanguage> want;
    };
    const Case cases[] = {
        {"CSS", CodeLanguage::Css},
        {"css", CodeLanguage::Css},
        {"Css", CodeLanguage::Css},
        {"HTML + CSS", CodeLanguage::Html},
        {"html + css", CodeLanguage::Html},
        {"HTML", CodeLanguage::Html},
        {"JSX", CodeLanguage::React},
        {"tsx", CodeLanguage::React},
        {"React", CodeLanguage::React},
        {"SwiftUI", CodeLanguage::SwiftUI},
        {"SWIFTUI", CodeLanguage::SwiftUI},
        {"leptos", CodeLanguage::Leptos},
        {"Compose", CodeLanguage::Compose},
        {" css", std::nullopt},
        {"css ", std::nullopt},
        {"HTML+CSS", std::nullopt},
        {"js", std::nullopt},
        {"typescript", std::nullopt},
        {"kotlin", std::nullopt},
        {"", std::nullopt},
        {"j\xC3\xA9x", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_code_language(c.text), c.want) << c.text;
}

TEST(CodeLanguages, IdsAndLabelsFollowTheOrder) {
    EXPECT_EQ(static_cast<int>(CodeLanguage::Compose), 5);
    EXPECT_EQ(code_language_id(CodeLanguage::SwiftUI), "swiftui");
    EXPECT_EQ(code_language_label(CodeLanguage::Html), "HTML + CSS");
    // The index is cast straight to the enum, so the enumerators must run from 0 without gaps, in
    // step with kCodeLanguageIds.
    for (std::size_t i = 0; i < kCodeLanguageIds.size(); ++i) {
        auto c = static_cast<CodeLanguage>(i);
        EXPECT_EQ(parse_code_language(code_language_id(c)), c);
        EXPECT_EQ(parse_code_language(code_language_label(c)), c);
    }
}

model::CodeLink link(std::string language, std::string name) {
    return model::CodeLink{std::move(language), "", std::move(name), ""};
}

TEST(CodeLanguages, RemovingLinksOfOneLanguageKeepsTheOthersInOrder) {
    std::vector<model::CodeLink> links = {link("react", "A"), link("swiftui", "B"), link("React", "C"),
                                          link("react", "D"), link("compose", "E")};
    remove_links_for_language(links, CodeLanguage::React);
    ASSERT_EQ(links.size(), 3u);
    // Stored texts match byte for byte: "React" is not the id.
    EXPECT_EQ(links[0].name, "B");
    EXPECT_EQ(links[1].name, "C");
    EXPECT_EQ(links[2].name, "E");
    // With nullopt no language is compared: the three links left by the first call go as well,
    // including "React", which no id matched.
    remove_links_for_language(links, std::nullopt);
    EXPECT_TRUE(links.empty());
}

}  // namespace
}  // namespace brendosta::engine
