#pragma once
// The kiwi codec: binary schemas, messages decoded against a schema into KiwiValue trees, the schema
// text of our own exports and the message encoder. Errors are texts that begin with their stage.
//
// Decoding trusts no count: definition and field counts are checked against the bytes left (and a
// total of 1,000,000 fields), array counts against the bytes left, and a value budget bounds the
// composite values and array elements of one message. Nesting stops at depth 64. Field and variant
// names are interned as a schema is read (see KiwiName); a decoded value's entries and enum values
// borrow them, so decoding copies no name.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory_resource>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "model/json/kiwi_value.h"

namespace brendosta::base {
class ThreadPool;
}

namespace brendosta::format::fig {

using model::json::KiwiName;
using model::json::KiwiValue;

enum class DefinitionKind : std::uint8_t { Enum = 0, Struct = 1, Message = 2 };
enum class KiwiType : std::uint8_t { Bool, Byte, Int, Uint, Float, Str, Int64, Uint64, Def };

struct KiwiFieldType {
    KiwiType type = KiwiType::Bool;
    std::uint32_t def = 0;  // the definition's index for Def
    bool operator==(const KiwiFieldType&) const = default;
};
// "Int", "Def(71)".
std::string kiwi_type_text(const KiwiFieldType& type);

struct KiwiField {
    std::optional<KiwiFieldType> type;  // none for enum entries
    KiwiName name;
    std::uint32_t value = 0;  // enum value or message field number
    bool is_array = false;
    bool operator==(const KiwiField&) const = default;
};

struct KiwiDefinition {
    std::string name;
    DefinitionKind kind = DefinitionKind::Struct;
    std::vector<KiwiField> fields;

    KiwiDefinition() = default;
    KiwiDefinition(std::string name_, DefinitionKind kind_, std::vector<KiwiField> fields_)
        : name(std::move(name_)), kind(kind_), fields(std::move(fields_)) {
        reindex();
    }
    // A copy builds its own look-ups (they view the field names); a move keeps the fields in place.
    KiwiDefinition(const KiwiDefinition& o) : name(o.name), kind(o.kind), fields(o.fields) { reindex(); }
    KiwiDefinition& operator=(const KiwiDefinition& o) {
        if (this != &o) {
            name = o.name;
            kind = o.kind;
            fields = o.fields;
            reindex();
        }
        return *this;
    }
    KiwiDefinition(KiwiDefinition&&) = default;
    KiwiDefinition& operator=(KiwiDefinition&&) = default;
    // Rebuilds the look-ups; call after editing `fields`.
    void reindex();
    bool operator==(const KiwiDefinition& o) const {
        return name == o.name && kind == o.kind && fields == o.fields;
    }

