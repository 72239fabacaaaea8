/*
 * Finds a preview picture and a background colour in raw file bytes. Encoded picture bytes go
 * through the caller's decoder, a check of the pixel count and a box filter that ends in RGBA. For
 * an archive those bytes are its thumbnail entry, and the colour is picked out of one JSON entry;
 * the two are independent, so one may be empty while the other is set. Failure travels as an empty
 * optional.
 */
#include "format/file_preview.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "format/zip.h"

namespace brendosta::format {

namespace {

// The path is cut at the last slash first, so a dot in a folder name does not count:
// "a.fig/readme" gives an empty string, "a/B.FIG" gives "fig".
std::string lower_extension(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(name.substr(dot + 1));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

// One source pixel as RGBA.
std::array<std::uint32_t, 4> rgba_at(const DecodedPixels& p, std::size_t index) {
    const std::uint8_t* s = p.data.data() + index * p.channels;
    switch (p.channels) {
        case 1:
            return {s[0], s[0], s[0], 255};
        case 2:
            return {s[0], s[0], s[0], s[1]};
        case 3:
            return {s[0], s[1], s[2], 255};
        default:
            return {s[0], s[1], s[2], s[3]};
    }
}

// Box filter down to the size, each source pixel in exactly one box; colours weighted by their alpha
// so transparent pixels lend no colour to their neighbours.
PreviewImage scale_to(const DecodedPixels& p, std::uint32_t tw, std::uint32_t th) {
    PreviewImage out;
    out.width = tw;
    out.height = th;
    out.rgba.resize(std::size_t{tw} * th * 4);
    for (std::uint32_t y = 0; y < th; ++y) {
        // Edges round down and each box starts where the last one ended: 5 rows into 2 give rows
        // 0..1 and 2..4. The products need 64 bits. No box is empty as long as the target is no
        // larger than the source.
        const std::uint64_t y0 = std::uint64_t{y} * p.height / th, y1 = std::uint64_t{y + 1} * p.height / th;
        for (std::uint32_t x = 0; x < tw; ++x) {
            const std::uint64_t x0 = std::uint64_t{x} * p.width / tw,
                                x1 = std::uint64_t{x + 1} * p.width / tw;
            std::uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
            for (std::uint64_t sy = y0; sy < y1; ++sy)
                for (std::uint64_t sx = x0; sx < x1; ++sx) {
                    const auto px = rgba_at(p, sy * p.width + sx);
                    r += std::uint64_t{px[0]} * px[3];
                    g += std::uint64_t{px[1]} * px[3];
                    b += std::uint64_t{px[2]} * px[3];
                    a += px[3];
                    ++n;
                }
            std::uint8_t* d = out.rgba.data() + (std::size_t{y} * tw + x) * 4;
            // Dividing by the alpha sum undoes the weighting; adding half the divisor rounds to
            // nearest. An opaque red pixel boxed with a clear one gives red 255 and alpha (255 +
            // 1) / 2 = 128. A box with no alpha keeps the zeros from the resize.
            if (a > 0) {
                d[0] = static_cast<std::uint8_t>((r + a / 2) / a);
                d[1] = static_cast<std::uint8_t>((g + a / 2) / a);
                d[2] = static_cast<std::uint8_t>((b + a / 2) / a);
            }
            d[3] = static_cast<std::uint8_t>((a + n / 2) / n);
        }
    }
    return out;
}

std::optional<std::string> entry_text(const ZipReader& zip, std::string_view name, std::uint64_t cap) {
    const ZipEntryInfo* entry = zip.find(name);
    if (!entry) return std::nullopt;
    // One byte above the cap is allowed, so that an entry of exactly the cap can be told from a
    // longer one.
    auto bytes = zip.read(*entry, cap + 1);
    if (!bytes || bytes->size() > cap) return std::nullopt;
    return std::move(*bytes);
}

std::optional<PreviewImage> thumbnail_of(const ZipReader& zip, std::uint32_t max_side,
                                         const PreviewDecoder& decode) {
    auto png = entry_text(zip, "thumbnail.png", kPreviewThumbnailCap);
    if (!png) return std::nullopt;
    return preview_image_from_bytes({reinterpret_cast<const std::uint8_t*>(png->data()), png->size()},
                                    max_side, decode);
}

// Only the members asked for are built: a document's layers never become a value tree here.
brendosta::json::Json parse_kept(std::string_view text,
                                 const std::function<bool(int, std::string_view)>& keep_key) {
    // A refused key drops its value from the result, however large; other events pass. Root keys
    // come at depth 1. The final false turns exceptions off, so malformed text gives a discarded
    // value that fails the callers' is_object tests.
    brendosta::json::Json::parser_callback_t filter =
        [&](int depth, brendosta::json::Json::parse_event_t event, brendosta::json::Json& parsed) {
            if (event != brendosta::json::Json::parse_event_t::key) return true;
            return keep_key(depth, parsed.get_ref<const std::string&>());
        };
    return brendosta::json::Json::parse(text.begin(), text.end(), filter, false);
}

// The first page's `background`: the page list read first, then that one node's colour alone.
std::optional<PreviewColor> document_background(std::string_view text) {
    // Two passes are needed: the page id must be known before the nodes can be filtered, and
    // "nodes" may come before "pages" in the text.
    const brendosta::json::Json pages =
        parse_kept(text, [](int depth, std::string_view key) { return depth != 1 || key == "pages"; });
    if (!pages.is_object()) return std::nullopt;
    auto list = pages.find("pages");
    if (list == pages.end() || !list->is_array() || list->empty() || !(*list)[0].is_number_unsigned())
        return std::nullopt;
    // Nodes are keyed by the decimal text of their id, so pages [12, 7] leads to the node "12". A
    // negative or non-numeric id has already returned nothing.
    const std::string page = std::to_string((*list)[0].get<std::uint64_t>());
    std::string top;
    // `top` remembers the current root key, because a deeper key arrives with its depth alone.
    // Under "nodes", depth 2 selects the page and depth 3 its "background"; the colour's own keys
    // lie deeper and pass.
    const brendosta::json::Json nodes = parse_kept(text, [&](int depth, std::string_view key) {
        if (depth == 1) {
            top = key;
            return key == "nodes";
        }
        if (depth == 2 && top == "nodes") return key == page;
        if (depth == 3 && top == "nodes") return key == "background";
        return true;
    });
    if (!nodes.is_object()) return std::nullopt;
    auto all = nodes.find("nodes");
    if (all == nodes.end() || !all->is_object()) return std::nullopt;
    auto node = all->find(page);
    if (node == all->end() || !node->is_object()) return std::nullopt;
    auto bg = node->find("background");
    if (bg == node->end()) return std::nullopt;
    return preview_color(*bg);
}

std::optional<PreviewColor> meta_background(std::string_view text) {
    const brendosta::json::Json meta = brendosta::json::Json::parse(text, nullptr, false);
    if (!meta.is_object()) return std::nullopt;
    auto client = meta.find("client_meta");
    if (client == meta.end() || !client->is_object()) return std::nullopt;
    auto bg = client->find("background_color");
    if (bg == client->end()) return std::nullopt;
    return preview_color(*bg);
}

}  // namespace

FileKind file_kind_from_path(std::string_view path) {
    const std::string ext = lower_extension(path);
    if (ext == "pelto") return FileKind::native;
    if (ext == "fig") return FileKind::fig;
    if (ext == "svg") return FileKind::svg;
    static constexpr std::string_view kRaster[] = {"png", "jpg", "jpeg", "gif", "bmp", "tif", "tiff", "webp"};
    if (std::find(std::begin(kRaster), std::end(kRaster), ext) != std::end(kRaster)) return FileKind::raster;
    return FileKind::other;
}

std::uint32_t preview_side(std::uint32_t requested) {
    return std::clamp<std::uint32_t>(requested, 1, kPreviewLargestSide);
}

std::optional<PreviewImage> preview_image_from_bytes(std::span<const std::uint8_t> bytes,
                                                     std::uint32_t max_side, const PreviewDecoder& decode) {
    const std::uint32_t side = preview_side(max_side);
    auto pixels = decode(bytes, side, kPreviewDecodeMemory);
    if (!pixels || pixels->width == 0 || pixels->height == 0 || pixels->channels < 1 || pixels->channels > 4)
        return std::nullopt;
    // scale_to indexes the data without checks, so a buffer shorter than its stated size would be
    // read past its end.
    if (pixels->data.size() != std::uint64_t{pixels->width} * pixels->height * pixels->channels)
        return std::nullopt;
    const std::uint32_t longest = std::max(pixels->width, pixels->height);
    std::uint32_t tw = pixels->width, th = pixels->height;
    // A picture that fits is never enlarged, only converted to RGBA. 4000 x 3000 with side 256 has
    // scale 0.064 and becomes 256 x 192. For 5000 x 3 with side 100 the height rounds to 0 and is
    // raised to 1.
    if (longest > side) {
        const double scale = double(side) / longest;
        tw = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(pixels->width * scale)));
        th = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(pixels->height * scale)));
    }
    return scale_to(*pixels, tw, th);
}

