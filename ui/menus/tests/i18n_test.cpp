/*
 * Checks how a key becomes shown text: the chosen language's catalogue is searched first, then its
 * fallback, then the key itself serves as the text. On top of that come the choice of a plural
 * form, the filling of placeholders and the labels of commands. The chosen language and the
 * installed catalogue are state that the tests share, so tests that switch language use a fixture
 * that returns to English. The table and catalogue tests choose no language: they walk the
 * language table and check the order, key sets and plural forms that the look-ups depend on.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/menu_model.h"
#include "engine/registry.h"
#include "ui/i18n/catalogues.h"
#include "ui/i18n/interface_language.h"
#include "ui/i18n/lookup.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui::i18n {
namespace {

// The language outlives a single test, so TearDown goes back to English whatever a test chose. It
// does not touch the installed catalogue: a test that installs one has to take it out again
// itself.
class Translation : public ::testing::Test {
  protected:
    void TearDown() override { set_language("en", std::nullopt); }
    static void use(std::string_view code) {
        set_language(code, std::nullopt);
        // Confirms that the code was accepted as it stands, so that a later mismatch is about
        // texts and not about the language. A failed ASSERT leaves only this function; the calling
        // test goes on.
        ASSERT_EQ(current_language_code(), code);
    }
};

TEST_F(Translation, FallsBackThroughTheChainToEnglish) {
    use("es-419");
    EXPECT_EQ(tr_or_key("Gradient"), "Gradiente");  // the overlay's own text
    EXPECT_EQ(tr_or_key("Add a category"), "Agregar una categoría");
    EXPECT_EQ(tr_or_key("Cancel"), "Cancelar");   // only its fallback "es" has it
    EXPECT_EQ(tr("No such text"), std::nullopt);  // held by neither: English, the key itself
    EXPECT_EQ(tr_or_key("No such text"), "No such text");
    // The template is looked up first and filled afterwards; with no entry, the key is the
    // template.
    EXPECT_EQ(tr_format("No {what} text", {{"what", "such"}}), "No such text");
    // Without an entry there is no singular to choose, so the key serves for a count of 1 too.
    EXPECT_EQ(tr_plural("{n} unknown things", 1), "1 unknown things");
    // Exact bytes: no case folding, no trimming.
    EXPECT_EQ(tr("cancel"), std::nullopt);
    EXPECT_EQ(tr("Cancel "), std::nullopt);
}

TEST_F(Translation, PluralEntryGivesItsOtherForm) {
    use("ru");
    // With no count given, a plural entry reads as its `other` form and {n} stays unfilled. This
    // wording differs from the ones Russian uses for 2 ("Выделены 2 слоя") and for 5 ("Выделено 5
    // слоёв").
    EXPECT_EQ(tr("{n} layers selected"), "Выделено {n} слоя");
    use("en");
    EXPECT_EQ(tr("{n} layers selected"), "{n} layers selected");
}

// The same buffer holding another text of the same length finds that text's entry, not the one found
// for its earlier content; a text that isn't there is never found.
// A kept text follows every change of language and of the installed catalogue: after each it reads what
// a fresh look-up reads.
TEST_F(Translation, AKeptTextFollowsTheLanguageAndTheInstalledCatalogue) {
    // One object is read through all the steps; making a new one for each would hide a text that
    // keeps an outdated value.
    const KeptText width{"Width"};
    EXPECT_EQ(width.get(), "Width");
    // Each step either chooses a language or installs a catalogue, and changes what the text reads.
    struct Step {
        const char* language;  // none: install `installed`
        TranslationCatalogue installed;
    };
    // The readings go from "Width" to German's own, to "Weite", back to German's own and to
    // "Width". Each has to differ from the one before it, so the order of the steps matters. The
    // third step also empties the installed catalogue, which would otherwise stay in place for
    // later tests.
    const Step steps[] = {
        {"de", {}},                       // German's own
        {nullptr, {{"Width", "Weite"}}},  // an installed catalogue first
        {nullptr, {}},                    // and gone again
        {"en", {}},
    };
    // A copy of its own, so the old reading can still be compared after the language has changed.
    std::string before(width.get());
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        if (steps[i].language)
            set_language(steps[i].language, std::nullopt);
        else
            install_translations(steps[i].installed);
        // The first check compares with a fresh look-up, the second shows that the step really
        // changed something; without it, two readings that are both out of date could agree.
        EXPECT_EQ(width.get(), ui::tr("Width"));
        EXPECT_NE(width.get(), before);
        before = std::string(width.get());
    }
    EXPECT_EQ(width.get(), "Width");
}

// "Cancel", "Delete" and "Xyzzyq" are six bytes each, so address and length stay the same while
// the content changes. A look-up that remembered results by address and length alone would return
// the entry of the earlier text.
TEST(CatalogueLookup, AReusedBufferFindsItsNewText) {
    const Catalogue english = language_table()[0].texts;
    std::string text = "Cancel";
    const char* const where = text.data();
    // In the second round "Cancel" follows the miss on "Xyzzyq" in the same buffer, so a
    // remembered miss would show up as well.
    for (int round = 0; round < 2; ++round) {
        text.assign("Cancel");
        const CatalogEntry* cancel = find_entry(english, text);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->key, "Cancel");
        text.assign("Delete");
        // If the assignment had moved the buffer, the look-ups below would no longer test reuse,
        // so the test stops here.
        ASSERT_EQ(text.data(), where);
        const CatalogEntry* remove = find_entry(english, text);
        ASSERT_NE(remove, nullptr);
        EXPECT_EQ(remove->key, "Delete");
        text.assign("Xyzzyq");
        EXPECT_EQ(find_entry(english, text), nullptr);
    }
}

TEST(PluralRules, CategoriesByLanguageCode) {
    using enum PluralCategory;
    struct Case {
        std::string_view code;
        std::vector<std::uint64_t> counts;
        PluralCategory want;
    };
    // Russian goes by the last digits: 21 and 101 are `one`, yet 11 and 111 are `many`. In Polish
    // only 1 itself is `one`, so 21 is `many`. Czech takes `few` for 2 to 4 alone, so 22 is
    // `other` there but `few` in Polish. "pt" does not inherit the rule of "pt-BR", hence `other`
    // for 0.
    const std::vector<Case> cases = {
        {"ru", {1, 21, 101}, one},
        {"ru", {2, 3, 4, 22, 102}, few},
        {"ru", {0, 5, 11, 12, 13, 14, 111, 112}, many},
        {"pl", {1}, one},
        {"pl", {2, 4, 22}, few},
        {"pl", {0, 5, 12, 21, 112}, many},
        {"cs", {1}, one},
        {"cs", {2, 3, 4}, few},
        {"cs", {0, 5, 22}, other},
        {"fr", {0, 1}, one},
        {"fr", {2}, other},
        {"pt-BR", {0, 1}, one},
        {"en", {1}, one},
        {"en", {0, 2}, other},
        {"ja", {0, 1, 2}, other},
        {"ko", {1}, other},
        {"zh-Hans", {1}, other},
        {"pt", {0}, other},  // the code is compared whole
    };
    for (const Case& c : cases)
        for (std::uint64_t n : c.counts)
            EXPECT_EQ(plural_category(c.code, n), c.want) << c.code << " " << n;
}

TEST_F(Translation, RussianLayersSelected) {
    use("ru");
    // The verb changes along with the noun, so each form is a whole sentence. 21 takes the form of
    // 1, 102 that of 2, while 11 takes that of 5 although it ends in 1.
    for (const auto& [n, want] :
         std::vector<std::pair<std::uint64_t, std::string>>{{1, "Выделен 1 слой"},
                                                            {2, "Выделены 2 слоя"},
                                                            {5, "Выделено 5 слоёв"},
                                                            {21, "Выделен 21 слой"},
                                                            {11, "Выделено 11 слоёв"},
                                                            {102, "Выделены 102 слоя"}})
        EXPECT_EQ(tr_plural("{n} layers selected", n), want) << n;
}

TEST_F(Translation, PluralRuleIsTheSupplyingCatalogues) {
    // French calls 0 "one" by its own rule; for a key it doesn't hold, English supplies forms and rule.
    use("fr");
    // The French rule puts 0 under `one`, which gives the singular; the English rule would have
    // chosen the plural.
    EXPECT_EQ(tr_plural("{n} layers selected", 0), "0 calque sélectionné");
    EXPECT_EQ(tr_plural("{n} layers selected", 2), "2 calques sélectionnés");
    EXPECT_EQ(tr_plural("{n} unknown things", 0), "0 unknown things");
    EXPECT_EQ(tr_plural("{n} unknown things", 1), "1 unknown things");
    // The overlay holds no entry: its fallback supplies forms and rule.
    use("es-419");
    EXPECT_EQ(tr_plural("{n} layers selected", 1), "1 capa seleccionada");
    EXPECT_EQ(tr_plural("{n} layers selected", 0), "0 capas seleccionadas");
    use("de");
    EXPECT_EQ(tr_plural("{n} layers selected", 1), "1 Ebene ausgewählt");
    EXPECT_EQ(tr_plural("{n} layers selected", 3), "3 Ebenen ausgewählt");
}

TEST_F(Translation, PluralCountWinsOverACallersN) {
    // The count both selects the form and fills {n}, so a caller's own "n" can't make the number
    // disagree with the grammar.
    EXPECT_EQ(tr_plural("{n} layers selected", 4, {{"n", "forty"}}), "4 layers selected");
    // The caller's other arguments are filled in beside the count.
    EXPECT_EQ(tr_plural("{n} of {name}", 2, {{"name", "Card"}}), "2 of Card");
}

TEST(FormatPlaceholders, Cases) {
    // Only "n" is supplied, so {name} below shows that an unknown placeholder is left as written.
    const std::vector<NamedArg> three = {{"n", 3}};
    struct Case {
        std::string_view templ, want;
    };
    // Doubled braces are no escape: in "{{n}}" the inner {n} is filled and the outer pair stays,
    // giving "{3}". An opening brace that meets another before a closing one is plain text, so
    // "{x{n}" gives "{x3". Unpaired braces are kept and cause no failure.
    for (const Case& c : std::vector<Case>{
             {"{n} and {name}", "3 and {name}"},
             {"{{n}}", "{3}"},
             {"{{n}", "{3"},
             {"open {n", "open {n"},
             {"close } here {n}", "close } here 3"},
             {"{}", "{}"},
             {"{n}{n}", "33"},
             {"{x{n}", "{x3"},
             {"", ""},
         })
        EXPECT_EQ(format_placeholders(c.templ, three), c.want) << c.templ;
    EXPECT_EQ(format_placeholders("{n} {name}", {}), "{n} {name}");
    // The first of two arguments of one name; values of every kind render.
    EXPECT_EQ(format_placeholders("{a}", {{"a", "first"}, {"a", "second"}}), "first");
    // The unsigned value is the largest that 64 bits hold; passing through a signed type would
    // turn it into -1.
    EXPECT_EQ(
        format_placeholders(
            "{i} {u} {d} {s}",
            {{"i", -2}, {"u", std::uint64_t{18446744073709551615ull}}, {"d", 2.5}, {"s", std::string("x")}}),
        "-2 18446744073709551615 2.5 x");
    EXPECT_EQ(format_placeholders("{}", {{"", "empty"}}), "empty");
}

TEST_F(Translation, CommandLabels) {
    use("cs");
    // The first argument chooses the table: true reads the short menu label, false the full
    // command label.
    EXPECT_EQ(command_label_lookup(true, "bool.union", "Union selection"), "Sjednotit");
    EXPECT_EQ(command_label_lookup(false, "bool.union", "Union selection"), "Sjednotit výběr");
    // The stored label has no "…"; it is added because the caller's default ends in one.
    EXPECT_EQ(command_label("bool.union", "Union…"), "Sjednotit výběr…");
    // An id without a label gives the caller's default unchanged, ellipsis included.
    EXPECT_EQ(command_label("no.such.command", "New design file…"), "New design file…");
    // A label that ends in "…" keeps one.
    use("es-419");
    EXPECT_EQ(command_label("bool.union", "Union…"), "Unir selección…");   // the fallback's label
    EXPECT_EQ(command_label_lookup(true, "bool.union", "Union"), "Unir");  // the fallback's menu label
    // Never a search of the interface texts: "Cancel" is an English text, not a command id.
    EXPECT_EQ(command_label("Cancel", "Default"), "Default");
    use("bn");
    EXPECT_EQ(command_label_lookup(true, "no.such.command", "Union selection"), "Union selection");
    use("en");
    EXPECT_EQ(command_label_lookup(true, "bool.union", "Union selection"), "Union selection");
}

TEST_F(Translation, DraftNoticeNamesTheLanguageNatively) {
    use("de");
    EXPECT_EQ(draft_notice(),
              "Deutsch: Entwurf der Übersetzung, wartet auf die Durchsicht durch Muttersprachler.");
    // Every language but English is a draft, each named in its own language.
    for (auto [code, native] :
         {std::pair{"fi", "Suomi"}, {"tr", "Türkçe"}, {"ru", "Русский"}, {"sv", "Svenska"}}) {
        use(code);
        const auto notice = draft_notice();
        // Stops before the notice is dereferenced if the language has none.
        ASSERT_TRUE(notice) << code;
        EXPECT_TRUE(notice->starts_with(native)) << *notice;
    }
    use("en");
    EXPECT_EQ(draft_notice(), std::nullopt);
    ASSERT_TRUE(current_language());
    EXPECT_EQ(current_language()->native_name, "English");
}

TEST(LanguageTable, NineteenRowsInTheirOrder) {
    const auto& table = language_table();
    std::set<std::string_view> drafts;
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].code, kLanguageCodes[i]);
        // A fallback is an index into this same table: "es-419" in row 5 points to row 4, the
        // others to English in row 0. English points to itself, so following fallbacks has to end
        // at row 0.
        EXPECT_EQ(table[i].fallback, table[i].code == "es-419" ? 4u : 0u);
        if (table[i].draft) drafts.insert(table[i].code);
    }
    // No translation has had a native speaker's review yet: every language but English is a draft.
    EXPECT_EQ(drafts.size(), 18u);
    EXPECT_FALSE(drafts.count("en"));
    EXPECT_EQ(table[5].native_name, "Español (Latinoamérica)");
    EXPECT_EQ(table[18].native_name, "简体中文");
}

// The invariants the generator promises and the lookups rely on.
TEST(Catalogues, SortedSubsetsWithTheFormsTheirRulesUse) {
    const auto& table = language_table();
    std::set<std::string_view> commands;
    for (const engine::CommandRecord& rec : engine::all_commands())
        commands.insert(rec.id);
    // Labels may name a command that stands only in the menu model, so its rows are added to the
    // registry's ids. Separators carry no command to collect.
    for (const engine::MenuModelRow& row : engine::MENU_MODEL)
        if (!row.is_separator()) commands.insert(row.command);
    // A closed list: a menu label for any other command fails the test until its id is added here.
    const std::set<std::string_view> menu_ids = {"bool.exclude",
                                                 "bool.flatten",
                                                 "bool.intersect",
                                                 "bool.subtract",
                                                 "bool.union",
                                                 "edit.copyAsCss",
                                                 "edit.copyAsPng",
                                                 "edit.copyAsSvg",
                                                 "edit.copyAsText",
                                                 "edit.copyLink",
                                                 "file.duplicate",
                                                 "file.import",
                                                 "file.rename",
                                                 "libraries.open",
                                                 "select.sameEffect",
                                                 "select.sameFill",
                                                 "select.sameFont",
                                                 "select.sameInstance",
                                                 "select.sameProperties",
                                                 "select.sameStroke",
                                                 "select.sameText",
                                                 "text.alignCenter",
                                                 "text.alignJustify",
                                                 "text.alignLeft",
                                                 "text.alignRight",
                                                 "view.assets",
                                                 "view.design",
                                                 "view.layers",
                                                 "view.outlines",
                                                 "view.outlinesHiddenLayers",
                                                 "view.outlinesObjectBounds",
                                                 "view.outlinesSelection",
                                                 "view.prototype",
                                                 "view.themeDark",
                                                 "view.themeLight",
                                                 "view.themeSystem"};
    // Strictly less between neighbours proves both the order and the absence of duplicates.
    // Catalogues with no entry or just one pass.
    auto sorted_unique = [](Catalogue c) {
        for (std::size_t i = 1; i < c.size(); ++i)
            if (!(c[i - 1].key < c[i].key)) return false;
        return true;
    };
    for (const LanguageInfo& lang : table) {
        SCOPED_TRACE(lang.code);
        EXPECT_TRUE(sorted_unique(lang.texts));
        EXPECT_TRUE(sorted_unique(lang.command_labels));
        EXPECT_TRUE(sorted_unique(lang.menu_labels));
        // A mask of the forms an entry may carry besides `other`: 1 is `one`, 2 is `few`, 4 is
        // `many`. Czech may have 3, Polish and Russian 7. A language whose rule gives `other` for
        // every count has 0.
        std::uint8_t allowed = 1;  // one
        if (lang.code == "cs") allowed = 1 | 2;
        if (lang.code == "pl" || lang.code == "ru") allowed = 1 | 2 | 4;
        for (std::string_view c : {"id", "ja", "ko", "tr", "zh-Hans"})
            if (lang.code == c) allowed = 0;
        for (const CatalogEntry& e : lang.texts) {
            // Every translated key must exist in English; the reverse isn't required, since a
            // missing key falls back. The assertion also protects the dereference below.
            const CatalogEntry* en = find_entry(table[0].texts, e.key);
            ASSERT_NE(en, nullptr) << e.key;
            EXPECT_EQ(en->plural, e.plural) << e.key;
            // Only surplus forms fail: `many` in a Czech entry leaves 4 & ~3 = 4. A form that is
            // missing passes.
            EXPECT_EQ(e.forms & ~allowed, 0) << e.key;
        }
        for (Catalogue labels : {lang.command_labels, lang.menu_labels})
            for (const CatalogEntry& e : labels) {
                // Labels are read without a count, so a plural entry would have no use among them.
                EXPECT_FALSE(e.plural) << e.key;
                EXPECT_TRUE(commands.count(e.key)) << e.key << " is no command";
            }
        for (const CatalogEntry& e : lang.menu_labels)
            EXPECT_TRUE(menu_ids.count(e.key)) << e.key;
    }
    // English labels are the callers' defaults; every other language names the commands in its own words.
    EXPECT_TRUE(table[0].command_labels.empty());
    EXPECT_TRUE(table[0].menu_labels.empty());
    EXPECT_FALSE(table[1].command_labels.empty());
    // English plural entries are keyed by their `other` form and carry `one`.
    for (const CatalogEntry& e : table[0].texts) {
        if (!e.plural) {
            EXPECT_EQ(e.other, e.key);
            continue;
        }
        // Key and `other` form are the same for plural entries too, which is why English gives the
        // key back when no count is passed.
        EXPECT_EQ(e.other, e.key);
        // The mask leaves out `other`, so 1 means that `one` is the only additional form.
        EXPECT_EQ(e.forms, 1) << e.key;
    }
    const CatalogEntry* layers = find_entry(table[0].texts, "{n} layers selected");
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->one, "{n} layer selected");
}

TEST(Catalogues, SearchComparesRawBytes) {
    // Already in byte order: "A" comes before the longer "AB", capitals before "a", and the
    // two-byte "é" last. Its first byte, 0xC3, is negative as a signed char, so a signed
    // comparison would place it before "A" and the search could miss it.
    static constexpr std::array<CatalogEntry, 4> kSorted = {{{.key = "A", .other = "1"},
                                                             {.key = "AB", .other = "2"},
                                                             {.key = "a", .other = "3"},
                                                             {.key = "\xc3\xa9", .other = "4"}}};
    for (const auto& e : kSorted) {
        const CatalogEntry* f = find_entry(kSorted, e.key);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->other, e.other);
    }
    // "B" would lie between "AB" and "a": a miss in the middle must give null, not a neighbour.
    EXPECT_EQ(find_entry(kSorted, "B"), nullptr);
    EXPECT_EQ(find_entry(kSorted, ""), nullptr);
    // An empty catalogue gives null without an entry being read.
    EXPECT_EQ(find_entry(Catalogue{}, "A"), nullptr);
}

}  // namespace
}  // namespace brendosta::ui::i18n
