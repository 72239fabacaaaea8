#include "json/record.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "json/name_table.h"
#include "json/value.h"

namespace brendosta::json {

std::optional<std::size_t> RecordDesc::field_index_linear(std::string_view key) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto& f = fields[i];
        if (f.key == key || (!f.alias.empty() && f.alias == key)) return i;
    }
    return std::nullopt;
}

namespace {

// Which fields got a value: one bit per field, on the stack for the usual record sizes.
class Seen {
  public:
    explicit Seen(std::size_t fields) {
        if (fields > kInline * 64) {
            more_.resize((fields + 63) / 64);
            words_ = more_.data();
        }
    }
    Seen(const Seen&) = delete;
    Seen& operator=(const Seen&) = delete;
    bool test(std::size_t i) const { return (words_[i / 64] >> (i % 64)) & 1; }
    void set(std::size_t i) { words_[i / 64] |= std::uint64_t{1} << (i % 64); }
    // Every field of a record of at most 128 fields whose bit is in `mask`.
    bool covers(const std::array<std::uint64_t, 2>& mask) const {
        return (inline_[0] & mask[0]) == mask[0] && (inline_[1] & mask[1]) == mask[1];
    }

  private:
    static constexpr std::size_t kInline = 2;
    std::array<std::uint64_t, kInline> inline_{};
    std::vector<std::uint64_t> more_;
    std::uint64_t* words_ = inline_.data();
};

CodecFailure unknown_field(const RecordDesc& desc, std::string_view key) {
    std::vector<std::string_view> declared;
    declared.reserve(desc.fields.size());
    for (const auto& f : desc.fields)
        declared.push_back(f.key);
    return de_unknown_field(key, declared);
}

// After the last entry: the first field in declaration order that must be there and is not.
CodecResult<void> check_missing(const RecordDesc& desc, const Seen& seen) {
    if (desc.masked() && seen.covers(desc.required_mask())) return {};
    for (std::size_t i = 0; i < desc.fields.size(); ++i) {
        if (!seen.test(i) && desc.fields[i].presence == Presence::Required) {
            return de_missing_field(desc.fields[i].key);
        }
    }
    return {};
}

// The array form ended before field `i`: fine when it and every later field have defaults.
CodecResult<void> check_short_array(const RecordDesc& desc, std::size_t i) {
    for (; i < desc.fields.size(); ++i) {
        if (desc.fields[i].presence != Presence::Defaulted) {
            return de_invalid_length(i, with_elements(desc.expected, desc.fields.size()));
        }
    }
    return {};
}

// The field a buffered key selects: a text or byte string by name, an unsigned 8 or 64-bit integer by
// position; past the last field, or an unknown name, none. A record with a flattened part takes integer
// keys as foreign: they go with its kept entries.
CodecResult<std::optional<std::size_t>> field_from_key(const RecordDesc& desc, const BufferedValue& key) {
    if (auto name = key.name()) return desc.field_index(*name);
    if (auto index = key.index()) {
        if (desc.other == OtherKeys::Keep || *index >= desc.fields.size())
            return std::optional<std::size_t>();
        return std::optional<std::size_t>(static_cast<std::size_t>(*index));
    }
    return de_invalid_type(describe(key), "field identifier");
}

// The writer keeps declaration order and leaves defaults out, so the key after field i is nearly always
// one of the next few fields': matched in the compact text by words, with no scan, hash or unescaping.
constexpr std::size_t kLookahead = 8;
constexpr std::size_t kNoField = ~std::size_t{0};

std::uint64_t load8(const char* p) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    return x;
}

// The bytes of a probe: the key's and its closing quote's, at most 8.
constexpr std::uint64_t kProbeMask[8] = {
    0xFFull,         0xFFFFull,         0xFFFFFFull,         0xFFFFFFFFull,
    0xFFFFFFFFFFull, 0xFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFull, ~0ull};

