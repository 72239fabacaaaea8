/*
 * Checks the native file format from both ends: documents are written to archive bytes and read
 * back, and archives made by hand are given to the reader. The helpers build such archives and
 * list their entries. Three kinds of outcome are told apart throughout: a failed result when the
 * document itself can't be had, a note when only an image is lost, and a clean load without notes.
 * Several tests compare the exact text, order and number of notes, so a change of wording or order
 * in the reader shows up here.
 */
#include <string>

#include <gtest/gtest.h>

#include "format/document_json.h"
#include "format/native_archive.h"
#include "format/tests/doc_fixture.h"

namespace brendosta::format {
namespace {

using testing::add_image_layer;
using testing::document_with;
using testing::shared;

// Compresses each entry and keeps the order given, which matters to tests that check the order of
// loading. A failed write marks the test as failed but doesn't stop it.
std::string zip_of(std::initializer_list<std::pair<std::string, std::string>> entries) {
    ZipWriter w;
    for (const auto& [name, bytes] : entries)
        EXPECT_TRUE(write_entry_bytes(w, name, kDeflated, bytes));
    return *w.finish();
}

// Gives the names in the order of the archive, copied, so they stay valid after the reader is
// gone.
std::vector<std::string> entry_names(const std::string& archive) {
    auto zip = ZipReader::open(archive);
    std::vector<std::string> out;
    for (const ZipEntryInfo& e : zip->entries())
        out.push_back(e.name);
    return out;
}

TEST(NativeArchive, SavesAndReopensEqual) {
    model::Document doc = document_with("Plan", 50);
    const std::string hash = add_image_layer(doc, 8, 6);
    // The thumbnail is plain text: the writer is expected to take the bytes as they are, without
    // decoding them.
    auto bytes = write_native_document(doc, std::string("thumb"));
    ASSERT_TRUE(bytes) << load_error_text(bytes.error());
    const std::vector<std::string> names = entry_names(*bytes);
    EXPECT_EQ(names, (std::vector<std::string>{"document.json", "images/" + hash, "thumbnail.png"}));
    auto loaded = read_native_document(*bytes);
    ASSERT_TRUE(loaded) << load_error_text(loaded.error());
    EXPECT_TRUE(model::same_saved_content(loaded->document, doc));
    EXPECT_TRUE(loaded->notes.empty());
    ASSERT_EQ(loaded->document.images.size(), 1u);
    const model::StoredImage& img = loaded->document.images.front();
    EXPECT_EQ(img.id, hash);
    EXPECT_EQ(img.width, 8u);
    EXPECT_EQ(*img.bytes, *doc.images.front().bytes);
}

TEST(NativeArchive, BareJsonAndNonArchives) {
    model::Document doc = document_with("Bare", 2);
    // Spaces, line ends and tabs before the opening brace still count as bare JSON.
    auto bare = read_native_document(" \r\n\t" + document_json_text(doc));
    ASSERT_TRUE(bare) << load_error_text(bare.error());
    EXPECT_EQ(bare->document.name, "Bare");
    EXPECT_TRUE(bare->versions.empty());

    // None of these is taken for JSON: two hold no brace at all and the third has a byte order
    // mark in front. They are read as archives instead, which is why the message speaks of a zip.
    for (std::string input : {std::string(), std::string("   "), "\xEF\xBB\xBF" + document_json_text(doc)}) {
        auto r = read_native_document(input);
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().is<InvalidFile>());
        EXPECT_EQ(load_error_text(r.error()),
                  "not a valid Pelto file: invalid zip archive: no end of central directory");
    }
    // The text up to the bad byte, {"name":", is nine bytes long, so the bad one has index 9.
    auto bad_utf8 = read_native_document("{\"name\":\"\xff\"}");
    ASSERT_FALSE(bad_utf8);
    EXPECT_EQ(load_error_text(bad_utf8.error()),
              "not a valid Pelto file: invalid utf-8 sequence of 1 bytes from index 9");
}

TEST(NativeArchive, NewerVersionIsRefusedWithItsNumber) {
    // The version is refused with its own message, not as an invalid file, so that the user learns
    // that a newer program is needed.
    const std::string zip = zip_of({{"document.json", R"({"format":"pelto","version":2,"name":"x"})"}});
    auto r = read_native_document(zip);
    ASSERT_FALSE(r);
    EXPECT_EQ(load_error_text(r.error()), "this file was saved by a newer Pelto (format version 2)");
    auto missing = read_native_document(zip_of({{"other.json", "{}"}}));
    ASSERT_FALSE(missing);
    EXPECT_EQ(load_error_text(missing.error()),
              "not a valid Pelto file: document.json: no such entry in the archive");
}

TEST(NativeArchive, DocumentJsonCap) {
    const std::uint64_t MiB = kMiB;
    // The expected values are sixteen times the smaller argument, held between 512 MiB and 4 GiB.
    // Here 16 times 1024 is far below the floor; next, 60 MiB gives 960 MiB; then 300 MiB would
    // give 4800 MiB and meets the ceiling.
    EXPECT_EQ(document_json_cap(1024, 1 << 20), 512 * MiB);
    EXPECT_EQ(document_json_cap(60 * MiB, 100 * MiB), 960 * MiB);
    EXPECT_EQ(document_json_cap(300 * MiB, 400 * MiB), 4 * kGiB);
    EXPECT_EQ(document_json_cap(100 * MiB, 40 * MiB), 640 * MiB);  // the file is smaller than its claim
    // The largest arguments there are must still end at the ceiling.
    EXPECT_EQ(document_json_cap(~0ull, ~0ull), 4 * kGiB);
}

TEST(NativeArchive, ImageLimitsAndNotes) {
    // document.json lists 20 images that the archive lacks; the archive holds 20,005 others.
    model::Document doc = document_with("Many", 0);
    for (std::uint32_t i = 1; i <= 20; ++i)
        add_image_layer(doc, i, i);
    const std::string text = document_json_text(doc);
    ZipWriter w;
    ASSERT_TRUE(write_entry_bytes(w, "document.json", kDeflated, text));
    std::vector<std::string> names;
    // Five entries more than the limit of 20000. The test is about counting, so one byte under a
    // well-formed hash name is enough, and storing it uncompressed keeps the loop cheap.
    for (int i = 0; i < 20005; ++i) {
        names.push_back(sha256_hex(std::to_string(i)));
        ASSERT_TRUE(write_entry_bytes(w, "images/" + names.back(), kStored, "x"));
    }
    const std::string zip = *w.finish();
    auto r = read_native_document(zip);
    ASSERT_TRUE(r) << load_error_text(r.error());
    EXPECT_EQ(r->document.images.size(), 20000u);
    // There are 25 complaints, 5 for entries past the limit and 20 for listed images without data.
    // Twenty are written out and the other five are summed up in one last note.
    ASSERT_EQ(r->notes.size(), 21u);
    EXPECT_EQ(r->notes[0],
              "image " + names[20000] +
                  " couldn't be read (the file has more than 20000 images): it is left out, and saving "
                  "this file again drops it");
    // Notes 0 to 4 are about the entries past the limit, so the first missing image is at 5.
    EXPECT_NE(r->notes[5].find("is used by the file but its data is missing"), std::string::npos);
    EXPECT_EQ(r->notes[20], "5 more images couldn't be loaded");
}

// Nine DEFLATE entries of 512 MiB of zeros made `info` of a 4.7 MB file hold 4.7 GB: an image entry may
// inflate only to a fixed multiple of what it stores.
TEST(NativeArchive, AnImageEntryThatInflatesPastTheRatioIsTooLarge) {
    const std::string zeros(8u << 20, '\0');
    const std::string bomb = sha256_hex(zeros);
    const std::string small(600u << 10, '\0');  // under the floor, whatever its ratio
    const std::string fine = sha256_hex(small);
    const std::string zip = zip_of({{"document.json", document_json_text(document_with("Bomb", 0))},
                                    {"images/" + bomb, zeros},
                                    {"images/" + fine, small}});
    auto reader = ZipReader::open(zip);
    ASSERT_TRUE(reader);
    // Makes sure that the test tests something: the entry must really have shrunk by more than the
    // permitted factor, or the refusal below would have another cause.
    ASSERT_LT(reader->find("images/" + bomb)->compressed_size * kMaxImageInflation, zeros.size());
    auto r = read_native_document(zip);
    ASSERT_TRUE(r) << load_error_text(r.error());
    // One refused entry doesn't stop the others: the small image loads, although it too is all
    // zeros and compresses just as well.
    ASSERT_EQ(r->document.images.size(), 1u);
    EXPECT_EQ(r->document.images.begin()->id, fine);
    ASSERT_EQ(r->notes.size(), 1u);
    EXPECT_EQ(r->notes[0], "image " + bomb + " couldn't be read (images/" + bomb +
                               " is too large): it is left out, and saving this file again drops it");
}

// A compressed image is checked whole on open but inflated only when first used.
TEST(NativeArchive, CompressedImagesStayCompressedUntilUsed) {
    model::Document doc = document_with("Lazy", 0);
    const std::string hash = add_image_layer(doc, 3, 5);
    std::string png = testing_images::png(3, 5);
    // The zeros make the entry worth compressing, and 200,000 bytes stay below the size from which
    // the inflation limit counts.
    png.append(200000, '\0');  // trailing bytes after IEND: readers stop at IEND
    const std::string listed = sha256_hex(png);
    std::string text = document_json_text(doc);
    // Makes the document list the longer image by putting its hash wherever the old one stood. The
    // search may start again at the same place because the text there has just changed; with equal
    // hashes the loop would never end.
    for (std::size_t at = text.find(hash); at != std::string::npos; at = text.find(hash, at))
        text.replace(at, hash.size(), listed);
    const std::string zip = zip_of({{"document.json", text}, {"images/" + listed, png}});

    auto r = read_native_document(zip);
    ASSERT_TRUE(r) << load_error_text(r.error());
    EXPECT_TRUE(r->notes.empty()) << r->notes[0];
    const model::StoredImage* img = r->document.images.find(listed);
    ASSERT_NE(img, nullptr);
    // The size and the dimensions are known while the bytes are still compressed, so code that
    // needs just these doesn't cause the image to be inflated.
    EXPECT_FALSE(img->bytes.loaded());
    EXPECT_EQ(img->bytes.size(), png.size());
    EXPECT_EQ((std::pair{img->width, img->height}), (std::pair{3u, 5u}));

    // Saving reads it; the saved file holds the very bytes.
    auto saved = write_native_document(r->document, std::nullopt);
    ASSERT_TRUE(saved);
    // The pointer still leads into the document that was saved, so this shows that the writer
    // inflated that very image and not a copy.
    EXPECT_TRUE(img->bytes.loaded());
    EXPECT_EQ(as_view(*img->bytes), png);
    auto again = read_native_document(*saved);
    ASSERT_TRUE(again);
    ASSERT_NE(again->document.images.find(listed), nullptr);
    EXPECT_EQ(as_view(*again->document.images.find(listed)->bytes), png);

    // A damaged entry is still found out when the file is opened.
    std::string bad = zip;
    auto reader = ZipReader::open(zip);
    const ZipEntryInfo* entry = reader->find("images/" + listed);
    // Changes one byte in the middle of the compressed data. The entry keeps its place and length,
    // so the archive's directory still fits and only the content is wrong.
    bad[entry->data_offset + entry->compressed_size / 2] ^= 0x55;
    auto damaged = read_native_document(bad);
    // A damaged image costs the image and adds a note; the document still opens.
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->document.images.find(listed), nullptr);
    ASSERT_EQ(damaged->notes.size(), 1u);
    EXPECT_NE(damaged->notes[0].find("couldn't be read (images/" + listed + ": "), std::string::npos)
        << damaged->notes[0];
}

