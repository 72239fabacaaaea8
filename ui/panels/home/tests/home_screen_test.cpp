// The Home screen's pieces: sidebar selection under a search, open-file rows and their switch, the tips
// panel's layout, and the template gallery's filter, grid and thumbnail crop (the template commands
// replayed on the engine).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/dispatcher.h"
#include "ui/a11y/access_tree.h"
#include "ui/canvas/pending_open.h"
#include "ui/control/ui_settings.h"
#include "ui/control/ui_state_report.h"
#include "ui/panels/home/home_draw.h"
#include "ui/panels/home/home_model.h"
#include "ui/panels/home/recents_model.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/panel_expectations.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {
namespace {

using json::Json;
using testing::JsonEq;

// Selection depends on both the shown section and the search text. With no search, the section
// being shown is the one marked; once a real query is typed, the results belong to no section, so
// no row may stay marked.
TEST(HomeSidebar, ASearchUnselectsEverySection) {
    for (const HomeSectionRow& row : kHomeSections) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(home_section_selected(row.section, HomeSection::online, ""),
                  row.section == HomeSection::online);
        // Three blanks have to count as no search. Testing the raw text for emptiness would drop
        // the selection as soon as someone pressed the space bar.
        EXPECT_EQ(home_section_selected(row.section, HomeSection::online, "   "),
                  row.section == HomeSection::online);
        EXPECT_FALSE(home_section_selected(row.section, HomeSection::online, "card"));
    }
    // Trimming touches just the ends, so the blank between the two words survives, and upper case
    // is folded down.
    EXPECT_EQ(home_query("  Landing PAGE "), "landing page");
    // The word is found in the path's "Work" folder, not in the name: the file's text is folded to
    // lower case before it is compared. An empty query, as in the next check, matches everything.
    // Callers have to fold the query themselves, which is what home_query does.
    EXPECT_TRUE(text_matches_either("Poster", "/home/me/Work/poster.pelto", "work"));
    EXPECT_TRUE(text_matches_either("Poster", "", ""));
    EXPECT_FALSE(text_matches_either("Poster", "/tmp/p.pelto", "Poster"));  // the query is taken as given
}

TEST(HomeOpenFiles, TabsOfOneNameAreBothListedAndSwitchToTheirOwnIndex) {
    engine::Session s = testing::session_for(testing::PanelInputBuilder("Card").build());
    // The second tab copies the first one's document and differs by its path, so the two rows show
    // the same name and nothing but the index can tell them apart.
    s.tabs.push_back(
        engine::new_tab_from_document(s.tabs[0].document ? *s.tabs[0].document : model::Document{},
                                      std::string("/home/me/Clients/card.pelto")));
    const std::vector<OpenFileRow> rows = open_file_rows(s, "");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, rows[1].name);
    EXPECT_EQ(open_file_switch(rows[1]), (Command{"doc.switch", Json{{"index", json::json_uint(1)}}}));
    // A folder name in the path finds the tab.
    const std::vector<OpenFileRow> clients = open_file_rows(s, "clients");
    ASSERT_EQ(clients.size(), 1u);
    // The index is the tab's place in the session, not in the filtered list. This row is the sole
    // result, at place 0, and still has to carry 1, or a switch made during a search would go to
    // the wrong tab.
    EXPECT_EQ(clients[0].index, 1u);
    const Command c = open_file_switch(rows[1]);
    // Running the command on the engine proves that its id and parameter name are ones the engine
    // accepts, which comparing the JSON alone would not.
    ASSERT_TRUE(engine::execute_command(s, c.id, c.params));
    EXPECT_EQ(s.active, 1u);
}

TEST(HomeTips, ThreeColumnsFromSevenHundredTwenty) {
    // Both layouts take 32 off the width before dividing it: (750 - 32) / 3 is about 239.3 for
    // each of three columns, and 700 - 32 = 668 for the single one. The two widths lie on either
    // side of the switch from one column to three.
    EXPECT_EQ(tips_layout(750), (TipsLayout{750, 3, 184, (750.0f - 32) / 3}));
    EXPECT_EQ(tips_layout(700), (TipsLayout{700, 1, 432, 668}));
    // The panel stops growing at 784, however wide the space it is given.
    EXPECT_EQ(tips_layout(2000).width, 784);
    EXPECT_THAT(hide_tips_command().params, JsonEq(Json{{"show", false}}));
    EXPECT_EQ(hide_tips_command().id, "help.gettingStarted");
    // Shortcuts are shown only, never run; a command without a binding shows none.
    EXPECT_FALSE(tip_shortcut("no.such.command"));
}

