// Native files whose entries come from the fuzz bytes but whose container is sound (sizes and checksums
// right), so that what the entries hold is read: the document, versions, branches, the library package
// and images (named by their own hash). Each entry is a name byte (the low bits pick the name, one bit
// stores it uncompressed), a two-byte length and the bytes. Opening never crashes and keeps within its
// caps; what opens saves, reopens equal, and gives an `info` summary; the JSON entries are indented too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "apps/brendosta-cli/info.h"
#include "format/image_intake.h"
#include "format/native_archive.h"
#include "format/version_history.h"
#include "format/zip.h"
#include "fuzz/fuzz_check.h"
#include "json/indent.h"
#include "json/print.h"

using namespace brendosta;

namespace {

constexpr std::string_view kNames[] = {
    "document.json",
    "versions/index.json",
    "versions/v1.json",
    "versions/v2.json",
    "branches/index.json",
    "branches/b/base.json",
    "branches/b/head.json",
    "branches/b/versions/index.json",
    "branches/b/versions/v1.json",
    "library/manifest.json",
    "library/document.json",
    "images/",
    "library/images/",
    "thumbnail.png",
    "images/not-a-hash",
    "branches/c/head.json",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    format::ZipWriter zip;
    std::size_t at = 0;
    while (at + 3 <= in.size()) {
        const auto head = static_cast<unsigned char>(in[at]);
        const std::size_t length = static_cast<unsigned char>(in[at + 1]) |
                                   (static_cast<std::size_t>(static_cast<unsigned char>(in[at + 2])) << 8);
        at += 3;
        const std::string_view bytes = in.substr(at, std::min(length, in.size() - at));
        at += bytes.size();
        std::string name(kNames[head % std::size(kNames)]);
        if (name.ends_with('/')) name += format::sha256_hex(bytes);
        format::ZipEntryOptions options;
        options.method = (head & 0x10) != 0 ? format::ZipMethod::stored : format::ZipMethod::deflate;
        if (!zip.add(name, options, bytes)) return 0;  // a repeated name
        if (name.ends_with(".json")) {
            auto indented = json::indent_json_text(bytes, "  ", json::MemberOrder::by_key);
            if (indented)
                FUZZ_CHECK(json::indent_json_text(*indented, "  ", json::MemberOrder::by_key) == indented,
                           "indenting is stable");
        }
    }
    auto archive = zip.finish();
    FUZZ_CHECK(archive.has_value(), "the container is written");

    auto loaded = format::read_native_document(*archive);
    if (!loaded) {
        FUZZ_CHECK(!format::load_error_text(loaded.error()).empty(), "a refusal has a text");
        return 0;
    }
    const model::Document& doc = loaded->document;
    FUZZ_CHECK(doc.images.size() <= format::kMaxImages, "the image count holds");
    std::uint64_t image_bytes = 0;
    for (const model::StoredImage& img : doc.images) {
        FUZZ_CHECK(img.bytes != nullptr, "a loaded image has its bytes");
        image_bytes += img.bytes->size();
        FUZZ_CHECK(format::sha256_hex(format::as_view(*img.bytes)) == img.id,
                   "an image is named by its hash");
    }
    FUZZ_CHECK(image_bytes <= format::kImageBudget, "the image budget holds");
    FUZZ_CHECK(loaded->versions.size() <= format::kMaxVersions, "the version count holds");

    cli::OpenedFile opened{
        doc, loaded->notes, loaded->indexed_images, loaded->versions, loaded->branches, std::nullopt};
    const json::Json summary = cli::info_summary("fuzz.pelto", opened);
    (void)cli::info_text(summary);
    auto indented = json::indent_json_text(json::json_to_compact_text(summary), "  ");
    FUZZ_CHECK(indented.has_value(), "the summary indents");

    auto saved = format::write_native_document(doc, std::nullopt, loaded->versions, loaded->branches);
    if (!saved) {
        FUZZ_CHECK(saved.error().is<format::LoadOther>(), "the writer fails only with its own refusals");
        return 0;
    }
    auto again = format::read_native_document(*saved);
    FUZZ_CHECK(again.has_value(), "a saved file opens again");
    FUZZ_CHECK(model::same_saved_content(again->document, doc), "the document survives a save");
    FUZZ_CHECK(again->document.images.size() == doc.images.size(), "the images survive a save");
    FUZZ_CHECK(again->versions.size() == loaded->versions.size(), "the versions survive a save");
    FUZZ_CHECK(again->branches.size() == loaded->branches.size(), "the branches survive a save");
    FUZZ_CHECK((again->document.published_library != nullptr) == (doc.published_library != nullptr),
               "the library package survives a save");
    return 0;
}
