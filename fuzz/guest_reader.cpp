// What a host sends a guest, message by message, as the guest's reader takes it: frames decoded with
// the wire's limit and handed on until one ends the connection, then a new connection's reader goes on
// with the same resume point. Whatever arrives, nothing crashes, the reader's peer list stays bounded,
// and within one welcome the resume point's sequence never goes back.
//
// Input: frames, each a two-byte little-endian length and that many bytes (at most 64 frames).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "collab-net/guest.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;
using namespace brendosta::collab_net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kMaxFrames = 64;
    constexpr std::size_t kLimit = std::size_t{1} << 20;
    GuestConfig config;
    config.server = ServerAddress{"127.0.0.1:47900", "/", false};
    config.file = "f";
    config.token = "tttttttttttttttt";
    config.display_name = "Fuzz";
    config.settings.max_join_message_bytes = kLimit;
    std::size_t events = 0;
    GuestOutbox outbox{[&](engine::LiveEvent) { ++events; },
                       [&](std::uint32_t, const Presence&) { ++events; }, [&](ServerMessage) { ++events; }};
    GuestReceiver receiver;
    GuestSender sender = receiver.sender();
    SharedResume resume;
    ReaderState state;
    std::uint32_t connection = 1;
    std::optional<Resume> last;

    std::size_t at = 0;
    for (std::size_t n = 0; n < kMaxFrames && at + 2 <= size; ++n) {
        const std::size_t length = data[at] | (std::size_t{data[at + 1]} << 8);
        at += 2;
        const std::size_t take = std::min(length, size - at);
        const std::string_view frame(reinterpret_cast<const char*>(data + at), take);
        at += take;
        auto decoded = decode_server_message(frame, kLimit);
        if (!decoded) continue;
        const bool is_welcome = std::holds_alternative<server::Welcome>(*decoded);
        auto end = guest_on_message(std::move(*decoded), config, outbox, state, resume, sender, connection);
        const std::optional<Resume> now = resume.get();
        if (!is_welcome && last && now) {
            FUZZ_CHECK(now->seq >= last->seq, "the resume point goes back only with a welcome");
            FUZZ_CHECK(now->session == last->session && now->client_id == last->client_id,
                       "only a welcome changes the session resumed");
        }
        if (last) FUZZ_CHECK(now.has_value(), "a resume point once known stays known");
        last = now;
        FUZZ_CHECK(state.peers.size() <= kMaxGuestPeers, "the peer list stays bounded");
        if (end) {
            state = ReaderState{};
            ++connection;
        }
        // The writer's side of the channel: what the reader sent is taken.
        bool closed = false;
        (void)receiver.take_queued(closed);
    }
    return 0;
}
