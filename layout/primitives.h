#pragma once
// What the layout passes and the resizing share: the children that take part in a layout, placing a box,
// the baseline of a layer, the per-thread nesting guard, the one door through which layout writes layers,
// and the page rotation test.

#include <cstdint>
#include <optional>
#include <vector>

#include "geom/geom.h"
#include "layout/text_measure.h"
#include "model/document.h"
#include "model/node.h"

namespace brendosta::layout {

using model::Node;

// Nested layouts, constraint passes and group scalings stop at this depth.
inline constexpr std::uint32_t kMaxLayoutDepth = 256;
// Frames searched below a frame for its baseline.
inline constexpr int kMaxBaselineDepth = 31;
// Layers an upward rotation test looks at.
inline constexpr std::size_t kMaxRotationWalk = 10001;

// The current thread's nesting of run_auto_layout, resize_node and scale_group_children.
std::uint32_t layout_recursion_depth();

// Entered when the depth was below kMaxLayoutDepth; leaving gives the level back.
class DepthGuard {
  public:
    DepthGuard();
    ~DepthGuard();
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool entered() const { return entered_; }

  private:
    bool entered_ = false;
};

// Every layer the layout changes goes through here (copy-on-write, recorded as touched), so that a pass
// can tell which layers a nested layout wrote.
Node* layout_node_mut(Document& doc, NodeId id);

// Counts the records the layout has written on this thread (through layout_node_mut or a replay): while
// it stands, records found before are still the document's.
std::uint64_t layout_write_count();
// For a record written past layout_node_mut.
void count_layout_write();

// Tells whether anything was written through layout_node_mut while it lives, innermost log first; a
// write also counts for the logs around it.
class WriteLog {
  public:
    WriteLog();
    ~WriteLog();
    WriteLog(const WriteLog&) = delete;
    WriteLog& operator=(const WriteLog&) = delete;
    bool wrote() const { return wrote_; }
    // For a layout replayed from earlier results: its writes count as made now.
    static void note();

  private:
    friend Node* layout_node_mut(Document& doc, NodeId id);
    bool wrote_ = false;
    WriteLog* outer_ = nullptr;
};

// While it lives, every id written through layout_node_mut is also given to `seen(ctx, id)` on this
// thread (the pass's record of which subtrees changed).
class WatchWrites {
  public:
    using Seen = void (*)(void* ctx, NodeId id);
    WatchWrites(Seen seen, void* ctx);
    ~WatchWrites();
    WatchWrites(const WatchWrites&) = delete;
    WatchWrites& operator=(const WatchWrites&) = delete;

  private:
    Seen outer_seen_;
    void* outer_ctx_;
};

// Children found in the document that are visible and not absolute, in child order; their records go to
// `records` when given.
std::vector<NodeId> flow_child_ids(const Document& doc, NodeId frame,
                                   std::vector<const Node*>* records = nullptr);

// Moves the layer so that the top-left corner of its box's bounds under its transform is (x, y).
void place_node_at(Document& doc, NodeId id, double x, double y);
// The same with the layer's current record `n` (null when it has none) found already; true when it wrote.
bool place_node_at(Document& doc, NodeId id, const Node* n, double x, double y);

// From the top of the layer's box to its baseline: a text's first line, or the first flow child with a
// baseline of an auto-layout frame (at most kMaxBaselineDepth levels down). None for rotated, skewed or
// mirrored layers and for everything else.
std::optional<double> layout_baseline(const Document& doc, NodeId id, const TextMeasure& measure, int depth);

// The layer's x axis, carried up through its ancestors' linear parts to the page, shows no rotation.
bool is_unrotated_on_page(const Document& doc, NodeId id);

// The extent a layer takes in its parent: the size of its box's bounds under its transform's linear part.
geom::Vec2 node_extent(const Node& node);

}  // namespace brendosta::layout
