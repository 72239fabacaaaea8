/*
 * Carries a tab to disk: a job snapshots the tab, is encoded and written without the session, and
 * its outcome is then applied back to the tab. Jobs share const document pointers with the tab, so
 * comparing pointers shows whether the tab has moved on. Saves run through prepare_save_job,
 * run_save_job and apply_save_result. Autosaves start from a snapshot and end either in
 * finish_autosave, with encoded bytes, or in stage_autosave followed by commit_autosave.
 * SaveThread does the work between on one thread, one task at a time, and keeps the outcomes until
 * the take calls collect them.
 */
#include "engine/save_jobs.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/file_access.h"
#include "format/native_archive.h"
#include "platform/threads.h"
#include "render/thumbnail.h"

namespace brendosta::engine {

// Takes the last path component without its last extension: dir/a.b.json becomes a.b, while
// .hidden keeps its leading dot. An empty name, a dot name or bytes that are not UTF-8 give
// Untitled, since the result is used as a document name.
std::string file_stem_or_untitled(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return "Untitled";
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    if (!base::is_valid_utf8(name)) return "Untitled";
    return std::string(name);
}

void remember_recent_file(Session& s, std::string_view path) {
    // Erasing first keeps a path from being listed twice: saving an old entry again moves it to
    // the front. Past 20 entries, the one at the end drops out.
    std::erase(s.recent_files, std::string(path));
    s.recent_files.insert(s.recent_files.begin(), std::string(path));
    if (s.recent_files.size() > 20) s.recent_files.resize(20);
}

namespace {

// The two enums are converted into each other by static_cast, so their numbers have to agree;
// changing one alone stops the build here.
static_assert(static_cast<int>(format::BranchState::active) == static_cast<int>(BranchState::active) &&
              static_cast<int>(format::BranchState::merged) == static_cast<int>(BranchState::merged) &&
              static_cast<int>(format::BranchState::archived) == static_cast<int>(BranchState::archived));

// The tab's versions and branches as the archive holds them, every field carried.
std::vector<format::VersionEntry> versions_of(const std::vector<SavedVersion>& versions) {
    std::vector<format::VersionEntry> out;
    out.reserve(versions.size());
    for (const SavedVersion& v : versions) {
        format::VersionEntry e;
        e.id = v.id;
        e.name = v.name;
        // The archive entry holds a plain string, so an absent description is written as empty;
        // saved_versions_from_archive turns empty back into absent.
        e.description = v.description.value_or("");
        e.time = v.time;
        e.is_auto = v.is_auto;
        e.source = std::shared_ptr<const model::Document>(v.document);
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<format::BranchEntry> branches_of(const DocumentTab& tab) {
    std::vector<format::BranchEntry> out;
    out.reserve(tab.branches.size());
    for (const BranchRecord& b : tab.branches) {
        format::BranchEntry e;
        e.id = b.id;
        e.name = b.name;
        e.time = b.time;
        e.client = b.client;
        e.state = static_cast<format::BranchState>(b.state);
        // A record made before its base was known compares with its head, as before.
        e.base = b.base ? b.base : b.document;
        e.head = b.document;
        e.versions = versions_of(b.versions);
        out.push_back(std::move(e));
    }
    return out;
}

void mark_branch_tabs_saved(Session& s, std::uint64_t main_tab) {
    for (DocumentTab& t : s.tabs) {
        if (t.branch_of && t.branch_of->tab == main_tab) {
            t.saved = t.document;
            t.extra_dirty = false;
        }
    }
}

// The tab still holds the versions and branches the job wrote: its marks of unsaved versions go.
bool wrote_tab_extras(const DocumentTab& tab, const SaveJob& job) {
    // The revision stands for the tab's own version list, while branches are compared one by one
    // and their documents by pointer. A difference means the tab changed after the snapshot, so
    // its unsaved mark has to stay.
    if (tab.versions.revision() != job.versions_revision || tab.branches.size() != job.branches.size())
        return false;
    for (std::size_t i = 0; i < tab.branches.size(); ++i) {
        const BranchRecord& b = tab.branches[i];
        const format::BranchEntry& e = job.branches[i];
        if (b.id != e.id || b.name != e.name || b.document != e.head ||
            static_cast<format::BranchState>(b.state) != e.state || b.versions.size() != e.versions.size())
            return false;
    }
    return true;
}

}  // namespace

EngineResult<std::vector<SavedVersion>> saved_versions_from_archive(
    const std::vector<format::VersionEntry>& versions) {
    std::vector<SavedVersion> out;
    out.reserve(versions.size());
    for (const format::VersionEntry& e : versions) {
        auto doc = format::open_version_document(e);
        // All or nothing: the first version that cannot be opened fails the whole list, and
        // through branch_records_from_archive the whole list of branches.
        if (!doc) return fail(Message{format::load_error_text(doc.error())});
        SavedVersion v;
        v.id = e.id;
        v.name = e.name;
        if (!e.description.empty()) v.description = e.description;
        v.document = std::move(*doc);
        v.time = e.time;
        v.is_auto = e.is_auto;
        out.push_back(std::move(v));
    }
    return out;
}

EngineResult<std::vector<BranchRecord>> branch_records_from_archive(
    const std::vector<format::BranchEntry>& branches) {
    std::vector<BranchRecord> out;
    out.reserve(branches.size());
    for (const format::BranchEntry& e : branches) {
        auto versions = saved_versions_from_archive(e.versions);
        if (!versions) return tl::unexpected(versions.error());
        BranchRecord b;
        b.id = e.id;
        b.name = e.name;
        b.document = e.head;
        b.versions = std::move(*versions);
        b.base = e.base;
        b.time = e.time;
        b.client = e.client;
        b.state = static_cast<BranchState>(e.state);
        out.push_back(std::move(b));
    }
    return out;
}

// Fills in what comes from the tab itself. prepare_save_job and build_save_snapshot add the path,
// the checked target with its root, and the disk stamp.
SaveJob snapshot_tab_for_save(const DocumentTab& tab) {
    SaveJob job;
    job.versions = versions_of(tab.versions);
    job.branches = branches_of(tab);
    job.old_path = tab.path;
    job.document = tab.document;
    job.saved = tab.saved;
    job.tab_id = tab.id;
    job.revision = tab.revision;
    job.versions_revision = tab.versions.revision();
    job.page = tab.page;
    return job;
}

std::optional<DiskState> disk_state(const std::string& path) {
    auto facts = platform::file_facts_of(path);
    // A missing file, or a path that is not a file, gives no stamp, and check_unchanged_on_disk
    // then finds nothing to compare.
    if (!facts || !facts->is_file) return std::nullopt;
    return facts->identity;
}

EngineResult<void> check_unchanged_on_disk(const DocumentTab& tab, std::string_view path,
                                           const std::string& target) {
    // Only a save back over the tab's own path is compared, and only when the tab has a stamp for
    // it. Saving under another name passes, and so does a file that has since disappeared, as
    // there is nothing left to overwrite.
    if (!tab.path || *tab.path != path || !tab.on_disk) return {};
    const auto now = disk_state(target);
    if (!now || *now == *tab.on_disk) return {};
    return fail(Message{fmt::format("{} changed on disk since it was opened", path)});
}

EngineResult<SaveJob> prepare_save_job(Session& s, std::string_view path, bool overwrite) {
    auto current = current_tab(s);
    if (!current) return tl::unexpected(current.error());
    DocumentTab* tab = *current;
    // A branch tab is saved through its main tab, whose job carries the branches. If the main tab
    // is no longer open, the branch tab is saved as a document of its own.
    if (tab->branch_of) {
        if (DocumentTab* main = tab_by_id(s, tab->branch_of->tab)) tab = main;
    }
    auto checked = check_path_with_root(path, AccessMode::write);
    if (!checked) return tl::unexpected(checked.error());
    // This check answers early, before anything is encoded. The stamp put into the job below lets
    // the write check again at the end.
    if (!overwrite)
        if (auto same = check_unchanged_on_disk(*tab, path, checked->resolved); !same)
            return tl::unexpected(same.error());

    SaveJob job = snapshot_tab_for_save(*tab);
    job.path = std::string(path);
    job.target = std::move(checked->resolved);
    job.target_root = std::move(checked->root);
    // The tab's own pointer is kept apart because `document` may become a renamed copy below, and
    // apply_save_result needs the original to see whether the tab was edited meanwhile.
    job.prepared_document = tab->document;
    if (!overwrite && tab->path && *tab->path == path) job.unchanged_since = tab->on_disk;

    // A name that still follows the file name moves with it to the new file.
    const std::string expected = job.old_path ? file_stem_or_untitled(*job.old_path) : "Untitled";
    const bool new_path = !job.old_path || *job.old_path != job.path;
    // For example, a document named plan at plan.x that is saved to final.x becomes final, while
    // one named Budget keeps its name. The rename is made on a copy, so the tab shows it only once
    // the save has succeeded.
    if (job.document && job.document->name == expected && new_path) {
        model::Document renamed = *job.document;
        renamed.name = file_stem_or_untitled(job.path);
        job.document = make_snapshot(std::move(renamed));
    }
    return job;
}

EngineResult<std::string> native_file_bytes(const model::Document& doc,
                                            const std::vector<format::VersionEntry>& versions,
                                            const std::vector<format::BranchEntry>& branches) {
    std::optional<std::string> thumbnail;
    // The thumbnail is optional: when none can be rendered, the document is still written.
    if (auto png = render::render_thumbnail(doc)) thumbnail.emplace(png->begin(), png->end());
    auto bytes = format::write_native_document(doc, thumbnail, versions, branches);
    if (!bytes) return fail(Message{format::load_error_text(bytes.error())});
    return std::move(*bytes);
}

EngineResult<std::string> encode_save_job(const SaveJob& job) {
    if (!job.document) return fail(NoOpenDocument{});
    model::Document copy = *job.document;
    // The page is set on a copy, because the job's document is const and may be the very one the
    // tab holds.
    copy.current_page = job.page;
    return native_file_bytes(copy, job.versions, job.branches);
}

SaveOutcome run_save_job(SaveJob job) {
    auto bytes = encode_save_job(job);
    if (!bytes) return SaveOutcome{tl::unexpected(bytes.error()), std::move(job)};
    auto w = write_below_root(job.target_root, job.target, *bytes,
                              format::ReplaceChecks{.unchanged_since = job.unchanged_since});
    // Braced initialisers are evaluated from left to right, so the message reads job.path before
    // the job is moved away.
    if (!w)
        return SaveOutcome{fail(Message{format::write_failure_text(job.path, w.error())}), std::move(job)};
    job.written = *w;
    return SaveOutcome{static_cast<std::uint64_t>(bytes->size()), std::move(job)};
}

CommandResult apply_save_result(Session& s, SaveOutcome outcome) {
    // A failed save changes nothing in the session: the tab keeps its path, stamp and unsaved
    // marks.
    if (!outcome.result) return tl::unexpected(outcome.result.error());
    SaveJob& job = outcome.job;
    if (DocumentTab* tab = tab_by_id(s, job.tab_id)) {
        // The same pointer means no edits since the job was prepared, so the tab can take the
        // job's document whole, with any new name.
        if (tab->document == job.prepared_document) {
            tab->document = job.document;
        } else if (!tab->preview && !tab->text_preview && tab->document && job.prepared_document &&
                   job.document && tab->document->name == job.prepared_document->name &&
                   job.document->name != job.prepared_document->name) {
            // Edits made during the save stay; only the new name is taken over.
            document_make_mut(tab->document).name = job.document->name;
        }
        if (wrote_tab_extras(*tab, job)) tab->extra_dirty = false;
        // `saved` is what went to disk, not what the tab shows now; after edits during the save
        // the two pointers differ.
        tab->saved = job.document;
        tab->path = job.path;
        // The stamp returned by the write names the job's own bytes. Looking at the target again
        // is the fallback, since another program may have replaced the file by then.
        tab->on_disk = job.written ? job.written : disk_state(job.target);
        tab->revision += 1;
        mark_branch_tabs_saved(s, job.tab_id);
    }
    // This also runs when the tab was closed during the save, because the file was written all the
    // same.
    remember_recent_file(s, job.path);
    json::Json result = json::Json::object();
    result["path"] = job.path;
    result["bytes"] = *outcome.result;
    return result;
}

namespace {

// Id, path and saved document must all match the snapshot. Closing the tab, or saving it elsewhere
// in the meantime, gives nullptr, and the autosave is dropped as stale.
DocumentTab* autosave_tab(const SaveJob& job, Session& s) {
    for (DocumentTab& t : s.tabs)
        if (t.id == job.tab_id && t.path == job.old_path && t.saved == job.saved) return &t;
    return nullptr;
}

void mark_autosaved(const SaveJob& job, Session& s, DocumentTab& tab, std::optional<DiskState> written) {
    tab.on_disk = written ? written : disk_state(job.target.empty() ? *job.old_path : job.target);
    if (wrote_tab_extras(tab, job)) tab.extra_dirty = false;
    tab.saved = job.document;
    tab.revision += 1;
    mark_branch_tabs_saved(s, job.tab_id);
}

}  // namespace

// False means the autosave was stale and nothing was written; an error means the tab still wanted
// it but the write was refused or failed.
EngineResult<bool> finish_autosave(const SaveJob& job, Session& s, std::string_view bytes) {
    DocumentTab* tab = autosave_tab(job, s);
    if (tab == nullptr) return false;
    if (!job.old_path) return fail(NoOpenDocument{});
    // An autosave never writes over a file another program changed: the tab's owner is told instead.
    if (auto same =
            check_unchanged_on_disk(*tab, *job.old_path, job.target.empty() ? *job.old_path : job.target);
        !same)
        return tl::unexpected(same.error());
    auto w = replace_file_checked(*job.old_path, bytes, tab->on_disk);
    if (!w) return tl::unexpected(w.error());
    mark_autosaved(job, s, *tab, *w);
    return true;
}

// A tab without a path or document, or one whose path fails the access check, gives no job and no
// error.
std::optional<SaveJob> build_save_snapshot(const DocumentTab& tab) {
    if (!tab.path || !tab.document) return std::nullopt;
    auto checked = check_path_with_root(*tab.path, AccessMode::write);
    if (!checked) return std::nullopt;
    SaveJob job = snapshot_tab_for_save(tab);
    job.path = *tab.path;
    job.target = std::move(checked->resolved);
    job.target_root = std::move(checked->root);
    job.prepared_document = tab.document;
    job.unchanged_since = tab.on_disk;
    return job;
}

// The first of two steps: encoding and staging need only the job, so no session is touched.
// commit_autosave later decides, against the session, whether the staged file replaces the target.
EngineResult<format::StagedFile> stage_autosave(const SaveJob& job) {
    auto bytes = encode_save_job(job);
    if (!bytes) return tl::unexpected(bytes.error());
    auto staged = stage_below_root(job.target_root, job.target, *bytes,
                                   format::ReplaceChecks{.unchanged_since = job.unchanged_since});
    if (!staged) return fail(Message{format::write_failure_text(job.path, staged.error())});
    return std::move(*staged);
}

EngineResult<bool> commit_autosave(const SaveJob& job, Session& s, format::StagedFile& staged) {
    DocumentTab* tab = autosave_tab(job, s);
    if (tab == nullptr) {
        // A stale autosave gives up its staged file before returning, as does a target that
        // changed on disk.
        staged.discard();
        return false;
    }
    if (auto same = check_unchanged_on_disk(*tab, job.path, job.target); !same) {
        staged.discard();
        return tl::unexpected(same.error());
    }
    if (auto r = staged.commit(); !r) return fail(Message{format::write_failure_text(job.path, r.error())});
    mark_autosaved(job, s, *tab, staged.written());
    return true;
}

// ---- The save thread

SaveThread::SaveThread(bool start_held) : held_(start_held), thread_([this] { loop(); }) {}

// A thread started held accepts jobs but runs none of them until this call.
void SaveThread::release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    wake_.notify_all();
}

SaveThread::~SaveThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Clearing the hold as well lets the loop drain the queue, so join returns only after the
        // submitted jobs have run, even if release was never called.
        held_ = false;
    }
    wake_.notify_all();
    thread_.join();
}

