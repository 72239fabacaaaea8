/*
 * Writes a published library into the "library/" folder of an archive and reads it back. Writing
 * puts down the manifest, then the document, then those images that the caller's own image step
 * has not handled. Reading goes the same way round: it parses the manifest and document, collects
 * the images the document names, and then prunes the manifest to the assets the document really
 * holds. A failure in the manifest or document fails the read, while an image that can't be had is
 * just left out.
 */
#include "format/library_package.h"

#include <algorithm>

#include <fmt/format.h>

#include "format/document_json.h"
#include "format/image_intake.h"
#include "model/json/library_codec.h"
#include "model/json/manifest_codec.h"

namespace brendosta::format {

std::string serialize_library_manifest(const model::LibraryManifest& manifest) {
    return model::json::library_manifest_to_text(manifest);
}

LoadResult<void> write_library_package(ZipWriter& zip, const model::PublishedLibrary& library,
                                       const std::set<std::string>& handled) {
    if (!library.document) return load_other("the published library has no document");
    if (auto r = write_entry_bytes(zip, "library/manifest.json", kDeflated,
                                   serialize_library_manifest(library.manifest));
        !r)
        return r;
    if (auto r = write_document_json(zip, "library/document.json", *library.document); !r) return r;
    // The writer reports the size of the entry written last, so this check has to follow the
    // document at once. The reader gives this entry at most kDocumentEntryCap, so a larger one
    // could be saved but not opened.
    if (zip.last_uncompressed_size() > kDocumentEntryCap)
        return load_other("the published library's document is too large to be opened again");
    // Pointers are sorted so that no image bytes are copied. The order by id makes the entry order
    // independent of the store's order and puts equal ids side by side for the duplicate check
    // below.
    std::vector<const model::StoredImage*> images;
    for (const model::StoredImage& img : library.document->images)
        images.push_back(&img);
    std::sort(images.begin(), images.end(), [](const auto* a, const auto* b) { return a->id < b->id; });
    for (std::size_t i = 0; i < images.size(); ++i) {
        const model::StoredImage& img = *images[i];
        if (i > 0 && images[i - 1]->id == img.id) continue;
        // Images in `handled` are skipped here because the reader can take them from the archive's
        // own images. An id that is no hash text is passed over without an error, since the reader
        // ignores such names too.
        if (handled.count(img.id) != 0 || !model::json::is_image_hash_text(img.id)) continue;
        const std::string_view bytes = img.bytes ? as_view(*img.bytes) : std::string_view();
        if (auto r = write_entry_bytes(zip, "library/images/" + img.id, kStored, bytes); !r) return r;
    }
    return {};
}

LoadResult<std::optional<model::PublishedLibrary>> read_library_package(const ZipReader& zip,
                                                                        const ImageMap& images,
                                                                        std::uint64_t budget) {
    // An archive without a library is a success holding an empty optional, so the caller can tell
    // it from a library that failed to read.
    if (zip.find("library/manifest.json") == nullptr) return std::optional<model::PublishedLibrary>();
    auto manifest_bytes = read_archive_entry(zip, "library/manifest.json", kIndexCap);
    if (!manifest_bytes) return tl::unexpected(manifest_bytes.error());
    if (auto u = check_utf8(*manifest_bytes); !u) return tl::unexpected(u.error());
    auto manifest = model::json::parse_library_manifest(*manifest_bytes);
    if (!manifest) return invalid_file(manifest.error().to_string());
    if (!is_archive_id(manifest->id)) return invalid_file("the library has an invalid id");

    auto doc_bytes = read_archive_entry(zip, "library/document.json", std::min(budget, kDocumentEntryCap));
    if (!doc_bytes) return tl::unexpected(doc_bytes.error());
    if (auto u = check_utf8(*doc_bytes); !u) return tl::unexpected(u.error());
    // Images get what the document left of the budget, but at most 1 GiB. With a budget of 700 MiB
    // and a document of 300 MiB, 400 MiB remain. The inner min keeps the unsigned subtraction from
    // wrapping below zero.
    std::uint64_t image_budget =
        std::min<std::uint64_t>(budget - std::min<std::uint64_t>(budget, doc_bytes->size()), kGiB);
    auto parsed = read_library_document(*doc_bytes);
    if (!parsed) return tl::unexpected(parsed.error());
    model::Document doc = std::move(parsed->document);

    std::vector<model::StoredImage> store;
    // Each image is looked for in three places: among those the caller has already loaded, then in
    // the library's own folder, then in the archive's "images/" folder. The last one serves images
    // that are in the archive but not in the caller's map.
    for (const std::string& hash : document_image_hashes(doc)) {
        if (!model::json::is_image_hash_text(hash)) continue;
        if (auto found = images.find(hash); found != images.end()) {
            store.push_back(found->second);
            store.back().id = hash;
            continue;
        }
        const ZipEntryInfo* entry = zip.find("library/images/" + hash);
        std::string name = "library/images/" + hash;
        if (entry == nullptr) {
            name = "images/" + hash;
            entry = zip.find(name);
        }
        if (entry == nullptr) continue;
        auto img = read_stored_image(zip, name, std::min(image_budget, kDocumentEntryCap));
        // An unreadable image, or one over the remaining budget, costs only itself: the library
        // still loads and nothing is taken from the budget.
        if (!img) continue;
        image_budget -= std::min<std::uint64_t>(image_budget, img->bytes.size());
        img->id = hash;
        store.push_back(std::move(*img));
    }
    doc.images = model::ImageStore(std::move(store));

    model::LibraryManifest& m = *manifest;
    // The manifest and document are separate entries and may disagree. Assets whose node is gone
    // or is neither a component nor a component set are dropped, so that what the manifest lists
    // can be found in the document.
    std::erase_if(m.components, [&](const model::LibraryAsset& a) {
        const model::Node* n = doc.nodes.find(a.id);
        return n == nullptr || !(std::holds_alternative<model::Component>(n->kind) ||
                                 std::holds_alternative<model::ComponentSet>(n->kind));
    });
    std::erase_if(m.styles, [&](const model::LibraryStyle& s) { return !doc.styles.contains(s.id); });
    std::erase_if(m.collections, [&](const model::LibraryCollection& c) {
        return !doc.variables.collections.contains(c.id);
    });
    // A variable must exist and also belong to the collection the manifest gives for it; one that
    // sits in another collection is dropped.
    std::erase_if(m.variables, [&](const model::LibraryVariable& v) {
        const model::Variable* found = doc.variables.variables.find(v.id);
        return found == nullptr || found->collection != v.collection;
    });
    m.name = first_chars(m.name, 200);
    m.description = first_chars(m.description, 2000);
    model::PublishedLibrary lib;
    lib.manifest = std::move(m);
    lib.document = std::make_shared<const model::Document>(std::move(doc));
    return std::optional<model::PublishedLibrary>(std::move(lib));
}

}  // namespace brendosta::format