TEST(NativeArchive, ListedImagesLoadFirstAndBadNamesAreNoted) {
    model::Document doc = document_with("Order", 0);
    const std::string listed = add_image_layer(doc, 2, 2);
    const std::string text = document_json_text(doc);
    const std::string png = testing_images::png(2, 2);
    // A well-formed name that the document doesn't mention. It stands before the listed image in
    // the archive, so the order checked below can't come from the archive.
    const std::string unlisted = sha256_hex("other");
    const std::string zip = zip_of({{"document.json", text},
                                    {"images/" + unlisted, "u"},
                                    {"images/" + listed, png},
                                    {"images/bad-name", "b"},
                                    {"images/", ""}});
    auto r = read_native_document(zip);
    ASSERT_TRUE(r);
    std::vector<std::string> order;
    for (const model::StoredImage& img : r->document.images)
        order.push_back(img.id);
    EXPECT_EQ(order, (std::vector<std::string>{listed, unlisted}));
    // There is one note, for bad-name. The bare folder entry images/ is passed over without a
    // word.
    ASSERT_EQ(r->notes.size(), 1u);
    EXPECT_EQ(r->notes[0],
              "image bad-name couldn't be read (its name is not an image hash): it is left out, and saving "
              "this file "
              "again drops it");
}

TEST(NativeArchive, ImageSourceAnswersAreCheckedByHash) {
    model::Document doc = document_with("Recover", 0);
    const std::string good = add_image_layer(doc, 3, 3);
    const std::string wrong = add_image_layer(doc, 4, 4);
    const std::string zip = zip_of({{"document.json", document_json_text(doc)}});
    // Answers every request, but truthfully only for one hash: a 3 by 3 image has the bytes that
    // were added to the document, while the 9 by 3 one given for any other hash can't match it.
    struct Source : ImageSource {
        std::string good, wrong;
        std::optional<model::ImageBytes> fetch(std::string_view hash) override {
            const std::string png = testing_images::png(hash == good ? 3 : 9, 3);
            return model::ImageBytes(png.begin(), png.end());
        }
    } source;
    source.good = good;
    source.wrong = wrong;
    auto r = read_native_document(zip, &source);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->document.images.size(), 1u);
    EXPECT_EQ(r->document.images.front().id, good);
    // An answer with the wrong bytes counts as no answer, so the note is the same as for an image
    // that nobody has.
    ASSERT_EQ(r->notes.size(), 1u);
    EXPECT_EQ(r->notes[0],
              "image " + wrong +
                  " is used by the file but its data is missing: it is left out, and saving this file "
                  "again drops it");
}

