/*
 * Reads pasted server addresses and invites and prints them back as URLs and links. parse_invite
 * picks a form by scheme: ws and wss text goes whole through parse_server_address, while a pelto
 * link is split into query pairs whose server value takes that same path and whose host value
 * needs only is_host_with_port. Both forms then meet in one check of code, file, token and size.
 * The printers add no percent-escapes and rely on the narrow character sets that the parsers
 * enforce. Nothing here keeps state between calls.
 */
#include "collab-net/address.h"

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/unicode.h"
#include "collab/join_codes.h"
#include "platform/ip_address.h"

namespace brendosta::collab_net {

namespace {

constexpr std::string_view kNotAnAddress =
    "that's not a server address: expected ws://host:port/ or wss://host/";
constexpr std::string_view kBadPath = "the address's path has characters a server path can't have";
// parse_invite searches an error for the word "host" to tell this message from the path and escape
// errors, so its wording, and theirs, decides what the user is shown.
constexpr std::string_view kBadHost =
    "the address's host isn't a host name or IP address with a port (like 192.168.1.20:47900)";
constexpr std::string_view kBrokenEscape = "a broken %-escape";
constexpr std::string_view kNotAnInvite =
    "that's not a live session invite: expected pelto://join?host=…&file=…&token=… or "
    "ws://host:port/?file=…&token=…";
constexpr std::string_view kBadServer = "the invite link's server isn't a ws:// or wss:// address";
constexpr std::string_view kBadInviteHost =
    "the invite link's host isn't an address with a port (like 192.168.1.20:47900)";
constexpr std::string_view kBadCode = "the link's join code isn't one";
constexpr std::string_view kNoFile = "the invite link has no valid file id";
constexpr std::string_view kNoToken = "the invite link has no valid token";
constexpr std::string_view kCodeNotFile = "that names a join code, not a file: join with it first";

// A slash at the end of the path isn't counted against this.
constexpr std::size_t kMaxPathChars = 256;
// The longest host name DNS allows in text form. It applies to the name without its port; IP
// addresses are accepted before this check.
constexpr std::size_t kMaxHostChars = 253;

tl::unexpected<std::string> fail(std::string_view text) {
    return tl::unexpected(std::string(text));
}

// With no percent sign, question mark or ampersand allowed, a path can stand unescaped inside the
// server value of an invite link.
bool is_path_char(char c) {
    return base::ascii_alnum(c) || c == '-' || c == '.' || c == '/' || c == '_' || c == '~';
}
// Both bounds are inclusive. The characters allowed are ones that need no escaping in a query,
// which lets file ids and tokens be printed as they are.
bool is_id_text(std::string_view s, std::size_t min, std::size_t max) {
    if (s.size() < min || s.size() > max) return false;
    for (char c : s)
        if (!base::ascii_alnum(c) && c != '-' && c != '_') return false;
    return true;
}

// Returns -1 for a character that isn't a hex digit, which the decoder also uses for a digit past
// the end.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A plus sign becomes a space and a percent sign takes two hex digits: "%41" gives 4 * 16 + 1 =
// 65, the letter A.
tl::expected<std::string, std::string> decode_query_value(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '+') {
            out += ' ';
        } else if (v[i] == '%') {
            // The bounds are checked before each digit is read, so a value ending in "%4" fails as
            // a broken escape instead of reading past the end.
            const int hi = i + 1 < v.size() ? hex_value(v[i + 1]) : -1;
            const int lo = i + 2 < v.size() ? hex_value(v[i + 2]) : -1;
            if (hi < 0 || lo < 0) return fail(kBrokenEscape);
            out += static_cast<char>(hi * 16 + lo);
            // Skips the two digits; the loop's own step passes the percent sign.
            i += 2;
        } else {
            out += v[i];
        }
    }
    // Checked on the finished text, because one character may be spread over several escapes, as
    // in "%C3%A9".
    if (!base::is_valid_utf8(out)) return fail(kBrokenEscape);
    return out;
}

std::string_view host_part(std::string_view host_port) {
    const std::size_t colon = host_port.rfind(':');
    return colon == std::string_view::npos ? host_port : host_port.substr(0, colon);
}

}  // namespace