TEST(HomeTemplates, KindLabelsSizesAndTranslatedNamesMatch) {
    // Reduces the matched rows to their ids, so that a row can be looked up by id rather than by
    // its address.
    const auto ids = [](const std::vector<const engine::TemplateInfo*>& rows) {
        std::vector<std::string_view> out;
        for (const auto* r : rows)
            out.push_back(r->id);
        return out;
    };
    // An empty query with the filter for all kinds must leave nothing out, so the count equals the
    // registry's.
    const auto all = matching_templates("", kAllTemplateKinds);
    ASSERT_EQ(all.size(), engine::template_registry().size());
    // "websites" reaches the website kind through its label, and nothing of the app kind.
    const auto websites = matching_templates("  WEBSITES ", kAllTemplateKinds);
    ASSERT_FALSE(websites.empty());
    for (const auto* r : websites)
        EXPECT_EQ(r->kind, engine::TemplateKind::website) << r->id;
    // Query and kind filter must both hold. Entry 1 stands for kind 0, whose rows do not answer to
    // "websites", so the two together leave nothing.
    EXPECT_TRUE(matching_templates("websites", template_filter_for_entry(1)).empty());
    // A size label alone is enough.
    for (const engine::TemplateInfo& row : engine::template_registry()) {
        // An empty size would be an empty query, which matches every row and so would prove
        // nothing about sizes.
        if (row.size.empty()) continue;
        const auto found = ids(matching_templates(row.size, kAllTemplateKinds));
        // Several templates may share a size, so the test asks that this row be among the results,
        // not that it be the sole one.
        EXPECT_NE(std::find(found.begin(), found.end(), row.id), found.end()) << row.size;
    }
    // The filter menu has "all kinds" at entry 0, so a kind sits one place further down than its
    // own number: entry 4 is kind 3, and kind 0 is entry 1. The two functions must stay inverses
    // of each other.
    EXPECT_EQ(template_filter_for_entry(0), kAllTemplateKinds);
    EXPECT_EQ(template_filter_for_entry(4), 3);
    EXPECT_EQ(template_entry_for_filter(kAllTemplateKinds), 0u);
    EXPECT_EQ(template_entry_for_filter(0), 1u);
    const engine::TemplateInfo& first = engine::template_registry().front();
    EXPECT_EQ(template_card_label(first), std::string(first.name) + ": " + std::string(first.description));
}

TEST(HomeTemplates, ColumnsAndTheCropOfATallPage) {
    // These two widths pin the exact step from two columns to three; one unit less than 784 is not
    // enough.
    EXPECT_EQ(template_columns(783), 2u);
    EXPECT_EQ(template_columns(784), 3u);
    // There is never less than one column, even where a card hardly fits, so code that divides by
    // the count stays clear of zero.
    EXPECT_EQ(template_columns(100), 1u);
    // Converting a NaN to an integer is undefined in C++, and comparisons with it are false, so it
    // has to end up at the minimum of one column.
    EXPECT_EQ(template_columns(std::nanf("")), 1u);
    // A long page is cut to its top part. The card's picture is 226 by 126, so a 400 wide page
    // would fill it with 400 * 126 / 226, about 223 units; the crop keeps one and a half times
    // that, about 334.5 of the 5000.
    const auto tall = template_thumbnail_area(0, 0, 400, 5000, 2);
    ASSERT_TRUE(tall);
    EXPECT_DOUBLE_EQ(tall->y1, 400.0 * 126 / 226 * 1.5);
    // The smaller of the two ratios wins so that the whole crop fits: 226 / 400 is 0.565 but 126 /
    // 334.5 is about 0.377, and at two pixels a unit the scale becomes about 0.753.
    EXPECT_DOUBLE_EQ(tall->scale, std::min(226.0 / 400, 126.0 / tall->y1) * 2);
    // The page is 1440 wide, so the crop could be about 1204 high, more than the 900 there are.
    // The bottom edge therefore stays at the page's own 910; it is a coordinate, not a height,
    // since the page starts at 10.
    const auto wide = template_thumbnail_area(10, 10, 1450, 910, 1);
    ASSERT_TRUE(wide);
    EXPECT_DOUBLE_EQ(wide->y1, 910);  // shorter than the crop
    // A page without width has no ratio to scale by, so the answer is no area at all rather than
    // an infinite scale.
    EXPECT_FALSE(template_thumbnail_area(0, 0, 0, 100, 1));
    // Uncapped, this would be min(2.26, 2.52) * 4 = 9.04; small pages are not enlarged beyond
    // their own units.
    EXPECT_DOUBLE_EQ(template_thumbnail_area(0, 0, 100, 50, 4)->scale, 1);  // never above one pixel a unit
}

