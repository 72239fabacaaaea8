#pragma once
// The document: pages, the map of every node, the id counter with its per-client id spaces, and the
// collections that apply to the whole file. A document is a value whose every collection is shared
// copy-on-write, so copying one costs the same at any size and an edit copies only what it touches.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/pmap.h"
#include "base/result.h"
#include "base/sole_owner.h"
#include "model/colour.h"
#include "model/colour_profile.h"
#include "model/comments.h"
#include "model/dev_records.h"
#include "model/image_data.h"
#include "model/library_records.h"
#include "model/node.h"
#include "model/paint.h"
#include "model/styles.h"
#include "model/variables.h"

namespace brendosta::model {

using NodeRecord = std::shared_ptr<const Node>;
using NodeMap = base::PMap<Node>;

// A value shared between copies until one of them writes: `mut` copies it first when anyone else still
// holds it. Reference counts are atomic, so copies may live on other threads.
template <class T>
class Cow {
  public:
    Cow() : value_(std::make_shared<T>()) {}
    Cow(T value) : value_(std::make_shared<T>(std::move(value))) {}

    const T& get() const { return *value_; }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }
    operator const T&() const { return *value_; }

    T& mut() {
        if (!base::is_sole_owner(value_)) value_ = std::make_shared<T>(*value_);
        return const_cast<T&>(*value_);
    }
    Cow& operator=(T value) {
        value_ = std::make_shared<T>(std::move(value));
        return *this;
    }

    bool same_as(const Cow& other) const { return value_ == other.value_; }
    bool operator==(const Cow& other) const { return same_as(other) || *value_ == *other.value_; }

  private:
    std::shared_ptr<const T> value_;  // never null; created non-const so that `mut` may write in place
};

// A persistent ordered set of node ids: O(1) copy, logarithmic insert, erase and lookup. The first few
// ids are kept in the set itself, so the set of an edit that changes one layer allocates nothing.
class IdSet {
  public:
    static constexpr std::size_t kInline = 4;

    class const_iterator {
      public:
        using iterator_concept = std::forward_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = NodeId;
        using reference = NodeId;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        NodeId operator*() const { return near_ != nullptr ? *near_ : it_.key(); }
        const_iterator& operator++() {
            if (near_ == nullptr) {
                ++it_;
            } else if (++near_ == near_end_) {
                near_ = near_end_ = nullptr;
            }
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator& other) const {
            return near_ == other.near_ && it_ == other.it_;
        }

      private:
        friend class IdSet;
        explicit const_iterator(base::PMap<bool>::const_iterator it) : it_(it) {}
        const_iterator(const NodeId* first, const NodeId* last) {
            if (first != last) near_ = first, near_end_ = last;
        }
        const NodeId* near_ = nullptr;  // into the inline ids; null in the map and at the end
        const NodeId* near_end_ = nullptr;
        base::PMap<bool>::const_iterator it_;
    };
    using iterator = const_iterator;

    // True when the id was new.
    bool insert(NodeId id);
    bool erase(NodeId id);
    bool contains(NodeId id) const;
    std::size_t size() const { return near_count_ + map_.size(); }
    bool empty() const { return size() == 0; }
    void clear() {
        map_.clear();
        near_count_ = 0;
    }
    const_iterator begin() const {
        if (near_count_ > 0) return const_iterator(near_, near_ + near_count_);
        return const_iterator(map_.begin());
    }
    const_iterator end() const { return const_iterator(); }
    std::vector<NodeId> to_vector() const;
    // From ids in ascending order, in O(n).
    static IdSet from_sorted(const std::vector<NodeId>& ids);
    bool operator==(const IdSet& other) const;

  private:
    // The ids are either all inline (ascending) or all in the map.
    base::PMap<bool> map_;
    std::uint32_t near_count_ = 0;
    NodeId near_[kInline]{};
};

// Who copies whom, kept with the document so that following a main's edit into its copies needs no walk
// of the whole document: source id -> the layers whose `source` names it, main id -> the instances
// whose `component` names it. `indexed` is the node map the entries describe; bringing the index up to
// date compares the current map with it, which costs what changed. Bookkeeping only: document
// comparisons ignore it, copying it is O(1), and an undo step's snapshot carries its own.
struct ComponentIndex {
    base::PMap<IdSet> by_source;
    base::PMap<IdSet> by_main;
    base::PMap<Node> indexed;
};

// Values computed on first use by whichever thread reads them first, each at most once, and kept until
// reset. The values share one cell, so resetting them all after an edit allocates once. Copies share the
// cell, so a copy carries the values (or picks up those another copy computes); `reset` gives this
// holder a fresh cell and, like any write, needs exclusive access to this holder.
template <class... T>
class LazyValues {
    template <std::size_t I>
    using At = std::tuple_element_t<I, std::tuple<T...>>;

  public:
    LazyValues() : cell_(std::make_shared<Cell>()) {}

    // Value I, computing it with compute() when no holder of this cell has yet.
    template <std::size_t I, class Fn>
    At<I> get(Fn&& compute) const {
        auto& slot = std::get<I>(cell_->slots);
        std::call_once(slot.once, [&] {
            slot.value = compute();
            slot.done.store(true, std::memory_order_release);
        });
        return slot.value;
    }
    template <std::size_t I>
    bool computed() const {
        return std::get<I>(cell_->slots).done.load(std::memory_order_acquire);
    }
    // Value I when some holder of this cell has computed it.
    template <std::size_t I>
    std::optional<At<I>> peek() const {
        if (!computed<I>()) return std::nullopt;
        return std::get<I>(cell_->slots).value;
    }
    void reset() {
        // A cell this holder alone has and nobody has filled is as good as a fresh one (an edit of
        // many layers resets once per layer).
        if (base::is_sole_owner(cell_) && !any_computed(std::index_sequence_for<T...>{})) return;
        cell_ = std::make_shared<Cell>();
    }

