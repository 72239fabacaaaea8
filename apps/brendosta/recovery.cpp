/*
 * Keeps unsaved work recoverable after a crash, with copies written into a locked folder that
 * belongs to one running editor. At start `open_recovery` reopens the copies of folders whose lock
 * it can take, then claims a folder for this process and stores the state in the cell. From then
 * on `recovery_tick` is called with the current time: it collects finished writes, retires
 * reopened copies that are no longer needed, starts due writes on threads and answers how long to
 * wait. A `CopyRecord` ties a tab to the revisions last written, so unchanged tabs are skipped.
 * `flush_recovery` and `finish_recovery` write on the calling thread instead, and the latter
 * leaves the folder for the next start or deletes it.
 */
#include "apps/brendosta/recovery.h"

#include <algorithm>
#include <charconv>
#include <random>
#include <set>

#include <fmt/format.h>

#include "engine/dispatcher.h"
#include "engine/history.h"
#include "engine/live/invite_links.h"
#include "engine/live/live.h"
#include "engine/save_jobs.h"
#include "format/native_archive.h"
#include "format/staging_write.h"
#include "platform/file_lock.h"
#include "platform/path_ops.h"
#include "platform/private_folders.h"
#include "platform/small_file.h"
#include "platform/threads.h"

namespace brendosta::app {

namespace {

// Lives in each session folder next to the copies. The emptiness check and the scan both pass over
// this name, so a folder holding nothing else counts as empty.
constexpr std::string_view kLockFile = "lock";
// A note is three short lines; anything longer is not one we wrote.
constexpr std::uint64_t kNoteLimit = 64 * 1024;

std::string join(const std::string& folder, std::string_view name) {
    return folder + "/" + std::string(name);
}

// The path with its extension ("pelto") replaced.
std::string with_extension(const std::string& path, std::string_view ext) {
    // A dot before the last slash belongs to a folder name. With ext "online", "/a.b/12.pelto"
    // gives "/a.b/12.online", and "/a.b/12" keeps its whole path as the stem and gives the same.
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    std::string stem = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                           ? path
                           : path.substr(0, dot);
    return stem + "." + std::string(ext);
}

// The files of one tab share its id as stem: tab 7 has 7.pelto, 7.online, 7.origin and the folder
// 7.images. The scan finds the companions of a copy by swapping the extension, so the stems must
// stay equal.
std::string tab_path(const std::string& folder, std::uint64_t id, std::string_view ext) {
    return join(folder, std::to_string(id) + "." + std::string(ext));
}

// A link to a folder answers false, so neither the scan nor the image lookup follows a link to
// somewhere else.
bool is_real_folder(const std::string& path) {
    auto info = platform::lstat_path(path);
    return info && info->is_folder && !info->is_link;
}

bool exists(const std::string& path) {
    return platform::lstat_path(path).has_value();
}

// A link to a folder is removed as a file, which leaves the contents of its target alone.
void remove_entry(const std::string& path) {
    auto info = platform::lstat_path(path);
    if (!info) return;
    if (info->is_folder && !info->is_link)
        (void)platform::remove_tree(path);
    else
        (void)platform::remove_file(path);
}

// Results are ignored because a tab often has just some of these: no `.online` without a shared
// file, no `.origin` for a document without a path.
void delete_tab_files(const std::string& folder, std::uint64_t id) {
    (void)platform::remove_file(tab_path(folder, id, "pelto"));
    (void)platform::remove_file(tab_path(folder, id, "online"));
    (void)platform::remove_file(tab_path(folder, id, "origin"));
    (void)platform::remove_tree(tab_path(folder, id, "images"));
}

// Closes the folder's lock, then removes `lock` and the folder if nothing else is left in it.
void release_folder(std::shared_ptr<FolderHold>& hold) {
    // Callers check that theirs is the last reference. With another one alive, the reset would not
    // close the lock, yet the lock file would be removed.
    if (!hold) return;
    // Copied out first: the reset below can free the `FolderHold` that owns this string.
    const std::string folder = hold->folder;
    hold.reset();
    (void)platform::remove_file(join(folder, kLockFile));
    (void)platform::remove_empty_folder(folder);
}

// The whole text must be one number that fits 64 bits. "7" and "+7" give 7; "", "+", "-7", "7a"
// and 18446744073709551616 give nothing.
std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<std::string> read_note_file(const std::string& path) {
    return platform::read_small_file(path, kNoteLimit);
}

// An unreadable note and a malformed one both give nothing, and the caller then opens the copy as
// a plain document.
std::optional<OnlineNote> read_note(const std::string& path) {
    auto text = read_note_file(path);
    if (!text) return std::nullopt;
    return parse_online_note(*text);
}

// Staging files that an ended editor left beside a file it was writing (an autosave cut short) go at the
// next start, not only at the next write into that folder.
void sweep_staging_beside(const std::string& file) {
    // "/a/b.pelto" gives "/a", "/b.pelto" gives "/", and a bare "b.pelto" gives the current
    // folder.
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    if (auto fd = platform::open_folder(folder)) (void)format::remove_staging_leftovers_at(fd->get());
}

}  // namespace

// Reads what `online_note_text` writes: server, file, then session, client and sequence number
// separated by single spaces. A third line of "7 3 12" gives session 7, client 3, seq 12. Lines
// after the third are ignored, and fewer than three give nothing.
std::optional<OnlineNote> parse_online_note(std::string_view text) {
    std::vector<std::string_view> lines;
    std::string_view rest(text);
    while (lines.size() < 3) {
        const std::size_t lf = rest.find('\n');
        // Without a further line feed `lf` is npos and substr takes all that is left, so the last
        // line needs no line feed of its own.
        std::string_view line = rest.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        rest.remove_prefix(lf + 1);
    }
    if (lines.size() < 3) return std::nullopt;
    std::vector<std::string_view> pieces;
    std::string_view numbers = lines[2];
    // Split at single spaces: two in a row produce an empty piece, which fails to parse as a
    // number. Anything after the third piece is ignored.
    while (pieces.size() < 3) {
        const std::size_t sp = numbers.find(' ');
        pieces.push_back(numbers.substr(0, sp));
        if (sp == std::string_view::npos) break;
        numbers.remove_prefix(sp + 1);
    }
    if (pieces.size() < 3) return std::nullopt;
    auto session = parse_unsigned(pieces[0]);
    auto client = parse_unsigned(pieces[1]);
    auto seq = parse_unsigned(pieces[2]);
    if (!session || !client || !seq) return std::nullopt;
    return OnlineNote{std::string(lines[0]), std::string(lines[1]), *session, *client, *seq};
}

namespace {

std::vector<std::uint64_t> tab_ids(const engine::Session& s) {
    std::vector<std::uint64_t> ids;
    for (const auto& t : s.tabs)
        ids.push_back(t.id);
    return ids;
}

// Reopens one copy: an online file with a readable note rejoins its file; anything else opens as a
// document with unsaved changes and counts.
void scan_recovery(std::size_t& count, std::vector<ReopenedCopy>& reopened, const std::string& path,
                   const std::shared_ptr<FolderHold>& hold, engine::Session& session) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    // Companion files and folders are passed over here; they are looked up from the `.pelto` they
    // belong to.
    if (name == ".." || file_extension(name) != "pelto") return;
    const std::string images = with_extension(path, "images");
    const bool has_images = is_real_folder(images);
    // A file lying loose in the recovery folder comes with a null hold and is not tried as an
    // online file.
    if (hold) {
        if (auto note = read_note(with_extension(path, "online"))) {
            json::Json params{{"path", path},
                              {"server", note->server},
                              {"file", note->file},
                              {"session", json::json_uint(note->session)},
                              {"client", json::json_uint(note->client)},
                              {"seq", json::json_uint(note->seq)}};
            if (has_images) params["images"] = images;
            auto r = engine::execute_command(session, "collab.recoverFile", params);
            if (r && r->is_object()) {
                // The returned number is matched later against `live.recovered` to tell when the
                // rejoin is over. If the command fails or gives no such number, control falls
                // through and the copy still opens as a document, so the work is not lost.
                auto it = r->find("session");
                if (it != r->end() && it->is_number_unsigned()) {
                    reopened.push_back(
                        ReopenedCopy{ReopenedKind::online, it->get<std::uint64_t>(), path, hold});
                    return;
                }
            }
        }
    }
    // The new tab is found by comparison, as the first one whose id was not there before
    // `file.recover` ran.
    const std::vector<std::uint64_t> before = tab_ids(session);
    json::Json params{{"path", path}};
    if (has_images) params["images"] = images;
    // The copy of a saved file comes back under that file's path.
    if (auto origin = read_note_file(with_extension(path, "origin")); origin && !origin->empty()) {
        sweep_staging_beside(*origin);
        params["origin"] = *origin;
    }
    // A copy that cannot be opened is neither counted nor recorded, so nothing retires it and its
    // files stay on disk for another start.
    if (!engine::execute_command(session, "file.recover", params)) return;
    ++count;
    for (const auto& t : session.tabs) {
        if (std::find(before.begin(), before.end(), t.id) == before.end()) {
            reopened.push_back(ReopenedCopy{ReopenedKind::file, t.id, path, hold});
            return;
        }
    }
}

std::string random_folder_suffix() {
    std::random_device device;
    // Two 32-bit draws fill 64 bits, printed as 16 hex digits with leading zeros.
    const std::uint64_t v = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    return fmt::format("{:016x}", v);
}

// Returns the folder with its lock held; the folder stays claimed as long as the returned handle
// is open. For pid 42 the names tried are "42", "42-1", "42-2" and so on, then "42-" with a random
// suffix.
std::optional<std::pair<std::string, platform::Fd>> own_session_folder(const std::string& recovery, int pid) {
    auto take = [&](const std::string& name) -> std::optional<std::pair<std::string, platform::Fd>> {
        const std::string folder = join(recovery, name);
        if (!platform::make_folders(folder)) return std::nullopt;
        // An ended session's folder that still holds copies (ones that could not be reopened) is never
        // taken over, nor touched: this session's clean exit would remove them with the folder.
        auto names = platform::list_folder_path(folder);
        if (!names) return std::nullopt;
        for (const std::string& name : *names)
            if (name != kLockFile) return std::nullopt;
        // A name whose lock cannot be taken is given up, and the loops below go on to the next
        // one.
        auto lock = platform::lock_file_exclusive(join(folder, kLockFile));
        if (!lock) return std::nullopt;
        return std::pair{folder, std::move(*lock)};
    };
    for (int suffix = 0; suffix <= kMaxSessionFolderSuffix; ++suffix) {
        std::string name = std::to_string(pid);
        if (suffix > 0) name += "-" + std::to_string(suffix);
        if (auto own = take(name)) return own;
    }
    // Reused process ids (containers) can leave all ten names held by folders that cannot be reopened;
    // without a folder the next crash would lose the unsaved work.
    for (int attempt = 0; attempt < kRandomFolderAttempts; ++attempt)
        if (auto own = take(fmt::format("{}-{}", pid, random_folder_suffix()))) return own;
    return std::nullopt;
}

// Waits for the thread if it still runs, so a caller that must not block asks `finished()` first.
// After a failed write `written` keeps its older value; the revisions then still differ and a
// later pass writes again.
void collect_copy_write(CopyRecord& record) {
    if (!record.pending) return;
    if (record.pending->thread.joinable()) record.pending->thread.join();
    if (record.pending->outcome->load() == 1) record.written = record.pending->revisions;
    record.pending.reset();
}

// The join comes before the deletion: a thread still running could otherwise put the files back
// after they were removed, and the next start would reopen a document nobody needs.
void drop_record(const std::string& folder, std::uint64_t id, CopyRecord& record) {
    if (record.pending && record.pending->thread.joinable()) record.pending->thread.join();
    record.pending.reset();
    delete_tab_files(folder, id);
}

// An online copy whose id is in this list is still waiting to rejoin, so its files must be kept.
std::vector<std::uint64_t> pending_online_recoveries(const engine::Session& s) {
    std::vector<std::uint64_t> ids;
    for (const auto& r : s.live.recovered)
        ids.push_back(r.entry);
    return ids;
}

void retire_reopened_copy(ReopenedCopy& copy) {
    (void)platform::remove_file(copy.path);
    (void)platform::remove_file(with_extension(copy.path, "online"));
    (void)platform::remove_file(with_extension(copy.path, "origin"));
    (void)platform::remove_tree(with_extension(copy.path, "images"));
    // Copies from one ended folder share its lock. With two of them, the first to retire drops its
    // reference and leaves the folder; the second finds a count of 1 and releases it. A copy that
    // lay loose has no lock and takes the other branch.
    if (copy.folder_lock && copy.folder_lock.use_count() == 1)
        release_folder(copy.folder_lock);
    else
        copy.folder_lock.reset();
}

// Image keys become file names: one that could leave the folder stays inside the archive instead.
bool safe_file_name(std::string_view name) {
    // The "tmp" extension is refused because the next start removes such names as staging
    // leftovers. "..", "a/b" and "x.tmp" are all rejected here.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos && file_extension(name) != "tmp";
}

}  // namespace

