#include "plugin/bundle.h"

#include <algorithm>
#include <cstring>
#include <set>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/hash.h"
#include "base/unicode.h"
#include "plugin/sandbox.h"
#include "plugin/validation.h"

namespace brendosta::plugin {
namespace {

constexpr std::string_view kCutShort = "the bundle is cut short";

constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

class Cursor {
  public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
    std::optional<std::uint32_t> u32() {
        if (bytes_.size() - at_ < 4) return std::nullopt;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + at_);
        at_ += 4;
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    }
    std::optional<std::string_view> field() {
        auto n = u32();
        if (!n || bytes_.size() - at_ < *n) return std::nullopt;
        std::string_view out = bytes_.substr(at_, *n);
        at_ += *n;
        return out;
    }
    std::size_t left() const { return bytes_.size() - at_; }
    void skip(std::size_t n) { at_ += n; }

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

tl::expected<std::string, std::string> text_field(Cursor& c, std::string_view what) {
    auto f = c.field();
    if (!f) return tl::unexpected(std::string(kCutShort));
    if (!base::is_valid_utf8(*f))
        return tl::unexpected(fmt::format("the bundle's {} isn't UTF-8 text", what));
    return std::string(*f);
}

void put_u32(std::string& out, std::size_t v) {
    const auto n = static_cast<std::uint32_t>(v);
    const char b[4] = {char(n & 0xff), char(n >> 8 & 0xff), char(n >> 16 & 0xff), char(n >> 24 & 0xff)};
    out.append(b, 4);
}

void put_field(std::string& out, std::string_view bytes) {
    put_u32(out, bytes.size());
    out.append(bytes);
}

bool reserved_device_stem(std::string_view name) {
    std::string stem = base::ascii_lowered(name.substr(0, name.find('.')));
    if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return true;
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && is_digit(stem[3]);
}

}  // namespace

tl::expected<PluginBundle, std::string> read_plugin_bundle(std::string_view bytes, std::size_t limit) {
    if (bytes.size() > limit)
        return tl::unexpected(
            fmt::format("the bundle is {} KB, over the {} KB limit", bytes.size() / 1024, limit / 1024));
    if (bytes.size() < kBundleMagic.size() || bytes.substr(0, kBundleMagic.size()) != kBundleMagic)
        return tl::unexpected(std::string("that isn't a Pelto plugin bundle"));
    Cursor c(bytes);
    c.skip(kBundleMagic.size());
    PluginBundle out;
    auto manifest = text_field(c, "manifest");
    if (!manifest) return tl::unexpected(std::move(manifest.error()));
    out.manifest = std::move(*manifest);
    auto module = c.field();
    if (!module) return tl::unexpected(std::string(kCutShort));
    out.module = std::string(*module);
    auto count = c.u32();
    if (!count) return tl::unexpected(std::string(kCutShort));
    if (*count > kMaxBundleAssets)
        return tl::unexpected(fmt::format("the bundle has more than {} assets", kMaxBundleAssets));
    out.assets.reserve(*count);
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto name = text_field(c, "asset name");
        if (!name) return tl::unexpected(std::move(name.error()));
        auto data = c.field();
        if (!data) return tl::unexpected(std::string(kCutShort));
        out.assets.push_back(BundleAsset{std::move(*name), std::string(*data)});
    }
    if (c.left() > 0) return tl::unexpected(fmt::format("{} bytes after the bundle", c.left()));
    return out;
}

std::string write_plugin_bundle(const PluginBundle& bundle) {
    std::size_t size = 20 + bundle.manifest.size() + bundle.module.size();
    for (const auto& a : bundle.assets)
        size += 8 + a.name.size() + a.data.size();
    std::string out;
    out.reserve(size);
    out.append(kBundleMagic);
    put_field(out, bundle.manifest);
    put_field(out, bundle.module);
    put_u32(out, bundle.assets.size());
    for (const auto& a : bundle.assets) {
        put_field(out, a.name);
        put_field(out, a.data);
    }
    return out;
}

tl::expected<Manifest, std::string> check_plugin_bundle(const PluginBundle& bundle) {
    auto manifest = validate_manifest(bundle.manifest);
    if (!manifest) return tl::unexpected(std::move(manifest.error()));
    if (!parse_plugin_version(manifest->version))
        return tl::unexpected(fmt::format(
            "a plugin in a directory needs a version of 1–{} numbers like 1.0.0 in its manifest (got `{}`)",
            kMaxVersionParts, std::string(base::char_substr(manifest->version, 0, 40))));
    const auto* module = reinterpret_cast<const std::uint8_t*>(bundle.module.data());
    if (auto ok = check_plugin_module(std::span(module, bundle.module.size()), PluginLimits{}); !ok)
        return tl::unexpected(fmt::format("{}: {}", manifest->name, ok.error().message()));
    if (bundle.assets.size() > kMaxBundleAssets)
        return tl::unexpected(fmt::format("more than {} assets", kMaxBundleAssets));
    std::set<std::string, std::less<>> seen;
    for (const auto& a : bundle.assets) {
        if (auto ok = check_asset_name(a.name); !ok) return tl::unexpected(std::move(ok.error()));
        if (!seen.insert(base::ascii_lowered(a.name)).second)
            return tl::unexpected(fmt::format("two assets are called `{}`", a.name));
    }
    return manifest;
}

std::optional<std::vector<std::uint64_t>> parse_plugin_version(std::string_view text) {
    if (text.empty() || text.size() > kMaxVersionBytes) return std::nullopt;
    std::vector<std::uint64_t> parts;
    std::size_t at = 0;
    while (true) {
        std::size_t end = std::min(text.find('.', at), text.size());
        std::string_view part = text.substr(at, end - at);
        if (part.empty() || parts.size() == kMaxVersionParts) return std::nullopt;
        std::uint64_t v = 0;
        for (char c : part) {
            if (!is_digit(c)) return std::nullopt;
            const std::uint64_t d = std::uint64_t(c - '0');
            if (v > (UINT64_MAX - d) / 10) return std::nullopt;
            v = v * 10 + d;
        }
        parts.push_back(v);
        if (end == text.size()) return parts;
        at = end + 1;
    }
}

std::optional<std::strong_ordering> compare_plugin_versions(std::string_view a, std::string_view b) {
    auto va = parse_plugin_version(a);
    auto vb = parse_plugin_version(b);
    if (!va || !vb) return std::nullopt;
    for (std::size_t i = 0; i < std::max(va->size(), vb->size()); ++i) {
        const std::uint64_t x = i < va->size() ? (*va)[i] : 0;
        const std::uint64_t y = i < vb->size() ? (*vb)[i] : 0;
        if (x != y) return x <=> y;
    }
    return std::strong_ordering::equal;
}

tl::expected<void, std::string> check_asset_name(std::string_view name) {
    const bool plain = !name.empty() && name.size() <= kMaxAssetNameBytes && name.front() != '.' &&
                       name.back() != '.' && std::all_of(name.begin(), name.end(), [](char c) {
                           return base::ascii_alnum(c) || c == '-' || c == '.' || c == '_';
                       });
    if (plain && !reserved_device_stem(name)) return {};
    return tl::unexpected(
        fmt::format("asset `{}` must be a plain file name: 1–{} letters, digits, `.`, `-` or `_`",
                    std::string(base::char_substr(name, 0, 40)), kMaxAssetNameBytes));
}

std::string sha256_lower_hex(std::string_view bytes) {
    return base::sha256_hex(bytes);
}

}  // namespace brendosta::plugin
