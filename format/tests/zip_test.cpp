/*
 * Checks the ZIP writer and reader against each other, then against archives damaged on purpose.
 * The damaged ones begin as a finished archive, in which central_of finds an entry's central
 * directory record and put32 overwrites a field at a fixed offset from it. Some damage is refused
 * by open, while wrong checksums, bad compressed data and false sizes show only when the entry is
 * read. The streaming test compares its pieces with the source bytes.
 */
#include <string>

#include <gtest/gtest.h>

#include "format/archive_entries.h"
#include "format/zip.h"
#include "format/zip_stream.h"

namespace brendosta::format {
namespace {

// Entries are added in list order, repeated names included. The checks are EXPECT because ASSERT
// can be used only in functions that return void.
std::string archive_of(std::initializer_list<std::pair<std::string, std::string>> entries,
                       bool stored = false) {
    ZipWriter w;
    for (const auto& [name, bytes] : entries)
        EXPECT_TRUE(w.add(name, (stored ? kStored : kDeflated).zip(), bytes));
    auto out = w.finish();
    EXPECT_TRUE(out);
    return *out;
}

// ZIP numbers are little-endian, so the lowest byte goes first: 1000, which is 0x3E8, becomes E8
// 03 00 00. Four bytes are replaced in place, so the offsets of other records stay valid.
void put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Gives the offset of the first central directory record whose name starts with the given one, or
// npos. Only as many characters as the argument has are compared, so a longer name with the same
// start matches too.
std::size_t central_of(const std::string& zip, std::string_view name) {
    const std::size_t at = zip.find(std::string("PK\x01\x02", 4) + "");
    std::size_t pos = at;
    while (pos != std::string::npos) {
        // The fixed part of a central record is 46 bytes long and the name follows it.
        if (zip.compare(pos + 46, name.size(), name) == 0) return pos;
        pos = zip.find(std::string("PK\x01\x02", 4), pos + 1);
    }
    return std::string::npos;
}

TEST(Zip, RoundTripsStoredAndDeflatedEntries) {
    // A run of one byte compresses well, so the check below on a tenth of the size tells real
    // compression from a plain copy.
    const std::string big(200000, 'x');
    ZipWriter w;
    ASSERT_TRUE(w.add("a.txt", kStored.zip(), "hello"));
    ASSERT_TRUE(w.add("dir/b.json", kDeflated.zip(), big));
    ASSERT_TRUE(w.add("empty", kDeflated.zip(), ""));
    auto bytes = w.finish();
    ASSERT_TRUE(bytes);
    auto r = ZipReader::open(*bytes);
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->entries().size(), 3u);
    EXPECT_EQ(r->entries()[1].name, "dir/b.json");
    EXPECT_EQ(r->entries()[1].method, ZipMethod::deflate);
    EXPECT_LT(r->entries()[1].compressed_size, big.size() / 10);
    EXPECT_EQ(*r->read(*r->find("a.txt"), 100), "hello");
    // A limit equal to the size is enough to get the whole entry.
    EXPECT_EQ(*r->read(*r->find("dir/b.json"), big.size()), big);
    EXPECT_EQ(*r->read(*r->find("empty"), 10), "");
    EXPECT_FALSE(w.finish());  // closed
}

TEST(Zip, EntriesCarryTheFixedDateAndNoPermissions) {
    // The first local header is at offset 0, so its fields can be indexed directly in the archive.
    const std::string zip = archive_of({{"a", "1"}});
    // Local header: time word at 10, date word at 12.
    EXPECT_EQ(zip[10], 0);
    EXPECT_EQ(zip[11], 0);
    // The date word keeps the day in its low five bits and the month above them: 33 is 1 * 32 + 1,
    // day 1 of month 1. The year bits are zero, which makes it the earliest date the format can
    // express.
    EXPECT_EQ(static_cast<unsigned char>(zip[12]), 33);
    EXPECT_EQ(zip[13], 0);
    const std::size_t c = central_of(zip, "a");
    ASSERT_NE(c, std::string::npos);
    EXPECT_EQ(zip.substr(c + 38, 4), std::string(4, '\0'));  // external attributes
}

TEST(Zip, RefusesBrokenArchives) {
    const std::string good = archive_of({{"a", "one"}, {"b", "two"}}, true);
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // Without a comment the end record is 22 bytes, so cutting 22 removes exactly that record.
    std::string no_end = good.substr(0, good.size() - 22);
    std::string outside = good;
    put32(outside, central_of(outside, "b") + 20, 1000);  // compressed size past the directory
    std::string overlap = good;
    const std::size_t first_local = 0;
    put32(overlap, central_of(overlap, "b") + 42, first_local);  // b's record points at a's data
    std::string zip64 = good;
    // Offset 24 holds the uncompressed size. All bits set is the format's sign that the real value
    // is in a ZIP64 field.
    put32(zip64, central_of(zip64, "a") + 24, 0xFFFFFFFF);
    const Case cases[] = {
        {"empty", "", "invalid zip archive: no end of central directory"},
        {"text", "not an archive at all, only some words",
         "invalid zip archive: no end of central directory"},
        {"cut", no_end, "invalid zip archive: no end of central directory"},
        {"outside", outside, "invalid zip archive: the data of `b` lies outside the file"},
        {"zip64", zip64, "invalid zip archive: ZIP64 archives are not supported"},
    };
    for (const Case& c : cases) {
        auto r = ZipReader::open(c.bytes);
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error(), c.message) << c.what;
    }
    // Two records sharing one local header overlap.
    auto r = ZipReader::open(overlap);
    ASSERT_FALSE(r);
    // Either message will do: the changed record shares the data of `a` and also points at a local
    // header written for another name.
    EXPECT_TRUE(r.error() == "invalid zip archive: entries overlap" ||
                r.error().find("local header") != std::string::npos)
        << r.error();
}

