/*
 * Recognises an image by its first bytes, reads width and height from its header and builds stored
 * images from them. read_image_size picks one parser by signature, and a failure comes back as a
 * text. The archive side keeps an image whose size is unreadable, at 0 x 0, while
 * store_image_bytes refuses it and otherwise names the image by the hash of its bytes.
 * document_image_hashes goes the other way, from the paints to the hashes they use.
 */
#include "format/image_intake.h"

#include <fmt/format.h>

#include "base/hash.h"

namespace brendosta::format {

std::string sha256_hex(std::string_view bytes) {
    return base::sha256_hex(bytes);
}

bool is_sha256_hex(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

namespace {

// The bytes go through unsigned char because plain char may be signed, and 0xFF would then turn
// into -1. None of these small readers checks the range; the caller has to.
std::uint32_t be16(std::string_view b, std::size_t at) {
    return (std::uint32_t(static_cast<unsigned char>(b[at])) << 8) | static_cast<unsigned char>(b[at + 1]);
}
std::uint32_t be32(std::string_view b, std::size_t at) {
    return (be16(b, at) << 16) | be16(b, at + 2);
}
std::uint32_t le16(std::string_view b, std::size_t at) {
    return std::uint32_t(static_cast<unsigned char>(b[at])) |
           (std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 8);
}
std::uint32_t le32(std::string_view b, std::size_t at) {
    return le16(b, at) | (le16(b, at + 2) << 16);
}
std::uint32_t le24(std::string_view b, std::size_t at) {
    return le16(b, at) | (std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 16);
}

using SizeResult = tl::expected<ImageSize, std::string>;
SizeResult damaged(std::string_view format) {
    return tl::unexpected(fmt::format("damaged {} header", format));
}

SizeResult png_size(std::string_view b) {
    // 24 bytes cover the signature (8), the chunk length (4), "IHDR" (4) and the two big-endian
    // sizes at 16 and 20.
    if (b.size() < 24 || b.substr(12, 4) != "IHDR") return damaged("PNG");
    return ImageSize{be32(b, 16), be32(b, 20)};
}

SizeResult gif_size(std::string_view b) {
    if (b.size() < 10) return damaged("GIF");
    return ImageSize{le16(b, 6), le16(b, 8)};
}

SizeResult bmp_size(std::string_view b) {
    if (b.size() < 26) return damaged("BMP");
    const std::uint32_t dib = le32(b, 14);
    // A 12-byte header is the old core form with 16-bit sizes; otherwise the sizes are signed
    // 32-bit values at 18 and 22, which end at byte 25.
    if (dib == 12) return ImageSize{le16(b, 18), le16(b, 20)};
    const auto w = static_cast<std::int32_t>(le32(b, 18));
    // The sign is removed below by unsigned subtraction: -600 gives 600, and even -2147483648
    // gives 2147483648, where a signed negation would overflow.
    const auto h = static_cast<std::int32_t>(le32(b, 22));
    if (w < 0) return damaged("BMP");
    // A negative height marks a top-down bitmap.
    const std::uint32_t hh = h < 0 ? 0u - static_cast<std::uint32_t>(h) : static_cast<std::uint32_t>(h);
    return ImageSize{static_cast<std::uint32_t>(w), hh};
}

SizeResult webp_size(std::string_view b) {
    if (b.size() < 30) return damaged("WebP");
    const std::string_view chunk = b.substr(12, 4);
    // The canvas sides are stored less one in 24 bits: 799 means 800.
    if (chunk == "VP8X") return ImageSize{le24(b, 24) + 1, le24(b, 27) + 1};
    if (chunk == "VP8 ") {
        if (static_cast<unsigned char>(b[23]) != 0x9d || static_cast<unsigned char>(b[24]) != 0x01 ||
            static_cast<unsigned char>(b[25]) != 0x2a)
            return damaged("WebP");
        // The top two bits of each field are a scaling hint, not part of the size.
        return ImageSize{le16(b, 26) & 0x3fff, le16(b, 28) & 0x3fff};
    }
    if (chunk == "VP8L") {
        if (static_cast<unsigned char>(b[20]) != 0x2f) return damaged("WebP");
        const std::uint32_t bits = le32(b, 21);
        // Both sides are packed less one, the width in the low 14 bits and the height in the next
        // 14.
        return ImageSize{(bits & 0x3fff) + 1, ((bits >> 14) & 0x3fff) + 1};
    }
    return damaged("WebP");
}

// Walks the segments from just after the two-byte start marker until a frame header gives the
// size. A byte other than 0xFF where a marker is due means the walk has lost its place, so it
// stops there.
SizeResult jpeg_size(std::string_view b) {
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) return damaged("JPEG");
        const auto marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // These markers stand alone: the two bytes after them are not a length.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) break;  // end of image or start of scan before any frame
        // The length counts its own two bytes, so less than 2 is impossible; a length of 16 moves
        // the walk on by 18.
        const std::uint32_t len = be16(b, at + 2);
        if (len < 2) return damaged("JPEG");
        // 0xC4, 0xC8 and 0xCC lie inside the frame range but do not start a frame.
        const bool sof =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (at + 9 > b.size()) return damaged("JPEG");
            // A frame header gives the height before the width, after one byte of precision.
            return ImageSize{be16(b, at + 7), be16(b, at + 5)};
        }
        at += 2 + len;
    }
    return damaged("JPEG");
}

