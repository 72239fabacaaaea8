#include "format/fig/map/fig_map.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include <fmt/format.h>

#include "base/thread_pool.h"
#include "format/fig/fig_file.h"
#include "format/fig/map/fig_map_context.h"
#include "format/import_note_texts.h"

namespace brendosta::format::fig {

using json = brendosta::json::Json;
using model::json::KiwiArray;

void note_unnamed(FigMapContext& ctx, std::string text) {
    model::json::push_unique_warning(ctx.notes, std::move(text));
}

void note(FigMapContext& ctx, std::string text) {
    // Layers without a name are left unnamed.
    if (!ctx.current_name.empty() && ctx.notes.size() < model::json::kMaxDistinctNotes)
        ctx.note_layers[text].add(ctx.current_key, ctx.current_name);
    model::json::push_unique_warning(ctx.notes, std::move(text));
}

const FigMapContext::ChildList& fig_children(const FigMapContext& ctx, std::string_view parent) {
    static const FigMapContext::ChildList kNone;
    auto g = model::json::parse_fig_guid_text(parent);
    if (!g) return kNone;
    auto it = ctx.children.find(*g);
    return it == ctx.children.end() ? kNone : it->second;
}

const FigMapContext::ChildList& fig_children(const FigMapContext& ctx, std::string_view parent,
                                             const KiwiValue& record) {
    const auto at = fig_record_place(ctx.child_records, ctx.children_at.size(), &record);
    if (!at) return fig_children(ctx, parent);
    static const FigMapContext::ChildList kNone;
    const FigMapContext::ChildList* list = ctx.children_at[*at];
    return list ? *list : kNone;
}

const std::vector<std::string>& fig_child_keys(const FigMapContext& ctx, std::string_view parent) {
    return fig_children(ctx, parent).keys;
}

void FigNodeTable::sort() {
    // The texts' keys are made when a walk or a look for marks first needs them, and only of the
    // entries it orders.
    keys_.clear();
    by_text_ = true;
}

void FigNodeTable::sort(std::span<const model::json::FigGuidTextKey> keys) {
    by_text_ = false;
    if (std::is_sorted(keys.begin(), keys.end())) {
        keys_.clear();
        return;
    }
    keys_.assign(keys.begin(), keys.end());
}

model::json::FigGuidTextKey FigNodeTable::key_of(std::size_t i) const {
    return keys_.empty() ? model::json::fig_guid_text_key(order_[i].guid) : keys_[i];
}

void FigNodeTable::put_in_order() const {
    if (keys_.empty() && !by_text_) return;
    std::vector<std::pair<model::json::FigGuidTextKey, Entry>> keyed;
    keyed.reserve(order_.size());
    for (std::size_t i = 0; i < order_.size(); ++i)
        keyed.emplace_back(key_of(i), order_[i]);
    const auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(keyed.begin(), keyed.end(), by_key)) {
        std::sort(keyed.begin(), keyed.end(), by_key);
        for (std::size_t i = 0; i < keyed.size(); ++i)
            order_[i] = keyed[i].second;
    }
    keys_.clear();
    by_text_ = false;
}

std::vector<std::pair<std::string, const KiwiValue*>> FigNodeTable::marked(Mark mark) const {
    std::vector<std::pair<model::json::FigGuidTextKey, const Entry*>> found;
    for (const Entry& e : marked_)
        if (e.marks & mark) found.emplace_back(model::json::fig_guid_text_key(e.guid), &e);
    // Texts differ where guids do, so the keys order the few found alone as the whole table would be.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::string, const KiwiValue*>> out;
    out.reserve(found.size());
    for (const auto& [key, e] : found)
        out.emplace_back(model::json::fig_guid_text(e->guid), whole(e->node));
    return out;
}

std::optional<std::pair<std::string, const KiwiValue*>> FigNodeTable::first_marked(Mark mark) const {
    const Entry* first = nullptr;
    model::json::FigGuidTextKey first_key{};
    for (const Entry& e : marked_)
        if (e.marks & mark) {
            const auto key = model::json::fig_guid_text_key(e.guid);
            if (!first || key < first_key) {
                first = &e;
                first_key = key;
            }
        }
    if (!first) return std::nullopt;
    return std::pair{model::json::fig_guid_text(first->guid), whole(first->node)};
}

const KiwiValue* FigNodeTable::find_as_decoded(std::string_view id) const {
    auto g = model::json::parse_fig_guid_text(id);
    return g ? find_as_decoded(*g) : nullptr;
}

const KiwiValue* FigStandIns::decoded(const KiwiValue* record) const {
    const std::size_t i = *fig_record_place(first_, bytes_.size(), record);
    std::lock_guard lock(mutex_);
    if (decoded_.empty()) decoded_.resize(bytes_.size());
    if (!decoded_[i]) {
        const KiwiValue* whole = decode_ ? decode_(bytes_[i]) : nullptr;
        decoded_[i] = whole ? whole : record;
    }
    return decoded_[i];
}

// The members of a plain layer's record that the index and the walks over records read of it; of a
// text also what its runs are read from as it is placed (see map_fig_style_runs).
static const model::json::KiwiName kStandInMembers[] = {"guid", "type", "parentIndex", "phase"};
static const model::json::KiwiName kTextStandInMembers[] = {"fontSize", "textData"};
static const model::json::KiwiName kTextDataStandInMembers[] = {"characterStyleIDs", "styleOverrideTable"};

