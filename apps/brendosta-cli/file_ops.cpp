#include "apps/brendosta-cli/file_ops.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "engine/file_access.h"

namespace brendosta::cli {
namespace {

std::string system_text(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// The folder part of a path: everything before its last "/" (none for a bare name, "/" for the root).
std::string parent_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The text of a failed write to `path`: a missing folder is named as such, the way other tools report it
// (nothing is created for it); a refusal of the guard stays the refusal.
std::string write_failure_text(const std::string& path, const engine::EngineError& error) {
    const std::string parent = parent_of(path);
    if (!parent.empty() && engine::check_path_access(path, engine::AccessMode::write) &&
        !engine::path_exists_checked(parent))
        return fmt::format("{}: {}", parent, system_text(ENOENT));
    return error.text();
}

constexpr std::size_t kMaxQueuedBytes = std::size_t{16} << 20;

// The pieces a maker hands over, written to the sink by a thread of their own in the order they came.
class PieceQueue {
  public:
    explicit PieceQueue(const engine::FileSink& sink) : sink_(sink) {
        try {
            writer_ = std::thread([this] { drain(); });
        } catch (const std::system_error&) {
            // Without a thread each piece is written as it comes.
        }
    }
    PieceQueue(const PieceQueue&) = delete;
    PieceQueue& operator=(const PieceQueue&) = delete;
    ~PieceQueue() { (void)finish(); }

    void put(std::string&& piece) {
        if (!writer_.joinable()) {
            if (!failed_) failed_ = !sink_(piece);
            return;
        }
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return failed_ || queued_ < kMaxQueuedBytes; });
        if (failed_) return;
        queued_ += piece.size();
        pieces_.push_back(std::move(piece));
        ready_.notify_one();
    }

    // Waits until every piece is written; whether all were.
    bool finish() {
        if (writer_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                done_ = true;
            }
            ready_.notify_one();
            writer_.join();
        }
        return !failed_;
    }

  private:
    void drain() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ready_.wait(lock, [&] { return done_ || !pieces_.empty(); });
            if (pieces_.empty()) return;
            std::string piece = std::move(pieces_.front());
            pieces_.pop_front();
            lock.unlock();
            const bool written = sink_(piece);
            const std::size_t size = piece.size();
            piece = std::string();
            lock.lock();
            queued_ -= size;
            if (!written) {
                failed_ = true;
                pieces_.clear();
                queued_ = 0;
            }
            room_.notify_one();
        }
    }

    const engine::FileSink& sink_;
    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<std::string> pieces_;
    std::size_t queued_ = 0;
    bool done_ = false;
    bool failed_ = false;
};

}  // namespace

bool access_guard_installed() {
    return engine::current_access_guard() != nullptr;
}

TextResult<std::string> read_whole_file(const std::string& path) {
    auto bytes = engine::read_file_checked(path);
    if (!bytes) return text_error(bytes.error().text());
    return std::move(*bytes);
}

TextResult<void> create_folders(const std::string& path) {
    auto made = engine::create_folder_checked(path);
    if (!made) return text_error(made.error().text());
    return {};
}

TextResult<void> write_output_file(const std::string& path, std::string_view bytes,
                                   const std::optional<platform::FileIdentity>& unchanged_since) {
    // Always through the staging write: an interrupted or failed run leaves the old file whole.
    auto written = engine::replace_file_checked(path, bytes, unchanged_since);
    if (written) return {};
    return text_error(write_failure_text(path, written.error()));
}

TextResult<void> write_output_streamed(const std::string& path,
                                       const std::function<TextResult<void>(const engine::FileSink&)>& make) {
    std::optional<std::string> maker_failed;
    bool refused = false;
    auto written = engine::write_file_streamed_checked(
        path, [&](const engine::FileSink& sink) -> tl::expected<void, std::string> {
            const engine::FileSink watched = [&](std::string_view bytes) {
                if (sink(bytes)) return true;
                refused = true;
                return false;
            };
            auto made = make(watched);
            if (made) return {};
            maker_failed = made.error();
            return tl::unexpected(std::move(made.error()));
        });
    if (written) return {};
    // A maker stopped by a failed write reports the write.
    if (maker_failed && !refused) return text_error(std::move(*maker_failed));
    return text_error(write_failure_text(path, written.error()));
}

TextResult<void> write_output_pieces(const std::string& path,
                                     const std::function<void(const PiecePut&)>& make) {
    return write_output_streamed(path, [&](const engine::FileSink& sink) -> TextResult<void> {
        PieceQueue queue(sink);
        make([&](std::string&& piece) { queue.put(std::move(piece)); });
        // A failed write is reported as the write's own error.
        if (!queue.finish()) return text_error("the output could not be written");
        return {};
    });
}

}  // namespace brendosta::cli
