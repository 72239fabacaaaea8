#include "format/fig/fig_file.h"

#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <thread>
#include <variant>

#include <libdeflate.h>

#include "base/thread_pool.h"
#include "base/unicode.h"
#include "json/json_type.h"
#include "platform/memory.h"

namespace brendosta::format::fig {

namespace {

std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

tl::unexpected<LoadError> fig_invalid(std::string_view cause) {
    return invalid_file(".fig file: " + std::string(cause));
}

bool starts_fig(std::string_view data) {
    return data.size() >= 4 && data.substr(0, 4) == "fig-";
}

std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void put_le32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The size a DEFLATE stream inflates to (`window_bits` -15 raw, 15 wrapped), counted through a small
// scratch buffer and stopping at the first byte past `limit`; none when the stream fails, ends early
// or would pass the limit. Nothing the size of the output is held.
std::optional<std::uint64_t> inflated_size(std::span<const std::uint8_t> in, int window_bits,
                                           std::uint64_t limit) {
    z_stream z{};
    if (inflateInit2(&z, window_bits) != Z_OK) return std::nullopt;
    constexpr std::size_t kScratch = 65536;
    const std::unique_ptr<std::uint8_t[]> scratch(new std::uint8_t[kScratch]);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(in.size(), UINT32_MAX));
    std::size_t fed = z.avail_in;
    std::uint64_t total = 0;
    int rc = Z_OK;
    while (total <= limit) {
        const std::size_t step =
            static_cast<std::size_t>(std::min<std::uint64_t>(kScratch, limit + 1 - total));
        z.next_out = scratch.get();
        z.avail_out = static_cast<uInt>(step);
        if (z.avail_in == 0 && fed < in.size()) {
            const std::size_t more = std::min<std::size_t>(in.size() - fed, UINT32_MAX);
            z.next_in = const_cast<Bytef*>(in.data() + fed);
            z.avail_in = static_cast<uInt>(more);
            fed += more;
        }
        rc = inflate(&z, Z_NO_FLUSH);
        total += step - z.avail_out;
        if (rc != Z_OK) break;  // the end, damage, or no progress possible (input ended early)
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END || total > limit) return std::nullopt;
    return total;
}

// Room for an inflated stream, left uninitialised: the system commits only the pages the stream writes.
struct InflatedRoom {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    std::span<const std::uint8_t> view() const { return {bytes.get(), size}; }
};
std::span<const std::uint8_t> as_view(const InflatedRoom& room) {
    return room.view();
}
std::span<const std::uint8_t> as_view(const std::vector<std::uint8_t>& bytes) {
    return bytes;
}

// Inflates a stream of at most `limit` bytes in one pass of libdeflate into room of 64 times its input
// (our own export's messages inflate about 25 times), so that most chunks are inflated once; nothing for
// a stream that does not fit, or that libdeflate refuses, which is then measured first. The room is
// bounded by the input, so a stream past the limit is still refused without holding its output.
std::optional<InflatedRoom> inflate_in_one_pass(std::span<const std::uint8_t> in, bool wrapped,
                                                std::uint64_t limit) {
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> d(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!d) return std::nullopt;
    const auto room = static_cast<std::size_t>(
        std::min<std::uint64_t>(limit, std::max<std::uint64_t>(in.size() * 64, 65536)));
    InflatedRoom out;
    out.bytes.reset(new (std::nothrow) std::uint8_t[room]);
    if (!out.bytes) return std::nullopt;
    std::size_t used_in = 0;
    libdeflate_result rc = LIBDEFLATE_BAD_DATA;
    const auto inflate = [&] {
        rc = wrapped ? libdeflate_zlib_decompress_ex(d.get(), in.data(), in.size(), out.bytes.get(), room,
                                                     &used_in, &out.size)
                     : libdeflate_deflate_decompress_ex(d.get(), in.data(), in.size(), out.bytes.get(), room,
                                                        &used_in, &out.size);
    };
    // In fresh memory each page written is a fault, and the faults take several times the inflate's
    // own time: workers commit the room's pages side by side, in order, while it runs, and stop once it
    // has ended (it outpaces them, so few are committed for nothing); the inflate faults in what they
    // have not reached. Up to 32 times the input, past what messages usually inflate to.
    constexpr std::uint64_t kPrefaultRatio = 32;
    constexpr std::size_t kPrefaultStep = std::size_t{1} << 20;
    const auto ahead =
        static_cast<std::size_t>(std::min<std::uint64_t>(room, std::uint64_t{in.size()} * kPrefaultRatio));
    if (ahead < 2 * kPrefaultStep) {
        inflate();
    } else {
        std::atomic<bool> ended{false};
        const std::size_t steps = ahead / kPrefaultStep;
        fig_workers().parallel_for(steps + 1, [&](std::size_t i) {
            if (i == 0) {
                inflate();
                ended.store(true, std::memory_order_relaxed);
            } else if (!ended.load(std::memory_order_relaxed)) {
                platform::prefault_memory(out.bytes.get() + (i - 1) * kPrefaultStep, kPrefaultStep);
            }
        });
    }
    if (rc != LIBDEFLATE_SUCCESS) return std::nullopt;
    return out;
}

// Inflates a stream already measured by `inflated_size` into a buffer of exactly that size.
std::optional<std::vector<std::uint8_t>> inflate_measured(std::span<const std::uint8_t> in, bool wrapped,
                                                          std::uint64_t size) {
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> d(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!d) return std::nullopt;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size));
    std::size_t used_in = 0;
    std::size_t made = 0;
    const libdeflate_result rc =
        wrapped ? libdeflate_zlib_decompress_ex(d.get(), in.data(), in.size(), out.data(), out.size(),
                                                &used_in, &made)
                : libdeflate_deflate_decompress_ex(d.get(), in.data(), in.size(), out.data(), out.size(),
                                                   &used_in, &made);
    if (rc == LIBDEFLATE_SUCCESS && made == out.size()) return out;
    // What zlib measured, zlib inflates: the result never depends on the two decoders agreeing.
    z_stream z{};
    if (inflateInit2(&z, wrapped ? 15 : -15) != Z_OK) return std::nullopt;
    z.next_out = out.data();
    std::size_t fed = 0;
    std::size_t taken = 0;
    int zrc = Z_OK;
    while (zrc == Z_OK) {
        if (z.avail_in == 0 && fed < in.size()) {
            const std::size_t more = std::min<std::size_t>(in.size() - fed, UINT32_MAX);
            z.next_in = const_cast<Bytef*>(in.data() + fed);
            z.avail_in = static_cast<uInt>(more);
            fed += more;
        }
        if (z.avail_out == 0) {
            const std::size_t more = std::min<std::size_t>(out.size() - taken, UINT32_MAX);
            z.next_out = out.data() + taken;
            z.avail_out = static_cast<uInt>(more);
            taken += more;
        }
        zrc = inflate(&z, Z_NO_FLUSH);
    }
    const bool whole = zrc == Z_STREAM_END && z.avail_out == 0 && taken == out.size();
    inflateEnd(&z);
    if (!whole) return std::nullopt;
    return out;
}

