#pragma once
// The `.fig` container: a zip archive holding `canvas.fig` (and optionally `meta.json`), or the bare
// canvas data: "fig-", four more tag bytes, a 32-bit version, then length-prefixed chunks; chunk 0 is
// the binary kiwi schema and chunk 1 the message, each zstd, raw DEFLATE or zlib-wrapped DEFLATE.
//
// Every size is bounded before memory is committed: 256 MiB of canvas data in either form, 1 MiB of
// `meta.json`, 16 chunks, 512 MiB per inflated chunk and at most 1024 times the chunk's own size (so a
// small hostile chunk cannot ask for a large message), a value budget scaled from the input.

#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/archive_entries.h"
#include "format/fig/kiwi.h"

namespace brendosta::format::fig {

inline constexpr std::uint64_t kMaxFigCanvasBytes = 268435456;  // 256 MiB
inline constexpr std::uint64_t kMaxFigMetaBytes = 1048576;
inline constexpr std::uint64_t kMaxFigChunkBytes = 536870912;  // 512 MiB inflated
inline constexpr std::uint64_t kMaxFigInflation = 1024;
inline constexpr std::uint64_t kFigInflationFloor = 1048576;
inline constexpr std::size_t kMaxFigChunks = 16;
inline constexpr std::uint64_t kMinFigValueBudget = 20000000;
inline constexpr std::uint64_t kMaxFigValueBudget = 134217728;
inline constexpr std::size_t kMaxFigImageHashBytes = 64;
inline constexpr std::uint64_t kMaxFigImageBytes = 268435456;

// "fig-" data, or a zip archive with an entry named exactly `canvas.fig`.
bool looks_like_fig_file(std::string_view data);

// One chunk inflated: zstd when it starts with the zstd magic, else raw DEFLATE, else zlib. The output
// may reach the smaller of `cap` and the ratio above; one byte more fails the chunk.
LoadResult<std::vector<std::uint8_t>> inflate_fig_chunk(std::span<const std::uint8_t> chunk,
                                                        std::uint64_t cap = kMaxFigChunkBytes);

// The chunks of canvas data (views into it).
LoadResult<std::vector<std::span<const std::uint8_t>>> split_fig_canvas(std::string_view canvas);

using FigImages = std::map<std::string, std::span<const std::uint8_t>>;

// A decoded `.fig` file. Images are views into the message's blobs, keyed by the lower-case hex text of
// their hash; the first image of a hash stays.
struct FigFile {
    KiwiSchema schema;
    // The message's lists live here, freed at once after the message (declared first, so ended last).
    std::shared_ptr<KiwiArena> arena;
    KiwiValue message;
    // Found by a walk over every value of the message when first asked for (not from two threads at
    // once): a file whose paints name no image never walks it.
    const FigImages& images() const;
    mutable std::optional<FigImages> found_images;
    // Ends the message as decoded without visiting its values (millions of them): each of its lists and
    // texts lives in `arena`, which frees them all at once when it ends. Only for a message left as
    // decode_fig_file made it; the images found are dropped with it.
    void drop_decoded_message();
    // With a sink for the node changes: how to decode one of them again (see decode_node_change).
    std::optional<std::uint32_t> node_change_definition;
    bool decode_for_import = false;
    // The node change that `bytes` (a part of the inflated message) hold, decoded again as the message's
    // decode built it, into the arena (not from two threads at once); null when it does not decode.
    const KiwiValue* decode_node_change(std::span<const std::uint8_t> bytes) const;
    std::optional<std::string> meta_file_name;  // a `file_name` with characters besides white space
    std::uint64_t size = 0;                     // the smaller of the input's and the canvas data's size
    std::uint64_t layer_budget = 200000;        // size / 32 within 200,000 to 2,000,000
};

// Workers for the walks over a large file's records (the decode's and the map's); made on first use.
base::ThreadPool& fig_workers();

// Members of text records that only the other tool's layout uses (our own export writes them all):
// nothing in the import reads them.
inline constexpr std::string_view kFigTextLayoutMembers[] = {"autoRename",
                                                             "fontVariantCommonLigatures",
                                                             "fontVariantContextualLigatures",
                                                             "fontVersion",
                                                             "textUserLayoutVersion",
                                                             "textExplicitLayoutVersion",
                                                             "textBidiVersion",
                                                             "textTracking",
                                                             "emojiImageSet"};

// What of the message is decoded: all of it, or what the import reads (the members of node changes that
// only the other tool's layout uses are left out).
enum class FigDecode { whole, for_import };

// The message of canvas data or of a `.fig` archive inflated again, as decode_fig_file inflated it.
LoadResult<std::vector<std::uint8_t>> inflate_fig_message(std::string_view data);

// Container, chunks, schema and message; every failure is ".fig file: {cause}" except those of reading
// the `canvas.fig` entry, which pass on as the archive reports them. Both forms fail alike.
// With `node_changes`, the items of the message's `nodeChanges` go to it as they are decoded (and
// the file keeps the message's bytes).
LoadResult<FigFile> decode_fig_file(std::string_view data, FigDecode what = FigDecode::whole,
                                    KiwiItemSink* node_changes = nullptr);

// Canvas data: "fig-kiwi", version 101, the schema and the message each as raw DEFLATE at level 6.
LoadResult<std::string> write_fig_container(std::span<const std::uint8_t> schema,
                                            std::span<const std::uint8_t> message);
// As above under a given size cap (the reader's 256 MiB by default).
LoadResult<std::string> write_fig_container(std::span<const std::uint8_t> schema,
                                            std::span<const std::uint8_t> message, std::uint64_t cap);

}  // namespace brendosta::format::fig
