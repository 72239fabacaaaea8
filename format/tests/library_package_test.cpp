/*
 * Checks how a published library travels inside a saved document and what the reader does with a
 * damaged one. The fixture builds a library and a main document that have one image in common; the
 * round-trip tests write that to bytes and read them back. The other tests put single library
 * entries into an archive by hand and call the package reader directly, so that its own error is
 * seen and not the note that the document reader makes of it.
 */
#include <string>

#include <gtest/gtest.h>

#include "format/document_json.h"
#include "format/library_package.h"
#include "format/native_archive.h"
#include "format/tests/doc_fixture.h"
#include "model/tree.h"

namespace brendosta::format {
namespace {

// Holds a library with one component, one plain rectangle and two images, and a manifest that goes
// past several limits on purpose. Tests may change the manifest before they call main_document,
// which copies it at that moment.
struct Fixture {
    model::Document lib = testing::document_with("Lib", 0);
    model::NodeId component = 0;
    model::NodeId rectangle = 0;
    std::string shared_image;
    std::string own_image;
    model::LibraryManifest manifest;

    Fixture() {
        component = model::take_new_id(lib);
        (void)model::insert_node(lib, model::new_node(component, model::Component{}, "Button", 10, 10),
                                 lib.pages[0]);
        rectangle = model::take_new_id(lib);
        (void)model::insert_node(lib, model::new_node(rectangle, model::Rectangle{}, "Box", 10, 10),
                                 lib.pages[0]);
        shared_image = testing::add_image_layer(lib, 3, 3);
        own_image = testing::add_image_layer(lib, 4, 4);
        manifest.id = "lib-1";
        // Both texts are longer than what is kept: the round trip is expected to cut 250 to 200
        // characters and 5000 to 2000.
        manifest.name = std::string(250, 'n');
        manifest.description = std::string(5000, 'd');
        manifest.version = 3;
        // Three entries that look alike, of which one may survive: a real component, a node of
        // another kind, and an id that no node has.
        manifest.components = {{component, "Button", false, 1, true},
                               {rectangle, "Box", false, 1, true},
                               {999, "Gone", false, 1, true}};
    }

    // A main document that uses `shared_image` too, publishing the library.
    model::Document main_document() const {
        // The shared image is put in the list of images without a layer that shows it. That is
        // enough for the writer to find it in both documents.
        model::Document doc = testing::document_with("Main", 1);
        for (const model::StoredImage& img : lib.images) {
            if (img.id == shared_image) doc.images.push_back(img);
        }
        model::PublishedLibrary pub;
        pub.manifest = manifest;
        pub.document = testing::shared(lib);
        doc.published_library = std::make_shared<const model::PublishedLibrary>(pub);
        return doc;
    }
};

TEST(LibraryPackage, TravelsWithTheArchive) {
    Fixture f;
    auto bytes = write_native_document(f.main_document(), std::nullopt);
    ASSERT_TRUE(bytes) << load_error_text(bytes.error());
    auto zip = ZipReader::open(*bytes);
    EXPECT_NE(zip->find("images/" + f.shared_image), nullptr);
    // The library's copy of a shared image is left out, since the main document already carries
    // the bytes. Its own image has no other place and goes under library/images/.
    EXPECT_EQ(zip->find("library/images/" + f.shared_image), nullptr);
    const ZipEntryInfo* own = zip->find("library/images/" + f.own_image);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->method, ZipMethod::stored);

    auto r = read_native_document(*bytes);
    ASSERT_TRUE(r) << load_error_text(r.error());
    EXPECT_TRUE(r->notes.empty());
    ASSERT_TRUE(r->document.published_library);
    const model::PublishedLibrary& lib = *r->document.published_library;
    EXPECT_EQ(lib.manifest.name.size(), 200u);
    EXPECT_EQ(lib.manifest.description.size(), 2000u);
    ASSERT_EQ(lib.manifest.components.size(), 1u);  // the rectangle and the missing node are dropped
    EXPECT_EQ(lib.manifest.components[0].id, f.component);
    // Two images come back although one was under library/images/: the reader has to fill in the
    // shared one from the main document's entries.
    EXPECT_EQ(lib.document->images.size(), 2u);
    EXPECT_TRUE(lib.document->images.contains(f.shared_image));
}

TEST(LibraryPackage, InvalidIdIsANoteNotAFailure) {
    Fixture f;
    // The ids are empty, too long, and two with a character that is not allowed. Writing succeeds
    // for each of them, so the check under test is the one made on reading.
    for (std::string bad : {std::string(), std::string(65, 'a'), std::string("a.b"), std::string("a b")}) {
        f.manifest.id = bad;
        auto bytes = write_native_document(f.main_document(), std::nullopt);
        ASSERT_TRUE(bytes);
        auto r = read_native_document(*bytes);
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->document.published_library);
        EXPECT_EQ(
            r->notes,
            (std::vector<std::string>{
                "the published library was skipped: not a valid Pelto file: the library has an invalid id"}));
    }
}

TEST(LibraryPackage, StrayDocumentWithoutManifestIsNoLibrary) {
    ZipWriter w;
    ASSERT_TRUE(write_entry_bytes(w, "library/document.json", kDeflated, "{}"));
    const std::string bytes = *w.finish();
    auto zip = ZipReader::open(bytes);
    // No main images are handed over, and the budget is the largest 64-bit number, so neither can
    // decide the result.
    auto r = read_library_package(*zip, {}, ~0ull);
    ASSERT_TRUE(r);
    // The outer result says that nothing went wrong, the inner one that there is no library. Both
    // have to be looked at.
    EXPECT_FALSE(*r);
}

TEST(LibraryPackage, ManifestErrors) {
    struct Case {
        const char* manifest;
        const char* contains;
    };
    // The first manifest names a field twice, the second has a component without an id. Neither
    // archive has a library document, so the manifest has to be refused before that is missed.
    const Case cases[] = {
        {R"({"id":"a","name":"x","name":"y"})", "duplicate field `name`"},
        {R"({"id":"a","components":[{"name":"x"}]})", "missing field `id`"},
    };
    for (const Case& c : cases) {
        ZipWriter w;
        ASSERT_TRUE(write_entry_bytes(w, "library/manifest.json", kDeflated, c.manifest));
        const std::string bytes = *w.finish();
        auto zip = ZipReader::open(bytes);
        auto r = read_library_package(*zip, {}, ~0ull);
        ASSERT_FALSE(r) << c.manifest;
        EXPECT_NE(load_error_text(r.error()).find(c.contains), std::string::npos)
            << load_error_text(r.error());
    }
}

}  // namespace
}  // namespace brendosta::format
