// The library pieces of the assets panel: the swap menu's entries, the hide-when-publishing choice,
// the publish buttons while a publication runs, and the notices of the background commands' answers.
#include "ui/panels/assets/library_pieces.h"

#include <gtest/gtest.h>

#include "json/text_reader.h"
#include "ui/panels/assets/library_pieces_draw.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_expectations.h"

namespace brendosta::ui {
namespace {

using json::Json;
using testing::JsonEq;
using ui_support::PaintShape;

// Dereferences the result without a check, so it is meant only for the valid JSON literals written
// in these tests.
Json parse(std::string_view text) {
    return *json::json_value_from_text(text);
}

TEST(LibraryPieces, SwapEntriesLeaveOutTheMenusOwnLibrary) {
    // When the only row is the menu's own library there is nothing to swap to, and the list is
    // empty.
    const std::vector<LibraryRow> one = {{"lib:a", "Brand"}};
    EXPECT_TRUE(library_swap_entries(one, "lib:a").empty());
    // Two rows share the id lib:a under different names. Both are left out, so the comparison goes
    // by id, and the other two keep their order.
    const std::vector<LibraryRow> four = {
        {"lib:a", "Brand"}, {"lib:b", "Icons"}, {"lib:a", "Brand copy"}, {"lib:c", "UI"}};
    const auto entries = library_swap_entries(four, "lib:a");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].label, "Swap to Icons");
    EXPECT_EQ(entries[1].to, "lib:c");
    const auto swap = library_menu_command(SwapLibraryRequest{"lib:a", "lib:c"});
    ASSERT_TRUE(swap);
    EXPECT_EQ(swap->id, "library.swap");
    EXPECT_THAT(swap->params, JsonEq(parse(R"({"from":"lib:a","to":"lib:c"})")));
    // No choice made in the menu gives no command at all, so a caller can pass the action on
    // without testing it first.
    EXPECT_FALSE(library_menu_command(std::monostate{}));
}

TEST(LibraryPieces, HideWhenPublishingOnAHiddenComponentShowsItAgain) {
    testing::HeadlessUi h{300, 200};
    // Outlives the frames, so a choice written during one of the frames after the click can still
    // be read at the end.
    LibraryMenuAction action;
    auto frame = [&] {
        // The true says that component 42 is hidden now. It decides both the check mark and the
        // value the click asks for, which is its opposite.
        h.frame([&](ui_support::Ui& ui) { hide_when_publishing_item(ui, 42, true, action); });
    };
    frame();
    const PaintShape* item = nullptr;
    for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
        if (s->text == "\u2713 Hide when publishing") item = s;  // checked: hidden now
    ASSERT_TRUE(item);
    h.click((item->rect.x0 + item->rect.x1) / 2, (item->rect.y0 + item->rect.y1) / 2);
    for (int i = 0; i < 3; ++i)
        frame();
    ASSERT_TRUE(std::holds_alternative<HideWhenPublishingRequest>(action));
    EXPECT_EQ(std::get<HideWhenPublishingRequest>(action), (HideWhenPublishingRequest{42, false}));
    EXPECT_THAT(library_menu_command(action)->params, JsonEq(parse(R"({"ids":[42],"on":false})")));
}

TEST(LibraryPieces, Notices) {
    // The count adds up the three kinds, 3 + 1 + 0 = 4. With an empty unmatched list the second
    // half of the sentence is dropped.
    EXPECT_EQ(library_swap_notice(parse(R"({"components":3,"styles":1,"variables":0,"unmatched":[]})")),
              "Swapped 4 assets");
    // Unmatched assets are counted apart and not taken off the total: still 4 swapped, plus 2
    // without a match.
    EXPECT_EQ(library_swap_notice(parse(
                  R"({"components":3,"styles":1,"variables":0,"unmatched":["style X","component Y"]})")),
              "Swapped 4 assets; 2 had no match and still use the old library");
    EXPECT_EQ(library_added_notice(parse(R"({"id":"x"})")), "Added the library \"\"");
    EXPECT_EQ(library_added_notice(parse(R"({"name":"Brand"})")), "Added the library \"Brand\"");
    EXPECT_EQ(published_to_server_notice(parse(R"({"version":7})")), "Published version 7 to the server");
    // Only a whole, non-negative number counts as a version. A fraction is not rounded, the text
    // "7" is not converted, and a missing key also gives 0.
    for (const char* v : {R"({"version":1.5})", R"({"version":-2})", R"({"version":"7"})", "{}"})
        EXPECT_EQ(published_to_server_notice(parse(v)), "Published version 0 to the server") << v;
    EXPECT_EQ(publish_button_key(false), "Publish");
    EXPECT_EQ(publish_button_key(true), "Publish changes");
}