SizeResult tiff_size(std::string_view b) {
    const bool little = b[0] == 'I';
    auto r16 = [&](std::size_t at) { return little ? le16(b, at) : be16(b, at); };
    auto r32 = [&](std::size_t at) { return little ? le32(b, at) : be32(b, at); };
    if (b.size() < 8) return damaged("TIFF");
    // Held in 64 bits so that adding to an offset near 4294967295 cannot wrap and slip past the
    // bounds tests.
    const std::uint64_t ifd = r32(4);
    if (ifd + 2 > b.size()) return damaged("TIFF");
    const std::uint32_t count = r16(static_cast<std::size_t>(ifd));
    std::optional<std::uint32_t> w, h;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t e = ifd + 2 + std::uint64_t(i) * 12;
        if (e + 12 > b.size()) return damaged("TIFF");
        const std::uint32_t tag = r16(static_cast<std::size_t>(e));
        const std::uint32_t type = r16(static_cast<std::size_t>(e + 2));
        // Type 3 is a 16-bit value at the front of the 4-byte field. Read as 32 bits in a
        // big-endian file, 100 would come out as 6553600.
        const std::uint32_t v =
            type == 3 ? r16(static_cast<std::size_t>(e + 8)) : r32(static_cast<std::size_t>(e + 8));
        if (tag == 256) w = v;
        if (tag == 257) h = v;
        if (w && h) return ImageSize{*w, *h};
    }
    return damaged("TIFF");
}

}  // namespace

tl::expected<ImageSize, std::string> read_image_size(std::string_view b) {
    if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return png_size(b);
    if (b.size() >= 3 && b.substr(0, 3) == "\xFF\xD8\xFF") return jpeg_size(b);
    if (b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) return gif_size(b);
    if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP") return webp_size(b);
    // The explicit lengths keep the zero byte in the signatures; a plain literal would stop at it.
    // The size test also lets tiff_size look at its first byte ahead of its own check.
    if (b.size() >= 4 &&
        (b.substr(0, 4) == std::string_view("II*\0", 4) || b.substr(0, 4) == std::string_view("MM\0*", 4)))
        return tiff_size(b);
    if (b.size() >= 2 && b.substr(0, 2) == "BM") return bmp_size(b);
    return tl::unexpected(std::string("the image format could not be determined"));
}

model::StoredImage probe_image_size(std::shared_ptr<const model::ImageBytes> bytes) {
    model::StoredImage image;
    if (!bytes) bytes = std::make_shared<const model::ImageBytes>();
    // Read before the move below, which leaves `bytes` null.
    if (auto size = read_image_size(as_view(*bytes))) {
        image.width = size->width;
        image.height = size->height;
    }
    image.bytes = std::move(bytes);
    return image;
}

model::StoredImage probe_image_size(model::ImageBytes bytes) {
    return probe_image_size(std::make_shared<const model::ImageBytes>(std::move(bytes)));
}