// The total size the chunk's zstd frames declare; none when one does not declare it or the frames do
// not fill the chunk exactly.
std::optional<std::uint64_t> declared_zstd_size(std::span<const std::uint8_t> chunk) {
    std::uint64_t total = 0;
    std::size_t at = 0;
    while (at < chunk.size()) {
        const unsigned long long size = ZSTD_getFrameContentSize(chunk.data() + at, chunk.size() - at);
        if (size == ZSTD_CONTENTSIZE_UNKNOWN || size == ZSTD_CONTENTSIZE_ERROR) return std::nullopt;
        const std::size_t frame = ZSTD_findFrameCompressedSize(chunk.data() + at, chunk.size() - at);
        if (ZSTD_isError(frame) || frame == 0) return std::nullopt;
        if (size > UINT64_MAX - total) return std::nullopt;
        total += size;
        at += frame;
    }
    return total;
}

}  // namespace

bool looks_like_fig_file(std::string_view data) {
    if (starts_fig(data)) return true;
    if (data.size() < 2 || data.substr(0, 2) != "PK") return false;
    auto zip = ZipReader::open(data);
    return zip && zip->find("canvas.fig") != nullptr;
}

namespace {

// A chunk inflated, the DEFLATE streams libdeflate takes left in their room (no copy); otherwise as
// inflate_fig_chunk.
LoadResult<std::variant<InflatedRoom, std::vector<std::uint8_t>>> inflate_chunk(
    std::span<const std::uint8_t> chunk, std::uint64_t cap);

}  // namespace

LoadResult<std::vector<std::uint8_t>> inflate_fig_chunk(std::span<const std::uint8_t> chunk,
                                                        std::uint64_t cap) {
    auto inflated = inflate_chunk(chunk, cap);
    if (!inflated) return tl::unexpected(inflated.error());
    if (auto* room = std::get_if<InflatedRoom>(&*inflated))
        return std::vector<std::uint8_t>(room->bytes.get(), room->bytes.get() + room->size);
    return std::move(std::get<std::vector<std::uint8_t>>(*inflated));
}

