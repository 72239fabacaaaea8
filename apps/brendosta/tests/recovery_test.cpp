/*
 * Runs the recovery code against real folders and lock files: a session gets its own folder under
 * Recovery, unsaved documents are copied into it, and a later start reopens what an ended session
 * left. A crash is played by resetting the cell's state without finish_recovery, so the lock is
 * freed and the files stay; a clean end goes through finish_recovery. Time and process id are
 * plain arguments, so one process can act as several editors and step through the write schedule.
 * The writer threads still need real time, which settle gives them by ticking until the copies are
 * current.
 */
#include "apps/brendosta/recovery.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/session.h"
#include "model/document.h"
#include "platform/file_lock.h"

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;

// The reference points into s.tabs, so a further push_back may leave it dangling. Tests that add
// more tabs keep the id instead, or index s.tabs again.
engine::DocumentTab& add_document(engine::Session& s, const std::string& name, bool unsaved) {
    engine::DocumentTab tab = engine::new_tab_from_document(model::new_document(name));
    tab.saved = tab.document;
    if (unsaved) {
        // The edit must reach tab.document alone: saved was set from the same document a moment
        // ago, and the tab counts as unsaved only while the two differ.
        engine::document_make_mut(tab.document).name = name + " edited";
        // The revision goes up by hand, since copies are matched by revision: an edit that left it
        // alone would look already written.
        tab.revision += 1;
    }
    s.tabs.push_back(std::move(tab));
    return s.tabs.back();
}

// Leaves saved untouched, so a tab that was saved becomes unsaved and one with a current copy
// needs a new one.
void edit(engine::DocumentTab& tab) {
    engine::document_make_mut(tab.document).name += "+";
    tab.revision += 1;
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    // With the error code, a folder that is missing gives an empty list instead of an exception,
    // and the test fails on the comparison.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        out.push_back(e.path().filename().string());
    // Directory order is unspecified. Sorted, digits come before letters, so "12.pelto" stands
    // before "lock" in the expected lists.
    std::sort(out.begin(), out.end());
    return out;
}

class RecoveryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name keep runs side by side apart. Recovery itself is not created
        // here, so open_recovery has to cope with a missing folder.
        root_ = fs::temp_directory_path() / ("pelto-recovery-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run that was killed before TearDown may have left the same path behind.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    // Optional because open_recovery also takes an empty value, for an editor without a recovery
    // folder.
    std::optional<std::string> folder() const { return (root_ / "Recovery").string(); }
    fs::path session_dir(const std::string& name) const { return root_ / "Recovery" / name; }

    // Ticks until every copy is on disk (the writes run on their own threads).
    static void settle(RecoveryState& st, engine::Session& s, double now) {
        // At most 500 rounds of 10 ms, so about five seconds before giving up. The time passed to
        // the tick stays the same, so waiting does not move the schedule.
        for (int i = 0; i < 500; ++i) {
            recovery_tick(st, s, now);
            const bool current = std::all_of(s.tabs.begin(), s.tabs.end(),
                                             [&](const auto& t) { return copy_is_current(st, s, t); });
            if (current) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // FAIL returns from settle only; the calling test goes on with its next line.
        FAIL() << "copies never became current";
    }
    fs::path root_;
};

// Sessions 100, 200 and 300 share one Recovery folder: 100 crashes, 200 keeps running, and 300
// must take over the first without touching the second.
TEST_F(RecoveryTest, TwoEditorsKeepApartAndACrashIsReopenedByTheNext) {
    engine::Session a;
    add_document(a, "Alpha", true);
    add_document(a, "Saved", false);
    RecoveryCell cell_a;
    // The result is the number of documents reopened; there is no earlier folder yet, so it is 0.
    EXPECT_EQ(open_recovery(folder(), a, cell_a, 100), 0U);
    ASSERT_TRUE(cell_a.state.has_value());
    EXPECT_EQ(cell_a.state->folder, session_dir("100").string());
    settle(*cell_a.state, a, 0);
    const std::string alpha_copy = std::to_string(a.tabs[0].id) + ".pelto";
    // The tab without unsaved changes gets no copy, which leaves Alpha's copy and the lock.
    EXPECT_EQ(names_in(session_dir("100")), (std::vector<std::string>{alpha_copy, "lock"}));

    // A second editor sees a folder in use and leaves it alone.
    engine::Session b;
    add_document(b, "Beta", true);
    RecoveryCell cell_b;
    EXPECT_EQ(open_recovery(folder(), b, cell_b, 200), 0U);
    EXPECT_EQ(b.tabs.size(), 1U);
    settle(*cell_b.state, b, 0);

    // The first one crashes: its state goes without the exit step, so its lock is free.
    cell_a.state.reset();
    engine::Session c;
    RecoveryCell cell_c;
    // Only Alpha comes back. Beta's folder lies beside it, but cell_b still holds its lock.
    EXPECT_EQ(open_recovery(folder(), c, cell_c, 300), 1U);
    ASSERT_EQ(c.tabs.size(), 1U);
    EXPECT_EQ(c.tabs[0].document->name, "Alpha edited");
    EXPECT_TRUE(engine::has_unsaved_changes(c.tabs[0]));
    // Alpha never had a file, so it returns without a path and still counts as unsaved.
    EXPECT_FALSE(c.tabs[0].path.has_value());
    ASSERT_EQ(cell_c.state->reopened.size(), 1U);
    EXPECT_EQ(cell_c.state->reopened[0].kind, ReopenedKind::file);

    // Once its own copy is written, the old one and the old folder go; the running editor's stay.
    settle(*cell_c.state, c, 0);
    // settle returns as soon as the new copy is current, so one more tick gives the old copy and
    // its folder their turn to be removed.
    recovery_tick(*cell_c.state, c, 1);
    EXPECT_TRUE(cell_c.state->reopened.empty());
    EXPECT_FALSE(fs::exists(session_dir("100")));
    EXPECT_TRUE(fs::exists(session_dir("200") / (std::to_string(b.tabs[0].id) + ".pelto")));
    EXPECT_TRUE(fs::exists(session_dir("300") / (std::to_string(c.tabs[0].id) + ".pelto")));
}

// One ended folder holds each kind of leftover: 5 and 6 are half-written staging files, 7 has a
// note and images but no copy, and 8 has a copy that does not open.
TEST_F(RecoveryTest, ScanClearsLeftoversAndKeepsWhatCannotBeReopened) {
    const fs::path ended = session_dir("41");
    fs::create_directories(ended / "7.images");
    fs::create_directories(ended / "8.images");
    // The temporary stream creates an empty file and closes it at the end of the statement.
    std::ofstream(ended / "lock");  // a stale lock: nobody holds it
    std::ofstream(ended / "5.tmp") << "half";
    std::ofstream(ended / "6.pelto.tmp-brendosta-41-0") << "half";
    std::ofstream(ended / "7.online") << "orphan note";
    std::ofstream(ended / "8.pelto") << "not an archive";
    engine::Session s;
    RecoveryCell cell;
    EXPECT_EQ(open_recovery(folder(), s, cell, 42), 0U);
    EXPECT_TRUE(s.tabs.empty());
    // The damaged copy and its images stay, unlocked, to be tried again at the next start.
    EXPECT_EQ(names_in(ended), (std::vector<std::string>{"8.images", "8.pelto"}));
    // This comes after the listing because locking creates the lock file again, and "lock" would
    // then show up among the names.
    auto relock = platform::lock_file_exclusive((ended / "lock").string());
    EXPECT_TRUE(relock.has_value());
}

TEST_F(RecoveryTest, AReusedProcessIdLeavesAnEndedFolderWithCopiesAlone) {
    // In a container every run has the same process id: the ended folder of that id holds a copy that
    // does not reopen.
    const fs::path ended = session_dir("41");
    fs::create_directories(ended);
    std::ofstream(ended / "lock");
    std::ofstream(ended / "8.pelto") << "not an archive";
    // The second start proves that the first one neither used up the copy nor moved into its
    // folder.
    for (int start = 0; start < 2; ++start) {
        engine::Session s;
        RecoveryCell cell;
        open_recovery(folder(), s, cell, 41);
        ASSERT_TRUE(cell.state);
        // Had the session settled in folder 41, the clean exit below would delete the old copy
        // along with its own files.
        EXPECT_NE(cell.state->folder, ended.string()) << "start " << start;
        // A clean exit removes only the session's own folder; the copy is there for the next start.
        finish_recovery(std::move(*cell.state), s, true);
        // Moving out of an optional leaves it engaged, so the moved-from state is dropped here,
        // before the folder is listed.
        cell.state.reset();
        EXPECT_EQ(names_in(ended), (std::vector<std::string>{"8.pelto"})) << "start " << start;
    }
}

// The same process id starts twice. Folder 77 is still held for the copy reopened from it, so the
// new session takes the next name, 77-1.
TEST_F(RecoveryTest, OwnFolderMovesOnWhileAnEndedFolderOfTheSamePidIsStillHeld) {
    engine::Session first;
    add_document(first, "One", true);
    RecoveryCell cell_first;
    open_recovery(folder(), first, cell_first, 77);
    settle(*cell_first.state, first, 0);
    cell_first.state.reset();  // crashed

    engine::Session next;
    RecoveryCell cell_next;
    EXPECT_EQ(open_recovery(folder(), next, cell_next, 77), 1U);
    EXPECT_EQ(cell_next.state->folder, session_dir("77-1").string());
}

TEST_F(RecoveryTest, TenHeldNamesStillLeaveTheNextStartAFolder) {
    // Every name of the process id is taken by something that is no folder the editor can reopen.
    fs::create_directories(root_ / "Recovery");
    // The loop runs from 0 to the limit inclusive: "77" first, then "77-1" and so on, which uses
    // up every numbered name.
    for (int i = 0; i <= kMaxSessionFolderSuffix; ++i) {
        const std::string name = i == 0 ? "77" : "77-" + std::to_string(i);
        // A plain file blocks the name: no folder can be created there, and there is nothing
        // inside to reopen.
        std::ofstream(root_ / "Recovery" / name) << "not a folder";
    }
    engine::Session s;
    add_document(s, "One", true);
    RecoveryCell cell;
    open_recovery(folder(), s, cell, 77);
    ASSERT_TRUE(cell.state);
    const std::string name = fs::path(cell.state->folder).filename().string();
    // Three characters for "77-" and sixteen for the random part.
    ASSERT_EQ(name.size(), 3u + 16u) << name;
    EXPECT_TRUE(name.starts_with("77-"));
    // The search starts at index 3, behind "77-"; npos means that the rest is lower-case hex
    // throughout.
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 3), std::string::npos) << name;
    settle(*cell.state, s, 0);
    EXPECT_TRUE(fs::exists(fs::path(cell.state->folder) / (std::to_string(s.tabs[0].id) + ".pelto")));
    cell.state.reset();  // crashed: the next start reopens it from the random name
    engine::Session next;
    RecoveryCell cell_next;
    // Another process id on purpose: the folder has to be found by scanning Recovery, not by
    // building its name from the id.
    EXPECT_EQ(open_recovery(folder(), next, cell_next, 78), 1U);
}

