#include "model/json/document_codec.h"

#include "model/json/document_stream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/thread_pool.h"
#include "base/unicode.h"
#include "json/containers.h"
#include "json/nesting.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/text_reader.h"
#include "json/tree_access.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/colour_codec.h"
#include "model/json/comment_codec.h"
#include "model/json/dev_records_codec.h"
#include "model/json/library_codec.h"
#include "model/json/node_codec.h"
#include "model/json/paint_codec.h"
#include "model/json/style_codec.h"
#include "model/json/variable_codec.h"
#include "platform/threads.h"

namespace brendosta::model::json {

namespace {

// A persistent map of shared records keyed by quoted decimal ids, read by C. From text the pairs are
// gathered in file order and the map built once at the closing brace (a repeated id keeps the last).
template <Codec C, const std::string_view& Expected>
struct SharedIdMapCodec {
    using T = typename C::Value;
    using Value = base::PMap<T>;
    using Pairs = std::vector<std::pair<std::uint64_t, std::shared_ptr<const T>>>;

    static CodecResult<Value> from_value(const Json& v) {
        if (!json_is_object(v)) return de_invalid_type(describe_json(v), Expected);
        NestingGuard guard;
        if (!guard.ok()) return NestingGuard::error();
        Pairs pairs;
        auto r = json_object_each(v, [&](std::string_view key, const Json& e) -> CodecResult<void> {
            auto id = id_from_key_text(key);
            if (!id) return CodecFailure(std::move(id.error()));
            auto x = C::from_value(e);
            if (!x) return CodecFailure(std::move(x.error()));
            pairs.emplace_back(*id, std::make_shared<T>(std::move(*x)));
            return {};
        });
        if (!r) return CodecFailure(std::move(r.error()));
        return Value::from_sorted(std::move(pairs));
    }

    static CodecResult<Value> from_buffered(const BufferedValue& v) {
        const auto* map = v.map();
        if (!map) return refuse_buffered(v, Expected);
        NestingGuard guard;
        if (!guard.ok()) return NestingGuard::error();
        Pairs pairs;
        for (const auto& e : *map) {
            auto text = TextCodec::from_buffered(e.key);
            if (!text) return CodecFailure(std::move(text.error()));
            auto id = id_from_key_text(*text);
            if (!id) return CodecFailure(std::move(id.error()));
            auto x = C::from_buffered(e.value);
            if (!x) return CodecFailure(std::move(x.error()));
            pairs.emplace_back(*id, std::make_shared<T>(std::move(*x)));
        }
        return Value::from_sorted(std::move(pairs));
    }

    static CodecResult<Value> from_text(TextReader& r) {
        if (r.peek() != TextReader::Next::Object) return r.refuse(Expected);
        if (auto b = r.begin_object(); !b) return CodecFailure(std::move(b.error()));
        LeaveOnExit leave{r};
        Pairs pairs;
        bool first = true;
        while (true) {
            auto id = r.next_id_key(first);
            if (!id) return CodecFailure(std::move(id.error()));
            if (!*id) break;
            if (auto c = r.expect_colon(); !c) return CodecFailure(std::move(c.error()));
            if constexpr (requires(T & t) { C::from_text_into(r, t); }) {
                // Read where it stays, rather than built and then moved into shared storage.
                auto shared = std::make_shared<T>(C::initial());
                if (auto x = C::from_text_into(r, *shared); !x) return r.place(std::move(x.error()));
                pairs.emplace_back(**id, std::move(shared));
            } else {
                auto x = C::from_text(r);
                if (!x) return r.place(std::move(x.error()));
                pairs.emplace_back(**id, std::make_shared<T>(std::move(*x)));
            }
        }
        return Value::from_sorted(std::move(pairs));
    }
};

constexpr std::string_view kNodesExpected = "a sequence";
constexpr std::string_view kSnapshotsExpected = "a map";
using NodeMapCodec = SharedIdMapCodec<NodeCodec, kNodesExpected>;
using DevSnapshotMapCodec = SharedIdMapCodec<DevSnapshotCodec, kSnapshotsExpected>;

// The libraries record placed in a shared holder as soon as it is read.
struct SharedLibrariesCodec {
    using Value = std::shared_ptr<const Libraries>;
    static CodecResult<Value> from_value(const Json& v) { return share(LibrariesCodec::from_value(v)); }
    static CodecResult<Value> from_buffered(const BufferedValue& v) {
        return share(LibrariesCodec::from_buffered(v));
    }
    static CodecResult<Value> from_text(TextReader& r) { return share(LibrariesCodec::from_text(r)); }

