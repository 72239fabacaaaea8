/*
 * Parses and builds zip archives held in memory, with zlib doing the raw DEFLATE work. On the
 * reading side, open checks the end record, the directory and each local header once, and the read
 * calls then rely on the offsets it recorded; they all run through stream_entry, which differs
 * only in the sink it feeds. On the writing side, an entry's header goes out with zeroed sizes,
 * its bytes pass through EntrySink into the same archive string, and end_entry patches the header.
 * The order is begin_entry, writes, end_entry, and finish once after the last entry.
 */
#include "format/zip.h"
#include "format/zip_stream.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>
#include <zlib.h>

namespace brendosta::format {

namespace {

constexpr std::uint32_t kLocalSig = 0x04034b50;
constexpr std::uint32_t kCentralSig = 0x02014b50;
constexpr std::uint32_t kEndSig = 0x06054b50;
// A 32-bit field holding this value marks ZIP64, so the largest size or offset written here is one
// less, kMax32 - 1.
constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;
// Size of the stack buffer that inflate and deflate write into, and so the largest piece a sink
// gets from a compressed entry.
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::string_view kNeedsZip64 =
    "the archive would need ZIP64 (an entry or the whole file past 4 GiB)";

// Low byte first: bytes 34 12 give 0x1234. The casts matter because char may be signed, and a byte
// of 0x80 or more would spread its sign over the upper bits. Callers check that the bytes exist.
std::uint16_t u16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      (static_cast<unsigned char>(b[at + 1]) << 8));
}
std::uint32_t u32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(u16(b, at)) | (static_cast<std::uint32_t>(u16(b, at + 2)) << 16);
}
void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}
// Overwrites four bytes already in the string, low byte first, so at + 4 must not pass its end.
void patch32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Continues a running CRC-32, starting from 0. zlib takes the length as uInt, so longer input goes
// in steps of at most 1 GiB.
std::uint32_t crc_of(std::uint32_t crc, std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t n = std::min<std::size_t>(bytes.size(), 1u << 30);
        crc = static_cast<std::uint32_t>(
            ::crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(n)));
        bytes.remove_prefix(n);
    }
    return crc;
}

}  // namespace

// ---- Reading --------------------------------------------------------------------------------------