// Destroying a joinable std::thread ends the process, so erasing or clearing records waits here
// for their writes.
PendingWrite::~PendingWrite() {
    if (thread.joinable()) thread.join();
}

// "12.pelto" gives "pelto", while "lock" and "a." give an empty view. The result points into the
// caller's text and must not outlive it.
std::string_view file_extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool is_staging_leftover(std::string_view name) {
    return file_extension(name) == "tmp" || format::is_staging_name(name);
}

// The result counts the copies opened through `file.recover`; online files that rejoined are not
// in it. Without a recovery folder nothing is scanned and the cell stays empty.
std::size_t open_recovery(const std::optional<std::string>& recovery_folder, engine::Session& session,
                          RecoveryCell& cell, int pid) {
    if (!recovery_folder) return 0;
    const std::string& recovery = *recovery_folder;
    std::size_t count = 0;
    std::vector<ReopenedCopy> reopened;
    if (auto entries = platform::list_folder_path(recovery)) {
        std::vector<std::shared_ptr<FolderHold>> ended;
        for (const std::string& name : *entries) {
            const std::string path = join(recovery, name);
            if (is_real_folder(path)) {
                // Refused: a running editor owns it; any other failure also leaves it alone.
                if (auto lock = platform::lock_file_exclusive(join(path, kLockFile)))
                    ended.push_back(std::make_shared<FolderHold>(FolderHold{path, std::move(*lock)}));
            } else {
                scan_recovery(count, reopened, path, nullptr, session);
            }
        }
        // Each reopened copy takes a share of this hold, which keeps the ended folder locked while
        // its copies are still needed.
        for (auto& hold : ended) {
            auto names = platform::list_folder_path(hold->folder);
            if (!names) continue;
            for (const std::string& name : *names) {
                const std::string path = join(hold->folder, name);
                if (is_staging_leftover(name))
                    remove_entry(path);
                else if (name != kLockFile)
                    scan_recovery(count, reopened, path, hold, session);
            }
            // Runs after the scan, over the same listing: a companion without its `.pelto`, such
            // as 7.images with no 7.pelto, can restore nothing and is removed.
            for (const std::string& name : *names) {
                const std::string_view ext = file_extension(name);
                if (ext != "online" && ext != "images" && ext != "origin") continue;
                const std::string path = join(hold->folder, name);
                if (!exists(with_extension(path, "pelto"))) remove_entry(path);
            }
            // A count of 1 means no reopened copy took a share. Copies that failed to open still
            // keep the folder from being empty, so it stays with them.
            if (hold.use_count() == 1) release_folder(hold);
        }
    }
    for (const std::string& recent : session.recent_files)
        sweep_staging_beside(recent);
    // Claimed after the scan, so the scan does not come across it, and a name just released above
    // can be used again.
    auto own = own_session_folder(recovery, pid);
    // Without a folder of its own the session gets no recovery state. The reopened documents stay
    // open, the locks of the ended folders close, and their files remain for the next start.
    if (!own) return count;
    RecoveryState state;
    state.folder = std::move(own->first);
    state.lock_handle = std::move(own->second);
    state.reopened = std::move(reopened);
    std::lock_guard lock(cell.mutex);
    cell.state.emplace(std::move(state));
    return count;
}

