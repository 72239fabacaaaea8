/*
 * Sends control calls to a running app over TCP and turns its reply lines into results. Both
 * `call` and `call_text` go through `exchange`, which makes the connection anew if it is not
 * usable, writes one JSON line and reads one back. A failure while sending or reading drops the
 * connection, so the next call starts on a new one. `call` parses the reply into a tree, while
 * `call_text` first tries to cut the result's text out of the line and falls back to the same
 * parse. Rendering and capture are built on `call`.
 */
#include "mcp/attach.h"

#include <cmath>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "base/unicode.h"
#include "json/print.h"
#include "json/text_reader.h"
#include "mcp/page_layers.h"

namespace brendosta::mcp {
namespace {

// Leading zeros and port 0 pass, so "+0080" gives 80; an empty text and a lone "+" give none.
std::optional<std::uint16_t> parse_port(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
        // Tested after each digit, so `v` is at most 65535 * 10 + 9 = 655359 before the test and
        // can't overflow however long the text is.
        if (v > 65535) return std::nullopt;
    }
    return static_cast<std::uint16_t>(v);
}

// The request line's text, members in the order id, method, params.
std::string request_text(std::uint64_t id, std::string_view method, const Json& params) {
    // The request has to stay on one line, since `exchange` marks its end with a newline; hence
    // the escaped method and the compact params.
    std::string out = fmt::format("{{\"id\":{},\"method\":", id);
    json::append_json_string(out, method);
    out += ",\"params\":";
    out += json::json_to_compact_text(params);
    out += '}';
    return out;
}

// The answer of a reply line read as a tree.
Outcome<Json> reply_result(std::string_view line) {
    auto reply = json::json_value_from_text(line);
    if (!reply) return failure(fmt::format("bad reply from the app: {}", reply.error().to_string()));
    if (reply->is_object()) {
        auto ok = reply->find("ok");
        if (ok != reply->end() && ok->is_boolean() && ok->get<bool>()) {
            auto result = reply->find("result");
            // A success without a result counts as null, so {"ok":true} is an answer and not an
            // error.
            return result == reply->end() ? Json(nullptr) : std::move(*result);
        }
        auto error = reply->find("error");
        // An empty or non-text error falls through to "unknown error", as does a reply that is not
        // an object.
        if (error != reply->end() && error->is_string() && !error->get_ref<const std::string&>().empty())
            return failure(error->get<std::string>());
    }
    return failure("unknown error");
}

// The text of `result` in a reply line that is one JSON object with `ok` true and one `result`, members
// in any order; none for every other line, which `reply_result` answers.
std::optional<std::string_view> written_result(std::string_view line) {
    json::TextReader r(line);
    if (r.peek() != json::TextReader::Next::Object || !r.begin_object()) return std::nullopt;
    bool first = true;
    bool ok = false;
    std::optional<std::string_view> result;
    for (;;) {
        auto key = r.next_key(first);
        if (!key) return std::nullopt;
        if (!*key) break;
        const bool is_ok = **key == "ok";
        const bool is_result = **key == "result";
        if (!r.expect_colon()) return std::nullopt;
        if (is_ok) {
            // Anything but true ends the scan, so error replies get their message from
            // `reply_result`.
            if (r.peek() != json::TextReader::Next::True) return std::nullopt;
            if (!r.read_bool()) return std::nullopt;
            ok = true;
            continue;
        }
        if (is_result) {
            // With two results it is left to the tree parse which one counts.
            if (result) return std::nullopt;
            (void)r.peek();
            // Taken after the peek, so the span starts at the value: in {"ok":true,"result":[1,2]}
            // it runs from 20 to 25 and gives [1,2]. It is a view into `line` and lives no longer
            // than that.
            const std::size_t at = r.position();
            if (!r.skip_value()) return std::nullopt;
            result = line.substr(at, r.position() - at);
            continue;
        }
        if (!r.skip_value()) return std::nullopt;
    }
    r.leave();
    // Reached with `ok` true but no result, the return below is still empty, and `call_text` then
    // prints null by way of `reply_result`.
    if (!r.finish() || !ok) return std::nullopt;
    return result;
}

}  // namespace

Outcome<std::string> attach_address(std::string_view value) {
    // Passed on unchecked; a malformed address shows up when `reconnect` resolves it.
    if (value.find(':') != std::string_view::npos) return std::string(value);
    auto port = parse_port(value);
    if (!port) return failure(fmt::format("--attach needs a port number, got `{}`", value));
    return fmt::format("127.0.0.1:{}", *port);
}

Outcome<std::unique_ptr<AttachBackend>> AttachBackend::open(std::string address, AttachLimits limits) {
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<AttachBackend> b(new AttachBackend(std::move(address), limits));
    if (auto r = b->reconnect(); !r) return failure(std::move(r.error()));
    return b;
}

// Unread bytes belong to the old stream and go with it. The buffer is left with size zero, so
// `reconnect` must size it again before anything is received.
void AttachBackend::disconnect() {
    stream_.close();
    buffer_.clear();
    buffer_.shrink_to_fit();
    filled_ = pos_ = 0;
}

