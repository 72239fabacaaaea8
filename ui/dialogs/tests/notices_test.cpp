/*
 * Checks the notices page in three ways: the page drawn headless in several languages, the
 * documents behind it as raw text, and the whole window driven by wheel and click. What was drawn
 * is read back from the painter's galley shapes, so a text that was not painted counts as absent.
 * The window test goes through dialog_host with an AppState, as opening and closing are judged by
 * its more_info_open flag. The interface language is shared by the whole process, which is why the
 * page test needs a fixture that puts it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/dispatcher.h"
#include "ui/control/ui_settings.h"
#include "ui/dialogs/host.h"
#include "ui/dialogs/notices.h"
#include "ui/i18n/interface_language.h"
#include "ui/testing/headless_ui.h"

namespace brendosta::ui {
namespace {

const AppInfo kInfo{"Pelto", "vantrel-pelto", "1.6.14", "2611120743"};

std::vector<std::string> texts_drawn(const testing::HeadlessUi& h) {
    std::vector<std::string> out;
    for (const auto& s : h.painter.shapes())
        if (s.kind == ui_support::PaintShape::Kind::galley) out.push_back(s.text);
    return out;
}

// Matches by prefix, and the last painted match wins. The pointer goes into the painter's own
// list, so a caller copies the positions it needs before drawing another frame.
const ui_support::PaintShape* galley_starting(const testing::HeadlessUi& h, std::string_view text) {
    const ui_support::PaintShape* found = nullptr;
    for (const auto& s : h.painter.shapes())
        if (s.kind == ui_support::PaintShape::Kind::galley && s.text.starts_with(text)) found = &s;
    return found;
}

class NoticesPage : public ::testing::Test {
  protected:
    // Runs after a failed assertion too, so a test stopped while in Japanese doesn't leave that
    // language to the tests after it.
    void TearDown() override { set_language("en", std::nullopt); }
};

TEST_F(NoticesPage, ThreePartsInOrderTheSameInEveryLanguage) {
    std::vector<std::string> english;
    // English has to come first: its round fills the reference list that the later rounds are
    // compared with.
    for (const char* language : {"en", "de", "ja", "pt-BR"}) {
        set_language(language, std::nullopt);
        // Tall enough that the whole page paints.
        testing::HeadlessUi h(720, 100000);
        h.frame([&](ui_support::Ui& ui) { notices_page(ui, kInfo, 680); });
        const std::vector<std::string> drawn = texts_drawn(h);
        if (english.empty()) {
            english = drawn;
            // Gives the index of an exact text, or drawn.size() when it is missing, which sorts
            // after every real index.
            const auto at = [&](std::string_view t) {
                return std::find(drawn.begin(), drawn.end(), t) - drawn.begin();
            };
            const std::ptrdiff_t order[] = {at(kNoticesPart1), at("NOTICE"), at("LICENSE-MIT"),
                                            at("LICENSE-APACHE"), at(kNoticesPart3)};
            EXPECT_TRUE(std::is_sorted(std::begin(order), std::end(order)));
            // With the order sorted, this one bound shows that the other four were found as well,
            // since a missing text would have the index drawn.size().
            EXPECT_LT(order[4], static_cast<std::ptrdiff_t>(drawn.size()));
            // The second part's heading isn't in the array above, so it gets its own two
            // comparisons between the first part and NOTICE.
            EXPECT_LT(at(kNoticesPart1), at(kNoticesPart2));
            EXPECT_LT(at(kNoticesPart2), at("NOTICE"));
            // The bodies name the program and its package; no placeholder is left.
            for (const std::string& t : drawn) {
                EXPECT_EQ(t.find("{app}"), std::string::npos) << t.substr(0, 60);
                EXPECT_EQ(t.find("{package}"), std::string::npos) << t.substr(0, 60);
            }
            EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const std::string& t) {
                return t.find("the package vantrel-pelto") != std::string::npos;
            }));
        } else {
            EXPECT_EQ(drawn, english) << language;
        }
    }
}

TEST(NoticeDocuments, TheLicenceDocumentsAreWhole) {
    const auto docs = notices_list();
    // Fatal, because the first three documents are indexed below.
    ASSERT_GT(docs.size(), 3u);
    EXPECT_EQ(docs[0].title, "NOTICE");
    // Every licence the notice names has its whole text among the documents.
    const std::string_view notice = docs[0].text;
    std::size_t named = 0;
    // Walks the notice from one licence line to the next. A line "Licence: MIT." yields "MIT" once
    // its full stop is dropped, and so asks for a document titled "licences/MIT.txt".
    for (std::size_t at = notice.find("Licence: "); at != std::string_view::npos;
         at = notice.find("Licence: ", at + 1)) {
        // 9 is the length of "Licence: ", with its space.
        const std::size_t start = at + 9;
        std::string licence(notice.substr(start, notice.find('\n', start) - start));
        if (licence.ends_with('.')) licence.pop_back();
        const std::string title = licence == "Apache-2.0" ? "LICENSE-APACHE" : "licences/" + licence + ".txt";
        // The length bound makes a document with the right title but an empty or stub text fail.
        EXPECT_TRUE(std::any_of(docs.begin(), docs.end(), [&](const NoticeDocument& d) {
            return d.title == title && d.text.size() > 400;
        })) << licence;
        ++named;
    }
    // Without this count the loop would pass on a notice in which it finds no licence at all.
    EXPECT_GT(named, 50u);
    EXPECT_EQ(docs[1].title, "LICENSE-MIT");
    EXPECT_EQ(docs[2].title, "LICENSE-APACHE");
    EXPECT_TRUE(docs[1].text.starts_with("MIT License"));
    EXPECT_TRUE(docs[1].text.ends_with("SOFTWARE."));
    EXPECT_NE(docs[2].text.find("TERMS AND CONDITIONS FOR USE, REPRODUCTION, AND DISTRIBUTION"),
              std::string_view::npos);
    EXPECT_NE(docs[2].text.find("END OF TERMS AND CONDITIONS"), std::string_view::npos);
    EXPECT_NE(docs[2].text.find("limitations under the License."), std::string_view::npos);
}

// More info at two screen sizes: the page scrolls under the wheel inside the window, the "Close" row stays
// below it and inside the window, and Close ends it.
TEST(NoticesWindow, ThePageScrollsAndCloseStaysInView) {
    for (const auto& [w, h_] : {std::pair{1920.0f, 1080.0f}, std::pair{1000.0f, 560.0f}}) {
        AppState app = app_state_new(engine::Session{}, PlatformServices{});
        ASSERT_TRUE(apply_ui_settings(app, json::Json{{"moreInfo", true}}));
        ASSERT_TRUE(app.more_info_open);
        DialogHostContext ctx;
        ctx.info = kInfo;
        testing::HeadlessUi h(w, h_);
        auto draw = [&](ui_support::Ui& ui) { dialog_host(app, ui, ctx); };
        for (int i = 0; i < 3; ++i)
            h.frame(draw);
        const ui_support::Rect window = more_info_rect({0, 0, w, h_});
        const ui_support::PaintShape* part1 = galley_starting(h, kNoticesPart1);
        const ui_support::PaintShape* close = galley_starting(h, "Close");
        ASSERT_TRUE(part1 && close) << w << ": " << ::testing::PrintToString(texts_drawn(h));
        EXPECT_GT(close->rect.y0, part1->rect.y1);
        EXPECT_LE(close->rect.y1, window.y1) << w;
        EXPECT_GE(close->rect.y0, window.y0) << w;
        // Kept as numbers, since the frames below paint the shapes anew.
        const float part1_top = part1->rect.y0, close_top = close->rect.y0;
        // The licence texts are below the fold: not painted before scrolling.
        EXPECT_FALSE(galley_starting(h, kNoticesPart3)) << w;

        // The pointer goes to the middle of the window, just below the first heading, so that the
        // wheel turns over the page and not over the Close row.
        h.move((window.x0 + window.x1) / 2, part1->rect.y1 + 20);
        ui_support::InputEvent wheel;
        wheel.kind = ui_support::InputEvent::Kind::wheel;
        wheel.y = -3;
        h.queue.push(wheel);
        h.frame(draw);
        h.frame(draw);
        const ui_support::PaintShape* moved = galley_starting(h, kNoticesPart1);
        // A heading scrolled so far that it is no longer painted has moved too, so null is
        // accepted here.
        if (moved) EXPECT_LT(moved->rect.y0, part1_top - 100) << w;
        ASSERT_TRUE(galley_starting(h, "Close"));
        EXPECT_FLOAT_EQ(galley_starting(h, "Close")->rect.y0, close_top) << "the Close row does not move";

        // Further down, below every licence text, the last part comes into view.
        bool last_part = false;
        // The bound makes a page that never reaches its end fail instead of looping for ever.
        for (int i = 0; i < 4000 && !last_part; ++i) {
            h.queue.push(wheel);
            h.frame(draw);
            last_part = galley_starting(h, kNoticesPart3) != nullptr;
        }
        EXPECT_TRUE(last_part) << w;

        // Looked up again, because the earlier pointer belongs to a frame long since replaced.
        const ui_support::PaintShape* c = galley_starting(h, "Close");
        ASSERT_TRUE(c);
        h.click((c->rect.x0 + c->rect.x1) / 2, (c->rect.y0 + c->rect.y1) / 2);
        h.frame(draw);
        h.frame(draw);
        h.frame(draw);
        EXPECT_FALSE(app.more_info_open) << w;
    }
}

}  // namespace
}  // namespace brendosta::ui
