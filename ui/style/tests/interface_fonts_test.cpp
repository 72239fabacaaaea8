/*
 * Checks how scripts are derived from language tags and texts, how the per-frame decision goes
 * from one install to the next, and which families the fallback search asks for. The decision test
 * carries one state and one input through successive calls, so the order of its steps matters. The
 * fallback test uses a lookup that records its questions and finds nothing.
 */
#include "ui/style/interface_fonts.h"

#include <gtest/gtest.h>

namespace brendosta::ui {
namespace {

TEST(InterfaceFonts, ScriptsOfLanguagesAndTexts) {
    EXPECT_EQ(script_fonts_for_language("zh-Hant"), 4);
    EXPECT_EQ(script_fonts_for_language("pt-BR"), 0);
    EXPECT_EQ(script_fonts_for_language("JA"), 0);
    EXPECT_EQ(script_fonts_for_language("jpn"), 0);
    EXPECT_EQ(script_fonts_for_language("ja"), 5);
    EXPECT_EQ(script_fonts_for_language("bn"), 8);
    // Han gives 4 and hiragana 1, so the mixed text gives 5.
    EXPECT_EQ(text_script_flags("\u6F22\u5B57\u3072\u3089\u304C\u306A"), 5);
    EXPECT_EQ(text_script_flags("\uD55C\uAE00"), 2);
    // A fullwidth Latin letter counts as Han, the halfwidth sound mark after it as kana.
    EXPECT_EQ(text_script_flags("\uFF21"), 4);
    EXPECT_EQ(text_script_flags("\uFF70"), 1);
    EXPECT_EQ(text_script_flags("\u0985\u09AE\u09BE\u09B0"), 8);
    EXPECT_EQ(text_script_flags("Layer 1"), 0);
    EXPECT_EQ(text_script_flags(""), 0);
}

TEST(InterfaceFonts, FlagsOnlyGrowAndDocumentsAreNotScannedDuringDrags) {
    InterfaceFontState state;
    FontFrameInput in;
    in.language_tag = "en";
    in.system_fonts_ready = true;
    // The base set goes in alone, even with the system fonts ready; the scripts follow on the next
    // call.
    EXPECT_EQ(update_interface_fonts(state, in), FontInstall::base);
    EXPECT_EQ(update_interface_fonts(state, in), FontInstall::scripts);  // first install for "en"
    EXPECT_EQ(update_interface_fonts(state, in), FontInstall::none);
    const std::vector<std::string> hangul = {"\uD55C"};
    in.typed = hangul;
    EXPECT_EQ(update_interface_fonts(state, in), FontInstall::scripts);
    EXPECT_EQ(state.flags, 2);
    in.typed = {};
    in.language_tag = "ja";
    EXPECT_EQ(update_interface_fonts(state, in), FontInstall::scripts);
    // Hangul (2) stays from the typed text and Japanese adds 5, which makes 7.
    EXPECT_EQ(state.flags, 7);
    in.language_tag = "en";
    EXPECT_EQ(update_interface_fonts(state, in), FontInstall::scripts);  // another language, same fonts kept
    EXPECT_EQ(state.flags, 7);
    int scans = 0;
    in.document = 41;
    in.document_flags = [&] {
        ++scans;
        return std::uint8_t{8};
    };
    // A new snapshot waits while a button is held, and the same one is scanned on the first call
    // after the release.
    in.button_held = true;
    EXPECT_EQ(update_interface_fonts(state, in), FontInstall::none);
    EXPECT_EQ(scans, 0);
    in.button_held = false;
    EXPECT_EQ(update_interface_fonts(state, in), FontInstall::scripts);
    EXPECT_EQ(state.flags, 15);
    EXPECT_EQ(scans, 1);
    in.document = 42;
    EXPECT_EQ(update_interface_fonts(state, in), FontInstall::none);
    EXPECT_EQ(scans, 1);  // every script is in: nothing more to look for
}

TEST(InterfaceFonts, FallbackFacesFollowTheLanguageAndSkipCoveredSamples) {
    std::vector<std::pair<char32_t, std::string>> asked;
    std::vector<std::string> bengali;
    const FaceForChar lookup =
        [&](char32_t c, const std::vector<std::string>& families) -> std::optional<text::SharedFace> {
        // Only the first family is recorded, which is enough to see the language's preference;
        // Bengali's list is kept whole for the check of its end.
        asked.emplace_back(c, families.front());
        if (c == U'\u0985') bengali = families;
        return std::nullopt;
    };
    script_fallback_faces(
        kScriptHan | kScriptBengali, "zh-Hans", [](char32_t) { return false; }, lookup);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], (std::pair<char32_t, std::string>{U'\u4EEC', "Noto Sans CJK SC"}));
    EXPECT_EQ(asked[1], (std::pair<char32_t, std::string>{U'\u0985', "Noto Sans Bengali"}));
    asked.clear();
    // With the samples covered by the built-in fonts, the lookup is not called at all.
    script_fallback_faces(
        kScriptKana | kScriptHan, "ja", [](char32_t) { return true; }, lookup);
    EXPECT_TRUE(asked.empty());
    // Bengali is looked for through its whole list, down to the last family tried.
    ASSERT_FALSE(bengali.empty());
    EXPECT_EQ(bengali.back(), "Lohit Bengali");
    EXPECT_TRUE(ui_fonts_have_glyph("en", U'A'));
    EXPECT_TRUE(ui_fonts_have_glyph("ja", U'\u3042'));
    EXPECT_FALSE(ui_fonts_have_glyph("zh-Hans", U'\u4F60'));  // BIZ UDPGothic is passed over for Chinese
}

}  // namespace
}  // namespace brendosta::ui
