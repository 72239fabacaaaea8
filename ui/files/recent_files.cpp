/*
 * Answers questions about recent files, their dates and preview pictures, without making the
 * interface thread wait for the disk. Requests go through one queue to a reader thread, which
 * stores each answer in one of two lists and then calls the repaint callback; the interface
 * collects them with the take calls. Before start, or when no thread could be made, requests are
 * read on the caller's thread into the same lists. One mutex guards the queue, both lists and the
 * closing flag. Free helpers make the card texts and handle the view setting and access checks.
 */
#include "ui/files/recent_files.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <system_error>

#include <fmt/format.h>

#include <fcntl.h>

#include "base/log.h"
#include "engine/file_preview.h"
#include "platform/file_times.h"
#include "platform/files.h"
#include "platform/threads.h"
#include "ui/i18n/lookup.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

RecentTimes recents_read_times(const std::string& path) {
    RecentTimes out;
    out.path = path;
    auto times = platform::entry_times(path);
    // Unreadable entries, folders and links share one answer: the path with `exists` false and no
    // dates.
    if (!times || times->entry.is_folder || times->entry.is_link) return out;
    out.exists = true;
    if (times->modified >= 0) out.modified = times->modified;
    if (times->created && *times->created >= 0) out.created = times->created;
    return out;
}

RecentPreview recents_read_preview(const RecentPreviewRequest& request) {
    RecentPreview out{request.path, request.modified, format::FilePreview{}};
    // Asked first so that a missing file is reported with its path and the system's message; a
    // file that is there but can't be decoded keeps the preview reader's own error.
    if (auto times = platform::entry_times(request.path); !times) {
        out.preview = tl::unexpected(fmt::format("{}: {}", request.path, times.error().message));
        return out;
    }
    out.preview = engine::read_file_preview(request.path, kRecentPreviewSide);
    return out;
}

// Requests still queued are dropped, but one already being read is finished, so this can wait for
// a slow disk. The flag is set under the mutex; otherwise the reader could miss it between testing
// its condition and going to sleep, and the join would never return.
RecentsReader::~RecentsReader() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void RecentsReader::start(Repaint repaint, const Starter& starter) {
    if (state_ != RecentsReaderState::not_started) return;
    // Set before the thread exists, because the reader uses it without the lock.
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

// `state_` is read without the mutex, so start and the send calls belong on one thread. An answer
// made in place does not call `repaint_`.
bool RecentsReader::send(std::string path) {
    if (state_ != RecentsReaderState::running) {
        RecentTimes answer = recents_read_times(path);
        std::lock_guard lock(mutex_);
        results_.push_back(std::move(answer));
        return true;
    }
    {
        std::lock_guard lock(mutex_);
        // Dates and previews share this limit.
        if (requests_.size() >= kMaxRecentsQueue) return false;
        requests_.push_back(std::move(path));
    }
    wake_.notify_one();
    return true;
}

bool RecentsReader::send_preview(RecentPreviewRequest request) {
    if (state_ != RecentsReaderState::running) {
        RecentPreview answer = recents_read_preview(request);
        std::lock_guard lock(mutex_);
        previews_.push_back(std::move(answer));
        return true;
    }
    {
        std::lock_guard lock(mutex_);
        if (requests_.size() >= kMaxRecentsQueue) return false;
        requests_.push_back(std::move(request));
    }
    wake_.notify_one();
    return true;
}

std::vector<RecentPreview> RecentsReader::take_previews() {
    std::lock_guard lock(mutex_);
    return std::exchange(previews_, {});
}

std::vector<RecentTimes> RecentsReader::take() {
    std::lock_guard lock(mutex_);
    return std::exchange(results_, {});
}

// The lock is held only to take a request and to store its answer, so sends and takes never wait
// for file reading. Closing is tested before the queue, which makes the reader leave even when
// requests remain.
void RecentsReader::loop() {
    for (;;) {
        std::variant<std::string, RecentPreviewRequest> request;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return closing_ || !requests_.empty(); });
            if (closing_) return;
            request = std::move(requests_.front());
            requests_.pop_front();
        }
        if (const auto* path = std::get_if<std::string>(&request)) {
            RecentTimes answer = recents_read_times(*path);
            std::lock_guard lock(mutex_);
            results_.push_back(std::move(answer));
        } else {
            RecentPreview answer = recents_read_preview(std::get<RecentPreviewRequest>(request));
            std::lock_guard lock(mutex_);
            previews_.push_back(std::move(answer));
        }
        if (repaint_) repaint_();
    }
}