// A builder that records where it ran and what it built; `failing` builds nothing, `bad` gives a
// wrong byte count.
struct FakeThumbs {
    // Builds run on pool threads while the test reads the records, so both lists are touched under
    // the mutex. The struct is held by shared pointer because each builder keeps its own reference
    // to it.
    struct Shared {
        std::mutex m;
        std::vector<std::pair<std::string, bool>> built;
        std::vector<std::thread::id> threads;
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::string failing, bad;
    // The returned function copies the two ids as they are now, so `failing` and `bad` have to be
    // set before this is called. It holds nothing of the FakeThumbs object itself and may outlive
    // it.
    ThumbnailBuilder builder() const {
        return [sh = shared, failing = failing, bad = bad](const engine::TemplateInfo& row, bool dark,
                                                           float) -> std::optional<TemplateThumbnail> {
            {
                // The lock covers the recording alone and is released before the picture is made.
                std::lock_guard lock(sh->m);
                sh->built.emplace_back(std::string(row.id), dark);
                sh->threads.push_back(std::this_thread::get_id());
            }
            if (row.id == failing) return std::nullopt;
            // Three by two pixels at four bytes each need 24 bytes; the bad row gets 5, which does
            // not fit its stated size.
            TemplateThumbnail t{3, 2, std::vector<std::uint8_t>(row.id == bad ? 5 : 24, 200), {9, 9, 9, 255}};
            return t;
        };
    }
};

// Polls until no entry has an unfinished job, for at most 2000 * 5 ms, about ten seconds. It does
// not take the results in: they stay with their jobs until collect_template_thumbs is called. A
// timeout records a failure and returns from this helper, but the calling test goes on.
void wait_built(const TemplateThumbs& thumbs) {
    for (int i = 0; i < 2000; ++i) {
        const bool busy = std::any_of(thumbs.entries.begin(), thumbs.entries.end(),
                                      [](const auto& kv) { return kv.second.job && !kv.second.job->done(); });
        if (!busy) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FAIL() << "a thumbnail build did not finish";
}

TEST(HomeTemplateThumbs, OneBuildStartsPerFrameOnThePoolAndEachIsKept) {
    const auto rows = engine::template_registry();
    // The rows are indexed up to 4 below, so a shorter registry has to stop the test here.
    ASSERT_GE(rows.size(), 5u);
    FakeThumbs fake;
    fake.failing = std::string(rows[1].id);
    fake.bad = std::string(rows[2].id);
    TemplateThumbs thumbs;
    std::size_t uploads = 0;
    // Stands in for the texture upload. The size check shows that a picture with the wrong byte
    // count is dropped before it gets here, and any non-null pointer will do as the texture.
    const ThumbnailUpload upload = [&](const TemplateThumbnail& t) -> std::shared_ptr<void> {
        ++uploads;
        EXPECT_EQ(t.rgba.size(), 24u);
        return std::make_shared<int>(0);
    };
    // Four visible cards and one scrolled out of view, drawn frame after frame.
    const auto frame = [&](bool dark) {
        // Results of the previous frame's build are taken in first, so the steps that follow can
        // already report that entry as held.
        collect_template_thumbs(thumbs, upload);
        // One flag is shared by all the cards of a frame: the card that starts a build sets it,
        // and those after it are told to come back later.
        bool started = false;
        std::vector<ThumbStep> steps;
        for (std::size_t i = 0; i < 5; ++i)
            steps.push_back(template_thumb_step(thumbs, rows[i], dark, 2, i < 4, started, fake.builder()));
        // Waiting here makes each frame's outcome the same on any machine; otherwise the next
        // frame could find the build still running instead of held.
        wait_built(thumbs);
        return steps;
    };
    using S = ThumbStep;
    struct Case {
        bool dark;
        std::vector<ThumbStep> steps;
    };
    // The start moves along one visible card a frame. Rows 1 and 2 give no usable picture but are
    // held all the same, so they do not block the cards behind them. In the fifth frame the slot
    // is free, yet row 4 stays at later because it is out of view; the sixth repeats it to show
    // that nothing is retried.
    for (const Case& c : {Case{false, {S::started, S::later, S::later, S::later, S::later}},
                          Case{false, {S::held, S::started, S::later, S::later, S::later}},
                          Case{false, {S::held, S::held, S::started, S::later, S::later}},
                          Case{false, {S::held, S::held, S::held, S::started, S::later}},
                          Case{false, {S::held, S::held, S::held, S::held, S::later}},
                          Case{false, {S::held, S::held, S::held, S::held, S::later}},
                          // The other theme keys entries of its own; the light ones stay.
                          Case{true, {S::started, S::later, S::later, S::later, S::later}}}) {
        SCOPED_TRACE(::testing::PrintToString(c.steps.size()) + (c.dark ? " dark" : " light"));
        EXPECT_EQ(frame(c.dark), c.steps);
    }
    // The dark build of the last frame has finished but has not been taken in yet; without this
    // call the upload count would be 2.
    collect_template_thumbs(thumbs, upload);
    // Every visible template built once, the hidden one never; the failure and the wrong byte count are
    // kept without a texture and not tried again.
    std::lock_guard lock(fake.shared->m);
    // Four light builds and one dark one.
    EXPECT_EQ(fake.shared->built.size(), 5u);
    EXPECT_EQ(thumbs.started, 5u);
    EXPECT_EQ(uploads, 3u);  // rows 0 and 3 light, row 0 dark
    // No build may run on the thread that draws, or a slow template would hold up the frame.
    for (const std::thread::id& t : fake.shared->threads)
        EXPECT_NE(t, std::this_thread::get_id());
    for (std::size_t i = 0; i < 4; ++i) {
        // Entries are keyed by template id and theme together.
        const TemplateThumbEntry& e = thumbs.entries.at({std::string(rows[i].id), false});
        EXPECT_TRUE(e.done);
        EXPECT_EQ(e.texture != nullptr, i == 0 || i == 3) << rows[i].id;
    }
    // A card that was never in view has no entry at all, not even an empty one.
    EXPECT_FALSE(thumbs.entries.count({std::string(rows[4].id), false}));
    // The background colour is kept with the entry, beside the texture, once the picture has been
    // uploaded.
    EXPECT_EQ(thumbs.entries.at({std::string(rows[0].id), false}).background,
              (std::array<std::uint8_t, 4>{9, 9, 9, 255}));
}

TEST(HomeTemplateThumbs, ABuildStillRunningIsNotStartedAgain) {
    const auto rows = engine::template_registry();
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    int calls = 0;
    // Blocks on the pool until the test opens the gate, which keeps the build running across
    // several frames. It refers to the test's local variables, so the test must not end before the
    // build has.
    const ThumbnailBuilder slow = [&](const engine::TemplateInfo&, bool,
                                      float) -> std::optional<TemplateThumbnail> {
        std::unique_lock lock(m);
        ++calls;
        // Waiting gives up the mutex, so the test can take it to open the gate. The condition also
        // covers a gate that was opened before this thread got here.
        cv.wait(lock, [&] { return open; });
        return std::nullopt;
    };
    TemplateThumbs thumbs;
    // The checks in this loop are EXPECTs, which do not leave the test early. Leaving with the
    // gate shut would strand the pool thread in the builder.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(collect_template_thumbs(thumbs, {}), 0u);
        bool started = false;
        EXPECT_EQ(template_thumb_step(thumbs, rows[0], false, 1, true, started, slow),
                  frame == 0 ? ThumbStep::started : ThumbStep::building);
        // A build that is merely still running does not use up the frame's one start, so another
        // card could begin.
        EXPECT_EQ(started, frame == 0);
    }
    {
        std::lock_guard lock(m);
        open = true;
        cv.notify_all();
    }
    wait_built(thumbs);
    // The count is of finished jobs taken in, including one that gave no picture.
    EXPECT_EQ(collect_template_thumbs(thumbs, {}), 1u);
    bool started = false;
    // A build without a result is still settled: the entry is held and the builder is not called
    // again.
    EXPECT_EQ(template_thumb_step(thumbs, rows[0], false, 1, true, started, slow), ThumbStep::held);
    EXPECT_EQ(calls, 1);
}

TEST(HomeTemplateThumbs, ARealThumbnailIsRenderedFromTheBuiltScene) {
    // The real builder path, split into its two halves: the scene is made from the template in the
    // dark theme at one pixel a unit, then drawn to pixels.
    const engine::TemplateInfo& row = engine::template_registry().front();
    const auto scene = template_scene(row, true, 1);
    ASSERT_TRUE(scene);
    EXPECT_FALSE(scene->layers.empty());
    const auto a = render_template_scene(*scene), b = render_template_scene(*scene);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->rgba, b->rgba);  // rendered again from the kept document, the same pixels
    // Four bytes a pixel without row padding. The width is widened first so that the product is
    // worked out in size_t.
    EXPECT_EQ(a->rgba.size(), std::size_t{a->width} * a->height * 4);
    // At one pixel a unit the picture may not exceed the card's 226 by 126.
    EXPECT_LE(a->width, 226u);
    EXPECT_LE(a->height, 126u);
    EXPECT_EQ(a->background, (std::array<std::uint8_t, 4>{30, 30, 30, 255}));
}