tl::expected<ZipReader, std::string> ZipReader::open(std::string_view bytes) {
    auto bad = [](std::string what) { return tl::unexpected(fmt::format("invalid zip archive: {}", what)); };
    // An end record without a comment is 22 bytes; the check also keeps the subtractions below
    // from wrapping.
    if (bytes.size() < 22) return bad("no end of central directory");
    // The end record sits within the last 64 KiB + 22 bytes (its comment is at most 65,535 bytes).
    std::optional<std::size_t> end;
    const std::size_t lowest = bytes.size() > 22 + 65535 ? bytes.size() - 22 - 65535 : 0;
    // Searches backwards, so the last matching record wins. The decrement happens after the
    // comparison, so the first position tried is size - 22 and the last is lowest; with a 22-byte
    // file only position 0 is tried.
    for (std::size_t at = bytes.size() - 22 + 1; at-- > lowest;) {
        // The signature alone could turn up inside a comment, so the comment length must also fit
        // in the file. Bytes after the comment are tolerated.
        if (u32(bytes, at) == kEndSig && at + 22 + u16(bytes, at + 20) <= bytes.size()) {
            end = at;
            break;
        }
    }
    if (!end) return bad("no end of central directory");
    const std::size_t e = *end;
    const std::uint16_t disk = u16(bytes, e + 4), cd_disk = u16(bytes, e + 6);
    const std::uint16_t here = u16(bytes, e + 8), total = u16(bytes, e + 10);
    const std::uint32_t cd_size = u32(bytes, e + 12), cd_offset = u32(bytes, e + 16);
    if (total == 0xFFFF || here == 0xFFFF || cd_size == kMax32 || cd_offset == kMax32)
        return bad("ZIP64 archives are not supported");
    if (disk != 0 || cd_disk != 0 || here != total) return bad("multi-disk archives are not supported");
    // Added in 64 bits, as two 32-bit values could wrap. From here on the directory is known to
    // end at or before the end record.
    if (std::uint64_t(cd_offset) + cd_size > e) return bad("the central directory lies outside the file");

    ZipReader r;
    r.bytes_ = bytes;
    const std::string_view cd = bytes.substr(cd_offset, cd_size);
    std::size_t pos = 0;
    struct Span {
        std::uint64_t begin, end;
    };
    std::vector<Span> spans;
    // The count is only a claim, so the reservation is also limited by how many 46-byte records
    // the directory has room for.
    spans.reserve(std::min<std::size_t>(total, cd.size() / 46 + 1));
    for (std::uint32_t i = 0; i < total; ++i) {
        if (pos + 46 > cd.size() || u32(cd, pos) != kCentralSig) return bad("damaged central directory");
        ZipEntryInfo info;
        info.flags = u16(cd, pos + 8);
        info.raw_method = u16(cd, pos + 10);
        // An unsupported method shows as stored here; stream_entry looks at raw_method first and
        // refuses it.
        info.method = info.raw_method == 8 ? ZipMethod::deflate : ZipMethod::stored;
        info.crc = u32(cd, pos + 16);
        const std::uint32_t csize = u32(cd, pos + 20), usize = u32(cd, pos + 24);
        const std::uint16_t nlen = u16(cd, pos + 28), xlen = u16(cd, pos + 30), clen = u16(cd, pos + 32);
        const std::uint32_t local = u32(cd, pos + 42);
        // The fixed part was checked above; this covers the three variable lengths before the name
        // is taken and pos moves on.
        if (pos + 46 + std::size_t(nlen) + xlen + clen > cd.size()) return bad("damaged central directory");
        if (csize == kMax32 || usize == kMax32 || local == kMax32)
            return bad("ZIP64 archives are not supported");
        info.name.assign(cd.substr(pos + 46, nlen));
        info.compressed_size = csize;
        info.uncompressed_size = usize;
        pos += 46 + std::size_t(nlen) + xlen + clen;

        // Entry data must lie between its local header and the central directory.
        if (std::uint64_t(local) + 30 > cd_offset || u32(bytes, local) != kLocalSig)
            return bad(fmt::format("damaged local header of `{}`", info.name));
        // The local header has its own name and extra lengths, which may differ from those in the
        // directory, so the data start is computed from them.
        const std::uint64_t data =
            std::uint64_t(local) + 30 + u16(bytes, local + 26) + u16(bytes, local + 28);
        if (data + csize > cd_offset)
            return bad(fmt::format("the data of `{}` lies outside the file", info.name));
        info.data_offset = data;
        // Recorded for repeated names too, so an entry dropped below still counts in the overlap
        // check. The span starts at the local header, not at the data.
        spans.push_back({local, data + csize});
        if (r.by_name_.find(info.name) == r.by_name_.end()) {
            // The map stores an index, which stays right when the vector grows. It must be filled
            // before info is moved away on the next line.
            r.by_name_.emplace(info.name, r.entries_.size());
            r.entries_.push_back(std::move(info));
        }
    }
    // Entries sharing data would let a small file expand many times over.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    // After sorting by start, an overlap between two spans means some neighbouring pair overlaps
    // too, so comparing neighbours is enough. Spans that merely touch pass.
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].begin < spans[i - 1].end) return bad("entries overlap");
    }
    return r;
}

// The pointer leads into entries_, so it must not outlive the reader; an unknown name gives null.
const ZipEntryInfo* ZipReader::find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : &entries_[it->second];
}