template <std::size_t N>
bool named_in(const model::json::KiwiName (&names)[N], model::json::KiwiName name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

void FigPlainReader::source(const Source& source) {
    // Places in the bytes are kept in 32 bits, definitions in 16.
    const bool readable =
        source.schema && source.bytes.size() <= UINT32_MAX && source.schema->definitions.size() <= UINT16_MAX;
    plan_ = readable ? std::make_unique<FigPlainBytesPlan>(*source.schema, source.definition, source.left_out)
                     : nullptr;
    bytes_ = FigBytes{source.schema, source.left_out, source.bytes};
}

std::optional<std::size_t> FigPlainReader::read_bytes(std::size_t b, std::size_t index, std::size_t offset,
                                                      KiwiValue& stand_in, std::pmr::memory_resource& arena) {
    if (!plan_ || plan_->members.empty()) return std::nullopt;
    make_plain_block(index);
    rest::PlainLayer& layer = plain[index];
    std::vector<rest::PlainSolid>& list = solids[b].list;
    // Most layers have a fill: the block's list is not grown step by step.
    if (list.capacity() == 0) list.reserve(block);
    const std::size_t first = list.size();
    FigBytes in = bytes_;
    const auto end = read_fig_plain_bytes(*plan_, in, offset, layer, list, stand_in, &arena);
    if (!end) return std::nullopt;
    // Bytes past the offsets' reach are kept whole, as keep() keeps them.
    const std::size_t size = *end - offset;
    if (offset > UINT32_MAX || size > UINT32_MAX - offset || size == 0) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(first), list.end());
        layer = rest::PlainLayer{};
        return std::nullopt;
    }
    read[index] = Read::read;
    stand_in_bytes[index] = {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(size)};
    return end;
}

void FigPlainReader::begin(std::size_t items, std::size_t blocks, std::size_t block_size) {
    block = block_size;
    read.assign(items, Read::none);
    solids.assign(blocks, {});
    stand_in_bytes.assign(items, {});
    items_ = items;
    const std::size_t blocks_of_plain =
        (items + rest::PlainLayerList::kBlock - 1) / rest::PlainLayerList::kBlock;
    plain.blocks.clear();
    plain.blocks.resize(blocks_of_plain);
    // Taken here, made by the workers: the import frees the blocks on this thread, whose heap then has
    // them for what it builds next, and taking room touches none of it.
    for (std::size_t b = 0; b < blocks_of_plain; ++b)
        plain.blocks[b].reserve(plain_block_size(b));
    made_ = std::make_unique<std::once_flag[]>(blocks_of_plain);
    ready_ = std::make_unique<std::atomic<bool>[]>(blocks_of_plain);
}

std::size_t FigPlainReader::plain_block_size(std::size_t b) const {
    return std::min(items_ - b * rest::PlainLayerList::kBlock, rest::PlainLayerList::kBlock);
}

void FigPlainReader::make_plain_block(std::size_t index) {
    const std::size_t b = index / rest::PlainLayerList::kBlock;
    if (b >= plain.blocks.size()) return;
    // Asked for each record: once made, a block is seen so without the once flag's call.
    if (ready_[b].load(std::memory_order_acquire)) return;
    std::call_once(made_[b], [&] { plain.blocks[b].resize(plain_block_size(b)); });
    ready_[b].store(true, std::memory_order_release);
}

bool FigPlainReader::keep(std::size_t b, std::size_t index, const KiwiValue& item, std::size_t offset,
                          std::size_t size, KiwiValue& stand_in, std::pmr::memory_resource& scratch) {
    make_plain_block(index);
    rest::PlainLayer& layer = plain[index];
    if (!read_fig_plain_layer_in_place(item, layer, solids[b].list)) return true;
    read[index] = Read::read;
    // Bytes past the offsets' reach (not of a message the decode takes) are kept whole.
    if (offset > UINT32_MAX || size > UINT32_MAX - offset || size == 0) return true;
    const bool text = layer.kind == rest::PlainKind::text;
    model::json::KiwiObject members(&scratch);
    for (const model::json::KiwiField& f : std::get<model::json::KiwiObject>(item.v)) {
        if (named_in(kStandInMembers, f.name) || (text && f.name == kTextStandInMembers[0])) {
            members.push_back({f.name, copy_kiwi_value(f.value, &scratch)});
        } else if (text && f.name == kTextStandInMembers[1]) {
            KiwiValue data;
            if (const auto* o = std::get_if<model::json::KiwiObject>(&f.value.v)) {
                model::json::KiwiObject kept(&scratch);
                for (const model::json::KiwiField& d : *o)
                    if (named_in(kTextDataStandInMembers, d.name))
                        kept.push_back({d.name, copy_kiwi_value(d.value, &scratch)});
                data.v = std::move(kept);
            } else {
                data = copy_kiwi_value(f.value, &scratch);
            }
            members.push_back({f.name, std::move(data)});
        }
    }
    stand_in.v = std::move(members);
    stand_in_bytes[index] = {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(size)};
    return false;
}

const KiwiValue& FigNodeTable::at(std::string_view id) const {
    const KiwiValue* node = find(id);
    if (node == nullptr) throw std::out_of_range("no layer of that id");
    return *node;
}