TEST(HomeTemplates, ANewDocumentFromEachTemplate) {
    const engine::TemplateInfo& first = engine::template_registry().front();
    // The command names the template by id and passes the display name separately; the new
    // document takes that name.
    const Command c = new_from_template(first);
    EXPECT_THAT(c.params,
                JsonEq(Json{{"template", std::string(first.id)}, {"name", std::string(first.name)}}));
    // The session starts without tabs, so the new document has to bring its own.
    engine::Session s;
    const auto r = engine::execute_command(s, c.id, c.params);
    ASSERT_TRUE(r) << r.error().text();
    ASSERT_EQ(s.tabs.size(), 1u);
    EXPECT_EQ(s.tabs[0].document->name, first.name);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// Home drawn headless over a session; what its clicks ran is read from the journal and the state.
struct HomeRig {
    AppState app;
    // Short enough that the template cards lie below the fold: no thumbnail is built.
    testing::HeadlessUi h{1100, 380};
    explicit HomeRig(engine::Session s) : app(app_state_new(std::move(s), PlatformServices{})) {}
    // Draws Home over the full size of the surface. Several frames are often needed, as the result
    // of a click shows up in a later one.
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) { home_screen(app, ui, {0, 0, 1100, 380}); });
    }
    // Finds the first drawn text that equals `t` in full, or gives null; "dropped" would not find
    // "dropped.pelto". Callers take the position out of the result before they draw again.
    const ui_support::PaintShape* text(std::string_view t) const {
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text == t) return s;
        return nullptr;
    }
    // Clicks the middle of the text, then draws three frames so the click takes effect and its
    // outcome is on screen. If the text is missing, the ASSERT leaves this helper only, and the
    // test carries on.
    void click_on(std::string_view t) {
        const auto* s = text(t);
        ASSERT_NE(s, nullptr) << t;
        h.click((s->rect.x0 + s->rect.x1) / 2, (s->rect.y0 + s->rect.y1) / 2);
        frames(3);
    }
};

