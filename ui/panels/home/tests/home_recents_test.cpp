// The Home screen's recent files on the one reader: the passes' refreshes and requests, the answers they
// apply (only the latest preview, never a malformed image), the sort and filter, the grid and list
// geometry, arrow moves, labels, the actions and the state report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/log.h"
#include "ui/panels/home/recents_model.h"
#include "ui/testing/panel_expectations.h"

namespace brendosta::ui {
namespace {

namespace fs = std::filesystem;
using json::Json;
using testing::JsonEq;

// Builds a reader's answer by hand. A time left out is an empty Stamp, so facts(p, true) is an
// existing file whose times are unknown. The modification time comes before the creation time, the
// reverse of their order in RecentsSortColumn.
RecentTimes facts(std::string path, bool exists, Stamp modified = {}, Stamp created = {}) {
    return RecentTimes{std::move(path), exists, modified, created};
}

// Reduces rows to their paths, so one comparison checks both which rows came back and in what
// order.
std::vector<std::string> paths_of(const std::vector<RecentFileRow>& rows) {
    std::vector<std::string> out;
    for (const RecentFileRow& r : rows)
        out.push_back(r.path);
    return out;
}

TEST(RecentsSort, PreferencesReadWithTheirDefaults) {
    using C = RecentsSortColumn;
    // The two strings are read independently: an unknown column falls back to modified without
    // discarding the valid "asc".
    EXPECT_EQ(read_recents_sort("size", "asc"), (RecentsSortPref{C::modified, false}));
    // The match is case-sensitive, so "ASC" counts as anything but "asc" and gives descending,
    // even for names.
    EXPECT_EQ(read_recents_sort("name", "ASC"), (RecentsSortPref{C::name, true}));
    EXPECT_EQ(read_recents_sort("", ""), (RecentsSortPref{C::modified, true}));
    EXPECT_EQ(read_recents_sort("created", "asc"), (RecentsSortPref{C::created, false}));
    // The list's column titles: the sorting column flips, another takes its natural order.
    EXPECT_EQ(recents_header_sort({C::modified, true}, C::modified), (RecentsSortPref{C::modified, false}));
    // The natural order depends on the column clicked, not on the current direction: names start
    // ascending, dates start descending with the newest first.
    EXPECT_EQ(recents_header_sort({C::modified, true}, C::name), (RecentsSortPref{C::name, false}));
    EXPECT_EQ(recents_header_sort({C::name, false}, C::created), (RecentsSortPref{C::created, true}));
}

TEST(RecentsSort, DatesPutFilesWithoutATimeLastAndKeepTies) {
    RecentsState s;
    const std::vector<std::string> paths = {"/d/b.pelto", "/d/a.pelto", "/d/c.pelto", "/d/d.pelto"};
    for (const std::string& p : paths)
        s.entries[p];
    // The times are b 100, a 300, c none and d 100. This gives one tie (b and d) and one row
    // without a time, placed in the middle of the list so that keeping it there would show as an
    // error.
    s.entries["/d/b.pelto"].meta = facts("/d/b.pelto", true, 100);
    s.entries["/d/a.pelto"].meta = facts("/d/a.pelto", true, 300);
    s.entries["/d/c.pelto"].meta = facts("/d/c.pelto", true);  // no time
    s.entries["/d/d.pelto"].meta = facts("/d/d.pelto", true, 100);
    using C = RecentsSortColumn;
    EXPECT_EQ(paths_of(recents_rows(s, paths, {C::modified, true}, "", {})),
              (std::vector<std::string>{"/d/a.pelto", "/d/b.pelto", "/d/d.pelto", "/d/c.pelto"}));
    // Ascending is not the descending result reversed. Reversing a, b, d, c would put c first and
    // d before b; instead c stays last and the tied b and d keep their list order.
    EXPECT_EQ(paths_of(recents_rows(s, paths, {C::modified, false}, "", {})),
              (std::vector<std::string>{"/d/b.pelto", "/d/d.pelto", "/d/a.pelto", "/d/c.pelto"}));
    // No creation times at all: the stored order in both directions.
    EXPECT_EQ(paths_of(recents_rows(s, paths, {C::created, true}, "", {})), paths);
    EXPECT_EQ(paths_of(recents_rows(s, paths, {C::created, false}, "", {})), paths);
    // These rows do have facts and some modification times, but only a creation time counts here.
    EXPECT_FALSE(any_created_time(recents_rows(s, paths, {C::created, false}, "", {})));
    // Names ignore case; descending reverses names and paths alike.
    const std::vector<std::string> named = {"/x/beta.pelto", "/y/Alpha.pelto", "/a/alpha.pelto"};
    // None of these paths has an entry in the state, yet each gets a row, since the name comes
    // from the path. Two names are equal once lower-cased, so the path decides: /a/alpha.pelto
    // before /y/Alpha.pelto.
    EXPECT_EQ(paths_of(recents_rows(s, named, {C::name, false}, "", {})),
              (std::vector<std::string>{"/a/alpha.pelto", "/y/Alpha.pelto", "/x/beta.pelto"}));
    EXPECT_EQ(paths_of(recents_rows(s, named, {C::name, true}, "", {})),
              (std::vector<std::string>{"/x/beta.pelto", "/y/Alpha.pelto", "/a/alpha.pelto"}));
}

TEST(RecentsRows, ASearchSkipsOpenTabsAndLooksAtEveryFile) {
    std::vector<std::string> recent;
    for (int i = 0; i < 20; ++i)
        recent.push_back("/w/file" + std::to_string(i) + ".pelto");
    // An empty query cuts the 20 files to the first 12. Any typed query lifts the cut without
    // filtering: "file1" still yields all 20 paths, and recents_rows does the matching afterwards.
    EXPECT_EQ(recents_pass_paths(recent, "").size(), 12u);
    EXPECT_EQ(recents_pass_paths(recent, "file1").size(), 20u);
    RecentsState s;
    const std::vector<std::string> open = {"/w/file19.pelto"};
    const auto all = recents_pass_paths(recent, "file19");
    // The only path containing "file19" is open in a tab, so no row is left.
    EXPECT_TRUE(recents_rows(s, all, {}, "file19", open).empty());
    // Eleven paths contain "file1" (file1 and file10 to file19); the open file19 is taken away,
    // which leaves 10.
    EXPECT_EQ(recents_rows(s, all, {}, "file1", open).size(), 10u);  // 1 and 10 … 18
}

TEST(RecentsAnswers, OnlyTheLatestPreviewAppliesAndMalformedImagesNeverUpload) {
    RecentsState s;
    const std::string p = "/w/a.pelto";
    const std::vector<std::string> paths = {p};
    // The first call makes the entry and flags it as pending, which is why the same call right
    // after returns nothing. The entry must exist before the answer below arrives, or that answer
    // would be dropped as unlisted.
    EXPECT_EQ(recents_meta_requests(s, paths), paths);
    EXPECT_TRUE(recents_meta_requests(s, paths).empty());  // in flight
    int uploads = 0;
    const RecentsUpload upload = [&](const std::string&, const format::PreviewImage&) {
        ++uploads;
        return std::make_shared<int>(1);
    };
    apply_recents_answers(s, {facts(p, true, 10), facts("/w/other.pelto", true, 1)}, {}, 1.0, upload);
    EXPECT_EQ(s.entries.size(), 1u);  // an answer for a path not listed is dropped
    // Facts alone do not start a preview: the picture stays at none until a visible card asks for
    // one.
    EXPECT_EQ(recent_picture(s, p), RecentPicture::none);
    // A visible card asks once per modification time; a hidden one never.
    EXPECT_FALSE(recents_preview_request(s, p, false));
    ASSERT_TRUE(recents_preview_request(s, p, true));
    // The request above recorded stamp 10, and the file's time is still 10, so there is nothing
    // new to ask.
    EXPECT_FALSE(recents_preview_request(s, p, true));
    EXPECT_EQ(recent_picture(s, p), RecentPicture::loading);
    // Changes the known time directly, as if a refresh had found the file saved again. The
    // recorded stamp 10 no longer matches 20, so the card may ask once more.
    s.entries[p].meta->modified = 20;
    const auto second = recents_preview_request(s, p, true);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->modified, Stamp{20});