// The result is a view into the caller's text. Quotes and brackets needn't match, and white space
// inside them stays, since it is trimmed only once, at the start.
std::string_view trim_address_text(std::string_view text) {
    text = base::trim_white_space(text);
    auto strip = [](char c) { return c == '"' || c == '\'' || c == '<' || c == '>'; };
    while (!text.empty() && strip(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && strip(text.back()))
        text.remove_suffix(1);
    return text;
}

bool is_host_with_port(std::string_view text) {
    // A text that reads as an IP socket address is settled here, with only port 0 refused; the
    // host name rules below never see it.
    if (auto sa = platform::parse_ip_socket_address(text)) return sa->port != 0;
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return false;
    auto port = platform::parse_port_number(text.substr(colon + 1));
    if (!port || *port == 0) return false;
    const std::string_view host = text.substr(0, colon);
    // Brackets, colons and underscores also fail in the loop that follows, so a malformed IPv6
    // address can't pass as a name.
    if (host.empty() || host.size() > kMaxHostChars || host[0] == '-' || host[0] == '.') return false;
    for (char c : host)
        if (!base::ascii_alnum(c) && c != '-' && c != '.') return false;
    return true;
}

// For a name only the part before the last colon is compared, and the port after it isn't checked.
// A bare "localhost" without a colon is not loopback.
bool is_loopback(std::string_view host_port) {
    if (auto sa = platform::parse_ip_socket_address(host_port)) return sa->ip.is_loopback();
    return host_port.rfind(':') != std::string_view::npos &&
           base::ascii_iequal(host_part(host_port), "localhost");
}

// Pairs keep their order and duplicates. Values are decoded but names are compared as written, and
// one broken escape fails the whole query.
tl::expected<QueryPairs, std::string> parse_query_pairs(std::string_view query) {
    QueryPairs pairs;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // Doubled or trailing ampersands add nothing: "a=1&&b=2" gives two pairs.
        if (piece.empty()) continue;
        // Only the first equals sign splits, so "a=b=c" has the value "b=c", and a piece without
        // one gets an empty value.
        const std::size_t eq = piece.find('=');
        std::string name(piece.substr(0, eq));
        auto value =
            decode_query_value(eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1));
        if (!value) return tl::unexpected(std::move(value.error()));
        pairs.emplace_back(std::move(name), std::move(*value));
    }
    return pairs;
}

// The first pair of that name wins. A name with an empty value returns an empty string, not
// nullopt.
std::optional<std::string> query_param(const QueryPairs& pairs, std::string_view name) {
    for (const auto& [n, v] : pairs)
        if (n == name) return v;
    return std::nullopt;
}

std::optional<std::string> server_key_param(const QueryPairs& pairs) {
    return query_param(pairs, "key");
}

// Cuts scheme, query, path and host in that order, then validates each. An address without a path
// gets "/", and one without a port gets 443 for wss or 80 for ws.
tl::expected<ParsedAddress, std::string> parse_server_address(std::string_view text) {
    text = trim_address_text(text);
    if (text.size() > kMaxAddressBytes) return fail(kNotAnAddress);
    const std::size_t sep = text.find("://");
    if (sep == std::string_view::npos) return fail(kNotAnAddress);
    ParsedAddress out;
    const std::string_view scheme = text.substr(0, sep);
    if (base::ascii_iequal(scheme, "wss"))
        out.address.secure = true;
    else if (!base::ascii_iequal(scheme, "ws"))
        return fail(kNotAnAddress);

    std::string_view rest = text.substr(sep + 3);
    std::string_view query;
    // The query goes first, so that a slash inside it isn't taken for the start of the path.
    if (const std::size_t q = rest.find('?'); q != std::string_view::npos) {
        query = rest.substr(q + 1);
        rest = rest.substr(0, q);
    }
    std::string_view host = rest;
    std::string_view path = "/";
    if (const std::size_t slash = rest.find('/'); slash != std::string_view::npos) {
        host = rest.substr(0, slash);
        path = rest.substr(slash);
    }

    // A colon inside the brackets of an IPv6 address is no port.
    const std::size_t colon = host.rfind(':');
    // In "[::1]" the last colon follows another colon and not the closing bracket, so it has no
    // port and becomes "[::1]:80" for ws. In "[::1]:9000" the colon follows the bracket and does
    // start a port.
    bool has_port = colon != std::string_view::npos;
    if (has_port && host.starts_with('[') && (colon == 0 || host[colon - 1] != ']')) has_port = false;
    if (has_port && host.find(']', colon) != std::string_view::npos) has_port = false;
    out.address.host_port =
        has_port ? std::string(host) : fmt::format("{}:{}", host, out.address.secure ? 443 : 80);
    if (!is_host_with_port(out.address.host_port)) return fail(kBadHost);

    // The slash a path gains at its end is not counted, so that a kept path prints back to one that reads.
    if (path.empty() || base::char_count(path) - (path.ends_with('/') ? 1 : 0) > kMaxPathChars ||
        path[0] != '/')
        return fail(kBadPath);
    for (char c : path)
        if (!is_path_char(c)) return fail(kBadPath);
    out.address.path = std::string(path);
    // Keeps the rule that a stored path ends with a slash: "/team" is kept as "/team/".
    if (!path.ends_with('/')) out.address.path += '/';

    auto pairs = parse_query_pairs(query);
    if (!pairs) return tl::unexpected(std::move(pairs.error()));
    out.query = std::move(*pairs);
    return out;
}

