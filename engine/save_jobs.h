#pragma once
// Saving in three steps, so that the slow part runs off the session's thread: prepare_save_job takes a
// snapshot of the tab and checks the target there; run_save_job encodes and writes it on any thread;
// apply_save_result brings the tab up to date as far as the result still fits it. Autosaves encode on
// the worker and write with finish_autosave on the session's thread.
//
// SaveThread is the one save thread ("brendosta-save"): saves run one after another in the order they
// were handed in, and an autosave of a tab is skipped while a save of that tab waits or runs.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/errors.h"
#include "engine/save_job.h"
#include "engine/session.h"
#include "format/branches.h"
#include "format/staging_write.h"
#include "format/version_history.h"

namespace brendosta::engine {

struct SaveOutcome {
    EngineResult<std::uint64_t> result;
    SaveJob job;
};

// `overwrite` writes over a file that changed on disk since the tab read or wrote it; without it such a
// save is refused with "{path} changed on disk since it was opened".
EngineResult<SaveJob> prepare_save_job(Session& s, std::string_view path, bool overwrite = false);
// The size and time of the file now; none when it can't be looked at (gone, say).
std::optional<DiskState> disk_state(const std::string& path);
// "{path} changed on disk since it was opened" when the file at the tab's own path no longer matches what
// the tab last read or wrote; a file that is gone, or another path, is no change.
EngineResult<void> check_unchanged_on_disk(const DocumentTab& tab, std::string_view path,
                                           const std::string& target);
// The first eight fields; the rest are left empty.
SaveJob snapshot_tab_for_save(const DocumentTab& tab);
// What an archive read gives back as a tab's records, every field as saved (a version's text is
// parsed here).
EngineResult<std::vector<SavedVersion>> saved_versions_from_archive(
    const std::vector<format::VersionEntry>& versions);
EngineResult<std::vector<BranchRecord>> branch_records_from_archive(
    const std::vector<format::BranchEntry>& branches);
// The native archive of the document with its thumbnail, versions and branches.
EngineResult<std::string> native_file_bytes(const model::Document& doc,
                                            const std::vector<format::VersionEntry>& versions,
                                            const std::vector<format::BranchEntry>& branches);
EngineResult<std::string> encode_save_job(const SaveJob& job);
SaveOutcome run_save_job(SaveJob job);
CommandResult apply_save_result(Session& s, SaveOutcome outcome);
EngineResult<bool> finish_autosave(const SaveJob& job, Session& s, std::string_view bytes);

// An automatic save of the tab back to its own file, its target checked now: none without a path or
// when the path may not be written.
std::optional<SaveJob> build_save_snapshot(const DocumentTab& tab);
// The worker's half of an automatic save: encodes the snapshot and writes it to a staging file beside
// its target, not yet renamed.
EngineResult<format::StagedFile> stage_autosave(const SaveJob& job);
// The session thread's half: when the tab still is the one the snapshot was taken of (same id, path and
// saved state), the staging file replaces the file and the tab counts as saved; else the staging file
// is removed and nothing changes (false).
EngineResult<bool> commit_autosave(const SaveJob& job, Session& s, format::StagedFile& staged);

// The file name without its last extension ("plan" of "/d/plan.pelto"; ".pelto" stays whole);
// "Untitled" without a file name or for one that is not UTF-8.
std::string file_stem_or_untitled(std::string_view path);
// The path goes to the head of the recent files (once), which keep at most 20 entries.
void remember_recent_file(Session& s, std::string_view path);

struct AutosaveOutcome {
    EngineResult<std::string> bytes;
    SaveJob job;
};

class SaveThread {
  public:
    // A held thread takes no job until release() (so that callers can queue several first).
    explicit SaveThread(bool start_held = false);
    void release();
    // Finishes the jobs handed in, then ends the thread.
    ~SaveThread();
    SaveThread(const SaveThread&) = delete;
    SaveThread& operator=(const SaveThread&) = delete;

    void submit(SaveJob job);
    // False, and nothing queued, while a save of the same tab waits or runs.
    bool submit_autosave(SaveJob job);
    bool saving(std::uint64_t tab_id) const;
    std::vector<SaveOutcome> take_outcomes();
    std::vector<AutosaveOutcome> take_autosaves();
    // Blocks until every job handed in so far has finished.
    void wait_idle();

  private:
    struct Task {
        SaveJob job;
        bool autosave = false;
    };
    void loop();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Task> queue_;
    std::map<std::uint64_t, int> saves_per_tab_;  // waiting or running
    bool running_task_ = false;
    bool stopping_ = false;
    bool held_ = false;
    std::vector<SaveOutcome> outcomes_;
    std::vector<AutosaveOutcome> autosaves_;
    std::thread thread_;
};

}  // namespace brendosta::engine