// Passes fall at 0, 2, 4 and 6 seconds here; the ticks between them must report the wait and write
// nothing.
TEST_F(RecoveryTest, CopiesFollowChangesAtMostEveryTwoSecondsAndGoWhenSaved) {
    engine::Session s;
    engine::DocumentTab& tab = add_document(s, "Doc", true);
    RecoveryCell cell;
    open_recovery(folder(), s, cell, 500);
    RecoveryState& st = *cell.state;
    EXPECT_TRUE(needs_recovery_write(st, s));
    settle(st, s, 0);
    const fs::path copy = session_dir("500") / (std::to_string(tab.id) + ".pelto");
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_FALSE(needs_recovery_write(st, s));
    // With every copy current and nothing reopened there is no time to wake for, so the tick
    // returns no wait.
    EXPECT_EQ(recovery_tick(st, s, 1), std::nullopt);  // nothing to write, nothing reopened

    edit(tab);
    EXPECT_TRUE(needs_recovery_write(st, s));
    auto wait = recovery_tick(st, s, 1.5);
    ASSERT_TRUE(wait.has_value());
    EXPECT_DOUBLE_EQ(*wait, 0.5);  // the pass is due at 2
    // The record still names the revisions from the pass at 0; the edit at 1.5 is not on disk yet.
    EXPECT_NE(st.copies.at(tab.id).written, revision_list(s, tab));
    settle(st, s, 2);
    EXPECT_EQ(st.copies.at(tab.id).written, revision_list(s, tab));
    // Counted from the pass that ran at 2, plus the two seconds between passes.
    EXPECT_EQ(st.next_pass, 4.0);

    // Back to the saved state: the next pass deletes the copy.
    tab.document = tab.saved;
    // Going back to the saved document is a change too, so the revision rises rather than
    // returning to its old value.
    tab.revision += 1;
    // A single tick is enough, with no settle: the copy is gone and its record dropped by the time
    // the call returns.
    recovery_tick(st, s, 4);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(st.copies.empty());

    // A closed tab loses its copy too.
    edit(tab);
    recovery_tick(st, s, 6);
    // With true the copies are on disk when the call returns, so the file can be checked at once.
    write_recovery_copies(st, s, true);
    ASSERT_TRUE(fs::exists(copy));
    // tab refers into s.tabs and must not be used after this; the path in copy was built from its
    // id beforehand.
    s.tabs.clear();
    write_recovery_copies(st, s, false);
    EXPECT_FALSE(fs::exists(copy));
}