TEST(HomeDrawn, SectionsSearchAndANewFile) {
    HomeRig rig{engine::Session{}};
    // Set directly rather than typed, with a word that matches neither a template nor a file.
    rig.app.settings.home_search = "zzz";
    rig.frames(2);
    EXPECT_NE(rig.text("Search results"), nullptr);
    EXPECT_NE(rig.text("No files or templates match your search"), nullptr);
    // A section click ends the search and shows that section.
    rig.click_on("Online");
    EXPECT_TRUE(rig.app.settings.home_search.empty());
    EXPECT_EQ(rig.app.home_section, HomeSection::online);
    rig.click_on("Recents");
    EXPECT_EQ(rig.app.home_section, HomeSection::recents);
    EXPECT_NE(rig.text("Getting started"), nullptr);
    EXPECT_NE(rig.text("Start from a template"), nullptr);  // no recent files yet
    // Home is drawn here whatever this flag says, so it is set by hand; otherwise the check that a
    // new file clears it could pass on a value that was false from the start.
    rig.app.home_shown = true;
    rig.click_on("New design file");
    ASSERT_EQ(rig.app.session.tabs.size(), 1u);
    EXPECT_FALSE(rig.app.home_shown);
}

TEST(HomeDrawn, ARecentFilesMenuRemovesItFromTheRecents) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "home_menu";
    std::filesystem::create_directories(dir);
    // Neither file is written: the folder exists but the files in it do not, and the menu depends
    // on that.
    const std::string kept = (dir / "kept.pelto").string(), dropped = (dir / "dropped.pelto").string();
    engine::Session s;
    s.recent_files = {kept, dropped};
    HomeRig rig{std::move(s)};
    rig.app.settings.home_recents_view = "list";
    rig.app.session.prefs.getting_started_dismissed = true;
    rig.frames(2);
    const auto* row = rig.text("dropped");
    ASSERT_NE(row, nullptr);
    // The position is copied out now because the frames below draw the screen anew.
    const float x = (row->rect.x0 + row->rect.x1) / 2, y = (row->rect.y0 + row->rect.y1) / 2;
    rig.h.move(x, y);
    // Button 1 is the secondary one. Press and release are given separate frames so that the
    // interface sees both changes.
    rig.h.button(true, 1);
    rig.frames(1);
    rig.h.button(false, 1);
    rig.frames(3);
    ASSERT_NE(rig.text("Open"), nullptr);
    EXPECT_EQ(rig.text("Show in folder"), nullptr);            // the file does not exist
    ASSERT_EQ(rig.app.home_recents->state.selected, dropped);  // a secondary click selects too
    rig.click_on("Remove from recents");
    EXPECT_EQ(rig.app.session.recent_files, std::vector<std::string>{kept});
    std::filesystem::remove_all(dir);
}

TEST(HomeDrawn, ADropOnHomeOpensInDropOrderAndRefusesOtherFiles) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "home_drop";
    std::filesystem::create_directories(dir);
    // The upper-case extensions check that file types are told apart without regard to case. The
    // text file sits in the middle so that skipping it shows in the order of the rest.
    const std::vector<std::string> paths = {(dir / "one.PELTO").string(), (dir / "notes.txt").string(),
                                            (dir / "two.PNG").string()};
    for (const std::string& p : paths)
        std::ofstream(p) << "x";
    AppState app =
        app_state_new(testing::session_for(testing::PanelInputBuilder().build()), PlatformServices{});
    app.home_shown = true;  // a document is open, Home is in front
    queue_dropped_files(app, paths, std::nullopt, 0, [](const std::string&) { return nullptr; });
    // Opening is put off: the two accepted files wait as commands, in drop order, so the second
    // one is paths[2]. The refused file adds no command, only the status message checked below.
    ASSERT_EQ(app.pending_opens.size(), 2u);
    EXPECT_EQ(app.pending_opens[0].command, "file.open");
    EXPECT_THAT(app.pending_opens[0].params, JsonEq(Json{{"path", paths[0]}}));
    EXPECT_THAT(app.pending_opens[1].params, JsonEq(Json{{"path", paths[2]}}));
    EXPECT_EQ(app.status.text, "Drop a .pelto, .fig, .json, .svg or image file.");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

namespace fs = std::filesystem;

// A toolkit that does nothing but count requests for an immediate repaint. Delayed requests are
// not counted, and the clock stands still at 0.
class CountingToolkit final : public Toolkit {
  public:
    std::size_t repaints = 0;
    double now() const override { return 0; }
    void repaint(std::uint64_t) override { ++repaints; }
    void repaint_after(std::uint64_t, double) override {}
    std::optional<bool> window_hidden(std::uint64_t) const override { return std::nullopt; }
    void capture_screenshot(std::uint64_t) override {}
    void close_main_window() override {}
};