std::optional<PreviewColor> preview_color(const brendosta::json::Json& value) {
    if (!value.is_object()) return std::nullopt;
    PreviewColor out{0, 0, 0, 1};
    static constexpr const char* kKeys[] = {"r", "g", "b", "a"};
    for (std::size_t i = 0; i < 4; ++i) {
        auto it = value.find(kKeys[i]);
        // Only alpha may be missing, and it then keeps the 1 set above. An alpha that is present
        // but not a number refuses the whole colour.
        if (it == value.end()) {
            if (i == 3) break;
            return std::nullopt;
        }
        if (!it->is_number()) return std::nullopt;
        const double v = it->get<double>();
        // Tested before the clamp, which would let a NaN through.
        if (!std::isfinite(v)) return std::nullopt;
        out[i] = static_cast<float>(std::clamp(v, 0.0, 1.0));
    }
    return out;
}

FilePreview archive_preview(std::string_view archive, std::uint32_t max_side, const PreviewDecoder& decode) {
    FilePreview out;
    auto zip = ZipReader::open(archive);
    if (!zip) return out;
    out.image = thumbnail_of(*zip, max_side, decode);
    // The presence of "document.json" alone decides the source: when it is too large or gives no
    // colour, the background stays empty and "meta.json" is not tried.
    if (zip->find("document.json")) {
        if (auto text = entry_text(*zip, "document.json", kPreviewDocumentCap))
            out.background = document_background(*text);
    } else if (auto text = entry_text(*zip, "meta.json", kPreviewMetaCap)) {
        out.background = meta_background(*text);
    }
    return out;
}

std::optional<PreviewImage> archive_thumbnail(std::string_view archive, std::uint32_t max_side,
                                              const PreviewDecoder& decode) {
    auto zip = ZipReader::open(archive);
    if (!zip) return std::nullopt;
    return thumbnail_of(*zip, max_side, decode);
}

}  // namespace brendosta::format
