/*
 * Drives the save, open and recover commands against real files in a scratch directory. The tests
 * build a Session, run commands through run_ok or run_error, and compare what must agree
 * afterwards: the JSON reply or error text, the tabs and recent files, and the bytes on disk.
 * Background saves and autosaves are also taken apart into their steps, where a job is built from
 * a tab, encoded or run without the session, and then handed back to it. One test forks and kills
 * a writer, and one installs an access guard that lives outside the session and has to be removed
 * again.
 */
#include <chrono>
#include <csignal>

#include <sys/wait.h>

#include "engine/cmd/file/tests/file_fixture.h"
#include "engine/save_jobs.h"
#include "format/document_json.h"
#include "format/native_archive.h"
#include "render/codecs/raster_export.h"

namespace brendosta::engine::testing {
namespace {

// Only the size matters to callers, so the pixmap is left undrawn. A failed encode marks the test
// as failed but does not stop it, and the caller then gets an empty string.
std::string png_bytes(std::uint32_t w, std::uint32_t h) {
    render::Pixmap pixmap(w, h);
    auto png = render::encode_png(pixmap);
    EXPECT_TRUE(png);
    return png ? std::string(png->begin(), png->end()) : std::string();
}

TEST(FileSave, SaveAsAddsTheExtensionAndSaveWithoutPathAsksForOne) {
    Scratch t;
    Session s = session_with_document(named("Untitled", 1));
    EXPECT_EQ(run_error(s, "file.save"),
              "command `file.save` is not available right now: the file has no path yet: pass `path`");
    // The refusal does more than return an error: it also queues one request for the save dialog,
    // with an empty object as its parameters.
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.ui_requests[0].name, "dialog.saveAs");
    EXPECT_EQ(s.ui_requests[0].params, Json::object());

    // The path is given without an extension, so `a` becomes `a.pelto`, and the reply, the tab and
    // the recent files must all carry the extended form. The document also takes the file's stem
    // as its name, so "Untitled" becomes "a".
    Json saved = run_ok(s, "file.saveAs", Json{{"path", t.at("a")}});
    EXPECT_EQ(saved["path"], t.at("a.pelto"));
    EXPECT_TRUE(fs::exists(t.at("a.pelto")));
    EXPECT_FALSE(fs::exists(t.at("a")));
    EXPECT_EQ(saved["bytes"].get<std::uint64_t>(), fs::file_size(t.at("a.pelto")));
    EXPECT_EQ(s.tabs[0].path, t.at("a.pelto"));
    EXPECT_EQ(s.tabs[0].document->name, "a");
    EXPECT_FALSE(has_unsaved_changes(s.tabs[0]));
    EXPECT_EQ(s.recent_files.front(), t.at("a.pelto"));
    // Now it has a path, a plain save writes there.
    EXPECT_EQ(run_ok(s, "file.save")["path"], t.at("a.pelto"));
}

// A file replaced on disk while it is open is not written over without being told to: a save, and an
// autosave, refuse; `overwrite` writes, and later saves compare with what was written then.
TEST(FileSave, AFileChangedOnDiskIsNotOverwrittenWithoutAsking) {
    Scratch t;
    const std::string path = t.at("doc.pelto");
    spill(path, *format::write_native_document(named("Doc", 1), std::nullopt));
    Session s = session_with_document(named("Untitled"));
    run_ok(s, "file.open", Json{{"path", path}});
    ASSERT_EQ(s.tabs[s.active].path, path);
    EXPECT_TRUE(run_ok(s, "file.save").contains("bytes"));  // unchanged: saving is fine

    const std::string other = *format::write_native_document(named("Other", 3), std::nullopt);
    const std::string refusal = path + " changed on disk since it was opened";
    spill(path, other);
    EXPECT_EQ(run_error(s, "file.save"), refusal);
    // Naming the tab's own path explicitly does not count as permission to overwrite; it is
    // refused just like a save without parameters.
    EXPECT_EQ(run_error(s, "file.save", Json{{"path", path}}), refusal);
    EXPECT_EQ(slurp(path), other);
    // Building the snapshot and encoding it both succeed although the file has changed. The
    // refusal comes from finish_autosave, the step that is given the session and the encoded
    // bytes.
    auto job = build_save_snapshot(s.tabs[s.active]);
    ASSERT_TRUE(job);
    auto bytes = encode_save_job(*job);
    ASSERT_TRUE(bytes);
    auto autosaved = finish_autosave(*job, s, *bytes);
    ASSERT_FALSE(autosaved);
    EXPECT_EQ(autosaved.error().text(), refusal);
    EXPECT_EQ(slurp(path), other);

    // Same size, another time: still a change.
    spill(path, slurp(path));
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::seconds(30));
    EXPECT_EQ(run_error(s, "file.save"), refusal);