// The copy of a saved file comes back under the file's path, and a staging file that an ended editor left
// beside that file (an autosave cut short) is removed at the start.
// A drag's frames are not shared with a copy's compression: a pass due while a gesture is open waits
// for its end, and runs in the first frame after it.
TEST_F(RecoveryTest, ADuePassWaitsForTheOpenGesture) {
    engine::Session s;
    engine::DocumentTab& tab = add_document(s, "Doc", true);
    RecoveryCell cell;
    open_recovery(folder(), s, cell, 510);
    RecoveryState& st = *cell.state;
    // An open gesture, holding the document as it stands, is what has to delay the pass.
    tab.gesture = engine::Gesture{"Move", {}, tab.document};
    // The first pass is due at 0, and at 3 and 9 it is long overdue; even then the gesture goes
    // first.
    for (double now : {0.0, 3.0, 9.0}) {
        const auto wait = recovery_tick(st, s, now);
        ASSERT_TRUE(wait.has_value()) << now;
        // The wait has to be above zero, so the caller does not spin, and at most half a second,
        // so the copy follows soon after the gesture ends.
        EXPECT_GT(*wait, 0.0);
        EXPECT_LE(*wait, 0.5);
        // No record at all is fine, and so is one with neither a write under way nor a finished
        // one.
        const auto record = st.copies.find(tab.id);
        EXPECT_TRUE(record == st.copies.end() || (!record->second.pending && !record->second.written))
            << "a copy was started during the gesture at " << now;
    }
    tab.gesture.reset();
    settle(st, s, 9.5);
    EXPECT_EQ(st.copies.at(tab.id).written, revision_list(s, tab));
    // Two seconds after the pass that ran at 9.5, not after the time it was first due.
    EXPECT_EQ(st.next_pass, 11.5);
}

