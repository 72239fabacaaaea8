#pragma once
// The developer links a layer shows: its own, and for an instance those of its main component and of
// that component's set. Layers inside an instance show their own copies, marked with the layer they
// come from. Also the check every stored link passes and the name a link gets when none is given.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

inline constexpr std::size_t kMaxDevResourcesPerLayer = 32;
inline constexpr std::size_t kMaxDevResourceUrlChars = 2048;
inline constexpr std::size_t kMaxDevResourceNameChars = 200;

struct DevResourceEntry {
    std::optional<std::size_t> index;   // own entries only
    std::optional<model::NodeId> from;  // inherited entries only
    std::string url;
    std::string name;
    bool operator==(const DevResourceEntry&) const = default;
};

std::vector<DevResourceEntry> dev_resources_of(const model::Document& doc, model::NodeId id);
// {from?, index?, name, url}.
json::Json dev_resource_entry_to_value(const DevResourceEntry& entry);
json::Json dev_resources_json(const model::Document& doc, model::NodeId id);

// The trimmed link, letter case kept, or why it is refused. Links are kept as typed, never normalised.
tl::expected<std::string, std::string> validate_dev_resource_url(std::string_view text);
// The link without its scheme, a leading "www." and one final "/", cut to 200 characters.
std::string default_dev_resource_name(std::string_view link);

}  // namespace brendosta::engine
