/*
 * Builds small archives in memory and runs the version history reader, writer and opener over
 * them, checking both the returned versions and the exact notes. The usual path is an index text
 * plus document texts, packed by archive, reopened as a ZipReader and passed through read with a
 * large budget. The tests then compare the kept entries with the notes, since a refused version
 * shows up only there. Tests that need to watch the budget, or that start from VersionEntry
 * values, call the library functions directly.
 */
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "format/document_json.h"
#include "format/tests/doc_fixture.h"
#include "format/version_history.h"

namespace brendosta::format {
namespace {

// The bytes are declared before the reader, so they are built first and destroyed last. Holding
// the pair through a pointer keeps both in place when archive returns.
struct Built {
    std::string bytes;
    // Starts in the error state, so a Built can exist before there are bytes to open.
    tl::expected<ZipReader, std::string> zip = tl::unexpected(std::string());
};

// An archive of the index text and the documents named.
std::unique_ptr<Built> archive(const std::string& index,
                               const std::vector<std::pair<std::string, std::string>>& docs) {
    ZipWriter w;
    EXPECT_TRUE(write_entry_bytes(w, "versions/index.json", kDeflated, index));
    // An id that the index names but docs leaves out has no entry here, which is how a test gets a
    // missing document.
    for (const auto& [id, text] : docs)
        EXPECT_TRUE(write_entry_bytes(w, "versions/" + id + ".json", kDeflated, text));
    auto b = std::make_unique<Built>();
    b->bytes = *w.finish();
    // Opened only once the bytes sit in their final string, not from a temporary.
    b->zip = ZipReader::open(b->bytes);
    return b;
}

// The budget is local and large, so it plays no part in these tests and what is left of it is
// lost. The archive must have opened, because zip is dereferenced unchecked.
std::vector<VersionEntry> read(const Built& b, std::vector<std::string>& notes, const ImageMap& images = {}) {
    std::uint64_t budget = kGiB;
    return read_version_history(*b.zip, "versions", images, notes, budget);
}

// One text can serve under many ids, because reading a history stores the text without parsing it.
const std::string kDoc = document_json_text(testing::document_with("V", 1));

TEST(VersionHistory, KeepsTheFirstHundred) {
    // 100 is the last count that fits without a note. With 150, the element at index 100 ends the
    // reading.
    for (int count : {100, 150}) {
        std::string index = R"({"versions":[)";
        std::vector<std::pair<std::string, std::string>> docs;
        for (int i = 0; i < count; ++i) {
            // Doubled braces are literal ones for fmt. The comma goes before each element but the
            // first, so i = 1 adds `,{"id":"v1","name":"n1","time":1}`.
            index += fmt::format(R"({}{{"id":"v{}","name":"n{}","time":{}}})", i ? "," : "", i, i, i);
            docs.emplace_back(fmt::format("v{}", i), kDoc);
        }
        index += "]}";
        auto b = archive(index, docs);
        std::vector<std::string> notes;
        auto list = read(*b, notes);
        EXPECT_EQ(list.size(), 100u);
        // The time equals the index, so 99 in the last place shows that the first hundred were
        // kept, in order.
        EXPECT_EQ(list[99].time, 99u);
        if (count == 100) {
            EXPECT_TRUE(notes.empty());
        } else {
            EXPECT_EQ(notes, (std::vector<std::string>{"only the first 100 versions were kept"}));
        }
    }
}

// The limit is checked before an element is looked at. The number 7 in place 101 therefore gives
// the limit note, not one about an invalid id.
TEST(VersionHistory, HundredAndFirstElementGivesTheLimitNote) {
    std::string index = R"({"versions":[)";
    std::vector<std::pair<std::string, std::string>> docs;
    for (int i = 0; i < 100; ++i) {
        index += fmt::format(R"({{"id":"v{}"}},)", i);
        docs.emplace_back(fmt::format("v{}", i), kDoc);
    }
    index += "7]}";
    auto b = archive(index, docs);
    std::vector<std::string> notes;
    read(*b, notes);
    EXPECT_EQ(notes, (std::vector<std::string>{"only the first 100 versions were kept"}));
}

TEST(VersionHistory, IdsAndFields) {
    const std::string long_id(64, 'a');
    const std::string name300(300, 'n');
    // Of the 13 elements, six are kept, five have an invalid id, one repeats `x` and one has no
    // document. The id of 64 characters is accepted, while the same id with one more `a` is
    // refused.
    const std::string index = fmt::format(
        R"({{"versions":[{{"id":"x"}},{{"id":"{}"}},{{"id":"Ab_9-z","time":-5,"auto":1,"name":"{}"}},{{"id":""}},)"
        R"({{"id":"{}a"}},{{"id":"a.b"}},{{"id":"a b"}},{{"id":"é"}},{{"id":"x"}},{{"id":"t1","time":1.5,"auto":true}},)"
        R"({{"id":"t2","time":"3"}},{{"id":"gone"}},{{"id":"last","description":"d"}}]}})",
        long_id, name300, long_id);
    auto b = archive(
        index, {{"x", kDoc}, {long_id, kDoc}, {"Ab_9-z", kDoc}, {"t1", kDoc}, {"t2", kDoc}, {"last", kDoc}});
    std::vector<std::string> notes;
    auto list = read(*b, notes);
    ASSERT_EQ(list.size(), 6u);
    // The kept order is x, the long id, Ab_9-z, t1, t2, last, so index 2 is the element whose
    // other fields have wrong types or lengths.
    EXPECT_EQ(list[2].id, "Ab_9-z");
    // A value of the wrong type leaves the field at its default and keeps the version: -5, 1.5 and
    // "3" are not unsigned numbers, and 1 is not a boolean.
    EXPECT_EQ(list[2].time, 0u);
    EXPECT_FALSE(list[2].is_auto);
    EXPECT_EQ(list[2].name, std::string(200, 'n'));
    EXPECT_EQ(list[3].time, 0u);
    EXPECT_TRUE(list[3].is_auto);
    EXPECT_EQ(list[4].time, 0u);
    EXPECT_EQ(list[5].description, "d");
    // The five invalid ids are told in one note, the repeated one in its own words.
    ASSERT_EQ(notes.size(), 3u);
    // Notes stand in the order of the first skip of their kind. The empty id comes before the
    // second `x`, and that before `gone`.
    EXPECT_EQ(notes[0], "5 versions with an invalid id were skipped");
    EXPECT_EQ(notes[1], "a version with a repeated id was skipped");
    EXPECT_EQ(notes[2],
              "version `gone` was skipped: not a valid Pelto file: versions/gone.json: no such entry in the "
              "archive");
}

TEST(VersionHistory, BrokenIndexIsOneNote) {
    std::vector<std::string> notes;
    read(*archive("{oops", {}), notes);
    ASSERT_EQ(notes.size(), 1u);
    // A match of rfind at position 0 means the note starts with this prefix. The rest is the
    // parser's wording, of which only the position is checked.
    EXPECT_EQ(notes[0].rfind("the version history was skipped: not a valid Pelto file: ", 0), 0u) << notes[0];
    EXPECT_NE(notes[0].find(" at line 1 column "), std::string::npos);
    notes.clear();
    // Valid JSON without a `versions` array counts as having no history, so it gives neither
    // entries nor a note.
    EXPECT_TRUE(read(*archive(R"({"other":[]})", {}), notes).empty());
    EXPECT_TRUE(notes.empty());
}

TEST(VersionHistory, ImagesAbsentFromTheArchiveAreDropped) {
    model::StoredImage img;
    img.id = "aa";
    img.bytes = std::make_shared<const model::ImageBytes>(model::ImageBytes{'p'});
    const ImageMap images{{"aa", img}};
    // `aa` is in the map, `bb` is not, and 3 is not a string, so one hash of the three remains.
    auto b = archive(R"({"versions":[{"id":"v","images":["aa","bb",3]}]})", {{"v", kDoc}});
    std::vector<std::string> notes;
    auto list = read(*b, notes, images);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(version_image_hashes(list[0]), (std::vector<std::string>{"aa"}));
    // Written again, only the remaining hash is listed, and the text is copied unchanged.
    ZipWriter w;
    std::uint64_t budget = kGiB;
    ASSERT_TRUE(write_version_history(w, "versions", list, budget));
    const std::string out = *w.finish();
    auto zip = ZipReader::open(out);
    // Keys come out in alphabetical order, and `auto` is left out because it is false.
    EXPECT_EQ(*read_archive_entry(*zip, "versions/index.json", 1000),
              R"({"versions":[{"description":"","id":"v","images":["aa"],"name":"","time":0}]})");
    EXPECT_EQ(*read_archive_entry(*zip, "versions/v.json", kGiB), kDoc);
}

TEST(VersionHistory, WriterRefusesDuplicatesAndWritesNothingForNone) {
    VersionEntry v;
    v.id = "same";
    v.source = testing::shared(testing::document_with("S", 0));
    ZipWriter w;
    std::uint64_t budget = kGiB;
    // The first copy passes and is written. The second is refused at i = 1, when it is compared
    // with the entries before it.
    auto r = write_version_history(w, "versions", {v, v}, budget);
    ASSERT_FALSE(r);
    EXPECT_EQ(load_error_text(r.error()), "version id `same` is repeated");
    VersionEntry bad = v;
    bad.id = "a b";
    auto refused = write_version_history(w, "versions", {bad}, budget);
    ASSERT_FALSE(refused);
    EXPECT_EQ(load_error_text(refused.error()), "invalid version id `a b`");
    ZipWriter empty;
    // No versions is a success that adds no entry at all, not even an index.
    ASSERT_TRUE(write_version_history(empty, "versions", {}, budget));
    EXPECT_EQ(empty.entry_count(), 0u);
}

TEST(VersionHistory, OpeningANewerVersionFails) {
    VersionEntry v;
    v.id = "n";
    v.source = StoredVersionText{std::make_shared<const std::string>(R"({"version":2})"), {}};
    auto r = open_version_document(v);
    ASSERT_FALSE(r);
    EXPECT_EQ(load_error_text(r.error()), "this file was saved by a newer Pelto (format version 2)");
    // The nine bytes of `{"name":"` fill indexes 0 to 8, so the lone lead byte \xc3 is at index 9.
    // Such damage appears on opening because reading the history does not check document texts.
    v.source = StoredVersionText{std::make_shared<const std::string>("{\"name\":\"\xc3"), {}};
    auto bad = open_version_document(v);
    ASSERT_FALSE(bad);
    EXPECT_EQ(load_error_text(bad.error()),
              "not a valid Pelto file: incomplete utf-8 byte sequence from index 9");
}

TEST(VersionHistory, BudgetIsSharedByTheDocuments) {
    auto b = archive(R"({"versions":[{"id":"a"},{"id":"b"}]})", {{"a", kDoc}, {"b", kDoc}});
    std::vector<std::string> notes;
    // The first document takes its own size and leaves 10, which becomes the cap for the second.
    // The failed read takes nothing, so 10 is still there at the end.
    std::uint64_t budget = kDoc.size() + 10;
    auto list = read_version_history(*b->zip, "versions", {}, notes, budget);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(budget, 10u);
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "version `b` was skipped: not a valid Pelto file: versions/b.json is too large"}));
}

}  // namespace
}  // namespace brendosta::format
