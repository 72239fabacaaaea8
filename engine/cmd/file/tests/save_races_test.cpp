#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "engine/cmd/file/tests/file_fixture.h"
#include "engine/save_jobs.h"
#include "format/native_archive.h"
#include "platform/step_hook.h"

namespace brendosta::engine::testing {
namespace {

// Runs `act` once, the first time the step is reached (another program acting at that moment).
struct OnceAt {
    OnceAt(std::string_view step, std::function<void()> act) {
        platform::set_step_hook(
            [step = std::string(step), act = std::move(act), done = false](std::string_view at) mutable {
                if (done || at != step) return;
                done = true;
                act();
            });
    }
    ~OnceAt() { platform::set_step_hook(nullptr); }
};

std::string doc_bytes(const std::string& name, int layers) {
    return *format::write_native_document(named(name, layers), std::nullopt);
}

std::size_t pages_in(const std::string& path) {
    auto read = format::read_native_document(slurp(path));
    return read ? read->document.pages.size() : 0;
}

// The two ways another program replaces a file: a new file renamed over it, and a rewrite in place of
// the same size with its old modification time put back (`cp -p`, `rsync -t`).
struct Replace {
    const char* name;
    std::function<void(const std::string& path, const std::string& bytes)> act;
};

const std::vector<Replace>& replaces() {
    static const std::vector<Replace> all{
        {"mv",
         [](const std::string& path, const std::string& bytes) {
             spill(path + ".new", bytes);
             fs::rename(path + ".new", path);
         }},
        {"cp -p",
         [](const std::string& path, const std::string& bytes) {
             struct stat st {};
             ASSERT_EQ(::stat(path.c_str(), &st), 0);
             std::string same = bytes;
             same.resize(static_cast<std::size_t>(st.st_size), ' ');
             spill(path, same);
             const struct timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         }},
    };
    return all;
}

// Replaced after its bytes were read, while the open still decodes them: the tab holds the old document,
// so its save must not write over the new file.
TEST(FileSaveRaces, AFileReplacedWhileItOpensIsNotOverwritten) {
    for (const Replace& r : replaces()) {
        SCOPED_TRACE(r.name);
        Scratch t;
        const std::string path = t.at("doc.pelto");
        spill(path, doc_bytes("Doc", 1));
        const std::string theirs = doc_bytes("Theirs", 7);
        Session s = session_with_document(named("Untitled"));
        {
            OnceAt during("read", [&] { r.act(path, theirs); });
            run_ok(s, "file.open", Json{{"path", path}});
        }
        const std::string now = slurp(path);
        EXPECT_EQ(run_error(s, "file.save"), path + " changed on disk since it was opened");
        EXPECT_EQ(slurp(path), now);
        run_ok(s, "file.save", Json{{"overwrite", true}});
        EXPECT_NE(slurp(path), now);
    }
}

// Replaced after the new file was staged, just before it would take the name: every writer of the
// tab's file is refused and the other program's file stays; the tab still has its unsaved changes.
TEST(FileSaveRaces, AFileReplacedWhileTheSaveIsWrittenIsNotOverwritten) {
    struct Writer {
        const char* name;
        std::function<std::string(Session&)> save;  // the error, empty when written
    };
    const std::vector<Writer> writers{
        {"file.save", [](Session& s) { return run_error(s, "file.save"); }},
        {"save thread",
         [](Session& s) {
             auto job = prepare_save_job(s, *s.tabs[s.active].path);
             if (!job) return job.error().text();
             auto applied = apply_save_result(s, run_save_job(std::move(*job)));
             return applied ? std::string() : applied.error().text();
         }},
        {"autosave, staged then committed",
         [](Session& s) {
             auto job = build_save_snapshot(s.tabs[s.active]);
             if (!job) return std::string("no job");
             auto staged = stage_autosave(*job);
             if (!staged) return staged.error().text();
             auto done = commit_autosave(*job, s, *staged);
             return done ? std::string() : done.error().text();
         }},
        {"autosave, written at once",
         [](Session& s) {
             SaveJob job = snapshot_tab_for_save(s.tabs[s.active]);
             auto bytes = encode_save_job(job);
             if (!bytes) return bytes.error().text();
             auto done = finish_autosave(job, s, *bytes);
             return done ? std::string() : done.error().text();
         }},
    };
    for (const Writer& w : writers) {
        for (const Replace& r : replaces()) {
            SCOPED_TRACE(std::string(w.name) + ", " + r.name);
            Scratch t;
            const std::string path = t.at("doc.pelto");
            spill(path, doc_bytes("Doc", 1));
            Session s = session_with_document(named("Untitled"));
            run_ok(s, "file.open", Json{{"path", path}});
            model::add_page(document_make_mut(s.tabs[s.active].document), "Mine");
            const std::string theirs = doc_bytes("Theirs", 7);
            std::string now;
            {
                OnceAt during("staged", [&] {
                    r.act(path, theirs);
                    now = slurp(path);
                });
                EXPECT_EQ(w.save(s), path + " changed on disk since it was opened");
            }
            EXPECT_EQ(slurp(path), now);
            EXPECT_TRUE(has_unsaved_changes(s.tabs[s.active]));
            for (const auto& e : fs::directory_iterator(t.dir))
                EXPECT_EQ(e.path().filename(), "doc.pelto") << "left beside it";
        }
    }
}

// Saves of one tab queued on the save thread before any was applied: each writes over the file the one
// before it wrote, which is no other program's change.
TEST(FileSaveRaces, QueuedSavesOfOneTabWriteOverEachOther) {
    Scratch t;
    const std::string path = t.at("doc.pelto");
    spill(path, doc_bytes("Doc", 1));
    Session s = session_with_document(named("Untitled"));
    run_ok(s, "file.open", Json{{"path", path}});
    SaveThread thread(/*start_held=*/true);
    for (int i = 0; i < 3; ++i) {
        model::add_page(document_make_mut(s.tabs[s.active].document), "P" + std::to_string(i));
        auto job = prepare_save_job(s, path);
        ASSERT_TRUE(job) << job.error().text();
        thread.submit(std::move(*job));
    }
    thread.release();
    thread.wait_idle();
    for (SaveOutcome& outcome : thread.take_outcomes()) {
        auto applied = apply_save_result(s, std::move(outcome));
        EXPECT_TRUE(applied) << applied.error().text();
    }
    EXPECT_EQ(pages_in(path), 4u);
    run_ok(s, "file.save");
}

// A save of a file opened through a symbolic link writes the file it leads to and keeps the link, with
// and without automation roots; a link that leads nowhere gets its file.
TEST(FileSaveLinks, ASaveThroughASymbolicLinkWritesTheLinkedFile) {
    for (const bool guarded : {false, true}) {
        SCOPED_TRACE(guarded ? "with a write root" : "without roots");
        Scratch t;
        fs::create_directories(t.dir / "real");
        const std::string real = t.at("real/doc.pelto"), link = t.at("link.pelto");
        spill(real, doc_bytes("Doc", 1));
        fs::create_symlink("real/doc.pelto", link);
        fs::create_symlink("real/new.pelto", t.dir / "dangling.pelto");
        if (guarded)
            install_access_guard(std::make_shared<const AccessGuard>(AccessGuard{{}, {t.dir.string()}}));
        Session s = session_with_document(named("Untitled"));
        run_ok(s, "file.open", Json{{"path", link}});
        model::add_page(document_make_mut(s.tabs[s.active].document), "Mine");
        run_ok(s, "file.save");
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(pages_in(real), 2u);
        run_ok(s, "file.save");  // the tab's stamp is that of the linked file it wrote

        run_ok(s, "file.saveAs", Json{{"path", t.at("dangling.pelto")}});
        EXPECT_TRUE(fs::is_symlink(t.dir / "dangling.pelto"));
        EXPECT_EQ(pages_in(t.at("real/new.pelto")), 2u);
        for (const auto& e : fs::directory_iterator(t.dir / "real"))
            EXPECT_TRUE(e.path().filename() == "doc.pelto" || e.path().filename() == "new.pelto")
                << e.path() << " left beside them";
    }
}

// A rename would leave the file's other names with the old document: the save is refused and says why.
TEST(FileSaveLinks, AFileWithOtherHardLinksIsNotSplit) {
    Scratch t;
    const std::string path = t.at("doc.pelto"), other = t.at("other-name.pelto");
    const std::string old = doc_bytes("Doc", 1);
    spill(path, old);
    fs::create_hard_link(path, other);
    Session s = session_with_document(named("Untitled"));
    run_ok(s, "file.open", Json{{"path", path}});
    model::add_page(document_make_mut(s.tabs[s.active].document), "Mine");
    EXPECT_EQ(run_error(s, "file.save"),
              path + " has other hard links: a save would part it from them, so nothing was written");
    EXPECT_EQ(slurp(path), old);
    EXPECT_EQ(slurp(other), old);
    EXPECT_EQ(fs::hard_link_count(path), 2u);
}

}  // namespace
}  // namespace brendosta::engine::testing