// Whether the compact key at `p` (room bytes readable, at least 8; w its first 8) is `key` followed by
// its colon.
inline bool key_at(const char* p, std::size_t room, std::uint64_t w, std::string_view key,
                   std::uint64_t probe, std::uint64_t probe2) {
    const std::size_t n = key.size();
    if ((w & kProbeMask[std::min<std::size_t>(n, 7)]) != probe || n + 2 > room || p[n + 1] != ':')
        return false;
    if (n < 8) return true;
    // Bytes 8 to n (the rest of the key and its quote), loaded as the last of the 8 ending at the quote.
    if (n < 16) return load8(p + n - 7) >> (8 * (15 - n)) == probe2;
    return load8(p + 8) == probe2 && p[n] == '"' && std::memcmp(p + 16, key.data() + 16, n - 16) == 0;
}

// The field among those expected from `from` whose key comes next, with the reader past the key (before
// its colon) as next_key leaves it; kNoField, with nothing consumed, otherwise. (A plain index: an
// optional returned here is built in memory a byte at a time and read back whole, which stalls.)
inline std::size_t take_expected_key(const RecordDesc& desc, TextReader& r, bool& first, std::size_t from) {
    if (!desc.predictable()) return kNoField;
    const char* p = r.compact_key(first);
    if (!p) return kNoField;
    const std::size_t room = r.room_after(p);
    const std::uint64_t w = load8(p);
    const std::size_t end = std::min(from + kLookahead, desc.fields.size());
    for (std::size_t i = from; i < end; ++i) {
        const FieldDesc& f = desc.fields[i];
        if (!key_at(p, room, w, f.key, f.probe, f.probe2)) continue;
        r.take_compact_key(p, f.key.size(), first);
        return i;
    }
    return kNoField;
}

// The body field expected next whose key comes next, unless the record or the tag takes that key, as in a
// look-up.
std::size_t take_body_key(const RecordDesc& desc, const FlatKind& kind, const RecordDesc& body, TextReader& r,
                          bool& first, std::size_t from) {
    const auto mark = r.mark();
    const bool was_first = first;
    const std::size_t hit = take_expected_key(body, r, first, from);
    if (hit == kNoField) return kNoField;
    const std::string_view key = body.fields[hit].key;
    if (desc.field_index(key) || key == kind.tag_key) {
        r.rewind(mark);
        first = was_first;
        return kNoField;
    }
    return hit;
}

// Whether the compact text's next key is `key`; the reader is then past it, before its colon.
bool take_key(TextReader& r, bool& first, std::string_view key) {
    const char* p = r.compact_key(first);
    const std::size_t n = key.size();
    if (!p || n + 2 > r.room_after(p) || std::memcmp(p, key.data(), n) != 0 || p[n] != '"' || p[n + 1] != ':')
        return false;
    r.take_compact_key(p, n, first);
    return true;
}

}  // namespace

CodecResult<void> read_record(const RecordDesc& desc, void* out, const Json& v, BufferedValue::Map* kept) {
    if (v.is_object()) {
        NestingGuard guard;
        if (!guard.ok()) return NestingGuard::error();
        Seen seen(desc.fields.size());
        for (auto it = v.begin(); it != v.end(); ++it) {
            auto i = desc.field_index(it.key());
            if (!i) {
                if (desc.other == OtherKeys::Refuse) return unknown_field(desc, it.key());
                if (desc.other == OtherKeys::Keep && kept) {
                    auto c = content_from_json_value(it.value());
                    if (!c) return CodecFailure(std::move(c.error()));
                    kept->push_back(entry(it.key(), std::move(*c)));
                }
                continue;
            }
            if (seen.test(*i)) return de_duplicate_field(desc.fields[*i].key);
            seen.set(*i);
            if (auto r = desc.fields[*i].from_value(out, it.value()); !r) return r;
        }
        return check_missing(desc, seen);
    }
    if (v.is_array() && desc.other != OtherKeys::Keep) {
        NestingGuard guard;
        if (!guard.ok()) return NestingGuard::error();
        std::size_t n = v.size();
        for (std::size_t i = 0; i < desc.fields.size(); ++i) {
            if (i >= n) return check_short_array(desc, i);
            if (auto r = desc.fields[i].from_value(out, v[i]); !r) return r;
        }
        if (n > desc.fields.size()) return de_invalid_length(n, "fewer elements in array");
        return {};
    }
    return de_invalid_type(describe_json(v), desc.expected);
}

