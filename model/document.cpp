/*
 * Carries out the work that concerns a document as a whole: handing out ids, noting changed nodes,
 * adding pages, checking and repairing the layer tree, relinking text styles and converting
 * colours. The node map is the state they share; record_change notes an id as touched, directly or
 * through the batch open on this thread, and drops the lazily computed values. Passes over the
 * whole tree first copy its links into flat arrays that point into the records, so the arrays have
 * to be rebuilt once a repair has written. Repair runs in a fixed order, since later steps count
 * on the ids, lists and pages that earlier ones put right.
 */
#include "model/document.h"
#include "model/tree_repair.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "base/number_text.h"
#include "base/unicode.h"
#include "model/prototype.h"
#include "model/style_runs.h"
#include "model/text.h"
#include "model/touched_batch.h"

namespace brendosta::model {

namespace {

constexpr std::uint64_t kMaxId = std::numeric_limits<std::uint64_t>::max();
// Bounds a walk up through parents, so that a parent cycle in a damaged document ends it instead
// of looping for ever.
constexpr std::size_t kMaxUpWalk = 10000;

// An IdSet in map form needs a value for each key but only cares about the keys, so all of them
// share this one record instead of allocating their own.
const std::shared_ptr<const bool>& present_record() {
    static const std::shared_ptr<const bool> kPresent = std::make_shared<bool>(true);
    return kPresent;
}

std::string id_text(NodeId id) {
    return base::format_uint(id);
}

// The whole block of a client: low part 0 included (the counter never hands it out).
bool in_client_space(std::uint32_t client, NodeId id) {
    // Client 0 has no block of its own, so any id belongs to it.
    return client == 0 || (id >> 32) == client;
}

// The first id in [from, last] that no node has; none when every one is taken.
std::optional<NodeId> first_free(const NodeMap& nodes, NodeId from, NodeId last) {
    if (from > last) return std::nullopt;
    // Follows the keys for as long as they run on without a gap: with nodes 5, 6 and 8, a search
    // from 5 passes 5 and 6 and gives 7.
    NodeId c = from;
    for (auto it = nodes.lower_bound(from); it != nodes.end() && it.key() == c; ++it) {
        // Tested before the increment, which would leave the range and, at the largest 64-bit
        // value, wrap to 0.
        if (c == last) return std::nullopt;
        ++c;
    }
    return c;
}

// The largest key in [lo, hi], found with O(64) lower-bound probes.
std::optional<NodeId> largest_key_in(const NodeMap& nodes, NodeId lo, NodeId hi) {
    // The probe holds up to the largest key in the range and fails above it, so halving finds that
    // key. With keys 3 and 9 in [0, 15] it holds at 7 and 9 and fails at 11 and 10, which leaves
    // 9.
    auto has_key_from = [&](NodeId x) {
        auto it = nodes.lower_bound(x);
        return it != nodes.end() && it.key() <= hi;
    };
    if (!has_key_from(lo)) return std::nullopt;
    NodeId good = lo, bad_above = hi;  // has_key_from(good) holds; the answer lies in [good, hi]
    if (has_key_from(hi)) return hi;
    // Invariant: has_key_from(good) and !has_key_from(bad_above).
    while (bad_above - good > 1) {
        // Halves the distance rather than the sum, because good + bad_above could overflow for ids
        // near the top.
        NodeId mid = good + (bad_above - good) / 2;
        if (has_key_from(mid))
            good = mid;
        else
            bad_above = mid;
    }
    return good;
}

Page default_page_body() {
    Page page;
    // Channels are fractions of one, so 245 of 255 becomes about 0.961.
    page.background = Color{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1};
    PrototypeSettings& prototype = *page.prototype;
    prototype.device = "None";
    prototype.background = Color{30.0f / 255.0f, 30.0f / 255.0f, 30.0f / 255.0f, 1};
    prototype.custom_size = geom::Vec2{1280, 720};
    return page;
}

// Puts the page into the node map and no further: add_page then lists it in doc.pages, while
// library_components_page records it as the store instead.
NodeId store_new_page(Document& doc, std::string_view name) {
    const NodeId id = take_new_id(doc);
    doc.nodes.insert_or_assign(
        id, std::make_shared<Node>(new_node(id, default_page_body(), std::string(name), 0, 0)));
    record_change(doc, id);
    return id;
}

// The store page id as two plain values (an optional here trips a false uninitialised warning).
struct StoreId {
    bool set = false;
    NodeId id = 0;
    bool is(NodeId key) const { return set && id == key; }
};
StoreId store_id(const Document& doc) {
    if (!doc.libraries || !doc.libraries->store) return {};
    return StoreId{true, *doc.libraries->store};
}

// The store is a page kept apart: it hangs from nothing and must not be in the page list as well.
bool valid_store_page(const Document& doc, NodeId id) {
    const Node* n = doc.nodes.find(id);
    return n != nullptr && is_kind<Page>(n->kind) && !n->parent &&
           std::find(doc.pages.begin(), doc.pages.end(), id) == doc.pages.end();
}

// The nodes of the map in key order with their tree links copied into flat arrays, so that the
// whole-document passes mark nodes in arrays and look ids up without walking the map. Ids are found
// through a direct table when they are dense (the usual case), else by binary search.
struct DenseNodes {
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    // Ascending, as the map is walked in key order; the binary search in index depends on it.
    std::vector<NodeId> keys;
    // These point into the map's records, so the whole structure is stale once a node is mutated
    // or erased.
    std::vector<const Node*> nodes;
    std::vector<NodeId> parent;            // valid where has_parent
    std::vector<std::uint8_t> has_parent;  // 0 or 1
    std::vector<std::uint8_t> is_page;