  private:
    static CodecResult<Value> share(CodecResult<Libraries>&& l) {
        if (!l) return CodecFailure(std::move(l.error()));
        return Value(std::make_shared<Libraries>(std::move(*l)));
    }
};

// A list read into one of the document's persistent lists.
template <Codec C, class L>
struct PListCodec {
    using Value = L;
    static CodecResult<Value> from_value(const Json& v) { return wrap(ListCodec<C>::from_value(v)); }
    static CodecResult<Value> from_buffered(const BufferedValue& v) {
        return wrap(ListCodec<C>::from_buffered(v));
    }
    static CodecResult<Value> from_text(TextReader& r) { return wrap(ListCodec<C>::from_text(r)); }

  private:
    static CodecResult<Value> wrap(CodecResult<std::vector<typename C::Value>>&& items) {
        if (!items) return CodecFailure(std::move(items.error()));
        return Value(std::move(*items));
    }
};

struct DocumentRecord : RecordCodec<DocumentRecord, Document> {
    static constexpr FieldDesc kFields[] = {
        field<&Document::name, TextCodec>("name", Presence::Required),
        field<&Document::pages, ListCodec<U64Codec>>("pages", Presence::Required),
        field<&Document::nodes, NodeMapCodec>("nodes", Presence::Required),
        field<&Document::next_id, U64Codec>("next_id", Presence::Required),
        field<&Document::styles, PListCodec<StyleCodec, StyleList>>("styles"),
        field<&Document::variables, VariablesCodec>("variables"),
        field<&Document::current_page, OptCodec<U64Codec>>("current_page"),
        field<&Document::document_colors, ListCodec<ColorCodec>>("document_colors"),
        field<&Document::comments, PListCodec<CommentCodec, CommentList>>("comments"),
        field<&Document::libraries, SharedLibrariesCodec>("libraries"),
        field<&Document::color_profile, ColorProfileCodec>("color_profile"),
        field<&Document::image_presets, ListCodec<ImagePresetCodec>>("image_presets"),
        field<&Document::annotation_categories, OptCodec<ListCodec<AnnotationCategoryCodec>>>(
            "annotation_categories"),
        field<&Document::dev_snapshots, DevSnapshotMapCodec>("dev_snapshots"),
    };
    static constexpr RecordDesc kRecord{"struct Document", kFields};
};

template <class T, class F>
Json list_value(const T& list, F&& one) {
    Json a = Json::array();
    for (const auto& e : list)
        a.push_back(one(e));
    return a;
}

template <class T, class F>
void write_list(JsonObject& o, std::string_view key, const T& list, F&& one) {
    JsonArray a = o.key(key).array();
    for (const auto& e : list)
        one(a.element(), e);
    a.end();
}

// A map of at least kPartsFrom entries in key order is written in parts of kPartEntries entries on the
// pool's threads, eight parts a thread in a round: small parts, so that the threads of a round finish
// close together.
constexpr std::size_t kPartEntries = 128;
constexpr std::size_t kPartsFrom = 2048;

base::ThreadPool& writer_pool() {
    static base::ThreadPool pool("brendosta-json",
                                 std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8),
                                 [](std::string_view name) { platform::set_current_thread_name(name); });
    return pool;
}

// An id sorted as its decimal text without making the text: its digits left-aligned in 19 places, a
// shorter text before a longer one it begins; ids of 20 digits compare as texts.
template <class T>
struct IdEntry {
    std::uint64_t aligned = 0;
    int digits = 1;
    std::uint64_t id = 0;
    const T* value = nullptr;

