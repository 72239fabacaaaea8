#pragma once
// Recovery copies of unsaved documents. Each running editor keeps a session folder of its own in the
// recovery folder (named by its process id, or the id, "-" and 1..9, then the id, "-" and 16 random hex
// digits) and holds an exclusive lock on the folder's `lock` file while it runs. Every open document with
// unsaved changes has a copy there, "{tab id}.pelto" with its images in "{tab id}.images" and the path of
// its file in "{tab id}.origin", rewritten at most every 2 s on a thread of its own while it keeps
// changing, and at once before a save of it begins. At start-up the folders whose lock is free (their
// editor ended without cleaning up) are scanned and their copies reopened through the engine
// (`file.recover`, under their file's path, or `collab.recoverFile` for an online file with its note); a
// reopened copy is deleted once its document is safe again, and an old folder goes with its last copy.
// Staging files an ended editor left beside its files are removed then too. A clean exit deletes the own
// folder. File operations here never report: a failed write is tried again by a later pass.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/session.h"
#include "format/branches.h"
#include "format/version_history.h"
#include "model/image_data.h"
#include "platform/files.h"

namespace brendosta::app {

// A change is in a copy within this many seconds (and before any save of its tab begins).
inline constexpr double kRecoveryInterval = 2.0;
inline constexpr double kOnlineRecoveryHint = 0.5;
// While a gesture is open a due pass waits; the tick looks again after this many seconds.
inline constexpr double kRecoveryGestureRecheck = 0.25;
inline constexpr int kMaxSessionFolderSuffix = 9;
inline constexpr int kRandomFolderAttempts = 8;

// A lock kept on an ended session folder while copies reopened from it are not safe yet.
struct FolderHold {
    std::string folder;
    platform::Fd lock;
};

enum class ReopenedKind : std::uint8_t { online, file };

struct ReopenedCopy {
    ReopenedKind kind = ReopenedKind::file;
    std::uint64_t id = 0;  // the live-session id (online) or the tab id (file)
    std::string path;
    std::shared_ptr<FolderHold> folder_lock;  // none for a copy lying directly in the recovery folder
};

using RevisionList = std::vector<std::uint64_t>;

// A copy being written on its thread; the outcome is -1 while it runs, then 1 (written) or 0.
struct PendingWrite {
    RevisionList revisions;
    std::shared_ptr<std::atomic<int>> outcome;
    std::thread thread;

    PendingWrite() = default;
    PendingWrite(PendingWrite&&) = default;
    PendingWrite& operator=(PendingWrite&&) = delete;
    ~PendingWrite();
    bool finished() const { return outcome->load() >= 0; }
};

struct CopyRecord {
    std::optional<RevisionList> written;
    std::optional<PendingWrite> pending;
};

struct RecoveryState {
    std::string folder;
    std::vector<ReopenedCopy> reopened;
    std::unordered_map<std::uint64_t, CopyRecord> copies;
    platform::Fd lock_handle;
    double next_pass = 0;  // the interface clock, seconds: the first frame runs a pass
};

struct RecoveryCell {
    std::mutex mutex;
    std::optional<RecoveryState> state;
};

// All one write needs, so that its thread shares nothing but the immutable snapshots.
struct CopyJob {
    std::string images_dir;
    std::vector<std::pair<std::string, model::ImageData>> images;  // in key order
    std::string copy_path;
    std::vector<format::VersionEntry> versions;
    std::vector<format::BranchEntry> branches;
    std::string note_path;
    std::optional<std::string> note;
    // The path of the file the tab shows, kept beside the copy so that it comes back under it.
    std::string origin_path;
    std::optional<std::string> origin;
    engine::Snapshot document;
    model::NodeId page = 0;
};

// The file name's extension, after its last dot ("" without one).
std::string_view file_extension(std::string_view name);
// A session folder's staging leftovers: "tmp" files and the staging write's own names.
bool is_staging_leftover(std::string_view name);

// The scan of `recovery_folder` (none: nothing scanned, no state) and the own session folder, named
// after `pid`; the state, when one could be set up, goes into `cell`. Answers how many copies were
// reopened with file.recover.
std::size_t open_recovery(const std::optional<std::string>& recovery_folder, engine::Session& session,
                          RecoveryCell& cell, int pid);

// What a copy's note says of its online file: its server and id, the live-session id, the client id and
// the server's last change the copy holds.
struct OnlineNote {
    std::string server;
    std::string file;
    std::uint64_t session = 0;
    std::uint64_t client = 0;
    std::uint64_t seq = 0;
};
// The note's text (the form `online_note_text` writes; a CR before a line feed allowed); none when it
// does not read.
std::optional<OnlineNote> parse_online_note(std::string_view text);

// The tab's revision counter followed by those of its open branch tabs, in tab order.
RevisionList revision_list(const engine::Session& session, const engine::DocumentTab& tab);
// Not a branch tab, and it or one of its open branch tabs has unsaved changes.
bool needs_copy(const engine::Session& session, const engine::DocumentTab& tab);
// The note of a tab that is one of the user's online files, joined as a guest: the file's server and id,
// then the live-session id, this editor's client id and the server's last change it holds.
std::optional<std::string> online_note_text(const engine::Session& session, const engine::DocumentTab& tab);
CopyJob build_copy_job(const engine::Session& session, const engine::DocumentTab& tab,
                       const std::string& folder);
// Images, then the archive (both through the staging write), then stale images pruned and the note
// written or removed. True when the images and the archive were written.
bool run_copy_job(const CopyJob& job);

// One pass over the tabs; with `final` the writes in flight are awaited and the copies written here.
// Afterwards copies exist exactly for the open documents that need one.
void write_recovery_copies(RecoveryState& state, engine::Session& session, bool final);
bool needs_recovery_write(const RecoveryState& state, const engine::Session& session);
bool copy_is_current(const RecoveryState& state, const engine::Session& session,
                     const engine::DocumentTab& tab);
void reconcile_reopened(RecoveryState& state, engine::Session& session);
// The frame's step at `now` (seconds): the repaint it wants, after that many seconds, or none.
std::optional<double> recovery_tick(RecoveryState& state, engine::Session& session, double now);
// Final copies at once, under the cell's lock (after a caught failure of the interface).
void flush_recovery(RecoveryCell& cell, engine::Session& session);
// The exit step: without a confirmed close, unsaved documents keep final copies and the folder stays
// (its lock released); otherwise the reopened copies are retired and the own folder deleted.
void finish_recovery(RecoveryState state, engine::Session& session, bool close_confirmed);

}  // namespace brendosta::app