// The tab's own revision comes first, then those of its branch tabs in tab order. A tab at 5 with
// a branch tab at 9 gives {5, 9}; a change in either, or a branch tab opened or closed, makes the
// list differ from the one last written.
RevisionList revision_list(const engine::Session& s, const engine::DocumentTab& tab) {
    RevisionList list{tab.revision};
    for (const auto& t : s.tabs)
        if (t.branch_of && t.branch_of->tab == tab.id) list.push_back(t.revision);
    return list;
}

// A branch tab gets no copy of its own, since its content is stored in its parent's copy. Unsaved
// changes in the branch therefore make the parent need one, even if the parent itself is saved.
bool needs_copy(const engine::Session& s, const engine::DocumentTab& tab) {
    if (tab.branch_of) return false;
    if (engine::has_unsaved_changes(tab)) return true;
    return std::any_of(s.tabs.begin(), s.tabs.end(), [&](const engine::DocumentTab& t) {
        return t.branch_of && t.branch_of->tab == tab.id && engine::has_unsaved_changes(t);
    });
}

std::optional<std::string> online_note_text(const engine::Session& s, const engine::DocumentTab& tab) {
    for (const auto& [id, e] : s.live.entries) {
        // The shared tab takes precedence; the owner's tab counts when there is no shared one.
        const std::optional<std::uint64_t> shown = e.shared_tab ? e.shared_tab : e.owner_tab;
        if (shown != tab.id || !e.guest || !e.identity) continue;
        auto where = engine::session_server_and_file(e);
        if (!where) continue;
        // The file must also be among the stored online files, and server and file are written as
        // stored there. Without a match there is no note, and the copy would reopen as a plain
        // document.
        for (const engine::OnlineFile& f : s.prefs.online_files) {
            if (!engine::same_online_file(f, where->first, where->second)) continue;
            return fmt::format("{}\n{}\n{} {} {}", f.server, f.file, e.identity->session, e.identity->client,
                               e.guest->collab.last_seq);
        }
    }
    return std::nullopt;
}

