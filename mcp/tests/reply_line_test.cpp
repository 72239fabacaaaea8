/*
 * Checks that a reply carrying an exported file comes out byte for byte the same whether it is
 * printed whole or written in pieces with the file's Base64 kept apart from the JSON around it. A
 * fake back end supplies the file, McpServer turns a request line into a reply, and
 * write_reply_line or serve_lines sends it out. The expected text is built separately from plain
 * JSON values. Sizes sit around multiples of 3 and the piece size, where padding or a border could
 * go wrong; the last test compares passing Base64 through with decoding and encoding it again.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/base64.h"
#include "json/print.h"
#include "mcp/line_loop.h"
#include "mcp/reply_line.h"
#include "mcp/server.h"
#include "mcp/tests/fake_backend.h"

namespace brendosta::mcp {
namespace {

using testing::FakeBackend;

// An id that needs escapes, printed before the answer.
const Json kId = "a\"b\\\n";
// The raw literal keeps the JSON escapes as they travel on the line; parsed, the id equals kId.
constexpr std::string_view kExportLine =
    R"({"jsonrpc":"2.0","id":"a\"b\\\n","method":"tools/call","params":{"name":"export","arguments":{"format":"pdf"}}})";

// Makes repeatable bytes that do not cycle every 256: the i / 7 term shifts the pattern, so a
// dropped, doubled or swapped piece changes the output. For i = 7 the sum is 917 + 1 = 918, and
// the cast keeps its low 8 bits, 150.
std::string bytes_of(std::size_t n) {
    std::string b(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<char>(i * 131 + i / 7);
    return b;
}

// The reply printed whole from the answer's own value.
std::string whole_reply(const std::string& bytes, const Json& warnings) {
    // The byte count is that of the file itself, not of its longer Base64 text.
    Json file{{"bytes", bytes.size()}, {"data", base::base64_encode(bytes)}, {"format", "pdf"}};
    if (!warnings.is_null()) file["warnings"] = warnings;
    // The pretty-printed object becomes a string inside the outer JSON, so its quotes and line
    // breaks are escaped once more in the final line.
    const Json item{{"text", json::json_to_pretty_text(file, "  ")}, {"type", "text"}};
    return json::json_to_compact_text(
        Json{{"id", kId},
             {"jsonrpc", "2.0"},
             {"result", Json{{"content", Json::array({item})}, {"isError", false}}}});
}

// Holds a server whose back end gives the same export answer to whatever it is asked. The bytes
// are captured by reference and must outlive this object; the warnings are copied.
struct Exporting {
    McpServer server{std::make_unique<FakeBackend>()};
    Exporting(const std::string& bytes, const Json& warnings) {
        // The cast is valid because the member initializer above put a FakeBackend into the
        // server.
        static_cast<FakeBackend&>(server.backend()).answer =
            [&bytes, warnings](std::string_view, const Json&) -> Outcome<Json> {
            Json r{{"data", base::base64_encode(bytes)}, {"format", "pdf"}};
            if (!warnings.is_null()) r["warnings"] = warnings;
            return r;
        };
    }
};

TEST(McpReplyLine, AStreamedReplyEqualsTheWholePrint) {
    // The first warning imitates the printed start of the data member and the second has a
    // non-ASCII letter; neither may shift the place where the file is written.
    const Json warnings[] = {nullptr, Json::array({"\n  \"data\": \"", "é"})};
    const std::size_t chunks[] = {1, 3, 4, 6, 48, kEncodedChunkBytes};
    // Covers the empty file, each remainder modulo 3, and both sides of the 48-byte piece.
    for (std::size_t n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 47, 48, 49, 50, 51}) {
        const std::string bytes = bytes_of(n);
        for (const Json& w : warnings) {
            Exporting e(bytes, w);
            const std::string expected = whole_reply(bytes, w);
            auto reply = e.server.serve_reply(kExportLine);
            ASSERT_TRUE(reply);
            ASSERT_TRUE(reply->encoded) << "the file is kept apart";
            EXPECT_EQ(whole_line(*reply), expected) << n;
            EXPECT_EQ(e.server.serve_line(kExportLine), expected) << n;
            for (std::size_t chunk : chunks) {
                std::string out;
                std::size_t longest_encoded = 0;
                bool first = true;
                auto w1 = write_reply_line(
                    *reply,
                    [&](std::string_view piece) -> Outcome<void> {
                        // The first piece carries the JSON text before the file and has no size
                        // limit here, so it is left out of the measurement.
                        if (!first) longest_encoded = std::max(longest_encoded, piece.size());
                        first = false;
                        out += piece;
                        return {};
                    },
                    [&](std::string_view piece) -> Outcome<void> {
                        // The closing callback adds the line end. Calling it twice, or not at all,
                        // would make the output differ from the expected line plus one newline.
                        out += piece;
                        out += '\n';
                        return {};
                    },
                    chunk);
                ASSERT_TRUE(w1);
                EXPECT_EQ(out, expected + "\n") << n << " bytes in pieces of " << chunk;
                // A piece size is rounded down to a multiple of 3, but not below 3, and each 3
                // bytes become 4 characters: 1 and 4 both allow 4 characters, 48 allows 64. Whole
                // groups keep padding out of the middle of the file.
                EXPECT_LE(longest_encoded, std::max<std::size_t>(3, chunk / 3 * 3) / 3 * 4);
            }
        }
    }
}

TEST(McpReplyLine, TheLineLoopWritesAcrossPieceBorders) {
    // One byte short of a piece, exactly one, one byte over, and two pieces with a 2-byte rest
    // that needs padding.
    for (std::size_t n :
         {kEncodedChunkBytes - 1, kEncodedChunkBytes, kEncodedChunkBytes + 1, 2 * kEncodedChunkBytes + 2}) {
        const std::string bytes = bytes_of(n);
        Exporting e(bytes, nullptr);
        for (bool in_pieces : {true, false}) {
            bool read = false;
            std::string out;
            std::size_t parts = 0;
            LineChannel channel;
            channel.read_line = [&](std::size_t) -> Outcome<std::optional<std::string>> {
                // An empty optional means the input has ended, so the loop serves one request and
                // returns.
                if (read) return std::optional<std::string>();
                read = true;
                return std::optional<std::string>(std::string(kExportLine) + "\n");
            };
            channel.write_line = [&](std::string_view line) -> Outcome<void> {
                out += line;
                out += '\n';
                return {};
            };
            // Without write_part the loop has to send the whole reply through write_line. Both
            // callbacks append to the same string, so the output must match on either route.
            if (in_pieces)
                channel.write_part = [&](std::string_view piece) -> Outcome<void> {
                    ++parts;
                    out += piece;
                    return {};
                };
            ASSERT_TRUE(serve_lines(channel, server_handler(e.server)));
            EXPECT_EQ(out, whole_reply(bytes, nullptr) + "\n") << n;
            // With write_part unset the counter stays 0; with it set, more than one part proves
            // that the reply really was split.
            EXPECT_EQ(parts > 1, in_pieces);
        }
    }
}

TEST(McpReplyLine, ABatchPrintsTheFileInItsPlaceAndAFailedPieceEndsTheLoop) {
    const std::string bytes = bytes_of(100);
    Exporting e(bytes, nullptr);
    const std::string batch =
        "[" + std::string(kExportLine) + R"(,{"jsonrpc":"2.0","id":2,"method":"ping"}])";
    // Inside a batch the file cannot stay apart: the reply is plain text with the Base64 already
    // in it, and the ping's answer follows in request order.
    auto reply = e.server.serve_reply(batch);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->encoded);
    EXPECT_EQ(reply->text, "[" + whole_reply(bytes, nullptr) + R"(,{"id":2,"jsonrpc":"2.0","result":{}}])");

    std::string out;
    int lines = 0;
    LineChannel channel;
    channel.read_line = [&](std::size_t) -> Outcome<std::optional<std::string>> {
        // Two requests are on offer before the input ends, so the single read checked below shows
        // that the loop stopped at the failure.
        if (lines++ == 2) return std::optional<std::string>();
        return std::optional<std::string>(std::string(kExportLine));
    };
    channel.write_line = [&](std::string_view line) -> Outcome<void> {
        out += line;
        return {};
    };
    channel.write_part = [&](std::string_view piece) -> Outcome<void> {
        // The first part is accepted while the output is empty; the next one fails, in the middle
        // of the reply.
        if (!out.empty()) return failure("closed");
        out += piece;
        return {};
    };
    auto served = serve_lines(channel, server_handler(e.server));
    ASSERT_FALSE(served);
    EXPECT_EQ(served.error(), "stdio: closed");
    EXPECT_EQ(lines, 1);
    // What went out must be a clean beginning of the reply. A closing piece written after the
    // failure would break this.
    EXPECT_EQ(out, whole_reply(bytes, nullptr).substr(0, out.size()));
}

TEST(McpReplyLine, AnImageIsKeptApartAndPrintsAsItsWholeValue) {
    // No format is requested here; the back end's answer says png.
    constexpr std::string_view kPngLine =
        R"({"jsonrpc":"2.0","id":"a\"b\\\n","method":"tools/call","params":{"name":"export","arguments":{}}})";
    const std::size_t sizes[] = {0, 1, 2, 3, 4, 100, kEncodedChunkBytes + 1};
    for (std::size_t n : sizes) {
        // The header gives the 3 by 2 size that the caption must report, and the caption's byte
        // count includes the header.
        const std::string bytes = testing::png_header(3, 2) + bytes_of(n);
        McpServer server{std::make_unique<FakeBackend>()};
        static_cast<FakeBackend&>(server.backend()).answer = [&](std::string_view,
                                                                 const Json&) -> Outcome<Json> {
            return Json{{"data", base::base64_encode(bytes)}, {"format", "png"}};
        };
        const Json caption{{"bytes", bytes.size()}, {"format", "png"}, {"height", 2}, {"width", 3}};
        const Json image{{"data", base::base64_encode(bytes)}, {"mimeType", "image/png"}, {"type", "image"}};
        const Json text{{"text", json::json_to_compact_text(caption)}, {"type", "text"}};
        const std::string expected = json::json_to_compact_text(
            Json{{"id", kId},
                 {"jsonrpc", "2.0"},
                 {"result", Json{{"content", Json::array({image, text})}, {"isError", false}}}});
        auto reply = server.serve_reply(kPngLine);
        ASSERT_TRUE(reply);
        EXPECT_TRUE(reply->encoded) << "the image is kept apart";
        EXPECT_EQ(whole_line(*reply), expected) << n;
        std::string out;
        // The piece size 7 is not a multiple of 3, so at most 6 bytes, or 8 characters, may go out
        // at once. Neither callback adds a line end, hence the comparison without one.
        ASSERT_TRUE(write_reply_line(
            *reply,
            [&](std::string_view piece) -> Outcome<void> {
                out += piece;
                return {};
            },
            [&](std::string_view piece) -> Outcome<void> {
                out += piece;
                return {};
            },
            7));
        EXPECT_EQ(out, expected) << n;
        // In a batch the image is written into its place.
        auto batch = server.serve_reply("[" + std::string(kPngLine) + "]");
        ASSERT_TRUE(batch);
        EXPECT_EQ(batch->text, "[" + expected + "]");
    }
}

// The route before Base64 was passed through: the answer's data decoded, to be encoded again.
struct DecodingBackend final : ControlBackend {
    FakeBackend fake;
    Outcome<Json> call(std::string_view method, const Json& params) override {
        return fake.call(method, params);
    }
    bool can_capture_window() const override { return false; }
    std::string describe() const override { return "decoding"; }
    Outcome<std::string> render_layers(std::span<const std::uint64_t>, double) override { return {}; }
    Outcome<std::string> capture_front_window() override { return {}; }
    Outcome<ExportedFile> export_file(const Json& params) override {
        // The request is wrapped as a command, but the scripted answer ignores method and
        // parameters, so both servers in the test below receive the same data.
        auto result = call("engine.execute", Json{{"command", "file.export"}, {"params", params}});
        if (!result) return failure(std::move(result.error()));
        auto bytes = reply_data_bytes(*result);
        if (!bytes) return failure(std::move(bytes.error()));
        // Once decoded, the text is removed from the answer, leaving only the fields that describe
        // the file.
        result->erase("data");
        // The size is read before the bytes are moved into the result; afterwards the string's
        // content is unspecified. The false marks the file as raw bytes rather than Base64 text.
        const std::size_t size = bytes->size();
        return ExportedFile{std::move(*result), std::move(*bytes), false, size};
    }
};

TEST(McpReplyLine, TheEditorsBase64GoesOutAsDecodingAndEncodingWouldWriteIt) {
    const std::string png = testing::png_header(7, 5) + bytes_of(60);
    // The bytes 0xFF and 0xFE are not valid UTF-8, so both routes must also agree on how such a
    // file is shown as text.
    const std::string svg = "<svg>\xff\xfe é</svg>";
    struct Row {
        std::string format;
        std::string data;
    };
    std::vector<Row> rows;
    for (const char* format : {"png", "jpg", "webp", "svg", "pdf", "fig"}) {
        const std::string bytes = std::string_view(format) == "png"   ? png
                                  : std::string_view(format) == "svg" ? svg
                                                                      : bytes_of(100);
        const std::string b64 = base::base64_encode(bytes);
        // The cuts at 4, 32 and 36 characters fall on whole groups and stand for 3, 24 and 27
        // bytes; in a PNG, 24 bytes end just after width and height. QR== has stray bits after its
        // one byte, which would be encoded again as QQ==, so passing it on unchanged could not
        // match. The extra sign, the inner space and the extra letter damage otherwise good text.
        for (std::string data :
             {b64, "data:application/octet-stream;base64," + b64, " \n" + b64 + "\t ", b64.substr(0, 4),
              b64.substr(0, 32), b64.substr(0, 36), std::string(), std::string("QR=="), b64 + "=",
              b64.substr(0, 8) + " " + b64.substr(8), b64 + "A"})
            rows.push_back({format, data});
    }
    rows.push_back({"pdf", "not Base64 at all"});
    int kept = 0;
    for (const Row& row : rows) {
        const Json answer{{"data", row.data}, {"format", row.format}, {"warnings", Json::array({"w"})}};
        McpServer passing{std::make_unique<FakeBackend>()};
        static_cast<FakeBackend&>(passing.backend()).answer =
            [&](std::string_view, const Json&) -> Outcome<Json> { return answer; };
        auto decoding_backend = std::make_unique<DecodingBackend>();
        // Copies the same function, which refers to this row's answer, so a difference between the
        // replies can only come from the route taken.
        decoding_backend->fake.answer = static_cast<FakeBackend&>(passing.backend()).answer;
        McpServer decoding{std::move(decoding_backend)};
        const std::string line =
            R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"export","arguments":{"format":")" +
            row.format + R"("}}})";
        auto ours = passing.serve_reply(line);
        auto theirs = decoding.serve_reply(line);
        // Bad data must still produce a reply line on both routes, so that the refusals can be
        // compared as well.
        ASSERT_TRUE(ours && theirs);
        EXPECT_EQ(whole_line(*ours), whole_line(*theirs)) << row.format << " " << row.data;
        // Written in pieces of a few characters, as the line goes out.
        std::string out;
        auto add = [&](std::string_view piece) -> Outcome<void> {
            out += piece;
            return {};
        };
        // Pieces of 6 bytes are 8 characters. One callback serves for both the parts and the end,
        // so no newline is added.
        ASSERT_TRUE(write_reply_line(*ours, add, add, 6));
        EXPECT_EQ(out, whole_line(*theirs)) << row.format << " " << row.data;
        if (ours->encoded) {
            EXPECT_TRUE(ours->encoded.base64) << "the text is passed on, not decoded";
            ++kept;
        }
    }
    // The comparisons above would hold even if no file were kept apart; this count of 35 shows
    // that the pass-through route was really taken.
    EXPECT_EQ(kept, 7 * 5) << "seven good data texts for each format but svg, which is shown as text";
}

}  // namespace
}  // namespace brendosta::mcp
