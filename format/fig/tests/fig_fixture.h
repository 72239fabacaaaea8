#pragma once
// Builds `.fig` data from small kiwi values through our own encoder, so no foreign file is needed.

#include <zlib.h>
#include <zstd.h>

#include <string>
#include <vector>

#include "format/fig/fig_file.h"
#include "format/fig/kiwi.h"
#include "format/zip.h"

namespace brendosta::format::fig::testing {

enum class Packing { deflate, zlib, zstd };

inline std::vector<std::uint8_t> pack(std::span<const std::uint8_t> bytes, Packing packing) {
    if (packing == Packing::zstd) {
        std::vector<std::uint8_t> out(ZSTD_compressBound(bytes.size()));
        out.resize(ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3));
        return out;
    }
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, packing == Packing::zlib ? 15 : -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> out(deflateBound(&z, bytes.size()));
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline void put_le32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// "fig-kiwi", version 101 and the chunks as given.
inline std::string canvas_of(const std::vector<std::vector<std::uint8_t>>& chunks) {
    std::string out = "fig-kiwi";
    put_le32(out, 101);
    for (const auto& c : chunks) {
        put_le32(out, static_cast<std::uint32_t>(c.size()));
        out.append(reinterpret_cast<const char*>(c.data()), c.size());
    }
    return out;
}

inline const KiwiSchema& built_in_schema() {
    static const KiwiSchema schema = *parse_schema_text(fig_schema_text());
    return schema;
}

// A schema in the shape files bring, small enough to read: images name the blob of their bytes.
inline constexpr std::string_view kImageSchemaText =
    "enum MessageType JOIN_START=0 NODE_CHANGES=1\n"
    "struct GUID uint sessionID, uint localID\n"
    "message Image byte[] hash=1, string name=2, uint dataBlob=3\n"
    "message Paint string type=1, Image image=2\n"
    "message NodeChange GUID guid=1, string type=2, string name=3, float opacity=4, Paint[] fillPaints=5\n"
    "struct Blob byte[] bytes\n"
    "message Message MessageType type=1, uint sessionID=2, NodeChange[] nodeChanges=4, Blob[] blobs=6\n";

inline const KiwiSchema& image_schema() {
    static const KiwiSchema schema = *parse_schema_text(kImageSchemaText);
    return schema;
}

// The canvas data of a Message, its chunks packed as asked.
inline std::string fig_canvas(const KiwiValue& message, Packing packing = Packing::deflate,
                              const KiwiSchema& schema = image_schema()) {
    const auto bytes = encode_kiwi_message(schema, *find_kiwi_definition(schema, "Message"), message);
    if (!bytes) throw std::runtime_error(bytes.error());
    return canvas_of({pack(encode_kiwi_schema(schema), packing), pack(*bytes, packing)});
}

// A zip archive with `canvas.fig` and, when given, `meta.json`.
inline std::string fig_zip(std::string_view canvas, std::optional<std::string> meta = std::nullopt) {
    ZipWriter zip;
    (void)zip.add("canvas.fig", ZipEntryOptions{ZipMethod::stored}, canvas);
    if (meta) (void)zip.add("meta.json", ZipEntryOptions{}, *meta);
    return *zip.finish();
}

}  // namespace brendosta::format::fig::testing
