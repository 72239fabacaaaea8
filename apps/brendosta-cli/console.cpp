/*
 * Buffers output and splits input into lines. OutStream collects bytes and hands them in blocks to
 * the write_through of its subclass. The first failure is kept and further output dropped, so
 * callers can write freely and ask for the error after a flush. On the input side both line
 * sources return at most limit bytes per call, and report ended once no byte is left.
 */
#include "apps/brendosta-cli/console.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace brendosta::cli {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

void OutStream::write(std::string_view bytes) {
    if (error_) return;
    buffer_.append(bytes);
    if (buffer_.size() >= kBufferSize) flush();
}

void OutStream::flush() {
    if (error_ || buffer_.empty()) return;
    auto done = write_through(buffer_);
    buffer_.clear();
    if (!done) error_ = std::move(done.error());
}

FdOutStream::~FdOutStream() {
    // Flushed here because write_through is virtual: by the time the base destructor runs, this
    // override is gone.
    flush();
}

tl::expected<void, std::string> FdOutStream::write_through(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EPIPE) note_reader_gone();
            return tl::unexpected(std::string(std::strerror(errno)));
        }
        // A write may take fewer bytes than asked, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

tl::expected<void, std::string> StringOutStream::write_through(std::string_view bytes) {
    if (fail_text_) {
        if (fail_reader_gone_) note_reader_gone();
        return tl::unexpected(*fail_text_);
    }
    text_.append(bytes);
    return {};
}

tl::expected<InputLine, std::string> FdLineSource::read_line(std::size_t limit) {
    InputLine line;
    for (;;) {
        std::string_view have = std::string_view(pending_).substr(start_);
        std::size_t lf = have.substr(0, limit).find('\n');
        // A piece ends at its line feed, at the limit or at the end of input: with a limit of 4,
        // `abcdef\n` comes back as `abcd` and then `ef\n`.
        if (lf != std::string_view::npos || have.size() >= limit || (eof_ && !have.empty())) {
            std::size_t take = lf != std::string_view::npos ? lf + 1 : std::min(have.size(), limit);
            line.bytes.assign(have.substr(0, take));
            start_ += take;
            return line;
        }
        if (eof_) {
            line.ended = true;
            return line;
        }
        // Keep the unread tail at the front so the buffer never grows past one line and one read.
        if (start_ > 0) {
            pending_.erase(0, start_);
            start_ = 0;
        }
        std::size_t old = pending_.size();
        // Fewer than limit bytes are pending here, so the chunk is at least 1 and a read of 0 can
        // only mean end of input.
        std::size_t chunk = std::min<std::size_t>(kBufferSize, limit - old);
        pending_.resize(old + chunk);
        ssize_t n = ::read(fd_, pending_.data() + old, chunk);
        if (n < 0) {
            pending_.resize(old);
            if (errno == EINTR) continue;
            return tl::unexpected(std::string(std::strerror(errno)));
        }
        pending_.resize(old + static_cast<std::size_t>(n));
        if (n == 0) eof_ = true;
    }
}

tl::expected<InputLine, std::string> StringLineSource::read_line(std::size_t limit) {
    InputLine line;
    if (pos_ >= text_.size()) {
        line.ended = true;
        return line;
    }
    std::string_view rest = std::string_view(text_).substr(pos_, limit);
    std::size_t lf = rest.find('\n');
    std::size_t take = lf == std::string_view::npos ? rest.size() : lf + 1;
    line.bytes.assign(rest.substr(0, take));
    pos_ += take;
    return line;
}

}  // namespace brendosta::cli