// Tries the resolved addresses in order and keeps the first that connects; if none does, only the
// last error is reported. The time-out holds for each attempt, so two silent addresses can take
// about 1.6 s.
Outcome<void> AttachBackend::reconnect() {
    disconnect();
    auto addresses = platform::resolve_tcp_address(address_);
    if (!addresses) return failure(std::move(addresses.error()));
    if (addresses->empty()) return failure(fmt::format("cannot resolve {}", address_));
    std::string last_error;
    for (const auto& a : *addresses) {
        auto s = platform::TcpStream::connect(a, kAttachConnectTimeout);
        if (!s) {
            last_error = s.error().message;
            continue;
        }
        (void)s->set_no_delay(true);
        (void)s->set_receive_timeout(limits_.receive_timeout);
        stream_ = std::move(*s);
        buffer_.assign(kAttachReadBuffer, 0);
        return {};
    }
    return failure(std::move(last_error));
}

// Bytes left after the last reply's newline would be read as the next call's answer, so they rule
// the connection out just as a closed or unquiet stream does.
bool AttachBackend::usable() {
    return stream_.is_open() && pos_ == filled_ && stream_.probe() == platform::StreamProbe::quiet;
}

Outcome<std::string> AttachBackend::read_reply_line() {
    std::string line;
    bool any = false;
    for (;;) {
        // Refills only when the buffer is used up, so a reply longer than its 8192 bytes is pieced
        // together over several rounds.
        if (pos_ == filled_) {
            auto n = stream_.receive(buffer_.data(), buffer_.size());
            if (!n) return failure(std::move(n.error().message));
            // If the stream ends after some bytes, what came is returned as the line, and the JSON
            // parse judges it.
            if (*n == 0) {
                if (!any) return failure("control channel closed");
                break;
            }
            filled_ = *n;
            pos_ = 0;
        }
        any = true;
        const char* start = buffer_.data() + pos_;
        const std::size_t avail = filled_ - pos_;
        const void* lf = std::memchr(start, '\n', avail);
        const std::size_t take = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : avail;
        // Tested before appending, so `line` never grows past the limit; the newline is not
        // counted, and a reply of exactly the limit passes.
        if (line.size() + take > limits_.max_reply)
            return failure(fmt::format("the reply is longer than {} bytes", limits_.max_reply));
        line.append(start, take);
        pos_ += take;
        if (lf) {
            // Steps over the newline; otherwise `pos_` would stay short of `filled_` and `usable`
            // would refuse the connection on the next call.
            ++pos_;
            break;
        }
    }
    // Checked on the whole line, because a character may be split between two receives.
    if (!base::is_valid_utf8(line)) return failure("stream did not contain valid UTF-8");
    return line;
}

Outcome<std::string> AttachBackend::exchange(std::string_view method, const Json& params) {
    const std::uint64_t id = next_id_++;
    const std::string request = request_text(id, method, params);
    // Done before the first byte is sent, which is what lets this error say that the request was
    // not sent.
    if (!usable()) {
        if (auto r = reconnect(); !r)
            return failure(
                fmt::format("Pelto app at {} is not reachable: {} (request was not sent; start it "
                            "with `brendosta --control PORT`)",
                            address_, r.error()));
    }
    // From here the app may already have acted on the request, so nothing is sent again and the
    // text tells the agent to look first. Disconnecting keeps a late reply away from the next
    // call.
    auto failed = [&](std::string error) {
        disconnect();
        return failure(
            fmt::format("Pelto control call `{}` at {} failed: {}; the operation may have "
                        "completed. Inspect the document before retrying.",
                        method, address_, error));
    };
    if (auto s = stream_.send_all(request); !s) return failed(std::move(s.error().message));
    if (auto s = stream_.send_all("\n"); !s) return failed(std::move(s.error().message));
    auto line = read_reply_line();
    if (!line) return failed(std::move(line.error()));
    return line;
}

Outcome<Json> AttachBackend::call(std::string_view method, const Json& params) {
    auto line = exchange(method, params);
    if (!line) return failure(std::move(line.error()));
    return reply_result(base::trim_white_space(*line));
}

Outcome<std::string> AttachBackend::call_text(std::string_view method, const Json& params) {
    auto line = exchange(method, params);
    if (!line) return failure(std::move(line.error()));
    const std::string_view reply = base::trim_white_space(*line);
    // Copied into a string here, because the view points into `line`, which ends with this
    // function.
    if (std::optional<std::string_view> written = written_result(reply)) return std::string(*written);
    auto result = reply_result(reply);
    if (!result) return failure(std::move(result.error()));
    return json::json_to_compact_text(*result);
}

std::string AttachBackend::describe() const {
    return fmt::format("attached to the Pelto app at {}", address_);
}

Outcome<std::string> AttachBackend::render_layers(std::span<const std::uint64_t> ids, double scale) {
    Json params = Json::object();
    params["scale"] = json::json_f64(scale);
    std::vector<std::uint64_t> chosen(ids.begin(), ids.end());
    if (chosen.empty()) {
        // Depth 1 is asked for because only the ids of the page's own children are needed.
        auto report = call("document.inspect", Json{{"depth", json::json_uint(1)}});
        if (!report) return failure(std::move(report.error()));
        chosen = current_page_children(*report);
        if (chosen.empty()) return failure("the current page is empty: nothing to render");
    }
    Json list = Json::array();
    for (std::uint64_t id : chosen)
        list.push_back(json::json_uint(id));
    params["ids"] = std::move(list);
    auto reply = call("ui.render", params);
    if (!reply) return failure(std::move(reply.error()));
    return reply_data_bytes(*reply);
}

Outcome<std::string> AttachBackend::capture_front_window() {
    auto reply = call("ui.screenshot", Json::object());
    if (!reply) return failure(std::move(reply.error()));
    return reply_data_bytes(*reply);
}

}  // namespace brendosta::mcp