namespace {

// Feeds the entry's bytes, at most `max_bytes` of them, to `sink` in pieces; the count fed. Size and
// checksum are checked when the whole entry came out.
template <class Sink>
tl::expected<std::uint64_t, std::string> stream_entry(std::string_view data, const ZipEntryInfo& entry,
                                                      std::uint64_t max_bytes, Sink&& sink,
                                                      const bool* stop = nullptr) {
    // Bit 0 of the flags marks an encrypted entry.
    if ((entry.flags & 1) != 0) return tl::unexpected(std::string("encrypted entries are not supported"));
    if (entry.raw_method != 0 && entry.raw_method != 8)
        return tl::unexpected(fmt::format("unsupported compression method {}", entry.raw_method));
    std::uint64_t count = 0;
    std::uint32_t crc = 0;
    // Delivers a piece and keeps the checksum and count in step with it. The paths that cut the
    // output at the cap call sink directly, as they return before either is compared.
    auto feed = [&](std::string_view piece) {
        sink(piece);
        crc = crc_of(crc, piece);
        count += piece.size();
    };
    if (entry.method == ZipMethod::stored) {
        if (data.size() > max_bytes) {
            sink(data.substr(0, static_cast<std::size_t>(max_bytes)));
            return max_bytes;
        }
        feed(data);
    } else {
        z_stream zs{};
        // Negative window bits select raw DEFLATE without a zlib header or trailer, which is how
        // zip stores it; the checksum therefore has to be computed here.
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
            return tl::unexpected(std::string("inflate could not start"));
        // Releases the inflate state on every way out of this block, including the early returns
        // and an exception from the sink.
        struct End {
            z_stream& z;
            ~End() { inflateEnd(&z); }
        } end_guard{zs};
        std::string_view in = data;
        char buf[kChunk];
        bool done = false;
        while (!done) {
            // Checked before each inflate call, so a sink that sets the flag ends the work after
            // at most one more buffer.
            if (stop != nullptr && *stop) return tl::unexpected(std::string("the read was stopped"));
            // avail_in is a uInt, so the input is handed over in parts of at most 1 GiB, the next
            // one when the last is used up.
            if (zs.avail_in == 0 && !in.empty()) {
                const std::size_t n = std::min<std::size_t>(in.size(), 1u << 30);
                zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
                zs.avail_in = static_cast<uInt>(n);
                in.remove_prefix(n);
            }
            zs.next_out = reinterpret_cast<Bytef*>(buf);
            zs.avail_out = sizeof buf;
            const int rc = inflate(&zs, Z_NO_FLUSH);
            const std::size_t got = sizeof buf - zs.avail_out;
            if (got > 0) {
                // With a cap of 100,000, a first piece of 65,536 is fed whole; if 40,000 follow,
                // only 34,464 are passed on and 100,000 is returned. Output that lands exactly on
                // the cap also returns here, before the size and checksum comparison. count stays
                // below max_bytes, so the subtraction cannot wrap.
                if (got >= max_bytes - count) {
                    sink(std::string_view(buf, static_cast<std::size_t>(max_bytes - count)));
                    return max_bytes;
                }
                feed(std::string_view(buf, got));
            }
            if (rc == Z_STREAM_END) {
                done = true;
            } else if (rc == Z_BUF_ERROR) {
                // Z_BUF_ERROR only says that no progress was possible. With no input left the
                // stream ended early; otherwise the loop goes round with a new buffer and more
                // input.
                if (zs.avail_in == 0 && in.empty())
                    return tl::unexpected(std::string("truncated deflate data"));
            } else if (rc != Z_OK) {
                return tl::unexpected(
                    fmt::format("invalid deflate data: {}", zs.msg != nullptr ? zs.msg : "unknown error"));
            }
        }
    }
    // Compares what really came out with the directory's claim, so neither size nor checksum is
    // taken on its word.
    if (count != entry.uncompressed_size)
        return tl::unexpected(
            fmt::format("size mismatch: {} bytes instead of {}", count, entry.uncompressed_size));
    if (crc != entry.crc) return tl::unexpected(std::string("checksum mismatch"));
    return count;
}

// Room for an entry's output: the declared size, but never more than the stored data can inflate to
// (DEFLATE gives at most 1032 bytes a byte), so a small entry cannot make a large reservation; a large
// text grown by doubling instead would end in a buffer up to twice its size.
std::uint64_t output_hint(const ZipEntryInfo& entry, std::uint64_t max_bytes) {
    // Ten compressed bytes give at most 10 * 1032 + 64 = 10,384, whatever size the entry declares.
    // The product fits in 64 bits because compressed_size came from a 32-bit field.
    const std::uint64_t most =
        entry.method == ZipMethod::stored ? entry.compressed_size : entry.compressed_size * 1032 + 64;
    return std::min({entry.uncompressed_size, most, max_bytes});
}

}  // namespace