    IdEntry(std::uint64_t i, const T* v) : id(i), value(v) {
        for (std::uint64_t rest = i / 10; rest > 0; rest /= 10)
            ++digits;
        if (digits > 19) return;
        aligned = i;
        for (int d = digits; d < 19; ++d)
            aligned *= 10;
    }
    friend bool operator<(const IdEntry& a, const IdEntry& b) {
        if (a.digits > 19 || b.digits > 19) return base::format_uint(a.id) < base::format_uint(b.id);
        return a.aligned != b.aligned ? a.aligned < b.aligned : a.digits < b.digits;
    }
};

std::size_t part_count(std::size_t entries) {
    return (entries + kPartEntries - 1) / kPartEntries;
}
std::size_t parts_per_round() {
    return 8 * writer_pool().worker_count();
}

// The entries in rounds of parts written at the same time on the pool, each part by a writer of
// members of the object open in `w` over its own text; `take(writers, count, done)` takes each round's
// parts (in order) before the next round starts, so that only one round's text is held at a time.
template <class T, class F, class Take>
void write_entry_rounds(JsonWriter& w, const std::vector<IdEntry<T>>& entries, F& one,
                        std::vector<std::string>& texts, Take&& take) {
    base::ThreadPool& pool = writer_pool();
    const std::size_t n = entries.size();
    const std::size_t parts = part_count(n);
    const std::size_t per_round = parts_per_round();
    texts.resize(std::min(per_round, parts));
    for (std::size_t first = 0; first < parts; first += per_round) {
        const std::size_t count = std::min(per_round, parts - first);
        std::vector<std::unique_ptr<JsonWriter>> writers;
        writers.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            writers.push_back(std::make_unique<JsonWriter>(texts[i], JsonWriter::MembersOf{w}));
        pool.parallel_for(count, [&](std::size_t i) {
            JsonObject part = writers[i]->members();
            const std::size_t from = (first + i) * kPartEntries;
            const std::size_t to = std::min(n, from + kPartEntries);
            for (std::size_t k = from; k < to; ++k)
                one(part.key_id(entries[k].id), *entries[k].value);
        });
        take(writers, count, std::min(n, (first + count) * kPartEntries));
    }
}

// The rounds spliced into `m` in order. The output is sized from the first round for the rest, with a
// sixteenth to spare (for the members after the map as well).
template <class T, class F>
void write_entries_in_parts(JsonWriter& w, JsonObject& m, const std::vector<IdEntry<T>>& entries, F& one) {
    const std::size_t n = entries.size();
    std::vector<std::string> texts;
    const std::size_t start = w.size();
    bool sized = false;
    write_entry_rounds(w, entries, one, texts, [&](auto& writers, std::size_t count, std::size_t done) {
        for (std::size_t i = 0; i < count; ++i)
            m.splice(*writers[i]);
        if (!sized && done < n) {
            const double per_entry = static_cast<double>(w.size() - start) / static_cast<double>(done);
            const auto rest = static_cast<std::size_t>(per_entry * static_cast<double>(n - done));
            w.reserve(rest + (w.size() - start + rest) / 16 + 4096);
            sized = true;
        }
    });
}

template <class T>
std::vector<IdEntry<T>> entries_by_text(const base::PMap<T>& map) {
    // The ids in the order of their decimal text, so that the writer has nothing to move.
    std::vector<IdEntry<T>> ids;
    ids.reserve(map.size());
    for (auto it = map.begin(); it != map.end(); ++it)
        ids.emplace_back(it.key(), &it.value());
    std::sort(ids.begin(), ids.end());
    return ids;
}

template <class T, class F>
void write_id_map(JsonObject& o, std::string_view key, const base::PMap<T>& map, F&& one) {
    JsonWriter& w = o.key(key);
    JsonObject m = w.object();
    if (m.keys_in_byte_order()) {
        const std::vector<IdEntry<T>> ids = entries_by_text(map);
        if (ids.size() >= kPartsFrom && writer_pool().worker_count() > 1) {
            write_entries_in_parts(w, m, ids, one);
        } else {
            for (const IdEntry<T>& e : ids)
                one(m.key_id(e.id), *e.value);
        }
    } else {
        for (auto it = map.begin(); it != map.end(); ++it)
            one(m.key_id(it.key()), it.value());
    }
    m.end();
}

// --- The node map read in parts ------------------------------------------------------------------------

// A map of at least this many entries in at least this much text is read in parts on the pool.
constexpr std::size_t kReadPartsFrom = 2048;
constexpr std::size_t kReadPartsFromBytes = 1 << 20;
constexpr std::size_t kReadPartEntries = 256;

// Bytes the bounds scan stops at: strings and the brackets and commas that make the map's structure.
constexpr std::array<bool, 256> kStructural = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : std::string_view("\"{}[],"))
        t[c] = true;
    return t;
}();

}  // namespace

// Where the scan of a map's text stands between two calls: the nesting below the map, and whether it is
// in a string and just after its backslash. Not file-local: the streamed reader's state holds one.
struct MapScan {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
};

namespace {

enum class ScanStop { end, closed, bad_close, comma };

#if defined(__SSE2__)
// Bit k of each mask stands for byte k of the 64 at `p`.
struct BlockMasks {
    std::uint64_t quotes = 0, backslashes = 0, brackets_commas = 0;
};
inline BlockMasks block_masks(const char* p) {
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), comma = _mm_set1_epi8(',');
    // '[' and ']' with bit 0x20 set are '{' and '}', and no other byte is.
    const __m128i case_bit = _mm_set1_epi8(0x20), open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}');
    BlockMasks m;
    for (int k = 0; k < 4; ++k) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i folded = _mm_or_si128(x, case_bit);
        const __m128i bracket = _mm_or_si128(_mm_cmpeq_epi8(folded, open), _mm_cmpeq_epi8(folded, close));
        const auto shift = 16 * k;
        m.quotes |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, quote)))) << shift;
        m.backslashes |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, backslash)))) << shift;
        m.brackets_commas |=
            std::uint64_t(unsigned(_mm_movemask_epi8(_mm_or_si128(bracket, _mm_cmpeq_epi8(x, comma)))))
            << shift;
    }
    return m;
}

// Bit k: the XOR of bits 0 to k.
inline std::uint64_t prefix_xor(std::uint64_t x) {
    for (int s = 1; s < 64; s *= 2)
        x ^= x << s;
    return x;
}
#endif

