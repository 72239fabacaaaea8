/*
 * Reads and writes the native document, either as a zip archive or, for reading only, as bare JSON
 * text. The reader parses the document first, since its image index decides which images count
 * first against the limits, then loads images and hands them to the library, version and branch
 * readers before moving them into the document's store. The writer goes through document, images,
 * thumbnail, versions, branches and library, and one set of handled hashes keeps an image that
 * several of them share from being stored twice. Size and count limits are checked on both sides,
 * and the writer turns them into errors where the reader mostly turns them into notes.
 */
#include "format/native_archive.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "format/document_json.h"
#include "format/document_json_entry.h"
#include "format/image_intake.h"
#include "format/library_package.h"
#include "model/json/library_codec.h"

namespace brendosta::format {

// For a 100 MiB entry in a 120 MiB file the base is 100 MiB and the cap 1600 MiB. A 10 MiB entry
// gives 160 MiB and is raised to 512 MiB; a 300 MiB entry gives 4800 MiB and is cut to 4 GiB.
// Taking the smaller of the two sizes keeps an entry that declares more than the file's length
// from raising its own cap.
std::uint64_t document_json_cap(std::uint64_t compressed_size, std::uint64_t file_length) {
    const std::uint64_t base = std::min(compressed_size, file_length);
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    // Multiplying a base above max / 16 would wrap round to a small number, so it goes straight to
    // the maximum and the clamp brings it down to 4 GiB.
    const std::uint64_t scaled = base > max / 16 ? max : base * 16;
    return std::clamp(scaled, 512 * kMiB, 4 * kGiB);
}

namespace {

// The text a failed image read is shown with inside its note.
std::string failure_text(const LoadError& e) {
    if (const auto* o = std::get_if<LoadOther>(&e.kind)) return o->message;
    if (const auto* i = std::get_if<InvalidFile>(&e.kind)) return i->detail;
    // The two checks above leave NewerVersion as the expected case; std::get throws if the error
    // holds something else, so a new kind of error needs its own branch here.
    return fmt::format("format version {}", std::get<NewerVersion>(e.kind).version);
}

// Sorting by id makes the order of image entries independent of the store's order. The pointers
// refer into `store`, which must stay alive and unchanged while they are used.
std::vector<const model::StoredImage*> sorted_images(const model::ImageStore& store) {
    std::vector<const model::StoredImage*> out;
    out.reserve(store.size());
    for (const model::StoredImage& img : store)
        out.push_back(&img);
    std::stable_sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->id < b->id; });
    return out;
}

// The fallback for when the streamed read gives no document: it holds the whole text at once and,
// unlike the streamed read, returns an error the user can be shown.
LoadResult<ParsedDocument> read_whole_document_json(const ZipReader& zip, std::uint64_t cap) {
    auto text = read_archive_entry(zip, "document.json", cap);
    if (!text) return tl::unexpected(text.error());
    return parse_document_json(*text);
}

LoadedDocument bare_loaded(ParsedDocument&& parsed) {
    LoadedDocument out;
    // This has to be read before the problems are moved into the notes two steps on, as a
    // moved-from list no longer tells whether anything was repaired.
    out.tree_checked = parsed.problems.empty();
    out.document = std::move(parsed.document);
    // Bare JSON brings no image bytes, so the store is emptied; indexed_images still tells how
    // many images the text names.
    out.document.images = {};
    out.notes = std::move(parsed.problems);
    out.indexed_images = parsed.image_hashes ? parsed.image_hashes->size() : 0;
    return out;
}

LoadResult<LoadedDocument> read_bare_impl(std::string_view bytes) {
    auto parsed = parse_document_json(bytes);
    if (!parsed) return tl::unexpected(parsed.error());
    return bare_loaded(std::move(*parsed));
}

}  // namespace

LoadResult<LoadedDocument> read_bare_document_json(std::string_view bytes) {
    return read_bare_impl(bytes);
}

std::optional<LoadedDocument> read_bare_document_json_pieces(
    const TextPieces& pieces, std::uint64_t cap,
    const std::function<bool(std::string_view outside)>& accept) {
    auto parsed = parse_document_json_pieces(pieces, cap, accept);
    if (!parsed) return std::nullopt;
    return bare_loaded(std::move(*parsed));
}

