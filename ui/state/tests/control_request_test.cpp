/*
 * Exercises the control channel from raw bytes to reply text: cutting a byte stream into lines
 * under a size limit, judging a single line, turning a JSON value into a request, and bringing the
 * answer back. Streams are scripted in memory, so a test chooses where reads are cut and whether
 * they finish in an end or an error. For replies, the request is the answering end and the slot,
 * filled in when the request is made, is the waiting end. They may sit on different threads, and
 * destroying an unanswered request also ends the wait.
 */
#include "ui/state/control_request.h"

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/text_reader.h"

#include <thread>

namespace brendosta::ui {
namespace {

// A byte source that hands out `text` in pieces of at most `piece` bytes, then ends (or fails).
ByteSource source_of(std::string text, std::size_t piece, bool fail_at_end = false) {
    // Text and read position sit behind a shared pointer, so copies of the returned function
    // advance one common position.
    auto state = std::make_shared<std::pair<std::string, std::size_t>>(std::move(text), 0);
    return [state, piece, fail_at_end](char* buffer, std::size_t size) -> std::optional<std::size_t> {
        auto& [bytes, pos] = *state;
        // Zero bytes reports the end of the stream and nullopt a read error; both come only after
        // the whole text was handed out.
        if (pos == bytes.size()) {
            if (fail_at_end) return std::nullopt;
            return 0;
        }
        const std::size_t n = std::min({size, piece, bytes.size() - pos});
        std::copy_n(bytes.data() + pos, n, buffer);
        pos += n;
        return n;
    };
}

TEST(ControlLines, SplitsAtLineFeedsAcrossReads) {
    // Pieces of at most three bytes cut this stream as "ab\n", "cd\r", "\n\nl" and "ast" where the
    // buffer has room, so both a CR LF pair and the last line straddle two reads.
    ControlLineReader reader(source_of("ab\ncd\r\n\nlast", 3), 100, 4);
    std::string line;
    ASSERT_EQ(reader.next(line), LineRead::line);
    EXPECT_EQ(line, "ab");
    ASSERT_EQ(reader.next(line), LineRead::line);
    // Only the line feed is taken off. The carriage return stays in the line, and the next test
    // shows that it counts towards the limit.
    EXPECT_EQ(line, "cd\r");
    ASSERT_EQ(reader.next(line), LineRead::line);
    EXPECT_EQ(line, "");
    ASSERT_EQ(reader.next(line), LineRead::line);  // the last line may end with the stream
    EXPECT_EQ(line, "last");
    EXPECT_EQ(reader.next(line), LineRead::end);
}

TEST(ControlLines, LimitCountsTheLineWithoutItsLineFeed) {
    struct Case {
        std::string stream;
        LineRead first;
    };
    // With a limit of 8, "1234567\r" is 8 bytes and passes, while "12345678\r" is 9 and is
    // refused.
    const std::vector<Case> cases = {
        {"12345678\n", LineRead::line},       // exactly the limit
        {"123456789\n", LineRead::too_long},  // one byte more
        {"12345678", LineRead::line},         // the limit, then the stream ends
        {"1234567\r\n", LineRead::line},     {"12345678\r\n", LineRead::too_long},
    };
    for (const Case& c : cases) {
        ControlLineReader reader(source_of(c.stream, 5), 8, 8);
        std::string line;
        EXPECT_EQ(reader.next(line), c.first) << c.stream;
        // Even a refused line leaves no more than the limit plus one byte in the caller's string,
        // however long the input is.
        EXPECT_LE(line.size(), 9u);
    }
}

TEST(ControlLines, AReadErrorLosesThePartialLine) {
    // The complete line before the error is still delivered. The unfinished one is not, unlike at
    // a regular end of stream, where a last line without a line feed counts.
    ControlLineReader reader(source_of("ok\npartial", 64, true), 100, 16);
    std::string line;
    ASSERT_EQ(reader.next(line), LineRead::line);
    EXPECT_EQ(reader.next(line), LineRead::failed);
}

TEST(ControlLines, VerdictOfALine) {
    EXPECT_TRUE(std::holds_alternative<SkipLine>(read_control_line("")));
    EXPECT_TRUE(std::holds_alternative<SkipLine>(read_control_line("   \t ")));
    EXPECT_TRUE(
        std::holds_alternative<SkipLine>(read_control_line("\xC2\xA0 \xE3\x80\x80")));  // Unicode spaces
    // The byte FF never occurs in UTF-8, so this closes the connection, whereas text that is
    // readable but malformed JSON gives a BadLine with an error to report.
    EXPECT_TRUE(std::holds_alternative<CloseConnection>(read_control_line("{\"id\":\"\xFF\"}")));
    auto two = read_control_line("{} {}");
    ASSERT_TRUE(std::holds_alternative<BadLine>(two));
    EXPECT_TRUE(std::get<BadLine>(two).error.starts_with("bad JSON: "));
    // A trailing carriage return is JSON whitespace, so senders that end lines with CR LF are
    // understood.
    auto crlf = read_control_line("{\"id\":1}\r");
    ASSERT_TRUE(std::holds_alternative<json::Json>(crlf));
}

TEST(ControlLines, RequestFieldsFromAnyValue) {
    std::shared_ptr<ReplySlot> slot;
    // A value that isn't an object still makes a request, with a null id, an empty method and
    // empty parameters.
    ControlRequest none = control_request_from_value(json::Json::array(), slot);
    EXPECT_TRUE(none.id.is_null());
    EXPECT_EQ(none.method, "");
    EXPECT_EQ(none.params, json::Json::object());

    auto value = json::json_value_from_text(R"({"id":{"k":1},"method":5,"params":null})");
    ASSERT_TRUE(value);
    ControlRequest r = control_request_from_value(*value, slot);
    // The id is kept as whatever JSON it is, while a method that isn't a string reads as empty.
    // Missing parameters become an empty object, but an explicit null stays null.
    EXPECT_EQ(r.id, (json::Json{{"k", 1}}));
    EXPECT_EQ(r.method, "");
    EXPECT_TRUE(r.params.is_null());  // null is passed on as null
}

TEST(ControlLines, ReplyTextsAreCompactWithSortedKeys) {
    EXPECT_EQ(control_reply_text(nullptr, tl::unexpected(std::string("message too large"))),
              "{\"error\":\"message too large\",\"id\":null,\"ok\":false}\n");
    EXPECT_EQ(control_reply_text("a", json::Json{{"z", 1}, {"b", true}}),
              "{\"id\":\"a\",\"ok\":true,\"result\":{\"b\":true,\"z\":1}}\n");
}

// A result written as text beforehand gives the line its tree gives, whatever the id.
TEST(ControlLines, WrittenResultsGiveTheTreesLine) {
    // The third id holds quotes and a line feed. Unescaped, the line feed would end the reply
    // early, as replies are one line each.
    const json::Json ids[] = {nullptr, 7, -2, "a \"quoted\"\n id", json::Json{{"k", 1.5}}};
    const json::Json results[] = {nullptr, "text", json::Json{{"z", 1}, {"b", json::Json::array({1, "x"})}}};
    for (const json::Json& id : ids) {
        for (const json::Json& result : results) {
            std::shared_ptr<ReplySlot> slot;
            ControlRequest r = control_request_from_value(json::Json{{"id", id}}, slot);
            r.answer_written(json::json_to_compact_text(result));
            auto reply = wait_for_reply(*slot, std::chrono::seconds(5));
            ASSERT_TRUE(reply && reply->written);
            EXPECT_EQ(control_reply_text(*reply), control_reply_text(id, result))
                << id.dump() << result.dump();
        }
    }
}

TEST(ControlLines, ReplyChannelCarriesOneAnswerOrReportsTheDroppedSender) {
    std::shared_ptr<ReplySlot> slot;
    ControlRequest r = control_request_from_value(json::Json{{"id", 7}}, slot);
    std::thread ui([&] {
        r.answer(json::Json("first"));
        r.answer(json::Json("second"));
    });
    auto reply = wait_for_reply(*slot, std::chrono::seconds(5));
    // Joined before the assertion, because a failed ASSERT returns at once and destroying a
    // joinable std::thread terminates the program.
    ui.join();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->id, 7);
    EXPECT_EQ(*reply->outcome, "first");