// Home over recent files in a folder of its own, their facts read in place (there by the second frame),
// the tips dismissed so that the recent files sit at the top.
struct RecentsRig : HomeRig {
    fs::path dir;
    std::size_t saves = 0;
    // The order of `files` becomes the order of the recent files. The base class starts from an
    // empty session, and the rest is filled in here before the first frame is drawn.
    explicit RecentsRig(std::string_view name, const std::vector<std::pair<std::string, std::string>>& files,
                        std::string_view view)
        : HomeRig(engine::Session{}),
          dir(fs::path(::testing::TempDir()) / ("home_recents_" + std::string(name))) {
        // The same name is used again for each case of a loop, and a run that broke off may have
        // left files behind, so the folder is emptied first.
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& [file, content] : files) {
            std::ofstream(dir / file) << content;
            app.session.recent_files.push_back((dir / file).string());
        }
        app.settings.home_recents_view = std::string(view);
        app.session.prefs.getting_started_dismissed = true;
        // The callback keeps the address of this rig, so a rig must not be copied or moved once
        // built.
        app.platform.save_preferences = [this] { ++saves; };
        app.home_shown = true;
        app.home_recents = std::make_shared<HomeRecents>();
        // Throws what std::thread throws when the system has no thread to give. The reader then
        // works in place, which frees these tests from the timing of a second thread.
        app.home_recents->reader.start({}, [](std::function<void()>) -> std::thread {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        });
    }
    ~RecentsRig() { fs::remove_all(dir); }
    // Builds the string just as the constructor does for the recent files, so it also serves as
    // the key of an entry and compares equal to the selected path.
    std::string path(std::string_view file) const { return (dir / file).string(); }
    // Opens the item menu of the row or card showing `name` and clicks `item`.
    void menu(std::string_view name, std::string_view item) {
        const auto* row = text(name);
        ASSERT_NE(row, nullptr) << name;
        h.move((row->rect.x0 + row->rect.x1) / 2, (row->rect.y0 + row->rect.y1) / 2);
        h.button(true, 1);
        frames(1);
        h.button(false, 1);
        frames(3);
        click_on(item);
    }
};

// The smallest drawing the tests need that really opens, for cases where a file's content matters.
constexpr std::string_view kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><rect width="40" height="30"/></svg>)";

TEST(HomeRecentsDrawn, OpenLeavesHomeOnlyOnSuccessAndRemoveSavesThePreferences) {
    struct Case {
        std::string_view item;
        std::string_view file;  // "broken.pelto" does not open, "shape.svg" does
        bool left_home;
        std::size_t saves;
        std::size_t recents_after;
    };
    // A failed open changes nothing but the status text: Home stays, no tab appears and the file
    // remains listed. A successful one leaves the list at two, as the file was in it already.
    // Removing works alike for both files, and is the one action here that saves the preferences.
    for (const Case& c : {Case{"Open", "broken", false, 0, 2}, Case{"Open", "shape", true, 0, 2},
                          Case{"Remove from recents", "broken", false, 1, 1},
                          Case{"Remove from recents", "shape", false, 1, 1}}) {
        SCOPED_TRACE(std::string(c.item) + " " + std::string(c.file));
        RecentsRig rig("actions", {{"broken.pelto", "not an archive"}, {"shape.svg", std::string(kSvg)}},
                       "list");
        rig.frames(3);
        rig.menu(c.file, c.item);
        EXPECT_EQ(rig.app.home_shown, !c.left_home);
        EXPECT_EQ(rig.app.session.tabs.size(), c.left_home ? 1u : 0u);
        EXPECT_EQ(rig.saves, c.saves);
        EXPECT_EQ(rig.app.session.recent_files.size(), c.recents_after);
        if (c.item == "Open" && !c.left_home)
            EXPECT_FALSE(rig.app.status.text.empty());  // the engine's error
    }
}

TEST(HomeRecentsDrawn, OnlyTheGridAsksForPreviews) {
    for (std::string_view view : {"list", "grid"}) {
        SCOPED_TRACE(view);
        RecentsRig rig("previews", {{"a.pelto", "x"}, {"b.pelto", "y"}}, view);
        // More frames than the facts need, so that a card has had time to ask for its preview once
        // they are known.
        rig.frames(4);
        ASSERT_EQ(rig.app.home_recents->state.entries.size(), 2u);
        for (const auto& [path, e] : rig.app.home_recents->state.entries) {
            ASSERT_TRUE(e.meta) << path;
            EXPECT_TRUE(e.meta->exists);
            // The stamp is set when a preview is asked for. The list shows none, so asking there
            // would be wasted work; the files' contents do not matter, as only the request is
            // looked at.
            EXPECT_EQ(e.requested_stamp.has_value(), view == "grid") << path;
        }
    }
}

// A card shows its file's name from the first frame, before the file's facts are read.
TEST(HomeRecentsDrawn, ACardNamesItsFileBeforeItsFactsAreRead) {
    RecentsRig rig("pending", {{"Sign-in flow.pelto", "x"}}, "grid");
    rig.frames(1);
    ASSERT_TRUE(rig.app.home_recents);
    const auto& entries = rig.app.home_recents->state.entries;
    const auto it = entries.find(rig.path("Sign-in flow.pelto"));
    // Guards the point of the test: had the facts been there already, finding the name would say
    // nothing about a card that still waits for them.
    ASSERT_TRUE(it == entries.end() || !it->second.meta) << "the facts came before the first frame drew";
    EXPECT_NE(rig.text("Sign-in flow"), nullptr);
}