// A view into the caller's archive bytes, with nothing copied; open has checked that offset and
// size lie inside them.
std::string_view ZipReader::data_of(const ZipEntryInfo& entry) const {
    return bytes_.substr(entry.data_offset, entry.compressed_size);
}

tl::expected<std::string, std::string> ZipReader::read(const ZipEntryInfo& entry,
                                                       std::uint64_t max_bytes) const {
    std::string out;
    out.reserve(static_cast<std::size_t>(output_hint(entry, max_bytes)));
    auto n = stream_entry(data_of(entry), entry, max_bytes, [&](std::string_view p) { out.append(p); });
    if (!n) return tl::unexpected(std::move(n.error()));
    return out;
}

tl::expected<std::uint64_t, std::string> stream_zip_entry(const ZipReader& zip, const ZipEntryInfo& entry,
                                                          std::uint64_t max_bytes,
                                                          const std::function<bool(std::string_view)>& sink) {
    // Shared by the sink wrapper, which sets it, and by stream_entry, which polls it through the
    // pointer.
    bool stopped = false;
    auto n = stream_entry(
        zip.data_of(entry), entry, max_bytes,
        [&](std::string_view p) {
            if (!stopped) stopped = !sink(p);
        },
        &stopped);
    // Needed besides the poll: when the sink refuses the last piece, stream_entry may return a
    // normal count without looking at the flag again.
    if (stopped) return tl::unexpected(std::string("the read was stopped"));
    return n;
}

tl::expected<std::uint64_t, std::string> ZipReader::check(const ZipEntryInfo& entry, std::uint64_t max_bytes,
                                                          std::string* head, std::size_t head_bytes) const {
    // Every piece is still decompressed and summed; only the copy into head ends at head_bytes.
    // Text already in head counts towards that limit.
    return stream_entry(data_of(entry), entry, max_bytes, [&](std::string_view p) {
        if (head != nullptr && head->size() < head_bytes)
            head->append(p.substr(0, std::min(p.size(), head_bytes - head->size())));
    });
}

tl::expected<std::vector<std::uint8_t>, std::string> ZipReader::read_data(std::string_view data,
                                                                          const ZipEntryInfo& entry,
                                                                          std::uint64_t max_bytes) {
    // The data comes from the caller, while method, sizes and checksum come from entry, so the two
    // must belong together.
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(output_hint(entry, max_bytes)));
    auto n = stream_entry(data, entry, max_bytes, [&](std::string_view p) {
        out.insert(out.end(), reinterpret_cast<const std::uint8_t*>(p.data()),
                   reinterpret_cast<const std::uint8_t*>(p.data()) + p.size());
    });
    if (!n) return tl::unexpected(std::move(n.error()));
    return out;
}

// ---- Writing --------------------------------------------------------------------------------------

class ZipWriter::EntrySink : public json::ByteSink {
  public:
    // Appends straight to the writer's archive string. Levels outside 0..9 are clamped. A
    // constructor cannot return an error, so a failed deflateInit2 sets broken_ and the first
    // write reports it.
    EntrySink(std::string& out, const ZipEntryOptions& o) : out_(out), options_(o) {
        if (o.method == ZipMethod::deflate) {
            deflating_ = deflateInit2(&zs_, std::clamp(o.level, 0, 9), Z_DEFLATED, -MAX_WBITS, 8,
                                      Z_DEFAULT_STRATEGY) == Z_OK;
            broken_ = !deflating_;
        }
    }
    ~EntrySink() override {
        if (deflating_) deflateEnd(&zs_);
    }
    tl::expected<void, json::WriteError> write(std::string_view bytes) override {
        if (broken_)
            return tl::unexpected(json::WriteError{{}, "the archive entry can no longer be written"});
        // Checksum and size cover the uncompressed bytes, so both are updated before compression.
        crc_ = crc_of(crc_, bytes);
        usize_ += bytes.size();
        if (usize_ > kMax32 - 1) return fail(kNeedsZip64);
        if (options_.method == ZipMethod::stored) {
            out_.append(bytes);
        } else if (auto r = pump(bytes, Z_NO_FLUSH); !r) {
            return r;
        }
        // out_ is the whole archive so far, not just this entry, so this limits the offsets and
        // the compressed size at once.
        if (out_.size() > kMax32 - 1) return fail(kNeedsZip64);
        return {};
    }
    // DEFLATE holds back output until Z_FINISH, so the compressed size is final only after this
    // call; a stored entry has nothing left to flush.
    tl::expected<void, json::WriteError> finish() {
        if (broken_)
            return tl::unexpected(json::WriteError{{}, "the archive entry can no longer be written"});
        if (options_.method == ZipMethod::deflate) {
            if (auto r = pump({}, Z_FINISH); !r) return r;
        }
        if (out_.size() > kMax32 - 1) return fail(kNeedsZip64);
        return {};
    }
    std::uint32_t crc() const { return crc_; }
    std::uint64_t usize() const { return usize_; }