// Scans p[i, n) on from `s`, following only strings and brackets: stops at the end of the text, at the
// map's closing brace or at a closing bracket that closes nothing (`i` on it), or just after a comma at
// the map's own level for which `at_comma(its offset)` answers true. A block of 64 bytes without a
// backslash is scanned by masks (a string's inside is the bytes after an odd number of quotes); others
// a token at a time.
template <class AtComma>
ScanStop scan_map(const char* p, std::size_t n, std::size_t& i, MapScan& s, AtComma&& at_comma) {
    // One bracket or comma outside the strings; kStructural's other byte, the quote, never comes here.
    auto structural = [&](std::size_t at) {
        const char c = p[at];
        if (c == '{' || c == '[') {
            ++s.depth;
        } else if (c == '}' || c == ']') {
            if (s.depth == 0) return c == '}' ? ScanStop::closed : ScanStop::bad_close;
            --s.depth;
        } else if (s.depth == 0 && at_comma(at)) {
            return ScanStop::comma;
        }
        return ScanStop::end;
    };
    while (i < n) {
        std::size_t limit = n;
#if defined(__SSE2__)
        if (n - i >= 64 && !s.escaped) {
            const BlockMasks m = block_masks(p + i);
            if (m.backslashes == 0) {
                const std::uint64_t inside = prefix_xor(m.quotes) ^ (s.in_string ? ~std::uint64_t{0} : 0);
                for (std::uint64_t hits = m.brackets_commas & ~inside; hits != 0; hits &= hits - 1) {
                    const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(hits));
                    const ScanStop stop = structural(at);
                    if (stop == ScanStop::end) continue;
                    s.in_string = false;
                    i = stop == ScanStop::comma ? at + 1 : at;
                    return stop;
                }
                s.in_string = (inside >> 63) != 0;
                i += 64;
                continue;
            }
            limit = i + 64;
        }
#endif
        // A token at a time up to `limit`.
        while (i < limit) {
            if (s.in_string) {
                if (s.escaped) {
                    s.escaped = false;
                    ++i;
                    continue;
                }
                i += ::brendosta::json::detail::plain_string_run(p + i, limit - i);
                if (i >= limit) break;
                if (p[i] == '"') {
                    s.in_string = false;
                } else if (p[i] == '\\') {
                    s.escaped = true;
                }
                ++i;
                continue;
            }
            while (i < limit && !kStructural[static_cast<unsigned char>(p[i])])
                ++i;
            if (i >= limit) break;
            if (p[i] == '"') {
                s.in_string = true;
                ++i;
                continue;
            }
            const ScanStop stop = structural(i);
            if (stop == ScanStop::comma) ++i;
            if (stop != ScanStop::end) return stop;
            ++i;
        }
    }
    return ScanStop::end;
}

// Where each entry of the object at `open` (its brace) begins as the plain reader meets it: just after
// the brace for the first, at the comma before it for the others; `close` gets the closing brace. The
// scan follows only strings and brackets; the readers of the parts check everything else.
bool entry_bounds(std::string_view text, std::size_t open, std::vector<std::size_t>& starts,
                  std::size_t& close) {
    std::size_t i = open + 1;
    starts.push_back(i);
    MapScan s;
    const ScanStop stop = scan_map(text.data(), text.size(), i, s, [&](std::size_t at) {
        starts.push_back(at);
        return false;
    });
    if (stop != ScanStop::closed) return false;
    close = i;
    return true;
}

