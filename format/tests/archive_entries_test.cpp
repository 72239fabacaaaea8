/*
 * Tests the reading of one named entry from a zip archive under a size cap, the texts of load
 * errors, and the id and character-cut helpers. The archive tests build their zip in memory with
 * one_entry, reopen it with ZipReader and check what read_archive_entry returns or refuses. One
 * test also patches the finished bytes with put32, so that the archive's directory disagrees with
 * its data.
 */
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "format/archive_entries.h"

namespace brendosta::format {
namespace {

// Overwrites four bytes in place, lowest byte first as zip stores numbers: 10 becomes 0A 00 00 00.
// The length stays the same, so the archive's offsets still hold; at + 4 must not pass the end.
void put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string one_entry(const std::string& name, const std::string& bytes, EntryOptions o = kDeflated) {
    ZipWriter w;
    EXPECT_TRUE(write_entry_bytes(w, name, o, bytes));
    return *w.finish();
}

// An InvalidFile detail follows a fixed prefix, even with a colon of its own, while LoadOther text
// comes through unchanged.
TEST(LoadError, Texts) {
    EXPECT_EQ(load_error_text(LoadError{NewerVersion{2}}),
              "this file was saved by a newer Pelto (format version 2)");
    EXPECT_EQ(load_error_text(LoadError{InvalidFile{"a: b"}}), "not a valid Pelto file: a: b");
    EXPECT_EQ(load_error_text(LoadError{LoadOther{"disk full"}}), "disk full");
}

TEST(ReadArchiveEntry, CapIsExactWhetherDeclaredOrFoundWhileInflating) {
    const std::string bytes(1000, 'z');
    for (EntryOptions o : {kStored, kDeflated}) {
        const std::string zip = one_entry("doc.json", bytes, o);
        auto r = ZipReader::open(zip);
        ASSERT_TRUE(r);
        EXPECT_EQ(read_archive_entry(*r, "doc.json", 1000)->size(), 1000u);
        auto over = read_archive_entry(*r, "doc.json", 999);
        ASSERT_FALSE(over);
        EXPECT_EQ(load_error_text(over.error()), "not a valid Pelto file: doc.json is too large");
    }
    // The directory understates the size: the overrun shows only while inflating.
    std::string lying = one_entry("doc.json", bytes);
    // Finds the central directory header by its signature; the uncompressed size sits 24 bytes
    // into it.
    const std::size_t c = lying.find(std::string("PK\x01\x02", 4));
    put32(lying, c + 24, 10);
    auto r = ZipReader::open(lying);
    ASSERT_TRUE(r);
    auto over = read_archive_entry(*r, "doc.json", 999);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), (LoadError{InvalidFile{"doc.json is too large"}}));
    // At the cap exactly the read goes through and then trips over the wrong declared size.
    auto exact = read_archive_entry(*r, "doc.json", 1000);
    ASSERT_FALSE(exact);
    EXPECT_NE(std::get<InvalidFile>(exact.error().kind).detail.find("size mismatch"), std::string::npos);
}

// At this cap, a limit computed as cap + 1 would wrap to 0 and refuse everything.
TEST(ReadArchiveEntry, LargestCapIsNotLimited) {
    const std::string zip = one_entry("a", "abc");
    auto r = ZipReader::open(zip);
    EXPECT_EQ(*read_archive_entry(*r, "a", std::numeric_limits<std::uint64_t>::max()), "abc");
}

TEST(ReadArchiveEntry, MissingEntryNamesIt) {
    const std::string zip = one_entry("a", "abc");
    auto r = ZipReader::open(zip);
    auto missing = read_archive_entry(*r, "document.json", 100);
    ASSERT_FALSE(missing);
    EXPECT_EQ(load_error_text(missing.error()),
              "not a valid Pelto file: document.json: no such entry in the archive");
}

// Ids may have 1 to 64 characters, so 65 fails. Cuts count characters, not bytes: two characters
// of the accented word take three bytes.
TEST(ArchiveText, IdsAndCharacterCuts) {
    EXPECT_TRUE(is_archive_id("a"));
    EXPECT_TRUE(is_archive_id(std::string(64, 'Z')));
    EXPECT_TRUE(is_archive_id("Ab_9-x"));
    for (std::string bad : {std::string(), std::string(65, 'a'), std::string("a.b"), std::string("a b"),
                            std::string("\xc3\xa9"), std::string("a/b")})
        EXPECT_FALSE(is_archive_id(bad)) << bad;
    EXPECT_EQ(first_chars("h\xc3\xa9llo", 2), "h\xc3\xa9");
    EXPECT_EQ(first_chars("abc", 5), "abc");
}

}  // namespace
}  // namespace brendosta::format
