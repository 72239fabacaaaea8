#pragma once
// A plug-in as one file, for publishing to and installing from a directory: the manifest text, the module
// and up to 32 named assets behind an eight-byte magic, each field with a 32-bit little-endian length.
// Also the rules a published plug-in keeps to: its version text, its asset names and the digest that
// identifies a download. Everything here works on memory; nothing touches files.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "plugin/manifest.h"

namespace brendosta::plugin {

inline constexpr std::string_view kBundleMagic = "KWPLUGB1";
inline constexpr std::size_t kMaxBundleAssets = 32;
inline constexpr std::size_t kMaxBundleBytes = 32u << 20;  // what a directory accepts and produces
inline constexpr std::size_t kMaxAssetNameBytes = 64;
inline constexpr std::size_t kMaxVersionBytes = 32;
inline constexpr std::size_t kMaxVersionParts = 4;

struct BundleAsset {
    std::string name;
    std::string data;
    bool operator==(const BundleAsset&) const = default;
};

struct PluginBundle {
    std::string manifest;  // the manifest file exactly as stored
    std::string module;
    std::vector<BundleAsset> assets;  // in bundle order
    bool operator==(const PluginBundle&) const = default;
};

// Decodes a bundle of at most `limit` bytes; the fields are copied once, the asset list reserved only
// after its count passed the limit. Neither names nor the manifest are judged here.
tl::expected<PluginBundle, std::string> read_plugin_bundle(std::string_view bytes, std::size_t limit);
// Exactly 20 + manifest + module + the sum of (8 + name + data) bytes, allocated once.
std::string write_plugin_bundle(const PluginBundle& bundle);
// What a directory asks of a bundle: a valid manifest with a version, a module that loads, plain and
// distinct asset names. Answers the validated manifest.
tl::expected<Manifest, std::string> check_plugin_bundle(const PluginBundle& bundle);

// 1 to 4 dot-separated decimal numbers, each fitting 64 bits, the text at most 32 bytes.
std::optional<std::vector<std::uint64_t>> parse_plugin_version(std::string_view text);
// Part by part, a missing part counting as 0; none when either text is not a version.
std::optional<std::strong_ordering> compare_plugin_versions(std::string_view a, std::string_view b);

tl::expected<void, std::string> check_asset_name(std::string_view name);

// 64 lower-case hexadecimal digits.
std::string sha256_lower_hex(std::string_view bytes);

}  // namespace brendosta::plugin
