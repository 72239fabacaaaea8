/*
 * Carries a control request from a client's stream to whoever answers it, and the answer back.
 * `ControlLineReader` cuts the stream into lines, `read_control_line` judges each one, and
 * `control_request_from_value` ties the parsed request to a new `ReplySlot`. The answering side
 * settles that slot through `ReplySender` while the connection waits in `wait_for_reply`;
 * `control_reply_text` then makes the outgoing line. The slot's reply and `sender_gone` are
 * touched only under its mutex, while the atomic `settled` lets a spinning receiver look without
 * locking.
 */
#include "ui/state/control_request.h"

#include <cstring>
#include <thread>

#include "base/unicode.h"
#include "json/print.h"
#include "json/text_reader.h"

namespace brendosta::ui {

// Releases the old slot before taking the new one, so a receiver still waiting on it wakes at once
// instead of sitting out its time-out.
ReplySender& ReplySender::operator=(ReplySender&& other) noexcept {
    if (this != &other) {
        release();
        slot_ = std::move(other.slot_);
    }
    return *this;
}

void ReplySender::release() {
    if (!slot_) return;
    {
        // Changed under the mutex so that a receiver between testing its condition and falling
        // asleep can't miss the wake-up.
        std::lock_guard lock(slot_->mutex);
        slot_->sender_gone = true;
        slot_->settled.store(true, std::memory_order_release);
    }
    slot_->arrived.notify_all();
    slot_.reset();
}

void ReplySender::send(ControlReply reply) {
    if (!slot_) return;
    {
        std::lock_guard lock(slot_->mutex);
        if (!slot_->reply && !slot_->sender_gone) slot_->reply = std::move(reply);
    }
    // Sets `sender_gone` after a reply too, which is why the receiver looks at `reply` first.
    release();
}

std::optional<ControlReply> wait_for_reply(ReplySlot& slot, std::chrono::milliseconds timeout,
                                           std::chrono::microseconds spin) {
    if (spin > std::chrono::microseconds(0)) {
        const auto until =
            std::chrono::steady_clock::now() + std::min<std::chrono::microseconds>(spin, timeout);
        while (!slot.settled.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    }
    std::unique_lock lock(slot.mutex);
    // The condition is tested before sleeping, so an answer that came during the spin is taken
    // without a sleep.
    slot.arrived.wait_for(lock, timeout, [&] { return slot.reply.has_value() || slot.sender_gone; });
    if (!slot.reply) return std::nullopt;
    return std::exchange(slot.reply, std::nullopt);
}

void ControlRequest::answer(ControlOutcome outcome) {
    reply_to.send(ControlReply{id, std::move(outcome), std::nullopt});
}

void ControlRequest::answer_written(std::string result) {
    reply_to.send(ControlReply{id, json::Json(nullptr), std::move(result)});
}

// A value that is not an object still gives a request, with a null id and an empty method;
// `params` is taken as it is, whatever its type.
ControlRequest control_request_from_value(const json::Json& value, std::shared_ptr<ReplySlot>& slot) {
    ControlRequest r;
    r.params = json::Json::object();
    if (value.is_object()) {
        if (auto it = value.find("id"); it != value.end()) r.id = *it;
        if (auto it = value.find("method"); it != value.end() && it->is_string())
            r.method = it->get<std::string>();
        if (auto it = value.find("params"); it != value.end()) r.params = *it;
    }
    slot = std::make_shared<ReplySlot>();
    r.reply_to = ReplySender(slot);
    return r;
}

// The buffer holds at least one byte: a read of size 0 would look like the end of the stream.
ControlLineReader::ControlLineReader(ByteSource source, std::size_t limit, std::size_t buffer_size)
    : source_(std::move(source)), limit_(limit), buffer_(buffer_size == 0 ? 1 : buffer_size, '\0') {}

LineRead ControlLineReader::next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        // Bytes left after a line feed stay buffered, so several lines of one read are served
        // without asking the source again.
        if (pos_ == filled_) {
            auto n = source_(buffer_.data(), buffer_.size());
            if (!n) return LineRead::failed;
            if (*n == 0) return any ? LineRead::line : LineRead::end;
            filled_ = std::min(*n, buffer_.size());
            pos_ = 0;
        }
        any = true;
        const char* start = buffer_.data() + pos_;
        const std::size_t avail = filled_ - pos_;
        const void* lf = std::memchr(start, '\n', avail);
        const std::size_t take = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : avail;
        // Never more than limit + 1 bytes of one line held.
        const std::size_t room = limit_ + 1 - line.size();
        // With a limit of 4, "abcd" and its line feed pass (4 < 5), while "abcde" stops here with
        // 5 bytes consumed.
        if (take >= room) {
            line.append(start, room);
            pos_ += room;
            return LineRead::too_long;
        }
        line.append(start, take);
        pos_ += take;
        if (lf) {
            ++pos_;
            return LineRead::line;
        }
    }
}

LineVerdict read_control_line(std::string_view line) {
    if (!base::is_valid_utf8(line)) return CloseConnection{};
    if (base::trim_white_space(line).empty()) return SkipLine{};
    auto value = json::json_value_from_text(line);
    if (!value) return BadLine{"bad JSON: " + value.error().to_string()};
    return std::move(*value);
}

std::string control_reply_text(const json::Json& id, const ControlOutcome& outcome) {
    json::Json reply = json::Json::object();
    reply["id"] = id;
    reply["ok"] = outcome.has_value();
    if (outcome)
        reply["result"] = *outcome;
    else
        reply["error"] = outcome.error();
    std::string text = json::json_to_compact_text(reply);
    text += '\n';
    return text;
}

std::string control_reply_text(const ControlReply& reply) {
    if (!reply.written) return control_reply_text(reply.id, reply.outcome);
    // The keys in the order of the tree's text: id, ok, result.
    std::string text = "{\"id\":";
    json::append_json_compact(text, reply.id);
    text += ",\"ok\":true,\"result\":";
    // Pasted in unchecked, so it must be valid JSON without a raw line feed, which would split the
    // reply in two.
    text += *reply.written;
    text += "}\n";
    return text;
}

}  // namespace brendosta::ui
