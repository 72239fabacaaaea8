// The screen rules on a small drawn screen: clean, it keeps them all; each planted fault is found by its
// rule and by no other.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "apps/brendosta/tests/screens/screen_rules.h"
#include "json/text_reader.h"

namespace brendosta::app {
namespace {

// 200 × 100 pixels of #F0F0F0 with a white pop-up at [20,20,120,80], on which "Label" is inked in
// #222222 at [30,30,70,42] (every other pixel of its row of glyphs).
struct Drawn {
    ui_support::CapturedFrame shot{200, 100, std::vector<std::uint8_t>(200 * 100 * 4, 0xF0)};
    json::Json report;

    Drawn() {
        fill(20, 20, 120, 80, 0xFF);
        for (int y = 32; y < 40; ++y)
            for (int x = 31; x < 69; x += 2)
                pixel(x, y, 0x22);
        report = *json::json_value_from_text(R"({
            "size": [200, 100], "scale": 1,
            "windows": [{"name": "main", "kind": "window", "order": 0, "rect": [0, 0, 200, 100]},
                        {"name": "list", "kind": "popup", "order": 1, "parent": 0, "rect": [20, 20, 120, 80]}],
            "texts": [{"text": "Label", "box": [30, 30, 70, 42], "ink": [30, 31, 70, 41],
                       "clip": [20, 20, 120, 80], "colour": [34, 34, 34, 255], "window": 1}],
            "controls": [{"rect": [30, 30, 70, 42], "name": "Label"}],
            "nodes": [{"rect": [30, 30, 70, 42], "name": "Label", "container": false, "clipped": false},
                      {"rect": [20, 20, 120, 80], "name": "", "container": true, "clipped": false}]})");
    }
    void pixel(int x, int y, std::uint8_t v) {
        std::uint8_t* p = &shot.pixels[4 * (static_cast<std::size_t>(y) * 200 + x)];
        p[0] = p[1] = p[2] = v;
        p[3] = 255;
    }
    void fill(int x0, int y0, int x1, int y1, std::uint8_t v) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                pixel(x, y, v);
    }
};

std::string faults_of(const std::vector<RuleResult>& results) {
    std::string out;
    for (const RuleResult& r : results)
        if (!r.faults.empty()) out += r.rule + " ";
    return out;
}

TEST(ScreenRules, ACleanScreenKeepsEveryRule) {
    Drawn d;
    const auto results = check_screen_rules(d.shot, d.report);
    ASSERT_EQ(results.size(), 5u);
    EXPECT_EQ(faults_of(results), "");
    for (const RuleResult& r : results)
        EXPECT_GT(r.checked, 0u) << r.rule;
}