namespace {

LoadResult<std::variant<InflatedRoom, std::vector<std::uint8_t>>> inflate_chunk(
    std::span<const std::uint8_t> chunk, std::uint64_t cap) {
    const std::uint64_t limit = std::min<std::uint64_t>(
        cap, std::max<std::uint64_t>(chunk.size() * kMaxFigInflation, kFigInflationFloor));
    if (chunk.size() > 3 && chunk[0] == 0x28 && chunk[1] == 0xB5 && chunk[2] == 0x2F && chunk[3] == 0xFD) {
        // Frames that declare their sizes are decoded in one call into a buffer of the final size: no
        // growth, no copies; the declared total is trusted only within the same limit.
        if (const auto declared = declared_zstd_size(chunk); declared && *declared <= limit) {
            std::vector<std::uint8_t> out(static_cast<std::size_t>(*declared));
            const std::size_t n = ZSTD_decompress(out.data(), out.size(), chunk.data(), chunk.size());
            if (ZSTD_isError(n) || n != out.size()) return fig_invalid("damaged or oversized zstd chunk");
            return out;
        }
        std::unique_ptr<ZSTD_DStream, decltype(&ZSTD_freeDStream)> ds(ZSTD_createDStream(), ZSTD_freeDStream);
        if (!ds) return fig_invalid("zstd: cannot allocate a decoder");
        const std::size_t init = ZSTD_initDStream(ds.get());
        if (ZSTD_isError(init)) return fig_invalid(std::string("zstd: ") + ZSTD_getErrorName(init));
        std::vector<std::uint8_t> out;
        ZSTD_inBuffer input{chunk.data(), chunk.size(), 0};
        std::size_t last = 1;
        while (out.size() <= limit) {
            const std::size_t step = std::min<std::uint64_t>(
                std::max<std::size_t>(out.size(), ZSTD_DStreamOutSize()), limit + 1 - out.size());
            const std::size_t at = out.size();
            out.resize(at + step);
            ZSTD_outBuffer output{out.data() + at, step, 0};
            last = ZSTD_decompressStream(ds.get(), &output, &input);
            out.resize(at + output.pos);
            if (ZSTD_isError(last)) return fig_invalid("damaged or oversized zstd chunk");
            if (last == 0 && input.pos == input.size) break;          // every frame ended
            if (input.pos == input.size && output.pos < step) break;  // the input ended inside a frame
        }
        if (last != 0 || out.size() > limit) return fig_invalid("damaged or oversized zstd chunk");
        return out;
    }
    // Inflated once; a stream libdeflate refuses is measured by zlib first, and one within the limit is
    // then inflated into a buffer of its final size.
    for (const bool wrapped : {false, true})
        if (auto out = inflate_in_one_pass(chunk, wrapped, limit)) return std::move(*out);
    for (const bool wrapped : {false, true}) {
        const auto size = inflated_size(chunk, wrapped ? 15 : -15, limit);
        if (!size) continue;
        if (auto out = inflate_measured(chunk, wrapped, *size)) return std::move(*out);
        break;
    }
    return fig_invalid("damaged or oversized deflate chunk");
}

}  // namespace

LoadResult<std::vector<std::span<const std::uint8_t>>> split_fig_canvas(std::string_view canvas) {
    if (canvas.size() < 12 || !starts_fig(canvas)) return fig_invalid("canvas.fig has no header");
    const auto bytes = bytes_of(canvas);
    std::vector<std::span<const std::uint8_t>> chunks;
    std::size_t at = 12;
    while (chunks.size() < kMaxFigChunks && at < bytes.size()) {
        if (bytes.size() - at < 4) return fig_invalid("truncated chunk");
        const std::uint32_t n = le32(bytes.data() + at);
        at += 4;
        if (n > bytes.size() - at) return fig_invalid("truncated chunk");
        chunks.push_back(bytes.subspan(at, n));
        at += n;
    }
    if (chunks.size() < 2) return fig_invalid("canvas.fig needs a schema and a message chunk");
    return chunks;
}