LoadResult<LoadedDocument> read_native_document(std::string_view bytes, ImageSource* source) {
    // Skips the four whitespace characters JSON allows. For a newline, a space and then "{", lead
    // ends at 2 and the text is read as bare JSON; empty or blank input falls through to the zip
    // reader.
    std::size_t lead = 0;
    while (lead < bytes.size() &&
           (bytes[lead] == ' ' || bytes[lead] == '\t' || bytes[lead] == '\n' || bytes[lead] == '\r'))
        ++lead;
    if (lead < bytes.size() && bytes[lead] == '{') return read_bare_impl(bytes);

    auto opened = ZipReader::open(bytes);
    if (!opened) return invalid_file(opened.error());
    const ZipReader& zip = *opened;

    const ZipEntryInfo* doc_entry = zip.find("document.json");
    // A missing document.json counts as size 0, which gives the 512 MiB floor. The streamed
    // attempt is then skipped and the whole-text read decides the outcome.
    const std::uint64_t cap =
        document_json_cap(doc_entry != nullptr ? doc_entry->compressed_size : 0, bytes.size());
    std::optional<ParsedDocument> streamed;
    if (doc_entry != nullptr) streamed = parse_document_json_entry(zip, *doc_entry, cap);
    LoadResult<ParsedDocument> parsed =
        streamed ? LoadResult<ParsedDocument>(std::move(*streamed)) : read_whole_document_json(zip, cap);
    if (!parsed) return tl::unexpected(parsed.error());

    LoadedDocument out;
    out.tree_checked = parsed->problems.empty();
    out.document = std::move(parsed->document);
    out.notes = std::move(parsed->problems);
    // This refers into `parsed`, from which only the document and the problems have been moved, so
    // `parsed` must live as long as the index is used.
    const std::optional<std::set<std::string>>& index = parsed->image_hashes;
    out.indexed_images = index ? index->size() : 0;

    // Image names in directory order, listed ones first. A name that is no hash text would become an
    // entry name on the next save that this reader refuses, so it is left out with a note.
    std::vector<std::pair<std::string, std::string>> failures;
    std::vector<std::string> names;
    for (const ZipEntryInfo& e : zip.entries()) {
        // Seven is the length of "images/". Entries with shorter names are rejected first, and the
        // folder entry itself leaves an empty rest and is skipped below.
        if (e.name.size() < 7 || e.name.compare(0, 7, "images/") != 0) continue;
        std::string rest = e.name.substr(7);
        if (rest.empty() || rest.back() == '/') continue;  // a folder entry
        if (!model::json::is_image_hash_text(rest)) {
            failures.emplace_back(printable_name(rest), "its name is not an image hash");
            continue;
        }
        names.push_back(std::move(rest));
    }
    if (index) {
        // The count and byte limits are spent in list order, so listed images go first and the
        // ones the document doesn't name are the first to lose out. The partition is stable, which
        // keeps directory order within both groups.
        std::stable_partition(names.begin(), names.end(),
                              [&](const std::string& n) { return index->count(n) != 0; });
    }

    ImageMap loaded;
    std::uint64_t budget = kImageBudget;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::string entry = "images/" + name;
        // The position in the list is what counts, so an image that failed earlier still uses up
        // one of the kMaxImages places. The loop goes on rather than stopping so that each further
        // name gets its reason.
        if (i >= kMaxImages) {
            failures.emplace_back(name, fmt::format("the file has more than {} images", kMaxImages));
            continue;
        }
        // The declared size is checked before anything is unpacked. The lookup can't come back
        // empty because the name was taken from this archive's entries. An image that doesn't fit
        // is passed over without using budget, so a smaller one after it may still load.
        if (zip.find(entry)->uncompressed_size > budget) {
            failures.emplace_back(name,
                                  fmt::format("the file's images together pass {} MB", kImageBudget / kMiB));
            continue;
        }
        auto img = read_stored_image(zip, entry, std::min(kDocumentEntryCap, budget));
        if (!img) {
            failures.emplace_back(name, failure_text(img.error()));
            continue;
        }
        budget -= std::min<std::uint64_t>(budget, img->bytes.size());
        img->id = name;
        // If the archive has two entries of the same name, the later pass replaces the earlier
        // image instead of adding a second one.
        loaded.insert_or_assign(name, std::move(*img));
    }

    // Only images that the index names and the archive didn't yield are fetched. Without an index
    // there is no list of what is missing, so the source goes unused.
    if (source != nullptr && index) {
        std::uint64_t total = 0;
        for (const auto& [name, img] : loaded)
            total += img.bytes.size();
        // The budget is counted afresh from the bytes really held, and the min keeps the result
        // from dropping below zero.
        std::uint64_t left = kImageBudget - std::min(kImageBudget, total);
        for (const std::string& hash : *index) {
            if (loaded.count(hash) != 0) continue;
            if (loaded.size() >= kMaxImages) break;
            std::optional<model::ImageBytes> fetched = source->fetch(hash);
            // The name is the SHA-256 of the bytes, so fetched data is taken only if it hashes to
            // the name asked for. Data that fails this or exceeds what is left leaves the image
            // missing, and it gets a note below.
            if (!fetched || fetched->size() > left || sha256_hex(as_view(*fetched)) != hash) continue;
            left -= fetched->size();
            model::StoredImage img = probe_image_size(std::move(*fetched));
            img.id = hash;
            loaded.emplace(hash, std::move(img));
        }
    }

    std::vector<std::string> image_notes;
    std::set<std::string> failed;
    for (const auto& [name, why] : failures) {
        image_notes.push_back(
            fmt::format("image {} couldn't be read ({}): it is left out, and saving this file again drops it",
                        name, why));
        // Remembered so that an image that already has a note about its failure doesn't get a
        // second one below for missing data.
        failed.insert(name);
    }
    if (index) {
        for (const std::string& hash : *index) {
            if (loaded.count(hash) != 0 || failed.count(hash) != 0) continue;
            image_notes.push_back(
                fmt::format("image {} is used by the file but its data is missing: it is left out, and "
                            "saving this file again drops it",
                            printable_name(hash)));
        }
    }
    // With 25 image notes the first 20 are shown and one line says that 5 more images couldn't be
    // loaded.
    for (std::size_t i = 0; i < image_notes.size() && i < kMaxImageNotes; ++i)
        out.notes.push_back(std::move(image_notes[i]));
    if (image_notes.size() > kMaxImageNotes)
        out.notes.push_back(
            fmt::format("{} more images couldn't be loaded", image_notes.size() - kMaxImageNotes));

    // The library, versions and branches all look images up in `loaded`, so they have to be read
    // before the final loop moves the images out of it. A library that fails to read becomes a
    // note and the document still opens.
    auto library = read_library_package(zip, loaded, std::numeric_limits<std::uint64_t>::max());
    if (!library) {
        out.notes.push_back(
            fmt::format("the published library was skipped: {}", load_error_text(library.error())));
    } else if (*library) {
        out.document.published_library =
            std::make_shared<const model::PublishedLibrary>(std::move(**library));
    }

    std::uint64_t version_budget = kVersionBudget;
    out.versions = read_version_history(zip, "versions", loaded, out.notes, version_budget);
    out.branches = read_branches(zip, loaded, out.notes);

    // Images only versions and branches use stay with them.
    std::set<std::string> elsewhere;
    // Without an index there is no telling which images the document itself uses, so this set
    // stays empty and all loaded images go to the document.
    if (index) {
        auto note_store = [&](const model::ImageStore& store) {
            for (const model::StoredImage& img : store)
                elsewhere.insert(img.id);
        };
        auto note_versions = [&](const std::vector<VersionEntry>& versions) {
            for (const VersionEntry& v : versions) {
                for (std::string& h : version_image_hashes(v))
                    elsewhere.insert(std::move(h));
            }
        };
        note_versions(out.versions);
        for (const BranchEntry& b : out.branches) {
            if (b.base) note_store(b.base->images);
            if (b.head) note_store(b.head->images);
            note_versions(b.versions);
        }
    }
    std::vector<model::StoredImage> store;
    store.reserve(loaded.size());
    for (auto& [hash, img] : loaded) {
        // An image is kept out of the document's store only if the index doesn't list it and a
        // version or branch uses it. One that nothing is known to use stays with the document, so
        // it isn't lost on the next save.
        if (index && index->count(hash) == 0 && elsewhere.count(hash) != 0) continue;
        store.push_back(std::move(img));
    }
    out.document.images = model::ImageStore(std::move(store));
    return out;
}

