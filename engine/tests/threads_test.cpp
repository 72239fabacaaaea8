// The session's snapshots on other threads: the save thread writing while the session edits, and a write
// in place after a worker dropped the last other copy. These run in the ThreadSanitizer build too
// (`make tsan`).

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/file_access.h"
#include "engine/save_jobs.h"
#include "engine/session.h"
#include "format/native_archive.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

namespace fs = std::filesystem;

TEST(Threads, SnapshotWrittenInPlaceOnlyAfterTheWorkerLetGo) {
    int in_place = 0;
    for (int round = 0; round < 50; ++round) {
        model::Document doc = model::new_document("d");
        for (int i = 0; i < 8; ++i)
            model::add_page(doc, "P" + std::to_string(i));
        Snapshot owner = make_snapshot(std::move(doc));
        const model::Document* before = owner.get();
        const std::size_t expected = owner->pages.size() + owner->nodes.size();
        std::atomic<bool> dropped{false};
        std::size_t seen = 0;
        std::thread worker([&, mine = owner]() mutable {
            seen = mine->pages.size() + mine->nodes.size();
            mine.reset();
            dropped.store(true, std::memory_order_relaxed);
        });
        // Only a relaxed flag: the ordering the write in place needs comes from the sole-owner check.
        while (!dropped.load(std::memory_order_relaxed))
            std::this_thread::yield();
        model::Document& written = document_make_mut(owner);
        written.name = "changed";
        written.pages.clear();
        worker.join();
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(owner->name, "changed");
        if (&written == before) ++in_place;
    }
    EXPECT_GT(in_place, 0);
}

TEST(Threads, SaveThreadWritesSnapshotsWhileTheSessionEdits) {
    const fs::path dir =
        fs::canonical(fs::temp_directory_path()) / ("pelto-threads-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "busy.pelto").string();
    model::Document doc = model::new_document("busy");
    doc.current_page = model::add_page(doc, "Page 1");
    Session s = session_with_document(std::move(doc));
    {
        SaveThread thread;
        for (int i = 0; i < 20; ++i) {
            auto job = prepare_save_job(s, path);
            ASSERT_TRUE(job);
            thread.submit(std::move(*job));
            // The session goes on editing the snapshot the job holds a copy of.
            model::Document& d = document_make_mut(s.tabs[0].document);
            d.name = "edit " + std::to_string(i);
            model::add_page(d, "Page " + std::to_string(i + 2));
            s.tabs[0].revision += 1;
            if (i % 4 == 0) (void)thread.submit_autosave(snapshot_tab_for_save(s.tabs[0]));
        }
        thread.wait_idle();
        auto outcomes = thread.take_outcomes();
        ASSERT_EQ(outcomes.size(), 20u);
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            // Each job wrote the document as it was when it was handed in.
            EXPECT_EQ(outcomes[i].job.document->pages.size(), i + 1);
            EXPECT_TRUE(apply_save_result(s, std::move(outcomes[i])));
        }
    }
    EXPECT_EQ(s.tabs[0].document->pages.size(), 21u);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto reopened = format::read_native_document(bytes);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->document.pages.size(), 20u);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace brendosta::engine