// Reads the node map whose brace `r` stands at in parts on the pool's threads, each part by a reader
// standing where the plain reader would stand at its first entry (position, depth, the same nesting
// room), so that the same text gives the same records; `r` is left after the map. Anything else than a
// clean read (an error in a part, bounds the scan got wrong, a small map) gives nothing and leaves `r`
// where it was, for the plain reader, which then finds the same records or the same error.
// The entries of a node map read in parts of kReadPartEntries on the pool's threads (in turn when it has
// fewer than two workers): `starts` are where the entries begin, `close` is where the text after the
// last one begins, `inside` the nesting of the entries and `room` the nesting levels left to the reader.
// Each part must end where the next begins; the pairs in order, or nothing when one does not.
std::optional<std::vector<NodeMapCodec::Pairs>> read_node_parts(std::string_view text,
                                                                const std::vector<std::size_t>& starts,
                                                                std::size_t entries, std::size_t close,
                                                                std::size_t inside, std::size_t room,
                                                                bool first) {
    struct Part {
        NodeMapCodec::Pairs pairs;
        std::size_t end = 0;
        bool ok = false;
    };
    const std::size_t parts = (entries + kReadPartEntries - 1) / kReadPartEntries;
    std::vector<Part> read(parts);
    auto one_part = [&](std::size_t k) {
        std::vector<std::unique_ptr<NestingGuard>> levels;
        while (NestingGuard::remaining() > room)
            levels.push_back(std::make_unique<NestingGuard>());
        Part& part = read[k];
        const std::size_t from = k * kReadPartEntries;
        const std::size_t to = std::min(entries, from + kReadPartEntries);
        part.pairs.reserve(to - from);
        TextReader sub(text);
        sub.rewind({starts[from], inside});
        bool at_first = first && from == 0;
        for (std::size_t e = from; e < to; ++e) {
            auto id = sub.next_id_key(at_first);
            if (!id || !*id) return;
            if (!sub.expect_colon()) return;
            auto shared = std::make_shared<Node>(NodeCodec::initial());
            if (!NodeCodec::from_text_into(sub, *shared)) return;
            part.pairs.emplace_back(**id, std::move(shared));
        }
        part.end = sub.position();
        part.ok = true;
    };
    base::ThreadPool& pool = writer_pool();
    if (pool.worker_count() < 2 || parts < 2) {
        for (std::size_t k = 0; k < parts; ++k)
            one_part(k);
    } else {
        pool.parallel_for(parts, one_part);
    }
    // An indented text has white space between a part's last value and what follows it.
    auto past_space = [&](std::size_t at) {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t'))
            ++at;
        return at;
    };
    std::vector<NodeMapCodec::Pairs> out;
    out.reserve(parts);
    for (std::size_t k = 0; k < parts; ++k) {
        const std::size_t next = k + 1 < parts ? starts[(k + 1) * kReadPartEntries] : close;
        if (!read[k].ok || past_space(read[k].end) != next) return std::nullopt;
        out.push_back(std::move(read[k].pairs));
    }
    return out;
}

std::optional<NodeMap> read_node_map_in_parts(std::string_view text, TextReader& r) {
    const TextReader::Mark before = r.mark();
    if (before.pos >= text.size() || text[before.pos] != '{' ||
        text.size() - before.pos < kReadPartsFromBytes || before.depth + 1 >= ::brendosta::json::kMaxNesting)
        return std::nullopt;
    base::ThreadPool& pool = writer_pool();
    if (pool.worker_count() < 2) return std::nullopt;
    std::vector<std::size_t> starts;
    std::size_t close = 0;
    if (!entry_bounds(text, before.pos, starts, close) || starts.size() < kReadPartsFrom) return std::nullopt;
    const std::size_t entries = starts.size();
    const std::size_t inside = before.depth + 1;
    const std::size_t room = NestingGuard::remaining();
    auto read = read_node_parts(text, starts, entries, close, inside, room, true);
    if (!read) return std::nullopt;
    std::size_t total = 0;
    for (const NodeMapCodec::Pairs& part : *read)
        total += part.size();
    // The closing brace as the plain reader takes it.
    r.rewind({close, inside});
    bool first = false;
    auto end = r.next_id_key(first);
    if (!end || *end) {
        r.rewind(before);
        return std::nullopt;
    }
    r.leave();
    NodeMapCodec::Pairs all;
    all.reserve(total);
    for (NodeMapCodec::Pairs& part : *read) {
        std::move(part.begin(), part.end(), std::back_inserter(all));
        NodeMapCodec::Pairs().swap(part);
    }
    return NodeMap::from_sorted(std::move(all));
}

bool libraries_hold_something(const Libraries& l) {
    return !l.enabled.empty() || l.store.has_value() || !l.components.empty() || !l.styles.empty() ||
           !l.collections.empty() || !l.variables.empty();
}

}  // namespace

CodecResult<Document> deserialize_document(TextReader& r) {
    if (r.peek() == TextReader::Next::End) return CodecFailure(r.error_at_next("EOF while parsing a value"));
    return DocumentRecord::from_text(r);
}

CodecResult<NodeMap> json_read_node_map(TextReader& r) {
    return NodeMapCodec::from_text(r);
}

CodecResult<base::PMap<DevSnapshot>> json_read_dev_snapshot_map(TextReader& r) {
    return DevSnapshotMapCodec::from_text(r);
}

CodecResult<std::optional<std::vector<AnnotationCategory>>> json_read_optional_annotation_category_list(
    TextReader& r) {
    return OptCodec<ListCodec<AnnotationCategoryCodec>>::from_text(r);
}

CodecResult<std::vector<AnnotationCategory>> json_read_annotation_category_list(TextReader& r) {
    return ListCodec<AnnotationCategoryCodec>::from_text(r);
}

CodecResult<void> read_header_object(TextReader& r, void* ctx, HeaderEntry entry) {
    const auto next = r.peek();
    if (next == TextReader::Next::End) return CodecFailure(r.error_at_next("EOF while parsing a value"));
    if (next != TextReader::Next::Object) return r.refuse("a Pelto document object");
    if (auto b = r.begin_object(); !b) return b;
    LeaveOnExit leave{r};
    bool first = true;
    while (true) {
        auto key = r.next_key(first);
        if (!key) return CodecFailure(std::move(key.error()));
        if (!*key) break;
        // The entry reader may read strings, which would overwrite the key's scratch text.
        const std::string k(**key);
        if (auto c = r.expect_colon(); !c) return c;
        if (auto e = entry(ctx, k, r); !e) return r.place(std::move(e.error()));
    }
    return {};
}