CodecResult<void> read_record(const RecordDesc& desc, void* out, const BufferedValue& v,
                              BufferedValue::Map* kept) {
    if (const auto* map = v.map()) {
        NestingGuard guard;
        if (!guard.ok()) return NestingGuard::error();
        Seen seen(desc.fields.size());
        for (const auto& e : *map) {
            auto id = field_from_key(desc, e.key);
            if (!id) return CodecFailure(std::move(id.error()));
            auto i = *id;
            if (!i) {
                if (desc.other == OtherKeys::Refuse) {
                    if (auto name = e.key.name()) return unknown_field(desc, *name);
                    continue;
                }
                if (desc.other == OtherKeys::Keep && kept) kept->push_back(e);
                continue;
            }
            if (seen.test(*i)) return de_duplicate_field(desc.fields[*i].key);
            seen.set(*i);
            if (auto r = desc.fields[*i].from_buffered(out, e.value); !r) return r;
        }
        return check_missing(desc, seen);
    }
    if (const auto* seq = v.seq(); seq && desc.other != OtherKeys::Keep) {
        NestingGuard guard;
        if (!guard.ok()) return NestingGuard::error();
        for (std::size_t i = 0; i < desc.fields.size(); ++i) {
            if (i >= seq->size()) return check_short_array(desc, i);
            if (auto r = desc.fields[i].from_buffered(out, (*seq)[i]); !r) return r;
        }
        if (seq->size() > desc.fields.size()) {
            return de_invalid_length(seq->size(), elements_in(desc.fields.size(), "sequence"));
        }
        return {};
    }
    return refuse_buffered(v, desc.expected);
}

CodecResult<void> read_record(const RecordDesc& desc, void* out, TextReader& r, BufferedValue::Map* kept) {
    auto next = r.peek();
    if (next == TextReader::Next::Object) {
        if (auto b = r.begin_object(); !b) return b;
        LeaveOnExit leave{r};
        Seen seen(desc.fields.size());
        bool first = true;
        std::size_t expected = 0;
        while (true) {
            std::optional<std::size_t> i;
            if (auto hit = take_expected_key(desc, r, first, expected); hit != kNoField) i = hit;
            if (!i) {
                auto key = r.next_key(first);
                if (!key) return CodecFailure(std::move(key.error()));
                if (!*key) break;
                i = desc.field_index(**key);
                if (!i) {
                    if (desc.other == OtherKeys::Refuse) return r.place(unknown_field(desc, **key).value());
                    if (desc.other == OtherKeys::Keep && kept) {
                        std::string k(**key);
                        if (auto c = r.expect_colon(); !c) return c;
                        auto value = r.read_content();
                        if (!value) return CodecFailure(std::move(value.error()));
                        kept->push_back(entry(std::move(k), std::move(*value)));
                        continue;
                    }
                    if (auto c = r.expect_colon(); !c) return c;
                    if (auto s = r.skip_value(); !s) return s;
                    continue;
                }
            }
            // Refused as soon as the repeated key is read, before its value.
            if (seen.test(*i)) return r.place(de_duplicate_field(desc.fields[*i].key).value());
            seen.set(*i);
            expected = *i + 1;
            if (auto c = r.expect_colon(); !c) return c;
            if (auto f = desc.fields[*i].from_text(out, r); !f) return r.place(std::move(f.error()));
        }
        if (auto m = check_missing(desc, seen); !m) return r.place(std::move(m.error()));
        return {};
    }
    if (next == TextReader::Next::Array && desc.other != OtherKeys::Keep) {
        if (auto b = r.begin_array(); !b) return b;
        LeaveOnExit leave{r};
        bool first = true;
        for (std::size_t i = 0; i < desc.fields.size(); ++i) {
            auto more = r.next_element(first);
            if (!more) return CodecFailure(std::move(more.error()));
            if (!*more) {
                if (auto s = check_short_array(desc, i); !s) return r.place(std::move(s.error()));
                return {};
            }
            if (auto f = desc.fields[i].from_text(out, r); !f) return r.place(std::move(f.error()));
        }
        if (desc.fields.empty()) {
            auto more = r.next_element(first);
            if (!more) return CodecFailure(std::move(more.error()));
            if (!*more) return {};
            return CodecFailure(r.error_at_next("trailing characters"));
        }
        return r.end_fixed_array();
    }
    return r.refuse(desc.expected);
}

