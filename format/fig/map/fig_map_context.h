#pragma once
// The state one run of the `.fig` map shares between the page walk and the node mapping.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "json/json_type.h"

#include "base/id_table.h"

#include "format/fig/map/fig_map.h"
#include "format/fig/map/fig_values.h"
#include "format/rest/import_core.h"
#include "format/rest/import_notes.h"
#include "geom/geom.h"

namespace brendosta::format::fig {

using Ids = std::map<std::string, std::string, std::less<>>;

struct PropDefInfo {
    std::string key;   // "{name}#{id}"
    std::string type;  // BOOL, TEXT, INSTANCE_SWAP, VARIANT, ...
};

// The layers below a main component (nested instances' subtrees left out) and the override keys they
// carry, so override paths naming a layer by its key find it.
struct ComponentIndex {
    std::set<std::string, std::less<>> descendants;
    std::map<std::string, std::optional<std::string>, std::less<>> keys;  // none: two layers share it
};

// A network's blob, its two scales (as bits) and the vector data naming it.
using FigNetworkKey = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, const KiwiValue*>;

using model::json::FigGuid;

// The place of `record` among the `count` records from `first`; none for a record not among them.
inline std::optional<std::size_t> fig_record_place(const KiwiValue* first, std::size_t count,
                                                   const KiwiValue* record) {
    const auto at = reinterpret_cast<std::uintptr_t>(record), from = reinterpret_cast<std::uintptr_t>(first);
    if (!first || at < from || at >= from + count * sizeof(KiwiValue)) return std::nullopt;
    return (at - from) / sizeof(KiwiValue);
}

// Node changes the decode kept as stand-ins (see FigPlainReader), each decoded again whole when first
// asked for.
class FigStandIns {
  public:
    using Decode = FigPartDecode;
    // Record i of those from `first` on is a stand-in when bytes[i] is not empty.
    void set(const KiwiValue* first, std::vector<FigMessagePart> bytes, Decode decode) {
        first_ = first;
        bytes_ = std::move(bytes);
        decode_ = std::move(decode);
        decoded_.clear();
    }
    bool is_stand_in(const KiwiValue* record) const { return !bytes_of(record).empty(); }
    // The record as decoded whole: itself unless it is a stand-in; the stand-in when the decode fails.
    const KiwiValue* whole(const KiwiValue* record) const {
        if (bytes_.empty() || !is_stand_in(record)) return record;
        return decoded(record);
    }

  private:
    FigMessagePart bytes_of(const KiwiValue* record) const {
        const auto i = fig_record_place(first_, bytes_.size(), record);
        return i ? bytes_[*i] : FigMessagePart{};
    }
    const KiwiValue* decoded(const KiwiValue* record) const;
    const KiwiValue* first_ = nullptr;
    std::vector<FigMessagePart> bytes_;
    Decode decode_;
    mutable std::vector<const KiwiValue*> decoded_;
    mutable std::mutex mutex_;
};

// The file's live layers by guid, kept as numbers: a look-up by id text parses it, and a walk goes in
// the order of the id texts (as a table keyed by the texts would), making each text as it goes.
class FigNodeTable {
  public:
    // What the index saw in a record, so walks looking for a few kinds of record pass the rest by.
    enum Mark : std::uint8_t {
        style_type = 1,    // has a `styleType` entry
        variable_set = 2,  // its first `type` entry is the text VARIABLE_SET
        variable = 4,      // ... VARIABLE
        document = 8,      // ... DOCUMENT
        canvas = 16,       // ... CANVAS
    };
    struct Entry {
        FigGuid guid;
        const KiwiValue* node;
        std::uint8_t marks = 0;
    };

