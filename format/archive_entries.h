#pragma once
// The error of every native file reader and writer, the options every archive entry is written with,
// and the capped entry reader that every reader of the archive goes through.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include <tl/expected.hpp>

#include "format/zip.h"

namespace brendosta::format {

struct LoadOther {
    std::string message;
    bool operator==(const LoadOther&) const = default;
};
struct InvalidFile {
    std::string detail;
    bool operator==(const InvalidFile&) const = default;
};
struct NewerVersion {
    std::uint32_t version = 0;
    bool operator==(const NewerVersion&) const = default;
};

struct LoadError {
    std::variant<LoadOther, InvalidFile, NewerVersion> kind;
    template <class K>
    bool is() const {
        return std::holds_alternative<K>(kind);
    }
    bool operator==(const LoadError&) const = default;
};

template <class T>
using LoadResult = tl::expected<T, LoadError>;

inline tl::unexpected<LoadError> load_other(std::string message) {
    return tl::unexpected(LoadError{LoadOther{std::move(message)}});
}
inline tl::unexpected<LoadError> invalid_file(std::string detail) {
    return tl::unexpected(LoadError{InvalidFile{std::move(detail)}});
}

// "not a valid Pelto file: {}", "this file was saved by a newer Pelto (format version {})", or the
// message itself.
std::string load_error_text(const LoadError& e);

// DEFLATE at level 3 (or STORED), dated 1980-01-01 00:00:00, no permissions, no encryption, no ZIP64.
struct EntryOptions {
    bool stored = false;
    ZipEntryOptions zip() const;
};
inline constexpr EntryOptions kDeflated{};
inline constexpr EntryOptions kStored{true};

LoadResult<void> write_entry_bytes(ZipWriter& zip, std::string_view name, const EntryOptions& options,
                                   std::string_view bytes);

// The entry's bytes, at most `cap` of them: an entry that declares more, or turns out larger while it is
// inflated, fails with "{name} is too large"; a missing or damaged entry with "{name}: {reason}".
LoadResult<std::string> read_archive_entry(const ZipReader& zip, std::string_view name, std::uint64_t cap);

// Image entries may inflate to at most this many times their stored size (and always to 1 MiB): what
// an image entry claims costs its sender only its compressed bytes, and pictures hardly compress.
inline constexpr std::uint64_t kMaxImageInflation = 64;
inline constexpr std::uint64_t kImageInflationFloor = 1024 * 1024;
// The cap for an image entry: `cap`, lowered to the ratio above.
std::uint64_t image_entry_cap(const ZipEntryInfo& entry, std::uint64_t cap);
// `read_archive_entry` of an image entry with that cap ("{name} is too large" past it).
LoadResult<std::string> read_image_entry(const ZipReader& zip, std::string_view name, std::uint64_t cap);

// 1 to 64 bytes, each an ASCII letter, an ASCII digit, "_" or "-": version, branch and library ids.
bool is_archive_id(std::string_view id);
// The first `n` characters (Unicode scalar values) of UTF-8 text.
std::string first_chars(std::string_view text, std::size_t n);
// Text safe to show whatever the bytes: invalid UTF-8 becomes U+FFFD.
std::string printable_name(std::string_view bytes);

inline constexpr std::uint64_t kMiB = 1024 * 1024;
inline constexpr std::uint64_t kGiB = 1024 * kMiB;

}  // namespace brendosta::format