// No separator is needed before the path, which starts with a slash.
std::string server_url(const ServerAddress& a) {
    return fmt::format("{}://{}{}", a.secure ? "wss" : "ws", a.host_port, a.path);
}

std::string short_server_text(const ServerAddress& a) {
    if (!a.secure && a.path == "/") return a.host_port;
    return server_url(a);
}

// File and token go in unescaped, so they must hold only characters that are plain in a query, as
// those from parse_invite do.
std::string join_url(const ServerAddress& a, std::string_view file, std::string_view token) {
    return fmt::format("{}?file={}&token={}", server_url(a), file, token);
}

// The host form carries neither scheme nor path, so it is used only where parse_invite's defaults,
// plain ws and "/", restore the same address. Any other address is written whole as the server
// value.
std::string invite_link_text(const ServerAddress& a, std::string_view file, std::string_view token,
                             std::optional<std::uint64_t> size) {
    const std::string tail = size ? fmt::format("&size={}", *size) : std::string();
    if (!a.secure && a.path == "/")
        return fmt::format("pelto://join?host={}&file={}&token={}{}", a.host_port, file, token, tail);
    return fmt::format("pelto://join?server={}&file={}&token={}{}", server_url(a), file, token, tail);
}

// A code, when present, is taken instead of file and token. The size is read only up to 19 digits:
// the largest such number, 9999999999999999999, still fits in 64 bits, so the conversion can't
// overflow.
tl::expected<Invite, std::string> parse_invite(std::string_view text) {
    text = trim_address_text(text);
    if (text.size() > kMaxAddressBytes) return fail(kNotAnInvite);
    const std::size_t sep = text.find("://");
    if (sep == std::string_view::npos) return fail(kNotAnInvite);
    const std::string_view scheme = text.substr(0, sep);
    Invite invite;
    QueryPairs pairs;
    if (base::ascii_iequal(scheme, "ws") || base::ascii_iequal(scheme, "wss")) {
        auto parsed = parse_server_address(text);
        if (!parsed) {
            // Scheme and length were already checked above, so what can fail here is host, path or
            // query. Only the host error is specific enough to pass on.
            if (parsed.error().find("host") != std::string::npos)
                return tl::unexpected(std::move(parsed.error()));
            return fail(kNotAnInvite);
        }
        invite.server = std::move(parsed->address);
        pairs = std::move(parsed->query);
    } else if (base::ascii_iequal(scheme, "pelto")) {
        std::string_view rest = text.substr(sep + 3);
        std::string_view query;
        if (const std::size_t q = rest.find('?'); q != std::string_view::npos) {
            query = rest.substr(q + 1);
            rest = rest.substr(0, q);
        }
        while (rest.ends_with('/'))
            rest.remove_suffix(1);
        if (!base::ascii_iequal(rest, "join")) return fail(kNotAnInvite);
        auto parsed = parse_query_pairs(query);
        if (!parsed) return fail(kNotAnInvite);
        pairs = std::move(*parsed);
        // A server value takes precedence over a host value. Any query inside the server address
        // itself is dropped.
        if (auto server = query_param(pairs, "server")) {
            auto address = parse_server_address(*server);
            if (!address) return fail(kBadServer);
            invite.server = std::move(address->address);
        } else {
            auto host = query_param(pairs, "host");
            if (!host || !is_host_with_port(*host)) return fail(kBadInviteHost);
            invite.server = ServerAddress{std::move(*host), "/", false};
        }
    } else {
        return fail(kNotAnInvite);
    }

    // Returns before file and token are looked at, so both stay empty in this form even if the
    // link has them.
    if (auto code = query_param(pairs, "code")) {
        auto decoded = collab::decode_join_code(*code);
        if (!decoded || base::char_count(*decoded) != 9) return fail(kBadCode);
        invite.code = std::move(*decoded);
        return invite;
    }
    auto file = query_param(pairs, "file");
    if (!file || !is_id_text(*file, 1, 64)) return fail(kNoFile);
    auto token = query_param(pairs, "token");
    if (!token || !is_id_text(*token, 16, 128)) return fail(kNoToken);
    invite.file = std::move(*file);
    invite.token = std::move(*token);
    // A size that isn't a plain number is left out: the link joins with the usual limit.
    if (auto size = query_param(pairs, "size");
        size && !size->empty() && size->size() <= 19 &&
        std::all_of(size->begin(), size->end(), [](char c) { return c >= '0' && c <= '9'; }))
        invite.size = std::stoull(*size);
    return invite;
}

// Errors from parse_invite pass through unchanged; only a successful join-code invite is turned
// into a failure.
tl::expected<Invite, std::string> parse_file_invite(std::string_view text) {
    auto invite = parse_invite(text);
    if (invite && invite->code) return fail(kCodeNotFile);
    return invite;
}

}  // namespace brendosta::collab_net