    // Entries added in any order, each guid once (later ones are ignored); sort() before a walk or a
    // look for marks. False for a guid already there.
    bool add(const FigGuid& g, const KiwiValue* node, std::uint8_t marks = 0) {
        if (const auto n = packed(g)) {
            if (small_.find(*n)) return false;
            small_.insert(*n, node);
        } else if (!by_guid_.emplace(g, node).second) {
            return false;
        }
        order_.push_back({g, node, marks});
        if (marks) marked_.push_back({g, node, marks});
        return true;
    }
    // (id text, record) of the entries carrying `mark`, in the order of the texts.
    std::vector<std::pair<std::string, const KiwiValue*>> marked(Mark mark) const;
    // The first of them; none when no entry carries the mark.
    std::optional<std::pair<std::string, const KiwiValue*>> first_marked(Mark mark) const;
    void sort();
    // As sort(), given the text keys of the entries in the order they were added. The entries are put
    // in order when a walk first needs it: a look for marks orders only the entries carrying them.
    void sort(std::span<const model::json::FigGuidTextKey> keys);
    void reserve(std::size_t n) {
        // Half full at most, as the table grows.
        std::size_t size = 256;
        while (size < 2 * n && size < (std::size_t{1} << 40))
            size *= 2;
        if (size > 256 && order_.empty()) small_ = base::IdTable<const KiwiValue*>(size, 2, 2);
        order_.reserve(n);
    }

    // The record of the id, whole; null for none.
    const KiwiValue* find(const FigGuid& g) const { return whole(find_as_decoded(g)); }
    const KiwiValue* find(std::string_view id) const { return whole(find_as_decoded(id)); }
    // The same, or the stand-in of it the decode kept: for readers of the members a stand-in keeps.
    const KiwiValue* find_as_decoded(const FigGuid& g) const {
        if (const auto n = packed(g)) {
            const KiwiValue* const* found = small_.find(*n);
            return found ? *found : nullptr;
        }
        auto it = by_guid_.find(g);
        return it == by_guid_.end() ? nullptr : it->second;
    }
    const KiwiValue* find_as_decoded(std::string_view id) const;
    // Where the table's stand-ins are found whole (they are stand-ins for none when unset).
    void use_stand_ins(const FigStandIns* stand_ins) { stand_ins_ = stand_ins; }
    const KiwiValue* whole(const KiwiValue* record) const {
        return stand_ins_ && record ? stand_ins_->whole(record) : record;
    }
    bool contains(std::string_view id) const { return find(id) != nullptr; }
    // The record of an id known to be present (std::out_of_range otherwise).
    const KiwiValue& at(std::string_view id) const;
    std::size_t size() const { return order_.size(); }

    // (id text, record) in the order of the texts.
    class Walk {
      public:
        Walk(const Entry* at, const FigNodeTable* table) : at_(at), table_(table) {}
        std::pair<std::string, const KiwiValue*> operator*() const {
            return {model::json::fig_guid_text(at_->guid), table_->whole(at_->node)};
        }
        Walk& operator++() {
            ++at_;
            return *this;
        }
        bool operator!=(const Walk& o) const { return at_ != o.at_; }

      private:
        const Entry* at_;
        const FigNodeTable* table_;
    };
    struct Range {
        const FigNodeTable* table;
        Walk begin() const { return Walk(table->order_.data(), table); }
        Walk end() const { return Walk(table->order_.data() + table->order_.size(), table); }
    };
    Range walk() const {
        put_in_order();
        return Range{this};
    }

  private:
    // A guid whose parts fit 32 bits each, as one number: such guids go to a flat table, the rest
    // (rare) to a map.
    static std::optional<std::uint64_t> packed(const FigGuid& g) {
        if (g.session > 0xFFFFFFFFu || g.local > 0xFFFFFFFFu) return std::nullopt;
        return g.session << 32 | g.local;
    }
    const FigStandIns* stand_ins_ = nullptr;
    base::IdTable<const KiwiValue*> small_{256, 2, 2};
    std::unordered_map<FigGuid, const KiwiValue*, model::json::FigGuidHash> by_guid_;
    void put_in_order() const;
    model::json::FigGuidTextKey key_of(std::size_t i) const;
    // Entries, in the order of the texts unless `keys_` (theirs, entry by entry) is left or `by_text_`
    // (their keys made of their guids) is set.
    mutable std::vector<Entry> order_;
    mutable std::vector<model::json::FigGuidTextKey> keys_;
    mutable bool by_text_ = false;
    // The entries carrying marks (few), in the order they were added: looks for marks read only them.
    std::vector<Entry> marked_;
};

// Reads a record that qualifies as a plain layer of the direct form (see map_fig_node) into `out`, apart
// from the mapping so the index can read the records side by side: all but what its place gives (the
// id, the children, and `relative`, which holds the record's own transform until the layer is placed).
// Its fills are added to `solids`, `first_fill` counting from the list's start. False, with `out` and
// `solids` as they were, when the record does not qualify.
bool read_fig_plain_layer(const KiwiValue& record, rest::PlainLayer& out,
                          std::vector<rest::PlainSolid>& solids);
// The same into a layer as default-made, read in its place (a layer is hundreds of bytes): false with
// `fresh` default-made again.
bool read_fig_plain_layer_in_place(const KiwiValue& record, rest::PlainLayer& fresh,
                                   std::vector<rest::PlainSolid>& solids);

struct FigMapContext {
    FigNodeTable nodes;
    // Ordered child id texts by the parent's guid, with each child's record (the one its id finds).
    struct ChildList {
        std::vector<std::string> keys;
        std::vector<const KiwiValue*> nodes;
    };
    std::unordered_map<FigGuid, ChildList, model::json::FigGuidHash> children;
    // The same by the place of a live node change among `child_records` (null for none): a walk of the
    // tree, which has each layer's record, finds its children with no hashing of its id.
    const KiwiValue* child_records = nullptr;
    std::vector<const ChildList*> children_at;
    std::map<std::string, PropDefInfo, std::less<>> prop_defs;
    Ids prop_parents;
    std::vector<std::span<const std::uint8_t>> blobs;
    // Library content by its key, then version: the node carrying it.
    std::map<std::string, std::map<std::string, std::string>, std::less<>> assets;