    explicit DenseNodes(const NodeMap& map) {
        const std::size_t n = map.size();
        keys.reserve(n);
        nodes.reserve(n);
        parent.reserve(n);
        has_parent.reserve(n);
        is_page.reserve(n);
        for (auto it = map.begin(); it != map.end(); ++it) {
            const Node& node = it.value();
            keys.push_back(it.key());
            nodes.push_back(&node);
            // A missing parent is stored as 0, which could also be a real id; has_parent tells the
            // two apart.
            parent.push_back(node.parent.value_or(0));
            has_parent.push_back(node.parent ? 1 : 0);
            is_page.push_back(is_kind<Page>(node.kind) ? 1 : 0);
        }
        // The table is built when the keys span at most 4 * n + 64: 100 nodes with ids 1 to 400
        // qualify (399 against 464), while 100 nodes reaching from 1 to 5000 would waste memory
        // and use the binary search. Slots hold index + 1 in 32 bits, hence the limit on n.
        if (n != 0 && n < std::numeric_limits<std::uint32_t>::max() &&
            keys.back() - keys.front() <= 4 * n + 64) {
            first_ = keys.front();
            table_.assign(static_cast<std::size_t>(keys.back() - keys.front()) + 1, 0);
            for (std::size_t i = 0; i < n; ++i)
                table_[static_cast<std::size_t>(keys[i] - first_)] = static_cast<std::uint32_t>(i + 1);
        }
    }

    std::size_t index(NodeId id) const {
        if (!table_.empty()) {
            // The lower bound is tested first, because the unsigned difference would wrap for an
            // id below first_.
            if (id < first_ || id - first_ >= table_.size()) return kNone;
            const std::uint32_t slot = table_[static_cast<std::size_t>(id - first_)];
            return slot == 0 ? kNone : slot - 1;
        }
        auto it = std::lower_bound(keys.begin(), keys.end(), id);
        return it != keys.end() && *it == id ? static_cast<std::size_t>(it - keys.begin()) : kNone;
    }
    // True when the node at index ci exists and names `key` as its parent.
    bool child_of(std::size_t ci, NodeId key) const {
        return ci != kNone && has_parent[ci] != 0 && parent[ci] == key;
    }
    std::size_t size() const { return keys.size(); }

  private:
    NodeId first_ = 0;
    std::vector<std::uint32_t> table_;  // id - first_ -> index + 1; 0 where no node
};

// Marks the nodes reachable from the parentless pages, following only children that exist and name
// the visited node as their parent.
std::vector<bool> reachable_marks(const DenseNodes& dense) {
    std::vector<bool> seen(dense.size(), false);
    // An explicit stack instead of recursion, so that very deep nesting cannot exhaust the call
    // stack.
    std::vector<std::size_t> stack;
    for (std::size_t i = 0; i < dense.size(); ++i)
        if (dense.is_page[i] != 0 && dense.has_parent[i] == 0) stack.push_back(i);
    while (!stack.empty()) {
        const std::size_t i = stack.back();
        stack.pop_back();
        // A node can be on the stack twice when its parent lists it twice; the second visit ends
        // here.
        if (seen[i]) continue;
        seen[i] = true;
        const NodeId key = dense.keys[i];
        for (NodeId c : dense.nodes[i]->children) {
            const std::size_t ci = dense.index(c);
            if (dense.child_of(ci, key) && !seen[ci]) stack.push_back(ci);
        }
    }
    return seen;
}

// Tells repeated ids within one children list by stamping each id with the number of the list it was
// last seen in: existing nodes in an array, missing ids (rare, but a damaged file may list many) in a
// hash map that is never cleared, so every list costs only its own length.
class SeenInList {
  public:
    explicit SeenInList(std::size_t nodes) : stamp_(nodes, 0) {}
    // Has to be called before each list, the first included: lists count from 1, so that the
    // initial stamp 0 means never seen.
    void next_list() { ++list_; }
    // True when the id (at index i, or kNone) was seen before in this list.
    bool check_and_add(NodeId id, std::size_t i) {
        // operator[] starts a new missing id at 0, the same unseen state that stamp_ begins with.
        std::uint64_t& stamp = i == DenseNodes::kNone ? missing_[id] : stamp_[i];
        if (stamp == list_) return true;
        stamp = list_;
        return false;
    }

