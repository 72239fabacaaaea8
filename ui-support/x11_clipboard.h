#pragma once
// The X11 clipboard for the formats SDL does not carry (text/html, image/png): an owner of the CLIPBOARD
// selection on a connection and thread of its own, answering TARGETS and each format (large ones in
// INCR chunks), and a reader that asks the current owner for one format and waits a bounded time.

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace brendosta::ui_support {

// Chunks of at most this many bytes; larger values go through the INCR protocol.
inline constexpr std::size_t kSelectionChunk = 256 * 1024;
// A value read is never larger than this.
inline constexpr std::size_t kMaxSelectionBytes = 512ull << 20;

class X11ClipboardOwner {
  public:
    // None without a display (`display`: its name; none: $DISPLAY).
    static std::unique_ptr<X11ClipboardOwner> open(const std::optional<std::string>& display = {});
    virtual ~X11ClipboardOwner() = default;
    // Becomes the clipboard's owner with these formats (MIME type → bytes), until another program takes
    // the clipboard.
    virtual void offer(std::map<std::string, std::string> formats) = 0;
    // Still the owner (no other program took the clipboard since the last offer).
    virtual bool owning() const = 0;
};

// The current owner's value of one format; none when there is no owner, it lacks the format, it does
// not answer within `timeout`, or the value passes the limit.
std::optional<std::string> read_x11_clipboard(std::string_view mime, std::chrono::milliseconds timeout,
                                              const std::optional<std::string>& display = {});

}  // namespace brendosta::ui_support