TEST(Zip, DuplicateNamesKeepTheFirstEntry) {
    // The writer accepts a repeated name. It is the reader that drops the second entry, leaving
    // two of three.
    const std::string zip = archive_of({{"same", "first"}, {"same", "second"}, {"other", "x"}});
    auto r = ZipReader::open(zip);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->entries().size(), 2u);
    EXPECT_EQ(*r->read(*r->find("same"), 100), "first");
}

TEST(Zip, ChecksumAndDataDamageAreReported) {
    std::string zip = archive_of({{"a", "hello world"}}, true);
    // The archive still opens, because the checksum is compared only when the data is read.
    put32(zip, central_of(zip, "a") + 16, 12345);  // wrong crc in the directory
    auto r = ZipReader::open(zip);
    ASSERT_TRUE(r);
    auto read = r->read(*r->find("a"), 100);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "checksum mismatch");

    std::string deflated = archive_of({{"d", std::string(5000, 'q')}});
    auto rd = ZipReader::open(deflated);
    ASSERT_TRUE(rd);
    // The offset is copied out before the bytes change, and the damaged archive is then opened
    // afresh.
    const std::uint64_t data = rd->find("d")->data_offset;
    // A first byte of FF has both block type bits set, a type that deflate reserves, so
    // decompression fails at the first block.
    for (std::size_t i = 0; i < 4; ++i)
        deflated[data + i] = '\xff';
    auto rd2 = ZipReader::open(deflated);
    ASSERT_TRUE(rd2);
    auto bad = rd2->read(*rd2->find("d"), 100000);
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().find("deflate"), std::string::npos) << bad.error();
}

TEST(Zip, ReadStopsAtTheLimitWhateverTheDirectorySays) {
    std::string zip = archive_of({{"bomb", std::string(1 << 20, '\0')}});
    put32(zip, central_of(zip, "bomb") + 24, 10);  // claims 10 bytes
    auto r = ZipReader::open(zip);
    ASSERT_TRUE(r);
    // The entry holds 1048576 bytes and claims 10, yet the read succeeds with 1001: the limit
    // decides, not the directory.
    auto read = r->read(*r->find("bomb"), 1001);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), 1001u);
}

// Streamed, an entry comes out in pieces that make the bytes a read gives, and a sink that answers
// false stops a deflated entry's read at once.
TEST(Zip, StreamGivesTheReadBytesInPiecesAndStopsWhenAsked) {
    std::string big;
    // 7919 leaves 15 when divided by 26, and 15 shares no factor with 26, so the text runs through
    // all the letters: a, p, e and so on.
    for (std::size_t i = 0; i < 300000; ++i)
        big += static_cast<char>('a' + (i * 7919) % 26);
    for (bool stored : {false, true}) {
        const std::string bytes = archive_of({{"big", big}}, stored);
        auto zip = ZipReader::open(bytes);
        ASSERT_TRUE(zip);
        const ZipEntryInfo* e = zip->find("big");
        std::string got;
        std::size_t pieces = 0;
        auto n = stream_zip_entry(*zip, *e, 1 << 20, [&](std::string_view p) {
            got.append(p);
            ++pieces;
            return true;
        });
        ASSERT_TRUE(n) << n.error();
        EXPECT_EQ(*n, big.size());
        // Compared inside EXPECT_TRUE so that a failure does not print both long strings.
        EXPECT_TRUE(got == big);
        // A stored entry arrives as one piece, a deflated one of this size as several.
        EXPECT_EQ(pieces > 1, !stored);
        std::size_t calls = 0;
        auto stopped = stream_zip_entry(*zip, *e, 1 << 20, [&](std::string_view) {
            ++calls;
            return false;
        });
        EXPECT_FALSE(stopped);
        EXPECT_EQ(calls, 1u);
    }
}

TEST(Zip, WriterRefusesWhatWouldNeedZip64) {
    ZipWriter w;
    // The entry count in the end record has 16 bits, so 65535 entries fit and one more does not.
    // Empty entries keep the loop cheap.
    for (int i = 0; i < 0xFFFF; ++i)
        ASSERT_TRUE(w.add("e", kStored.zip(), ""));
    auto more = w.add("e", kStored.zip(), "");
    ASSERT_FALSE(more);
    EXPECT_NE(more.error().find("ZIP64"), std::string::npos);
}

}  // namespace
}  // namespace brendosta::format
