/*
 * Moves the saved versions of a document between an archive folder and VersionEntry values. An
 * index lists the versions with their labels and image hashes, and each document text is an entry
 * of its own. Reading keeps those texts unparsed, and a text becomes a document only when that
 * version is opened; writing copies an unparsed text back as it is. The reader reports trouble as
 * notes and carries on where it can, while the writer stops at the first error. Both lower the
 * caller's budget by the document sizes and apply the same caps, so what is written under a budget
 * can be read under an equal one.
 */
#include "format/version_history.h"

#include <algorithm>

#include <fmt/format.h>

#include "format/document_json.h"
#include "format/skip_notes.h"
#include "json/json_type.h"
#include "json/text_reader.h"
#include "json/writer.h"

namespace brendosta::format {

// emplace does not replace, so of several images with the same id the first stays.
ImageMap image_map_of(const model::ImageStore& store) {
    ImageMap out;
    for (const model::StoredImage& img : store)
        out.emplace(img.id, img);
    return out;
}

model::ImageStore image_store_of(const ImageMap& images) {
    std::vector<model::StoredImage> list;
    list.reserve(images.size());
    for (const auto& [hash, img] : images) {
        list.push_back(img);
        // The map key wins over whatever id the image carried, so a lookup in the store agrees
        // with the hash it was listed under.
        list.back().id = hash;
    }
    return model::ImageStore(std::move(list));
}

// Gives the hashes that go into the index. A version whose document pointer is null gives an empty
// list.
std::vector<std::string> version_image_hashes(const VersionEntry& v) {
    std::vector<std::string> out;
    if (const auto* text = std::get_if<StoredVersionText>(&v.source)) {
        for (const auto& [hash, img] : text->images)
            out.push_back(hash);
    } else if (const auto& doc = std::get<std::shared_ptr<const model::Document>>(v.source)) {
        for (const model::StoredImage& img : doc->images)
            out.push_back(img.id);
        // A document's images may repeat an id. Sorting puts equal ids side by side, as unique
        // needs: b, a, b becomes a, b, b and then a, b.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    return out;
}

// Adds to notes without clearing them and has no error result, so a damaged history does not stop
// the caller from loading the rest. The budget falls only by the texts that were read.
std::vector<VersionEntry> read_version_history(const ZipReader& zip, std::string_view folder,
                                               const ImageMap& images, std::vector<std::string>& notes,
                                               std::uint64_t& budget) {
    std::vector<VersionEntry> out;
    const std::string index_name = fmt::format("{}/index.json", folder);
    // An archive without an index simply has no history, so there is no note. The writer leaves
    // the index out when there are no versions.
    if (zip.find(index_name) == nullptr) return out;
    // The index has a cap of its own and is not charged to the budget.
    auto bytes = read_archive_entry(zip, index_name, kIndexCap);
    if (!bytes) {
        notes.push_back(fmt::format("the version history was skipped: {}", load_error_text(bytes.error())));
        return out;
    }
    // Checked before parsing, so bad bytes are reported as such and not as a syntax error.
    if (auto u = check_utf8(*bytes); !u) {
        notes.push_back(fmt::format("the version history was skipped: {}", load_error_text(u.error())));
        return out;
    }
    auto value = json::json_value_from_text(*bytes);
    if (!value) {
        // The parser's message is wrapped as a load error so that this note reads like the two
        // above.
        notes.push_back(fmt::format("the version history was skipped: {}",
                                    load_error_text(LoadError{InvalidFile{value.error().to_string()}})));
        return out;
    }
    if (!value->is_object()) return out;
    auto list = value->find("versions");
    if (list == value->end() || !list->is_array()) return out;

    // Every element counts toward the limit, a refused one too: a file that repeats one entry is read no
    // further than one of as many different ones. An id met before is refused, whether that version was
    // kept or failed: the same id reads the same entry again.
    SkipCount invalid("a version with an invalid id was skipped",
                      "{} versions with an invalid id were skipped");
    SkipCount repeated("a version with a repeated id was skipped",
                       "{} versions with a repeated id were skipped");
    // The views point into strings owned by value, which is neither changed nor destroyed before
    // the function returns.
    std::vector<std::string_view> met;
    std::size_t elements = 0;
    for (const brendosta::json::Json& element : *list) {
        // The old count is compared, so with a limit of 100 the elements at index 0 to 99 pass and
        // the next one stops the loop. It is a break and not a return, because the skip counts
        // still have to be finished.
        if (elements++ >= kMaxVersions) {
            notes.push_back(fmt::format("only the first {} versions were kept", kMaxVersions));
            break;
        }
        // Taken anew for each element, because documents read earlier have lowered the budget.
        const std::uint64_t cap = std::min(budget, kDocumentEntryCap);
        const brendosta::json::Json* id = nullptr;
        if (element.is_object()) {
            auto it = element.find("id");
            if (it != element.end() && it->is_string()) id = &*it;
        }
        const std::string* id_text = id != nullptr ? id->get_ptr<const std::string*>() : nullptr;
        // The id becomes part of an entry name below, so it has to pass this check before the name
        // is built.
        if (id_text == nullptr || !is_archive_id(*id_text)) {
            invalid.add(notes);
            continue;
        }
        // A linear search is enough, as met cannot grow past the version limit.
        if (std::find(met.begin(), met.end(), std::string_view(*id_text)) != met.end()) {
            repeated.add(notes);
            continue;
        }
        met.push_back(*id_text);
        auto text = read_archive_entry(zip, fmt::format("{}/{}.json", folder, *id_text), cap);
        if (!text) {
            notes.push_back(
                fmt::format("version `{}` was skipped: {}", *id_text, load_error_text(text.error())));
            continue;
        }
        // The size must be taken before the text is moved out below. The min keeps the unsigned
        // budget from wrapping below zero.
        budget -= std::min<std::uint64_t>(budget, text->size());
        VersionEntry v;
        v.id = *id_text;
        StoredVersionText stored;
        // Hashes without an image in the map are dropped with no note, so the version can still be
        // opened, only without those images.
        if (auto it = element.find("images"); it != element.end() && it->is_array()) {
            for (const brendosta::json::Json& h : *it) {
                if (!h.is_string()) continue;
                const auto& hash = h.get_ref<const std::string&>();
                if (auto found = images.find(hash); found != images.end())
                    stored.images.emplace(hash, found->second);
            }
        }
        // These fields are optional: a missing one, or one of the wrong type, leaves the default
        // and does not cost the version. Long names and descriptions are cut, not refused.
        if (auto it = element.find("name"); it != element.end() && it->is_string())
            v.name = first_chars(it->get_ref<const std::string&>(), 200);
        if (auto it = element.find("description"); it != element.end() && it->is_string())
            v.description = first_chars(it->get_ref<const std::string&>(), 2000);
        if (auto it = element.find("time"); it != element.end() && it->is_number_unsigned())
            v.time = it->get<std::uint64_t>();
        if (auto it = element.find("auto"); it != element.end() && it->is_boolean())
            v.is_auto = it->get<bool>();
        // The text is stored without being parsed, so a damaged document goes unnoticed here and
        // fails in open_version_document.
        stored.text = std::make_shared<const std::string>(std::move(*text));
        v.source = std::move(stored);
        out.push_back(std::move(v));
    }
    // The totals are known only after the loop, whether it ran to the end or stopped at the limit.
    invalid.finish(notes);
    repeated.finish(notes);
    return out;
}

// Documents go into the archive one by one and the index last. An error leaves the entries already
// added in zip and the budget already lowered.
LoadResult<void> write_version_history(ZipWriter& zip, std::string_view folder,
                                       const std::vector<VersionEntry>& versions, std::uint64_t& budget) {
    if (versions.empty()) return {};
    // The reader stops at the same limit, so a longer list would lose its tail on loading.
    if (versions.size() > kMaxVersions)
        return load_other(fmt::format("a document keeps at most {} versions, this one has {}", kMaxVersions,
                                      versions.size()));
    // The index grows in memory while the documents go straight to the archive, so one loop serves
    // both.
    std::string index;
    json::JsonWriter w(index);
    json::JsonObject top = w.object();
    json::JsonArray list = top.key("versions").array();
    for (std::size_t i = 0; i < versions.size(); ++i) {
        const VersionEntry& v = versions[i];
        // Only earlier entries are compared, so the second of two equal ids is the one refused.
        // The pairwise search stays small under the version limit.
        const bool repeated = std::any_of(versions.begin(), versions.begin() + static_cast<std::ptrdiff_t>(i),
                                          [&](const VersionEntry& e) { return e.id == v.id; });
        if (!is_archive_id(v.id)) return load_other(fmt::format("invalid version id `{}`", v.id));
        if (repeated) return load_other(fmt::format("version id `{}` is repeated", v.id));
        const std::string entry = fmt::format("{}/{}.json", folder, v.id);
        if (const auto* text = std::get_if<StoredVersionText>(&v.source)) {
            // A null text pointer is written as an empty entry.
            const std::string_view bytes = text->text ? std::string_view(*text->text) : std::string_view();
            if (auto r = write_entry_bytes(zip, entry, kDeflated, bytes); !r) return r;
        } else {
            const auto& doc = std::get<std::shared_ptr<const model::Document>>(v.source);
            if (!doc) return load_other(fmt::format("version `{}` has no document", v.id));
            if (auto r = write_document_json(zip, entry, *doc); !r) return r;
        }
        // Tells the size of the entry just added, so it must be asked before the next write. A
        // document's size is known only once it has been serialised, hence the check after
        // writing.
        const std::uint64_t size = zip.last_uncompressed_size();
        // This is the reader's own cap. It also guarantees that the subtraction below cannot wrap.
        if (size > std::min(budget, kDocumentEntryCap))
            return load_other(fmt::format("version `{}` is too large to be opened again", v.id));
        budget -= size;

        json::JsonObject o = list.element().object();
        // Written only when true, since a missing key reads back as the default. The keys follow
        // in alphabetical order.
        if (v.is_auto) o.field("auto", true);
        o.field("description", v.description);
        o.field("id", v.id);
        // Only the hashes are listed here. The image bytes are not written by this function, and
        // the reader looks them up in the map it is given.
        json::JsonArray hashes = o.key("images").array();
        for (const std::string& h : version_image_hashes(v))
            hashes.value(h);
        // The array has to be closed before the object can take its next key.
        hashes.end();
        o.field("name", v.name);
        o.field("time", v.time);
        o.end();
    }
    // Closed from the inside out, and before the size check, so that the check sees the complete
    // text.
    list.end();
    top.end();
    (void)w.finish();
    if (index.size() > kIndexCap) return load_other("the version index is too large to be opened again");
    return write_entry_bytes(zip, fmt::format("{}/index.json", folder), kDeflated, index);
}

// A version that holds a document returns that same shared object. One that holds text is parsed
// anew on each call, because the result is not stored back in the entry.
LoadResult<std::shared_ptr<const model::Document>> open_version_document(const VersionEntry& v) {
    if (const auto* doc = std::get_if<std::shared_ptr<const model::Document>>(&v.source)) {
        if (!*doc) return load_other(fmt::format("version `{}` has no document", v.id));
        return *doc;
    }
    const auto& stored = std::get<StoredVersionText>(v.source);
    const std::string_view text = stored.text ? std::string_view(*stored.text) : std::string_view();
    auto parsed = parse_document_json(text);
    if (!parsed) return tl::unexpected(parsed.error());
    // The images come from the map kept with the text and replace whatever the parsed document
    // held. This must happen before the document is moved into its shared pointer.
    parsed->document.images = image_store_of(stored.images);
    return std::shared_ptr<const model::Document>(
        std::make_shared<model::Document>(std::move(parsed->document)));
}

}  // namespace brendosta::format
