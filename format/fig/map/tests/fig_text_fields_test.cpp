/*
 * Checks how text fields such as spacing, line height, fonts and list settings are resolved when a
 * built file is mapped to JSON. One test stacks an instance's override on the fields of a symbol's
 * text and looks at the resulting style. The other gives single characters their own style, then
 * feeds the mapped tree and its networks to the REST importer to see the paragraph fields arrive
 * in the model.
 */
#include <gtest/gtest.h>

#include "format/fig/map/fig_map.h"
#include "format/fig/map/tests/fig_builder.h"
#include "format/rest/import_core.h"
#include "model/tree.h"

namespace brendosta::format::fig {
namespace {

using namespace testing;
using json = brendosta::json::Json;

// Without a number the object still names its unit, which is a case of its own: a raw line height
// then reads as 100 and comes out as 10000 percent.
KiwiValue units(std::optional<float> value, std::string unit) {
    std::vector<Entry> e{{"units", en(std::move(unit))}};
    if (value) e.push_back({"value", num(*value)});
    return obj(std::move(e));
}

// A text of two stacked records: its own fields, then an override record laid over them in an instance.
TEST(FigTextFields, TypeStyleOfTheStack) {
    struct Case {
        std::string name;
        // The first list goes on the text inside the symbol, the second on the instance's override
        // for that text.
        std::vector<Entry> own, over;
        // A null stands for a key that must be absent. Keys not listed are not checked.
        json want;  // the keys of the style checked
    };
    // Spacing is converted to pixels at the font size: 5 percent of 20 is 1, raw 2 at 20 is 40,
    // and raw 1 without a size uses 12. Two rules decide a stacked field. A font name or leading
    // trim in the override wins even when its value is unusable or unknown, but list spacing and
    // hanging list skip an override of the wrong type and fall back to the text's own 8 and true.
    const std::vector<Case> cases = {
        {"percent spacing",
         {{"fontSize", num(20)}, {"letterSpacing", units(5, "PERCENT")}},
         {},
         {{"_letterSpacingPercent", 5.0}, {"letterSpacing", 5.0 / 100 * 20}}},
        {"raw spacing",
         {{"fontSize", num(20)}, {"letterSpacing", units(2, "RAW")}},
         {},
         {{"letterSpacing", 40.0}}},
        {"spacing as a plain number", {{"letterSpacing", num(3)}}, {}, {{"letterSpacing", 0.0}}},
        {"spacing at the default size", {{"letterSpacing", units(1, "RAW")}}, {}, {{"letterSpacing", 12.0}}},
        {"intrinsic line height",
         {{"lineHeight", units(100, "PERCENT")}},
         {},
         {{"lineHeightUnit", "INTRINSIC_%"}, {"lineHeightPercentFontSize", nullptr}}},
        {"raw line height",
         {{"lineHeight", units(1.5f, "RAW")}},
         {},
         {{"lineHeightUnit", "FONT_SIZE_%"}, {"lineHeightPercentFontSize", 150.0}}},
        {"raw line height without a value",
         {{"lineHeight", units(std::nullopt, "RAW")}},
         {},
         {{"lineHeightPercentFontSize", 10000.0}}},
        {"a font name that is not an object decides",
         {{"fontName", obj({{"family", str("Inter")},
                            {"style", str("SemiBold")},
                            {"postscript", str("Inter-SemiBold")}})}},
         {{"fontName", str("x")}},
         {{"fontFamily", nullptr}, {"fontStyle", nullptr}, {"fontPostScriptName", nullptr}}},
        {"font names",
         {{"fontName", obj({{"family", str("Inter")},
                            {"style", str("SemiBold")},
                            {"postscript", str("Inter-SemiBold")}})}},
         {},
         {{"fontFamily", "Inter"}, {"fontStyle", "Semi Bold"}, {"fontPostScriptName", "Inter-SemiBold"}}},
        {"leading trim: the plain copy wins",
         {{"leadingTrim", en("CAP_HEIGHT")}},
         {{"leadingTrim", en("FOO")}},
         {{"leadingTrim", "FOO"}}},
        {"list spacing walks past a boolean",
         {{"listSpacing", num(8)}, {"hangingList", flag(true)}},
         {{"listSpacing", flag(true)}, {"hangingList", uint(0)}},
         {{"listSpacing", 8.0}, {"hangingList", true}}},
        {"skip ink", {{"textDecorationSkipInk", flag(true)}}, {}, {{"textDecorationSkipInk", true}}},
    };
    for (const Case& c : cases) {
        FigBuilder b;
        b.add(0, "DOCUMENT", std::nullopt);
        b.add(1, "CANVAS", 0, "a");
        b.add(20, "SYMBOL", 1, "a");
        b.add(21, "TEXT", 20, "a", c.own);
        std::vector<Entry> over = c.over;
        // Names the symbol's text 1:21 as the target, which is what ties the override to that
        // layer.
        over.insert(over.begin(), {"guidPath", obj({{"guids", arr({guid(1, 21)})}})});
        b.add(40, "INSTANCE", 1, "b",
              {{"symbolData", obj({{"symbolID", guid(1, 20)}, {"symbolOverrides", arr({obj(over)})}})}});
        const auto r = map_fig_document(b.message(), "Design", 100);
        // Child 1 is the instance, sorted after the symbol, and its first child is the copy of the
        // text with the override applied.
        const json& style = r.tree["document"]["children"][0]["children"][1]["children"][0]["style"];
        for (const auto& [key, value] : c.want.items()) {
            if (value.is_null())
                EXPECT_FALSE(style.contains(key)) << c.name << " " << key;
            else
                EXPECT_EQ(style.value(key, json()), value) << c.name << " " << key;
        }
    }
}

TEST(FigTextFields, CharacterOverridesAndParagraphFieldsImport) {
    struct Case {
        KiwiArray ids;
        std::optional<std::string> key;
    };
    // Ids are cut to whole numbers and negative ones become 0, both in the character list and in
    // the table: 2.7 meets 2 under the key "2", and -3 meets -1 under "0". In the first row no
    // character uses a style, so the table is left out although it has an entry.
    const std::vector<Case> cases = {
        {{uint(0), uint(0), uint(0)}, std::nullopt},
        {{uint(0), num(2.7f), uint(2)}, "2"},
        {{uint(0), KiwiValue{std::int64_t{-3}}, uint(2)}, "0"},
    };
    for (const Case& c : cases) {
        FigBuilder b;
        b.add(0, "DOCUMENT", std::nullopt);
        b.add(1, "CANVAS", 0, "a");
        b.add(
            5, "TEXT", 1, "a",
            {{"fontSize", num(10)},
             {"listSpacing", num(6)},
             {"hangingPunctuation", flag(true)},
             {"leadingTrim", en("CAP_HEIGHT")},
             {"textData", obj({{"characters", str("abc")},
                               {"characterStyleIDs", arr(c.ids)},
                               {"styleOverrideTable",
                                arr({obj({{"styleID", c.key == "0" ? KiwiValue{std::int64_t{-1}} : num(2.7f)},
                                          {"letterSpacing", units(1, "RAW")}})})}})}});
        // Not const, because the networks are moved out of it further down. The tree is only read
        // there, so the reference to the layer stays valid.
        auto mapped = map_fig_document(b.message(), "Design", 100);
        const json& t = mapped.tree["document"]["children"][0]["children"][0];
        EXPECT_EQ(t.contains("styleOverrideTable"), c.key.has_value());
        if (c.key) {
            // Units of a range convert at the layer's font size.
            EXPECT_EQ(t["styleOverrideTable"][*c.key]["letterSpacing"], 10.0) << *c.key;
            // One id for each character of "abc".
            EXPECT_EQ(t["characterStyleOverrides"].size(), 3u);
        }
        auto r = rest::import_rest_file(mapped.tree, nullptr, {}, std::move(mapped.networks), 100, true);
        // Has to stop the test on failure, since the result is dereferenced right after.
        ASSERT_TRUE(r);
        const model::Node& page = *model::node_by_id(r->document, r->document.pages[0]);
        const auto& text = *std::get<model::Text>(model::node_by_id(r->document, page.children.at(0))->kind);
        EXPECT_EQ(text.list_spacing, 6);
        EXPECT_TRUE(text.hanging_punctuation);
        // Never set in the input, so it must stay false next to the hanging punctuation that was
        // set.
        EXPECT_FALSE(text.hanging_list);
        EXPECT_EQ(text.leading_trim, model::LeadingTrim::capHeight);
    }
}

}  // namespace
}  // namespace brendosta::format::fig