    brendosta::json::Json styles = brendosta::json::Json::object();
    brendosta::json::Json components = brendosta::json::Json::object();
    brendosta::json::Json component_sets = brendosta::json::Json::object();
    brendosta::json::Json library = brendosta::json::Json::array();
    model::json::WarningList notes;
    // The layer being mapped, which notes name, and the layers each note names.
    std::string_view current_key, current_name;
    std::map<std::string, rest::NoteLayers, std::less<>> note_layers;
    rest::VectorNetworkList networks;
    std::map<FigNetworkKey, std::size_t> network_cache;  // -> position in `networks`

    std::map<std::string, std::shared_ptr<const ComponentIndex>, std::less<>> component_indexes;
    std::uint64_t index_budget_used = 0;

    std::uint64_t layer_budget = 200000;
    std::uint64_t layers = 0;
    std::uint64_t internal_scanned = 0;  // layers of internal pages the library scan looked at
    // Every mapping call counts, so layers that map to nothing cannot run on without end.
    std::uint64_t work = 0;
    std::uint64_t work_budget = 800000;
    bool budget_spent = false;
    // The tree goes straight to the import: members it never reads are left out.
    bool for_import = false;
    // Plain layers of pages go to `plain` as values, their index standing in the tree.
    bool direct = false;
    // Of the direct form: the node changes from `plain_records` on are read ahead into the first
    // `plain_read.size()` layers, layer i from record i, and `plain_read` says which of them qualified
    // and which the tree has taken; layers placed again, or of other records, follow them.
    rest::PlainLayerList plain;
    using PlainRead = FigPlainRead;
    std::vector<PlainRead> plain_read;
    std::uint64_t plain_layers = 0;  // placed
    const KiwiValue* plain_records = nullptr;
    // The layers the index read are placed (their id, the text of their guid, and their transform
    // written) side by side once the tree is walked: the walk does not reach into each. Those placed
    // by other than the identity are listed with their placement's place in `placements`.
    struct PlainGuid {
        std::uint64_t session, local;
    };
    std::unique_ptr<PlainGuid[]> plain_guids;  // of each layer the index read
    std::vector<std::pair<std::size_t, std::size_t>> placed_apart;
    std::vector<geom::Affine> placements;
    // Where the fills of each block of `fill_block` layers the index read begin in `plain.solids`.
    std::vector<std::size_t> fill_bases;
    std::size_t fill_block = 1;
    // Of each layer the index read: a text whose style runs are read as it is placed.
    std::vector<std::uint8_t> plain_runs;
    FigStandIns stand_ins;
    bool names_images = false;  // a paint names an image
};

// Override data an instance lays over one layer of its expansion.
struct OverrideRef {
    enum class Kind : std::uint8_t {
        symbol,         // an element of `symbolOverrides`
        derived,        // an element of `derivedSymbolData`: geometry the file resolved for the instance
        derived_stale,  // the same of a nested instance whose enclosing instance resized it
    };
    const KiwiValue* layer = nullptr;
    std::uint64_t depth = 0;  // expansions enclosing the instance that made it
    std::uint64_t order = 0;  // position in that instance's overrides, then its derived data
    Kind kind = Kind::symbol;
};

// The expansion of one instance: the main component's layers are mapped under it with the override
// records whose path (below the outermost instance) they sit at.
struct InstanceContext {
    std::string root;               // output id of the outermost instance
    std::vector<std::string> path;  // keys of the nested instances below the root
    std::string main;               // the main component this expansion shows
    // "k1;k2" -> references, deepest instance first, so the outermost instance's data lies on top.
    std::map<std::string, std::vector<OverrideRef>, std::less<>> overrides;
    std::map<std::string, const KiwiValue*, std::less<>> assignments;  // property definition -> value
    std::map<std::string, std::string, std::less<>> slots;  // slot definition -> slot content layer
    std::set<std::string, std::less<>> chain;               // mains being expanded
    bool slot_content = false;
};

// How a layer's parent was resized inside an instance expansion: its children follow it.
struct Resize {
    enum class Kind { none, scale, constraints } kind = Kind::none;
    double sx = 1, sy = 1;                  // scale
    double w0 = 0, h0 = 0, w1 = 0, h1 = 0;  // constraints: the old and the new size
};

// A layer's stack and, inside an expansion whose parent was resized, the geometry that replaces the
// stored size and transform.
struct LayerContext {
    LayerStack stack;
    bool geometry = false;
    geom::Vec2 size{};
    geom::Affine transform{};
};

// Naming the layer being mapped, when it has a name.
void note(FigMapContext& ctx, std::string text);
// For what is about no one layer (limits of the whole file).
void note_unnamed(FigMapContext& ctx, std::string text);
// The ordered child keys of a parent (empty for none); good for the whole mapping.
const std::vector<std::string>& fig_child_keys(const FigMapContext& ctx, std::string_view parent);
// The same with the children's records.
const FigMapContext::ChildList& fig_children(const FigMapContext& ctx, std::string_view parent);
// The same of a parent whose record, the one its id finds, is given.
const FigMapContext::ChildList& fig_children(const FigMapContext& ctx, std::string_view parent,
                                             const KiwiValue& record);

// One layer and its subtree as a REST-form node object; none when it is not mapped. `record`, when
// given, is the one the key finds (so it is not looked up again).
std::optional<brendosta::json::Json> map_fig_node(FigMapContext& ctx, std::string_view key,
                                                  const InstanceContext* instance,
                                                  const geom::Affine& placement, const LayerContext* parent,
                                                  const Resize& resize, int depth,
                                                  const std::set<std::string, std::less<>>* filter,
                                                  const KiwiValue* record = nullptr);

brendosta::json::Json map_fig_pages(FigMapContext& ctx);
// Whether a text's `textData` gives it style runs (see map_fig_style_runs).
bool fig_text_has_runs(const KiwiValue& data);

// The component an instance-swap value (`guidValue` or `symbolIdValue`) names.
std::optional<std::string> fig_swap_target(const KiwiValue& value);
// An assignment's value: its own `value` unless missing or an empty object, else its `varValue`'s.
const KiwiValue* assignment_value(const KiwiValue& assignment);
// Whether a property definition id names (itself or through at most 256 parents) an instance swap.
bool is_instance_swap_def(const FigMapContext& ctx, const KiwiValue& id);
// The default component of an instance-swap property definition.
std::optional<std::string> fig_swap_default_ref(const FigMapContext& ctx, const KiwiValue& def);

// The id a collection or variable reference names: its GUID, else its library asset in the file.
std::optional<std::string> resolve_fig_reference(const FigMapContext& ctx, const KiwiValue* ref);
// The file's collections and variables in the local-variables form; none without collections.
std::optional<brendosta::json::Json> map_fig_variables(FigMapContext& ctx);
// A variable-data record (`dataType`, `value`, `resolvedDataType`) as a REST variable value: {type, value,
// resolvedType}, expressions with their arguments; none when it does not read. Callers pass depth 0.
inline constexpr int kMaxFigExpressionDepth = 31;
std::optional<brendosta::json::Json> map_fig_variable_value(const KiwiValue& data, int depth);
// `boundVariables`, `style.boundVariables` and `explicitVariableModes` of a layer or page.
void map_fig_variable_bindings(FigMapContext& ctx, brendosta::json::Json& obj, const LayerStack& stack);

}  // namespace brendosta::format::fig