void SaveThread::submit(SaveJob job) {
    {
        std::lock_guard lock(mutex_);
        // Counted under the same lock as the push, so saving() holds from here until the loop has
        // stored the outcome.
        ++saves_per_tab_[job.tab_id];
        queue_.push_back(Task{std::move(job), false});
    }
    wake_.notify_all();
}

bool SaveThread::submit_autosave(SaveJob job) {
    {
        std::lock_guard lock(mutex_);
        // An autosave is refused while an explicit save of the same tab is queued or running.
        // Autosaves are not counted themselves, so they neither block one another nor make
        // saving() true.
        if (auto it = saves_per_tab_.find(job.tab_id); it != saves_per_tab_.end() && it->second > 0)
            return false;
        queue_.push_back(Task{std::move(job), true});
    }
    wake_.notify_all();
    return true;
}

bool SaveThread::saving(std::uint64_t tab_id) const {
    std::lock_guard lock(mutex_);
    auto it = saves_per_tab_.find(tab_id);
    return it != saves_per_tab_.end() && it->second > 0;
}

std::vector<SaveOutcome> SaveThread::take_outcomes() {
    std::lock_guard lock(mutex_);
    // The list is swapped for an empty one under the lock, so each outcome is handed out once.
    return std::exchange(outcomes_, {});
}