CodecResult<Document> read_document_and_header(std::string_view checked_text, void* ctx, HeaderEntry other) {
    constexpr const RecordDesc& desc = DocumentRecord::kRecord;
    TextReader r(checked_text);
    if (r.peek() != TextReader::Next::Object) return r.refuse("a Pelto document object");
    CodecResult<Document> out;
    {
        if (auto b = r.begin_object(); !b) return CodecFailure(std::move(b.error()));
        LeaveOnExit leave{r};
        std::array<bool, std::size(DocumentRecord::kFields)> seen{};
        bool first = true;
        while (true) {
            auto key = r.next_key(first);
            if (!key) return CodecFailure(std::move(key.error()));
            if (!*key) break;
            const std::optional<std::size_t> i = desc.field_index(**key);
            if (!i) {
                // The entry reader may read strings, which would overwrite the key's scratch text.
                const std::string k(**key);
                if (auto c = r.expect_colon(); !c) return CodecFailure(std::move(c.error()));
                if (auto e = other(ctx, k, r); !e) return CodecFailure(std::move(e.error()));
                continue;
            }
            if (seen[*i]) return de_duplicate_field(desc.fields[*i].key);
            seen[*i] = true;
            if (auto c = r.expect_colon(); !c) return CodecFailure(std::move(c.error()));
            if (desc.fields[*i].key == "nodes") {
                if (auto nodes = read_node_map_in_parts(checked_text, r)) {
                    out->nodes = std::move(*nodes);
                    continue;
                }
            }
            if (auto f = desc.fields[*i].from_text(&*out, r); !f) return CodecFailure(std::move(f.error()));
        }
        for (std::size_t i = 0; i < desc.fields.size(); ++i)
            if (!seen[i] && desc.fields[i].presence == Presence::Required)
                return de_missing_field(desc.fields[i].key);
    }
    if (auto f = r.finish(); !f) return CodecFailure(std::move(f.error()));
    return out;
}

CodecResult<Document> read_document_text(std::string_view text) {
    // The reader trusts its text to be UTF-8; a caller that forgot to check must not get bad text in.
    if (auto bad = base::first_utf8_error(text)) return json_error_custom(base::utf8_error_message(*bad));
    TextReader r(text);
    auto doc = deserialize_document(r);
    if (!doc) return doc;
    if (auto f = r.finish(); !f) return CodecFailure(std::move(f.error()));
    return doc;
}

struct StreamedDocumentReader::State {
    enum class Phase { before, inside, after };
    using Pairs = NodeMapCodec::Pairs;

    std::size_t batch_bytes;
    Phase phase = Phase::before;
    bool failed = false;
    // The text outside the node map, `{}` standing for it.
    std::string outside;
    // The structure scanned so far, outside the map (`depth` from the top) or inside it (`depth` from
    // its brace); in a string, and after its backslash.
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    std::size_t scanned = 0;
    // Before the map: the last string closed at the top level (a key when a colon follows), and whether
    // the value after a colon is the node map's.
    std::size_t string_begin = 0, key_begin = 0, key_end = 0;
    bool awaiting_nodes = false;
    // Inside the map: the scan's state, the text not yet read and where its entries begin (the first just
    // after the brace, the others at the comma before them).
    MapScan scan;
    std::string window;
    std::vector<std::size_t> starts;
    bool first_entry = true;
    std::size_t room = 0;
    Pairs pairs;

    // The before phase: scans the text appended to `outside` from `scanned` on, until the map opens.
    void scan_outside() {
        const char* p = outside.data();
        const std::size_t n = outside.size();
        for (std::size_t i = scanned; i < n; ++i) {
            const char c = p[i];
            if (in_string) {
                if (escaped) {
                    escaped = false;
                } else if (c == '\\') {
                    escaped = true;
                } else if (c == '"') {
                    in_string = false;
                    if (depth == 1) {
                        key_begin = string_begin;
                        key_end = i;
                    }
                }
                continue;
            }
            if (awaiting_nodes && c != ' ' && c != '\t' && c != '\n' && c != '\r') {
                awaiting_nodes = false;
                if (c == '{') {
                    phase = Phase::inside;
                    window.assign(outside, i + 1);
                    outside.resize(i);
                    outside += "{}";
                    depth = 0;
                    scanned = 0;
                    starts.assign(1, 0);
                    scan_inside();
                    return;
                }
            }
            switch (c) {
                case '"':
                    in_string = true;
                    string_begin = i + 1;
                    break;
                case '{':
                case '[':
                    ++depth;
                    break;
                case '}':
                case ']':
                    if (depth == 0) {
                        failed = true;
                        return;
                    }
                    --depth;
                    break;
                case ':':
                    // At the top level a colon follows the key just closed.
                    if (depth == 1) {
                        const std::string_view key(p + key_begin, key_end - key_begin);
                        awaiting_nodes = key == "nodes";
                    }
                    break;
                default:
                    break;
            }
        }
        scanned = n;
    }