TEST_F(RecoveryTest, ACopyOfASavedFileComesBackUnderItsPath) {
    const fs::path file = root_ / "doc.pelto";
    std::ofstream(file) << "the saved file";
    // Lies beside the document, outside Recovery, so clearing the session folders alone would miss
    // it.
    const fs::path leftover = root_ / "doc.pelto.tmp-brendosta-999999-0";
    std::ofstream(leftover) << "half";
    engine::Session a;
    // Built by hand because add_document gives no path, and the path is the point of this test.
    engine::DocumentTab tab = engine::new_tab_from_document(model::new_document("Doc"), file.string());
    tab.saved = tab.document;
    edit(tab);
    a.tabs.push_back(std::move(tab));
    RecoveryCell cell_a;
    open_recovery(folder(), a, cell_a, 600);
    settle(*cell_a.state, a, 0);
    const std::string id = std::to_string(a.tabs[0].id);
    // The ".origin" file appears because the tab has a path; the listings for documents without
    // one do not show it.
    EXPECT_EQ(names_in(session_dir("600")),
              (std::vector<std::string>{id + ".origin", id + ".pelto", "lock"}));

    cell_a.state.reset();  // a crash
    engine::Session b;
    RecoveryCell cell_b;
    EXPECT_EQ(open_recovery(folder(), b, cell_b, 601), 1U);
    ASSERT_EQ(b.tabs.size(), 1U);
    EXPECT_EQ(b.tabs[0].path, file.string());
    EXPECT_TRUE(engine::has_unsaved_changes(b.tabs[0]));
    EXPECT_FALSE(fs::exists(leftover));
    // Only the staging file goes; the user's own file beside it must survive the cleanup.
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(RecoveryTest, BranchTabChangesRewriteTheMainCopyOnly) {
    engine::Session s;
    engine::DocumentTab& main = add_document(s, "Main", false);
    // Taken before the second add_document, which may leave main dangling.
    const std::uint64_t main_id = main.id;
    engine::DocumentTab& branch = add_document(s, "Branch", true);
    branch.branch_of = engine::BranchLink{main_id, "b1"};
    RecoveryCell cell;
    open_recovery(folder(), s, cell, 600);
    RecoveryState& st = *cell.state;
    write_recovery_copies(st, s, true);
    // The unsaved branch gets no copy of its own. Its change makes the main tab, itself unchanged,
    // the one to be written.
    EXPECT_EQ(names_in(session_dir("600")),
              (std::vector<std::string>{std::to_string(main_id) + ".pelto", "lock"}));
    // The main tab's list holds its own revision first and then the branch's, so a change in
    // either makes the copy out of date.
    EXPECT_EQ(revision_list(s, s.tabs[0]), (RevisionList{s.tabs[0].revision, s.tabs[1].revision}));
    edit(s.tabs[1]);
    EXPECT_TRUE(needs_recovery_write(st, s));
}

TEST_F(RecoveryTest, ExitKeepsCopiesUnlessTheCloseWasConfirmed) {
    struct Case {
        bool unsaved;
        bool confirmed;
        bool folder_kept;
    };
    // Unsaved and unconfirmed keeps the folder; a confirmed close gives the changes up; with
    // nothing unsaved there is nothing to keep.
    const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    int pid = 700;
    for (const Case& c : cases) {
        engine::Session s;
        add_document(s, "Doc", c.unsaved);
        RecoveryCell cell;
        // Incremented first, so the cases use 701, 702 and 703 and never meet each other's
        // folders.
        open_recovery(folder(), s, cell, ++pid);
        // There is no tick before this, so in the first case finish_recovery must write the copy
        // itself.
        finish_recovery(std::move(*cell.state), s, c.confirmed);
        const fs::path dir = session_dir(std::to_string(pid));
        EXPECT_EQ(fs::exists(dir), c.folder_kept) << c.unsaved << c.confirmed;
        if (c.folder_kept) {
            EXPECT_TRUE(fs::exists(dir / (std::to_string(s.tabs[0].id) + ".pelto")));
            // The copy is of use only if the lock was let go: a later start leaves a held folder
            // alone.
            EXPECT_TRUE(platform::lock_file_exclusive((dir / "lock").string()).has_value());
        }
    }
}

TEST_F(RecoveryTest, FlushWritesEveryUnsavedDocumentAtOnce) {
    engine::Session s;
    add_document(s, "One", true);
    add_document(s, "Two", true);
    RecoveryCell cell;
    open_recovery(folder(), s, cell, 800);
    flush_recovery(cell, s);
    for (const auto& t : s.tabs)
        EXPECT_TRUE(copy_is_current(*cell.state, s, t));
    // Two copies and the lock.
    EXPECT_EQ(names_in(session_dir("800")).size(), 3U);
    RecoveryCell empty;
    flush_recovery(empty, s);  // no state: nothing happens
    // Without a folder the cell stays empty, even though the session has unsaved documents.
    EXPECT_EQ(open_recovery(std::nullopt, s, empty, 801), 0U);
    EXPECT_FALSE(empty.state.has_value());
}

TEST(RecoveryNames, ExtensionsAndLeftovers) {
    // The extension is what follows the last dot. Unlike std::filesystem, ".pelto" has one here,
    // while ".." has none.
    const std::pair<const char*, const char*> ext[] = {
        {"5.pelto", "pelto"}, {"a.b.images", "images"}, {"lock", ""}, {"..", ""}, {".pelto", "pelto"}};
    for (const auto& [name, want] : ext)
        EXPECT_EQ(file_extension(name), want) << name;
    EXPECT_TRUE(is_staging_leftover("5.tmp"));
    EXPECT_TRUE(is_staging_leftover("5.pelto.tmp-brendosta-12-3"));
    EXPECT_FALSE(is_staging_leftover("5.pelto"));
}

}  // namespace
}  // namespace brendosta::app

