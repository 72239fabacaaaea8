/*
 * Stores branches as two documents and a version history each, with one JSON index that lists
 * them. Reading starts from the index and is lenient: a bad branch is dropped with a note and the
 * rest go on. Writing is strict and stops at the first branch the reader would refuse. Both sides
 * start from the same byte budget and spend it in the same order (base, head, versions, branch by
 * branch), so a change to the order or the limits on one side needs the same change on the other.
 */
#include "format/branches.h"

#include <algorithm>

#include <fmt/format.h>

#include "format/document_json.h"
#include "format/skip_notes.h"
#include "json/json_type.h"
#include "json/text_reader.h"
#include "json/writer.h"

namespace brendosta::format {

namespace {

// The position in `kBranchStateNames` is cast straight to the enum, so the names must stay in the
// order of the `BranchState` values.
std::optional<BranchState> state_named(std::string_view text) {
    for (std::size_t i = 0; i < kBranchStateNames.size(); ++i) {
        if (kBranchStateNames[i] == text) return static_cast<BranchState>(i);
    }
    return std::nullopt;
}

// Picks from `images` the ones whose hashes `element` lists under `key`. A hash with no image is
// dropped silently, a repeated one is kept once, and a missing or non-array member gives an empty
// map. `element` must be an object, which the caller's id check has already settled.
ImageMap images_named(const brendosta::json::Json& element, std::string_view key, const ImageMap& images) {
    ImageMap out;
    auto it = element.find(key);
    if (it == element.end() || !it->is_array()) return out;
    for (const brendosta::json::Json& h : *it) {
        if (!h.is_string()) continue;
        const auto& hash = h.get_ref<const std::string&>();
        if (auto found = images.find(hash); found != images.end()) out.emplace(hash, found->second);
    }
    return out;
}

// Reads one document of a branch and charges its inflated size to `budget`, which the caller
// shares among all branches.
LoadResult<std::shared_ptr<const model::Document>> read_branch_document(const ZipReader& zip,
                                                                        const std::string& entry,
                                                                        ImageMap store,
                                                                        std::uint64_t& budget) {
    auto bytes = read_archive_entry(zip, entry, std::min(kDocumentEntryCap, budget));
    if (!bytes) return tl::unexpected(bytes.error());
    // Charged before parsing, so a text that turns out to be malformed still uses up budget. The
    // read was capped by `budget` already; the `min` keeps the unsigned subtraction from wrapping
    // in any case.
    budget -= std::min<std::uint64_t>(budget, bytes->size());
    auto parsed = parse_document_json(*bytes);
    if (!parsed) return tl::unexpected(parsed.error());
    parsed->document.images = image_store_of(store);
    return std::shared_ptr<const model::Document>(
        std::make_shared<model::Document>(std::move(parsed->document)));
}

// Sorting comes before `unique`, which removes only adjacent duplicates; the index therefore lists
// each hash once and in a fixed order, whatever the order in the document. A null document gives
// an empty list.
std::vector<std::string> store_hashes(const std::shared_ptr<const model::Document>& doc) {
    std::vector<std::string> out;
    if (!doc) return out;
    for (const model::StoredImage& img : doc->images)
        out.push_back(img.id);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace

BranchState branch_state_from_value(const brendosta::json::Json& value) {
    if (value.is_string())
        return state_named(value.get_ref<const std::string&>()).value_or(BranchState::active);
    // Accepts the form {"merged": null}; a second member or a value other than null falls through
    // to `active`.
    if (value.is_object() && value.size() == 1 && value.begin().value().is_null())
        return state_named(value.begin().key()).value_or(BranchState::active);
    return BranchState::active;
}

std::vector<BranchEntry> read_branches(const ZipReader& zip, const ImageMap& images,
                                       std::vector<std::string>& notes) {
    std::vector<BranchEntry> out;
    constexpr std::string_view kIndex = "branches/index.json";
    // `write_branches` writes no index for an empty list, so a missing one means no branches and
    // leaves no note.
    if (zip.find(kIndex) == nullptr) return out;
    auto skipped = [&](const LoadError& e) {
        notes.push_back(fmt::format("the branches were skipped: {}", load_error_text(e)));
    };
    auto bytes = read_archive_entry(zip, kIndex, kIndexCap);
    if (!bytes) {
        skipped(bytes.error());
        return out;
    }
    if (auto u = check_utf8(*bytes); !u) {
        skipped(u.error());
        return out;
    }
    auto value = json::json_value_from_text(*bytes);
    if (!value) {
        skipped(LoadError{InvalidFile{value.error().to_string()}});
        return out;
    }
    if (!value->is_object()) return out;
    auto list = value->find("branches");
    if (list == value->end() || !list->is_array()) return out;

    std::uint64_t budget = kBranchBudget;
    // As with versions: every element counts toward the limit, and an id met before is refused whether
    // that branch was kept or failed (the same id reads the same entries again).
    SkipCount invalid("a branch with an invalid id was skipped",
                      "{} branches with an invalid id were skipped");
    SkipCount repeated("a branch with a repeated id was skipped",
                       "{} branches with a repeated id were skipped");
    // The views point into strings held by `value`, which must stay alive and unchanged until the
    // loop is done.
    std::vector<std::string_view> met;
    std::size_t elements = 0;
    for (const brendosta::json::Json& element : *list) {
        // The count rises for refused elements too. With a limit of 100, elements 0 to 99 are
        // looked at and the 101st adds the note and ends the loop.
        if (elements++ >= kMaxBranches) {
            notes.push_back(fmt::format("only the first {} branches were kept", kMaxBranches));
            break;
        }
        const std::string* id = nullptr;
        if (element.is_object()) {
            auto it = element.find("id");
            if (it != element.end() && it->is_string()) id = it->get_ptr<const std::string*>();
        }
        // The id becomes part of entry names below. The permitted characters include neither "/"
        // nor ".", so it always stays a single path segment.
        if (id == nullptr || !is_archive_id(*id)) {
            invalid.add(notes);
            continue;
        }
        if (std::find(met.begin(), met.end(), std::string_view(*id)) != met.end()) {
            repeated.add(notes);
            continue;
        }
        met.push_back(*id);
        auto base = read_branch_document(zip, fmt::format("branches/{}/base.json", *id),
                                         images_named(element, "baseImages", images), budget);
        auto head = read_branch_document(zip, fmt::format("branches/{}/head.json", *id),
                                         images_named(element, "headImages", images), budget);
        // Both documents have been read by now, and both charged if they could be read. When both
        // fail, the note gives the error of the base.
        if (!base || !head) {
            const LoadError& e = !base ? base.error() : head.error();
            notes.push_back(fmt::format("branch `{}` was skipped: {}", *id, load_error_text(e)));
            continue;
        }
        BranchEntry b;
        b.id = *id;
        b.base = std::move(*base);
        b.head = std::move(*head);
        // From here on nothing can reject the branch: a field that is missing or of the wrong type
        // keeps the default from `BranchEntry`.
        if (auto it = element.find("name"); it != element.end() && it->is_string())
            b.name = first_chars(it->get_ref<const std::string&>(), 200);
        if (auto it = element.find("time"); it != element.end() && it->is_number_unsigned())
            b.time = it->get<std::uint64_t>();
        if (auto it = element.find("client"); it != element.end() && it->is_number_unsigned()) {
            const auto c = it->get<std::uint64_t>();
            // Only values that fit 32 bits are taken: 4294967295 is kept, while 4294967296 leaves
            // `client` at 0 instead of being truncated.
            if (c < (std::uint64_t(1) << 32)) b.client = static_cast<std::uint32_t>(c);
        }
        if (auto it = element.find("state"); it != element.end()) b.state = branch_state_from_value(*it);
        b.versions =
            read_version_history(zip, fmt::format("branches/{}/versions", b.id), images, notes, budget);
        out.push_back(std::move(b));
    }
    // Placed after the loop so that the counters are also finished when the limit breaks out of
    // it.
    invalid.finish(notes);
    repeated.finish(notes);
    return out;
}

LoadResult<void> write_branches(ZipWriter& zip, const std::vector<BranchEntry>& branches) {
    if (branches.empty()) return {};
    if (branches.size() > kMaxBranches)
        return load_other(fmt::format("a document keeps at most {} branches, this one has {}", kMaxBranches,
                                      branches.size()));
    // Starts at the reader's own figure, so that running out here means the reader would run out
    // as well.
    std::uint64_t budget = kBranchBudget;
    std::string index;
    json::JsonWriter w(index);
    json::JsonObject top = w.object();
    json::JsonArray list = top.key("branches").array();
    for (std::size_t i = 0; i < branches.size(); ++i) {
        const BranchEntry& b = branches[i];
        // Looks only at earlier branches, so of two equal ids the second is the one refused. The
        // search is quadratic, but over 100 branches at most.
        const bool repeated = std::any_of(branches.begin(), branches.begin() + static_cast<std::ptrdiff_t>(i),
                                          [&](const BranchEntry& e) { return e.id == b.id; });
        if (!is_archive_id(b.id)) return load_other(fmt::format("invalid branch id `{}`", b.id));
        if (repeated) return load_other(fmt::format("branch id `{}` is repeated", b.id));
        if (!b.base || !b.head) return load_other(fmt::format("branch `{}` has no document", b.id));
        for (const auto& [doc, which] : {std::pair{b.base.get(), "base"}, std::pair{b.head.get(), "head"}}) {
            if (auto r = write_document_json(zip, fmt::format("branches/{}/{}.json", b.id, which), *doc); !r)
                return r;
            // Must be asked before the next entry is written, as it tells the size of the latest
            // one. The size is known only once the document is in the archive, so a refusal here
            // leaves entries already written to `zip`; the caller can't take the archive as
            // complete after an error.
            const std::uint64_t size = zip.last_uncompressed_size();
            if (size > std::min(budget, kDocumentEntryCap))
                return load_other(fmt::format("branch `{}` is too large to be opened again", b.id));
            budget -= size;
        }
        if (auto r =
                write_version_history(zip, fmt::format("branches/{}/versions", b.id), b.versions, budget);
            !r)
            return r;

        // The members go out in alphabetical order of their keys, which is why the two image lists
        // stand apart.
        json::JsonObject o = list.element().object();
        json::JsonArray base_images = o.key("baseImages").array();
        for (const std::string& h : store_hashes(b.base))
            base_images.value(h);
        base_images.end();
        o.field("client", b.client);
        json::JsonArray head_images = o.key("headImages").array();
        for (const std::string& h : store_hashes(b.head))
            head_images.value(h);
        head_images.end();
        o.field("id", b.id);
        o.field("name", b.name);
        o.field("state", kBranchStateNames[static_cast<std::size_t>(b.state)]);
        o.field("time", b.time);
        o.end();
    }
    // The list closes before the object around it, and both before `finish`; `index` is complete
    // only after that.
    list.end();
    top.end();
    (void)w.finish();
    // `read_branches` caps the index at the same `kIndexCap`. This can be tested only here, since
    // the index grows along with the loop that writes the documents.
    if (index.size() > kIndexCap) return load_other("the branch index is too large to be opened again");
    return write_entry_bytes(zip, "branches/index.json", kDeflated, index);
}

}  // namespace brendosta::format