    // The inside phase: scans the window from `scanned` on, reading each batch of entries once it is
    // large enough and the rest when the map closes.
    void scan_inside() {
        while (!failed && phase == Phase::inside) {
            std::size_t i = scanned;
            const ScanStop stop = scan_map(window.data(), window.size(), i, scan, [&](std::size_t at) {
                starts.push_back(at);
                return at >= batch_bytes;
            });
            if (stop == ScanStop::bad_close) {
                failed = true;
                return;
            }
            if (stop == ScanStop::closed) {
                read_entries(i, true);
                if (failed) return;
                phase = Phase::after;
                outside.append(window, i + 1);
                std::string().swap(window);
                return;
            }
            scanned = i;
            if (starts.size() < 2 || starts.back() < batch_bytes) return;
            read_entries(starts.back(), false);
        }
    }

    // Reads the entries whose text is the window up to `end` (the comma after them, or the map's closing
    // brace when `last`), in parts on the pool's threads, each checked to end where the next begins.
    void read_entries(std::size_t end, bool last) {
        const std::string_view text(window.data(), last ? end + 1 : end);
        if (base::first_utf8_error(text)) {
            failed = true;
            return;
        }
        std::size_t entries = starts.size();
        if (!last) --entries;  // the last start is the next batch's
        constexpr std::size_t inside = 2;
        auto read = read_node_parts(text, starts, entries, end, inside, room, first_entry);
        if (!read) {
            failed = true;
            return;
        }
        if (last) {
            // The closing brace as the plain reader takes it.
            TextReader sub(text);
            sub.rewind({end, inside});
            bool at_first = first_entry && entries == 0;
            auto after = sub.next_id_key(at_first);
            if (!after || *after) {
                failed = true;
                return;
            }
        }
        for (NodeMapCodec::Pairs& part : *read)
            std::move(part.begin(), part.end(), std::back_inserter(pairs));
        first_entry = false;
        if (!last) {
            window.erase(0, end);
            scanned -= end;
            starts.assign(1, 0);
        }
    }
};

// The text before the node map that a streamed read holds at most.
constexpr std::size_t kMaxBeforeNodeMap = std::size_t{16} << 20;

StreamedDocumentReader::StreamedDocumentReader(std::size_t batch_bytes) : s_(std::make_unique<State>()) {
    s_->batch_bytes = std::max<std::size_t>(batch_bytes, 1);
    // Stricter than the room the plain reader leaves the map's entries: a read that would need more
    // gives up, and the plain reader then finds what it finds.
    const std::size_t remaining = NestingGuard::remaining();
    s_->room = remaining > 4 ? remaining - 4 : 0;
}

StreamedDocumentReader::~StreamedDocumentReader() = default;

bool StreamedDocumentReader::feed(std::string_view piece) {
    State& s = *s_;
    if (s.failed) return false;
    switch (s.phase) {
        case State::Phase::before:
            s.outside.append(piece);
            s.scan_outside();
            // A text with this much before a node map is rarely a document (a REST API file JSON has
            // none): the whole read takes it at once instead of after a copy of all of it.
            if (s.phase == State::Phase::before && s.outside.size() > kMaxBeforeNodeMap) s.failed = true;
            break;
        case State::Phase::inside:
            s.window.append(piece);
            s.scan_inside();
            break;
        case State::Phase::after:
            s.outside.append(piece);
            break;
    }
    if (s.failed) {
        std::string().swap(s.outside);
        std::string().swap(s.window);
        State::Pairs().swap(s.pairs);
    }
    return !s.failed;
}

std::string_view StreamedDocumentReader::outside() const {
    return s_->outside;
}

std::optional<Document> StreamedDocumentReader::finish(void* ctx, HeaderEntry other) {
    State& s = *s_;
    if (s.failed || s.phase != State::Phase::after) return std::nullopt;
    if (base::first_utf8_error(s.outside)) return std::nullopt;
    auto doc = read_document_and_header(s.outside, ctx, other);
    if (!doc || !doc->nodes.empty()) return std::nullopt;
    std::string().swap(s.outside);
    doc->nodes = NodeMap::from_sorted(std::move(s.pairs));
    return std::move(*doc);
}

CodecResult<Document> read_document_value(const Json& value) {
    return DocumentRecord::from_value(value);
}