bool read_record_flat(const RecordDesc& desc, void* out, TextReader& r, const FlatKind& kind,
                      void* kind_out) {
    if (r.peek() != TextReader::Next::Object) return false;
    if (!r.begin_object()) return false;
    LeaveOnExit leave{r};
    Seen seen(desc.fields.size());
    const BodyStream* body = nullptr;
    void* body_out = nullptr;
    std::optional<Seen> body_seen;
    bool first = true;
    std::size_t expected = 0;       // in desc
    std::size_t body_expected = 0;  // in the body's record
    bool in_body = false;  // the side of the last key: the record's own fields and the body's come in runs
    while (true) {
        const RecordDesc* rec = body ? body->record : nullptr;
        std::size_t own = kNoField;
        std::size_t in = kNoField;
        if (in_body && rec) in = take_body_key(desc, kind, *rec, r, first, body_expected);
        if (in == kNoField) own = take_expected_key(desc, r, first, expected);
        if (own == kNoField && in == kNoField && !in_body && rec)
            in = take_body_key(desc, kind, *rec, r, first, body_expected);
        std::optional<std::size_t> i;
        std::optional<std::size_t> j;
        if (own != kNoField) i = own;
        if (in != kNoField) j = in;
        bool tag = !i && !j && !body && take_key(r, first, kind.tag_key);
        if (!i && !j && !tag) {
            auto key = r.next_key(first);
            if (!key) return false;
            if (!*key) break;
            i = desc.field_index(**key);
            if (!i && **key == kind.tag_key) {
                if (body) return false;
                tag = true;
            } else if (!i) {
                // An entry of the body: its variant must be known by now.
                if (!body) return false;
                j = rec ? rec->field_index(**key) : std::nullopt;
                if (!j) {
                    if (rec && rec->other != OtherKeys::Ignore) return false;
                    if (!r.expect_colon()) return false;
                    TextReader::ContentMode content{r};
                    if (!r.skip_value()) return false;
                    continue;
                }
            }
        }
        if (tag) {
            if (!r.expect_colon()) return false;
            auto v = variant_from_text(r, *kind.names);
            if (!v) return false;
            body = &kind.variant(*v);
            if (!body->enabled) return false;
            if (body->record) {
                body_out = body->start(kind_out);
                body_seen.emplace(body->record->fields.size());
            } else {
                kind.make_unit(kind_out, *v);
            }
            in_body = true;
            continue;
        }
        if (i) {
            if (seen.test(*i)) return false;
            seen.set(*i);
            expected = *i + 1;
            in_body = false;
            if (!r.expect_colon() || !desc.fields[*i].from_text(out, r)) return false;
            continue;
        }
        if (body_seen->test(*j)) return false;
        body_seen->set(*j);
        body_expected = *j + 1;
        in_body = true;
        if (!r.expect_colon()) return false;
        TextReader::ContentMode content{r};
        if (!rec->fields[*j].from_text(body_out, r)) return false;
    }
    if (!body || !check_missing(desc, seen)) return false;
    if (body->record) {
        if (!check_missing(*body->record, *body_seen)) return false;
        if (body->finish && !body->finish(body_out)) return false;
    }
    return true;
}

