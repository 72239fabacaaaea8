/*
 * Takes documents through a save and reads the files back. A save has three steps: preparing a job
 * from the session, running it without the session, and applying its outcome to the session. The
 * tests edit, close or switch tabs between those steps to pin what each one may rely on. Autosaves
 * go another way, from a snapshot of the tab through encoding to a finishing step that may decline
 * to write. The access guard is installed without naming a session, so a test that sets it has to
 * clear it again.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "collab/branch_merge.h"
#include "engine/dispatcher.h"
#include "engine/file_access.h"
#include "engine/save_jobs.h"
#include "format/native_archive.h"
#include "format/zip.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test. The process id and the object's address keep apart folders of
// test processes running side by side and of objects alive together. canonical() resolves links in
// the temporary folder's path, so at() starts from a resolved path.
struct Scratch {
    fs::path dir;
    Scratch() {
        dir = fs::canonical(fs::temp_directory_path()) /
              ("pelto-save-" + std::to_string(::getpid()) + "-" +
               std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(dir);
    }
    ~Scratch() {
        // Done here as well as in the test, because a failed ASSERT returns early and would leave
        // the guard in force for the tests that follow in the same process.
        install_access_guard(nullptr);
        fs::remove_all(dir);
    }
    std::string at(const std::string& name) const { return (dir / name).string(); }
};

// Reads in binary so that archive bytes arrive unchanged. A file that cannot be opened gives an
// empty string.
std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A document with one page that is also its current page, so that pages[0] can be used right away.
model::Document named(std::string name) {
    model::Document doc = model::new_document(std::move(name));
    doc.current_page = model::add_page(doc, "Page 1");
    return doc;
}

// The three steps in one go. A refusal while preparing returns at once; a failure while running
// travels inside the outcome and comes out of apply_save_result.
CommandResult save(Session& s, const std::string& path) {
    auto job = prepare_save_job(s, path);
    if (!job) return tl::unexpected(job.error());
    return apply_save_result(s, run_save_job(std::move(*job)));
}

// An "Untitled" document takes the stem of its first file, and a name equal to the stem of the
// tab's current file follows it to the next one. Any other name is the user's and stays.
TEST(SaveJobs, NamesFollowTheFileWhileTheyMatchIt) {
    Scratch t;
    Session s = session_with_document(named("Untitled"));
    auto first = save(s, t.at("plan.pelto"));
    ASSERT_TRUE(first) << first.error().text();
    EXPECT_EQ(s.tabs[0].document->name, "plan");
    EXPECT_EQ((*first)["path"], t.at("plan.pelto"));
    EXPECT_EQ((*first)["bytes"].get<std::uint64_t>(), fs::file_size(t.at("plan.pelto")));
    // The name is still "plan", the stem of the file saved before, so it moves on to "copy".
    ASSERT_TRUE(save(s, t.at("copy.pelto")));
    EXPECT_EQ(s.tabs[0].document->name, "copy");
    // The new name has to be in the written bytes too, not only in the open tab.
    auto reread = format::read_native_document(slurp(t.at("copy.pelto")));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->document.name, "copy");

    Session brochure = session_with_document(named("Brochure"));
    // This tab has no path yet, but "Brochure" is a chosen name, so the stem "plan" does not
    // replace it.
    ASSERT_TRUE(save(brochure, t.at("plan.pelto")));
    EXPECT_EQ(brochure.tabs[0].document->name, "Brochure");

    // Saving to the same path again keeps a name that differs from the stem.
    document_make_mut(s.tabs[0].document).name = "Renamed";
    ASSERT_TRUE(save(s, t.at("copy.pelto")));
    EXPECT_EQ(s.tabs[0].document->name, "Renamed");
    EXPECT_EQ(s.recent_files.front(), t.at("copy.pelto"));
}

TEST(SaveJobs, TheFileCarriesAThumbnailOfItsFirstPage) {
    model::Document doc = named("Thumb");
    // The session is a temporary that is gone after this statement, so the job must itself keep
    // hold of the document it encodes.
    SaveJob job = snapshot_tab_for_save(session_with_document(doc).tabs[0]);
    auto empty = encode_save_job(job);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(format::ZipReader::open(*empty)->find("thumbnail.png"));  // nothing on the page to show

    auto id = model::add_new_node(doc, doc.pages[0], model::Rectangle{}, "r", 0, 0, 100, 50);
    ASSERT_TRUE(id);
    model::node_mut(doc, *id)->fills = {model::paint_solid({1, 0, 0, 1})};
    // The first job holds the document as it was before the rectangle, so a new snapshot is needed
    // to see it.
    job = snapshot_tab_for_save(session_with_document(doc).tabs[0]);
    auto bytes = encode_save_job(job);
    ASSERT_TRUE(bytes);
    auto zip = format::ZipReader::open(*bytes);
    ASSERT_TRUE(zip);
    const format::ZipEntryInfo* entry = zip->find("thumbnail.png");
    ASSERT_TRUE(entry);
    auto png = zip->read(*entry, 1 << 20);
    ASSERT_TRUE(png);
    // A PNG file starts with the byte 0x89 followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(png->substr(1, 3), "PNG");
}

// Only the last extension is cut, so "a.b.pelto" gives "a.b", and a leading dot does not start an
// extension, so ".pelto" stays whole. A path that ends in a slash has no file name and falls back
// to "Untitled".
TEST(SaveJobs, FileStems) {
    EXPECT_EQ(file_stem_or_untitled("/d/plan.pelto"), "plan");
    EXPECT_EQ(file_stem_or_untitled("/d/a.b.pelto"), "a.b");
    EXPECT_EQ(file_stem_or_untitled("/d/.pelto"), ".pelto");
    EXPECT_EQ(file_stem_or_untitled("noext"), "noext");
    EXPECT_EQ(file_stem_or_untitled("/d/"), "Untitled");
    // The byte 0xff cannot occur in UTF-8, so this stem is no valid text and is not used as a
    // name.
    EXPECT_EQ(file_stem_or_untitled("/d/\xff.pelto"), "Untitled");
}

// Applying an outcome must not put the written document back into the tab. It brings over the
// name, the path and the saved snapshot, and leaves the newer pages alone.
TEST(SaveJobs, EditsDuringTheSaveSurvive) {
    Scratch t;
    Session s = session_with_document(named("Untitled"));
    auto job = prepare_save_job(s, t.at("plan.pelto"));
    ASSERT_TRUE(job);
    SaveOutcome outcome = run_save_job(std::move(*job));
    // The user edits while the save runs.
    model::add_page(document_make_mut(s.tabs[0].document), "Page 2");
    // The page was added without a command, so the revision is raised by hand.
    s.tabs[0].revision += 1;
    const Snapshot edited = s.tabs[0].document;
    ASSERT_TRUE(apply_save_result(s, std::move(outcome)));
    const DocumentTab& tab = s.tabs[0];
    EXPECT_EQ(tab.document->pages.size(), 2u);
    EXPECT_EQ(tab.document->name, "plan");  // the new name is taken over
    // The saved snapshot is what the file holds: one page against two in the tab, which is why the
    // tab still counts as unsaved.
    EXPECT_EQ(tab.saved->pages.size(), 1u);
    EXPECT_NE(tab.saved, tab.document);
    EXPECT_TRUE(has_unsaved_changes(tab));
    EXPECT_EQ(*tab.path, t.at("plan.pelto"));
    (void)edited;
}

// Saved through the command as the editor saves (in the background, the job finished later), after a
// version was saved: the tab counts as saved once the file holds that version, and not when a version
// came after the job was taken.
TEST(SaveJobs, ASaveAfterAVersionCountsAsSavedWhenItWroteTheVersions) {
    struct Case {
        const char* name;
        bool version_during_save;
        bool unsaved_after;
    };
    for (const Case& c : {Case{"the version written", false, false}, Case{"a version after", true, true}}) {
        SCOPED_TRACE(c.name);
        Scratch t;
        Session s = session_with_document(named("Untitled"));
        ASSERT_TRUE(execute_command(s, "file.saveVersion", json::Json{{"name", "First"}}));
        // Storing a version is enough to make the tab unsaved, although no layer changed.
        ASSERT_TRUE(has_unsaved_changes(s.tabs[0]));
        auto started =
            execute_command(s, "file.save", json::Json{{"path", t.at("plan.pelto")}, {"background", true}});
        ASSERT_TRUE(started) << started.error().text();
        // In the background mode the command leaves its job with the session, and whoever takes it
        // has to run it and apply the outcome.
        std::vector<SaveJob> jobs = s.take_save_jobs();
        ASSERT_EQ(jobs.size(), 1u);
        SaveOutcome outcome = run_save_job(std::move(jobs[0]));
        // The job was taken with "First" alone, so the file lacks "Second" and applying the
        // outcome must leave the tab unsaved.
        if (c.version_during_save)
            ASSERT_TRUE(execute_command(s, "file.saveVersion", json::Json{{"name", "Second"}}));
        ASSERT_TRUE(apply_save_result(s, std::move(outcome)));
        EXPECT_EQ(has_unsaved_changes(s.tabs[0]), c.unsaved_after);
    }
}

TEST(SaveJobs, ClosedTabStillReportsAndRemembers) {
    Scratch t;
    Session s = session_with_document(named("Untitled"));
    auto job = prepare_save_job(s, t.at("gone.pelto"));
    ASSERT_TRUE(job);
    SaveOutcome outcome = run_save_job(std::move(*job));
    // With no tab left to update, applying the outcome still succeeds: the file was written, so
    // its path is reported and enters the recent files.
    s.tabs.clear();
    auto r = apply_save_result(s, std::move(outcome));
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["path"], t.at("gone.pelto"));
    EXPECT_EQ(s.recent_files, (std::vector<std::string>{t.at("gone.pelto")}));
}

// Saving from a branch tab writes the document of the main tab it links to. The path goes to the
// main tab, while the branch tab stays without one but counts as saved.
TEST(SaveJobs, BranchTabSavesTheMainTab) {
    Scratch t;
    Session s = session_with_document(named("Main"));
    DocumentTab branch = new_tab_from_document(named("Branch"));
    // The link names the main tab by id, so the two ids must differ.
    branch.id = s.tabs[0].id + 1000;
    branch.branch_of = BranchLink{s.tabs[0].id, "b1"};
    // Set beforehand so that the last check shows the save clearing it.
    branch.extra_dirty = true;
    s.tabs.push_back(branch);
    s.active = 1;
    ASSERT_TRUE(save(s, t.at("main.pelto")));
    EXPECT_EQ(format::read_native_document(slurp(t.at("main.pelto")))->document.name, "Main");
    EXPECT_EQ(*s.tabs[0].path, t.at("main.pelto"));
    EXPECT_FALSE(s.tabs[1].path);
    EXPECT_EQ(s.tabs[1].saved, s.tabs[1].document);
    EXPECT_FALSE(s.tabs[1].extra_dirty);
}

// The save wrote base = head and dropped time, client and state: after reopening, a merge applied none
// of the branch's work, a merged branch came back active and the branch made ids in main's space.
TEST(SaveJobs, BranchRecordsKeepEveryFieldThroughSaveAndOpen) {
    Scratch t;
    model::Document main_doc = named("Plan");
    (void)model::add_new_node(main_doc, main_doc.pages.front(), model::Rectangle{}, "Old", 0, 0, 10, 10);
    // Taken before the branch adds its layer, so base and head differ in their layers by "New"
    // alone.
    const Snapshot base = make_snapshot(main_doc);
    model::Document head_doc = main_doc;
    // Must come before the layer is added: its id is then made in the space of client 7, the same
    // client the record names.
    model::enter_client_id_space(head_doc, 7);
    const NodeId made =
        *model::add_new_node(head_doc, head_doc.pages.front(), model::Rectangle{}, "New", 20, 0, 5, 5);
    head_doc.name = "Try";

    Session s = session_with_document(main_doc);
    BranchRecord record;
    record.id = "18c1f";
    record.name = "Try";
    record.document = make_snapshot(head_doc);
    record.base = base;
    record.time = 1700000000;
    record.client = 7;
    record.state = BranchState::merged;
    s.tabs[0].branches.push_back(record);
    s.tabs[0].versions.push_back(SavedVersion{"v1", "First", std::nullopt, base, 1690000000, true});
    ASSERT_TRUE(save(s, t.at("plan.pelto")));

    auto read = format::read_native_document(slurp(t.at("plan.pelto")));
    ASSERT_TRUE(read);
    auto records = branch_records_from_archive(read->branches);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 1u);
    const BranchRecord& back = records->front();
    EXPECT_EQ(back.id, "18c1f");
    EXPECT_EQ(back.time, 1700000000u);
    EXPECT_EQ(back.client, 7u);
    EXPECT_EQ(back.state, BranchState::merged);
    // The base must lack the branch's layer and the head must have it. If the head were written in
    // place of the base, both would hold it and a merge would see no change.
    ASSERT_TRUE(back.base && back.document);
    EXPECT_EQ(back.base->nodes.find(made), nullptr);
    ASSERT_NE(back.document->nodes.find(made), nullptr);
    auto versions = saved_versions_from_archive(read->versions);
    ASSERT_TRUE(versions);
    ASSERT_EQ(versions->size(), 1u);
    EXPECT_EQ(versions->front().time, 1690000000u);
    EXPECT_TRUE(versions->front().is_auto);

    // Merged onto main, the layer made on the branch arrives.
    auto diff = collab::three_way_diff(*back.base, *back.document, read->document);
    ASSERT_TRUE(diff);
    // Main has not changed since the base, so the branch side brings in just the added layer,
    // under the id it was given on the branch.
    auto merged = collab::apply_side_changes(*diff, read->document, collab::MergeSide::Branch, nullptr);
    ASSERT_TRUE(merged);
    const model::Node* arrived = merged->doc.nodes.find(made);
    ASSERT_NE(arrived, nullptr);
    EXPECT_EQ(arrived->name, "New");
}

TEST(SaveJobs, WrittenPageIsTheTabsPageAtJobTime) {
    Scratch t;
    model::Document doc = named("Pages");
    const NodeId second = model::add_page(doc, "Page 2");
    Session s = session_with_document(doc);
    s.tabs[0].page = second;
    auto job = prepare_save_job(s, t.at("p.pelto"));
    ASSERT_TRUE(job);
    // The job was prepared on the second page, so switching back before it runs must not change
    // the page the file opens on.
    s.tabs[0].page = doc.pages.front();
    ASSERT_TRUE(apply_save_result(s, run_save_job(std::move(*job))));
    EXPECT_EQ(format::read_native_document(slurp(t.at("p.pelto")))->document.current_page, second);
}

TEST(SaveJobs, RefusalsAndFailuresLeaveEverythingAsItWas) {
    Scratch t;
    fs::create_directories(t.dir / "w");
    fs::create_directories(t.dir / "other");
    Session s = session_with_document(named("Untitled"));
    install_access_guard(std::make_shared<const AccessGuard>(AccessGuard{{}, {t.at("w")}}));
    // The guard is asked while preparing, so a refused path never becomes a job.
    auto refused = prepare_save_job(s, t.at("other/x.pelto"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "automation path rejected: " + t.at("other/x.pelto") +
                                          " is outside the folders that may be written: " + t.at("w"));
    // keep.pelto lies outside "w", so the guard has to go before the next cases can get past
    // preparing.
    install_access_guard(nullptr);

    // A version id the reader would refuse stops the save; the old file stays.
    std::ofstream(t.at("keep.pelto")) << "old";
    // The id contains a space. Preparing does not look at it; the error appears once the job has
    // run and its outcome is applied.
    s.tabs[0].versions.push_back(SavedVersion{"bad id", "v", std::nullopt, s.tabs[0].document});
    const Snapshot before = s.tabs[0].document;
    auto job = prepare_save_job(s, t.at("keep.pelto"));
    ASSERT_TRUE(job);
    auto r = apply_save_result(s, run_save_job(std::move(*job)));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "invalid version id `bad id`");
    EXPECT_EQ(slurp(t.at("keep.pelto")), "old");
    // The same snapshot as before also means the name was not changed to "keep", as a successful
    // save would have done with "Untitled".
    EXPECT_EQ(s.tabs[0].document, before);
    EXPECT_FALSE(s.tabs[0].path);

    // Otherwise the invalid version id would still be there to stop the save before the missing
    // folder matters.
    s.tabs[0].versions.clear();
    // Preparing does not check that the folder exists; the system's error comes from running the
    // job.
    auto missing = prepare_save_job(s, t.at("no/such/folder.pelto"));
    ASSERT_TRUE(missing);
    auto failed = apply_save_result(s, run_save_job(std::move(*missing)));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), t.at("no/such/folder.pelto") + ": No such file or directory");
}

TEST(SaveJobs, AutosaveWritesOnlyWhenTheTabStillMatches) {
    Scratch t;
    Session s = session_with_document(named("Auto"));
    ASSERT_TRUE(save(s, t.at("auto.pelto")));
    // Gives the autosave something to write: the tab now has two pages, the file still one.
    model::add_page(document_make_mut(s.tabs[0].document), "More");
    SaveJob job = snapshot_tab_for_save(s.tabs[0]);
    auto bytes = encode_save_job(job);
    ASSERT_TRUE(bytes);
    auto done = finish_autosave(job, s, *bytes);
    ASSERT_TRUE(done);
    // True means the bytes were written and the tab's saved snapshot caught up with its document.
    EXPECT_TRUE(*done);
    EXPECT_EQ(s.tabs[0].saved, s.tabs[0].document);
    EXPECT_EQ(format::read_native_document(slurp(t.at("auto.pelto")))->document.pages.size(), 2u);
    // Saved again meanwhile: the autosave no longer fits.
    auto stale = finish_autosave(job, s, "ignored");
    // A skipped autosave is a success holding false, not an error, so callers must check both the
    // result and its value.
    ASSERT_TRUE(stale);
    EXPECT_FALSE(*stale);
}

TEST(SaveJobs, SaveThreadKeepsOrderAndSkipsAutosavesWhileSaving) {
    Scratch t;
    Session s = session_with_document(named("Threaded"));
    // Held back so that all five jobs are waiting when the checks below ask about them; a running
    // thread could finish them first.
    SaveThread thread(/*start_held=*/true);
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) {
        // The job queued before still holds its snapshot, so this edit goes to a copy and each job
        // keeps its own name.
        document_make_mut(s.tabs[0].document).name = "n" + std::to_string(i);
        auto job = prepare_save_job(s, t.at("same.pelto"));
        ASSERT_TRUE(job);
        thread.submit(std::move(*job));
    }
    EXPECT_TRUE(thread.saving(s.tabs[0].id));
    // While a save of the tab is pending, an autosave of it is turned down rather than queued.
    EXPECT_FALSE(thread.submit_autosave(snapshot_tab_for_save(s.tabs[0])));
    thread.release();
    // Outcomes are collected after the queue has drained, or fewer than five might be there.
    thread.wait_idle();
    EXPECT_FALSE(thread.saving(s.tabs[0].id));
    std::vector<SaveOutcome> outcomes = thread.take_outcomes();
    ASSERT_EQ(outcomes.size(), 5u);
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        EXPECT_EQ(outcomes[i].job.document->name, "n" + std::to_string(i));
        ASSERT_TRUE(apply_save_result(s, std::move(outcomes[i])));
    }
    // All five jobs wrote the same path, so the last one submitted decides what it holds.
    EXPECT_EQ(format::read_native_document(slurp(t.at("same.pelto")))->document.name, "n4");
    EXPECT_TRUE(thread.submit_autosave(snapshot_tab_for_save(s.tabs[0])));
    thread.wait_idle();
    auto autosaves = thread.take_autosaves();
    ASSERT_EQ(autosaves.size(), 1u);
    // The thread hands back encoded bytes for an autosave; finish_autosave is the step that writes
    // them and updates the tab.
    EXPECT_TRUE(autosaves[0].bytes);
}

}  // namespace
}  // namespace brendosta::engine
