#pragma once
// The recent files of the home screen: their dates read off the interface thread by one reader thread
// ("brendosta-recents") that answers requests in order (or in place when the thread can't be started),
// and the date texts of a recent file's card.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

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
    void send(std::string path);
    // The answers not taken yet, in the order the requests were sent.
    std::vector<RecentTimes> take();
    RecentsReaderState state() const { return state_; }

  private:
    void loop();

    RecentsReaderState state_ = RecentsReaderState::not_started;
    Repaint repaint_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> requests_;
    std::vector<RecentTimes> results_;
    bool closing_ = false;
    std::thread thread_;
};

// "just now", "{n} minutes ago", "{n} hours ago", "yesterday", "{n} days ago", else "{Mon} {day}, {year}"
// of the time's date in UTC; a time after `now` counts as now.
std::string recent_age_text(std::int64_t now, std::int64_t time);
// "Edited {when}".
std::string recent_edited_text(std::int64_t now, std::int64_t time);

enum class RecentDateLine : std::uint8_t { modified, created };
// The texts of a card's date lines: none while the times are not known; the modified line says
// "File not found" for a file the reader found no readable file for; a missing time gives none.
std::vector<std::optional<std::string>> recent_file_subtitles(const std::optional<RecentTimes>& times,
                                                              std::span<const RecentDateLine> lines,
                                                              std::int64_t now);

}  // namespace brendosta::ui