TEST(NativeArchive, SharedImagesAreWrittenOnceAndStayWithTheirOwners) {
    model::Document doc = document_with("Main", 1);
    const std::string both = add_image_layer(doc, 5, 5);
    // Copied after the first image was added, so the older document has both images and the main
    // one has just the first.
    model::Document older = doc;
    const std::string only_version = add_image_layer(older, 6, 6);
    VersionEntry v;
    v.id = "v1";
    v.name = "First";
    v.source = shared(older);
    BranchEntry b;
    b.id = "b1";
    b.base = shared(doc);
    b.head = shared(older);
    auto bytes = write_native_document(doc, std::nullopt, {v}, {b});
    ASSERT_TRUE(bytes) << load_error_text(bytes.error());
    std::size_t image_entries = 0;
    for (const std::string& n : entry_names(*bytes))
        image_entries += n.rfind("images/", 0) == 0 ? 1 : 0;
    // Five uses of two images, over the main document, the version and both ends of the branch,
    // make two entries.
    EXPECT_EQ(image_entries, 2u);
    auto r = read_native_document(*bytes);
    ASSERT_TRUE(r) << load_error_text(r.error());
    // Sharing entries must not mix up the owners: the image that only the version and the branch
    // head use stays out of the main document.
    EXPECT_EQ(r->document.images.size(), 1u);
    EXPECT_TRUE(r->document.images.contains(both));
    ASSERT_EQ(r->versions.size(), 1u);
    ASSERT_EQ(r->branches.size(), 1u);
    EXPECT_TRUE(r->branches[0].head->images.contains(only_version));
    // A version is opened in a step of its own after the file was read, and has to find its images
    // then.
    auto opened = open_version_document(r->versions[0]);
    ASSERT_TRUE(opened);
    EXPECT_EQ((*opened)->images.size(), 2u);
    EXPECT_TRUE(model::same_saved_content(**opened, older));
}

