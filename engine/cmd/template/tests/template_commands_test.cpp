// template.list and file.newFromTemplate through the dispatcher.

#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "engine/new_file.h"
#include "engine/session.h"
#include "engine/templates/templates.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using json::Json;

// Appending also makes the new tab active, so "Second" is the active one on return. Tests that
// want to see the active tab change, or stay, set it to 0 first.
Session two_tabs() {
    Session s = session_with_document(new_file_document(std::string("First")));
    append_active_tab(s, new_tab_from_document(new_file_document(std::string("Second"))));
    return s;
}

// The order is part of what is checked, since the ids are compared by position. Each row must have
// exactly five members, all of them strings, so an added field fails here too.
TEST(TemplateList, EightRowsInGalleryOrder) {
    Session s;
    auto r = execute_command(s, "template.list", Json::object());
    ASSERT_TRUE(r) << r.error().text();
    ASSERT_TRUE(r->is_array());
    ASSERT_EQ(r->size(), 8u);
    const std::vector<std::string> ids = {"mobile-app",    "landing-page", "dashboard", "design-system",
                                          "wireframe-kit", "social-posts", "slides",    "icon-set"};
    for (std::size_t i = 0; i < 8; ++i) {
        const Json& row = (*r)[i];
        EXPECT_EQ(row["id"], ids[i]);
        EXPECT_EQ(row.size(), 5u);
        for (const char* key : {"description", "id", "kind", "name", "size"})
            EXPECT_TRUE(row[key].is_string()) << key;
    }
    EXPECT_EQ((*r)[2]["kind"], "app");
    EXPECT_EQ((*r)[7]["kind"], "kit");
    // The size is text for people to read, with a multiplication sign between the numbers, not
    // something to parse.
    EXPECT_EQ((*r)[0]["size"], "390 \u00d7 844");
    EXPECT_TRUE(json::json_value_eq(
        (*r)[4], Json{{"description", "Greyscale components and two example screens to sketch a flow with"},
                      {"id", "wireframe-kit"},
                      {"kind", "kit"},
                      {"name", "Wireframe kit"},
                      {"size", "390 and 1280 wide"}}));
    // Whatever it is given.
    auto again = execute_command(s, "template.list", Json(7));
    // The parameters are ignored: the number 7 gives the same list as an empty object.
    ASSERT_TRUE(again);
    EXPECT_TRUE(json::json_value_eq(*again, *r));
}

TEST(NewFromTemplate, WithoutATemplateAsksForTheGallery) {
    // A name alone doesn't choose a template, and a value that is no object can't hold one, so
    // these ask for the gallery just as an empty object does.
    for (const Json& params : {Json::object(), Json{{"name", "Mine"}}, Json(3)}) {
        Session s = two_tabs();
        auto r = execute_command(s, "file.newFromTemplate", params);
        ASSERT_TRUE(r) << r.error().text();
        EXPECT_TRUE(json::json_value_eq(*r, Json{{"templates", template_list_json()}}));
        // No tab is opened; the single request to the interface is the only effect on the session
        // that is looked for.
        EXPECT_EQ(s.tabs.size(), 2u);
        ASSERT_EQ(s.ui_requests.size(), 1u);
        EXPECT_EQ(s.ui_requests[0].name, "home.templates");
        EXPECT_TRUE(s.ui_requests[0].params.empty());
    }
}

TEST(NewFromTemplate, RefusesWhatIsNoTemplateId) {
    // Ids are compared exactly, without folding case or trimming, so "Slides" and " slides" both
    // miss. Null is refused as well, because the member is present.
    for (const Json& wanted : {Json("Slides"), Json(6), Json(nullptr), Json(" slides")}) {
        Session s = two_tabs();
        s.active = 0;
        // Keeping the snapshot lets the test compare the tab's document afterwards with the one it
        // held before the refusal.
        const Snapshot before = s.tabs[0].document;
        auto r = execute_command(s, "file.newFromTemplate", Json{{"template", wanted}});
        ASSERT_FALSE(r) << wanted.dump();
        EXPECT_EQ(
            r.error().text(),
            "invalid parameters for `file.newFromTemplate`: `template` must be an id from `template.list`");
        EXPECT_EQ(s.tabs.size(), 2u);
        EXPECT_EQ(s.active, 0u);
        EXPECT_EQ(s.tabs[0].document, before);
    }
}