  private:
    std::vector<std::uint64_t> stamp_;
    std::unordered_map<NodeId, std::uint64_t> missing_;
    std::uint64_t list_ = 0;
};

// Calls f on every colour a list of paints holds: a solid paint's colour and each gradient stop's, in
// order. Works on const and mutable lists alike.
template <class Paints, class F>
void for_each_paint_color(Paints& paints, F& f) {
    // Kinds of paint other than these two are passed over without a call.
    for (auto& p : paints) {
        if (auto* solid = paint_if<SolidPaint>(&p.kind)) {
            f(solid->color);
        } else if (auto* gradient = paint_if<Gradient>(&p.kind)) {
            for (auto& stop : gradient->stops)
                f(stop.color);
        }
    }
}

// Calls f on every colour the node holds, in the order the profile change converts them. Works on
// const and mutable nodes alike.
template <class N, class F>
requires std::is_same_v<std::remove_const_t<N>, Node>
void for_each_node_color(N& n, F& f) {
    for_each_paint_color(n.fills, f);
    for_each_paint_color(n.strokes, f);
    for (auto& e : n.effects)
        for_each_effect_color(e, f);
    // extras is followed only after grids() has shown that there are grids to visit.
    if (!n.grids().empty())
        for (auto& g : n.extras->grids)
            f(g.color);
    if (auto* page = std::get_if<Page>(&n.kind)) {
        f(page->background);
        f(page->prototype->background);
    }
    if (auto* text = std::get_if<Text>(&n.kind)) {
        auto& data = **text;
        if (data.style.fills) for_each_paint_color(*data.style.fills, f);
        for (auto& run : data.runs)
            if (run.style.fills) for_each_paint_color(*run.style.fills, f);
    }
    auto overlay_colors = [&](auto& interactions) {
        for (auto& interaction : interactions)
            for_each_action(interaction.actions, [&](auto& action) {
                if (auto* open = std::get_if<OpenOverlay>(&action.kind))
                    if (open->background) f(*open->background);
            });
    };
    // Interactions are read through items() but have to be changed through edit(), and an empty
    // list is not opened for editing at all.
    if constexpr (std::is_const_v<N>)
        overlay_colors(n.interactions.items());
    else if (!n.interactions.empty())
        n.interactions.edit(overlay_colors);
}

// Uses the very walk that converts colours, with a visitor that just notes a hit, so finding and
// converting cannot disagree about which nodes hold any.
bool node_holds_colors(const Node& n) {
    bool any = false;
    auto look = [&](const Color&) { any = true; };
    for_each_node_color(n, look);
    return any;
}

}  // namespace

// ---- IdSet

bool IdSet::insert(NodeId id) {
    // The ids sit either sorted in near_, up to kInline of them, or all in map_, not in both. A
    // zero count with a filled map means the map form; with an empty map it is an empty set, which
    // starts inline.
    if (near_count_ > 0 || map_.empty()) {
        NodeId* end = near_ + near_count_;
        NodeId* at = std::lower_bound(near_, end, id);
        if (at != end && *at == id) return false;
        if (near_count_ < kInline) {
            // Makes room at the sorted position by shifting the larger ids up one place; the count
            // tested above guarantees a free slot at the end.
            std::move_backward(at, end, end + 1);
            *at = id;
            ++near_count_;
            return true;
        }
        // The inline array is full, so its ids move to a map together with the new one, which is
        // slipped in at its sorted position to keep the appends ascending.
        base::PMap<bool>::Builder b;
        for (NodeId* p = near_; p != at; ++p)
            b.append(*p, present_record());
        b.append(id, present_record());
        for (NodeId* p = at; p != end; ++p)
            b.append(*p, present_record());
        map_ = b.finish();
        // From here on the zero count sends the other methods to the map.
        near_count_ = 0;
        return true;
    }
    if (map_.contains(id)) return false;
    map_.insert_or_assign(id, present_record());
    return true;
}

bool IdSet::erase(NodeId id) {
    // A set in map form stays there however far it shrinks; once it is empty, the next insert
    // starts inline again.
    if (near_count_ == 0) return map_.erase(id);
    NodeId* end = near_ + near_count_;
    NodeId* at = std::lower_bound(near_, end, id);
    if (at == end || *at != id) return false;
    std::move(at + 1, end, at);
    --near_count_;
    return true;
}

bool IdSet::contains(NodeId id) const {
    if (near_count_ == 0) return map_.contains(id);
    const NodeId* end = near_ + near_count_;
    return std::binary_search(near_, end, id);
}

std::vector<NodeId> IdSet::to_vector() const {
    return std::vector<NodeId>(begin(), end());
}

IdSet IdSet::from_sorted(const std::vector<NodeId>& ids) {
    IdSet s;
    // The ids must be ascending and without repeats, because a long list is appended to the map
    // just as it comes. Short ones go through insert and stay inline.
    if (ids.size() <= kInline) {
        for (NodeId id : ids)
            s.insert(id);
        return s;
    }
    base::PMap<bool>::Builder b;
    for (NodeId id : ids)
        b.append(id, present_record());
    s.map_ = b.finish();
    return s;
}

bool IdSet::operator==(const IdSet& other) const {
    // Equal sets may be stored differently, one inline and the other in a map that has shrunk, so
    // anything but two zero counts is compared id by id.
    if (near_count_ == 0 && other.near_count_ == 0) return map_ == other.map_;
    return size() == other.size() && std::equal(begin(), end(), other.begin());
}

// ---- Document

Document new_document(std::string name) {
    Document doc;
    doc.name = std::move(name);
    return doc;
}

bool same_saved_content(const Document& a, const Document& b) {
    // Libraries are shared through a pointer: the same pointer, or none on both sides, settles it
    // without comparing contents.
    const bool libraries_equal =
        a.libraries == b.libraries || (a.libraries && b.libraries && *a.libraries == *b.libraries);
    // Client id, touched ids, indexes and lazy values are left out, so two documents that differ
    // in those alone count as the same.
    return a.name == b.name && a.pages == b.pages && a.nodes == b.nodes && a.next_id == b.next_id &&
           a.styles == b.styles && a.variables == b.variables && a.current_page == b.current_page &&
           a.document_colors == b.document_colors && a.comments == b.comments && libraries_equal &&
           a.color_profile == b.color_profile && a.image_presets == b.image_presets &&
           a.annotation_categories == b.annotation_categories && a.dev_snapshots == b.dev_snapshots;
}

void reset_lazy_values(Document& doc) {
    // A hit index already computed is moved to hit_index_base before the reset, after which there
    // would be nothing left to take.
    if (auto index = doc.lazy.peek<kHitIndex>()) doc.hit_index_base = std::move(*index);
    doc.lazy.reset();
}

namespace {
// The innermost batch open on this thread; each batch remembers the one it was opened inside, so
// they nest.
thread_local TouchedBatch* t_touched_batch = nullptr;
// The last three ids the open batch marked, most recently marked first; all the first id until others
// come. Beside the batch rather than in it, so that a batch kept ready but never opened stays as small.
thread_local struct {
    NodeId ids[3];
    bool set = false;
} t_recent;
}  // namespace

void record_change(Document& doc, NodeId id) {
    // A batch serves just the document it was opened on; changes to another document go straight
    // into that one's touched set.
    if (TouchedBatch* b = t_touched_batch; b != nullptr && &b->doc_ == &doc) {
        b->mark(id);
    } else {
        doc.touched.insert(id);
    }
    reset_lazy_values(doc);
}

void TouchedBatch::mark(NodeId id) {
    // A layer is mostly written a property at a time, its parent's list in between: the ids marked last
    // are held already. Most recently marked first, so that the parent stays among them.
    NodeId* recent = t_recent.ids;
    // The first mark fills all three places, so that no leftover id from an earlier batch can pass
    // for held.
    if (!t_recent.set) {
        recent[0] = recent[1] = recent[2] = id;
        t_recent.set = true;
    } else if (id == recent[0]) {
        return;
    } else if (id == recent[1]) {
        std::swap(recent[0], recent[1]);
        return;
    } else {
        // With 7, 3, 5 held, marking 5 gives 5, 7, 3 and stores nothing, while marking 9 gives 9,
        // 7, 3 and forgets 5. Should 5 come back it is stored again, which is harmless because
        // repeats fall out in the set or in the merge.
        const bool held = id == recent[2];
        recent[2] = recent[1];
        recent[1] = recent[0];
        recent[0] = id;
        if (held) return;
    }
    // The first kAtOnce ids go directly into the touched set; later ones are collected for a
    // single merge when the batch closes.
    if (++at_once_ > kAtOnce) {
        ids_.push_back(id);
    } else {
        doc_.touched.insert(id);
    }
}

void add_to_touched(Document& doc, std::vector<NodeId>& ids) {
    if (ids.empty()) return;
    // Into the open batch's list: one merge when it closes.
    if (TouchedBatch* b = t_touched_batch; b != nullptr && &b->doc_ == &doc) {
        b->ids_.insert(b->ids_.end(), ids.begin(), ids.end());
        // The caller's list comes back empty on each path, here as after a merge.
        ids.clear();
        return;
    }
    if (!std::is_sorted(ids.begin(), ids.end())) std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // Few ids, or few beside a large set, are inserted one by one; otherwise the set is rebuilt in
    // one pass. With 100 ids the rebuild is chosen as long as touched holds no more than 1600.
    if (ids.size() < 32 || ids.size() * 16 < doc.touched.size()) {
        for (NodeId id : ids)
            doc.touched.insert(id);
    } else {
        std::vector<NodeId> merged;
        merged.reserve(doc.touched.size() + ids.size());
        auto next = ids.begin();
        // Both sides ascend: smaller new ids go in ahead of each touched id, and one present on
        // both sides is stepped over so that it is written once. from_sorted needs exactly such a
        // list.
        for (NodeId id : doc.touched) {
            for (; next != ids.end() && *next < id; ++next)
                merged.push_back(*next);
            if (next != ids.end() && *next == id) ++next;
            merged.push_back(id);
        }
        merged.insert(merged.end(), next, ids.end());
        doc.touched = IdSet::from_sorted(merged);
    }
    ids.clear();
}

TouchedBatch::TouchedBatch(Document& doc) : doc_(doc), outer_(t_touched_batch) {
    t_touched_batch = this;
    // The recent ids must be forgotten on opening and on closing, or an id held by one batch would
    // be skipped in another that has not stored it.
    t_recent.set = false;
}

TouchedBatch::~TouchedBatch() {
    // Goes back to the outer batch first: add_to_touched then passes the ids on to it if it serves
    // the same document, and merges them into the touched set otherwise. Batches therefore have to
    // close in the reverse order of their opening.
    t_touched_batch = outer_;
    t_recent.set = false;
    if (!ids_.empty()) add_to_touched(doc_, ids_);
}

// ---- Ids

tl::expected<NodeId, IdParseError> parse_node_id(std::string_view text) {
    std::string_view t = base::trim_white_space(text);
    // Only what follows the last colon counts, so "1:23" gives 23 and "12:+7" gives 7.
    if (auto colon = t.rfind(':'); colon != std::string_view::npos) t = t.substr(colon + 1);
    if (t.empty()) return tl::unexpected(IdParseError::empty);
    if (t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return tl::unexpected(IdParseError::invalidDigit);  // a lone sign
    NodeId v = 0;
    for (char ch : t) {
        if (ch < '0' || ch > '9') return tl::unexpected(IdParseError::invalidDigit);
        const auto digit = static_cast<NodeId>(ch - '0');
        // Tested before multiplying, because unsigned arithmetic would wrap unnoticed.
        // 18446744073709551615 still passes: before its last digit v equals the limit. With a
        // final 6 the limit is one lower and the text is refused.
        if (v > (kMaxId - digit) / 10) return tl::unexpected(IdParseError::overflow);
        v = v * 10 + digit;
    }
    return v;
}

IdRange client_id_range(std::uint32_t client) {
    // Client 2 gets 8589934593 to 12884901887. Id 0, and the low part 0 of each block, lie outside
    // the range, so they are not handed out.
    if (client == 0) return IdRange{1, kMaxId};
    const NodeId base = static_cast<NodeId>(client) << 32;
    return IdRange{base + 1, base + 0xFFFF'FFFFull};
}

// Starts at next_id and passes over ids that nodes already hold: with next_id 5 and nodes 5 and 6
// it gives 7 and leaves next_id at 8. The id is not entered in the map, so the caller has to store
// a node under it.
NodeId take_new_id(Document& doc) {
    const IdRange r = client_id_range(doc.client_id);
    const NodeId from = doc.next_id;
    std::optional<NodeId> id;
    if (from >= r.first && from <= r.last) id = first_free(doc.nodes, from, r.last);
    // A counter below the space, or a space used up to its end: the lowest free id of the space.
    if (!id) id = first_free(doc.nodes, r.first, r.last);
    // A full space cannot be held in memory.
    if (!id) return r.last;
    // One past the end would be the next client's block, or wrap for client 0, so the counter
    // returns to the lowest free id instead. That search leaves out r.last, which is being handed
    // out but is not in the map yet.
    if (*id < r.last)
        doc.next_id = *id + 1;
    else
        doc.next_id = first_free(doc.nodes, r.first, r.last - 1).value_or(r.last);
    return *id;
}

void adopt_id(Document& doc, NodeId id) {
    // An id from another client's block, or one below the counter, cannot collide with what the
    // counter gives next and changes nothing.
    if (!in_client_space(doc.client_id, id) || id < doc.next_id) return;
    const IdRange r = client_id_range(doc.client_id);
    doc.next_id = id < r.last ? id + 1 : r.last;
}

void enter_client_id_space(Document& doc, std::uint32_t client) {
    const IdRange r = client_id_range(client);
    // Unlike r.first this includes the block's low part 0, so a node stored under it is seen as
    // well.
    const NodeId space_lo = client == 0 ? 0 : static_cast<NodeId>(client) << 32;
    // The old counter is worth keeping only if the client stays the same; for a new one the search
    // starts from the block's first id.
    NodeId value = client == doc.client_id ? doc.next_id : 0;
    value = std::max(value, r.first);
    // The counter ends up past the largest id present: with client 0, a counter of 12 and nodes up
    // to 40 it becomes 41. It stops at the end of the block.
    if (auto c = largest_key_in(doc.nodes, space_lo, r.last); c && *c >= value)
        value = *c < r.last ? *c + 1 : r.last;
    doc.client_id = client;
    doc.next_id = std::min(value, r.last);
}

std::uint32_t highest_client_id(const Document& doc) {
    std::uint32_t high = 0;
    auto take = [&](std::uint64_t id) { high = std::max(high, static_cast<std::uint32_t>(id >> 32)); };
    // Jump from client block to client block: one probe per client present.
    for (auto it = doc.nodes.lower_bound(0); it != doc.nodes.end();) {
        const std::uint64_t client = it.key() >> 32;
        take(it.key());
        // Without this stop, (client + 1) << 32 would wrap to 0 for the last block and the loop
        // would begin again.
        if (client == 0xFFFF'FFFFull) break;
        it = doc.nodes.lower_bound((client + 1) << 32);
    }
    // Comments, styles, variables, collections and modes carry client numbers in their ids too, so
    // a client that left no node behind still counts. Text ids that yield no number are skipped.
    for (const Comment& c : doc.comments)
        take(c.id);
    for (const Style& s : doc.styles)
        if (auto n = id_number(s.id, "S:")) take(*n);
    for (const Variable& v : doc.variables.variables)
        if (auto n = id_number(v.id, "VariableID:")) take(*n);
    for (const Collection& c : doc.variables.collections) {
        if (auto n = id_number(c.id, "VariableCollectionId:")) take(*n);
        for (const Mode& m : c.modes)
            if (auto n = mode_id_number(m.id)) take(*n);
    }
    return high;
}

// ---- Queries

const Style* style_by_id_or_name(const Document& doc, std::string_view text) {
    // The first style in list order that matches in either way is returned, as a pointer into the
    // document's own list.
    for (const Style& s : doc.styles)
        if (s.id == text || s.name == text) return &s;
    return nullptr;
}

bool is_divider_page(const Document& doc, NodeId id) {
    const Node* n = doc.nodes.find(id);
    // A page named "---" stops being a divider as soon as it holds a layer.
    return n != nullptr && is_kind<Page>(n->kind) && n->children.empty() && n->name.starts_with('-');
}

bool has_content_page(const Document& doc) {
    for (NodeId id : doc.pages)
        if (!is_divider_page(doc, id)) return true;
    return false;
}

bool uses_gamepad(const Document& doc) {
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it)
        for (const Interaction& interaction : it.value().interactions)
            if (interaction_uses_gamepad(interaction)) return true;
    return false;
}

// ---- Pages

NodeId add_page(Document& doc, std::string_view name) {
    const NodeId id = store_new_page(doc, name);
    doc.pages.push_back(id);
    return id;
}

std::optional<NodeId> existing_library_components_page(const Document& doc) {
    if (!doc.libraries) return std::nullopt;
    const auto& store = doc.libraries->store;
    // A recorded id is not enough: if that page is gone, has a parent or is in the page list, the
    // document counts as having no store.
    if (store && valid_store_page(doc, *store)) return *store;
    return std::nullopt;
}

NodeId library_components_page(Document& doc) {
    if (auto existing = existing_library_components_page(doc)) return *existing;
    const NodeId id = store_new_page(doc, "Library components");
    // Recording the new page as the store lets the next call find it rather than make another.
    libraries_mut(doc).store = id;
    return id;
}

bool in_library_components_page(const Document& doc, NodeId id) {
    const auto store = existing_library_components_page(doc);
    if (!store) return false;
    NodeId cur = id;
    // Climbs to the nearest page and compares it with the store; the store page itself therefore
    // counts as inside. A missing node, a root that is no page or a walk past the limit gives
    // false.
    for (std::size_t step = 0; step <= kMaxUpWalk; ++step) {
        const Node* n = doc.nodes.find(cur);
        if (n == nullptr) return false;
        if (is_kind<Page>(n->kind)) return cur == *store;
        if (!n->parent || step == kMaxUpWalk) return false;
        cur = *n->parent;
    }
    return false;
}

Libraries& libraries_mut(Document& doc) {
    if (!doc.libraries) doc.libraries = std::make_shared<Libraries>();
    // Libraries shared with another document are copied first, so that writing through the
    // returned reference does not show there. The cast away from const relies on this sole
    // ownership, and the reference should not be kept once the document is copied.
    if (!base::is_sole_owner(doc.libraries)) doc.libraries = std::make_shared<Libraries>(*doc.libraries);
    return const_cast<Libraries&>(*doc.libraries);
}

// ---- Checks

IdSet reachable_node_ids(const Document& doc) {
    const DenseNodes dense(doc.nodes);
    const std::vector<bool> seen = reachable_marks(dense);
    // The arrays are in key order, so the ids come out ascending, as from_sorted requires.
    std::vector<NodeId> ids;
    for (std::size_t i = 0; i < dense.size(); ++i)
        if (seen[i]) ids.push_back(dense.keys[i]);
    return IdSet::from_sorted(ids);
}

// Changes nothing and collects each problem as text; settle_document_nodes takes an empty result
// as leave to skip the repair.
std::vector<std::string> check_tree(const Document& doc) {
    std::vector<std::string> problems;
    const DenseNodes dense(doc.nodes);
    const std::size_t n = dense.size();

    // listed[i]: node i appears in the children of the node its `parent` names.
    std::vector<bool> listed(n, false);
    // Needs a pass of its own before anything is reported, because a parent may come after its
    // child in key order.
    for (std::size_t i = 0; i < n; ++i) {
        const NodeId key = dense.keys[i];
        for (NodeId c : dense.nodes[i]->children)
            if (const std::size_t ci = dense.index(c); dense.child_of(ci, key)) listed[ci] = true;
    }

    const std::unordered_set<NodeId> pages(doc.pages.begin(), doc.pages.end());
    const StoreId store = store_id(doc);
    SeenInList seen(n);
    for (std::size_t i = 0; i < n; ++i) {
        const NodeId key = dense.keys[i];
        const Node& node = *dense.nodes[i];
        if (key != node.id)
            problems.push_back(fmt::format("node key {} has id {}", id_text(key), id_text(node.id)));

        seen.next_list();
        for (NodeId c : node.children) {
            const std::size_t ci = dense.index(c);
            if (seen.check_and_add(c, ci))
                problems.push_back(fmt::format("child {} listed twice in {}", id_text(c), id_text(key)));
            if (ci == DenseNodes::kNone)
                problems.push_back(fmt::format("child {} of {} missing", id_text(c), id_text(key)));
            else if (!dense.child_of(ci, key))
                problems.push_back(
                    fmt::format("child {} of {} has another parent", id_text(c), id_text(key)));
        }

        // Also catches a parent that does not exist, since no list can then have marked the node.
        if (node.parent && !listed[i])
            problems.push_back(
                fmt::format("{} not listed in parent {}", id_text(key), id_text(*node.parent)));

        const bool is_page = dense.is_page[i] != 0;
        // A page belongs either in the page list or in the store's place, and a listed id must be
        // a page.
        const bool listed_page = !pages.empty() && pages.count(key) != 0;
        if (listed_page && !is_page) {
            problems.push_back(fmt::format("page list mismatch for {}", id_text(key)));
        } else if (is_page) {
            if (!listed_page && !store.is(key))
                problems.push_back(fmt::format("page list mismatch for {}", id_text(key)));
            if (node.parent) problems.push_back(fmt::format("page {} has a parent", id_text(key)));
        }
    }

    // Finds what the link checks cannot: two layers that name and list each other agree on each
    // link, yet no page leads to them.
    const std::vector<bool> reached = reachable_marks(dense);
    for (std::size_t i = 0; i < n; ++i)
        if (!reached[i])
            problems.push_back(
                fmt::format("{} is not under a page (cycle or detached)", id_text(dense.keys[i])));
    return problems;
}

// ---- Repair

namespace {

// The page layers with nowhere to hang are put on: the first listed page that is a real page (not the
// library store), else any such page, else a new "Page 1".
NodeId home_page_for_repairs(Document& doc) {
    const StoreId store = store_id(doc);
    // Each id is tested because this runs in the middle of a repair, when the page list may still
    // name missing nodes or plain layers.
    auto usable = [&](NodeId id) {
        const Node* n = doc.nodes.find(id);
        return n != nullptr && is_kind<Page>(n->kind) && !store.is(id);
    };
    for (NodeId id : doc.pages)
        if (usable(id)) return id;
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it)
        if (usable(it.key())) return it.key();
    enter_client_id_space(doc, doc.client_id);  // the new page's id above every id in the map
    return add_page(doc, "Page 1");
}

std::string layer_label(const Node& n) {
    return fmt::format("{} \"{}\"", id_text(n.id), n.name);
}

}  // namespace

// When repairs is given, it gets a line for each layer moved or left out; the other corrections
// are made without one.
void normalize_loaded_document(Document& doc, std::vector<std::string>* repairs) {
    // 1. Ids equal their keys; pages hang from nothing.
    {
        // Keys are gathered first and changed afterwards, so that the map is not written to while
        // it is being walked. Records that are already right stay untouched.
        std::vector<NodeId> fix;
        for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
            const Node& n = it.value();
            if (n.id != it.key() || (is_kind<Page>(n.kind) && n.parent)) fix.push_back(it.key());
        }
        for (NodeId key : fix) {
            Node* n = doc.nodes.mutate(key);
            n->id = key;
            if (is_kind<Page>(n->kind)) n->parent.reset();
        }
    }

    // 2. Children lists keep existing nodes that name this node as parent, each once, in order.
    auto dense = std::make_unique<DenseNodes>(doc.nodes);
    {
        std::vector<std::pair<NodeId, std::vector<NodeId>>> rewrites;
        SeenInList seen(dense->size());
        for (std::size_t i = 0; i < dense->size(); ++i) {
            const NodeId key = dense->keys[i];
            const auto& children = dense->nodes[i]->children;
            seen.next_list();
            // The list is copied only once an entry has to go: for 4, 5, 5, 6 nothing happens up
            // to the second 5, then kept starts as 4, 5 and the 6 is added.
            std::vector<NodeId> kept;
            bool changed = false;
            for (std::size_t k = 0; k < children.size(); ++k) {
                const NodeId c = children[k];
                const std::size_t ci = dense->index(c);
                const bool keep = dense->child_of(ci, key) && !seen.check_and_add(c, ci);
                if (keep) {
                    if (changed) kept.push_back(c);
                } else if (!changed) {
                    changed = true;
                    kept.assign(children.begin(), children.begin() + static_cast<std::ptrdiff_t>(k));
                }
            }
            if (changed) rewrites.emplace_back(key, std::move(kept));
        }
        for (auto& [key, kept] : rewrites)
            doc.nodes.mutate(key)->children = std::move(kept);
        // The rewrites changed records that the arrays point to, so they are built again before
        // the next step reads them.
        if (!rewrites.empty()) dense = std::make_unique<DenseNodes>(doc.nodes);
    }

    // 2b. Layers no page reaches (a parent that is missing or does not list them, a parent-child cycle)
    // are put back rather than lost: onto their parent when it is reached and can hold layers, else onto
    // a page. A cycle is cut where the walk up from a layer meets itself.
    {
        const std::size_t n = dense->size();
        std::vector<bool> reached = reachable_marks(*dense);
        std::vector<bool> listed(n, false);
        for (std::size_t i = 0; i < n; ++i)
            for (NodeId c : dense->nodes[i]->children)
                if (const std::size_t ci = dense->index(c); dense->child_of(ci, dense->keys[i]))
                    listed[ci] = true;
        struct Move {
            NodeId layer;
            std::optional<NodeId> onto;  // none: the home page
            std::optional<NodeId> unlist_from;
            std::string_view why;
        };
        std::vector<Move> moves;
        // Holds the number of the walk that last passed each node, which spares clearing it
        // between walks. Walks count from 1, so 0 means not passed.
        std::vector<std::uint32_t> walk_mark(n, 0);
        std::uint32_t walk = 0;
        std::vector<std::size_t> stack;
        for (std::size_t i = 0; i < n; ++i) {
            if (reached[i] || dense->is_page[i] != 0) continue;
            ++walk;
            // Climbs to the top of the detached piece so that it moves as a whole and its inner
            // links survive. If 12 is listed in 11 and 11 in 10, and 10 names a missing parent,
            // the walk from 12 ends at 10 and only 10 is moved.
            std::size_t top = i;
            Move move{dense->keys[top], std::nullopt, std::nullopt, {}};
            while (true) {
                walk_mark[top] = walk;
                move.layer = dense->keys[top];
                if (dense->has_parent[top] == 0) {
                    move.why = "had no parent";
                    break;
                }
                const std::size_t pi = dense->index(dense->parent[top]);
                if (pi == DenseNodes::kNone) {
                    move.why = "had a parent that doesn't exist";
                    break;
                }
                // A reached parent cannot list the layer here, or the layer would be reached too.
                // If the parent is itself unreached, the layer goes to the home page rather than
                // into another detached piece.
                if (reached[pi] || !listed[top]) {
                    move.why = "had a parent that doesn't list it";
                    if (reached[pi] && is_container(dense->nodes[pi]->kind)) move.onto = dense->keys[pi];
                    break;
                }
                // With 20 and 21 naming and listing each other, the walk from 20 climbs to 21 and
                // finds 20 marked already. So 21 moves onto the home page and leaves the list of
                // 20, which stays below 21.
                if (walk_mark[pi] == walk) {
                    move.why = "was part of a parent-child cycle";
                    move.unlist_from = dense->keys[pi];
                    break;
                }
                top = pi;
            }
            // The layer and everything below it is reached now.
            reached[top] = true;
            stack.assign(1, top);
            while (!stack.empty()) {
                const std::size_t k = stack.back();
                stack.pop_back();
                for (NodeId c : dense->nodes[k]->children) {
                    const std::size_t ci = dense->index(c);
                    // In a cycle the way down comes back to the top; its mark ends the loop there.
                    if (dense->child_of(ci, dense->keys[k]) && !reached[ci]) {
                        reached[ci] = true;
                        stack.push_back(ci);
                    }
                }
            }
            moves.push_back(move);
        }
        if (!moves.empty()) {
            dense.reset();  // points into records about to change
            // Settled once before the moves, as it may have to add a page to the map.
            const NodeId home = home_page_for_repairs(doc);
            for (const Move& m : moves) {
                // In a cut cycle the old parent still lists the layer, and it must not stand in
                // two lists.
                if (m.unlist_from) model::erase(doc.nodes.mutate(*m.unlist_from)->children, m.layer);
                const NodeId onto = m.onto.value_or(home);
                doc.nodes.mutate(m.layer)->parent = onto;
                doc.nodes.mutate(onto)->children.push_back(m.layer);
                if (repairs) {
                    const Node& target = *doc.nodes.find(onto);
                    repairs->push_back(fmt::format(
                        "layer {} {}: it was moved onto {} {}", layer_label(*doc.nodes.find(m.layer)), m.why,
                        is_kind<Page>(target.kind) ? "page" : "layer", layer_label(target)));
                }
            }
            dense = std::make_unique<DenseNodes>(doc.nodes);
        }
    }

    // 3. Whatever no page reaches goes.
    {
        // Worked out afresh from the links as the moves left them; the marks used above belonged
        // to the earlier state.
        const std::vector<bool> reached = reachable_marks(*dense);
        std::vector<NodeId> drop;
        for (std::size_t i = 0; i < dense->size(); ++i)
            if (!reached[i]) drop.push_back(dense->keys[i]);
        dense.reset();  // points into records about to go
        for (NodeId id : drop) {
            if (repairs)
                if (const Node* gone = doc.nodes.find(id))
                    repairs->push_back(
                        fmt::format("layer {} was left out: no page holds it", layer_label(*gone)));
            doc.nodes.erase(id);
        }
    }

    // 4. Dev snapshots only of layers still ready for dev and changed, rooted at that layer.
    {
        // Follows the removal of layers, so that snapshots of those just dropped go as well.
        std::vector<NodeId> drop;
        for (auto it = doc.dev_snapshots.begin(); it != doc.dev_snapshots.end(); ++it) {
            const Node* n = doc.nodes.find(it.key());
            const DevSnapshot& snap = it.value();
            const bool keep = n != nullptr && n->dev_status == DevStatus::readyForDev && n->dev_changed &&
                              !snap.nodes.empty() && snap.nodes.front() && snap.nodes.front()->id == it.key();
            if (!keep) drop.push_back(it.key());
        }
        for (NodeId id : drop)
            doc.dev_snapshots.erase(id);
    }

    // 5. The store page must be an existing Page.
    if (doc.libraries && doc.libraries->store) {
        // Has to come before the page list is rebuilt, which leaves the store out; a wrong store
        // id is cleared by then.
        const Node* n = doc.nodes.find(*doc.libraries->store);
        if (n == nullptr || !is_kind<Page>(n->kind)) libraries_mut(doc).store.reset();
    }

    // 6. The page list: existing Pages other than the store, each once; then the unlisted Pages.
    {
        const StoreId store = store_id(doc);
        auto is_listable = [&](NodeId id) {
            const Node* n = doc.nodes.find(id);
            return n != nullptr && is_kind<Page>(n->kind) && !store.is(id);
        };
        // The first mention of a page decides its place and repeats are dropped; pages that were
        // not listed follow in ascending id order.
        std::vector<NodeId> pages;
        std::unordered_set<NodeId> listed;
        for (NodeId id : doc.pages)
            if (is_listable(id) && listed.insert(id).second) pages.push_back(id);
        for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it)
            if (is_kind<Page>(it.value().kind) && !store.is(it.key()) && !listed.count(it.key()))
                pages.push_back(it.key());
        doc.pages = std::move(pages);
    }

