// Any bytes as a native file: the zip reader and the archive loader never crash, hold no more than
// their caps, and whatever opens saves again and reopens with the same layers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "format/archive_entries.h"
#include "format/native_archive.h"
#include "format/zip.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

// Puts the same input through two separate passes: first as a bare zip whose listed entries are
// each read under two limits, then as a whole document that is loaded, saved and loaded again. The
// second pass runs even if the first opens nothing, and input the loader refuses simply ends the
// run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    if (auto zip = format::ZipReader::open(bytes)) {
        for (const format::ZipEntryInfo& e : zip->entries()) {
            // A failed read is acceptable here; only a successful one is held to the limit, 1 <<
            // 20 = 1048576 bytes.
            auto read = zip->read(e, 1 << 20);
            if (read) FUZZ_CHECK(read->size() <= (1u << 20), "a read holds at most its limit");
            // Looks the entry up by name, not by its record, under a far smaller cap.
            auto capped = format::read_archive_entry(*zip, e.name, 100);
            if (capped) FUZZ_CHECK(capped->size() <= 100, "a capped read holds at most its cap");
        }
    }

    auto loaded = format::read_native_document(bytes);
    if (!loaded) return 0;
    auto saved =
        format::write_native_document(loaded->document, std::nullopt, loaded->versions, loaded->branches);
    // Loaded content may still be refused on saving, but only as LoadOther.
    if (!saved) {
        FUZZ_CHECK(saved.error().is<format::LoadOther>(), "the writer fails only with its own refusals");
        return 0;
    }
    auto again = format::read_native_document(*saved);
    FUZZ_CHECK(again.has_value(), "a saved file opens again");
    // From here on only counts are compared, not contents.
    FUZZ_CHECK(again->document.nodes.size() == loaded->document.nodes.size(), "the layers survive a save");
    FUZZ_CHECK(again->versions.size() == loaded->versions.size(), "the versions survive a save");
    FUZZ_CHECK(again->branches.size() == loaded->branches.size(), "the branches survive a save");
    FUZZ_CHECK(again->document.images.size() == loaded->document.images.size(), "the images survive a save");
    return 0;
}
