/*
 * Answers which layers name a given text, in their bindings or as a linked style, without
 * rescanning the whole map after an edit. An index belongs to one state of the node map; `derive`
 * makes the next by diffing the two states, turning changed names into edits per text and merging
 * those into copied lists. The id lists are immutable and shared between indexes, so an edit
 * replaces a list instead of writing into it. `binding_index` and `advance_binding_index` keep a
 * few recent indexes under one mutex and do the deriving outside it.
 */
#include "engine/sync/binding_index.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <mutex>

namespace brendosta::engine {
namespace {

using model::Node;
using model::StyleRefs;
using model::StyleRun;
using model::Text;
using model::TextData;

// The texts a layer names, sorted, each once; they point into the record.
struct Names {
    // The views are valid while the map holding the record lives, so a text is copied into a
    // string when it becomes a new key in the lists.
    std::vector<std::string_view> bound;
    std::vector<std::string_view> linked;
};

void sort_unique(std::vector<std::string_view>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// A null record gives two empty lists, which lets an added or removed layer pass through the same
// comparison as a changed one.
void names_of(const Node* n, Names& out) {
    out.bound.clear();
    out.linked.clear();
    if (n == nullptr) return;
    for (const auto& [key, var] : *n->bound)
        out.bound.push_back(var);
    const StyleRefs& refs = *n->styles;
    for (const auto* ref : {&refs.fill, &refs.stroke, &refs.effect, &refs.grid, &refs.text})
        if (*ref) out.linked.push_back(**ref);
    // A text layer can link styles in its own style and in each run, besides the refs above.
    if (const auto* text = std::get_if<Text>(&n->kind)) {
        const TextData& data = **text;
        if (data.style.style_id) out.linked.push_back(*data.style.style_id);
        for (const StyleRun& run : data.runs)
            if (run.style.style_id) out.linked.push_back(*run.style.style_id);
    }
    sort_unique(out.bound);
    sort_unique(out.linked);
}

// Whether neither is a text, or both share one text record (and so its runs' styles).
bool same_text(const Node& a, const Node& b) {
    const auto* ta = std::get_if<Text>(&a.kind);
    const auto* tb = std::get_if<Text>(&b.kind);
    if (ta == nullptr || tb == nullptr) return ta == nullptr && tb == nullptr;
    // Identity, not equality: equal texts in separate records give false, which merely costs a
    // comparison of names that finds no difference.
    return &**ta == &**tb;
}

// Ids to add and to drop under one text, each ascending as the diff walks the keys.
struct Edits {
    std::vector<NodeId> add;
    std::vector<NodeId> drop;
};
using EditMap = std::map<std::string_view, Edits>;

// Both lists must be sorted and free of repeats. With {a, b} before and {b, c} now, the id is
// dropped under a and added under c, while b gets no edit.
void note_edits(NodeId id, const std::vector<std::string_view>& before,
                const std::vector<std::string_view>& now, EditMap& edits) {
    if (before == now) return;
    std::vector<std::string_view> gone;
    std::vector<std::string_view> came;
    std::set_difference(before.begin(), before.end(), now.begin(), now.end(), std::back_inserter(gone));
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(came));
    for (std::string_view t : gone)
        edits[t].drop.push_back(id);
    for (std::string_view t : came)
        edits[t].add.push_back(id);
}

// Had {3, 7, 9}, drop {7} and add {8} give {3, 8, 9}. The set operations need ascending ids on
// both sides and keep the result ascending.
void apply_edits(BindingIndex::Lists& lists, const EditMap& edits) {
    for (const auto& [text, e] : edits) {
        auto it = lists.find(text);
        std::vector<NodeId> kept;
        if (it != lists.end()) {
            const std::vector<NodeId>& had = *it->second;
            kept.reserve(had.size());
            std::set_difference(had.begin(), had.end(), e.drop.begin(), e.drop.end(),
                                std::back_inserter(kept));
        }
        std::vector<NodeId> merged;
        merged.reserve(kept.size() + e.add.size());
        std::set_union(kept.begin(), kept.end(), e.add.begin(), e.add.end(), std::back_inserter(merged));
        // A text left without layers loses its key, so no empty list stays behind.
        if (merged.empty()) {
            if (it != lists.end()) lists.erase(it);
        } else if (it != lists.end()) {
            // A new vector, because the base index may still share the old one.
            it->second = std::make_shared<const std::vector<NodeId>>(std::move(merged));
        } else {
            lists.emplace(std::string(text), std::make_shared<const std::vector<NodeId>>(std::move(merged)));
        }
    }
}

std::vector<NodeId> gather(const BindingIndex::Lists& lists, std::span<const std::string_view> refs) {
    std::vector<NodeId> out;
    std::size_t found = 0;
    for (std::string_view r : refs) {
        auto it = lists.find(r);
        if (it == lists.end()) continue;
        out.insert(out.end(), it->second->begin(), it->second->end());
        ++found;
    }
    // A single list is already ascending without repeats. Several may overlap: {2, 5} and {3, 5}
    // join to {2, 3, 5}.
    if (found > 1) {
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    return out;
}

}  // namespace

// Returns the base itself when the map is unchanged, and null when more than `limit` records
// differ. Without a base it reads the whole map and `limit` plays no part.
std::shared_ptr<const BindingIndex> BindingIndex::derive(const std::shared_ptr<const BindingIndex>& base,
                                                         const NodeMap& nodes, std::size_t limit) {
    if (base && base->nodes_.same_as(nodes)) return base;
    auto out = std::make_shared<BindingIndex>();
    out->nodes_ = nodes;
    EditMap bound_edits;
    EditMap linked_edits;
    Names before;
    Names now;
    if (base) {
        out->bound_ = base->bound_;
        out->linked_ = base->linked_;
        std::size_t differing = 0;
        nodes.diff(base->nodes_, [&](std::uint64_t id, const Node* mine, const Node* theirs) {
            // Counted before the shortcut below, so records with unchanged names use up the limit
            // too. At a limit of 64 the 65th difference gives up.
            if (++differing > limit) return false;
            // Most changed records keep their bindings and links shared with the old record.
            if (mine != nullptr && theirs != nullptr && &*mine->bound == &*theirs->bound &&
                &*mine->styles == &*theirs->styles && same_text(*mine, *theirs))
                return true;
            names_of(theirs, before);
            names_of(mine, now);
            note_edits(id, before.bound, now.bound, bound_edits);
            note_edits(id, before.linked, now.linked, linked_edits);
            return true;
        });
        if (differing > limit) return nullptr;
    } else {
        // Nothing came before, so each name found becomes an addition.
        before = {};
        for (const auto& [id, rec] : nodes) {
            // A text is read even with empty refs, since its runs may link styles.
            if (rec.bound->empty() && model::style_refs_is_empty(*rec.styles) &&
                !model::is_kind<Text>(rec.kind))
                continue;
            names_of(&rec, now);
            note_edits(id, before.bound, now.bound, bound_edits);
            note_edits(id, before.linked, now.linked, linked_edits);
        }
    }
    apply_edits(out->bound_, bound_edits);
    apply_edits(out->linked_, linked_edits);
    return out;
}

std::vector<NodeId> BindingIndex::bound_to(std::span<const std::string_view> refs) const {
    return gather(bound_, refs);
}

std::vector<NodeId> BindingIndex::linking(std::span<const std::string_view> refs) const {
    return gather(linked_, refs);
}

namespace {

constexpr std::size_t kKept = 4;

struct Kept {
    std::mutex mutex;
    std::array<std::shared_ptr<const BindingIndex>, kKept> recent;  // most recent first
};

Kept& kept() {
    static Kept k;
    return k;
}

}  // namespace

std::shared_ptr<const BindingIndex> binding_index(const NodeMap& nodes) {
    std::array<std::shared_ptr<const BindingIndex>, kKept> recent;
    {
        std::lock_guard lock(kept().mutex);
        recent = kept().recent;
    }
    // A map of 4000 layers allows 500 differences; below 512 layers the floor of 64 applies.
    const std::size_t limit = std::max<std::size_t>(64, nodes.size() / 8);
    std::shared_ptr<const BindingIndex> base;
    std::shared_ptr<const BindingIndex> index;
    for (const auto& r : recent) {
        if (!r) continue;
        // The first recent index within the limit is taken, newest first, even if a later one is
        // closer.
        index = BindingIndex::derive(r, nodes, limit);
        if (index) {
            base = r;
            break;
        }
    }
    if (!index) index = BindingIndex::derive(nullptr, nodes);
    std::lock_guard lock(kept().mutex);
    auto& list = kept().recent;
    // The index derived from replaces its base: the map it was made for is an older state of this one.
    auto slot = std::find(list.begin(), list.end(), base ? base : index);
    // With nothing to replace, the oldest entry falls out.
    if (slot == list.end()) slot = list.end() - 1;
    // Entries ahead of the slot move back one place over it: {A, B, C, D} with base C becomes
    // {new, A, B, D}.
    std::move_backward(list.begin(), slot, slot + 1);
    list.front() = index;
    return index;
}

// Brings the newest index up to this map ahead of a query. It never builds from nothing: with no
// index yet, or too many differences, the list stays as it was.
void advance_binding_index(const NodeMap& nodes) {
    std::shared_ptr<const BindingIndex> front;
    {
        std::lock_guard lock(kept().mutex);
        front = kept().recent.front();
    }
    if (!front || front->nodes().same_as(nodes)) return;
    auto index = BindingIndex::derive(front, nodes, std::max<std::size_t>(64, nodes.size() / 8));
    if (!index) return;
    std::lock_guard lock(kept().mutex);
    auto& list = kept().recent;
    // Another thread may have moved the list on meanwhile: then the index joins it as the newest.
    auto slot = std::find(list.begin(), list.end(), front);
    if (slot == list.end()) slot = list.end() - 1;
    std::move_backward(list.begin(), slot, slot + 1);
    list.front() = std::move(index);
}

}  // namespace brendosta::engine