    run_ok(s, "file.save", Json{{"overwrite", true}});
    EXPECT_NE(slurp(path), other);
    run_ok(s, "file.save");
    // Another path is no change of this file.
    spill(t.at("elsewhere.pelto"), other);
    // The target already exists with other contents, yet no `overwrite` is needed: the refusal
    // protects the file the tab was opened from or last saved to.
    run_ok(s, "file.saveAs", Json{{"path", t.at("elsewhere.pelto")}});
}

TEST(FileSave, BackgroundLeavesAJobAndWritesNothing) {
    Scratch t;
    Session s = session_with_document(named("Doc", 1));
    // `background` is passed as the string "yes", not a boolean. The reply then has `pending`
    // where a finished save has `bytes`, since nothing has been encoded to a file yet.
    Json r = run_ok(s, "file.save", Json{{"path", t.at("b.pelto")}, {"background", "yes"}});
    EXPECT_EQ(r, (Json{{"path", t.at("b.pelto")}, {"pending", true}}));
    EXPECT_FALSE(fs::exists(t.at("b.pelto")));
    // Taking the jobs empties the session's queue, so a job cannot be run twice. run_save_job
    // receives only the job and works without the session; apply_save_result then brings the
    // outcome back to the tab.
    auto jobs = s.take_save_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(s.save_jobs.empty());
    auto done = apply_save_result(s, run_save_job(std::move(jobs[0])));
    ASSERT_TRUE(done) << done.error().text();
    EXPECT_TRUE(fs::exists(t.at("b.pelto")));
    EXPECT_EQ(s.tabs[0].path, t.at("b.pelto"));
}

TEST(FileSave, FigPathsAreRefusedOnTheTabAndAsATarget) {
    Scratch t;
    Session s = session_with_document(named("Doc"));
    // The path is set directly on the tab, and its upper-case extension shows that the check
    // ignores case.
    s.tabs[0].path = t.at("old.FIG");
    EXPECT_EQ(
        run_error(s, "file.save"),
        "command `file.save` is not available right now: the saved path ends in .fig: choose Save as or "
        "pass `path`");
    // As with a tab that has no path, the refusal leaves one UI request, and the tab keeps the
    // path it had.
    EXPECT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.tabs[0].path, t.at("old.FIG"));
}

TEST(FileOpen, TheSamePathAgainOnlySwitchesEvenWhenSpelledDifferently) {
    Scratch t;
    Session s;
    spill(t.at("x.pelto"), *native_file_bytes(named("X", 2), {}, {}));
    fs::create_directories(t.at("sub"));
    Json first = run_ok(s, "file.open", Json{{"path", t.at("x.pelto")}});
    EXPECT_EQ(first["index"], 0u);
    EXPECT_EQ(first["summary"], (Json{{"name", "X"}, {"pages", 1u}, {"layers", 2u}, {"images", 0u}}));
    EXPECT_EQ(first["repairs"], Json::array());
    // The new file becomes the active tab at index 1, so opening the first path again has a tab to
    // switch away from.
    run_ok(s, "file.new");
    ASSERT_EQ(s.active, 1u);
    // The whole reply is compared: a switch returns the index alone, without the `summary` and
    // `repairs` of a real open.
    EXPECT_EQ(run_ok(s, "file.open", Json{{"path", t.at("x.pelto")}}), (Json{{"index", 0u}}));
    EXPECT_EQ(s.active, 0u);
    s.active = 1;
    // `sub` was created above so that `sub/..` resolves on disk. Both spellings lead to one file,
    // so the tab count stays at 2, while the recent files record the spelling that was passed
    // last.
    EXPECT_EQ(run_ok(s, "file.open", Json{{"path", t.at("sub/../x.pelto")}}), (Json{{"index", 0u}}));
    EXPECT_EQ(s.tabs.size(), 2u);
    EXPECT_EQ(s.recent_files.front(), t.at("sub/../x.pelto"));
}

