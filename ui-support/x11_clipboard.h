#pragma once
// The X11 clipboard: an owner of the CLIPBOARD selection on a connection and thread of its own, answering
// TARGETS and each format (large ones in INCR chunks) and knowing what it offers, so that the process reads
// its own clipboard without asking the server; and a reader that asks the current owner for formats and
// waits a bounded time.

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    // What the last offer holds, until another program takes the clipboard; null after that.
    virtual std::shared_ptr<const std::map<std::string, std::string>> offered() const = 0;
};

// The formats offered for a text: UTF8_STRING and text/plain;charset=utf-8, and for ASCII text the older
// STRING, TEXT and text/plain.
std::map<std::string, std::string> text_clipboard_formats(std::string_view text);

// The current owner's value of one format; none when there is no owner, it lacks the format, it does
// not answer within `timeout`, or the value passes the limit.
std::optional<std::string> read_x11_clipboard(std::string_view mime, std::chrono::milliseconds timeout,
                                              const std::optional<std::string>& display = {});
// The current owner's values of those of `mimes` it lists among its targets (MIME type → bytes), all
// within `timeout`; none without a display.
std::optional<std::map<std::string, std::string>> read_x11_clipboard_formats(
    const std::vector<std::string>& mimes, std::chrono::milliseconds timeout,
    const std::optional<std::string>& display = {});

}  // namespace brendosta::ui_support
