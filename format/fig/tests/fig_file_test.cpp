/*
 * Builds `.fig` data from known message values and checks what the decoder makes of it. Most tests
 * pack sample_message with fig_canvas, at times wrap it with fig_zip, and compare what
 * decode_fig_file returns with the value they began with. Others work on single steps: splitting a
 * canvas, inflating one chunk under a cap, or writing a container. Two tests grow the message to
 * some 20000 records to check where its decoded lists live in memory. Refusals are checked by
 * their full error text in most cases, so rewording an error breaks tests here.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "base/tests/allocation_watch.h"
#include "format/fig/fig_file.h"
#include "format/fig/tests/fig_fixture.h"

namespace brendosta::format::fig {
namespace {

using model::json::KiwiArray;
using model::json::KiwiBytes;
using model::json::KiwiEnum;
using model::json::KiwiObject;
using model::json::KiwiStr;
using Entry = model::json::KiwiField;
using namespace testing;

KiwiValue object(std::vector<Entry> entries) {
    return KiwiValue{
        KiwiObject(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()))};
}

KiwiValue guid(std::uint64_t session, std::uint64_t local) {
    return object({{"sessionID", {session}}, {"localID", {local}}});
}

// A page holding a rectangle with two image fills of one hash, each naming its own blob.
KiwiValue sample_message() {
    // The hash bytes AB 01 are the same in each paint and become the key `ab01` in the image
    // table; just the blob index tells the paints apart.
    auto paint = [](std::uint64_t blob) {
        return object({{"type", {KiwiStr{"IMAGE"}}},
                       {"image", object({{"hash", {KiwiBytes{{0xAB, 0x01}}}}, {"dataBlob", {blob}}})}});
    };
    KiwiArray changes;
    changes.push_back(
        object({{"guid", guid(0, 1)}, {"type", {KiwiStr{"CANVAS"}}}, {"name", {KiwiStr{"Page 1"}}}}));
    changes.push_back(object({{"guid", guid(1, 2)},
                              {"type", {KiwiStr{"RECTANGLE"}}},
                              {"opacity", {0.5f}},
                              {"fillPaints", {KiwiArray{paint(0), paint(1)}}}}));
    // A paint's dataBlob is an index into this list: 0 leads to 1, 2, 3 and 1 leads to 9, 9, so
    // the bytes found tell which paint was used.
    KiwiArray blobs;
    blobs.push_back(object({{"bytes", {KiwiBytes{{1, 2, 3}}}}}));
    blobs.push_back(object({{"bytes", {KiwiBytes{{9, 9}}}}}));
    // Other tests reach nodeChanges as entry 2 and blobs as entry 3, so a new entry belongs after
    // them.
    return object({{"type", {KiwiEnum{"NODE_CHANGES"}}},
                   {"sessionID", {std::uint64_t{7}}},
                   {"nodeChanges", {std::move(changes)}},
                   {"blobs", {std::move(blobs)}}});
}

// Success has a text of its own, so comparing with it also checks that decoding passed.
std::string error_of(const LoadResult<FigFile>& r) {
    return r ? std::string("(no error)") : load_error_text(r.error());
}

TEST(FigFile, RecognisesFigData) {
    EXPECT_TRUE(looks_like_fig_file("fig-\x01\x02"));
    EXPECT_FALSE(looks_like_fig_file("f"));
    EXPECT_FALSE(looks_like_fig_file("PK"));
    // Recognising an archive does not decode it: a canvas of `anything` passes, while an archive
    // that holds just document.json does not.
    EXPECT_TRUE(looks_like_fig_file(fig_zip("anything")));
    ZipWriter other;
    (void)other.add("document.json", ZipEntryOptions{}, "{}");
    EXPECT_FALSE(looks_like_fig_file(*other.finish()));
}

TEST(FigFile, EveryPackingAndFormDecodesTheSameMessage) {
    const auto message = sample_message();
    for (auto packing : {Packing::deflate, Packing::zlib, Packing::zstd}) {
        const auto canvas = fig_canvas(message, packing);
        // The canvas data is tried bare and inside an archive, six cases in all with the three
        // packings.
        for (const auto& data : {canvas, fig_zip(canvas, R"({"file_name":"  Poster  "})")}) {
            auto file = decode_fig_file(data);
            ASSERT_TRUE(file) << error_of(file);
            EXPECT_EQ(file->message, message);
            ASSERT_EQ(file->images().size(), 1u);
            // The walk takes the last value first, so the later paint of the hash is the one found first.
            const auto& found = file->images().at("ab01");
            EXPECT_EQ(std::vector<std::uint8_t>(found.begin(), found.end()),
                      (std::vector<std::uint8_t>{9, 9}));
            EXPECT_EQ(file->layer_budget, 200000u);
        }
    }
    // A name with text in it keeps its outer spaces, while one of nothing but spaces counts as no
    // name at all.
    auto named = decode_fig_file(fig_zip(fig_canvas(message), R"({"file_name":"  Poster  "})"));
    EXPECT_EQ(named->meta_file_name, "  Poster  ");
    auto blank = decode_fig_file(fig_zip(fig_canvas(message), R"({"file_name":"   "})"));
    EXPECT_EQ(blank->meta_file_name, std::nullopt);
    auto broken = decode_fig_file(fig_zip(fig_canvas(message), "not json"));
    EXPECT_TRUE(broken);
}

// The decoded lists sit in the file's arena: a moved file keeps them, and a copy of the message is its
// own (under the address sanitizer a borrowed list would be read after the arena is gone).
TEST(FigFile, MessageListsLiveWithTheFile) {
    const auto message = sample_message();
    KiwiValue copy;
    {
        auto file = decode_fig_file(fig_canvas(message, Packing::zstd));
        ASSERT_TRUE(file) << error_of(file);
        FigFile moved = std::move(*file);
        // Assigning over the moved-from file ends whatever it still held, so the checks that
        // follow would catch a list that stayed behind.
        file = tl::unexpected(load_other("gone"));
        EXPECT_EQ(moved.message, message);
        copy = moved.message;
        const auto* changes = std::get_if<KiwiArray>(&copy.get("nodeChanges")->v);
        ASSERT_NE(changes, nullptr);
        // Copying a pmr list takes the default resource rather than the source's, which is why the
        // copy may outlive the arena.
        EXPECT_EQ(changes->get_allocator().resource(), std::pmr::get_default_resource());
    }
    EXPECT_EQ(copy, message);
}

// A list of node changes long enough to be decoded side by side reads back as written, with its
// images found, and its records live in the file's arenas.
TEST(FigFile, LongChangeListsReadBackAsWritten) {
    KiwiValue message = sample_message();
    auto& changes = std::get<KiwiArray>(std::get<KiwiObject>(message.v)[2].value.v);
    for (std::uint64_t i = 0; i < 20000; ++i)
        changes.push_back(
            object({{"guid", guid(2, i)},
                    {"type", {KiwiStr{"RECTANGLE"}}},
                    {"name", {KiwiStr{"a name longer than a short string " + std::to_string(i)}}},
                    {"opacity", {float(i % 7) / 8}}}));
    std::swap(changes[1], changes[15000]);  // the image paints in a later block
    auto file = decode_fig_file(fig_canvas(message, Packing::zstd));
    ASSERT_TRUE(file) << error_of(file);
    // EXPECT_EQ would print both messages in full on a mismatch, over 20000 records each.
    EXPECT_TRUE(file->message == message);
    EXPECT_EQ(file->images().size(), 1u);
    EXPECT_EQ(file->images().count("ab01"), 1u);
    const auto& read = std::get<KiwiArray>(file->message.get("nodeChanges")->v);
    ASSERT_EQ(read.size(), 20002u);
    // A record this far in must not come from the main arena, which shows that its block was
    // decoded into another one.
    EXPECT_NE(std::get<KiwiObject>(read[19000].v).get_allocator().resource(), file->arena.get());
}

// A decoded message keeps every list, text and byte list in the file's arena, so it can end without its
// values being visited one by one: the leak checker finds anything left outside.
TEST(FigFile, ADecodedMessageEndsWithItsArena) {
    KiwiValue message = sample_message();
    auto& entries = std::get<KiwiObject>(message.v);
    auto& changes = std::get<KiwiArray>(entries[2].value.v);
    auto& blobs = std::get<KiwiArray>(entries[3].value.v);
    for (std::uint64_t i = 0; i < 20000; ++i) {
        changes.push_back(
            object({{"guid", guid(2, i)},
                    {"type", {KiwiStr{"RECTANGLE"}}},
                    {"name", {KiwiStr{"a name longer than a short string " + std::to_string(i)}}}}));
        blobs.push_back(object({{"bytes", {KiwiBytes{{std::uint8_t(i), 1, 2, 3, 4, 5, 6, 7, 8, 9}}}}}));
    }
    // The form made for the import must keep the blobs and find the images just as the whole one
    // does.
    for (const FigDecode what : {FigDecode::whole, FigDecode::for_import}) {
        auto file = decode_fig_file(fig_canvas(message, Packing::deflate), what);
        ASSERT_TRUE(file) << error_of(file);
        // Asked for before the drop, so that the table has been built when the check at the end
        // wants it gone.
        ASSERT_EQ(file->images().size(), 1u);
        const auto& read = std::get<KiwiArray>(file->message.get("blobs")->v);
        ASSERT_EQ(read.size(), 20002u);
        const auto* bytes = std::get_if<KiwiBytes>(&read[19000].get("bytes")->v);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(bytes->bytes.size(), 10u);
        // A byte list from the default resource would leak, as dropping the message does not visit
        // its values.
        EXPECT_NE(bytes->bytes.get_allocator().resource(), std::pmr::get_default_resource());
        file->drop_decoded_message();
        // The dropped message is left as a plain bool, so nothing in it points into the arena, and
        // the image table goes with it since its spans view the message's bytes.
        EXPECT_TRUE(std::holds_alternative<bool>(file->message.v));
        EXPECT_FALSE(file->found_images.has_value());
    }
}

TEST(FigFile, WriterOutputReadsBack) {
    const auto& schema = image_schema();
    const auto message = sample_message();
    // Encoding starts from the definition called Message, the one the decoder also looks for: a
    // schema without it is refused in DamagedContainers.
    const auto bytes = *encode_kiwi_message(schema, *find_kiwi_definition(schema, "Message"), message);
    auto canvas = write_fig_container(encode_kiwi_schema(schema), bytes);
    ASSERT_TRUE(canvas);
    // The length is given because the header has zero bytes, at which a plain literal would end:
    // eight letters and four more bytes make 12.
    EXPECT_EQ(canvas->substr(0, 12), std::string("fig-kiwi\x65\0\0\0", 12));
    auto file = decode_fig_file(*canvas);
    ASSERT_TRUE(file) << error_of(file);
    EXPECT_EQ(file->message, message);
    EXPECT_EQ(file->schema, schema);

    auto empty = write_fig_container({}, {});
    ASSERT_TRUE(empty);
    auto chunks = split_fig_canvas(*empty);
    ASSERT_TRUE(chunks);
    EXPECT_EQ(chunks->size(), 2u);
    EXPECT_TRUE(inflate_fig_chunk((*chunks)[0])->empty());

    // The cap holds the whole canvas data: exactly at it passes, one byte under fails.
    EXPECT_TRUE(write_fig_container({}, {}, empty->size()));
    auto over = write_fig_container({}, {}, empty->size() - 1);
    ASSERT_FALSE(over);
    EXPECT_EQ(load_error_text(over.error()), "the document is too large for a .fig file");
}

TEST(FigFile, DamagedContainers) {
    const auto good = fig_canvas(sample_message());
    const auto schema_chunk = pack(encode_kiwi_schema(image_schema()), Packing::deflate);
    std::string truncated = canvas_of({schema_chunk});
    put_le32(truncated, 1000);
    const std::string no_message =
        canvas_of({pack(encode_kiwi_schema(*parse_schema_text("enum E A")), Packing::deflate),
                   pack({}, Packing::deflate)});
    struct Case {
        std::string data, error;
    };
    // The error text shows which step refused the data: 11 bytes are one short of the header, and
    // 12 make a header with no chunks. The opening bytes decide how a chunk is read, so 28 B5 2F
    // FD alone is reported as zstd and FF FF FF as deflate. An archive holding `fig-` passes
    // looks_like_fig_file but not the header check.
    const Case cases[] = {
        {std::string("fig-kiwi\x65\0\0", 11), "not a valid Pelto file: .fig file: canvas.fig has no header"},
        {std::string("fig-kiwi\x65\0\0\0", 12),
         "not a valid Pelto file: .fig file: canvas.fig needs a schema and a message chunk"},
        {truncated, "not a valid Pelto file: .fig file: truncated chunk"},
        {canvas_of({schema_chunk, {0x28, 0xB5, 0x2F, 0xFD}}),
         "not a valid Pelto file: .fig file: damaged or oversized zstd chunk"},
        {canvas_of({schema_chunk, {0xFF, 0xFF, 0xFF}}),
         "not a valid Pelto file: .fig file: damaged or oversized deflate chunk"},
        {no_message, "not a valid Pelto file: .fig file: the schema has no Message definition"},
        {fig_zip("fig-"), "not a valid Pelto file: .fig file: canvas.fig has no header"},
        {canvas_of({pack(std::vector<std::uint8_t>{0x05}, Packing::deflate), {}}),
         "not a valid Pelto file: .fig file: schema: too many definitions"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error_of(decode_fig_file(c.data)), c.error);

    // A seventeenth chunk is never read, damaged or not; data after a message's end is ignored.
    auto chunks = split_fig_canvas(good);
    std::vector<std::vector<std::uint8_t>> many;
    for (const auto& c : *chunks)
        many.emplace_back(c.begin(), c.end());
    // One byte after the packed message: inflating must end where the stream does, not where the
    // chunk does.
    many[1].push_back(0);
    // Filled up with empty chunks to sixteen, so the length written next is the seventeenth's; as
    // one of the first sixteen it would be a truncated chunk.
    while (many.size() < 16)
        many.push_back({});
    std::string seventeen = canvas_of(many);
    put_le32(seventeen, 0xFFFFFFFF);
    EXPECT_EQ(error_of(decode_fig_file(seventeen)), "(no error)");
}

TEST(FigFile, ZstdChunksDecodeWithOrWithoutDeclaredSizes) {
    std::vector<std::uint8_t> text(100000);
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<std::uint8_t>((i * 7919) % 251);
    const auto declared = pack(text, Packing::zstd);
    // A streamed frame that never states its size.
    std::vector<std::uint8_t> undeclared(ZSTD_compressBound(text.size()));
    {
        ZSTD_CCtx* cctx = ZSTD_createCCtx();
        // With all input given in one ending call the encoder knows the size and would state it,
        // hence the flag.
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 0);
        ZSTD_inBuffer in{text.data(), text.size(), 0};
        ZSTD_outBuffer out{undeclared.data(), undeclared.size(), 0};
        ZSTD_compressStream2(cctx, &out, &in, ZSTD_e_end);
        undeclared.resize(out.pos);
        ZSTD_freeCCtx(cctx);
    }
    // Guards the premise: if the size were stated, this would just repeat the declared case.
    ASSERT_EQ(ZSTD_getFrameContentSize(undeclared.data(), undeclared.size()), ZSTD_CONTENTSIZE_UNKNOWN);
    // Two frames end to end in one chunk: inflating goes on after the first and gives both texts,
    // 200000 bytes.
    std::vector<std::uint8_t> twice = declared;
    twice.insert(twice.end(), declared.begin(), declared.end());
    std::vector<std::uint8_t> text_twice = text;
    text_twice.insert(text_twice.end(), text.begin(), text.end());
    EXPECT_EQ(*inflate_fig_chunk(declared), text);
    EXPECT_EQ(*inflate_fig_chunk(undeclared), text);
    EXPECT_EQ(*inflate_fig_chunk(twice), text_twice);
    // Cut short, either form is refused.
    const std::vector<std::uint8_t>* const cut_chunks[] = {&declared, &undeclared};
    for (const auto* chunk : cut_chunks) {
        const std::vector<std::uint8_t> cut(chunk->begin(), chunk->end() - 5);
        auto r = inflate_fig_chunk(cut);
        ASSERT_FALSE(r);
        EXPECT_EQ(load_error_text(r.error()),
                  "not a valid Pelto file: .fig file: damaged or oversized zstd chunk");
    }
}

TEST(FigFile, InflationStopsAtTheCap) {
    const std::vector<std::uint8_t> zeros(4096, 0);
    for (auto packing : {Packing::deflate, Packing::zlib, Packing::zstd}) {
        const auto packed = pack(zeros, packing);
        EXPECT_EQ(inflate_fig_chunk(packed, 4096)->size(), 4096u);
        auto over = inflate_fig_chunk(packed, 4095);
        ASSERT_FALSE(over);
        EXPECT_EQ(load_error_text(over.error()),
                  packing == Packing::zstd
                      ? "not a valid Pelto file: .fig file: damaged or oversized zstd chunk"
                      : "not a valid Pelto file: .fig file: damaged or oversized deflate chunk");
    }
    // Past the floor, a chunk may inflate to at most 1024 times its size.
    const std::vector<std::uint8_t> big(8 << 20, 0);
    const auto packed = pack(big, Packing::zstd);
    // Holds when the packed data is under 8192 bytes, as 8 MiB / 1024 is 8192; otherwise the ratio
    // would allow the full output and the refusal below would prove nothing.
    ASSERT_LT(packed.size() * kMaxFigInflation, big.size());
    EXPECT_FALSE(inflate_fig_chunk(packed));
}

// A DEFLATE bomb is refused without holding its output, and a stream within the cap is inflated into
// one buffer of its size: never the doubling growth's old and new buffers at once.
TEST(FigFile, DeflateChunksHoldNoMoreThanTheirOutput) {
    const std::vector<std::uint8_t> zeros(kFigInflationFloor, 0);  // within the inflation ratio
    for (auto packing : {Packing::deflate, Packing::zlib}) {
        SCOPED_TRACE(packing == Packing::deflate ? "raw" : "zlib");
        const auto packed = pack(zeros, packing);
        std::optional<LoadResult<std::vector<std::uint8_t>>> over;
        // The cap is one byte under half the output, so the stream has to be stopped part way.
        const auto refused = brendosta::testing::watch_allocations(
            [&] { over.emplace(inflate_fig_chunk(packed, zeros.size() / 2 - 1)); });
        ASSERT_FALSE(*over);
        EXPECT_EQ(load_error_text(over->error()),
                  "not a valid Pelto file: .fig file: damaged or oversized deflate chunk");
        // Peaks are checked where the watch gives a reading; elsewhere just the results count.
        if (refused) EXPECT_LT(refused->peak_bytes, std::size_t{256} << 10);
        std::optional<LoadResult<std::vector<std::uint8_t>>> whole;
        const auto kept = brendosta::testing::watch_allocations(
            [&] { whole.emplace(inflate_fig_chunk(packed, zeros.size())); });
        ASSERT_TRUE(*whole);
        EXPECT_EQ(**whole, zeros);
        // The output itself plus 256 KiB for anything else that inflating needs.
        if (kept) EXPECT_LT(kept->peak_bytes, zeros.size() + (std::size_t{256} << 10));
    }
}

}  // namespace
}  // namespace brendosta::format::fig
