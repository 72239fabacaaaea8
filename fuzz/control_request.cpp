// Whatever a client sends on the control port, the request reader splits it into lines within the
// limit, never holds more than the limit and one byte of a line, and every verdict leads to a reply line
// that is one valid JSON object (or to no reply), the same line whether the result was a tree or written
// as text. The first byte picks the read size, so lines are cut at every place across reads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "json/print.h"
#include "json/text_reader.h"
#include "ui/state/control_request.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t pos = 0;
    constexpr std::size_t kLimit = 256;
    ui::ControlLineReader reader(
        [&](char* buffer, std::size_t want) -> std::optional<std::size_t> {
            const std::size_t n = std::min({want, piece, stream.size() - pos});
            std::copy_n(stream.data() + pos, n, buffer);
            pos += n;
            return n;
        },
        kLimit, 16);
    std::string line;
    for (int lines = 0; lines < 10000; ++lines) {
        const ui::LineRead read = reader.next(line);
        if (read == ui::LineRead::end) break;
        FUZZ_CHECK(read != ui::LineRead::failed, "the source never fails");
        FUZZ_CHECK(line.size() <= kLimit + 1, "at most the limit and one byte of a line");
        if (read == ui::LineRead::too_long) break;
        FUZZ_CHECK(line.find('\n') == std::string::npos, "a line holds no line feed");
        ui::LineVerdict verdict = ui::read_control_line(line);
        if (auto* value = std::get_if<json::Json>(&verdict)) {
            std::shared_ptr<ui::ReplySlot> slot;
            ui::ControlRequest request = ui::control_request_from_value(*value, slot);
            request.answer(request.params);
            auto reply = ui::wait_for_reply(*slot, std::chrono::milliseconds(0));
            FUZZ_CHECK(reply.has_value(), "an answer reaches the connection");
            const std::string text = ui::control_reply_text(reply->id, reply->outcome);
            FUZZ_CHECK(text.back() == '\n', "a reply ends with its line feed");
            auto parsed = json::json_value_from_text(std::string_view(text).substr(0, text.size() - 1));
            FUZZ_CHECK(parsed && parsed->is_object(), "a reply is one JSON object");
            // The same result written as text beforehand gives the same line.
            ui::ControlRequest again = ui::control_request_from_value(*value, slot);
            again.answer_written(json::json_to_compact_text(again.params));
            auto written = ui::wait_for_reply(*slot, std::chrono::milliseconds(0));
            FUZZ_CHECK(written.has_value(), "a written answer reaches the connection");
            FUZZ_CHECK(ui::control_reply_text(*written) == text, "a written result gives the tree's line");
        } else if (auto* bad = std::get_if<ui::BadLine>(&verdict)) {
            const std::string text = ui::control_reply_text(nullptr, tl::unexpected(bad->error));
            auto parsed = json::json_value_from_text(std::string_view(text).substr(0, text.size() - 1));
            FUZZ_CHECK(parsed && parsed->is_object(), "an error reply is one JSON object");
            break;
        } else if (std::holds_alternative<ui::CloseConnection>(verdict)) {
            break;
        }
    }
    return 0;
}