// Any failing step ends the write with an error, and no partial archive is returned. Hashes in
// leave_out are passed over wherever they turn up, without counting towards the limits.
LoadResult<std::string> write_native_document(const model::Document& doc,
                                              const std::optional<std::string>& thumbnail,
                                              const std::vector<VersionEntry>& versions,
                                              const std::vector<BranchEntry>& branches,
                                              const std::set<std::string>& leave_out) {
    ZipWriter zip;
    if (auto r = write_document_json(zip, "document.json", doc); !r) return tl::unexpected(r.error());
    // The reader takes the smaller of the entry's size and the file's length. The length isn't
    // known yet, but the finished file is at least as long as its entry, so passing the entry's
    // size twice gives the same cap the reader will work out.
    if (zip.last_uncompressed_size() >
        document_json_cap(zip.last_compressed_size(), zip.last_compressed_size()))
        return load_other("document.json would be too large to be opened again");

    std::set<std::string> handled;
    std::size_t written = 0;
    std::uint64_t image_bytes = 0;
    // Stores an image the first time its hash comes up, whichever of the document, versions or
    // branches brings it. A hash in leave_out is marked as handled too, so the library writer
    // passes it over as well.
    auto write_image = [&](const std::string& hash, const model::StoredImage& img) -> LoadResult<void> {
        if (!handled.insert(hash).second || leave_out.count(hash) != 0) return {};
        if (!model::json::is_image_hash_text(hash))
            return load_other(
                fmt::format("image `{}` has a name that is not an image hash", printable_name(hash)));
        const std::string_view bytes = img.bytes ? as_view(*img.bytes) : std::string_view();
        // Repeated and left-out images have returned by now, so the count and the byte total cover
        // only distinct images that are really stored.
        if (++written > kMaxImages)
            return load_other(
                fmt::format("a file holds at most {} images: this document has more", kMaxImages));
        if (bytes.size() > kDocumentEntryCap)
            return load_other(fmt::format("image {} is larger than 512 MB", hash));
        image_bytes += bytes.size();
        if (image_bytes > kImageBudget)
            return load_other(fmt::format("the document's images together pass {} MB", kImageBudget / kMiB));
        return write_entry_bytes(zip, "images/" + hash, kStored, bytes);
    };
    auto write_store = [&](const model::ImageStore& store) -> LoadResult<void> {
        for (const model::StoredImage* img : sorted_images(store)) {
            if (auto r = write_image(img->id, *img); !r) return r;
        }
        return {};
    };
    auto write_versions = [&](const std::vector<VersionEntry>& list) -> LoadResult<void> {
        for (const VersionEntry& v : list) {
            // A version holds either its stored text with a map of images or a shared document. A
            // null document pointer adds no images and is passed over here.
            if (const auto* text = std::get_if<StoredVersionText>(&v.source)) {
                for (const auto& [hash, img] : text->images) {
                    if (auto r = write_image(hash, img); !r) return r;
                }
            } else if (const auto& d = std::get<std::shared_ptr<const model::Document>>(v.source)) {
                if (auto r = write_store(d->images); !r) return r;
            }
        }
        return {};
    };
    if (auto r = write_store(doc.images); !r) return tl::unexpected(r.error());
    if (auto r = write_versions(versions); !r) return tl::unexpected(r.error());
    for (const BranchEntry& b : branches) {
        if (b.base) {
            if (auto r = write_store(b.base->images); !r) return tl::unexpected(r.error());
        }
        if (b.head) {
            if (auto r = write_store(b.head->images); !r) return tl::unexpected(r.error());
        }
        if (auto r = write_versions(b.versions); !r) return tl::unexpected(r.error());
    }

    if (thumbnail) {
        if (auto r = write_entry_bytes(zip, "thumbnail.png", kStored, *thumbnail); !r)
            return tl::unexpected(r.error());
    }
    std::uint64_t version_budget = kVersionBudget;
    if (auto r = write_version_history(zip, "versions", versions, version_budget); !r)
        return tl::unexpected(r.error());
    if (auto r = write_branches(zip, branches); !r) return tl::unexpected(r.error());
    // The library comes after all the image stores because it relies on `handled` being complete:
    // written earlier, it would store again images that end up in "images/" as well.
    if (doc.published_library) {
        if (auto r = write_library_package(zip, *doc.published_library, handled); !r)
            return tl::unexpected(r.error());
    }
    auto bytes = zip.finish();
    if (!bytes) return load_other(bytes.error());
    return std::move(*bytes);
}

LoadResult<std::string> write_native_document(const model::Document& doc,
                                              const std::optional<std::string>& thumbnail,
                                              const std::vector<VersionEntry>& versions,
                                              const std::vector<BranchEntry>& branches) {
    return write_native_document(doc, thumbnail, versions, branches, {});
}

LoadResult<std::string> write_native_document(const model::Document& doc,
                                              const std::optional<std::string>& thumbnail) {
    return write_native_document(doc, thumbnail, {}, {}, {});
}

}  // namespace brendosta::format