namespace {

bool is_text(const KiwiValue* v, std::string_view s) {
    return fig_text(v) == s;
}

// The entries of a change the index reads, each the first of its name, found in one pass.
struct IndexedFields {
    const KiwiValue* guid = nullptr;
    const KiwiValue* phase = nullptr;
    const KiwiValue* parent = nullptr;
    const KiwiValue* prop_defs = nullptr;
    const KiwiValue* key = nullptr;
    const KiwiValue* version = nullptr;
    const KiwiValue* type = nullptr;
    const KiwiValue* style_type = nullptr;
};

// Names compared as interned names (one pointer compare each), as fig_fields finds them by text.
IndexedFields indexed_fields(const KiwiValue& change) {
    static const model::json::KiwiName kNames[] = {"guid", "phase",   "parentIndex", "componentPropDefs",
                                                   "key",  "version", "type",        "styleType"};
    constexpr std::size_t kCount = std::size(kNames);
    std::array<const KiwiValue*, kCount> f{};
    if (const auto* o = std::get_if<model::json::KiwiObject>(&change.v))
        for (const model::json::KiwiField& e : *o)
            for (std::size_t i = 0; i < kCount; ++i)
                if (e.name == kNames[i]) {
                    if (!f[i]) f[i] = &e.value;
                    break;
                }
    return {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
}

std::uint8_t node_marks(const IndexedFields& f) {
    std::uint8_t marks = 0;
    if (f.style_type) marks |= FigNodeTable::style_type;
    const auto type = fig_text(f.type);
    if (type == "VARIABLE_SET") marks |= FigNodeTable::variable_set;
    if (type == "VARIABLE") marks |= FigNodeTable::variable;
    if (type == "DOCUMENT") marks |= FigNodeTable::document;
    if (type == "CANVAS") marks |= FigNodeTable::canvas;
    return marks;
}

base::ThreadPool& index_pool() {
    return fig_workers();
}

// Records (or children) a worker takes at a time: the plain layers read ahead fill a block each.
constexpr std::size_t kIndexBlock = rest::PlainLayerList::kBlock;

// fn(begin, end) over 0..n in blocks of `block`: side by side on the pool when there are several
// blocks, else here at once.
template <class Fn>
void for_blocks(std::size_t n, std::size_t block, Fn&& fn) {
    if (n <= block) {
        fn(std::size_t{0}, n);
        return;
    }
    index_pool().parallel_for((n + block - 1) / block,
                              [&](std::size_t b) { fn(b * block, std::min(n, (b + 1) * block)); });
}

// Each change's guid is read once, as numbers; the text of an id is made only for the child lists (the
// texts the mapping writes). The last change of an id decides (a removal drops it), so the ids are sorted
// once to find it. One walk over the records reads all the index needs of each, while it is in the cache:
// the later steps work on what it gathered.
void index_nodes(FigMapContext& ctx, const KiwiArray& changes) {
    using model::json::fig_guid_text;
    using model::json::read_fig_guid_numbers;
    // The fields the last steps read, of the few changes that have them, block by block.
    struct Later {
        std::size_t at;
        const KiwiValue *prop_defs, *key, *version;
    };
    std::vector<std::vector<Later>> later((changes.size() + kIndexBlock - 1) / kIndexBlock);
    // What the later steps read of a change. Plain data, written whole for every change by the workers
    // reading them: the memory is first touched side by side, not cleared here first.
    struct Gathered {
        FigGuid id;            // with `has_id`
        FigGuid parent;        // with `has_parent`: the guid of an object `parentIndex`
        const char* position;  // its `position`
        // The first 8 bytes of the position, the first one highest, zeros past its end: siblings mostly
        // differ there, so ordering them seldom reads the texts themselves.
        std::uint64_t position_head;
        std::uint32_t position_size;
        bool has_id, has_parent;
        bool removed;  // `phase` is REMOVED
        std::uint8_t marks;
        std::string_view position_text() const { return {position, position_size}; }
    };
    // As position_text() compares.
    const auto compare_positions = [](const Gathered& a, const Gathered& b) {
        if (a.position_head != b.position_head) return a.position_head < b.position_head ? -1 : 1;
        if (a.position_size <= 8 && b.position_size <= 8)
            return a.position_size < b.position_size ? -1 : a.position_size > b.position_size ? 1 : 0;
        return a.position_text().compare(b.position_text());
    };
    const auto gathered = std::make_unique_for_overwrite<std::byte[]>(changes.size() * sizeof(Gathered));
    Gathered* const seen = reinterpret_cast<Gathered*>(gathered.get());
    // Each change is read on its own, so blocks of them are read side by side.
    for_blocks(changes.size(), kIndexBlock, [&](std::size_t begin, std::size_t end) {
        constexpr std::size_t kAhead = 8;
        for (std::size_t i = begin; i < end; ++i) {
            if (i + kAhead < end) prefetch_fig_record(&changes[i + kAhead], &changes[i + kAhead - 1]);
            const KiwiValue& change = changes[i];
            Gathered& g = *new (&seen[i]) Gathered{{}, {}, "", 0, 0, false, false, false, 0};
            if (!fig_is_object(&change)) continue;
            if (i < ctx.plain_runs.size() && ctx.plain_read[i] == FigMapContext::PlainRead::read &&
                ctx.plain[i].kind == rest::PlainKind::text)
                if (const KiwiValue* data = kiwi_field(change, "textData"); fig_is_object(data))
                    ctx.plain_runs[i] = fig_text_has_runs(*data);
            const IndexedFields f = indexed_fields(change);
            if (f.prop_defs || f.key)
                later[begin / kIndexBlock].push_back({i, f.prop_defs, f.key, f.version});
            const auto id = f.guid ? read_fig_guid_numbers(*f.guid) : std::nullopt;
            if (!id) continue;
            g.id = *id;
            g.has_id = true;
            if (i < ctx.plain_runs.size() && ctx.plain_read[i] == FigMapContext::PlainRead::read)
                ctx.plain_guids[i] = {id->session, id->local};
            g.removed = is_text(f.phase, "REMOVED");
            g.marks = node_marks(f);
            if (fig_is_object(f.parent)) {
                static const model::json::KiwiName kGuid("guid"), kPosition("position");
                const KiwiValue *pg = nullptr, *position = nullptr;
                for (const model::json::KiwiField& e : std::get<model::json::KiwiObject>(f.parent->v)) {
                    if (!pg && e.name == kGuid) pg = &e.value;
                    if (!position && e.name == kPosition) position = &e.value;
                }
                if (const auto parent = pg ? read_fig_guid_numbers(*pg) : std::nullopt) {
                    g.parent = *parent;
                    g.has_parent = true;
                }
                const std::string_view text = fig_text(position).value_or("");
                g.position = text.data();
                g.position_size = static_cast<std::uint32_t>(text.size());
                for (std::size_t k = 0; k < 8; ++k)
                    g.position_head =
                        (g.position_head << 8) | (k < text.size() ? static_cast<unsigned char>(text[k]) : 0u);
            }
        }
    });
    // live[i]: change i is the one its id maps to. The last change of an id decides, so the changes are
    // taken by id, then position among equals; files mostly list their records by id already.
    std::vector<bool> live(changes.size());
    const auto by_id = [](const FigGuid& a, const FigGuid& b) {
        return std::tie(a.session, a.local) < std::tie(b.session, b.local);
    };
    std::size_t with_id = 0;
    bool in_order = true;
    for (std::size_t i = 0, last = 0; i < changes.size(); ++i)
        if (seen[i].has_id) {
            if (with_id++ > 0 && by_id(seen[i].id, seen[last].id)) in_order = false;
            last = i;
        }
    std::vector<std::size_t> order;
    if (!in_order) {
        order.reserve(with_id);
        for (std::size_t i = 0; i < changes.size(); ++i)
            if (seen[i].has_id) order.push_back(i);
        // Any order that keeps equal ids together serves.
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return by_id(seen[a].id, seen[b].id) || (seen[a].id == seen[b].id && a < b);
        });
    }
    ctx.nodes.reserve(with_id);
    // The k-th change with an id in that order.
    std::size_t next = 0;
    const auto step = [&]() {
        if (!in_order) return next < order.size() ? order[next++] : changes.size();
        while (next < changes.size() && !seen[next].has_id)
            ++next;
        return next < changes.size() ? next++ : changes.size();
    };
    for (std::size_t i = step(); i < changes.size();) {
        const std::size_t after = step();
        const bool last_of_id = after == changes.size() || !(seen[after].id == seen[i].id);
        if (last_of_id && !seen[i].removed) {
            live[i] = true;
            ctx.nodes.add(seen[i].id, &changes[i], seen[i].marks);
        }
        i = after;
    }
    ctx.nodes.sort();
    std::vector<std::size_t>().swap(order);
    // A child by its change (live, so the one its id finds), its position read where it was gathered.
    struct Child {
        std::size_t at;
    };
    std::unordered_map<FigGuid, std::vector<Child>, model::json::FigGuidHash> lists;
    // Siblings mostly follow each other: the last parent's list is found without hashing.
    std::vector<Child>* last_list = nullptr;
    FigGuid last_parent{};
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (!live[i] || !seen[i].has_parent) continue;
        const FigGuid& pid = seen[i].parent;
        if (!last_list || !(last_parent == pid)) {
            last_list = &lists[pid];
            last_parent = pid;
        }
        last_list->push_back({i});
    }
    for (const std::vector<Later>& block : later)
        for (const Later& l : block) {
            if (!live[l.at]) continue;
            const KiwiArray* defs = fig_array(l.prop_defs);
            if (!defs) continue;
            for (const KiwiValue& def : *defs) {
                if (!fig_is_object(&def)) continue;
                const KiwiValue* def_id = kiwi_field(def, "id");
                auto did = def_id ? read_fig_guid(*def_id) : std::nullopt;
                if (!did) continue;
                auto name = fig_text(kiwi_field(def, "name"));
                auto type = fig_text(kiwi_field(def, "type"));
                if (name && type) {
                    ctx.prop_defs.insert_or_assign(
                        *did, PropDefInfo{std::string(*name) + "#" + *did, std::string(*type)});
                } else if (const KiwiValue* p = kiwi_field(def, "parentPropDefId")) {
                    if (auto pid = read_fig_guid(*p)) ctx.prop_parents.insert_or_assign(*did, *pid);
                }
            }
        }
    for (const std::vector<Later>& block : later)
        for (const Later& l : block) {
            if (!seen[l.at].has_id) continue;
            auto key = fig_text(l.key);
            if (!key || key->empty() || key->size() > 256) continue;
            auto version = fig_text(l.version);
            const std::string v =
                version && !version->empty() && version->size() <= 256 ? std::string(*version) : "";
            ctx.assets[std::string(*key)].emplace(v, fig_guid_text(seen[l.at].id));
        }
    // Each parent's list is ordered on its own, so the lists of a large file are ordered side by side.
    std::vector<std::pair<FigGuid, std::vector<Child>*>> parents;
    parents.reserve(lists.size());
    std::size_t listed = 0;
    for (auto& [parent, list] : lists) {
        parents.emplace_back(parent, &list);
        listed += list.size();
    }
    std::vector<FigMapContext::ChildList> built(parents.size());
    // Blocks of about kIndexBlock children.
    const std::size_t block = listed < 4 * kIndexBlock
                                  ? parents.size()
                                  : std::max<std::size_t>(1, parents.size() * kIndexBlock / listed);
    for_blocks(parents.size(), std::max<std::size_t>(block, 1), [&](std::size_t begin, std::size_t end) {
        for (std::size_t p = begin; p < end; ++p) {
            std::vector<Child>& list = *parents[p].second;
            // By position, then id text.
            const auto by_position = [&](const Child& a, const Child& b) {
                if (const int c = compare_positions(seen[a.at], seen[b.at]); c != 0) return c < 0;
                return model::json::fig_guid_text_key(seen[a.at].id) <
                       model::json::fig_guid_text_key(seen[b.at].id);
            };
            if (!std::is_sorted(list.begin(), list.end(), by_position))
                std::stable_sort(list.begin(), list.end(), by_position);
            FigMapContext::ChildList& children = built[p];
            children.keys.reserve(list.size());
            children.nodes.reserve(list.size());
            for (std::size_t k = 0; k < list.size(); ++k)
                if (k == 0 || !(seen[list[k - 1].at].id == seen[list[k].at].id)) {
                    children.keys.push_back(fig_guid_text(seen[list[k].at].id));
                    children.nodes.push_back(&changes[list[k].at]);
                }
        }
    });
    ctx.children.reserve(parents.size());
    ctx.children_at.assign(changes.size(), nullptr);
    ctx.child_records = changes.data();
    for (std::size_t p = 0; p < parents.size(); ++p) {
        const FigMapContext::ChildList& list =
            ctx.children.emplace(parents[p].first, std::move(built[p])).first->second;
        // The record the parent's id finds, when it is one of these changes.
        if (const auto at =
                fig_record_place(changes.data(), changes.size(), ctx.nodes.find_as_decoded(parents[p].first)))
            ctx.children_at[*at] = &list;
    }
}

