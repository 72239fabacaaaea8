/*
 * Converts vector networks between a little-endian binary blob and structs, and turns the structs
 * into JSON arrays. The blob is three counts, then fixed-size vertices and segments, then
 * variable-size regions whose loops index the segments. Decoding checks counts and remaining
 * length before it reads, and indices and finiteness as it goes; one failure rejects the whole
 * blob. Encoding writes the same field order without checking, so the two must be changed
 * together. The JSON functions scale x and y separately and resolve vertex styles through a table.
 */
#include "format/fig/vector_network_blob.h"

#include <bit>
#include <cmath>

#include "model/json/import_support.h"

namespace brendosta::format::fig {

namespace {

// A forward reader over borrowed bytes, which must outlive it. pos must not pass the end, or the
// unsigned subtraction in left() would wrap to a huge number and defeat the length checks.
struct Cursor {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
    std::size_t left() const { return bytes.size() - pos; }
    // Callers check the bytes left first.
    std::uint32_t u32() {
        // Assembled byte by byte, lowest first, so neither alignment nor the host's byte order
        // matters: 41 0D 03 00 reads as 0x00030D41, or 200,001.
        const auto* p = bytes.data() + pos;
        pos += 4;
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    // Reinterprets the four bytes as a float and widens it. Infinity and NaN come through
    // unchanged, so the decoder tests for them afterwards.
    double f32() { return std::bit_cast<float>(u32()); }
};

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Narrows to 32 bits, so a double that is not exactly a float comes back rounded after a round
// trip.
void put_f32(std::vector<std::uint8_t>& out, double v) {
    put_u32(out, std::bit_cast<std::uint32_t>(static_cast<float>(v)));
}

}  // namespace

std::optional<FigVectorNetwork> decode_vector_network_blob(std::span<const std::uint8_t> blob) {
    if (blob.size() < 12) return std::nullopt;
    Cursor c{blob};
    // The declarators are evaluated left to right, which matches the order of the counts in the
    // blob. 64-bit variables keep the size products below from overflowing.
    const std::uint64_t v = c.u32(), s = c.u32(), r = c.u32();
    if (v > kMaxFigNetworkItems || s > kMaxFigNetworkItems || r > kMaxFigNetworkItems) return std::nullopt;
    // Covers all vertices and segments, so their loops can read without further checks. A region
    // counts with its minimum of 8 bytes, style word and loop count; for three vertices, three
    // segments and two regions that is 36 + 84 + 16 = 136 bytes. It also ties the reserved memory
    // to the blob's real length.
    if (c.left() < 12 * v + 28 * s + 8 * r) return std::nullopt;
    FigVectorNetwork net;
    net.vertices.reserve(v);
    for (std::uint64_t i = 0; i < v; ++i) {
        FigVertex vertex;
        vertex.style_id = c.u32();
        vertex.x = c.f32();
        vertex.y = c.f32();
        if (!std::isfinite(vertex.x) || !std::isfinite(vertex.y)) return std::nullopt;
        net.vertices.push_back(vertex);
    }
    net.segments.reserve(s);
    for (std::uint64_t i = 0; i < s; ++i) {
        FigSegment seg;
        seg.style_id = c.u32();
        seg.start = c.u32();
        seg.start_tangent_x = c.f32();
        seg.start_tangent_y = c.f32();
        seg.end = c.u32();
        seg.end_tangent_x = c.f32();
        seg.end_tangent_y = c.f32();
        // Ends are unsigned, so one comparison is enough; with no vertices, any segment is
        // refused.
        if (seg.start >= v || seg.end >= v) return std::nullopt;
        if (!std::isfinite(seg.start_tangent_x) || !std::isfinite(seg.start_tangent_y) ||
            !std::isfinite(seg.end_tangent_x) || !std::isfinite(seg.end_tangent_y))
            return std::nullopt;
        net.segments.push_back(seg);
    }
    net.regions.reserve(r);
    // Runs across all loops of all regions, so the limit applies to their sum as well as to a
    // single loop.
    std::uint64_t indices = 0;
    for (std::uint64_t i = 0; i < r; ++i) {
        // Needed again for each region, because the loops of earlier ones may have used up bytes
        // the first check counted on.
        if (c.left() < 8) return std::nullopt;
        FigRegion region;
        // The low bit is the winding rule and the rest is the style: 7 gives style 3 with non-zero
        // winding, 6 gives style 3 with even-odd.
        const std::uint32_t word = c.u32();
        region.style_id = word >> 1;
        region.non_zero = (word & 1) != 0;
        const std::uint64_t loops = c.u32();
        // A loop takes at least 4 bytes for its own count, which bounds the reserve below.
        if (loops > kMaxFigNetworkItems || c.left() < 4 * loops) return std::nullopt;
        region.loops.reserve(loops);
        for (std::uint64_t l = 0; l < loops; ++l) {
            if (c.left() < 4) return std::nullopt;
            const std::uint64_t n = c.u32();
            indices += n;
            // Checked before reserving, so a huge count cannot cause a large allocation. An empty
            // loop passes.
            if (n > kMaxFigNetworkItems || c.left() < 4 * n || indices > kMaxFigNetworkItems)
                return std::nullopt;
            std::vector<std::uint32_t> loop;
            loop.reserve(n);
            for (std::uint64_t k = 0; k < n; ++k) {
                const std::uint32_t index = c.u32();
                if (index >= s) return std::nullopt;
                loop.push_back(index);
            }
            region.loops.push_back(std::move(loop));
        }
        net.regions.push_back(std::move(region));
    }
    return net;
}

// Does not validate: bad indices and non-finite numbers are written as they are, and decoding
// refuses them.
std::vector<std::uint8_t> encode_vector_network_blob(const FigVectorNetwork& net) {
    std::vector<std::uint8_t> out;
    put_u32(out, static_cast<std::uint32_t>(net.vertices.size()));
    put_u32(out, static_cast<std::uint32_t>(net.segments.size()));
    put_u32(out, static_cast<std::uint32_t>(net.regions.size()));
    for (const auto& v : net.vertices) {
        put_u32(out, v.style_id);
        put_f32(out, v.x);
        put_f32(out, v.y);
    }
    for (const auto& s : net.segments) {
        put_u32(out, s.style_id);
        put_u32(out, s.start);
        put_f32(out, s.start_tangent_x);
        put_f32(out, s.start_tangent_y);
        put_u32(out, s.end);
        put_f32(out, s.end_tangent_x);
        put_f32(out, s.end_tangent_y);
    }
    for (const auto& r : net.regions) {
        // Packs the style above the winding bit, the reverse of the decoder's shift. A decoded
        // style has at most 31 bits, so doubling it does not wrap.
        put_u32(out, r.style_id * 2 + (r.non_zero ? 1 : 0));
        put_u32(out, static_cast<std::uint32_t>(r.loops.size()));
        for (const auto& loop : r.loops) {
            put_u32(out, static_cast<std::uint32_t>(loop.size()));
            for (auto index : loop)
                put_u32(out, index);
        }
    }
    return out;
}

namespace {

brendosta::json::Json scaled(double v, double scale) {
    // The product can overflow even when v is finite, as with 1e308 * 10. Such a result becomes
    // null instead of a number.
    const double out = v * scale;
    return std::isfinite(out) ? brendosta::json::Json(out) : brendosta::json::Json(nullptr);
}

}  // namespace

brendosta::json::Json vertices_to_json(std::span<const FigVertex> vertices, double sx, double sy,
                                       const FigStyleTable& styles) {
    using model::json::kiwi_field;
    using model::json::kiwi_name;
    brendosta::json::Json out = brendosta::json::Json::array();
    for (const FigVertex& v : vertices) {
        brendosta::json::Json item = {{"x", scaled(v.x, sx)}, {"y", scaled(v.y, sy)}};
        // Style 0 skips the lookup even if the table has an entry for it. A style that is not
        // found leaves just x and y.
        auto entry = v.style_id == 0 ? styles.end() : styles.find(v.style_id);
        if (entry != styles.end()) {
            // The table holds pointers, so the entries must be non-null and alive during the call.
            const model::json::KiwiValue& e = *entry->second;
            // The radius is copied without scaling, and is left out when it is zero, negative or
            // not finite.
            if (const auto* r = kiwi_field(e, "cornerRadius"))
                if (auto n = model::json::kiwi_number(*r); n && std::isfinite(*n) && *n > 0)
                    item["radius"] = *n;
            if (const auto* m = kiwi_field(e, "handleMirroring")) {
                // Names must match exactly, including case. With any other name the key stays
                // absent, so a reader can tell it from an explicit "none".
                const auto name = kiwi_name(*m);
                if (name == "NONE") item["mirror"] = "none";
                if (name == "ANGLE") item["mirror"] = "angle";
                if (name == "ANGLE_AND_LENGTH") item["mirror"] = "angleAndLength";
            }
            if (const auto* j = kiwi_field(e, "strokeJoin")) {
                const auto name = kiwi_name(*j);
                if (name == "MITER") item["join"] = "miter";
                if (name == "BEVEL") item["join"] = "bevel";
                if (name == "ROUND") item["join"] = "round";
            }
        }
        out.push_back(std::move(item));
    }
    return out;
}

// The ends stay indices into the vertex array, so vertices must be written in the same order.
// Tangents are scaled like positions, which keeps curves in proportion; the segment's style is not
// written.
brendosta::json::Json read_vector_segment_fields(std::span<const FigSegment> segments, double sx, double sy) {
    brendosta::json::Json out = brendosta::json::Json::array();
    for (const FigSegment& s : segments)
        out.push_back(
            {{"a", s.start},
             {"b", s.end},
             {"ta",
              brendosta::json::Json::array({scaled(s.start_tangent_x, sx), scaled(s.start_tangent_y, sy)})},
             {"tb",
              brendosta::json::Json::array({scaled(s.end_tangent_x, sx), scaled(s.end_tangent_y, sy)})}});
    return out;
}

// Loops are copied as segment indices and need no scaling, but depend on the segment order being
// kept. The region's style is not written.
brendosta::json::Json regions_to_json(std::span<const FigRegion> regions) {
    brendosta::json::Json out = brendosta::json::Json::array();
    for (const FigRegion& r : regions)
        out.push_back({{"loops", r.loops}, {"winding", r.non_zero ? "nonZero" : "evenOdd"}});
    return out;
}

}  // namespace brendosta::format::fig