    // Four bytes per pixel: 2 × 1 × 4 = 8 matches the buffer, while the 2 × 2 image below would
    // need 16 and also has just 8.
    format::PreviewImage good{2, 1, std::vector<std::uint8_t>(8, 255)};
    format::PreviewImage bad{2, 2, std::vector<std::uint8_t>(8, 255)};
    format::FilePreview with_good{good, std::nullopt}, with_bad{bad, format::PreviewColor{1, 0, 0, 0.5f}};
    // The answer to the superseded request is dropped.
    apply_recents_answers(s, {}, {RecentPreview{p, 10, with_good}}, 2.0, upload);
    // The answer carries stamp 10 but the last request was for 20. Even a well-formed image is
    // ignored then, and the card goes on loading.
    EXPECT_EQ(uploads, 0);
    EXPECT_EQ(recent_picture(s, p), RecentPicture::loading);
    // The latest, with a wrong byte count: no texture, its background kept, premultiplied.
    apply_recents_answers(s, {}, {RecentPreview{p, 20, with_bad}}, 3.0, upload);
    EXPECT_EQ(uploads, 0);
    EXPECT_EQ(recent_picture(s, p), RecentPicture::page);
    // Red 1 at alpha 0.5 is stored already multiplied: 1 × 0.5 × 255 = 127.5, rounded to 128, and
    // the alpha itself also becomes 128.
    EXPECT_EQ(s.entries[p].background, (std::array<std::uint8_t, 4>{128, 0, 0, 128}));
    EXPECT_EQ(s.entries[p].preview_time, 3.0);  // the first result fades in
    // The fade lasts 0.2 s from the preview time: (3.1 − 3.0) / 0.2 = 0.5.
    EXPECT_FLOAT_EQ(recents_fade(s.entries[p], 3.1, false), 0.5f);
    EXPECT_FLOAT_EQ(recents_fade(s.entries[p], 3.1, true), 1.0f);
    // A later result of a changed file replaces it without a fade.
    s.entries[p].meta->modified = 30;
    ASSERT_TRUE(recents_preview_request(s, p, true));
    apply_recents_answers(s, {}, {RecentPreview{p, 30, with_good}}, 4.0, upload);
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(recent_picture(s, p), RecentPicture::picture);
    // Taken at the very moment the answer was applied, when a first preview would still be at 0.
    // The later result has a preview time of minus infinity, so it is fully shown at once.
    EXPECT_FLOAT_EQ(recents_fade(s.entries[p], 4.0, false), 1.0f);
    // A file that does not exist never asks.
    s.entries[p].meta->exists = false;
    // The new time 40 has not been asked for yet, so the refusal below can come only from the file
    // not existing.
    s.entries[p].meta->modified = 40;
    EXPECT_FALSE(recents_preview_request(s, p, true));
}

TEST(RecentsRefresh, EveryTwoSecondsOnFocusAndWhenHomeComesBack) {
    RecentsState s;
    // With no earlier pass recorded, the first one refreshes whatever the time is.
    EXPECT_TRUE(recents_refresh(s, 1, 100.0, false, true));
    s.entries["/a"].fresh = true;
    // The pass follows directly on the last, the focus is unchanged and 1 s has gone by, so none
    // of the reasons applies and the entry stays fresh.
    EXPECT_FALSE(recents_refresh(s, 2, 101.0, false, true));
    EXPECT_TRUE(s.entries["/a"].fresh);
    // The limit is inclusive: 102.0 − 100.0 is exactly 2 s. Refreshing clears the fresh flag,
    // which is what makes the facts be asked for again.
    EXPECT_TRUE(recents_refresh(s, 3, 102.0, false, true));  // 2 s passed
    EXPECT_FALSE(s.entries["/a"].fresh);
    EXPECT_TRUE(recents_refresh(s, 9, 102.5, false, true));  // not drawn in pass 4 … 8
    // Losing the focus does not refresh, but the pass still records it, so the next call can see
    // the focus return without any event.
    EXPECT_FALSE(recents_refresh(s, 10, 102.6, false, false));
    EXPECT_TRUE(recents_refresh(s, 11, 102.7, false, true));  // the window has the focus again
    // The window was already focused and the last refresh was 0.1 s ago, so the event alone must
    // be enough.
    EXPECT_TRUE(recents_refresh(s, 12, 102.8, true, true));   // a focus-gained event
}

// Gives each test its own directory on disk with one real file and one subfolder, because the
// reader looks at the actual file system.
class RecentsPassTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's directory.
        dir_ = fs::temp_directory_path() / ("pelto-home-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run may have left behind if it ended before TearDown.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "folder");
        std::ofstream(dir_ / "a.pelto") << "x";
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(RecentsPassTest, ADeletedFileIsNotFoundWithinTwoSecondsAndComesBack) {
    // The second entry is a directory, so the path exists on disk but is not a file.
    const std::vector<std::string> recent = {(dir_ / "a.pelto").string(), (dir_ / "folder").string()};
    RecentsReader reader;
    reader.start({}, [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    RecentsState s;
    RecentsPassInput in;
    in.recent_files = recent;
    in.focused = true;
    // Runs one pass at a chosen number and time. The input holds a span over recent, not a copy,
    // so that vector must outlive the passes.
    auto pass = [&](std::uint64_t n, double t) {
        in.pass = n;
        in.t = t;
        return recents_data_pass(s, reader, in, {});
    };
    pass(1, 0.0);
    auto rows = pass(2, 0.1);  // answers served in place arrive in the next pass
    ASSERT_EQ(rows.size(), 2u);
    // Finds the rows by path, so the test does not depend on how the sort places a file and a
    // folder.
    const RecentFileRow* file = rows[0].path == recent[0] ? &rows[0] : &rows[1];
    const RecentFileRow* folder = file == &rows[0] ? &rows[1] : &rows[0];
    ASSERT_TRUE(file->facts && folder->facts);
    EXPECT_TRUE(file->facts->exists);
    EXPECT_FALSE(folder->facts->exists);  // a folder reads as not found
    EXPECT_EQ(recent_item_label(*folder, 0), "folder, File not found");

    fs::remove(dir_ / "a.pelto");
    // Pass numbers carry on from 2 without a gap. A skipped number would count as Home coming back
    // and refresh early, and the 2 s interval would go untested.
    std::uint64_t n = 3;
    double t = 0.2;
    auto exists_now = [&] {
        for (const RecentFileRow& r : pass(n++, t))
            if (r.path == recent[0]) return r.facts && r.facts->exists;
        // A missing row counts as still existing, so the path dropping out of the list cannot be
        // mistaken for a noticed deletion.
        return true;
    };
    bool gone = false;
    // The first pass refreshed at 0.0, so the next refresh is due at about 2.0 and its answer
    // shows one pass later, at about 2.1. The loop adds another 0.1 before it stops, hence the
    // bound of 2.4 below.
    for (; t <= 2.3 && !gone; t += 0.1)
        gone = !exists_now();
    EXPECT_TRUE(gone);
    EXPECT_LE(t, 2.4);
    std::ofstream(dir_ / "a.pelto") << "back";
    bool back = false;
    // The end is fixed when the loop starts: one full refresh interval plus two passes for the
    // answer to arrive.
    for (const double until = t + 2.2; t <= until && !back; t += 0.1)
        back = exists_now();
    EXPECT_TRUE(back);
}

// None of these 30 files is created. That does not matter, since "not found" is also a fact and
// the test counts rows that have any.
TEST_F(RecentsPassTest, WithoutAThreadEveryRowGetsItsFactsTwelveAPass) {
    std::vector<std::string> recent;
    for (int i = 0; i < 30; ++i)
        recent.push_back((dir_ / ("f" + std::to_string(i) + ".pelto")).string());
    RecentsReader reader;
    reader.start({}, [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    // The starter's exception does not leave start(); the reader notes the failure and from then
    // on reads in place during the passes.
    EXPECT_EQ(reader.state(), RecentsReaderState::failed);
    RecentsState s;
    RecentsPassInput in;
    in.recent_files = recent;
    in.query = "f";  // every file, not just the first 12
    in.focused = true;
    std::size_t known = 0;
    for (std::uint64_t pass = 1; pass <= 4; ++pass) {
        in.pass = pass;
        // Four passes end at 0.04 s, well under the refresh interval, so no second refresh asks
        // again for facts already known.
        in.t = 0.01 * static_cast<double>(pass);
        // Counts afresh in each pass. Pass 1 asks for 12 and their answers show in pass 2; the
        // known rows then go 12, 24 and 30 in passes 2, 3 and 4.
        known = 0;
        for (const RecentFileRow& r : recents_data_pass(s, reader, in, {}))
            known += r.facts.has_value();
        if (pass == 2) EXPECT_EQ(known, 12u);
    }
    EXPECT_EQ(known, 30u);
}

TEST(RecentsGrid, CardsPerLineAndTheirSizes) {
    struct Case {
        float width;
        std::size_t columns;
        float card, preview;
    };
    // The widths fit 32 between cards: (1000 − 2 × 32) / 3 = 312 and (2000 − 5 × 32) / 6 = 306.67.
    // A card stops growing at 360 and a line at 64 cards, and a width that is not a number still
    // gives one usable card. Preview heights are 9/16 of the width, rounded: 312 gives 175.5, so
    // 176.
    for (const Case& c : {Case{1000, 3, 312, 176}, Case{500, 1, 360, 203}, Case{2000, 6, 306.6667f, 173},
                          Case{100000, 64, 360, 203}, Case{std::nanf(""), 1, 260, 146}}) {
        SCOPED_TRACE(c.width);
        const RecentsGrid g = recents_grid(c.width);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_NEAR(g.card_width, c.card, 0.01);
        EXPECT_FLOAT_EQ(g.preview_height, c.preview);
        EXPECT_FLOAT_EQ(g.card_height, c.preview + 58);
    }
    // One date column leaves 800 − 180 = 620 for the name; with Created there are two, leaving 400
    // − 2 × 100 = 200.
    const RecentsColumns two = recents_columns(800, false), three = recents_columns(400, true);
    EXPECT_EQ(two.columns.size(), 2u);
    EXPECT_FLOAT_EQ(two.date_width, 180);
    EXPECT_FLOAT_EQ(two.name_width, 620);
    EXPECT_EQ(three.columns.size(), 3u);
    EXPECT_FLOAT_EQ(three.date_width, 100);
    EXPECT_FLOAT_EQ(three.name_width, 200);
}

TEST(RecentsArrows, MovesStayInsideTheItems) {
    struct Case {
        std::size_t from;
        bool grid;
        ArrowKey key;
        std::optional<std::size_t> to;
    };
    // Nine cards at four per line; the list moves by one.
    for (const Case& c :
         {Case{7, true, ArrowKey::down, std::nullopt}, Case{2, true, ArrowKey::up, std::nullopt},
          Case{4, true, ArrowKey::up, 0}, Case{4, true, ArrowKey::down, 8},
          Case{0, true, ArrowKey::left, std::nullopt}, Case{8, true, ArrowKey::right, std::nullopt},
          Case{3, true, ArrowKey::right, 4}, Case{3, false, ArrowKey::right, std::nullopt},
          Case{3, false, ArrowKey::down, 4}, Case{0, false, ArrowKey::up, std::nullopt}}) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(recents_arrow_target(c.from, 9, 4, c.grid, c.key), c.to);
    }
}

TEST(RecentsActions, CommandsMenusAndTheFolderUrl) {
    EXPECT_EQ(
        recents_action_steps(RecentsOpen{"/w/a.pelto"}),
        (std::vector<UiStep>{Command{"file.open", Json{{"path", "/w/a.pelto"}}, CommandMode::with_report}}));
    // Removal uses the same command as opening a recent file, told apart by its "remove" argument,
    // and asks for no report.
    EXPECT_EQ(recents_action_steps(RecentsRemove{"/w/a.pelto"}),
              (std::vector<UiStep>{Command{"file.openRecent", Json{{"remove", "/w/a.pelto"}}}}));
    // The file name is dropped and the space encoded, while the slashes stay as separators.
    EXPECT_EQ(recents_action_steps(RecentsReveal{"/home/me/My work/a.pelto"}),
              (std::vector<UiStep>{OpenUrl{"file:///home/me/My%20work"}}));
    // For a file directly under the root the folder is "/", so its slash must survive.
    EXPECT_EQ(folder_url("/a.pelto"), "file:///");

    // No facts yet and known to be missing are different states, but both withhold "Show in
    // folder".
    const RecentFileRow unknown{"/w/a.pelto", std::nullopt, "a"};
    const RecentFileRow missing{"/w/a.pelto", facts("/w/a.pelto", false), "a"};
    const RecentFileRow there{"/w/a.pelto", facts("/w/a.pelto", true, 1000), "a"};
    const std::vector<std::string_view> short_menu = {"Open", "Remove from recents"};
    EXPECT_EQ(recent_item_menu(unknown), short_menu);
    EXPECT_EQ(recent_item_menu(missing), short_menu);
    EXPECT_EQ(recent_item_menu(there).size(), 3u);
    // Times are in seconds: 7200 s after the modification time is 2 hours.
    EXPECT_EQ(recent_item_label(there, 1000 + 7200), "a, Edited 2 hours ago");
    EXPECT_EQ(recent_item_label(unknown, 0), "a");
}

TEST(RecentsReport, FilesAsTheSectionSortsThemWithTheirPictureState) {
    const std::vector<std::string> recent = {"/w/old.pelto", "/w/new.pelto"};
    // Before Home was shown: nothing known.
    const Json before = recents_report(nullptr, recent, false, "bogus", "ASC");
    EXPECT_THAT(before["sort"], JsonEq("modified"));
    EXPECT_THAT(before["order"], JsonEq("desc"));
    EXPECT_THAT(before["view"], JsonEq("grid"));
    // Stops here on a wrong count, since the loop below would pass without checking anything on an
    // empty list.
    ASSERT_EQ(before["files"].size(), 2u);
    for (const Json& f : before["files"]) {
        // Null means not yet known, which a reader of the report must be able to tell from false,
        // a file known to be missing.
        EXPECT_TRUE(f["exists"].is_null());
        EXPECT_THAT(f["picture"], JsonEq("none"));
    }
    RecentsState s;
    s.entries["/w/old.pelto"].meta = facts("/w/old.pelto", true, 10);
    s.entries["/w/new.pelto"].meta = facts("/w/new.pelto", false, 20);
    s.selected = "/w/old.pelto";
    // Records a request that nobody answers, which leaves this file's picture at loading in the
    // report.
    ASSERT_TRUE(recents_preview_request(s, "/w/old.pelto", true));
    // Sorted by name, "new" comes before "old", so the file stored second is reported first.
    const Json after = recents_report(&s, recent, true, "name", "asc");
    EXPECT_THAT(after["view"], JsonEq("list"));
    EXPECT_THAT(after["files"][0], JsonEq(Json{{"path", "/w/new.pelto"},
                                               {"name", "new"},
                                               {"exists", false},
                                               {"picture", "none"},
                                               {"selected", false}}));
    EXPECT_THAT(after["files"][1]["picture"], JsonEq("loading"));
    EXPECT_THAT(after["files"][1]["selected"], JsonEq(true));
    // A search does not change what the report lists: always the first 12.
    std::vector<std::string> many(20, "/w/x.pelto");
    // Equal paths are not merged: 20 copies of one path still give 12 entries.
    EXPECT_EQ(recents_report(&s, many, false, "", "")["files"].size(), 12u);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(RecentsReaderBound, ARequestPastTheQueueIsDroppedAndAskedAgain) {
    RecentsReader reader;
    // A reader that never reads: its queue only fills.
    reader.start({}, [](std::function<void()>) { return std::thread(); });
    // The starter returns an empty thread without running the function it was given. It did not
    // throw, so the reader takes itself to be running and queues requests instead of reading in
    // place.
    ASSERT_EQ(reader.state(), RecentsReaderState::running);
    for (std::size_t i = 0; i < kMaxRecentsQueue; ++i)
        ASSERT_TRUE(reader.send("/w/" + std::to_string(i)));
    EXPECT_FALSE(reader.send("/w/past"));
    // Preview requests count against the same bound as facts: this is refused although no preview
    // has been queued.
    EXPECT_FALSE(reader.send_preview(RecentPreviewRequest{"/w/past", 1}));
    // The pass leaves a dropped path unflagged, so that the next pass asks again.
    RecentsState s;
    const std::vector<std::string> recent = {"/w/late.pelto"};
    RecentsPassInput in;
    in.recent_files = recent;
    in.pass = 1;
    // The pass makes the entry and tries to send its request, but the full queue refuses it, so
    // the pending flag must be taken back. Left set, it would make the path look in flight and its
    // facts would not be asked for again.
    recents_data_pass(s, reader, in, {});
    EXPECT_FALSE(s.entries["/w/late.pelto"].meta_pending);
    EXPECT_EQ(recents_meta_requests(s, recent), recent);
}

}  // namespace
}  // namespace brendosta::ui