json map_style_definitions(FigMapContext& ctx) {
    struct StyleNode {
        std::string position;
        std::string id;
        const KiwiValue* node;
        std::string_view type;
    };
    std::vector<StyleNode> found;
    static constexpr std::array<std::string_view, 3> kNames{"isSoftDeleted", "isSoftDeletedStyle",
                                                            "styleType"};
    // A record without `styleType` is no style.
    for (const auto& [id, node] : ctx.nodes.marked(FigNodeTable::style_type)) {
        const auto f = fig_fields(*node, kNames);
        if (fig_bool(f[0]) == true || fig_bool(f[1]) == true) continue;
        auto type = fig_text(f[2]);
        if (!type || (*type != "EFFECT" && *type != "FILL" && *type != "TEXT" && *type != "GRID")) continue;
        found.push_back(
            {std::string(fig_text(kiwi_field(*node, "sortPosition")).value_or("")), id, node, *type});
    }
    std::stable_sort(found.begin(), found.end(), [](const StyleNode& a, const StyleNode& b) {
        return std::tie(a.position, a.id) < std::tie(b.position, b.id);
    });
    json defs = json::array();
    for (const StyleNode& s : found) {
        auto mapped = map_fig_node(ctx, s.id, nullptr, geom::Affine{}, nullptr, {}, 0, nullptr);
        if (!mapped) break;
        auto text_or_empty = [](const KiwiValue* v) { return std::string(fig_text(v).value_or("")); };
        std::string description;
        if (const KiwiValue* d = kiwi_field(*s.node, "styleDescription"))
            description = text_or_empty(d);
        else if (const KiwiValue* d2 = kiwi_field(*s.node, "description"))
            description = text_or_empty(d2);
        auto name = fig_text(kiwi_field(*s.node, "name"));
        json def = json::object();
        def["id"] = s.id;
        def["name"] = name ? std::string(*name) : std::string("Style");
        def["description"] = description;
        def["styleType"] = std::string(s.type);
        def["node"] = std::move(*mapped);
        defs.push_back(std::move(def));
    }
    return defs;
}