  private:
    template <class U>
    struct Slot {
        std::once_flag once;
        std::atomic<bool> done{false};
        U value{};
    };
    struct Cell {
        std::tuple<Slot<T>...> slots;
    };
    template <std::size_t... I>
    bool any_computed(std::index_sequence<I...>) const {
        return (computed<I>() || ...);
    }
    std::shared_ptr<Cell> cell_;
};

// Image bytes as stored in the document, under their content hash; shared per image.
struct StoredImage {
    std::string id;  // the content hash
    ImageData bytes;
    // Pixel size as the image value carries it; 0 x 0 when not known.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const StoredImage&) const = default;
};
using ImageStore = base::PList<StoredImage, base::IdMember>;

class HitIndex;
struct Document;

// A library this document publishes: its manifest and the library's own document (with its images).
struct PublishedLibrary {
    LibraryManifest manifest;
    std::shared_ptr<const Document> document;
};

// The lazily computed values of a document, in `Document::lazy`.
enum LazyValue : std::size_t { kMaxEffectReach, kHasMasks, kHitIndex };

struct Document {
    std::string name;
    std::vector<NodeId> pages;
    NodeMap nodes;
    std::uint64_t next_id = 1;
    StyleList styles;
    Variables variables;
    std::optional<NodeId> current_page;
    std::vector<Color> document_colors;
    CommentList comments;
    std::shared_ptr<const Libraries> libraries = std::make_shared<Libraries>();  // never null
    ColorProfile color_profile = ColorProfile::srgb;
    std::vector<ImagePreset> image_presets;
    std::optional<std::vector<AnnotationCategory>> annotation_categories;
    base::PMap<DevSnapshot> dev_snapshots;

    // Held in memory only.
    ImageStore images;
    std::shared_ptr<const PublishedLibrary> published_library;
    IdSet touched;
    ComponentIndex component_index;
    // Set by the post-command step when it cannot complete the change (the text says why); the change
    // is then dropped.
    std::optional<std::string> sync_refusal;
    std::uint32_t client_id = 0;
    // The largest backdrop reach of a visible effect, whether any layer is a mask, the hit index.
    LazyValues<double, bool, std::shared_ptr<const HitIndex>> lazy;
    // The index of an earlier snapshot, which the next one is derived from.
    std::shared_ptr<const HitIndex> hit_index_base;
};

Document new_document(std::string name);

// Equal in every field the document file holds (name through dev_snapshots); the fields held in memory
// only (images, published library, touched, client id, lazy values) are not compared.
bool same_saved_content(const Document& a, const Document& b);

// Resets the lazily computed values; the hit index of this snapshot stays as the base of the next.
void reset_lazy_values(Document& doc);
// Records a change of the node: its id goes into `touched` and the lazy values are reset.
void record_change(Document& doc, NodeId id);

// ---- Ids

// The text is trimmed; only the part after the last ':' counts; digits with an optional leading '+'.
enum class IdParseError { empty, invalidDigit, overflow };
tl::expected<NodeId, IdParseError> parse_node_id(std::string_view text);

// The ids a client may hand out: low part 1 up to the end of its block; for client 0, 1 up to the
// largest 64-bit value.
struct IdRange {
    NodeId first = 1;
    NodeId last = 0;
};
IdRange client_id_range(std::uint32_t client);

// Hands out `next_id` and advances the counter, which never leaves the client's id space. An id some
// node already has is never handed out: the counter skips such ids (a file may carry a stale
// counter), and at the end of the space it goes back to the lowest free id of the space.
NodeId take_new_id(Document& doc);
// Moves the counter past an explicit id that lies in this client's space (saturating at the end of
// the space).
void adopt_id(Document& doc, NodeId id);
void enter_client_id_space(Document& doc, std::uint32_t client);
std::uint32_t highest_client_id(const Document& doc);

// ---- Queries

const Style* style_by_id_or_name(const Document& doc, std::string_view text);
bool is_divider_page(const Document& doc, NodeId id);
bool has_content_page(const Document& doc);
// A key press with a game-controller button somewhere in the document's interactions.
bool uses_gamepad(const Document& doc);

// ---- Pages

NodeId add_page(Document& doc, std::string_view name);
// The shared Libraries record for writing, copied first when another document shares it.
Libraries& libraries_mut(Document& doc);
NodeId library_components_page(Document& doc);
std::optional<NodeId> existing_library_components_page(const Document& doc);
bool in_library_components_page(const Document& doc, NodeId id);

// ---- Repair and checks

std::vector<std::string> check_tree(const Document& doc);
void normalize_loaded_document(Document& doc);
// The consistency pass a document gets when it is opened in a tab: repaired when the tree check finds
// problems, else its text runs relinked to their styles.
void settle_document_nodes(Document& doc);
void relink_text_styles(Document& doc);
IdSet reachable_node_ids(const Document& doc);

// ---- Colour profile

bool set_color_profile(Document& doc, ColorProfile profile, bool convert);
Document document_in_srgb(const Document& doc);

}  // namespace brendosta::model
