/*
 * Reads the times of recent files and words them as short subtitles. RecentsReader keeps the file
 * system calls on a worker thread: send queues a path, loop reads it, stores the answer and asks
 * for a repaint, and take hands over what has gathered. Without a running thread send reads in
 * place, so answers come through take either way. mutex_ guards the two queues and closing_.
 */
#include "ui/recent_files.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <system_error>

#include <fmt/format.h>

#include "base/log.h"
#include "platform/file_times.h"
#include "platform/threads.h"

namespace brendosta::ui {

// A folder, a link or an entry that cannot be read comes back as not existing, just like a missing
// file. Negative times are left unset.
RecentTimes recents_read_times(const std::string& path) {
    RecentTimes out;
    out.path = path;
    auto times = platform::entry_times(path);
    if (!times || times->entry.is_folder || times->entry.is_link) return out;
    out.exists = true;
    if (times->modified >= 0) out.modified = times->modified;
    if (times->created && *times->created >= 0) out.created = times->created;
    return out;
}

RecentsReader::~RecentsReader() {
    {
        // Set under the lock, so that the worker cannot check the flag, miss the change and then
        // sleep through the wake-up. Requests still queued are dropped, but join waits for a read
        // in progress.
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void RecentsReader::start(Repaint repaint, const Starter& starter) {
    if (state_ != RecentsReaderState::not_started) return;
    // Stored before the thread starts, because the worker reads it without the lock.
    repaint_ = std::move(repaint);
    try {
        auto body = [this] {
            platform::set_current_thread_name("brendosta-recents");
            loop();
        };
        thread_ = starter ? starter(body) : std::thread(body);
        state_ = RecentsReaderState::running;
    } catch (const std::system_error& e) {
        if (base::log_enabled(kRecentsLogTarget, base::LogLevel::Warn))
            base::log(kRecentsLogTarget, base::LogLevel::Warn,
                      fmt::format("recent files: no reader thread ({}); reading in place", e.what()));
        state_ = RecentsReaderState::failed;
    }
}

void RecentsReader::send(std::string path) {
    if (state_ != RecentsReaderState::running) {
        // This blocks the caller and triggers no repaint.
        RecentTimes answer = recents_read_times(path);
        std::lock_guard lock(mutex_);
        results_.push_back(std::move(answer));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(path));
    }
    wake_.notify_one();
}

std::vector<RecentTimes> RecentsReader::take() {
    std::lock_guard lock(mutex_);
    return std::exchange(results_, {});
}

void RecentsReader::loop() {
    for (;;) {
        std::string path;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return closing_ || !requests_.empty(); });
            if (closing_) return;
            path = std::move(requests_.front());
            requests_.pop_front();
        }
        // Read without the lock, so that a slow disk does not hold up send or take.
        RecentTimes answer = recents_read_times(path);
        {
            std::lock_guard lock(mutex_);
            results_.push_back(std::move(answer));
        }
        // Called on the worker thread, after the answer is stored, so a take that follows will
        // find it.
        if (repaint_) repaint_();
    }
}

std::string recent_age_text(std::int64_t now, std::int64_t time) {
    // Unsigned, so that the distance between far-apart times cannot overflow.
    const std::uint64_t d =
        time > now ? 0 : static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(time);
    if (d <= 59) return "just now";
    if (d < 3600) return fmt::format("{} minutes ago", d / 60);
    if (d < 86400) return fmt::format("{} hours ago", d / 3600);
    // Counts elapsed time, not calendar days: 90000 s, or 25 hours, is "yesterday" at any time of
    // day.
    if (d < 172800) return "yesterday";
    if (d <= 604799) return fmt::format("{} days ago", d / 86400);
    static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The calendar covers the years 1 to 9999; times beyond it show its ends.
    time = std::clamp<std::int64_t>(time, -62135596800, 253402300799);
    using namespace std::chrono;
    // Rounds down for times before 1970 too: -1 gives -((1 + 86399) / 86400) = -1, the last day of
    // 1969, where plain division would give day 0. The date is in UTC.
    const auto days = sys_days{} + std::chrono::days{time >= 0 ? time / 86400 : -((-time + 86399) / 86400)};
    const year_month_day date{days};
    return fmt::format("{} {}, {}", kMonths[static_cast<unsigned>(date.month()) - 1],
                       static_cast<unsigned>(date.day()), static_cast<int>(date.year()));
}

std::string recent_edited_text(std::int64_t now, std::int64_t time) {
    return "Edited " + recent_age_text(now, time);
}

// Gives one entry for each requested line, in the same order, and an empty one where the time is
// not known. Only the modified line reports a missing file.
std::vector<std::optional<std::string>> recent_file_subtitles(const std::optional<RecentTimes>& times,
                                                              std::span<const RecentDateLine> lines,
                                                              std::int64_t now) {
    std::vector<std::optional<std::string>> out;
    out.reserve(lines.size());
    for (RecentDateLine line : lines) {
        if (!times) {
            out.emplace_back();
        } else if (line == RecentDateLine::modified) {
            if (!times->exists)
                out.emplace_back("File not found");
            else if (times->modified)
                out.emplace_back(recent_age_text(now, *times->modified));
            else
                out.emplace_back();
        } else {
            out.push_back(times->created ? std::optional(recent_age_text(now, *times->created))
                                         : std::nullopt);
        }
    }
    return out;
}

}  // namespace brendosta::ui