// Gathers on the calling thread all that the write needs. `run_copy_job` works from the job alone,
// so it can run on another thread without touching the session.
CopyJob build_copy_job(const engine::Session& s, const engine::DocumentTab& tab, const std::string& folder) {
    CopyJob job;
    job.copy_path = tab_path(folder, tab.id, "pelto");
    job.images_dir = tab_path(folder, tab.id, "images");
    job.note_path = tab_path(folder, tab.id, "online");
    job.origin_path = tab_path(folder, tab.id, "origin");
    job.origin = tab.path;
    engine::SaveJob taken = engine::snapshot_tab_for_save(tab);
    job.versions = std::move(taken.versions);
    job.branches = std::move(taken.branches);
    // A branch open in a tab of its own has its head there.
    for (auto& b : job.branches)
        for (const auto& t : s.tabs)
            if (t.branch_of && t.branch_of->tab == tab.id && t.branch_of->branch == b.id && t.document)
                b.head = t.document;
    // Taken together with the document, so that the sequence number belongs to the content being
    // written.
    job.note = online_note_text(s, tab);
    job.document = tab.document;
    job.page = tab.page;
    if (tab.document) {
        // Images left out here get no file in the images folder, so their keys are not among those
        // passed to the archive writer.
        for (const model::StoredImage& image : tab.document->images)
            if (safe_file_name(image.id) && image.bytes) job.images.emplace_back(image.id, image.bytes);
        std::sort(job.images.begin(), job.images.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    return job;
}

// The order keeps a usable copy on disk if the process dies midway: new images first, then the
// archive that relies on them, and last the removal of images the new archive no longer uses. A
// false return before the archive is replaced leaves the previous archive in place.
bool run_copy_job(const CopyJob& job) {
    if (!job.document) return false;
    std::set<std::string> keys;
    if (!job.images.empty()) {
        if (!platform::make_folders(job.images_dir)) return false;
        for (const auto& [key, data] : job.images) {
            const std::string path = join(job.images_dir, key);
            auto info = platform::lstat_path(path);
            // A file under the same key with the same size counts as written already, so repeated
            // copies of a document write just its new images.
            if (!(info && info->is_file && info->size == data.size())) {
                const auto bytes = data.shared();
                if (!bytes) return false;
                std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
                if (!format::staging_path_next_to(path, view)) return false;
            }
            keys.insert(key);
        }
    }
    model::Document copy = *job.document;
    // The page shown in the tab goes into the copy, so the document's own `current_page` is not
    // what gets stored.
    copy.current_page = job.page;
    auto archive = format::write_native_document(copy, std::nullopt, job.versions, job.branches, keys);
    if (!archive || !format::staging_path_next_to(job.copy_path, *archive)) return false;
    if (auto names = platform::list_folder_path(job.images_dir))
        for (const std::string& name : *names)
            if (!keys.contains(name)) remove_entry(join(job.images_dir, name));
    // A leftover note would make the next start try to rejoin a file this tab no longer belongs
    // to, so it is removed when there is none. Failing to write the note or the origin does not
    // fail the job, as the document itself is already stored.
    if (job.note)
        (void)format::staging_path_next_to(job.note_path, *job.note);
    else
        (void)platform::remove_file(job.note_path);
    if (job.origin)
        (void)format::staging_path_next_to(job.origin_path, *job.origin);
    else
        (void)platform::remove_file(job.origin_path);
    return true;
}

// With `final` set, writes in flight are awaited and new ones run on this thread, so nothing is
// pending on return. Otherwise each write gets a thread and a later pass collects the result.
void write_recovery_copies(RecoveryState& st, engine::Session& s, bool final) {
    for (const engine::DocumentTab& tab : s.tabs) {
        auto found = st.copies.find(tab.id);
        if (!needs_copy(s, tab)) {
            // The tab no longer has unsaved changes, so its copy is deleted; left behind, it would
            // reopen as unsaved work after a crash.
            if (found != st.copies.end()) {
                drop_record(st.folder, tab.id, found->second);
                st.copies.erase(found);
            }
            continue;
        }
        CopyRecord& record = st.copies[tab.id];
        if (record.pending && (final || record.pending->finished())) collect_copy_write(record);
        RevisionList revisions = revision_list(s, tab);
        // One write per tab at a time. If {5} is being written when the tab moves to {6}, this
        // pass leaves it; once {5} is collected it differs from {6} and a new write starts.
        if (record.written == revisions || record.pending) continue;
        CopyJob job = build_copy_job(s, tab, st.folder);
        if (final) {
            if (run_copy_job(job)) record.written = std::move(revisions);
            continue;
        }
        // -1 while the write runs, then 1 for success or 0 for failure. It is shared, so the
        // thread and the record both keep it alive.
        auto outcome = std::make_shared<std::atomic<int>>(-1);
        try {
            // Started before `pending` is set: if the thread cannot start, the record shows no
            // write in flight and is not blocked by one that never began.
            std::thread thread([job = std::move(job), outcome] {
                platform::set_current_thread_name("recovery");
                bool ok = false;
                // An exception leaving the thread function would end the whole process.
                try {
                    ok = run_copy_job(job);
                } catch (...) {
                    ok = false;  // counts as a failed write
                }
                outcome->store(ok ? 1 : 0);
            });
            record.pending.emplace();
            record.pending->revisions = std::move(revisions);
            record.pending->outcome = std::move(outcome);
            record.pending->thread = std::move(thread);
        } catch (const std::system_error&) {
            // No thread now: a later pass tries again.
        }
    }
    // Tabs closed since the last pass did not come up in the loop above, so their records and
    // files are dropped here.
    for (auto it = st.copies.begin(); it != st.copies.end();) {
        if (engine::tab_by_id(s, it->first) == nullptr) {
            drop_record(st.folder, it->first, it->second);
            it = st.copies.erase(it);
        } else {
            ++it;
        }
    }
}

bool needs_recovery_write(const RecoveryState& st, const engine::Session& s) {
    for (const auto& tab : s.tabs) {
        if (!needs_copy(s, tab)) continue;
        auto it = st.copies.find(tab.id);
        if (it == st.copies.end()) return true;
        const RevisionList revisions = revision_list(s, tab);
        // A write in flight for exactly these revisions counts as done. With {6} now, a pending
        // {5} does not.
        const bool written = it->second.written == revisions;
        const bool pending = it->second.pending && it->second.pending->revisions == revisions;
        if (!written && !pending) return true;
    }
    return false;
}

// Asks whether this session has finished a copy of the tab and has none in flight, without
// comparing revisions. Such a copy was made after the reopening, so it can stand in for the older
// file even if newer edits await the next pass. Tabs that need no copy count as current.
bool copy_is_current(const RecoveryState& st, const engine::Session& s, const engine::DocumentTab& tab) {
    if (tab.branch_of || !needs_copy(s, tab)) return true;
    auto it = st.copies.find(tab.id);
    return it != st.copies.end() && it->second.written && !it->second.pending;
}

void reconcile_reopened(RecoveryState& st, engine::Session& s) {
    const std::vector<std::uint64_t> pending = pending_online_recoveries(s);
    auto is_pending = [&](std::uint64_t id) {
        return std::find(pending.begin(), pending.end(), id) != pending.end();
    };
    const bool joined = std::any_of(st.reopened.begin(), st.reopened.end(), [&](const ReopenedCopy& c) {
        return c.kind == ReopenedKind::online && !is_pending(c.id);
    });
    // The rejoined work must be on disk again before its old files go, so the copies are written
    // here and now instead of waiting for the next pass.
    if (joined) write_recovery_copies(st, s, true);
    const bool all_current = std::all_of(s.tabs.begin(), s.tabs.end(), [&](const engine::DocumentTab& t) {
        return copy_is_current(st, s, t);
    });
    std::vector<ReopenedCopy> kept;
    std::vector<ReopenedCopy> retired;
    for (auto& copy : st.reopened) {
        bool retire = false;
        if (copy.kind == ReopenedKind::file) {
            const engine::DocumentTab* tab = engine::tab_by_id(s, copy.id);
            retire = tab == nullptr || copy_is_current(st, s, *tab);
        } else {
            // The id of an online copy names a recovery entry and not a tab, so there is no single
            // tab to check; every tab has to be covered before the old files may go.
            retire = !is_pending(copy.id) && all_current;
        }
        (retire ? retired : kept).push_back(std::move(copy));
    }
    // Copies are moved, not duplicated, between the lists, so the use counts that decide when a
    // folder is released stay exact.
    st.reopened = std::move(kept);
    for (auto& copy : retired)
        retire_reopened_copy(copy);
}

// Returns the time until the next call is wanted, or nothing when no write is due and no reopened
// copy is waiting.
std::optional<double> recovery_tick(RecoveryState& st, engine::Session& s, double now) {
    for (auto& [id, record] : st.copies)
        if (record.pending && record.pending->finished()) collect_copy_write(record);
    reconcile_reopened(st, s);
    const bool online_left = std::any_of(st.reopened.begin(), st.reopened.end(), [](const ReopenedCopy& c) {
        return c.kind == ReopenedKind::online;
    });
    const double hint = online_left ? kOnlineRecoveryHint : kRecoveryInterval;
    const bool has_reopened = !st.reopened.empty();
    // Between passes nothing is written. With `next_pass` at 100 and `now` at 70, a tab with
    // unwritten changes gives 30.
    if (now < st.next_pass) {
        if (needs_recovery_write(st, s)) return st.next_pass - now;
        if (has_reopened) return hint;
        return std::nullopt;
    }
    // A copy compresses the whole document on its thread: not while a drag draws its frames. The pass
    // is due, so it runs in the first frame after the gesture.
    if (engine::any_gesture_open(s)) return kRecoveryGestureRecheck;
    write_recovery_copies(st, s, false);
    st.next_pass = now + kRecoveryInterval;
    if (has_reopened) return hint;
    // Can still hold after a pass, for instance when a thread could not start or a tab changed
    // while its older write was in flight.
    if (needs_recovery_write(st, s)) return kRecoveryInterval;
    return std::nullopt;
}

// Blocks until the copies are written, since it passes `final`. The mutex is held throughout, and
// before `open_recovery` has filled the cell it does nothing.
void flush_recovery(RecoveryCell& cell, engine::Session& s) {
    std::lock_guard lock(cell.mutex);
    if (!cell.state) return;
    write_recovery_copies(*cell.state, s, true);
    reconcile_reopened(*cell.state, s);
}

// Takes the state by value, so the locks it still holds close on return. Unsaved work that the
// user has not agreed to drop is written once more and kept; otherwise the session's folder is
// deleted.
void finish_recovery(RecoveryState st, engine::Session& s, bool close_confirmed) {
    const bool unsaved = std::any_of(s.tabs.begin(), s.tabs.end(),
                                     [&](const engine::DocumentTab& t) { return needs_copy(s, t); });
    if (!close_confirmed && unsaved) {
        write_recovery_copies(st, s, true);
        reconcile_reopened(st, s);
        return;  // the own lock closes with the state; the folder is offered again at the next start
    }
    for (auto& copy : st.reopened) {
        if (copy.kind == ReopenedKind::file)
            retire_reopened_copy(copy);
        else
            copy.folder_lock.reset();  // its files are offered again at the next start
    }
    st.reopened.clear();
    st.copies.clear();  // joins the writes in flight
    // Closed before the tree is removed, because the lock file lies inside that folder. The writes
    // were joined just above, so none can recreate files in it.
    st.lock_handle = platform::Fd();
    (void)platform::remove_tree(st.folder);
}

}  // namespace brendosta::app