std::vector<AutosaveOutcome> SaveThread::take_autosaves() {
    std::lock_guard lock(mutex_);
    return std::exchange(autosaves_, {});
}

void SaveThread::wait_idle() {
    std::unique_lock lock(mutex_);
    // A held thread counts as idle even with jobs queued, since waiting for those would not end
    // before release().
    idle_.wait(lock, [&] { return (queue_.empty() || held_) && !running_task_; });
}

void SaveThread::loop() {
    platform::set_current_thread_name("brendosta-save");
    // Per tab, the stamp its queued saves were prepared with and the file the last of them wrote: a later
    // save prepared from the same stamp writes over that file, which is this thread's own.
    std::map<std::uint64_t, std::pair<DiskState, DiskState>> wrote;
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stopping_ || (!held_ && !queue_.empty()); });
        if (queue_.empty()) break;  // stopping, and every job handed in is done
        Task task = std::move(queue_.front());
        queue_.pop_front();
        // Set before the lock is let go; otherwise wait_idle could see an empty queue and return
        // while the task still runs.
        running_task_ = true;
        lock.unlock();
        const std::uint64_t tab = task.job.tab_id;
        if (task.autosave) {
            // An autosave is only encoded here: its bytes travel back in the outcome and no file
            // is touched.
            auto bytes = encode_save_job(task.job);
            lock.lock();
            autosaves_.push_back(AutosaveOutcome{std::move(bytes), std::move(task.job)});
        } else {
            const std::optional<DiskState> prepared = task.job.unchanged_since;
            // Say two saves are queued with stamp A. The first writes the file, which then has
            // stamp B; the second still expects A and would be refused, so it is given B.
            if (auto it = wrote.find(tab); prepared && it != wrote.end() && it->second.first == *prepared)
                task.job.unchanged_since = it->second.second;
            SaveOutcome outcome = run_save_job(std::move(task.job));
            // Filed under the stamp the save was prepared with, not the one it was given, so a
            // third save prepared from A finds the newest file as well.
            if (prepared && outcome.result && outcome.job.written)
                wrote[tab] = {*prepared, *outcome.job.written};
            lock.lock();
            outcomes_.push_back(std::move(outcome));
            // The outcome and the lower count appear under one lock, so when saving() turns false
            // the outcome is already there to take.
            if (auto it = saves_per_tab_.find(tab); it != saves_per_tab_.end() && --it->second <= 0)
                saves_per_tab_.erase(it);
        }
        running_task_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    idle_.notify_all();
}

}  // namespace brendosta::engine
