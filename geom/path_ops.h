#pragma once
// Path-level measures and transforms: segment iteration, bounds, area, winding, length, reversing,
// flattening and affine maps.

#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include "geom/geom.h"

namespace brendosta::geom {

// Forward range over the drawn segments of a path: lines, quadratics and cubics in order, plus the
// closing line of every closed subpath whose last point differs from its start. Elements before the
// first move start at (0, 0); a close starts the next subpath at the closed subpath's start.
class Segments {
  public:
    class iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PathSeg;
        using difference_type = std::ptrdiff_t;
        using pointer = const PathSeg*;
        using reference = const PathSeg&;

        iterator() = default;
        const PathSeg& operator*() const { return seg_; }
        const PathSeg* operator->() const { return &seg_; }
        iterator& operator++() {
            advance();
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            advance();
            return old;
        }
        bool operator==(const iterator& o) const { return index_ == o.index_; }

      private:
        friend class Segments;
        iterator(const std::vector<PathEl>* els, std::size_t index) : els_(els), index_(index) { advance(); }
        void advance();  // moves to the next element that draws a segment

        const std::vector<PathEl>* els_ = nullptr;
        std::size_t index_ = 0;  // one past the element that made seg_; els_->size() + 1 at the end
        Point start_;
        Point last_;
        PathSeg seg_;
    };

    explicit Segments(const Path& path) : els_(&path.els) {}
    iterator begin() const { return iterator(els_, 0); }
    iterator end() const;

  private:
    const std::vector<PathEl>* els_;
};

inline Segments segments(const Path& path) {
    return Segments(path);
}

// Tight bounding box of every point the path draws (move points included); none for a path without
// elements other than closes.
std::optional<Rect> bounding_box(const Path& path);

// Bounding box of the control points: cheap and never smaller than the tight box.
std::optional<Rect> control_box(const Path& path);

// Signed area with the shoelace sign (+1 for the square (0,0) (1,0) (1,1) (0,1)); every subpath counts as
// closed.
double signed_area(const Path& path);

// Winding number of p about the path, every subpath counted as closed; nonzero means inside under the
// nonzero rule, odd under the even-odd rule.
int winding(const Path& path, Point p);

// Total length of the drawn segments (closing lines included) within `accuracy`.
double perimeter(const Path& path, double accuracy);

// The same outline traversed backwards: each subpath reversed in place, open or closed kept.
Path reversed(const Path& path);

// The path with every curve replaced by lines no farther than `tolerance` from it: move, line and close
// elements only. A non-positive or non-finite tolerance counts as a tiny positive one.
Path flatten(const Path& path, double tolerance);

// Flattening as a stream of move, line and close elements (no Path built).
void flatten(const Path& path, double tolerance, const std::function<void(const PathEl&)>& sink);

// Applies m to every point of the path in place.
void apply_affine(Path& path, const Affine& m);

// A copy of the path mapped by m.
Path transformed(const Path& path, const Affine& m);

}  // namespace brendosta::geom