void serialize_document(JsonObject& o, const Document& doc, NodeMapText nodes) {
    o.field("name", doc.name);
    o.key("pages").list(doc.pages);
    if (nodes == NodeMapText::written) {
        write_id_map(o, "nodes", doc.nodes, [](JsonWriter& w, const Node& n) { serialize_node(w, n); });
    } else {
        o.key("nodes").object().end();
    }
    o.field("next_id", doc.next_id);
    write_list(o, "styles", doc.styles, serialize_style);
    serialize_variables(o.key("variables"), doc.variables);
    o.field("current_page", doc.current_page);
    write_list(o, "document_colors", doc.document_colors, write_color);
    serialize_comment_list(o.key("comments"), doc.comments);
    if (doc.libraries && libraries_hold_something(*doc.libraries))
        serialize_libraries(o, "libraries", *doc.libraries);
    if (doc.color_profile != ColorProfile::srgb) o.field("color_profile", doc.color_profile);
    if (!doc.image_presets.empty()) write_list(o, "image_presets", doc.image_presets, write_image_preset);
    if (doc.annotation_categories)
        write_list(o, "annotation_categories", *doc.annotation_categories, serialize_annotation_category);
    if (!doc.dev_snapshots.empty())
        write_id_map(o, "dev_snapshots", doc.dev_snapshots, serialize_dev_snapshot);
}

void write_node_map_indented(const NodeMap& nodes, const ::brendosta::json::IndentedForm& form,
                             const std::function<void(std::string&&)>& put) {
    if (nodes.empty()) return put("{}");
    // The writers of the parts are made as members of the map open at its depth in this one.
    std::string scratch;
    JsonWriter w(scratch, form);
    JsonObject top = w.object();
    top.key("nodes").object();
    const std::vector<IdEntry<Node>> ids = entries_by_text(nodes);
    auto one = [](JsonWriter& out, const Node& n) { serialize_node(out, n); };
    put("{");
    if (ids.size() < kPartsFrom || writer_pool().worker_count() <= 1) {
        std::string text;
        JsonWriter part(text, JsonWriter::MembersOf{w});
        JsonObject members = part.members();
        for (const IdEntry<Node>& e : ids)
            one(members.key_id(e.id), *e.value);
        put(std::move(text));
    } else {
        // Each part after the first starts with the comma between it and the one before, as a splice
        // writes it; the next round's texts start with room for as much as this one's.
        std::vector<std::string> texts(std::min(parts_per_round(), part_count(ids.size())), ",");
        texts.front().clear();
        write_entry_rounds(w, ids, one, texts, [&](auto&, std::size_t count, std::size_t done) {
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t size = texts[i].size();
                put(std::move(texts[i]));
                texts[i] = std::string();
                if (done == ids.size()) continue;
                texts[i].reserve(size + size / 8);
                texts[i].push_back(',');
            }
        });
    }
    std::string close = "\n";
    close += form.indent;
    close += '}';
    put(std::move(close));
}

void serialize_document(JsonWriter& w, const Document& doc) {
    JsonObject o = w.object();
    serialize_document(o, doc);
    o.end();
}

std::string write_document_text(const Document& doc) {
    std::string out;
    JsonWriter w(out);
    serialize_document(w, doc);
    return out;
}

Json document_to_value(const Document& doc) {
    Json o = Json::object();
    o["name"] = doc.name;
    o["pages"] = list_value(doc.pages, json_uint);
    Json nodes = Json::object();
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it)
        nodes[base::format_uint(it.key())] = node_to_value(it.value());
    o["nodes"] = std::move(nodes);
    o["next_id"] = json_uint(doc.next_id);
    o["styles"] = list_value(doc.styles, style_to_value);
    o["variables"] = variables_to_value(doc.variables);
    o["current_page"] = doc.current_page ? json_uint(*doc.current_page) : Json();
    o["document_colors"] = list_value(doc.document_colors, color_to_value);
    o["comments"] = list_value(doc.comments, comment_to_value);
    if (doc.libraries && libraries_hold_something(*doc.libraries))
        o["libraries"] = libraries_to_value(*doc.libraries);
    if (doc.color_profile != ColorProfile::srgb)
        o["color_profile"] = std::string(base::name_of(doc.color_profile));
    if (!doc.image_presets.empty()) o["image_presets"] = list_value(doc.image_presets, image_preset_to_value);
    if (doc.annotation_categories)
        o["annotation_categories"] = list_value(*doc.annotation_categories, annotation_category_to_value);
    if (!doc.dev_snapshots.empty()) {
        Json snaps = Json::object();
        for (auto it = doc.dev_snapshots.begin(); it != doc.dev_snapshots.end(); ++it)
            snaps[base::format_uint(it.key())] = dev_snapshot_to_value(it.value());
        o["dev_snapshots"] = std::move(snaps);
    }
    return o;
}

}  // namespace brendosta::model::json