using GuidSet = std::set<std::string, std::less<>>;
constexpr std::uint64_t kMaxScanDepth = 256;

// The mains an instance shows: its own, those its overrides swap in (at any depth), and the defaults
// of its instance-swap assignments.
void instance_references(const FigMapContext& ctx, const KiwiValue& node, std::vector<std::string>& out) {
    std::vector<std::pair<const KiwiValue*, std::uint64_t>> stack{{&node, 0}};
    std::uint64_t counter = 0;
    while (!stack.empty()) {
        auto [object, depth] = stack.back();
        stack.pop_back();
        if (depth > kMaxScanDepth || ++counter > ctx.layer_budget) return;
        if (!fig_is_object(object)) continue;
        if (const KiwiValue* o = kiwi_field(*object, "overriddenSymbolID"))
            if (auto id = read_fig_guid(*o)) out.push_back(*id);
        const KiwiValue* symbol = kiwi_field(*object, "symbolData");
        if (fig_is_object(symbol))
            if (const KiwiValue* s = kiwi_field(*symbol, "symbolID"))
                if (auto id = read_fig_guid(*s)) out.push_back(*id);
        if (const KiwiArray* assignments = fig_array(kiwi_field(*object, "componentPropAssignments")))
            for (const KiwiValue& a : *assignments) {
                if (!fig_is_object(&a)) continue;
                const KiwiValue* def = kiwi_field(a, "defID");
                if (!def || !is_instance_swap_def(ctx, *def)) continue;
                if (const KiwiValue* value = assignment_value(a))
                    if (auto id = fig_swap_target(*value)) out.push_back(*id);
            }
        if (fig_is_object(symbol))
            if (const KiwiArray* list = fig_array(kiwi_field(*symbol, "symbolOverrides")))
                for (const KiwiValue& o : *list)
                    stack.emplace_back(&o, depth + 1);
        if (const KiwiArray* list = fig_array(kiwi_field(*object, "derivedSymbolData")))
            for (const KiwiValue& o : *list)
                stack.emplace_back(&o, depth + 1);
    }
}

