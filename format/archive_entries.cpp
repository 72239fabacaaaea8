/*
 * Turns load errors into text and reads or writes single archive entries. Both readers end in
 * `read_archive_entry`, which tests the size before and after inflating; `read_image_entry` only
 * works out a tighter cap first. The helpers at the end judge ids and cut or repair text for
 * display.
 */
#include "format/archive_entries.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "base/unicode.h"

namespace brendosta::format {

std::string load_error_text(const LoadError& e) {
    if (const auto* o = std::get_if<LoadOther>(&e.kind)) return o->message;
    if (const auto* i = std::get_if<InvalidFile>(&e.kind))
        return fmt::format("not a valid Pelto file: {}", i->detail);
    // `NewerVersion` is the one alternative left here; a fourth kind added to the variant needs
    // its own branch above, or `std::get` throws.
    return fmt::format("this file was saved by a newer Pelto (format version {})",
                       std::get<NewerVersion>(e.kind).version);
}

ZipEntryOptions EntryOptions::zip() const {
    ZipEntryOptions o;
    o.method = stored ? ZipMethod::stored : ZipMethod::deflate;
    o.level = stored ? 0 : 3;
    o.dos_time = 0;
    // A DOS date is day + month * 32 + (year - 1980) * 512, so 1 January 1980 is 1 + 32 = 33.
    o.dos_date = 33;
    return o;
}

LoadResult<void> write_entry_bytes(ZipWriter& zip, std::string_view name, const EntryOptions& options,
                                   std::string_view bytes) {
    if (auto r = zip.add(name, options.zip(), bytes); !r) return load_other(r.error());
    return {};
}

LoadResult<std::string> read_archive_entry(const ZipReader& zip, std::string_view name, std::uint64_t cap) {
    const ZipEntryInfo* entry = zip.find(name);
    if (entry == nullptr) return invalid_file(fmt::format("{}: no such entry in the archive", name));
    if (entry->uncompressed_size > cap) return invalid_file(fmt::format("{} is too large", name));
    // One byte past `cap`, so that an entry larger than it declared shows up in the size test
    // below; at the maximum, adding one would wrap to 0.
    const std::uint64_t limit = cap == std::numeric_limits<std::uint64_t>::max() ? cap : cap + 1;
    auto bytes = zip.read(*entry, limit);
    if (!bytes) return invalid_file(fmt::format("{}: {}", name, bytes.error()));
    if (bytes->size() > cap) return invalid_file(fmt::format("{} is too large", name));
    return std::move(*bytes);
}

std::uint64_t image_entry_cap(const ZipEntryInfo& entry, std::uint64_t cap) {
    const std::uint64_t stored = entry.compressed_size;
    // Dividing first keeps the product from overflowing. 10,000 stored bytes give 640,000, which
    // the floor lifts to 1,048,576; `cap` is applied last and wins even over the floor.
    const std::uint64_t ratio = stored > std::numeric_limits<std::uint64_t>::max() / kMaxImageInflation
                                    ? std::numeric_limits<std::uint64_t>::max()
                                    : stored * kMaxImageInflation;
    return std::min(cap, std::max(ratio, kImageInflationFloor));
}

LoadResult<std::string> read_image_entry(const ZipReader& zip, std::string_view name, std::uint64_t cap) {
    const ZipEntryInfo* entry = zip.find(name);
    if (entry == nullptr) return read_archive_entry(zip, name, cap);
    return read_archive_entry(zip, name, image_entry_cap(*entry, cap));
}

bool is_archive_id(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string first_chars(std::string_view text, std::size_t n) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only the others count. For "aéb" and
        // n = 2 the cut falls at byte 3, before "b", and never inside "é".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == n) return std::string(text.substr(0, i));
            ++count;
        }
    }
    return std::string(text);
}

std::string printable_name(std::string_view bytes) {
    if (base::is_valid_utf8(bytes)) return std::string(bytes);
    return base::encode_utf8(base::decode_utf8(bytes));
}

}  // namespace brendosta::format