namespace {

std::string hex_of(std::span<const std::uint8_t> bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

void collect_images(const KiwiValue& message, std::map<std::string, std::span<const std::uint8_t>>& images) {
    using model::json::KiwiArray;
    using model::json::KiwiBytes;
    using model::json::KiwiObject;
    const KiwiArray* blobs = nullptr;
    if (const auto* b = message.get("blobs")) blobs = std::get_if<KiwiArray>(&b->v);
    // Without blobs no image is found; a name never interned is no entry's name.
    const auto image_name = model::json::KiwiName::find("image");
    if (blobs == nullptr || blobs->empty() || !image_name) return;
    std::vector<const KiwiValue*> stack{&message};
    while (!stack.empty()) {
        const KiwiValue* v = stack.back();
        stack.pop_back();
        if (const auto* items = std::get_if<KiwiArray>(&v->v)) {
            for (const auto& item : *items)
                stack.push_back(&item);
            continue;
        }
        const auto* object = std::get_if<KiwiObject>(&v->v);
        if (object == nullptr) continue;
        if (const auto* image = v->get(*image_name)) {
            const auto* hash = image->get("hash");
            const auto* data_blob = image->get("dataBlob");
            const auto* hash_bytes = hash ? std::get_if<KiwiBytes>(&hash->v) : nullptr;
            const auto* index = data_blob ? std::get_if<std::uint64_t>(&data_blob->v) : nullptr;
            if (hash_bytes && !hash_bytes->bytes.empty() &&
                hash_bytes->bytes.size() <= kMaxFigImageHashBytes && index && *index < blobs->size()) {
                const auto* blob_bytes = (*blobs)[*index].get("bytes");
                const auto* data = blob_bytes ? std::get_if<KiwiBytes>(&blob_bytes->v) : nullptr;
                if (data && !data->bytes.empty() && data->bytes.size() <= kMaxFigImageBytes)
                    images.try_emplace(hex_of(hash_bytes->bytes), std::span<const std::uint8_t>(data->bytes));
            }
        }
        for (const auto& entry : *object)
            stack.push_back(&entry.value);
    }
}

}  // namespace

// Up to 10: the node changes' blocks keep that many busy, and past it each worker adds more processor
// time than it takes off the open.
base::ThreadPool& fig_workers() {
    static base::ThreadPool pool("brendosta-fig",
                                 std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 10));
    return pool;
}

namespace {

// Never read by the map or the import: the text layout members, and of each line all but its type,
// nesting level and list start.
std::span<const KiwiName> left_out_for_import() {
    static const std::vector<KiwiName> kLeftOut = [] {
        std::vector<KiwiName> names(std::begin(kFigTextLayoutMembers), std::end(kFigTextLayoutMembers));
        for (const char* line : {"styleId", "sourceDirectionality", "isFirstLineOfList"})
            names.emplace_back(line);
        return names;
    }();
    return kLeftOut;
}

}  // namespace

namespace {

// The canvas data of `.fig` data: the data itself, or its archive's `canvas.fig`, read into `storage`;
// with `meta_name`, the archive's `meta.json` file name as well.
LoadResult<std::string_view> fig_canvas(std::string_view data, std::string& storage,
                                        std::optional<std::string>* meta_name) {
    if (starts_fig(data)) {
        if (data.size() > kMaxFigCanvasBytes) return fig_invalid("canvas.fig is too large");
        return data;  // read in place
    }
    auto zip = ZipReader::open(data);
    if (!zip) return fig_invalid(zip.error());
    auto entry = read_archive_entry(*zip, "canvas.fig", kMaxFigCanvasBytes);
    if (!entry) return tl::unexpected(entry.error());
    storage = std::move(*entry);
    if (meta_name && zip->find("meta.json") != nullptr)
        if (auto meta = read_archive_entry(*zip, "meta.json", kMaxFigMetaBytes)) {
            auto json = brendosta::json::Json::parse(*meta, nullptr, false);
            if (json.is_object())
                if (auto it = json.find("file_name"); it != json.end() && it->is_string()) {
                    const auto& name = it->get_ref<const std::string&>();
                    if (!base::trim_white_space(name).empty()) *meta_name = name;
                }
        }
    return std::string_view(storage);
}

}  // namespace

LoadResult<std::vector<std::uint8_t>> inflate_fig_message(std::string_view data) {
    std::string storage;
    auto canvas = fig_canvas(data, storage, nullptr);
    if (!canvas) return tl::unexpected(canvas.error());
    auto chunks = split_fig_canvas(*canvas);
    if (!chunks) return tl::unexpected(chunks.error());
    return inflate_fig_chunk((*chunks)[1]);
}