std::string recent_age_text(std::int64_t now, std::int64_t time) {
    // Unsigned, so that the distance between far-apart times cannot overflow.
    const std::uint64_t d =
        time > now ? 0 : static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(time);
    // The counts with their plural forms, the same texts as the comments' times.
    if (d <= 59) return tr_owned("just now");
    if (d < 3600) return tr_plural("{n} minute ago", "{n} minutes ago", d / 60);
    // Whole units, rounded down: 7199 seconds is still "1 hour ago".
    if (d < 86400) return tr_plural("{n} hour ago", "{n} hours ago", d / 3600);
    if (d < 172800) return tr_owned("yesterday");
    // Starts at two days, since 172799 seconds was still "yesterday", and ends at six: 604799 /
    // 86400 = 6.
    if (d <= 604799) return tr_plural("{n} day ago", "{n} days ago", d / 86400);
    static constexpr std::array<std::string_view, 12> kMonths = {
        i18n::tr_key("Jan"), i18n::tr_key("Feb"), i18n::tr_key("Mar"), i18n::tr_key("Apr"),
        i18n::tr_key("May"), i18n::tr_key("Jun"), i18n::tr_key("Jul"), i18n::tr_key("Aug"),
        i18n::tr_key("Sep"), i18n::tr_key("Oct"), i18n::tr_key("Nov"), i18n::tr_key("Dec")};
    // The calendar covers the years 1 to 9999; times beyond it show its ends.
    time = std::clamp<std::int64_t>(time, -62135596800, 253402300799);
    using namespace std::chrono;
    // Division truncates toward zero, so times before 1970 are rounded down by hand: -1 gives -((1
    // + 86399) / 86400) = -1, which is 31 December 1969 and not 1 January 1970.
    const auto days = sys_days{} + std::chrono::days{time >= 0 ? time / 86400 : -((-time + 86399) / 86400)};
    const year_month_day date{days};
    return tr_format("{month} {day}, {year}",
                     {{"month", std::string(tr(kMonths[static_cast<unsigned>(date.month()) - 1]))},
                      {"day", std::to_string(static_cast<unsigned>(date.day()))},
                      {"year", std::to_string(static_cast<int>(date.year()))}});
}

std::string recent_edited_text(std::int64_t now, std::int64_t time) {
    return tr_format("Edited {when}", {{"when", recent_age_text(now, time)}});
}

bool recents_view_is_list(const HomeViews& views) {
    const auto it = views.find("recents");
    return it != views.end() && it->second == "list";
}

void set_recents_view(HomeViews& views, bool list) {
    views.insert_or_assign("recents", list ? "list" : "grid");
}

std::optional<bool> parse_recents_view(std::string_view text) {
    if (text == "grid") return false;
    if (text == "list") return true;
    return std::nullopt;
}

tl::expected<std::string, std::string> automation_path_check(std::string_view path, engine::AccessMode mode) {
    const engine::SharedAccessGuard guard = engine::current_access_guard();
    if (!guard) return std::string(path);
    return engine::check_automation_path(*guard, path, mode);
}

std::vector<std::string> readable_recent_files(std::span<const std::string> paths) {
    std::vector<std::string> out;
    for (const std::string& p : paths)
        if (automation_path_check(p, engine::AccessMode::read)) out.push_back(p);
    return out;
}

}  // namespace brendosta::ui
