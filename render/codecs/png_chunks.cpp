/*
 * Walks a PNG's chunks up to the image data without libpng. One walk collects the colour chunks:
 * it bounds each chunk, checks the CRC of those it wants, and inflates the first ICC profile up to
 * a cap. A broken file fails the whole call, while a bad profile is recorded in its own field and
 * the other colour chunks are still returned. The second walk reads headers only and tells whether
 * the declared lengths fit the file.
 */
#include "render/codecs/png_chunks.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

namespace brendosta::render {
namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Widening each byte before the shift keeps a first byte of 128 or more out of the sign bit of
// int.
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Inflates a zlib stream into at most `cap` bytes; stops there rather than reading on.
tl::expected<std::vector<std::uint8_t>, std::string> inflate_capped(std::span<const std::uint8_t> in,
                                                                    std::size_t cap) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return tl::unexpected(std::string("can't start inflating"));
    std::vector<std::uint8_t> out;
    std::uint8_t buf[16384];
    // zlib takes sizes as uInt: feed the input in pieces.
    std::size_t fed = 0;
    int rc = Z_OK;
    // Each pass inflates at most 16,384 bytes, so little is produced beyond the cap.
    while (out.size() < cap) {
        if (zs.avail_in == 0 && fed < in.size()) {
            const std::size_t n = std::min<std::size_t>(in.size() - fed, 1u << 30);
            zs.next_in = const_cast<Bytef*>(in.data() + fed);
            zs.avail_in = static_cast<uInt>(n);
            fed += n;
        }
        zs.next_out = buf;
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        const std::size_t got = sizeof buf - zs.avail_out;
        // Trims the last piece so that out never exceeds cap. With kMaxIccInflate, 256 full
        // buffers make 4,194,304 bytes and the next adds just one.
        out.insert(out.end(), buf, buf + std::min(got, cap - out.size()));
        if (rc == Z_STREAM_END) break;
        // Z_BUF_ERROR only means that this call made no progress, so it ends the loop only once
        // the input is used up too.
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && fed >= in.size()) break;  // truncated stream
    }
    inflateEnd(&zs);
    if (out.size() >= cap) return out;  // the caller sees the size and refuses it
    if (rc != Z_STREAM_END) return tl::unexpected(std::string("the profile data does not inflate"));
    return out;
}

}  // namespace

tl::expected<PngColourChunks, std::string> read_png_colour_chunks(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kPngSignature, 8) != 0) {
        return tl::unexpected(std::string("not a PNG file"));
    }
    PngColourChunks out;
    bool have_iccp = false;
    std::uint64_t walked = 0;
    std::size_t pos = 8;
    while (true) {
        // 12 bytes are the length, type and CRC around the data. The checks keep pos within the
        // file, so these subtractions can't wrap.
        if (bytes.size() - pos < 12) return tl::unexpected(std::string("the PNG file ends inside a chunk"));
        const std::uint32_t length = be32(bytes.data() + pos);
        const std::uint8_t* type = bytes.data() + pos + 4;
        if (length > 0x7FFFFFFFu || bytes.size() - pos - 12 < length) {
            return tl::unexpected(std::string("the PNG file ends inside a chunk"));
        }
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
        // Counts the data of unwanted chunks too, so the limit covers the whole walk.
        walked += length;
        if (walked > kPngChunkMemoryLimit) {
            return tl::unexpected(std::string("the PNG chunks before the image data are too large"));
        }
        const std::span<const std::uint8_t> data = bytes.subspan(pos + 8, length);
        const std::uint32_t crc = be32(bytes.data() + pos + 8 + length);
        // Advanced before the tests below, so that each continue already moves on to the next
        // chunk. A gAMA chunk with 4 data bytes takes 16.
        pos += 12 + std::size_t{length};

        const bool wanted = std::memcmp(type, "iCCP", 4) == 0 || std::memcmp(type, "sRGB", 4) == 0 ||
                            std::memcmp(type, "gAMA", 4) == 0 || std::memcmp(type, "cHRM", 4) == 0;
        if (!wanted) continue;
        // A PNG chunk's CRC covers its type and data but not its length.
        uLong c = crc32(0L, type, 4);
        std::size_t done = 0;
        while (done < data.size()) {
            const std::size_t n = std::min<std::size_t>(data.size() - done, 1u << 30);
            c = crc32(c, data.data() + done, static_cast<uInt>(n));
            done += n;
        }
        // A damaged chunk leaves no trace in out, so a later intact one of the same type can still
        // be taken.
        if (c != crc) continue;

        if (std::memcmp(type, "sRGB", 4) == 0) {
            if (length == 1) out.srgb = true;
        } else if (std::memcmp(type, "gAMA", 4) == 0) {
            if (length == 4 && !out.gama) out.gama = be32(data.data());
        } else if (std::memcmp(type, "cHRM", 4) == 0) {
            if (length == 32 && !out.chrm) {
                std::array<std::uint32_t, 8> v{};
                for (int i = 0; i < 8; ++i)
                    v[i] = be32(data.data() + 4 * i);
                out.chrm = v;
            }
        } else if (!have_iccp) {
            // Set before parsing, so a malformed first profile is reported and not replaced by a
            // later one.
            have_iccp = true;
            // Profile name (1..79 bytes), NUL, compression method 0, zlib stream.
            const auto nul =
                std::find(data.begin(), data.begin() + std::min<std::size_t>(data.size(), 80), 0);
            const std::size_t name_len = static_cast<std::size_t>(nul - data.begin());
            // Without a NUL in the first 80 bytes, nul is the end of the searched range and
            // name_len equals its length, which is refused here. For the name "abc", name_len is
            // 3, the method is byte 4 and the stream starts at byte 5.
            if (name_len == 0 || name_len >= std::min<std::size_t>(data.size(), 80) ||
                data.size() < name_len + 2 || data[name_len + 1] != 0) {
                out.iccp = tl::unexpected(std::string("the iCCP chunk is malformed"));
            } else {
                auto inflated = inflate_capped(data.subspan(name_len + 2), kMaxIccInflate);
                if (inflated) {
                    out.iccp = std::optional<std::vector<std::uint8_t>>(std::move(*inflated));
                } else {
                    out.iccp = tl::unexpected(inflated.error());
                }
            }
        }
    }
    return out;
}

// Doesn't check the signature; the test of pos against the size keeps the subtraction from
// wrapping when there are fewer than 8 bytes.
bool png_chunks_before_data_fit(std::span<const std::uint8_t> bytes) {
    std::size_t pos = 8;
    while (pos <= bytes.size() && bytes.size() - pos >= 8) {
        const std::uint8_t* p = bytes.data() + pos;
        const std::uint32_t length = be32(p);
        if (std::memcmp(p + 4, "IDAT", 4) == 0 || std::memcmp(p + 4, "IEND", 4) == 0) return true;
        // The first test protects the subtraction in the second, which leaves room for the CRC.
        // With 20 bytes left from pos, a length of 8 fits exactly and 9 does not.
        if (length > bytes.size() - pos - 8 || bytes.size() - pos - 8 - length < 4) return false;
        pos += 12 + std::size_t{length};
    }
    return true;
}

}  // namespace brendosta::render