TEST(ScreenRules, EachPlantedFaultIsFoundByItsRule) {
    struct Case {
        const char* name;
        std::function<void(Drawn&)> plant;
        const char* found;
    };
    const Case cases[] = {
        // The row that only shows when hovered: white ink on the white list.
        {"white on white",
         [](Drawn& d) {
             d.report["texts"][0]["colour"] = json::Json::array({255, 255, 255, 255});
             d.fill(30, 30, 70, 42, 0xFF);
         },
         "contrast "},
        // Light grey on white stays under 3:1.
        {"faint text",
         [](Drawn& d) {
             d.report["texts"][0]["colour"] = json::Json::array({190, 190, 190, 255});
             for (int y = 32; y < 40; ++y)
                 for (int x = 31; x < 69; x += 2)
                     d.pixel(x, y, 190);
         },
         "contrast "},
        {"a pop-up past the window's edge",
         [](Drawn& d) {
             d.report["windows"][1]["rect"] = json::Json::array({120, 20, 220, 80});
         },
         "inside "},
        {"a list under the window it was opened from",
         [](Drawn& d) {
             d.report["windows"][0]["order"] = 2;
             d.report["windows"][1]["parent"] = 2;
         },
         "inside "},
        {"a plain window over a list",
         [](Drawn& d) {
             d.report["windows"].push_back(*json::json_value_from_text(
                 R"({"name": "picker", "kind": "window", "order": 2, "rect": [100, 10, 190, 90]})"));
         },
         "inside "},
        // A button's text hanging out of its dialog, which clips it at a wider rectangle.
        {"a text past its pop-up's edge",
         [](Drawn& d) {
             d.report["texts"][0]["box"] = json::Json::array({100, 30, 140, 42});
             d.report["texts"][0]["ink"] = json::Json::array({100, 31, 140, 41});
             d.report["texts"][0]["clip"] = json::Json::array({20, 20, 160, 80});
         },
         "inside "},
        {"a nameless field", [](Drawn& d) { d.report["controls"][0]["name"] = ""; }, "names "},
        {"a name that holds its shortcut",
         [](Drawn& d) { d.report["controls"][0]["name"] = "Label  Ctrl+L"; }, "names "},
        {"a node's name that holds its shortcut",
         [](Drawn& d) { d.report["nodes"][0]["name"] = "Label  Ctrl+L"; }, "names "},
        {"a field with no node", [](Drawn& d) { d.report["controls"][0]["name"] = nullptr; }, "names "},
        // A push button without a name over a whole bar, which no keyboard reaches.
        {"a nameless node",
         [](Drawn& d) {
             d.report["nodes"].push_back(*json::json_value_from_text(
                 R"({"rect": [0, 80, 200, 100], "name": "", "container": false, "clipped": false})"));
         },
         "names "},
        {"a text cut by its clip",
         [](Drawn& d) {
             d.report["texts"][0]["clip"] = json::Json::array({20, 20, 50, 80});
         },
         "cut "},
        // Across a window that scrolls across, the rest is a scroll away: no fault.
        {"a text past the clip of a window that scrolls",
         [](Drawn& d) {
             d.report["windows"][1]["kind"] = "window";
             d.report["texts"][0]["clip"] = json::Json::array({20, 20, 50, 80});
             d.report["texts"][0]["scrolls"] = true;
         },
         ""},
        // A menu narrower than its row: the toolkit counts the pop-up as scrolling across, no user can.
        {"a menu row wider than its pop-up",
         [](Drawn& d) {
             d.report["texts"][0]["box"] = json::Json::array({30, 30, 130, 42});
             d.report["texts"][0]["ink"] = json::Json::array({30, 31, 130, 41});
             d.report["texts"][0]["scrolls"] = true;
         },
         "cut "},
        {"a pop-up over the field it drops from",
         [](Drawn& d) {
             d.report["anchors"] =
                 *json::json_value_from_text(R"([{"window": "list", "rect": [20, 70, 90, 94]}])");
         },
         "inside "},
        {"a pop-up below the field it drops from",
         [](Drawn& d) {
             d.report["anchors"] =
                 *json::json_value_from_text(R"([{"window": "list", "rect": [20, 0, 90, 19]}])");
         },
         ""},
        {"two texts on one place",
         [](Drawn& d) {
             json::Json again = d.report["texts"][0];
             again["text"] = "Other";
             d.report["texts"].push_back(again);
         },
         "overlap "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawn d;
        c.plant(d);
        EXPECT_EQ(faults_of(check_screen_rules(d.shot, d.report)), c.found);
    }
}

// What lies under a text is skipped: covered by a later window, the text is neither seen nor judged.
TEST(ScreenRules, ATextUnderALaterWindowIsNotJudged) {
    Drawn d;
    d.report["texts"][0]["colour"] = json::Json::array({255, 255, 255, 255});
    d.report["texts"][0]["window"] = 0;
    const auto results = check_screen_rules(d.shot, d.report);
    EXPECT_EQ(faults_of(results), "");
    EXPECT_EQ(results[0].checked, 0u);
}

// A cut text is hovered; the tooltip drawn over every window must show its whole text. Texts of the
// interface that end in "…" ("Export…") and those under another window are not cut ones; while a pop-up
// is open, only its texts are hovered (it takes the pointer).
TEST(ScreenRules, AnElidedTextNeedsATooltipOfItsWholeText) {
    json::Json drawn = *json::json_value_from_text(R"({
        "windows": [{"name": "main", "kind": "window", "order": 0, "rect": [0, 0, 200, 100]},
                    {"name": "panel", "kind": "window", "order": 1, "rect": [100, 50, 200, 100]}],
        "texts": [{"text": "Offered first\u2026", "ink": [10, 10, 90, 20], "clip": [0, 0, 200, 100], "window": 0},
                  {"text": "Export\u2026", "ink": [10, 30, 60, 40], "clip": [0, 0, 200, 100], "window": 0},
                  {"text": "Hidden\u2026", "ink": [120, 60, 180, 70], "clip": [0, 0, 200, 100], "window": 0}]})");
    const auto elided = elided_texts(drawn, {"Export\u2026"}, 16);
    ASSERT_EQ(elided.size(), 1u);
    EXPECT_EQ(elided[0].text, "Offered first\u2026");
    EXPECT_FLOAT_EQ(elided[0].x, 50);
    EXPECT_FLOAT_EQ(elided[0].y, 15);
    EXPECT_EQ(elided_texts(drawn, {}, 1).size(), 1u);

    json::Json hovered = drawn;
    EXPECT_TRUE(elided_tooltip_fault(elided[0], hovered)) << "no tooltip";
    json::Json tip = *json::json_value_from_text(
        R"({"text": "Offered first when swapping", "ink": [60, 30, 190, 40], "clip": [0, 0, 200, 100], "window": 2})");
    hovered["texts"].push_back(tip);
    EXPECT_FALSE(elided_tooltip_fault(elided[0], hovered));
    // As a line of a longer tooltip it shows too.
    hovered["texts"][3]["text"] = "Swap\nOffered first when swapping";
    EXPECT_FALSE(elided_tooltip_fault(elided[0], hovered));
    // The same text drawn in a window, not over them all, is no tooltip; nor is a shorter one.
    hovered["texts"][3]["window"] = 0;
    EXPECT_TRUE(elided_tooltip_fault(elided[0], hovered));
    hovered["texts"][3]["window"] = 2;
    hovered["texts"][3]["text"] = "Offered";
    EXPECT_TRUE(elided_tooltip_fault(elided[0], hovered));

    // A list open: only its own cut texts are hovered.
    drawn["windows"].push_back(*json::json_value_from_text(
        R"({"name": "list", "kind": "popup", "order": 2, "rect": [0, 60, 60, 100]})"));
    drawn["texts"].push_back(*json::json_value_from_text(
        R"({"text": "Choice\u2026", "ink": [5, 70, 55, 80], "clip": [0, 60, 60, 100], "window": 2})"));
    const auto in_list = elided_texts(drawn, {}, 16);
    ASSERT_EQ(in_list.size(), 1u);
    EXPECT_EQ(in_list[0].text, "Choice\u2026");
}