namespace brendosta::app {
namespace {

TEST_F(RecoveryTest, ANoteThatDoesNotReadOpensTheCopyAsAFile) {
    // A note holds a server, a file and three numbers on separate lines. These have one number too
    // few, a letter in place of a number, and no second line.
    const char* notes[] = {"wss://relay.example/\nfile1\n5 6", "wss://relay.example/\nfile1\n5 x 7",
                           "one line"};
    int pid = 900;
    for (const char* note : notes) {
        engine::Session first;
        add_document(first, "Online", true);
        RecoveryCell cell_first;
        open_recovery(folder(), first, cell_first, ++pid);
        write_recovery_copies(*cell_first.state, first, true);
        const fs::path dir = session_dir(std::to_string(pid));
        // The note is planted after the copy was written, because writing the copies again would
        // remove a note that does not belong.
        std::ofstream(dir / (std::to_string(first.tabs[0].id) + ".online")) << note;
        cell_first.state.reset();

        engine::Session next;
        RecoveryCell cell_next;
        // Adding 1000 gives 1901 to 1903, clear of the folders 901 to 903 that are being reopened.
        EXPECT_EQ(open_recovery(folder(), next, cell_next, pid + 1000), 1U) << note;
        ASSERT_EQ(cell_next.state->reopened.size(), 1U);
        EXPECT_EQ(cell_next.state->reopened[0].kind, ReopenedKind::file);
        finish_recovery(std::move(*cell_next.state), next, true);
        EXPECT_FALSE(fs::exists(dir)) << note;  // retired with the confirmed close
    }
}

}  // namespace
}  // namespace brendosta::app