// Every main component (or set) the ordinary pages use, followed through the layers of the mains
// found in turn.
GuidSet referenced_components(FigMapContext& ctx, const std::vector<std::string>& pages) {
    GuidSet visited, referenced;
    std::vector<std::pair<std::string, std::uint64_t>> work;
    for (const std::string& page : pages)
        for (const std::string& child : fig_child_keys(ctx, page))
            work.emplace_back(child, 1);
    std::vector<std::string> found;
    while (!work.empty()) {
        auto [key, depth] = std::move(work.back());
        work.pop_back();
        if (depth > kMaxScanDepth) {
            note(ctx, fmt::format(kNoteReferencesTooDeep, fmt::arg("levels", kMaxScanDepth)));
            continue;
        }
        if (!visited.insert(key).second) continue;
        if (visited.size() > ctx.layer_budget) {
            note(ctx, fmt::format(kNoteReferenceScanLimit, fmt::arg("count", ctx.layer_budget)));
            break;
        }
        // Stand-ins keep the members read here of a plain layer; they have none of the others.
        const KiwiValue* node = ctx.nodes.find_as_decoded(key);
        if (node == nullptr) continue;
        found.clear();
        if (const KiwiArray* defs = fig_array(kiwi_field(*node, "componentPropDefs")))
            for (const KiwiValue& def : *defs)
                if (auto ref = fig_swap_default_ref(ctx, def)) found.push_back(std::move(*ref));
        if (is_text(kiwi_field(*node, "type"), "INSTANCE")) instance_references(ctx, *node, found);
        for (std::string& ref : found)
            if (referenced.insert(ref).second) work.emplace_back(std::move(ref), 1);
        for (const std::string& child : fig_child_keys(ctx, key))
            work.emplace_back(child, depth + 1);
    }
    return referenced;
}

// The library frame of one internal page: the referenced mains and sets on it with everything below
// them and the layers that lead down to them; none when the page holds nothing referenced.
std::optional<json> library_frame(FigMapContext& ctx, const std::string& page_key,
                                  const GuidSet& referenced) {
    GuidSet scanned{page_key}, collected;
    std::map<std::string, std::string, std::less<>> parent_of;
    struct Work {
        std::string key;
        std::uint64_t depth;
        bool inside;
    };
    std::vector<Work> work;
    for (const std::string& child : fig_child_keys(ctx, page_key))
        work.push_back({child, 1, false});
    while (!work.empty()) {
        Work w = std::move(work.back());
        work.pop_back();
        if (w.depth > kMaxScanDepth) {
            note(ctx, fmt::format(kNoteLibraryTooDeep, fmt::arg("levels", kMaxScanDepth)));
            continue;
        }
        if (!scanned.insert(w.key).second) continue;
        if (++ctx.internal_scanned > ctx.layer_budget) {
            note(ctx, fmt::format(kNoteLibraryScanLimit, fmt::arg("count", ctx.layer_budget)));
            break;
        }
        const KiwiValue* node = ctx.nodes.find_as_decoded(w.key);
        if (node == nullptr) continue;
        const KiwiValue* type = kiwi_field(*node, "type");
        const bool matches =
            !referenced.empty() && referenced.contains(w.key) &&
            (is_text(type, "SYMBOL") ||
             (is_text(type, "FRAME") && fig_bool(kiwi_field(*node, "isStateGroup")) == true));
        if (w.inside || matches) collected.insert(w.key);
        if (matches) {
            std::string_view at = w.key;
            for (int step = 0; step < 257; ++step) {
                auto up = parent_of.find(at);
                if (up == parent_of.end() || !collected.insert(up->second).second) break;
                at = up->second;
            }
        }
        for (const std::string& child : fig_child_keys(ctx, w.key)) {
            if (scanned.contains(child)) continue;
            parent_of.try_emplace(child, w.key);
            work.push_back({child, w.depth + 1, w.inside || matches});
        }
    }
    if (collected.empty()) return std::nullopt;
    const KiwiValue& page = ctx.nodes.at(page_key);
    const LayerStack stack{&page};
    json frame = json::object();
    frame["id"] = page_key;
    frame["type"] = "FRAME";
    copy_fig_string(frame, stack, "name", "name");
    frame["size"] = json{{"x", 0.0}, {"y", 0.0}};
    frame["relativeTransform"] = fig_transform_json(geom::Affine{});
    frame["_figSource"] =
        json{{"origin", page_key}, {"expanded", false}, {"wireFrame", true}, {"wireInstance", false}};
    map_fig_variable_bindings(ctx, frame, stack);
    json children = json::array();
    for (const std::string& child : fig_child_keys(ctx, page_key))
        if (auto mapped = map_fig_node(ctx, child, nullptr, geom::Affine{}, nullptr, {}, 0, &collected))
            children.push_back(std::move(*mapped));
    if (!children.empty()) frame["children"] = std::move(children);
    return frame;
}

}  // namespace

bool is_instance_swap_def(const FigMapContext& ctx, const KiwiValue& value) {
    auto id = read_fig_guid(value);
    if (!id) return false;
    for (int step = 0; step <= 256; ++step) {
        if (auto def = ctx.prop_defs.find(*id); def != ctx.prop_defs.end())
            return def->second.type == "INSTANCE_SWAP";
        auto parent = ctx.prop_parents.find(*id);
        if (parent == ctx.prop_parents.end()) return false;
        id = parent->second;
    }
    return false;
}