  private:
    // Makes the failure permanent: later write and finish calls are refused, since the entry's
    // bytes are already incomplete.
    tl::expected<void, json::WriteError> fail(std::string_view why) {
        broken_ = true;
        return tl::unexpected(json::WriteError{{}, std::string(why)});
    }
    tl::expected<void, json::WriteError> pump(std::string_view in, int flush) {
        char buf[kChunk];
        // The body runs at least once, so finish can pass empty input and still drive Z_FINISH.
        do {
            const std::size_t n = std::min<std::size_t>(in.size(), 1u << 30);
            zs_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
            zs_.avail_in = static_cast<uInt>(n);
            in.remove_prefix(n);
            // Only the last part of the input carries the caller's flush; ending the stream
            // earlier would cut off the rest.
            const int f = in.empty() ? flush : Z_NO_FLUSH;
            int rc;
            do {
                zs_.next_out = reinterpret_cast<Bytef*>(buf);
                zs_.avail_out = sizeof buf;
                rc = deflate(&zs_, f);
                if (rc == Z_STREAM_ERROR) return fail("deflate failed");
                out_.append(buf, sizeof buf - zs_.avail_out);
                if (out_.size() > kMax32 - 1) return fail(kNeedsZip64);
            } while (zs_.avail_out == 0 || (f == Z_FINISH && rc != Z_STREAM_END));
        } while (!in.empty());
        return {};
    }

    std::string& out_;
    ZipEntryOptions options_;
    z_stream zs_{};
    bool deflating_ = false;
    bool broken_ = false;
    std::uint32_t crc_ = 0;
    std::uint64_t usize_ = 0;
};

// Defined here, where EntrySink is complete, because the header only declares it and unique_ptr
// needs the full type to delete it.
ZipWriter::ZipWriter() = default;
ZipWriter::~ZipWriter() = default;

// Every refusal comes before the first byte is appended, so a refused entry leaves the archive as
// it was.
tl::expected<void, std::string> ZipWriter::start_local(std::string_view name, const ZipEntryOptions& o) {
    if (closed_) return tl::unexpected(std::string("the archive writer is closed"));
    if (open_) return tl::unexpected(std::string("an archive entry is still open"));
    if (name.size() > 0xFFFF) return tl::unexpected(std::string("entry name too long"));
    if (central_.size() >= 0xFFFF) return tl::unexpected(std::string(kNeedsZip64));
    if (out_.size() > kMax32 - 1) return tl::unexpected(std::string(kNeedsZip64));
    Central c;
    c.name.assign(name);
    c.options = o;
    // Taken before the header is appended: end_entry patches relative to it and the directory
    // records it.
    c.offset = out_.size();
    put32(out_, kLocalSig);
    put16(out_, 20);  // version needed: 2.0
    put16(out_, 0);   // flags
    put16(out_, static_cast<std::uint16_t>(o.method));
    put16(out_, o.dos_time);
    put16(out_, o.dos_date);
    put32(out_, 0);  // crc, sizes: patched when the entry ends
    put32(out_, 0);
    put32(out_, 0);
    put16(out_, static_cast<std::uint16_t>(name.size()));
    put16(out_, 0);
    out_.append(name);
    central_.push_back(std::move(c));
    return {};
}

