#pragma once
// The recent files of the home screen: their dates read off the interface thread by one reader thread
// ("brendosta-recents") that answers requests in order (or in place when the thread can't be started),
// and the date texts of a recent file's card.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "engine/file_access.h"
#include "format/file_preview.h"

namespace brendosta::ui {

inline constexpr std::string_view kRecentsLogTarget = "brendosta::ui::recents";

// Whole seconds since 1970; a time before 1970 is none.
struct RecentTimes {
    std::string path;
    bool exists = false;  // a readable file, not a folder or a link
    std::optional<std::int64_t> modified;
    std::optional<std::int64_t> created;
    bool operator==(const RecentTimes&) const = default;
};

RecentTimes recents_read_times(const std::string& path);

// A card's preview picture, read at 720 at most; the modification time is the requester's, echoed.
inline constexpr std::uint32_t kRecentPreviewSide = 720;
struct RecentPreviewRequest {
    std::string path;
    std::optional<std::int64_t> modified;
};
struct RecentPreview {
    std::string path;
    std::optional<std::int64_t> modified;
    tl::expected<format::FilePreview, std::string> preview;  // "{path}: {os error}" for a missing file
};
RecentPreview recents_read_preview(const RecentPreviewRequest& request);

inline constexpr std::size_t kMaxRecentsQueue = 4096;

enum class RecentsReaderState : std::uint8_t { not_started, running, failed };

class RecentsReader {
  public:
    // `repaint` is called on the reader thread after each answer.
    using Repaint = std::function<void()>;
    // A starter that fails stands for a system without threads to spare (tests).
    using Starter = std::function<std::thread(std::function<void()>)>;

    RecentsReader() = default;
    RecentsReader(const RecentsReader&) = delete;
    RecentsReader& operator=(const RecentsReader&) = delete;
    ~RecentsReader();

    // Once: a failure is logged and every later request is answered in place.
    void start(Repaint repaint, const Starter& starter = {});
    // False when the reader already holds kMaxRecentsQueue requests: the request was dropped.
    bool send(std::string path);
    bool send_preview(RecentPreviewRequest request);
    // The answers not taken yet, in the order the requests were sent.
    std::vector<RecentTimes> take();
    std::vector<RecentPreview> take_previews();
    RecentsReaderState state() const { return state_; }

  private:
    void loop();

    RecentsReaderState state_ = RecentsReaderState::not_started;
    Repaint repaint_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::variant<std::string, RecentPreviewRequest>> requests_;
    std::vector<RecentTimes> results_;
    std::vector<RecentPreview> previews_;
    bool closing_ = false;
    std::thread thread_;
};

// "just now", "{n} minutes ago", "{n} hours ago", "yesterday", "{n} days ago", else "{Mon} {day}, {year}"
// of the time's date in UTC; a time after `now` counts as now.
std::string recent_age_text(std::int64_t now, std::int64_t time);
// "Edited {when}".
std::string recent_edited_text(std::int64_t now, std::int64_t time);

// The home screen's sort of the recent files: key 0 name, 1 created, 2 modified.
struct RecentsSort {
    std::string sort = "modified";
    std::string order = "desc";
    bool operator==(const RecentsSort&) const = default;
};

// The recent files' view in the preferences' `home_views`: "list" is the list, anything else (or no
// entry) the grid.
using HomeViews = std::map<std::string, std::string, std::less<>>;
bool recents_view_is_list(const HomeViews& views);
void set_recents_view(HomeViews& views, bool list);
// "grid" false, "list" true, exactly; anything else none (the setting stays).
std::optional<bool> parse_recents_view(std::string_view text);

// The path accepted by the calling thread's automation guard (canonical), or its refusal; without a
// guard the path unchanged.
tl::expected<std::string, std::string> automation_path_check(std::string_view path, engine::AccessMode mode);
// The recent files a session confined to automation roots may show.
std::vector<std::string> readable_recent_files(std::span<const std::string> paths);

enum class RecentDateLine : std::uint8_t { modified, created };

}  // namespace brendosta::ui