std::size_t list_reserve(std::size_t length, std::size_t element_size) {
    constexpr std::size_t kBudget = 1u << 20;
    return std::min(length, kBudget / std::max<std::size_t>(element_size, 1));
}

CodecResult<void> value_list(const Json& v, void* ctx, void (*reserve)(void*, std::size_t),
                             CodecResult<void> (*element)(void*, const Json&)) {
    if (!v.is_array()) return de_invalid_type(describe_json(v), "a sequence");
    NestingGuard guard;
    if (!guard.ok()) return NestingGuard::error();
    reserve(ctx, v.size());
    for (const auto& e : v) {
        if (auto r = element(ctx, e); !r) return r;
    }
    return {};
}

CodecResult<void> value_map(const Json& v, void* ctx,
                            CodecResult<void> (*entry)(void*, const std::string&, const Json&)) {
    if (!v.is_object()) return de_invalid_type(describe_json(v), "a map");
    NestingGuard guard;
    if (!guard.ok()) return NestingGuard::error();
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (auto r = entry(ctx, it.key(), it.value()); !r) return r;
    }
    return {};
}

namespace {

// The elements present, up to N, are read before the length is judged. `buffered` selects the surplus
// text of buffered content over that of a value tree.
template <class Elements>
CodecResult<void> fill_numbers(std::span<double> out, std::string_view expected, std::size_t length,
                               Elements&& element, bool buffered) {
    std::size_t n = std::min(length, out.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto x = element(i);
        if (!x) return CodecFailure(std::move(x.error()));
        out[i] = *x;
    }
    if (length < out.size()) return de_invalid_length(length, expected);
    if (length > out.size()) {
        return de_invalid_length(length,
                                 buffered ? elements_in(out.size(), "sequence") : "fewer elements in array");
    }
    return {};
}

}  // namespace

CodecResult<void> read_number_array(std::span<double> out, std::string_view expected, const Json& v) {
    if (!v.is_array()) return de_invalid_type(describe_json(v), expected);
    return fill_numbers(
        out, expected, v.size(), [&](std::size_t i) { return F64Codec::from_value(v[i]); }, false);
}

CodecResult<void> read_number_array(std::span<double> out, std::string_view expected,
                                    const BufferedValue& v) {
    const auto* seq = v.seq();
    if (!seq) return de_invalid_type(describe(v), expected);
    return fill_numbers(
        out, expected, seq->size(), [&](std::size_t i) { return F64Codec::from_buffered((*seq)[i]); }, true);
}

CodecResult<void> read_number_array(std::span<double> out, std::string_view expected, TextReader& r) {
    if (r.peek() != TextReader::Next::Array) return r.refuse(expected);
    if (auto b = r.begin_array(); !b) return b;
    LeaveOnExit leave{r};
    bool first = true;
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto more = r.next_element(first);
        if (!more) return CodecFailure(std::move(more.error()));
        if (!*more) return r.place(de_invalid_length(i, expected).value());
        if (r.read_plain_f64(out[i])) continue;
        auto x = F64Codec::from_text(r);
        if (!x) return CodecFailure(std::move(x.error()));
        out[i] = *x;
    }
    return r.end_fixed_array();
}

bool read_plain_numbers(TextReader& r, std::span<double> out) {
    if (r.depth() + 1 >= kMaxNesting) return false;  // as begin_array would refuse it
    const auto mark = r.mark();
    bool read = r.eat_bytes("[");
    for (std::size_t i = 0; read && i < out.size(); ++i)
        read = (i == 0 || r.eat_bytes(",")) && r.read_plain_f64(out[i]);
    if (read && r.eat_bytes("]")) return true;
    r.rewind(mark);
    return false;
}

}  // namespace brendosta::json