LoadResult<model::StoredImage> read_stored_image(const ZipReader& zip, std::string_view name,
                                                 std::uint64_t cap) {
    const ZipEntryInfo* entry = zip.find(name);
    // Only a deflate entry can stay compressed; other entries are read in full now.
    if (entry == nullptr || entry->method != ZipMethod::deflate || entry->raw_method != 8) {
        auto bytes = read_image_entry(zip, name, cap);
        if (!bytes) return tl::unexpected(bytes.error());
        return probe_image_size(model::ImageBytes(bytes->begin(), bytes->end()));
    }
    cap = image_entry_cap(*entry, cap);
    // The declared size refuses an entry before any of it is inflated; the size found by the check
    // is tested again below.
    if (entry->uncompressed_size > cap) return invalid_file(fmt::format("{} is too large", name));
    // Headers of every format read here sit well inside this, unless metadata comes first.
    constexpr std::size_t kHeadBytes = 256 * 1024;
    std::string head;
    // `head` receives only the start of the data. An image whose size lies beyond it still loads,
    // at 0 x 0.
    auto size = zip.check(*entry, cap + 1, &head, kHeadBytes);
    if (!size) return invalid_file(fmt::format("{}: {}", name, size.error()));
    if (*size > cap) return invalid_file(fmt::format("{} is too large", name));

    model::StoredImage image;
    if (auto pixels = read_image_size(head)) {
        image.width = pixels->width;
        image.height = pixels->height;
    }
    // The closure owns a copy of the compressed bytes and of the entry's info, so it does not
    // depend on the archive staying open; copies of the closure share one buffer.
    auto compressed = std::make_shared<const std::string>(zip.data_of(*entry));
    image.bytes = model::ImageData::deferred(
        *size, [compressed, info = *entry, cap]() -> std::shared_ptr<const model::ImageBytes> {
            // Checked whole when the file was read, from these very bytes.
            auto bytes = ZipReader::read_data(*compressed, info, cap);
            if (!bytes) return nullptr;
            return std::make_shared<const model::ImageBytes>(std::move(*bytes));
        });
    return image;
}

LoadResult<StoredImageInfo> store_image_bytes(model::Document& doc, model::ImageBytes bytes) {
    return store_image_bytes(doc, std::make_shared<const model::ImageBytes>(std::move(bytes)));
}

LoadResult<StoredImageInfo> store_image_bytes(model::Document& doc,
                                              std::shared_ptr<const model::ImageBytes> bytes) {
    auto size = read_image_size(as_view(*bytes));
    if (!size) return invalid_file(fmt::format("unsupported image: {}", size.error()));
    // Hash and size are taken before `bytes` is moved from. The document is changed only at the
    // end, once nothing can be refused any more.
    StoredImageInfo info{sha256_hex(as_view(*bytes)), size->width, size->height};
    model::StoredImage image;
    image.id = info.hash;
    image.bytes = std::move(bytes);
    image.width = info.width;
    image.height = info.height;
    doc.images.replace_or_append(std::move(image));
    return info;
}

namespace {
void add_paints(std::set<std::string>& out, const std::vector<model::Paint>& paints) {
    for (const model::Paint& p : paints) {
        if (const auto* img = model::paint_if<model::ImagePaint>(&p.kind)) out.insert(img->image);
    }
}
void add_text_style(std::set<std::string>& out, const model::TextStyle& s) {
    // A style without fills of its own adds nothing.
    if (s.fills) add_paints(out, *s.fills);
}
}  // namespace

std::set<std::string> document_image_hashes(const model::Document& doc) {
    std::set<std::string> out;
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
        const model::Node& n = it.value();
        add_paints(out, n.fills);
        add_paints(out, n.strokes);
        // An image may be used by a single style run alone, so the runs are walked as well as the
        // base style.
        if (const auto* text = std::get_if<model::Text>(&n.kind)) {
            add_text_style(out, (*text)->style);
            for (const model::StyleRun& run : (*text)->runs)
                add_text_style(out, run.style);
        }
    }
    // Paint styles count even when no layer uses them.
    for (const model::Style& s : doc.styles) {
        if (const auto* paint = std::get_if<model::StylePaint>(&s.kind)) add_paints(out, paint->paints);
    }
    return out;
}

}  // namespace brendosta::format