TEST(HomeRecentsDrawn, ReducedMotionShowsAFreshPreviewWithoutFadingOrRepaints) {
    for (const bool reduced : {true, false}) {
        SCOPED_TRACE(reduced);
        RecentsRig rig("fade", {{"a.pelto", "x"}}, "grid");
        rig.app.session.prefs.reduce_motion = reduced;
        rig.frames(4);
        RecentFileEntry& e = rig.app.home_recents->state.entries.at(rig.path("a.pelto"));
        ASSERT_TRUE(e.meta && e.meta->modified);
        // A page-coloured preview of the file's own time that arrived just now.
        e.preview_stamp = Stamp{e.meta->modified};
        e.requested_stamp = e.preview_stamp;
        e.background = std::array<std::uint8_t, 4>{200, 100, 50, 255};
        e.preview_time = rig.h.now - kRecentsFadeSeconds / 2;  // halfway through its fade
        CountingToolkit toolkit;
        // The app holds a plain pointer and outlives the toolkit, which is declared after it, so
        // the pointer is cleared again right after the frame.
        rig.app.toolkit = &toolkit;
        rig.frames(1);
        rig.app.toolkit = nullptr;
        bool full = false, half = false;
        for (const auto* s : rig.h.painter.of_kind(ui_support::PaintShape::Kind::fill_rect)) {
            full = full || s->colour == ui_support::Colour{200, 100, 50, 255};
            const ui_support::Colour c = s->colour;
            // Looks for the page colour partly faded in. Its channels shrink along with the alpha
            // but keep their order: at half strength {200, 100, 50} is near {100, 50, 25} with an
            // alpha near 128. The exact amount is left open.
            half = half || (c.a > 0 && c.a < 255 && c.r > c.g && c.g > c.b && c.b > 0 && c.r < 200);
        }
        // With motion reduced the preview is drawn at full strength at once and asks for no
        // repaint; otherwise it is part-way and must ask for the next frame itself, or the fade
        // would stop there.
        EXPECT_EQ(half, !reduced);
        EXPECT_EQ(full, reduced);
        EXPECT_EQ(toolkit.repaints > 0, !reduced);
    }
}

TEST(HomeRecentsReader, NoThreadIsLoggedOnceAndEveryFileStillGetsItsFacts) {
    const fs::path dir = fs::path(::testing::TempDir()) / "home_reader_log";
    fs::create_directories(dir);
    std::ofstream(dir / "a.pelto") << "x";
    ::testing::internal::CaptureStderr();
    RecentsReader reader;
    const RecentsReader::Starter fails = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    // Home may call start again and again, so a failure has to be remembered: three attempts, one
    // line in the log.
    for (int i = 0; i < 3; ++i)
        reader.start({}, fails);
    // Sending succeeds without a thread, since the file is then read during the call. Both sends
    // come before the log is collected, so a line written by them would be counted too.
    EXPECT_TRUE(reader.send((dir / "a.pelto").string()));
    EXPECT_TRUE(reader.send((dir / "missing.pelto").string()));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(reader.state(), RecentsReaderState::failed);
    std::size_t lines = 0;
    // Steps one character past each hit to find the next, which counts the messages whatever
    // reason the system gave between the brackets.
    for (std::size_t at = log.find("recent files: no reader thread ("); at != std::string::npos;
         at = log.find("recent files: no reader thread (", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log;
    EXPECT_NE(log.find("); reading in place"), std::string::npos) << log;
    // Answers come in the order the files were sent. The missing file gets one as well, saying
    // that it does not exist, so its row does not wait for ever.
    const std::vector<RecentTimes> answers = reader.take();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].exists);
    EXPECT_FALSE(answers[1].exists);
    fs::remove_all(dir);
}

TEST(HomeAccess, SortHeadersSidebarTabsAndTheSearchBox) {
    struct Case {
        std::string search;
        std::optional<std::string> selected_tab;  // none: every tab unselected
    };
    for (const Case& c : {Case{"", "Recents"}, Case{"card", std::nullopt}}) {
        SCOPED_TRACE(c.search);
        RecentsRig rig("access", {{"card.pelto", "x"}}, "list");
        rig.app.settings.home_search = c.search;
        // Collecting has to be switched on before the frames are drawn, as the nodes are gathered
        // while drawing. The two trees are started afresh for each frame, so what is read below
        // describes the last one.
        set_access_tree_active(rig.h.memory, true);
        for (int i = 0; i < 3; ++i) {
            start_access_frame(rig.h.memory);
            start_accessibility_frame(rig.h.memory);
            rig.frames(1);
        }
        // Copies the nodes by label; where two share a label, the first one met is kept.
        std::map<std::string, TreeNode> by_label;
        for (const auto& [id, n] : frame_access_tree(rig.h.memory).nodes)
            by_label.emplace(n.label, n);
        const auto node = [&](const std::string& label) -> const TreeNode* {
            const auto it = by_label.find(label);
            return it == by_label.end() ? nullptr : &it->second;
        };
        for (const char* tab : {"Recents", "Online", "Templates"}) {
            const TreeNode* n = node(tab);
            ASSERT_NE(n, nullptr) << tab;
            EXPECT_EQ(n->role, TreeRole::tab);
            // A tab must state that it is unselected, not leave the matter open: the expected
            // value is an optional holding false. During a search no tab name equals the empty
            // expectation, so all three come out as false.
            EXPECT_EQ(n->selected, std::optional<bool>(c.selected_tab == tab)) << tab;
        }
        // The search box announces itself among the frame's nodes, its text as the value.
        const AccessNode* search = nullptr;
        for (const auto& [id, n] : accessibility_frame(rig.h.memory).nodes)
            if (n.name == "Search files and templates") search = &n;
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->role, AccessRole::text_field);
        EXPECT_EQ(search->value, c.search);
        // The list's column titles sort, and say so (the search results list the matching file too).
        for (const char* header : {"Sort by Name", "Sort by Last modified"}) {
            const TreeNode* n = node(header);
            ASSERT_NE(n, nullptr) << header;
            EXPECT_EQ(n->role, TreeRole::button);
        }
    }
}