    // Position of the first field with the value; of the first field with the name whose value leads back
    // to it, else of the first with the name (built by index_kiwi_definitions).
    // Inline: a message's decoding asks this once for each field it reads.
    std::optional<std::uint32_t> field_by_value(std::uint32_t value) const {
        if (value < small_values_.size()) {
            const std::uint32_t at = small_values_[value];
            if (at == kNoField) return std::nullopt;
            return at;
        }
        auto it = by_value_.find(value);
        if (it == by_value_.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::uint32_t> field_by_name(KiwiName name) const;
    std::optional<std::uint32_t> field_by_name(std::string_view name) const;
    std::optional<std::uint32_t> field_by_name(const char* name) const {
        return field_by_name(std::string_view(name));
    }

    // As field_by_name, trying position `hint` first (writers mostly follow the definition's order).
    std::optional<std::uint32_t> field_by_name(KiwiName name, std::uint32_t hint) const {
        if (unique_names_ && hint < fields.size() && fields[hint].name == name) return hint;
        return field_by_name(name);
    }

    bool unique_names_ = true;
    // field_by_value's answers for values below its size (kNoField for none): field numbers are small.
    static constexpr std::uint32_t kNoField = UINT32_MAX;
    std::vector<std::uint32_t> small_values_;
    std::unordered_map<std::uint32_t, std::uint32_t> by_value_;
    std::unordered_map<KiwiName, std::uint32_t> by_name_;
};

struct KiwiSchema {
    std::vector<KiwiDefinition> definitions;
    bool operator==(const KiwiSchema& o) const { return definitions == o.definitions; }
    // Rebuilds every definition's look-ups.
    void reindex();
};

inline constexpr std::uint32_t kMaxKiwiDefinitions = 10000;
inline constexpr std::uint32_t kMaxKiwiFieldsPerDefinition = 10000;
inline constexpr std::uint64_t kMaxKiwiFields = 1000000;
inline constexpr int kMaxKiwiDepth = 64;

tl::expected<KiwiSchema, std::string> decode_kiwi_schema(std::span<const std::uint8_t> bytes);
std::optional<std::uint32_t> find_kiwi_definition(const KiwiSchema& schema, std::string_view name);
// With an arena, the message's lists are allocated from it: it must outlive the value and every list
// moved out of it (copies are allocated apart). Fields of messages named in `left_out` are checked and
// counted against the budget but not built.
tl::expected<KiwiValue, std::string> decode_kiwi_message(const KiwiSchema& schema, std::uint32_t definition,
                                                         std::span<const std::uint8_t> bytes,
                                                         std::uint64_t value_budget,
                                                         std::pmr::memory_resource* arena = nullptr,
                                                         std::span<const KiwiName> left_out = {});

// A copy of the value whose lists and texts are allocated from `res`.
KiwiValue copy_kiwi_value(const KiwiValue& value, std::pmr::memory_resource* res);

// Told of each item of one list of a message as the decoder builds it (see KiwiSideBySide::items), so
// that a long list need not be held whole as decoded.
class KiwiItemSink {
  public:
    virtual ~KiwiItemSink() = default;
    // Once, before any item: the list's length, and the blocks its items are built in (block b holds
    // the items from b * block on).
    virtual void begin(std::size_t items, std::size_t blocks, std::size_t block) = 0;
    // Where the items come from, told before begin(): the schema, the items' definition, the fields
    // its messages leave out (per definition, per field of a message; null for none) and the bytes.
    struct Source {
        const KiwiSchema* schema = nullptr;
        std::uint32_t definition = 0;
        const std::vector<std::vector<std::uint8_t>>* left_out = nullptr;
        std::span<const std::uint8_t> bytes;
    };
    virtual void source(const Source&) {}
    // Before item `index` of block `block` is built from the bytes at `offset`, on the same thread as
    // keep(): the sink may read it straight from the bytes, building in `arena` what stands in its place
    // into `stand_in` and giving the item's end. None has it built and passed to keep(); what was put
    // in `stand_in` and `arena` then is dropped.
    virtual std::optional<std::size_t> read_bytes(std::size_t /*block*/, std::size_t /*index*/,
                                                  std::size_t /*offset*/, KiwiValue& /*stand_in*/,
                                                  std::pmr::memory_resource& /*arena*/) {
        return std::nullopt;
    }
    // Item `index` of block `block`, just built from the `size` bytes of the message at `offset`, on
    // the thread that builds the block: a block's items come in order, blocks side by side. True keeps
    // it as built. False keeps `stand_in` in its place, which the sink has built in `scratch` and which
    // is copied into the message's arena; the memory the item took goes to the items after it.
    virtual bool keep(std::size_t block, std::size_t index, const KiwiValue& item, std::size_t offset,
                      std::size_t size, KiwiValue& stand_in, std::pmr::memory_resource& scratch) = 0;
};

// Blocks for arenas: the large ones mapped apart from the heap, freed to the system when they end.
std::pmr::memory_resource* kiwi_mapped_blocks();
// The same on small pages only: a large page is zeroed whole when first touched and may wait for the
// system to gather one, which blocks built side by side cannot afford.
std::pmr::memory_resource* kiwi_small_page_blocks();

// An arena whose allocations can be taken back from the last one on: rewind() to a mark() frees what
// was handed out after it, for the next allocations. Its blocks come from `upstream` and go back when
// it ends; nothing is freed alone. For one thread, and on a cache line of its own, as arenas used side by
// side sit next to each other.
class alignas(64) KiwiStackArena final : public std::pmr::memory_resource {
  public:
    KiwiStackArena(std::size_t first_block, std::pmr::memory_resource* upstream)
        : next_block_(std::max(first_block, kMinBlock)), upstream_(upstream) {}
    ~KiwiStackArena() override;
    KiwiStackArena(const KiwiStackArena&) = delete;
    KiwiStackArena& operator=(const KiwiStackArena&) = delete;
    struct Mark {
        std::size_t block = 0, used = 0;
    };
    Mark mark() const { return {current_, used_}; }
    // The blocks after the mark's are kept for the next allocations.
    void rewind(Mark m) {
        current_ = m.block;
        used_ = m.used;
    }
    // Bytes in use, the blocks' ends left unused included (for tests).
    std::size_t used_bytes() const;

  private:
    static constexpr std::size_t kMinBlock = std::size_t{1} << 12;
    static constexpr std::size_t kMaxGrowth = std::size_t{4} << 20;
    struct Block {
        std::byte* p;
        std::size_t size;
    };
    void* do_allocate(std::size_t bytes, std::size_t align) override;
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& o) const noexcept override { return this == &o; }
    std::vector<Block> blocks_;
    std::size_t current_ = 0;  // the block being filled, when there are blocks
    std::size_t used_ = 0;     // of it
    std::size_t next_block_;
    std::pmr::memory_resource* upstream_;
};

// Memory for a decoded message: one arena, and one more for each block of a list decoded side by
// side; all are freed together when it ends. Only side() may be called from several threads.
class KiwiArena final : public std::pmr::memory_resource {
  public:
    // The main arena's first block (taken when first used, less what side arenas were given by then).
    explicit KiwiArena(std::size_t first_block);
    ~KiwiArena() override;
    KiwiArena(const KiwiArena&) = delete;
    KiwiArena& operator=(const KiwiArena&) = delete;
    std::pmr::memory_resource& side(std::size_t first_block);
    // A side arena that can give back what it handed out last (see KiwiStackArena).
    class KiwiStackArena& stack_side(std::size_t first_block);
    // Room for the first blocks of side arenas, `bytes` in all, taken at once on large pages: side() cuts
    // each first block from it while it lasts, so a few large pages stand for many small ones.
    void reserve_sides(std::size_t bytes);
    // Test seam: tests check that each block was built in the room its walk counted.
    std::size_t side_spill() const { return spill_.taken.load(std::memory_order_relaxed); }