TEST(NativeArchive, NoBranchIndexWithoutBranches) {
    auto bytes = write_native_document(document_with("T", 1), std::string("png"));
    ASSERT_TRUE(bytes);
    for (const std::string& n : entry_names(*bytes))
        EXPECT_NE(n, "branches/index.json");
}

TEST(NativeArchive, WriterRefusesWhatTheReaderWouldNotTakeBack) {
    model::Document doc = document_with("Big", 0);
    // One more than the limit of 100. Each version has a valid source, so nothing but their number
    // can be the reason for the refusal.
    std::vector<VersionEntry> versions(101);
    for (int i = 0; i < 101; ++i) {
        versions[i].id = "v" + std::to_string(i);
        versions[i].source = shared(doc);
    }
    auto r = write_native_document(doc, std::nullopt, versions, {});
    ASSERT_FALSE(r);
    EXPECT_EQ(load_error_text(r.error()), "a document keeps at most 100 versions, this one has 101");

    model::Document odd = doc;
    model::StoredImage img;
    // The id becomes part of the entry name under images/, and the reader leaves out names that
    // are not hashes. Writing it would lose the image at the next open, so the save fails instead.
    img.id = "not/a/hash";
    img.bytes = std::make_shared<const model::ImageBytes>();
    odd.images.push_back(img);
    auto bad = write_native_document(odd, std::nullopt);
    ASSERT_FALSE(bad);
    EXPECT_EQ(load_error_text(bad.error()), "image `not/a/hash` has a name that is not an image hash");
}

TEST(NativeArchive, LargeDocumentRoundTrip) {
    model::Document doc = document_with("Large", 100000);
    auto bytes = write_native_document(doc, std::nullopt);
    ASSERT_TRUE(bytes) << load_error_text(bytes.error());
    auto r = read_native_document(*bytes);
    ASSERT_TRUE(r) << load_error_text(r.error());
    // One node more than was asked for, which document_with adds by itself.
    EXPECT_EQ(r->document.nodes.size(), 100001u);
    EXPECT_TRUE(model::same_saved_content(r->document, doc));
}

}  // namespace
}  // namespace brendosta::format