LoadResult<FigFile> decode_fig_file(std::string_view data, FigDecode what, KiwiItemSink* node_changes) {
    std::string canvas_storage;
    FigFile file;
    auto opened = fig_canvas(data, canvas_storage, &file.meta_file_name);
    if (!opened) return tl::unexpected(opened.error());
    const std::string_view canvas = *opened;
    auto chunks = split_fig_canvas(canvas);
    if (!chunks) return tl::unexpected(chunks.error());
    auto schema_bytes = inflate_fig_chunk((*chunks)[0]);
    if (!schema_bytes) return tl::unexpected(schema_bytes.error());
    auto schema = decode_kiwi_schema(*schema_bytes);
    if (!schema) return fig_invalid(schema.error());
    file.schema = std::move(*schema);
    auto message_chunk = inflate_chunk((*chunks)[1], kMaxFigChunkBytes);
    if (!message_chunk) return tl::unexpected(message_chunk.error());
    const std::span<const std::uint8_t> message_bytes =
        std::visit([](const auto& m) { return as_view(m); }, *message_chunk);
    const auto root = find_kiwi_definition(file.schema, "Message");
    if (!root) return fig_invalid("the schema has no Message definition");
    file.size = std::min<std::uint64_t>(data.size(), canvas.size());
    const std::uint64_t budget = std::min(std::max(file.size, kMinFigValueBudget), kMaxFigValueBudget);
    // Decoded values take a few times the bytes they come from; the arena grows from there.
    file.arena = std::make_shared<KiwiArena>(
        std::clamp<std::size_t>(message_bytes.size() * 4, 1 << 16, std::size_t{1} << 28));
    KiwiSideBySide side{.pool = fig_workers(), .arena = *file.arena};
    if (what == FigDecode::for_import) side.left_out = left_out_for_import();
    if (node_changes != nullptr) {
        const KiwiDefinition& message_def = file.schema.definitions[*root];
        if (auto f = message_def.field_by_name("nodeChanges"))
            if (const auto& type = message_def.fields[*f].type;
                type && type->type == KiwiType::Def && message_def.fields[*f].is_array) {
                side.items = node_changes;
                side.items_field = message_def.fields[*f].name;
                // Blocks begin as the walk finds them: small ones keep every worker busy.
                side.block = 1024;
                file.node_change_definition = type->def;
            }
    }
    auto message = decode_kiwi_message(file.schema, *root, message_bytes, budget, side);
    if (!message) return fig_invalid(message.error());
    file.message = std::move(*message);
    file.decode_for_import = what == FigDecode::for_import;
    file.layer_budget = std::clamp<std::uint64_t>(file.size / 32, 200000, 2000000);
    return file;
}

const KiwiValue* FigFile::decode_node_change(std::span<const std::uint8_t> bytes) const {
    if (!node_change_definition || !arena) return nullptr;
    const std::span<const KiwiName> left_out =
        decode_for_import ? left_out_for_import() : std::span<const KiwiName>();
    auto decoded = decode_kiwi_message(schema, *node_change_definition, bytes, kMaxFigValueBudget,
                                       arena.get(), left_out);
    if (!decoded) return nullptr;
    // In the arena, as the rest of the message: it is freed with it, unvisited.
    void* at = arena->allocate(sizeof(KiwiValue), alignof(KiwiValue));
    return new (at) KiwiValue(std::move(*decoded));
}

void FigFile::drop_decoded_message() {
    found_images.reset();
    // The storage is reused without the destructor's walk, which would free nothing the arena does not.
    if (arena) std::construct_at(&message);
}

const FigImages& FigFile::images() const {
    if (!found_images) collect_images(message, found_images.emplace());
    return *found_images;
}

LoadResult<std::string> write_fig_container(std::span<const std::uint8_t> schema,
                                            std::span<const std::uint8_t> message) {
    return write_fig_container(schema, message, kMaxFigCanvasBytes);
}

LoadResult<std::string> write_fig_container(std::span<const std::uint8_t> schema,
                                            std::span<const std::uint8_t> message, std::uint64_t cap) {
    std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
        libdeflate_alloc_compressor(6), libdeflate_free_compressor);
    if (!compressor) return load_other("cannot start the DEFLATE encoder");
    constexpr std::string_view kTooLarge = "the document is too large for a .fig file";
    std::string out = "fig-kiwi";
    put_le32(out, 101);
    const std::span<const std::uint8_t> parts[] = {schema, message};
    for (const auto& part : parts) {
        const std::size_t bound = libdeflate_deflate_compress_bound(compressor.get(), part.size());
        // Left uninitialised: the encoder writes only what it needs, so the rest is never touched.
        const std::unique_ptr<char[]> packed(new char[bound]);
        const std::size_t n =
            libdeflate_deflate_compress(compressor.get(), part.data(), part.size(), packed.get(), bound);
        if (n == 0) return load_other("DEFLATE encoding failed");
        if (n >= (std::uint64_t{1} << 32)) return load_other(std::string(kTooLarge));
        put_le32(out, static_cast<std::uint32_t>(n));
        out.append(packed.get(), n);
        if (out.size() > cap) return load_other(std::string(kTooLarge));
    }
    return out;
}

}  // namespace brendosta::format::fig
