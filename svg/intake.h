#pragma once
// What SVG bytes go through before the XML reader: the markup test for pasted text, the nesting measure
// that refuses pathological nesting without parsing, gzip inflation under a limit, and the data-URL
// image resolving with its nested-SVG budget.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace brendosta::svg {

inline constexpr std::uint64_t kSvgPayloadLimit = 64ull * 1024 * 1024;
inline constexpr std::uint64_t kNestedSvgBudget = 32ull * 1024 * 1024;
inline constexpr unsigned kNestedSvgDepthLimit = 4;
inline constexpr std::size_t kSvgNestingLimit = 512;

// True when the text, after byte order marks, white space, XML declarations, processing instructions,
// comments and document type declarations (at most 63 items), begins with "<svg".
bool looks_like_svg_markup(std::string_view text);

// The deepest element nesting of the bytes, counted without parsing; stops once it passes `limit`.
std::size_t measure_nesting_depth(std::string_view bytes, std::size_t limit);

// Inflates gzip bytes (1F 8B) up to `limit` bytes, or copies other bytes no longer than `limit`. Errors:
// "malformed compressed SVG", "compressed SVG expands past {} MiB", "SVG larger than {} MiB".
tl::expected<std::string, std::string> decompress_svg_bytes(std::string_view bytes, std::uint64_t limit);

enum class ImageKind { jpeg, png, gif, webp, svg };

// Counters shared by every nested SVG parse of one import.
struct NestedSvgBudget {
    std::atomic<std::uint64_t> bytes_taken{0};
    std::atomic<std::uint64_t> nested_depth{0};
};

// A decoded data URL: its media type as written (lower-cased, parameters dropped) and its bytes.
struct DataUrl {
    std::string media_type;
    std::string data;
};
// Reads "data:[type][;param...][;base64],payload"; percent-decoding for plain payloads, Base64 tolerant of
// blanks. None for anything that is not a data URL.
std::optional<DataUrl> decode_data_url(std::string_view href);

// How the data resolver parses nested SVG: the plain bytes to a parsed document (opaque here), or none.
using NestedSvgParser = std::function<std::shared_ptr<const void>(std::string_view plain_bytes)>;

struct ResolvedImage {
    ImageKind kind = ImageKind::png;
    std::string data;                    // raster kinds: the encoded bytes as received
    std::shared_ptr<const void> nested;  // svg: what the NestedSvgParser returned
};

// The data-URL resolver with its budget. References that are not data URLs never resolve: no file or
// network is ever opened.
class ImageHrefResolver {
  public:
    ImageHrefResolver(std::uint64_t budget = kNestedSvgBudget, unsigned depth_limit = kNestedSvgDepthLimit);

    // The image of a data URL's media type and bytes, or none.
    std::optional<ResolvedImage> resolve_image_data(std::string_view media_type, std::string_view data,
                                                    const NestedSvgParser& parse) const;
    // Any href: data URLs are decoded and resolved; every other reference gives none.
    std::optional<ResolvedImage> resolve_href(std::string_view href, const NestedSvgParser& parse) const;

    const NestedSvgBudget& budget() const { return *budget_; }

  private:
    std::shared_ptr<NestedSvgBudget> budget_;
    std::uint64_t budget_limit_;
    unsigned depth_limit_;
};

}  // namespace brendosta::svg