tl::expected<json::ByteSink*, std::string> ZipWriter::begin_entry(std::string_view name,
                                                                  const ZipEntryOptions& o) {
    if (auto r = start_local(name, o); !r) return tl::unexpected(r.error());
    open_ = std::make_unique<EntrySink>(out_, o);
    // The writer keeps ownership; the pointer is dead once end_entry has run.
    return open_.get();
}

tl::expected<void, std::string> ZipWriter::end_entry() {
    if (!open_) return tl::unexpected(std::string("no archive entry is open"));
    // Must come before the size is computed below, as it may still append compressed bytes to
    // out_.
    auto done = open_->finish();
    Central& c = central_.back();
    c.crc = open_->crc();
    c.usize = open_->usize();
    open_.reset();
    if (!done) return tl::unexpected(done.error().message);
    // What follows the 30-byte header and the name is data, as no extra field is written. With
    // offset 100, a 5-byte name and an archive of 235 bytes, that is 235 - 135 = 100.
    c.csize = out_.size() - (c.offset + 30 + c.name.size());
    // The checksum sits 14 bytes in, after the 4-byte signature and five 16-bit fields; the two
    // sizes follow it.
    patch32(out_, c.offset + 14, c.crc);
    patch32(out_, c.offset + 18, static_cast<std::uint32_t>(c.csize));
    patch32(out_, c.offset + 22, static_cast<std::uint32_t>(c.usize));
    return {};
}

tl::expected<void, std::string> ZipWriter::add(std::string_view name, const ZipEntryOptions& o,
                                               std::string_view bytes) {
    auto sink = begin_entry(name, o);
    if (!sink) return tl::unexpected(sink.error());
    // The entry is closed even after a failed write, so the writer is not left with it open; the
    // write's own error is the one reported.
    if (auto w = (*sink)->write(bytes); !w) {
        (void)end_entry();
        return tl::unexpected(w.error().message);
    }
    return end_entry();
}

tl::expected<std::string, std::string> ZipWriter::finish() {
    if (closed_) return tl::unexpected(std::string("the archive writer is closed"));
    if (open_) return tl::unexpected(std::string("an archive entry is still open"));
    // Set before anything can fail, so a second call is refused whatever the outcome of this one.
    closed_ = true;
    const std::uint64_t cd_offset = out_.size();
    for (const Central& c : central_) {
        put32(out_, kCentralSig);
        put16(out_, 20);  // made by: MS-DOS attributes, no Unix permissions
        put16(out_, 20);
        put16(out_, 0);
        put16(out_, static_cast<std::uint16_t>(c.options.method));
        put16(out_, c.options.dos_time);
        put16(out_, c.options.dos_date);
        put32(out_, c.crc);
        put32(out_, static_cast<std::uint32_t>(c.csize));
        put32(out_, static_cast<std::uint32_t>(c.usize));
        put16(out_, static_cast<std::uint16_t>(c.name.size()));
        // Extra length, comment length, disk number, and internal and external attributes are all
        // unused and zero.
        put16(out_, 0);
        put16(out_, 0);
        put16(out_, 0);
        put16(out_, 0);
        put32(out_, 0);
        // The cast loses nothing, as start_local refuses to begin an entry past the 32-bit limit.
        put32(out_, static_cast<std::uint32_t>(c.offset));
        out_.append(c.name);
    }
    const std::uint64_t cd_size = out_.size() - cd_offset;
    if (cd_offset > kMax32 - 1 || cd_size > kMax32 - 1) return tl::unexpected(std::string(kNeedsZip64));
    put32(out_, kEndSig);
    put16(out_, 0);
    put16(out_, 0);
    // Entries on this disk and in total, equal because there is only one disk; the reader insists
    // on that.
    put16(out_, static_cast<std::uint16_t>(central_.size()));
    put16(out_, static_cast<std::uint16_t>(central_.size()));
    put32(out_, static_cast<std::uint32_t>(cd_size));
    put32(out_, static_cast<std::uint32_t>(cd_offset));
    put16(out_, 0);
    // out_ is a member, so without the move the whole archive would be copied; closed_ keeps the
    // emptied string from being used again.
    return std::move(out_);
}

}  // namespace brendosta::format
