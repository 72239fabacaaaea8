/*
 * Builds a small single-colour PNG in memory and puts it into a document's image store under a
 * given key. The file is assembled by hand: pixel rows are compressed with zlib and wrapped,
 * between a header and an end marker, in checksummed chunks. The image and its hash are each made
 * on first use and kept in function-local statics, the hash being taken from the same bytes that
 * are stored.
 */
#include "format/rest/placeholder_image.h"

#include <array>
#include <memory>
#include <vector>

#include <zlib.h>

#include "format/image_intake.h"

namespace brendosta::format::rest {

namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // PNG numbers are big-endian: 64 is written as 00 00 00 40.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::vector<std::uint8_t>& data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so the start is taken after
    // the length is written.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    put_u32(out, static_cast<std::uint32_t>(crc));
}

model::ImageBytes make_placeholder_png() {
    constexpr std::uint32_t side = kPlaceholderSide;
    std::vector<std::uint8_t> raw;
    // Each row is a filter byte and 64 pixels of 4 bytes, 257 bytes, which makes 16448 in all.
    raw.reserve(side * (1 + side * 4));
    for (std::uint32_t y = 0; y < side; ++y) {
        raw.push_back(0);  // no filter
        for (std::uint32_t x = 0; x < side; ++x)
            raw.insert(raw.end(), {0xD9, 0xD9, 0xD9, 0xFF});
    }
    // This is the worst-case size; compress2 overwrites it with the real one, and the resize drops
    // the rest.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packed_size);
    (void)compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(packed_size);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put_u32(header, side);
    put_u32(header, side);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no filter choice, no interlace
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", {});
    return model::ImageBytes(png.begin(), png.end());
}

}  // namespace

const model::ImageBytes& placeholder_png() {
    static const model::ImageBytes kBytes = make_placeholder_png();
    return kBytes;
}

const std::string& placeholder_hash() {
    static const std::string kHash = sha256_hex(as_view(placeholder_png()));
    return kHash;
}

void store_placeholder(model::Document& doc, const std::string& key) {
    if (doc.images.find(key)) return;
    model::StoredImage image;
    image.id = key;
    image.bytes = std::make_shared<const model::ImageBytes>(placeholder_png());
    image.width = kPlaceholderSide;
    image.height = kPlaceholderSide;
    doc.images.replace_or_append(std::move(image));
}

}  // namespace brendosta::format::rest