TEST(NewFromTemplate, OpensANewUnsavedTabAndLeavesTheOthers) {
    Session s = two_tabs();
    s.active = 0;
    const Snapshot first = s.tabs[0].document;
    auto r = execute_command(s, "file.newFromTemplate", Json{{"template", "slides"}});
    ASSERT_TRUE(r) << r.error().text();
    // Two tabs were open, so the new one gets index 2, counted from 0.
    EXPECT_TRUE(json::json_value_eq(*r, Json{{"index", json::json_uint(2)}, {"template", "slides"}}));
    ASSERT_EQ(s.tabs.size(), 3u);
    EXPECT_EQ(s.active, 2u);
    const DocumentTab& tab = s.tabs[2];
    EXPECT_EQ(tab.document->name, "Presentation slides");
    // No path marks the document as unsaved, and the empty undo list means that building the
    // template can't be undone step by step.
    EXPECT_FALSE(tab.path);
    EXPECT_TRUE(tab.history.undo.empty());
    EXPECT_TRUE(tab.selection.empty());
    EXPECT_EQ(tab.page, tab.document->pages.front());
    EXPECT_EQ(s.tabs[0].document, first);
    EXPECT_TRUE(s.tabs[0].history.undo.empty());
}

TEST(NewFromTemplate, TheNameIsTrimmedAndCut) {
    // The smallest build serves: the name is the command's, whatever the template.
    struct Case {
        // Json rather than a string, because numbers and booleans are accepted too and become
        // their text. An array has no text form here, so the template's name is used, as it is for
        // a name made of spaces.
        Json name;
        std::string want;
    };
    const Case cases[] = {
        {Json("  word \n"), "word"},
        {Json("   "), "Social post sizes"},
        {Json(std::string(250, 'a')), std::string(200, 'a')},
        {json::json_uint(42), "42"},
        {Json(true), "true"},
        {Json::array(), "Social post sizes"},
    };
    for (const Case& c : cases) {
        Session s;
        auto r =
            execute_command(s, "file.newFromTemplate", Json{{"name", c.name}, {"template", "social-posts"}});
        ASSERT_TRUE(r) << r.error().text();
        EXPECT_EQ(s.tabs.back().document->name, c.want) << c.name.dump();
    }
    // Characters, not bytes: 250 two-byte letters keep 200 letters.
    std::string umlauts;
    // These letters take two bytes each in UTF-8, 500 bytes in all. Keeping 200 letters leaves 400
    // bytes, where a cut by bytes would leave 200.
    for (int i = 0; i < 250; ++i)
        umlauts += "\u00e4";
    Session s;
    ASSERT_TRUE(
        execute_command(s, "file.newFromTemplate", Json{{"name", umlauts}, {"template", "social-posts"}}));
    EXPECT_EQ(s.tabs.back().document->name.size(), 400u);
}

TEST(NewFromTemplate, PagesTakeTheInterfacesBackground) {
    // The value 2 is included to show that the dark grey belongs to 1 alone and not to every value
    // other than 0.
    for (std::uint8_t dark : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
        Session s;
        s.dark_ui = dark;
        ASSERT_TRUE(execute_command(s, "file.newFromTemplate", Json{{"template", "slides"}}));
        const model::Document& doc = *s.tabs.back().document;
        // Divided in the same way as in the command, so the floats can be compared exactly.
        const float grey = (dark == 1 ? 30.0f : 245.0f) / 255.0f;
        // With two pages, the loop shows that the background reaches the later page as well as the
        // one that is opened.
        ASSERT_EQ(doc.pages.size(), 2u);
        for (NodeId p : doc.pages)
            EXPECT_EQ(std::get<model::Page>(model::node_by_id(doc, p)->kind).background,
                      (model::Color{grey, grey, grey, 1}));
        EXPECT_EQ(s.tabs.back().page, doc.pages.front());
    }
}

}  // namespace
}  // namespace brendosta::engine