TEST(ScreenRules, ContrastRatioIsTheStandardOne) {
    const std::uint8_t black[3] = {0, 0, 0}, white[3] = {255, 255, 255}, grey[3] = {0x76, 0x76, 0x76};
    EXPECT_DOUBLE_EQ(contrast_ratio(black, white), 21.0);
    EXPECT_DOUBLE_EQ(contrast_ratio(white, white), 1.0);
    // #767676 is the lightest grey with 4.5:1 on white.
    EXPECT_NEAR(contrast_ratio(grey, white), 4.54, 0.01);
}

}  // namespace
}  // namespace brendosta::app

namespace brendosta::app {
namespace {

// A German screen of one text and one named control, judged against a small interface.
TEST(ScreenRules, AnEnglishTextInATranslatedScreenIsFound) {
    const InterfaceTexts texts{
        {"Layout grid", "Frame", "Export…", "{n} layers", "PNG", "Move", "Fill|sizing", "Search layers"},
        {"Layoutraster", "Frame", "Exportieren…", "{n} Ebenen"},
        {"Card"},
        // The same screen in English: what no catalogue knows of shows here too.
        {"Layout grid", "Direction", "Vertical, wrap  V", "Card", "Inter", "#FF00AA · 50%", "Frame", "Move",
         "wss://share.pelto.app/", "F5F5F5", "/* Card */\nwidth: 320px;"}};
    struct Case {
        const char* what;
        const char* text;
        const char* name;
        std::size_t faults;
    };
    const Case cases[] = {
        {"translated", "Layoutraster", "Exportieren…", 0},
        {"an English text", "Layout grid", "Layoutraster", 1},
        {"an English accessible name", "Layoutraster", "Search layers", 1},
        {"a name with its shortcut", "Layoutraster", "Move  V", 1},
        {"an English label cut or whole", "Export", "Export…", 2},
        {"placeholders filled", "3 layers", "3 Ebenen", 1},
        {"kept as in English by the catalogue", "Frame", "Frame", 0},
        {"a format's name", "PNG", "PNG", 0},
        {"the user's own name", "Card", "Card", 0},
        {"no words", "24 × 24", "%", 0},
        {"a text no catalogue knows, as in English", "Direction", "Layoutraster", 1},
        {"a name no catalogue knows, as in English", "Layoutraster", "Vertical, wrap", 1},
        {"a text no catalogue knows, cut", "Directi…", "Layoutraster", 1},
        {"a font's own name", "Inter", "Layoutraster", 0},
        {"a colour and its alpha", "#FF00AA · 50%", "Layoutraster", 0},
        {"a text the English screen does not show", "Richtung", "Layoutraster", 0},
        {"the user's own name, cut", "Ca\u2026", "Layoutraster", 0},
        {"an address", "wss://share.pelto.app/", "Layoutraster", 0},
        {"a colour without its #", "F5F5F5", "Layoutraster", 0},
        {"the code Inspect writes", "/* Card */\nwidth: 320px;", "Layoutraster", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json::Json drawn = Drawn().report;
        drawn["texts"][0]["text"] = c.text;
        drawn["controls"][0]["name"] = c.name;
        drawn["nodes"] = json::Json::array();
        const RuleResult r = check_english_texts(drawn, texts);
        EXPECT_EQ(r.checked, 2u);
        EXPECT_EQ(r.faults.size(), c.faults) << (r.faults.empty() ? "" : r.faults.front());
    }
}

}  // namespace
}  // namespace brendosta::app