  private:
    // The side arenas' further blocks, counted.
    struct Spill final : std::pmr::memory_resource {
        std::atomic<std::size_t> taken{0};
        void* do_allocate(std::size_t bytes, std::size_t align) override {
            taken.fetch_add(bytes, std::memory_order_relaxed);
            return kiwi_small_page_blocks()->allocate(bytes, align);
        }
        void do_deallocate(void* p, std::size_t bytes, std::size_t align) override {
            kiwi_small_page_blocks()->deallocate(p, bytes, align);
        }
        bool do_is_equal(const std::pmr::memory_resource& o) const noexcept override { return this == &o; }
    };
    static constexpr std::size_t kMinBlock = std::size_t{1} << 12;
    void* do_allocate(std::size_t bytes, std::size_t align) override;
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& o) const noexcept override { return this == &o; }
    std::size_t first_block_;
    // The side arenas' room (freed after them: they only borrow it).
    std::byte* room_ = nullptr;
    std::size_t room_size_ = 0, room_used_ = 0;
    Spill spill_;
    std::optional<std::pmr::monotonic_buffer_resource> main_;
    std::mutex mutex_;
    // Each side arena on a cache line of its own: they are written side by side.
    struct alignas(64) Side {
        Side(void* buffer, std::size_t size, std::pmr::memory_resource* upstream)
            : arena(buffer, size, upstream) {}
        Side(std::size_t first, std::pmr::memory_resource* upstream) : arena(first, upstream) {}
        std::pmr::monotonic_buffer_resource arena;
    };
    std::deque<Side> sides_;
    std::deque<KiwiStackArena> stack_sides_;
};

// A list of a message with at least `min_items` items of a definition is decoded side by side on
// `pool`, in blocks of `block` items, into arenas of `arena`; the result and the errors are those of
// the plain decode.
struct KiwiSideBySide {
    base::ThreadPool& pool;
    KiwiArena& arena;
    std::uint32_t min_items = 16384;
    std::uint32_t block = 4096;
    // Fields of messages with these names are checked and counted against the budget but not built.
    std::span<const KiwiName> left_out = {};
    // The items of the root message's first list named `items_field` (of definitions, of any length)
    // go to `items` as they are built.
    KiwiItemSink* items = nullptr;
    KiwiName items_field{};
};
tl::expected<KiwiValue, std::string> decode_kiwi_message(const KiwiSchema& schema, std::uint32_t definition,
                                                         std::span<const std::uint8_t> bytes,
                                                         std::uint64_t value_budget,
                                                         const KiwiSideBySide& side);

tl::expected<KiwiSchema, std::string> parse_schema_text(std::string_view text);
std::vector<std::uint8_t> encode_kiwi_schema(const KiwiSchema& schema);
tl::expected<std::vector<std::uint8_t>, std::string> encode_kiwi_message(const KiwiSchema& schema,
                                                                         std::uint32_t definition,
                                                                         const KiwiValue& value);

// Writes one message field by field, giving the same bytes as encode_kiwi_message on the whole value.
// An array field can take its items one at a time, so a long list need not be held as one tree.
// The first failure is kept and ends the writing; finish() reports it.
class KiwiMessageWriter {
  public:
    KiwiMessageWriter(const KiwiSchema& schema, std::uint32_t definition);
    void field(KiwiName name, const KiwiValue& value);
    // Items added until end_list() form the array field `name`.
    void begin_list(KiwiName name);
    void item(const KiwiValue& value);
    void end_list();
    bool failed() const { return !error_.empty(); }
    // Room for about `bytes` of message ahead, so a large message is not grown step by step.
    void reserve(std::size_t bytes);
    tl::expected<std::vector<std::uint8_t>, std::string> finish();

