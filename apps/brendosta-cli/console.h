#pragma once
// The standard streams as the console program uses them: raw bytes out (no locale, no conversion), the
// first write error kept (a reader that went away, as `| head` does, is told apart so that the program
// can stop quietly), and a line reader for the MCP loop that never holds more than its limit of one line.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace brendosta::cli {

class OutStream {
  public:
    virtual ~OutStream() = default;
    // Nothing more is written after the first failure.
    void write(std::string_view bytes);
    void flush();
    bool failed() const { return error_.has_value(); }
    // The system's text of the first failure.
    const std::optional<std::string>& error() const { return error_; }
    // The first failure was a pipe whose reader has closed it (EPIPE).
    bool reader_gone() const { return reader_gone_; }

  protected:
    // Called by write_through before it reports EPIPE.
    void note_reader_gone() { reader_gone_ = true; }
    // Writes every byte or reports the failure's text.
    virtual tl::expected<void, std::string> write_through(std::string_view bytes) = 0;

  private:
    std::string buffer_;
    std::optional<std::string> error_;
    bool reader_gone_ = false;
};

// A file descriptor. Writes are kept in a buffer of 64 KiB until it fills or flush() is called.
class FdOutStream final : public OutStream {
  public:
    explicit FdOutStream(int fd) : fd_(fd) {}
    ~FdOutStream() override;

  protected:
    tl::expected<void, std::string> write_through(std::string_view bytes) override;

  private:
    int fd_;
};

// Collects everything written (tests, and output built before it is known to be wanted).
class StringOutStream final : public OutStream {
  public:
    const std::string& text() {
        flush();
        return text_;
    }
    // Every later write fails with this text (as a closed pipe when `reader_gone`).
    void fail_with(std::string text, bool reader_gone = false) {
        fail_text_ = std::move(text);
        fail_reader_gone_ = reader_gone;
    }

  protected:
    tl::expected<void, std::string> write_through(std::string_view bytes) override;

  private:
    std::string text_;
    std::optional<std::string> fail_text_;
    bool fail_reader_gone_ = false;
};

// One line of input, at most `limit` bytes of it (the line feed included when it came within them).
struct InputLine {
    std::string bytes;
    bool ended = false;  // no byte was read: end of input
};

class LineSource {
  public:
    virtual ~LineSource() = default;
    virtual tl::expected<InputLine, std::string> read_line(std::size_t limit) = 0;
};

class FdLineSource final : public LineSource {
  public:
    explicit FdLineSource(int fd) : fd_(fd) {}
    tl::expected<InputLine, std::string> read_line(std::size_t limit) override;

  private:
    int fd_;
    std::string pending_;
    std::size_t start_ = 0;
    bool eof_ = false;
};

class StringLineSource final : public LineSource {
  public:
    explicit StringLineSource(std::string text) : text_(std::move(text)) {}
    tl::expected<InputLine, std::string> read_line(std::size_t limit) override;

  private:
    std::string text_;
    std::size_t pos_ = 0;
};

// What one run of the console program writes to and reads from.
struct Console {
    OutStream& out;
    OutStream& err;
    LineSource* in = nullptr;
};

}  // namespace brendosta::cli