    // 7. A file has at least one page.
    if (doc.pages.empty()) doc.current_page = add_page(doc, "Page 1");

    // 8. The counter above every id of this client's space.
    enter_client_id_space(doc, doc.client_id);

    // 9. The page on show is one of the pages.
    if (!doc.current_page ||
        std::find(doc.pages.begin(), doc.pages.end(), *doc.current_page) == doc.pages.end()) {
        doc.current_page = doc.pages.empty() ? std::nullopt : std::optional<NodeId>(doc.pages.front());
    }

    // 10.
    relink_text_styles(doc);
}

void normalize_loaded_document(Document& doc) {
    normalize_loaded_document(doc, nullptr);
}

void settle_document_nodes(Document& doc) {
    // A sound tree skips the costlier repair steps, but text styles are relinked either way.
    if (!check_tree(doc).empty()) {
        normalize_loaded_document(doc);  // relinks the text styles last
        return;
    }
    relink_text_styles(doc);
}

void relink_text_styles(Document& doc) {
    // The pointers lead into doc.styles, which stays unchanged while the loops below write to
    // nodes.
    std::unordered_map<std::string, const TextStyle*> lookup;
    for (const Style& s : doc.styles)
        if (const auto* text = std::get_if<StyleText>(&s.kind)) lookup[s.id] = &text->style;

    std::vector<NodeId> candidates;
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
        const Node& n = it.value();
        const auto* text = std::get_if<Text>(&n.kind);
        if (text == nullptr || !n.styles->text) continue;
        // A layer qualifies if it names a text style while none of its spans carries a style id;
        // one span that has an id is enough to leave the layer as it is.
        bool carries = false;
        for (const TextSpan& span : text_style_spans(**text))
            if (span.style->style_id) {
                carries = true;
                break;
            }
        if (!carries) candidates.push_back(it.key());
    }

    for (NodeId id : candidates) {
        const Node& current = *doc.nodes.find(id);
        const TextData& before = *std::get<Text>(current.kind);
        // Works on a copy, so that a layer which turns out unchanged is not written to.
        TextData text = before;
        const std::string& ref = *current.styles->text;
        // Spans that look exactly like the named style get its id, while those that differ go
        // without. If the style no longer exists, no span gets one.
        if (auto found = lookup.find(ref); found != lookup.end()) {
            const TextStyle& value = *found->second;
            if (text_styles_equal(text.style, value)) text.style.style_id = ref;
            for (StyleRun& run : text.runs)
                if (text_styles_equal(run.style, value)) run.style.style_id = ref;
            normalize_style_runs(text);
        }
        // The layer's reference is derived back from its spans: unless they yield one common id,
        // new_ref stays empty and the layer loses its reference.
        CommonStyleId common = common_text_style_id(text);
        std::optional<std::string> new_ref;
        if (auto* s = std::get_if<std::string>(&common)) new_ref = *s;

        const bool text_changed = !(text == before);
        if (!text_changed && new_ref == current.styles->text) continue;
        // current, before and ref look into the record being changed, so nothing below reads them;
        // text and new_ref were worked out beforehand.
        Node* n = doc.nodes.mutate(id);
        if (text_changed) *std::get<Text>(n->kind) = std::move(text);
        n->styles->text = std::move(new_ref);
    }
}

