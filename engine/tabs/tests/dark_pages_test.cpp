/*
 * Runs apply_dark_theme on hand-made sessions to pin down which tabs it recolours and that only
 * the first report counts. light_tab makes the one kind of tab that qualifies, and the tests then
 * spoil one condition at a time.
 */
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/tabs/dark_pages.h"

namespace brendosta::engine::testing {
namespace {

model::Color grey(float v) {
    return model::Color{v, v, v, 1};
}

model::Color background(const Session& s, std::size_t tab) {
    const model::Document& doc = *s.tabs[tab].document;
    return std::get<model::Page>(model::node_by_id(doc, doc.pages.front())->kind).background;
}

// The background is set to the exact constant, since the page test compares colours for equality.
DocumentTab light_tab(bool with_layer) {
    DocBuilder b;
    std::get<model::Page>(b.node(b.page).kind).background = grey(kLightPageGrey);
    if (with_layer) b.rect("r", 0, 0);
    return new_tab_from_document(b.doc);
}

TEST(DarkTheme, RecoloursUntouchedEmptyPagesTheFirstTimeOnly) {
    Session s;
    s.tabs.push_back(light_tab(false));
    s.tabs.push_back(light_tab(true));
    DocumentTab opened = light_tab(false);
    opened.path = "/tmp/a.pelto";
    s.tabs.push_back(opened);
    DocumentTab edited = light_tab(false);
    // The entry holds the tab's present document, so the history alone disqualifies this tab.
    edited.history.undo.push_back(UndoEntry{"x", {}, edited.document, edited.page});
    s.tabs.push_back(edited);

    apply_dark_theme(s, true);
    EXPECT_EQ(s.dark_ui, 1);
    EXPECT_EQ(background(s, 0), grey(kDarkPageGrey));
    EXPECT_FALSE(has_unsaved_changes(s.tabs[0]));
    // Tabs 1 to 3 fail for one reason each: a layer, a file path, an undo entry.
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(background(s, i), grey(kLightPageGrey)) << i;

    apply_dark_theme(s, false);
    EXPECT_EQ(background(s, 0), grey(kDarkPageGrey));  // never back to light
    s.tabs.push_back(light_tab(false));
    apply_dark_theme(s, true);  // the theme was known already
    EXPECT_EQ(background(s, 4), grey(kLightPageGrey));
}

TEST(DarkTheme, ALightFirstReportEndsTheChance) {
    Session s;
    s.tabs.push_back(light_tab(false));
    // This report replaces the initial 2 with 0, so the later dark one is no longer the first.
    apply_dark_theme(s, false);
    EXPECT_EQ(s.dark_ui, 0);
    apply_dark_theme(s, true);
    EXPECT_EQ(background(s, 0), grey(kLightPageGrey));
}

}  // namespace
}  // namespace brendosta::engine::testing
