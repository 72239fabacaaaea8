#pragma once
// Our zip container over zlib, in memory: STORED and DEFLATE entries only, no ZIP64, no encryption.
//
// Reading trusts nothing the directory says: an entry whose data lies outside the file or overlaps
// another entry's data refuses the archive, a repeated name keeps its first entry, and output buffers
// grow with the data actually produced, never from a declared size.
//
// Writing builds the archive in a string; every entry carries the DOS time the caller gives. Anything
// that would need ZIP64 (an entry or the archive past 4 GiB, more than 65,535 entries) is refused.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "json/writer.h"

namespace brendosta::format {

enum class ZipMethod : std::uint16_t { stored = 0, deflate = 8 };

struct ZipEntryInfo {
    std::string name;
    ZipMethod method = ZipMethod::stored;
    std::uint16_t raw_method = 0;  // as recorded; an unsupported one fails the read, not the open
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t uncompressed_size = 0;  // as declared by the directory
    std::uint64_t data_offset = 0;        // start of the entry's data in the file
};

class ZipReader {
  public:
    // The archive's bytes must outlive the reader.
    static tl::expected<ZipReader, std::string> open(std::string_view bytes);

    // Entries in directory order, each name once (the first entry of a name wins).
    const std::vector<ZipEntryInfo>& entries() const { return entries_; }
    const ZipEntryInfo* find(std::string_view name) const;
    std::uint64_t file_size() const { return bytes_.size(); }

    // The entry's bytes, at most `max_bytes` of them: decompression stops once that many came out, and
    // the result is then that long (the caller tells "too large" by its length). Checksum and size are
    // checked when the whole entry was read.
    tl::expected<std::string, std::string> read(const ZipEntryInfo& entry, std::uint64_t max_bytes) const;
    // As `read`, keeping nothing but the first `head_bytes` in `head`: the count that came out.
    tl::expected<std::uint64_t, std::string> check(const ZipEntryInfo& entry, std::uint64_t max_bytes,
                                                   std::string* head = nullptr,
                                                   std::size_t head_bytes = 0) const;
    // The entry's data as stored (compressed or not).
    std::string_view data_of(const ZipEntryInfo& entry) const;
    // As `read`, from the entry's stored data held elsewhere.
    static tl::expected<std::vector<std::uint8_t>, std::string> read_data(std::string_view data,
                                                                          const ZipEntryInfo& entry,
                                                                          std::uint64_t max_bytes);

  private:
    std::string_view bytes_;
    std::vector<ZipEntryInfo> entries_;
    std::map<std::string, std::size_t, std::less<>> by_name_;
};

struct ZipEntryOptions {
    ZipMethod method = ZipMethod::deflate;
    int level = 3;  // DEFLATE only
    std::uint16_t dos_time = 0;
    std::uint16_t dos_date = 33;  // 1980-01-01
};

class ZipWriter {
  public:
    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // One whole entry.
    tl::expected<void, std::string> add(std::string_view name, const ZipEntryOptions& options,
                                        std::string_view bytes);

    // An entry written piece by piece through the sink; close it with end_entry before the next.
    tl::expected<json::ByteSink*, std::string> begin_entry(std::string_view name,
                                                           const ZipEntryOptions& options);
    tl::expected<void, std::string> end_entry();

    // The central directory; the archive's bytes. The writer is closed afterwards.
    tl::expected<std::string, std::string> finish();
    bool closed() const { return closed_; }
    std::size_t entry_count() const { return central_.size(); }
    // Sizes of the last entry ended (0 before any).
    std::uint64_t last_uncompressed_size() const { return central_.empty() ? 0 : central_.back().usize; }
    std::uint64_t last_compressed_size() const { return central_.empty() ? 0 : central_.back().csize; }

  private:
    class EntrySink;
    struct Central {
        std::string name;
        ZipEntryOptions options;
        std::uint32_t crc = 0;
        std::uint64_t csize = 0;
        std::uint64_t usize = 0;
        std::uint64_t offset = 0;
    };
    tl::expected<void, std::string> start_local(std::string_view name, const ZipEntryOptions& options);

    std::string out_;
    std::vector<Central> central_;
    std::unique_ptr<EntrySink> open_;
    bool closed_ = false;
};

}  // namespace brendosta::format