    // The bytes written so far: a buffer grown ahead of a cursor, so each value costs one room check.
    struct Bytes {
        std::vector<std::uint8_t> buf;
        std::size_t size = 0;
    };
    // Per definition, the field each message's walk went to next (or, for an enum, a small table of
    // recent names), so a run of values of one shape finds its fields without hashing their names.
    struct Guesses {
        std::vector<std::vector<std::uint32_t>> by_definition;
    };

  private:
    bool start_field(KiwiName name);
    const KiwiSchema& schema_;
    std::uint32_t definition_;
    std::uint32_t hint_ = 0;
    Bytes out_;
    Guesses guesses_;
    std::size_t list_start_ = 0;
    std::uint64_t item_count_ = 0;
    std::optional<std::uint32_t> list_field_;
    std::string error_;
};

// A varint of up to five bytes at `p` (the fifth ends the number whatever its top bit), read no further
// than `end`; false when the bytes end first, with `p` at `end`.
inline bool read_kiwi_varint(const std::uint8_t*& p, const std::uint8_t* end, std::uint32_t& out) {
    std::uint32_t v = 0;
    for (int i = 0; i < 5; ++i) {
        if (p == end) return false;
        const std::uint8_t b = *p++;
        if (i == 4) {
            v |= static_cast<std::uint32_t>(b & 0x0F) << 28;
            break;
        }
        v |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) break;
    }
    out = v;
    return true;
}

// The same of up to nine bytes, the ninth giving all its eight bits.
inline bool read_kiwi_varint(const std::uint8_t*& p, const std::uint8_t* end, std::uint64_t& out) {
    std::uint64_t v = 0;
    for (int i = 0; i < 9; ++i) {
        if (p == end) return false;
        const std::uint8_t b = *p++;
        if (i == 8) {
            v |= static_cast<std::uint64_t>(b) << 56;
            break;
        }
        v |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) break;
    }
    out = v;
    return true;
}

// The schema our `.fig` exports are written against (111 definitions; "Message" is the last).
std::string_view fig_schema_text();

}  // namespace brendosta::format::fig
