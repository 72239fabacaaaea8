// The console's line reader over a pipe that brings the input in small pieces: every byte comes back
// once and in order, no line is longer than the limit, and only a line cut at the limit or the last one
// lacks its line feed.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "apps/brendosta-cli/console.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t limit = 1 + data[0] % 64;
    const std::size_t piece = 1 + data[1] % 16;
    const std::string input(reinterpret_cast<const char*>(data + 2), size - 2);
    int fds[2];
    if (::pipe(fds) != 0) return 0;
    std::thread writer([&] {
        for (std::size_t at = 0; at < input.size();) {
            const ssize_t n = ::write(fds[1], input.data() + at, std::min(piece, input.size() - at));
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
    });
    cli::FdLineSource source(fds[0]);
    std::string seen;
    for (;;) {
        auto line = source.read_line(limit);
        FUZZ_CHECK(line.has_value(), "a pipe reads");
        if (line->ended) break;
        const std::string& bytes = line->bytes;
        FUZZ_CHECK(!bytes.empty() && bytes.size() <= limit, "a line holds 1 to limit bytes");
        const std::size_t feed = bytes.find('\n');
        FUZZ_CHECK(feed == std::string::npos || feed + 1 == bytes.size(), "a line feed ends its line");
        if (feed == std::string::npos)
            FUZZ_CHECK(bytes.size() == limit || seen.size() + bytes.size() == input.size(),
                       "a line without its feed is cut at the limit or is the last");
        seen += bytes;
    }
    writer.join();
    ::close(fds[0]);
    FUZZ_CHECK(seen == input, "every byte comes back once, in order");
    return 0;
}