// ---- Colour profile

bool set_color_profile(Document& doc, ColorProfile profile, bool convert) {
    // With convert the stored numbers are recalculated for the new profile; without it they stay
    // and just the document's profile changes.
    if (profile == doc.color_profile) return false;
    if (convert) {
        const std::optional<Matrix3> m = profile_conversion_matrix(doc.color_profile, profile);
        auto conv = [&](Color& c) { c = convert_color_profile(m, c); };

        // Nodes with colours are listed first, so that the map is not changed during the walk and
        // nodes without any are neither rewritten nor marked as touched.
        std::vector<NodeId> with_colors;
        for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it)
            if (node_holds_colors(it.value())) with_colors.push_back(it.key());
        for (NodeId id : with_colors) {
            Node* n = doc.nodes.mutate(id);
            for_each_node_color(*n, conv);
            record_change(doc, id);
        }

        // The callback returns false for the styles it leaves alone: text styles without fills,
        // and kinds not named here.
        doc.styles.update_each([&](Style& s) {
            if (auto* paint = std::get_if<StylePaint>(&s.kind)) {
                for_each_paint_color(paint->paints, conv);
            } else if (auto* text = std::get_if<StyleText>(&s.kind)) {
                if (!text->style.fills) return false;
                for_each_paint_color(*text->style.fills, conv);
            } else if (auto* effect = std::get_if<StyleEffect>(&s.kind)) {
                for (Effect& e : effect->effects)
                    for_each_effect_color(e, conv);
            } else if (auto* grid = std::get_if<StyleGrid>(&s.kind)) {
                for (LayoutGrid& g : grid->grids)
                    conv(g.color);
            } else {
                return false;
            }
            return true;
        });
        for_each_variable_color(doc.variables, conv);
        for (Color& c : doc.document_colors)
            conv(c);
    }
    // Comes after the conversion, whose matrix is worked out from the old profile.
    doc.color_profile = profile;
    return true;
}

// The conversion runs on a copy, so the document passed in keeps its profile and colours; one
// already in sRGB is simply copied.
Document document_in_srgb(const Document& doc) {
    Document copy = doc;
    if (copy.color_profile != ColorProfile::srgb) set_color_profile(copy, ColorProfile::srgb, true);
    return copy;
}

}  // namespace brendosta::model
