#pragma once
// Who a host-side connection is: the client address a trusted reverse proxy names in X-Forwarded-For
// (its last entry only), and each connection's hold on its address group's connection count.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ip_address.h"

namespace brendosta::collab_net {

using HeaderLines = std::vector<std::pair<std::string, std::string>>;  // name, value, as received

// Whether the connection's TCP peer is the trusted proxy, both in canonical form.
bool is_trusted_proxy(const std::optional<platform::IpAddress>& trusted, const platform::IpAddress& peer);

// The address the last X-Forwarded-For line names in its last entry; none when the connection isn't
// trusted, names none, or names something that isn't an IP address (or socket address).
std::optional<platform::IpAddress> forwarded_client_address(bool trusted, const HeaderLines& request_headers);

// An address group: family, the address bits and the prefix length that groups them.
struct GroupKey {
    std::uint8_t family = 0;  // 0 IPv4, 1 IPv6
    std::array<std::uint8_t, 16> bits{};
    std::uint8_t prefix = 0;
    bool operator==(const GroupKey& o) const;
};
struct GroupKeyHash {
    std::size_t operator()(const GroupKey& k) const;
};

struct AddressTable {
    std::mutex lock;
    std::unordered_map<GroupKey, std::uint64_t, GroupKeyHash> counts;
};

// One connection's place in a group's count, given back when dropped.
class AddressSlot {
  public:
    AddressSlot(std::shared_ptr<AddressTable> table, GroupKey key) : table_(std::move(table)), key_(key) {}
    AddressSlot(AddressSlot&& o) noexcept : table_(std::move(o.table_)), key_(o.key_) {}
    AddressSlot& operator=(AddressSlot&&) = delete;
    ~AddressSlot();

  private:
    std::shared_ptr<AddressTable> table_;
    GroupKey key_;
};

}  // namespace brendosta::collab_net
