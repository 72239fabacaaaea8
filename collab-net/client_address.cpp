/*
 * Finds the client address behind a proxy and gives back a connection's place in its group's
 * count. GroupKey's equality and hash read the same number of address bytes, which the counts map
 * depends on. Changes to the counts here are made under the table's lock.
 */
#include "collab-net/client_address.h"

#include <algorithm>
#include <cstring>

#include "base/ascii.h"

namespace brendosta::collab_net {

bool is_trusted_proxy(const std::optional<platform::IpAddress>& trusted, const platform::IpAddress& peer) {
    return trusted && trusted->canonical() == peer.canonical();
}

std::optional<platform::IpAddress> forwarded_client_address(bool trusted,
                                                            const HeaderLines& request_headers) {
    if (!trusted) return std::nullopt;
    const std::string* value = nullptr;
    // There is no break, so the last matching line wins.
    for (const auto& [name, v] : request_headers)
        if (base::ascii_iequal(name, "x-forwarded-for")) value = &v;
    if (value == nullptr) return std::nullopt;
    for (char c : *value) {
        const auto b = static_cast<unsigned char>(c);
        // One character outside printable ASCII and tab discards the whole line, not just its
        // entry.
        if (b != '\t' && (b < 0x20 || b > 0x7E)) return std::nullopt;
    }
    std::string_view last = *value;
    if (const std::size_t comma = last.rfind(','); comma != std::string_view::npos)
        last = last.substr(comma + 1);
    last = base::trim_blanks(last);
    if (auto ip = platform::parse_ip_address(last)) return ip;
    if (auto sa = platform::parse_ip_socket_address(last)) return sa->ip;
    return std::nullopt;
}

bool GroupKey::operator==(const GroupKey& o) const {
    // IPv4 keys use four bytes; whatever the other twelve hold is ignored, as in the hash.
    const std::size_t n = family == 0 ? 4 : 16;
    return family == o.family && prefix == o.prefix && std::memcmp(bits.data(), o.bits.data(), n) == 0;
}

std::size_t GroupKeyHash::operator()(const GroupKey& k) const {
    const std::size_t n = k.family == 0 ? 4 : 16;
    std::size_t h = k.family * 31 + k.prefix;
    for (std::size_t i = 0; i < n; ++i)
        h = h * 131 + k.bits[i];
    return h;
}

AddressSlot::~AddressSlot() {
    // A moved-from slot has no table, so a count is given back once.
    if (!table_) return;
    std::lock_guard lock(table_->lock);
    auto it = table_->counts.find(key_);
    if (it == table_->counts.end()) return;
    // The last slot removes the entry, so empty groups don't pile up.
    if (it->second <= 1)
        table_->counts.erase(it);
    else
        --it->second;
}

}  // namespace brendosta::collab_net