std::optional<std::string> fig_swap_default_ref(const FigMapContext& ctx, const KiwiValue& def) {
    if (!fig_is_object(&def)) return std::nullopt;
    const KiwiValue* id = kiwi_field(def, "id");
    if (!id || !is_instance_swap_def(ctx, *id)) return std::nullopt;
    const KiwiValue* initial = kiwi_field(def, "initialValue");
    const auto* members = initial ? std::get_if<model::json::KiwiObject>(&initial->v) : nullptr;
    if (!members || members->empty()) return std::nullopt;
    const KiwiValue* g = kiwi_field(*initial, "guidValue");
    return g ? read_fig_guid(*g) : std::nullopt;
}

namespace {

// Layers up to this many are placed on the calling thread.
constexpr std::size_t kPlaceAlone = 4 * kIndexBlock;

// What placing gives the layers the index read and the walk took (see FigMapContext::plain_guids),
// side by side.
void place_plain_layers(FigMapContext& ctx) {
    std::sort(ctx.placed_apart.begin(), ctx.placed_apart.end());
    static constexpr geom::Affine kIdentity{};
    // A small file's layers are placed here, so the import finds them in this thread's cache.
    const std::size_t n = ctx.plain_read.size();
    const std::size_t block = n <= kPlaceAlone ? std::max<std::size_t>(n, 1) : kIndexBlock;
    for_blocks(n, block, [&](std::size_t begin, std::size_t end) {
        auto apart = std::lower_bound(ctx.placed_apart.begin(), ctx.placed_apart.end(),
                                      std::pair<std::size_t, std::size_t>{begin, 0});
        for (std::size_t i = begin; i < end; ++i) {
            if (ctx.plain_read[i] != FigMapContext::PlainRead::taken) continue;
            const geom::Affine* placement = &kIdentity;
            if (apart != ctx.placed_apart.end() && apart->first == i)
                placement = &ctx.placements[(apart++)->second];
            rest::PlainLayer& plain = ctx.plain[i];
            if (const std::size_t b = i / ctx.fill_block; b < ctx.fill_bases.size())
                plain.first_fill += ctx.fill_bases[b];
            const FigMapContext::PlainGuid g = ctx.plain_guids[i];
            plain.id = model::json::fig_guid_text(FigGuid{g.session, g.local});
            plain.relative = *placement * plain.relative;
        }
    });
    ctx.placed_apart.clear();
    ctx.placements.clear();
}

}  // namespace

json map_fig_pages(FigMapContext& ctx) {
    std::string doc_id = "0:0";
    std::vector<std::string> pages;
    bool has_document = false;
    // The first record (in the order of the id texts) whose type is DOCUMENT, else every CANVAS.
    if (auto document = ctx.nodes.first_marked(FigNodeTable::document)) {
        doc_id = document->first;
        pages = fig_child_keys(ctx, doc_id);
        has_document = true;
    }
    if (!has_document)
        for (auto& [id, node] : ctx.nodes.marked(FigNodeTable::canvas))
            pages.push_back(std::move(id));

    json page_list = json::array();
    std::vector<std::string> internal_pages, ordinary_pages;
    for (const std::string& key : pages) {
        const KiwiValue* found = ctx.nodes.find(key);
        if (found == nullptr) continue;
        const KiwiValue& page = *found;
        if (!is_text(kiwi_field(page, "type"), "CANVAS")) {
            note(ctx, std::string(interface_text("document children other than pages were skipped")));
            continue;
        }
        if (fig_bool(kiwi_field(page, "internalOnly")) == true) {
            internal_pages.push_back(key);
            continue;
        }
        ordinary_pages.push_back(key);
        const LayerStack stack{&page};
        json out = json::object();
        out["id"] = key;
        out["type"] = "CANVAS";
        copy_fig_string(out, stack, "name", "name");
        if (const KiwiValue* bg = kiwi_field(page, "backgroundColor"))
            out["backgroundColor"] = read_fig_color(bg);
        if (const KiwiValue* bg = kiwi_field(page, "prototypeBackgroundColor"))
            out["prototypeBackgrounds"] = json::array({read_fig_color(bg)});
        map_fig_variable_bindings(ctx, out, stack);
        struct FlowStart {
            std::string position, name, id;
        };
        std::vector<FlowStart> flows;
        json children = json::array();
        const FigMapContext::ChildList& list = fig_children(ctx, key);
        for (std::size_t k = 0; k < list.keys.size(); ++k) {
            if (k + 1 < list.keys.size()) prefetch_fig_record(list.nodes[k + 1]);
            const std::string& child = list.keys[k];
            if (const KiwiValue* c = list.nodes[k])
                if (const KiwiValue* start = kiwi_field(*c, "prototypeStartingPoint")) {
                    FlowStart f{"", "Flow", child};
                    if (fig_is_object(start)) {
                        if (auto n = fig_text(kiwi_field(*start, "name")); n && !n->empty()) f.name = *n;
                        if (auto p = fig_text(kiwi_field(*start, "position"))) f.position = *p;
                    }
                    flows.push_back(std::move(f));
                }
            if (auto mapped =
                    map_fig_node(ctx, child, nullptr, geom::Affine{}, nullptr, {}, 0, nullptr, list.nodes[k]))
                children.push_back(std::move(*mapped));
        }
        std::stable_sort(flows.begin(), flows.end(),
                         [](const FlowStart& a, const FlowStart& b) { return a.position < b.position; });
        if (!flows.empty()) {
            json list = json::array();
            for (auto& f : flows)
                list.push_back(json{{"nodeId", f.id}, {"name", f.name}});
            out["flowStartingPoints"] = std::move(list);
        }
        out["children"] = std::move(children);
        page_list.push_back(std::move(out));
    }
    if (!internal_pages.empty()) {
        const GuidSet referenced = referenced_components(ctx, ordinary_pages);
        for (const std::string& key : internal_pages)
            if (auto frame = library_frame(ctx, key, referenced)) ctx.library.push_back(std::move(*frame));
    }
    if (page_list.empty()) note(ctx, std::string(interface_text("the file has no pages")));
    place_plain_layers(ctx);
    return json{{"id", doc_id}, {"type", "DOCUMENT"}, {"children", std::move(page_list)}};
}

