/*
 * Draws the random values that identify a hosted session, checks a guest's invite against them,
 * and describes the running session to its host. A failure travels back as text in the expected
 * value, and each caller passes it on before using any bytes. The listening address is chosen
 * before the hub starts, while the connection info is built afterwards from what the hub reports,
 * so its links carry the port really in use.
 */
#include "collab-net/join.h"

#include <array>
#include <cstdint>

#include <fmt/format.h>

#include "base/openssl_library.h"
#include "collab/host_session.h"
#include "platform/ip_address.h"

namespace brendosta::collab_net {

namespace {

tl::unexpected<std::string> fail(std::string text) {
    return tl::unexpected(std::move(text));
}

template <std::size_t N>
tl::expected<std::array<unsigned char, N>, std::string> random_bytes() {
    std::array<unsigned char, N> out{};
    // Only a return of 1 means the buffer was filled. Any other result must not let the zeroed
    // array out as if it were random.
    if (RAND_bytes(out.data(), static_cast<int>(N)) != 1) {
        // Stands as the reason when the OpenSSL error queue is empty.
        char text[256] = "the generator failed";
        if (unsigned long e = ERR_get_error(); e != 0) ERR_error_string_n(e, text, sizeof text);
        return fail(fmt::format("no secure random numbers: {}", text));
    }
    return out;
}

}  // namespace

tl::expected<std::string, std::string> random_token() {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    auto bytes = random_bytes<16>();
    if (!bytes) return fail(std::move(bytes.error()));
    std::string out;
    std::uint32_t bits = 0;
    int held = 0;
    for (unsigned char b : *bytes) {
        // Older bits run off the top of the unsigned value harmlessly, since the mask below picks
        // just six. A first byte of 255 gives index 63, '_', and leaves two bits held.
        bits = (bits << 8) | b;
        held += 8;
        while (held >= 6) {
            held -= 6;
            out += kAlphabet[(bits >> held) & 63];
        }
    }
    // 128 bits make 21 full characters and leave two bits, which are padded with four zeros on the
    // right. Left-over bits 11 become 48, 'w'.
    if (held > 0) out += kAlphabet[(bits << (6 - held)) & 63];
    return out;
}

tl::expected<HostedIdentity, std::string> hosted_identity(bool with_join_code) {
    if (with_join_code) {
        auto bytes = random_bytes<8>();
        if (!bytes) return fail(std::move(bytes.error()));
        std::uint64_t n = 0;
        for (unsigned char b : *bytes)
            n = (n << 8) | b;
        // 44 bits are exactly 11 hex digits, and the zero padding keeps that length: 255 becomes
        // local-000000000ff.
        return HostedIdentity{"local", fmt::format("local-{:011x}", n & ((std::uint64_t{1} << 44) - 1))};
    }
    auto id = random_bytes<8>();
    if (!id) return fail(std::move(id.error()));
    auto token = random_token();
    if (!token) return fail(std::move(token.error()));
    std::string file;
    // Two digits per byte keep the length fixed: 10 is written as 0a.
    for (unsigned char b : *id)
        file += fmt::format("{:02x}", b);
    return HostedIdentity{std::move(file), std::move(*token)};
}

tl::expected<std::uint64_t, std::string> random_session_epoch() {
    auto bytes = random_bytes<8>();
    if (!bytes) return fail(std::move(bytes.error()));
    std::uint64_t n = 0;
    for (unsigned char b : *bytes)
        n = (n << 8) | b;
    return n;
}

// A stale invite is told apart from a wrong token by its file id. Sessions with a join code all
// use the file "local", so an old invite to one of those passes the first test and fails on the
// token.
tl::expected<void, std::string> check_invite(std::string_view file, std::string_view token,
                                             std::string_view session_file, std::string_view session_token) {
    if (file != session_file) return fail("this invite is for another file or an earlier session");
    if (!collab::tokens_equal(token, session_token)) return fail("wrong session token");
    return {};
}

tl::expected<std::string, std::string> listen_host(const engine::BindTarget& bind,
                                                   const std::optional<std::string>& lan) {
    switch (bind.kind) {
        case engine::BindTarget::Kind::local:
            return std::string("127.0.0.1");
        case engine::BindTarget::Kind::lan:
            if (!lan) {
                return fail(
                    "this machine has no local network address (connect to a network, or share on this "
                    "machine "
                    "only)");
            }
            return *lan;
        case engine::BindTarget::Kind::address:
            break;
    }
    // Returned unchecked; LiveNetwork::host parses it and refuses what is not an IP address.
    return bind.address;
}

std::uint16_t listen_port(const std::optional<std::uint16_t>& port, std::uint16_t fallback) {
    // Only a missing port takes the fallback; an explicit 0 is passed on.
    return port.value_or(fallback);
}

ServerAddress hosted_address(const HubStarted& hub) {
    // A colon occurs in IPv6 text but not in IPv4. The brackets keep the port apart: ::1 with port
    // 47900 becomes [::1]:47900.
    const bool v6 = hub.host.find(':') != std::string::npos;
    const std::string host = v6 ? "[" + hub.host + "]" : hub.host;
    return ServerAddress{fmt::format("{}:{}", host, hub.port), "/", false};
}

engine::ConnectionInfo hosted_connection_info(const HubStarted& hub, const HostedIdentity& identity,
                                              const model::Document& document) {
    const ServerAddress address = hosted_address(hub);
    engine::ConnectionInfo info;
    info.name = hub.name;
    info.color = hub.color;
    info.file_name = document.name;
    for (model::NodeId page : document.pages) {
        if (info.pages.size() >= engine::kMaxLivePages) break;
        const model::Node* n = document.nodes.find(page);
        // A page id without a node still gets its entry, with an empty name.
        info.pages.push_back(engine::PageEntry{page, n ? n->name : std::string()});
    }
    info.invite_link = invite_link_text(address, identity.file, identity.token, hub.welcome_bytes);
    info.url = join_url(address, identity.file, identity.token);
    info.address = address.host_port;
    info.client_id = hub.client_id;
    info.role = engine::LiveRole::host;
    const auto ip = platform::parse_ip_address(hub.host);
    info.network = !(ip && ip->canonical().is_loopback());
    info.access = engine::LinkAccess::edit;
    return info;
}

}  // namespace brendosta::collab_net
