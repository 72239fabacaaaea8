// The note beside a recovery copy of an online file, over any bytes: a note that reads has one-line
// server and file names and writes back, in the form the editor writes it, to text that reads again
// to the same note.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "apps/brendosta/recovery.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto note = app::parse_online_note(bytes);
    if (!note) return 0;
    FUZZ_CHECK(note->server.find('\n') == std::string::npos, "the server is one line");
    FUZZ_CHECK(note->file.find('\n') == std::string::npos, "the file is one line");
    if (!note->server.empty() && note->server.back() == '\r') return 0;
    if (!note->file.empty() && note->file.back() == '\r') return 0;
    const std::string text =
        fmt::format("{}\n{}\n{} {} {}", note->server, note->file, note->session, note->client, note->seq);
    auto again = app::parse_online_note(text);
    FUZZ_CHECK(again.has_value(), "the written note reads again");
    FUZZ_CHECK(again->server == note->server && again->file == note->file &&
                   again->session == note->session && again->client == note->client &&
                   again->seq == note->seq,
               "to the same note");
    return 0;
}