namespace {

// The plain layers the decode read, in the context, their fills in one list.
void adopt_plain_reads(FigMapContext& ctx, FigPlainReader& reader, const KiwiArray& changes) {
    if (reader.read.size() != changes.size()) return;
    // Every block made, those of layers no worker reached too.
    for (std::size_t i = 0; i < changes.size(); i += rest::PlainLayerList::kBlock)
        reader.make_plain_block(i);
    ctx.plain = std::move(reader.plain);
    ctx.plain_read = std::move(reader.read);
    ctx.plain_records = changes.data();
    ctx.plain_runs.assign(ctx.plain_read.size(), 0);
    ctx.plain_guids = std::make_unique_for_overwrite<FigMapContext::PlainGuid[]>(ctx.plain_read.size());
    std::size_t total = 0;
    for (const auto& b : reader.solids)
        total += b.list.size();
    ctx.plain.solids.reserve(total);
    const std::size_t block = std::max<std::size_t>(reader.block, 1);
    // The layers' fills count from their block's list: they count from the whole list's start once
    // placed (the walk reads none of them first).
    ctx.fill_block = block;
    ctx.fill_bases.resize(reader.solids.size());
    for (std::size_t b = 0; b < reader.solids.size(); ++b) {
        ctx.fill_bases[b] = ctx.plain.solids.size();
        std::vector<rest::PlainSolid>& list = reader.solids[b].list;
        ctx.plain.solids.insert(ctx.plain.solids.end(), std::make_move_iterator(list.begin()),
                                std::make_move_iterator(list.end()));
        std::vector<rest::PlainSolid>().swap(reader.solids[b].list);
    }
    if (!reader.stand_in_bytes.empty()) {
        ctx.stand_ins.set(changes.data(), std::move(reader.stand_in_bytes), std::move(reader.decode));
        ctx.nodes.use_stand_ins(&ctx.stand_ins);
    }
}

}  // namespace

FigMapResult map_fig_document(const KiwiValue& message, std::string name, std::uint64_t layer_budget,
                              FigTreeForm form, FigPlainReader* reader) {
    // Held apart so that its tables are freed off the open's path (see the end).
    auto held = std::make_unique<FigMapContext>();
    FigMapContext& ctx = *held;
    ctx.for_import = form != FigTreeForm::whole;
    ctx.layer_budget = layer_budget;
    ctx.work_budget = layer_budget * 4;
    static const KiwiArray kNone;
    const KiwiArray* changes = fig_array(kiwi_field(message, "nodeChanges"));
    if (!changes) changes = &kNone;
    // The direct form's plain layers were read by the decode.
    if (form == FigTreeForm::direct && reader && !changes->empty()) adopt_plain_reads(ctx, *reader, *changes);
    index_nodes(ctx, *changes);
    if (const KiwiArray* blobs = fig_array(kiwi_field(message, "blobs")))
        for (const KiwiValue& blob : *blobs) {
            const KiwiValue* bytes = kiwi_field(blob, "bytes");
            const auto* b = bytes ? std::get_if<model::json::KiwiBytes>(&bytes->v) : nullptr;
            ctx.blobs.push_back(b ? std::span<const std::uint8_t>(b->bytes)
                                  : std::span<const std::uint8_t>());
        }

    json tree = json::object();
    tree["name"] = name;
    // Style nodes are read apart from the pages, as objects.
    ctx.direct = form == FigTreeForm::direct;
    tree["document"] = map_fig_pages(ctx);
    ctx.direct = false;
    json defs = map_style_definitions(ctx);
    if (!ctx.library.empty()) tree["_figLibraryContexts"] = std::move(ctx.library);
    if (!ctx.styles.empty()) tree["styles"] = std::move(ctx.styles);
    if (!ctx.components.empty()) tree["components"] = std::move(ctx.components);
    if (!ctx.component_sets.empty()) tree["componentSets"] = std::move(ctx.component_sets);
    if (auto meta = map_fig_variables(ctx)) tree["meta"] = std::move(*meta);
    if (!defs.empty()) tree["styleDefinitions"] = std::move(defs);

    FigMapResult out;
    for (std::string& text : ctx.notes)
        if (auto it = ctx.note_layers.find(text); it != ctx.note_layers.end())
            text = rest::note_naming(text, it->second);
    out.notes = std::move(ctx.notes);
    out.tree = std::move(tree);
    out.networks = std::move(ctx.networks);
    out.layers = ctx.layers;
    out.plain = std::move(ctx.plain);
    out.plain_layers = ctx.plain_layers;
    out.names_images = ctx.names_images;
    // What is left of the context is freed on a worker: the result holds nothing of it.
    // A small one's pages serve the import better freed here.
    FigMapContext* left = held.release();
    if (changes->size() < 4 * kIndexBlock || !index_pool().post([left] { delete left; })) delete left;
    return out;
}

}  // namespace brendosta::format::fig