namespace brendosta::app {
namespace {

TEST_F(RecoveryTest, AnOnlineFileJoinedAsAGuestGetsItsNoteBesideTheCopy) {
    engine::Session s;
    engine::DocumentTab& tab = add_document(s, "Shared", true);
    const std::uint64_t tab_id = tab.id;
    engine::OnlineFile record;
    record.server = "wss://relay.example/";
    record.file = "f1";
    s.prefs.online_files.push_back(record);
    engine::LiveEntry entry;
    entry.shared_tab = tab_id;
    entry.guest.emplace();
    entry.guest->collab.last_seq = 9;
    // The note takes the first and last of these, 55 and 7, then last_seq 9; the 0 does not appear
    // in it.
    entry.identity = engine::SessionIdentity{55, 0, 7};
    entry.published = engine::PublishedFile{};
    // The same server in another spelling: upper case, with the default port written out. The two
    // must be matched, and the note uses the spelling from the preferences.
    entry.published->server = "wss://RELAY.example:443";
    entry.published->file = "f1";
    s.live.entries[3] = entry;
    EXPECT_EQ(online_note_text(s, s.tabs[0]), "wss://relay.example/\nf1\n55 7 9");

    RecoveryCell cell;
    open_recovery(folder(), s, cell, 950);
    write_recovery_copies(*cell.state, s, true);
    const fs::path note = session_dir("950") / (std::to_string(tab_id) + ".online");
    std::ifstream in(note);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "wss://relay.example/\nf1\n55 7 9");

    // Not a guest any more: the next copy goes without a note.
    s.live.entries.clear();
    EXPECT_EQ(online_note_text(s, s.tabs[0]), std::nullopt);
    // Without a new revision the copy would count as current, and the old note would not be looked
    // at again.
    edit(s.tabs[0]);
    write_recovery_copies(*cell.state, s, true);
    EXPECT_FALSE(fs::exists(note));
    EXPECT_TRUE(fs::exists(session_dir("950") / (std::to_string(tab_id) + ".pelto")));
}

}  // namespace
}  // namespace brendosta::app

namespace brendosta::app {
namespace {

// Rejoining needs the network side; here the engine's list of files being joined stands for it.
TEST_F(RecoveryTest, AnOnlineCopyStaysWhileItsFileIsJoinedAndGoesOnceEverythingIsCurrent) {
    engine::Session first;
    add_document(first, "Shared", true);
    RecoveryCell old_cell;
    open_recovery(folder(), first, old_cell, 960);
    write_recovery_copies(*old_cell.state, first, true);
    const fs::path copy = session_dir("960") / (std::to_string(first.tabs[0].id) + ".pelto");
    // Frees the lock on folder 960, which the hand-built hold below has to take.
    old_cell.state.reset();

    engine::Session next;
    // Built by hand instead of through open_recovery, to put an online copy in place without a
    // connection.
    RecoveryState st;
    st.folder = session_dir("961").string();
    fs::create_directories(st.folder);
    auto hold = std::make_shared<FolderHold>();
    hold->folder = session_dir("960").string();
    hold->lock = std::move(*platform::lock_file_exclusive((session_dir("960") / "lock").string()));
    st.reopened.push_back(ReopenedCopy{ReopenedKind::online, 5, copy.string(), hold});
    // Leaves the reopened record as the only owner of the hold, as the lock and folder are to go
    // with it.
    hold.reset();
    // Carries the same number, 5, as the reopened copy above; while it is in the list, the copy
    // must stay.
    next.live.recovered.push_back(engine::RecoveredItem{first.tabs[0], 5, {}});

    // There are no tabs to write, so the tick's answer comes from the waiting online copy alone.
    EXPECT_EQ(recovery_tick(st, next, 0), kOnlineRecoveryHint);
    EXPECT_TRUE(fs::exists(copy));
    next.live.recovered.clear();  // joined
    recovery_tick(st, next, 1);
    EXPECT_TRUE(st.reopened.empty());
    EXPECT_FALSE(fs::exists(session_dir("960")));
}

}  // namespace
}  // namespace brendosta::app