TEST(LibraryPieces, UpdateNoticesCountWholeNumbersOnly) {
    // Collections are not mentioned in the notice even when present. One is singular and zero is
    // plural, and a value of the wrong kind, or a result that is not an object, counts as 0
    // instead of failing.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"components":2,"styles":1,"collections":4})", "Updated 2 components and 1 style"},
        {R"({"components":1,"styles":0})", "Updated 1 component and 0 styles"},
        {R"({"components":-1,"styles":1.5})", "Updated 0 components and 0 styles"},
        {R"({"components":"3","styles":[1,2]})", "Updated 0 components and 0 styles"},
        {"{}", "Updated 0 components and 0 styles"},
        {"[]", "Updated 0 components and 0 styles"},
    };
    for (const auto& [result, text] : cases)
        EXPECT_EQ(updates_accepted_notice(parse(result)), text) << result;
    EXPECT_EQ(library_updates_tooltip(1), "1 component or style has a newer version");
    EXPECT_EQ(library_updates_tooltip(3), "3 components and styles have newer versions");
}

TEST(LibraryPieces, RowSubtitlesCountPublishedAssetsOrSayWhyNone) {
    auto lib = std::make_shared<model::PublishedLibrary>();
    lib->manifest.id = "lib:a";
    lib->manifest.version = 3;
    // The last value of each entry is its published flag. "_Draft" has it off, so the subtitle
    // expected below says 1 component although the manifest lists two.
    lib->manifest.components = {{1, "Button", false, 1, true}, {2, "_Draft", false, 1, false}};
    lib->manifest.styles.resize(1);
    lib->manifest.styles[0].published = true;
    engine::LibraryCache cache;
    // The cache is keyed by the link's path and holds either the library that was read or the text
    // of the error, which becomes the subtitle as it stands.
    cache.entries["/kit.pelto"].result = engine::SharedLibrary(lib);
    cache.entries["/broken.pelto"].result = std::string("the file is too large");
    struct Case {
        model::LibraryLink link;
        std::string text;
        bool error;
    };
    // The first two links share one path, but the file there holds lib:a, so the link to lib:b is
    // an error. The last two have no cache entry, which is no error: a file is not read yet, while
    // a server link is being fetched.
    const Case cases[] = {
        {{"lib:a", "Kit", "/kit.pelto", 3}, "Version 3 \u00b7 1 component \u00b7 1 style", false},
        {{"lib:b", "Kit", "/kit.pelto", 3}, "The file now holds another library", true},
        {{"lib:c", "Broken", "/broken.pelto", 1}, "the file is too large", true},
        {{"lib:d", "New", "/new.pelto", 1}, "Not read yet", false},
        {{"lib:e", "Team", "wss://example.com/f/1?token=x", 1}, "Fetching from the server\u2026", false},
    };
    for (const Case& c : cases) {
        const LibraryRowSubtitle sub = library_row_subtitle(c.link, cache);
        EXPECT_EQ(sub.text, c.text) << c.link.id;
        EXPECT_EQ(sub.error, c.error) << c.link.id;
    }
}

TEST(LibraryPieces, WhilePublishingToAServerCancelBringsTheButtonBack) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    // A publication counts as running while its command is in this list, so putting one in by hand
    // gives the waiting state without a server.
    app.pending_commands.push_back({"library.publishToServer", {}});
    testing::HeadlessUi h{300, 200};
    bool publish = false, to_server = false;
    // The two flags are set by the buttons and never cleared here, so a press in any of the frames
    // would still show at the end.
    auto frame = [&] {
        h.frame([&](ui_support::Ui& ui) { publish_buttons(app, ui, true, true, true, publish, to_server); });
    };
    auto find = [&](std::string_view t) -> const PaintShape* {
        for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text == t) return s;
        return nullptr;
    };
    frame();
    ASSERT_TRUE(find("Publishing\u2026"));
    const PaintShape* cancel = find("Cancel");
    ASSERT_TRUE(cancel);
    EXPECT_FALSE(find("Publish to server"));
    h.click((cancel->rect.x0 + cancel->rect.x1) / 2, (cancel->rect.y0 + cancel->rect.y1) / 2);
    for (int i = 0; i < 3; ++i)
        frame();
    // Cancel takes the command off the list, and that alone brings the publish button back.
    EXPECT_TRUE(app.pending_commands.empty());
    EXPECT_TRUE(find("Publish to server"));
    // The click on Cancel must not also count as a press of the button that returns, or cancelling
    // would start a new publication.
    EXPECT_FALSE(to_server);
}

}  // namespace
}  // namespace brendosta::ui