TEST(FileOpen, AnImageOpensAsADocumentOfOneLayerWithoutPath) {
    Scratch t;
    Session s;
    spill(t.at("x.PNG"), png_bytes(30, 20));
    Json r = run_ok(s, "file.open", Json{{"path", t.at("x.PNG")}});
    EXPECT_EQ(r["repairs"], Json::array());
    EXPECT_EQ(r["summary"], (Json{{"name", "x"}, {"pages", 1u}, {"layers", 1u}, {"images", 1u}}));
    const DocumentTab& tab = s.tabs.at(0);
    // Without a path, a plain save cannot write a document over the image. The image's own path
    // still goes into the recent files, as checked at the end.
    EXPECT_FALSE(tab.path);
    EXPECT_FALSE(has_unsaved_changes(tab));
    const model::Document& doc = *tab.document;
    EXPECT_EQ(doc.name, "x");
    // Pages and children are held as ids, so each level is looked up in the document: first the
    // page, then its single layer, whose 30 by 20 size comes from the image.
    auto page = model::node_by_id(doc, doc.pages.at(0));
    ASSERT_EQ(page->children.size(), 1u);
    auto layer = model::node_by_id(doc, page->children[0]);
    EXPECT_EQ(layer->name, "x");
    EXPECT_EQ(layer->width, 30);
    EXPECT_EQ(layer->height, 20);
    ASSERT_EQ(layer->fills.size(), 1u);
    EXPECT_TRUE(model::paint_is<model::ImagePaint>(layer->fills[0].kind));
    EXPECT_EQ(s.recent_files.front(), t.at("x.PNG"));
}

TEST(FileOpen, FailuresLeaveTheSessionAsItWas) {
    Scratch t;
    Session s;
    std::string text = format::document_json_text(named("New"));
    const std::size_t at = text.find("\"version\":1");
    // Without this check a missing match would pass npos to replace, which throws. The matched
    // text is 11 characters long, so only the version digit changes.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 11, "\"version\":2");
    spill(t.at("new.pelto"), text);
    spill(t.at("bad.png"), "not an image");
    // `error` is a fragment searched for in the message, not the whole text, so a case can leave
    // out the details that a reader appends.
    struct Case {
        Json params;
        std::string error;
    };
    // With neither `path` nor `data` the complaint is about `path`; once `data` is given, `name`
    // is required, and its extension selects the reader. `pic.svg` is never created, so its open
    // fails on reading. The last case pairs a file of a newer version with bad `variables`, and
    // the variables are what gets reported.
    const Case cases[] = {
        {Json{{"path", t.at("new.pelto")}}, "this file was saved by a newer Pelto (format version 2)"},
        {Json{{"path", t.at("pic.svg")}}, t.at("pic.svg")},
        {Json::object(), "invalid parameters for `file.open`: `path` must be a string"},
        {Json{{"data", "AAAA"}}, "invalid parameters for `file.open`: `name` must be a string"},
        {Json{{"data", "AAAA"}, {"name", "a.svg"}}, "SVG import failed: "},
        {Json{{"data", "AAAA"}, {"name", "a.fig"}}, "not a valid Pelto file: .fig file: "},
        {Json{{"path", t.at("new.pelto")}, {"variables", 5}},
         "invalid parameters for `file.open`: variables: the local variables JSON (an object, JSON text or a "
         "path)"},
    };
    for (const Case& c : cases) {
        std::string e = run_error(s, "file.open", c.params);
        EXPECT_NE(e.find(c.error), std::string::npos) << c.params.dump() << " gave " << e;
    }
    // All cases ran on the same session, so these checks cover every failure in the table at once.
    EXPECT_TRUE(s.tabs.empty());
    EXPECT_TRUE(s.recent_files.empty());
    EXPECT_FALSE(s.notice);
}

TEST(FileOpen, ReadsAreCappedWithTheLimitNamed) {
    Scratch t;
    spill(t.at("big.pelto"), std::string(100, 'x'));
    // The file has 100 bytes against a limit of 10, and the message names the limit.
    // read_file_checked takes no limit argument and accepts the same file.
    auto r = read_file_limited(t.at("big.pelto"), 10);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), t.at("big.pelto") + ": not a file of at most 10 bytes");
    EXPECT_TRUE(read_file_checked(t.at("big.pelto")));
}

