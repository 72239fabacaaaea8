#pragma once
// What the control server hands the interface thread: one request read from a client's line, the channel
// its one answer goes back on, and the flag the connection sets when it stops waiting. Also the reading
// of request lines from a stream (framing and limits) and the reply lines, kept apart from the sockets so
// that they can be driven by any byte source.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <tl/expected.hpp>

#include "json/value.h"

namespace brendosta::ui {

inline constexpr std::size_t kMaxControlLine = 33'554'432;
inline constexpr std::size_t kControlReadBuffer = 8192;
inline constexpr std::size_t kMaxControlRequests = 8;
inline constexpr std::size_t kMaxControlConnections = 64;
inline constexpr std::chrono::milliseconds kControlTimeout{60'000};
// A plug-in run's client is answered when the run ends, or at this time with the run's id: before the
// control time-out above and before the 60 s most MCP clients give a call.
inline constexpr std::chrono::milliseconds kPluginRunAnswerWait{50'000};

inline constexpr std::string_view kControlTimeoutText =
    "timed out waiting for the UI: screenshots and input need the Pelto window on screen (is it minimised "
    "or covered?)";
// The same time-out while the window goes on drawing frames: it is not hidden, the request is slow.
inline constexpr std::string_view kControlUnansweredText =
    "timed out waiting for the UI: the window is drawing, but the request was not answered within 60 s";
inline constexpr std::string_view kControlQueueFullText = "control request queue is full";
inline constexpr std::string_view kControlTooLargeText = "message too large";
inline constexpr std::string_view kControlTooManyText = "too many connections";

using ControlOutcome = tl::expected<json::Json, std::string>;

struct ControlReply {
    json::Json id;
    ControlOutcome outcome;
    // A result written as compact JSON text without its tree, sent in place of the outcome's value (then
    // null).
    std::optional<std::string> written;
};

// The one-message channel between a waiting connection and the interface thread.
struct ReplySlot {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<ControlReply> reply;
    bool sender_gone = false;
    std::atomic<bool> settled{false};  // a reply arrived or the sender went: what a spinning receiver watches
};

// The sending end: the first send counts, later ones and sends after the receiver went are harmless.
// Dropping it unsent wakes the receiver.
class ReplySender {
  public:
    ReplySender() = default;
    explicit ReplySender(std::shared_ptr<ReplySlot> slot) : slot_(std::move(slot)) {}
    ReplySender(ReplySender&&) noexcept = default;
    ReplySender& operator=(ReplySender&& other) noexcept;
    ReplySender(const ReplySender&) = delete;
    ReplySender& operator=(const ReplySender&) = delete;
    ~ReplySender() { release(); }

    void send(ControlReply reply);

  private:
    void release();
    std::shared_ptr<ReplySlot> slot_;
};

// A receiver that expects its answer soon watches for it this long before it sleeps: a quick answer then
// costs no wake-up of the receiving thread.
inline constexpr std::chrono::microseconds kReplySpin{50};

// The reply, or none when `timeout` passed or the sender was dropped first; the first `spin` of the wait
// is spent watching rather than sleeping.
std::optional<ControlReply> wait_for_reply(ReplySlot& slot, std::chrono::milliseconds timeout,
                                           std::chrono::microseconds spin = {});

struct ControlRequest {
    json::Json id;  // null when the request had none
    std::string method;
    json::Json params;  // an empty object when the request had none
    ReplySender reply_to;
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);

    bool abandoned() const { return cancelled && cancelled->load(); }
    // Sends the one answer with this request's id.
    void answer(ControlOutcome outcome);
    // Sends a result already written as compact JSON text.
    void answer_written(std::string result);
};

// A request built from a parsed line, with a fresh channel; `slot` is the receiving end.
ControlRequest control_request_from_value(const json::Json& value, std::shared_ptr<ReplySlot>& slot);

// ---- Lines

// Reads at most `size` bytes into `buffer`: 0 at the end of the stream, none on an error or time-out.
using ByteSource = std::function<std::optional<std::size_t>(char* buffer, std::size_t size)>;

enum class LineRead : std::uint8_t { line, end, too_long, failed };

// Splits a stream into lines through a read buffer. A line is the bytes before the next line feed (the
// last line may end with the stream instead); a line longer than `limit` is reported without reading the
// rest of it, so that no more than `limit` + 1 bytes are consumed for it.
class ControlLineReader {
  public:
    explicit ControlLineReader(ByteSource source, std::size_t limit = kMaxControlLine,
                               std::size_t buffer_size = kControlReadBuffer);
    LineRead next(std::string& line);

  private:
    ByteSource source_;
    std::size_t limit_;
    std::string buffer_;
    std::size_t pos_ = 0;
    std::size_t filled_ = 0;
};

// What one line asks for.
struct SkipLine {};         // empty or white space: no reply
struct CloseConnection {};  // not UTF-8: closed without a reply
struct BadLine {            // a reply with a null id, then the connection closes
    std::string error;
};
using LineVerdict = std::variant<SkipLine, CloseConnection, BadLine, json::Json>;

// The line without its line feed.
LineVerdict read_control_line(std::string_view line);

// The reply line: {"id","ok","result"} or {"error","id","ok"}, compact, with its line feed.
std::string control_reply_text(const json::Json& id, const ControlOutcome& outcome);
// The same line for a reply, whose result may be written already.
std::string control_reply_text(const ControlReply& reply);

}  // namespace brendosta::ui