TEST(HomeSettings, TheExportPreviewIsSetThroughUiSetAndReported) {
    struct Case {
        json::Json value;
        bool before, after;
    };
    // A value that is not a boolean is passed over without failing the whole command. Two cases
    // are needed: "yes" must not reset a true setting to false, and 1 must not be taken as true.
    for (const Case& c : {Case{true, false, true}, Case{false, true, false}, Case{"yes", true, true},
                          Case{1, false, false}}) {
        SCOPED_TRACE(c.value.dump());
        AppState app = app_state_new(engine::Session{}, PlatformServices{});
        app.settings.export_preview = c.before;
        ASSERT_TRUE(apply_ui_settings(app, Json{{"exportPreview", c.value}}));
        EXPECT_EQ(app.settings.export_preview, c.after);
        // The reported state must follow the setting, also when the value was passed over.
        EXPECT_THAT(ui_state_snapshot(app)["exportPreview"], JsonEq(c.after));
    }
}

TEST(HomeTemplatesDrawn, TheGalleryStartsOneBuildAFrameAndAsksForTheNext) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    app.home_shown = true;
    app.home_section = HomeSection::templates;
    // Tall enough for template cards to be in view, unlike the surface of the rig above, so builds
    // do start.
    testing::HeadlessUi h(1100, 900);
    CountingToolkit toolkit;
    app.toolkit = &toolkit;
    // Fetches the very object the gallery keeps in the interface's memory; the key has to match
    // the gallery's, or the test would watch an empty one.
    const auto thumbs = h.memory.shared<TemplateThumbs>(ui_support::key_id("template_thumbs"));
    for (std::uint64_t frame = 1; frame <= 3; ++frame) {
        const std::size_t repaints = toolkit.repaints;
        h.frame([&](ui_support::Ui& ui) { home_screen(app, ui, {0, 0, 1100, 900}); });
        // The frame returned at once, each build on the pool; the cards still waiting asked for a frame.
        EXPECT_EQ(thumbs->started, frame);
        EXPECT_GT(toolkit.repaints, repaints);
    }
    // The toolkit is destroyed before the app, so the app must let go of it first.
    app.toolkit = nullptr;
    wait_for_pool_jobs();  // the builds use the engine's tables, which go when the process ends
    EXPECT_EQ(collect_template_thumbs(*thumbs, {}), 3u);
}

// A finger held on a recent file, as a row or as a card, is its secondary click: the file is selected and
// its menu opens at the finger; a tap only selects it.
TEST(HomeRecentsDrawn, ALongTouchOnAFileOpensItsMenuAndATapSelects) {
    struct Case {
        std::string_view view;
        // 36 frames are 0.6 seconds and count as a long touch; 6 are 0.1 seconds, a tap. One more
        // frame is drawn below for the press itself.
        int held_frames;  // 60 a second
        bool menu;
    };
    for (const Case& c :
         {Case{"list", 6, false}, Case{"list", 36, true}, Case{"grid", 6, false}, Case{"grid", 36, true}}) {
        RecentsRig rig("touch", {{"a.svg", std::string(kSvg)}, {"b.svg", std::string(kSvg)}}, c.view);
        rig.frames(3);
        const auto* name = rig.text("b");
        ASSERT_NE(name, nullptr) << c.view;
        // A card is held over its preview, well inside the visible part of the home.
        const float y = c.view == "grid" ? name->rect.y0 - 100 : (name->rect.y0 + name->rect.y1) / 2;
        rig.h.move((name->rect.x0 + name->rect.x1) / 2, y);
        rig.h.touch(true);
        rig.frames(1 + c.held_frames);
        rig.h.touch(false);
        rig.frames(3);
        // Tap and long touch both select the file, so the menu is what sets them apart. Its entry
        // for removing a file serves as the sign that it is open.
        EXPECT_EQ(rig.app.home_recents->state.selected, rig.path("b.svg")) << c.view << " " << c.held_frames;
        EXPECT_EQ(rig.text("Remove from recents") != nullptr, c.menu) << c.view << " " << c.held_frames;
        EXPECT_TRUE(rig.app.home_shown) << c.view << " " << c.held_frames << ": nothing opened";
    }
}

}  // namespace
}  // namespace brendosta::ui