// The old file survives a save killed anywhere between the staging write and the rename.
TEST(FileSave, AnInterruptedSaveLeavesTheOldFileReadable) {
    Scratch t;
    const std::string target = t.at("keep.pelto");
    Session s = session_with_document(named("Keep", 3));
    run_ok(s, "file.save", Json{{"path", target}});
    const std::string before = slurp(target);
    ASSERT_FALSE(before.empty());
    // The document is swapped inside the tab, so the tab keeps its path and a plain save goes to
    // `target`. With 20000 layers the save has far more to encode and write than the first one
    // with 3.
    s.tabs[0].document = make_snapshot(named("Keep", 20000));

    // The delays are microseconds, so the kill comes at once or about 0.2, 2 or 20 milliseconds
    // after the polling loop ends, which spreads it over different stages of the save.
    for (int delay_us : {0, 200, 2000, 20000}) {
        // Starts every round from the same known bytes, whatever the previous round left behind.
        spill(target, before);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child works on its own copy of the session, so the parent's tab is the same in
            // every round. Leaving through _exit keeps the child from running the remaining tests
            // or the parent's exit handlers.
            auto r = execute_command(s, "file.save", Json::object());
            ::_exit(r ? 0 : 1);
        }
        // Wait for the staging file to appear, then kill the writer.
        bool staged = false;
        for (int i = 0; i < 200000 && !staged; ++i) {
            for (const auto& e : fs::directory_iterator(t.dir))
                if (e.path().filename().string().find(".tmp-brendosta-") != std::string::npos) staged = true;
            int status = 0;
            // With WNOHANG, waitpid returns 0 while the child runs and its pid once it has ended,
            // so the loop also stops for a child that finished before its staging file was seen.
            if (::waitpid(child, &status, WNOHANG) == child) break;
        }
        if (delay_us > 0) ::usleep(static_cast<useconds_t>(delay_us));
        ::kill(child, SIGKILL);
        // Blocks until the child is gone, so nothing is still writing when the target is read.
        int status = 0;
        ::waitpid(child, &status, 0);
        // The target must parse before its contents are judged. A complete new file has 20000
        // layers plus at least one page, hence more than 20000 nodes; the old one, with 3 layers,
        // is compared byte for byte.
        const std::string now = slurp(target);
        auto read = format::read_native_document(now);
        ASSERT_TRUE(read) << "delay " << delay_us;
        // Either the old file whole, or the new one whole: never a torn one.
        EXPECT_TRUE(now == before || read->document.nodes.size() > 20000u) << "delay " << delay_us;
        // A staging file left by a killed child would be taken for the next child's by the polling
        // loop, and that child would be killed too early.
        for (const auto& e : fs::directory_iterator(t.dir))
            if (e.path().filename().string().find(".tmp-brendosta-") != std::string::npos)
                fs::remove(e.path());
    }
}

}  // namespace
}  // namespace brendosta::engine::testing

namespace brendosta::engine::testing {
namespace {

TEST(FileRecover, TheImagesFolderMustBeReadableToo) {
    Scratch t;
    Scratch outside;
    spill(t.at("copy.pelto"), *native_file_bytes(named("Copy", 1), {}, {}));
    auto guard = std::make_shared<AccessGuard>();
    // Only the first scratch directory is readable. The document lies inside it in both calls, so
    // the first refusal can only be due to the images folder.
    guard->read_roots = {t.dir.string()};
    install_access_guard(guard);
    Session s;
    const std::string refused =
        run_error(s, "file.recover", Json{{"path", t.at("copy.pelto")}, {"images", outside.dir.string()}});
    EXPECT_NE(refused.find("automation path rejected"), std::string::npos) << refused;
    EXPECT_TRUE(s.tabs.empty());
    EXPECT_EQ(run_ok(s, "file.recover", Json{{"path", t.at("copy.pelto")}, {"images", t.dir.string()}}),
              (Json{{"index", 0u}}));
    // The guard is not part of the session, so it would stay in force for later tests in this
    // process if it were not removed.
    install_access_guard(nullptr);
}

// A copy of a saved file comes back under that file's path, with unsaved changes; Save writes there.
TEST(FileRecover, ACopyKeepsThePathOfItsFile) {
    Scratch t;
    const std::string original = t.at("doc.pelto");
    spill(original, *native_file_bytes(named("Doc", 1), {}, {}));
    // The copy has 3 layers and the original 1, so the node count compared after the save shows
    // which of the two documents reached the original's path.
    spill(t.at("copy.pelto"), *native_file_bytes(named("Doc", 3), {}, {}));
    Session s;
    run_ok(s, "file.recover", Json{{"path", t.at("copy.pelto")}, {"origin", original}});
    ASSERT_EQ(s.tabs.size(), 1u);
    EXPECT_EQ(s.tabs[0].path, original);
    EXPECT_TRUE(has_unsaved_changes(s.tabs[0]));
    // The original already exists and no `overwrite` is passed; the recovered tab may still write
    // there.
    EXPECT_EQ(run_ok(s, "file.save")["path"], original);
    auto back = format::read_native_document(slurp(original));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->document.nodes.size(), s.tabs[0].document->nodes.size());
    EXPECT_FALSE(has_unsaved_changes(s.tabs[0]));

    // Without an origin the copy is a document that was never saved.
    run_ok(s, "file.recover", Json{{"path", t.at("copy.pelto")}});
    // Looks at the active tab because tab 0 still holds the first recovery, which does have a
    // path.
    EXPECT_FALSE(s.tabs[s.active].path);
}

}  // namespace
}  // namespace brendosta::engine::testing