    // The request dies at its closing brace without an answer, which must wake the waiting side
    // with no reply.
    std::shared_ptr<ReplySlot> dropped;
    { ControlRequest gone = control_request_from_value(json::Json::object(), dropped); }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(wait_for_reply(*dropped, std::chrono::seconds(30)));
    // Five seconds is far below the 30 second timeout, so passing shows that the drop ended the
    // wait and not the clock.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// A spinning wait gets the answer whether it comes while the receiver watches or after it went to sleep,
// and a dropped sender ends the watch at once.
TEST(ControlLines, SpinningWaitGetsEarlyAndLateAnswers) {
    for (const auto delay : {std::chrono::microseconds(0), std::chrono::microseconds(20'000)}) {
        std::shared_ptr<ReplySlot> slot;
        ControlRequest r = control_request_from_value(json::Json{{"id", 3}}, slot);
        std::thread ui([&] {
            std::this_thread::sleep_for(delay);
            r.answer(json::Json("done"));
        });
        auto reply = wait_for_reply(*slot, std::chrono::seconds(5), kReplySpin);
        ui.join();
        ASSERT_TRUE(reply) << delay.count();
        EXPECT_EQ(*reply->outcome, "done");
    }
    const auto start = std::chrono::steady_clock::now();
    std::shared_ptr<ReplySlot> dropped;
    { ControlRequest gone = control_request_from_value(json::Json::object(), dropped); }
    EXPECT_FALSE(wait_for_reply(*dropped, std::chrono::seconds(30), std::chrono::seconds(20)));
    std::shared_ptr<ReplySlot> late;
    // Held in an optional so that the other thread can destroy the request while this one is
    // already waiting.
    std::optional<ControlRequest> pending = control_request_from_value(json::Json::object(), late);
    std::thread drop([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pending.reset();
    });
    // The spin may last 20 seconds, yet both waits together must finish within five, so the drop
    // has to be noticed during the spin itself.
    EXPECT_FALSE(wait_for_reply(*late, std::chrono::seconds(30), std::chrono::seconds(20)));
    drop.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace brendosta::ui
