// The page commands through the dispatcher: names and dividers, the current page, order and copies.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine {
namespace {

using namespace testing;

// The member initializer runs after DocBuilder is built, so `second` lands behind the builder's
// own page: index 0 is `page`, index 1 is `second`.
struct TwoPages : DocBuilder {
    NodeId second = model::add_page(doc, "Page 2");
};

// std::get throws if the node isn't a page, so a wrong id ends the test instead of comparing
// unrelated data.
const model::Page& page_body(const Session& s, NodeId id) {
    return std::get<model::Page>(node(s, id)->kind);
}

TEST(Pages, AddNamesByCountOpensItAndDividersStayClosed) {
    TwoPages b;
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    // A selection is planted so that the emptiness check after the add shows the command cleared
    // it.
    s.tabs[0].selection = {r};
    Json added = run(s, "page.add");
    NodeId id = added["id"].get<NodeId>();
    // The whole object is compared: an ordinary page answers with its id alone, without a
    // `divider` key.
    EXPECT_EQ(added, (Json{{"id", id}}));
    EXPECT_EQ(node(s, id)->name, "Page 3");
    EXPECT_EQ(s.tabs[0].page, id);
    EXPECT_TRUE(s.tabs[0].selection.empty());

    // The name's leading dash makes this a divider, so the page opened before stays current. It is
    // the fourth entry in the list, which is why the next unnamed add is expected to be number 5.
    Json divider = run(s, "page.add", {{"name", "-- Archive"}});
    EXPECT_EQ(divider["divider"], true);
    EXPECT_EQ(s.tabs[0].page, id);
    // Dividers count towards the next number.
    EXPECT_EQ(node(s, run(s, "page.add")["id"].get<NodeId>())->name, "Page 5");
}

TEST(Pages, AddTakesTheBackgroundOfTheCurrentPageElseTheTheme) {
    DocBuilder b;
    model::Page page;
    page.background = model::Color{0.5f, 0, 0, 1};
    b.node(b.page).kind = page;
    Session s = b.session();
    s.dark_ui = 1;
    NodeId copied = run(s, "page.add")["id"].get<NodeId>();
    EXPECT_EQ(page_body(s, copied).background, (model::Color{0.5f, 0, 0, 1}));
    // With an id that matches no page there is no background to copy, so the add falls back to the
    // dark theme's colour.
    s.tabs[0].page = 424242;  // no open page
    NodeId dark = run(s, "page.add")["id"].get<NodeId>();
    EXPECT_EQ(page_body(s, dark).background.r, 30.0f / 255.0f);
}

TEST(Pages, SelectByIndexAndItsRefusals) {
    TwoPages b;
    NodeId divider = model::add_page(b.doc, "-");
    Session s = b.session();
    // An open text edit is planted here; selecting another page has to end it.
    s.tabs[0].text_edit = TextEditState{b.page, 0, 0, false, std::nullopt};
    EXPECT_EQ(run(s, "page.select", {{"index", 1}}), (Json{{"ok", true}}));
    EXPECT_EQ(s.tabs[0].page, b.second);
    EXPECT_FALSE(s.tabs[0].text_edit);
    // Three entries exist: 0 and 1 are pages, 2 is the divider and 3 is one past the end, so 2 and
    // 3 fail with different texts.
    expect_error(s, "page.select", {{"index", 2}},
                 "invalid parameters for `page.select`: a divider isn't a page to open");
    expect_error(s, "page.select", {{"id", divider}},
                 "invalid parameters for `page.select`: a divider isn't a page to open");
    expect_error(s, "page.select", {{"index", 3}}, "invalid parameters for `page.select`: no such page");
    // A fractional index is refused here, while `page.move` cuts it to a whole number.
    expect_error(s, "page.select", {{"index", 1.5}},
                 "invalid parameters for `page.select`: `index` out of range");
    expect_error(s, "page.select", Json::object(),
                 "invalid parameters for `page.select`: `index` must be a number");
    NodeId r = b.rect("R", 0, 0);
    // A new session is taken after the rectangle is added, so that its id resolves to a node and
    // the refusal is about its kind.
    Session t = b.session();
    expect_error(t, "page.select", {{"id", r}},
                 fmt::format("invalid parameters for `page.select`: {} is not a page", r));
}

TEST(Pages, RenamingTheCurrentEmptyPageToADividerOpensTheNextOne) {
    TwoPages b;
    Session s = b.session();
    // Without an `id` the command acts on the current page. Once that is a divider it can't stay
    // open, so the second page takes its place.
    run(s, "page.rename", {{"name", "-"}});
    EXPECT_TRUE(model::is_divider_page(doc_of(s), b.page));
    EXPECT_EQ(s.tabs[0].page, b.second);
    // The last page that isn't a divider can't become one.
    expect_error(s, "page.rename", {{"name", "-x"}},
                 "invalid parameters for `page.rename`: a file needs a page that isn't a divider");
    // The refused rename must leave the old name in place.
    EXPECT_EQ(node(s, b.second)->name, "Page 2");
    expect_error(s, "page.rename", Json::object(),
                 "invalid parameters for `page.rename`: `name` must be a string");
}

TEST(Pages, DeleteOpensTheFirstPageLeftAndKeepsTheLastOne) {
    TwoPages b;
    NodeId third = model::add_page(b.doc, "Page 3");
    Session s = b.session();
    // The last page is made current, so the delete without an `id` removes it and has to choose
    // another page to open.
    s.tabs[0].page = third;
    run(s, "page.delete");
    EXPECT_EQ(doc_of(s).pages, (std::vector<NodeId>{b.page, b.second}));
    EXPECT_EQ(s.tabs[0].page, b.page);
    // This one goes by `id` and isn't the current page; afterwards a single page is left, which
    // the next delete must refuse.
    run(s, "page.delete", {{"id", b.second}});
    expect_error(s, "page.delete", Json::object(), "a file needs at least one page");

    TwoPages c;
    // Two entries remain here, so the "at least one page" rule alone would allow the delete. It is
    // refused because only a divider would be left.
    c.node(c.page).name = "-";
    Session t = c.session();
    t.tabs[0].page = c.second;
    expect_error(t, "page.delete", Json::object(),
                 "invalid parameters for `page.delete`: a file needs a page that isn't a divider");
}

TEST(Pages, MoveClampsAndCutsTheIndex) {
    // `index` is a double because the command takes fractional and out-of-range numbers;
    // `position` is where the page must end up.
    struct Case {
        double index;
        std::size_t position;
    };
    // The first of three pages is moved: 99 clamps to the last slot 2, -5 clamps to 0, and 1.9 and
    // 0.2 lose their fractions to give 1 and 0.
    for (Case c : {Case{99, 2}, Case{-5, 0}, Case{1.9, 1}, Case{0.2, 0}}) {
        TwoPages b;
        NodeId third = model::add_page(b.doc, "Page 3");
        Session s = b.session();
        run(s, "page.move", {{"index", c.index}});
        std::vector<NodeId> pages = doc_of(s).pages;
        // If the page were lost, find would return the end and the difference would be at least 2;
        // the size check below then tells a lost page from one in the last slot.
        EXPECT_EQ(std::find(pages.begin(), pages.end(), b.page) - pages.begin(), c.position) << c.index;
        EXPECT_EQ(pages.size(), 3u);
        (void)third;
    }
    TwoPages b;
    Session s = b.session();
    expect_error(s, "page.move", {{"index", "x"}},
                 "invalid parameters for `page.move`: `index` must be a number");
}

TEST(Pages, DuplicateCopiesLayersSettingsAndFlowsThatStartOnIt) {
    TwoPages b;
    NodeId f = b.frame("F", 10, 10, 50, 50);
    b.rect("R", 1, 1, 5, 5, f);
    // This frame lies on the second page, so the flow starting at it must not follow the first
    // page into its copy.
    NodeId away = b.frame("Away", 0, 0, 10, 10, b.second);
    // `body` refers to the builder's page, which is read again after the command as the expected
    // guides.
    auto& body = std::get<model::Page>(b.node(b.page).kind);
    body.background = model::Color{0, 0, 1, 1};
    body.guides = {model::Guide{true, 12}};
    body.flows = {model::Flow{"Main", f, ""}, model::Flow{"Elsewhere", away, ""}};
    Session s = b.session();
    NodeId copy = run(s, "page.duplicate")["id"].get<NodeId>();
    // The copy goes right behind its original, not to the end of the list.
    EXPECT_EQ(doc_of(s).pages, (std::vector<NodeId>{b.page, copy, b.second}));
    EXPECT_EQ(s.tabs[0].page, copy);
    EXPECT_EQ(node(s, copy)->name, "Copy of Page 1");
    const model::Page& dup = page_body(s, copy);
    EXPECT_EQ(dup.background, (model::Color{0, 0, 1, 1}));
    EXPECT_EQ(dup.guides, body.guides);
    // ASSERT stops the test here on a wrong count, before element 0 is read.
    ASSERT_EQ(children(s, copy).size(), 1u);
    NodeId frame_copy = children(s, copy)[0];
    EXPECT_NE(frame_copy, f);
    EXPECT_EQ(children(s, frame_copy).size(), 1u);
    ASSERT_EQ(dup.flows.size(), 1u);
    // The flow must start at the copied frame; keeping the old id would point it back into the
    // original page.
    EXPECT_EQ(dup.flows[0].start, frame_copy);
    expect_error(s, "page.duplicate", {{"id", 987654}}, "no such node 987654");
}

TEST(Pages, BackgroundAndList) {
    TwoPages b;
    model::add_page(b.doc, "-");
    b.rect("R", 0, 0);
    Session s = b.session();
    run(s, "page.setBackground", {{"color", "#FF0000"}, {"id", b.second}});
    EXPECT_EQ(page_body(s, b.second).background, (model::Color{1, 0, 0, 1}));
    // A null colour is treated like a missing one.
    expect_error(s, "page.setBackground", {{"color", nullptr}},
                 "invalid parameters for `page.setBackground`: `color` required");
    Json list = run(s, "page.list");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(
        list[0],
        (Json{{"children", 1}, {"current", true}, {"divider", false}, {"id", b.page}, {"name", "Page 1"}}));
    EXPECT_EQ(list[2]["divider"], true);
    EXPECT_EQ(list[2]["children"], 0);
    EXPECT_EQ(list[1]["current"], false);
}

// A default session has no document, so each of these commands must give the same refusal.
TEST(Pages, NoOpenDocument) {
    Session s;
    for (std::string_view id : {"page.add", "page.list", "page.delete", "page.duplicate"})
        expect_error(s, id, Json::object(), "no open document");
}

}  // namespace
}  // namespace brendosta::engine
