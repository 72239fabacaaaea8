#pragma once
// The attach back end: a client of a running editor's control port. One JSON request line per call, one
// reply line back; the connection is probed before every request and made anew when it is not quiet, so
// a late answer to an earlier call is never taken for the next one.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/backend.h"
#include "platform/tcp.h"

namespace brendosta::mcp {

inline constexpr std::chrono::milliseconds kAttachConnectTimeout{800};
// Longer than a client's default request time-out of 60 s: agent hosts raise theirs for attached
// sessions (docs/mcp.md), since an editor may stay busy that long with a large export.
inline constexpr std::chrono::milliseconds kAttachReceiveTimeout{90'000};
// Any process may listen on the port; a reply line longer than this closes the connection.
inline constexpr std::size_t kMaxAttachReply = std::size_t{256} << 20;
inline constexpr std::size_t kAttachReadBuffer = 8192;

// `--attach VALUE`: a value with a colon is a whole address; else a decimal port (a leading '+'
// allowed, at most 65535) on 127.0.0.1. Any other value: "--attach needs a port number, got `{value}`".
Outcome<std::string> attach_address(std::string_view value);

struct AttachLimits {
    std::chrono::milliseconds receive_timeout = kAttachReceiveTimeout;
    std::size_t max_reply = kMaxAttachReply;
};

class AttachBackend final : public ControlBackend {
  public:
    // Connects at once; the connection's error when that fails.
    static Outcome<std::unique_ptr<AttachBackend>> open(std::string address, AttachLimits limits = {});

    Outcome<Json> call(std::string_view method, const Json& params) override;
    // The result's text as the editor wrote it in its reply line, checked but never made a tree.
    Outcome<std::string> call_text(std::string_view method, const Json& params) override;
    bool can_capture_window() const override { return true; }
    std::string describe() const override;
    Outcome<std::string> render_layers(std::span<const std::uint64_t> ids, double scale) override;
    Outcome<std::string> capture_front_window() override;

    const std::string& address() const { return address_; }
    bool connected() const { return stream_.is_open(); }

  private:
    AttachBackend(std::string address, AttachLimits limits) : address_(std::move(address)), limits_(limits) {}
    void disconnect();
    Outcome<void> reconnect();
    bool usable();
    // The next reply line (its LF dropped); "control channel closed" when the stream ends first.
    Outcome<std::string> read_reply_line();
    // The request sent and its reply line read.
    Outcome<std::string> exchange(std::string_view method, const Json& params);

    std::string address_;
    AttachLimits limits_;
    platform::TcpStream stream_;
    std::vector<char> buffer_;
    std::size_t filled_ = 0;
    std::size_t pos_ = 0;
    std::uint64_t next_id_ = 1;
};

}  // namespace brendosta::mcp
