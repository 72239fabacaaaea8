/*
 * Gives each child id a rectangle of grid cells. Spans and fixed positions are first clamped into
 * the grid, so the later steps never have to check bounds of a fixed cell. Children with both a
 * column and a row are then marked in a shared bitmap of taken cells, and a second pass in child
 * order fits the others around them. When no free spot is left, a child still gets a cell,
 * overlapping what is there.
 */
#include "layout/grid_placement.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace brendosta::layout {

namespace {

// Taken cells, one bit per column, rows appended on demand. Rows only ever reach the placed items'
// rectangles, so memory follows the items, not the spans a file may name.
class Occupancy {
  public:
    // Rounds up to whole 64-bit words per row: 1000 columns take 1063 / 64 = 16 words.
    explicit Occupancy(std::size_t columns) : words_((columns + 63) / 64) {}

    // Rows not stored yet count as free. Columns are not checked, so callers must keep c + cs
    // within the column count.
    bool free(std::size_t c, std::size_t r, std::size_t cs, std::size_t rs) const {
        const std::size_t row_end = std::min(r + rs, rows());
        for (std::size_t y = r; y < row_end; ++y)
            if (row_hits(y, c, c + cs)) return false;
        return true;
    }
    void mark(std::size_t c, std::size_t r, std::size_t cs, std::size_t rs) {
        // The row width never changes, so growing at the end keeps the marked cells where they are
        // and adds empty rows.
        if (rows() < r + rs) bits_.resize((r + rs) * words_, 0);
        for (std::size_t y = r; y < r + rs; ++y)
            for (std::size_t x = c; x < c + cs; ++x)
                bits_[y * words_ + x / 64] |= std::uint64_t{1} << (x % 64);
    }

  private:
    std::size_t rows() const { return words_ == 0 ? 0 : bits_.size() / words_; }
    // Any cell of columns [begin, end) of row y taken, a word at a time.
    bool row_hits(std::size_t y, std::size_t begin, std::size_t end) const {
        const std::uint64_t* row = bits_.data() + y * words_;
        for (std::size_t x = begin; x < end;) {
            const std::size_t bit = x % 64;
            const std::size_t n = std::min<std::size_t>(64 - bit, end - x);
            // A full word is handled apart because shifting a 64-bit value by 64 is undefined.
            // Columns 60 to 69 take two rounds: bits 60 to 63 of word 0, then bits 0 to 5 of word
            // 1.
            const std::uint64_t mask = (n == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << n) - 1)) << bit;
            if (row[x / 64] & mask) return true;
            x += n;
        }
        return false;
    }

    std::size_t words_;
    std::vector<std::uint64_t> bits_;
};

// A child's wishes after clamping; an empty column or row leaves that axis to the search. A set
// column plus its span never passes the last column, and likewise for rows.
struct Request {
    std::optional<std::size_t> column;
    std::optional<std::size_t> row;
    std::size_t column_span = 1;
    std::size_t row_span = 1;
};

}  // namespace

std::size_t grid_column_count(const model::AutoLayout& layout) {
    return std::clamp<std::size_t>(layout.grid_columns, 1, kMaxGridColumns);
}

GridPlacements place_grid_items(const model::Document& doc, const model::AutoLayout& layout,
                                std::span<const model::NodeId> ids) {
    const std::size_t columns = grid_column_count(layout);
    const std::size_t declared_rows = std::clamp<std::size_t>(layout.grid_rows, 1, kMaxGridRows);
    std::vector<Request> requests;
    requests.reserve(ids.size());
    for (model::NodeId id : ids) {
        Request q;
        // An id without a record keeps the defaults and still takes one auto-placed cell, so the
        // items stay parallel to the ids.
        if (const model::Node* n = doc.nodes.find(id)) {
            const model::ChildLayout& cl = *n->child_layout;
            q.column_span = std::min<std::size_t>(std::max<std::size_t>(cl.grid_column_span, 1), columns);
            q.row_span = std::min<std::size_t>(std::max<std::size_t>(cl.grid_row_span, 1), kMaxGridRows);
            // Needs the span clamped first, or the unsigned subtraction could wrap. In 4 columns,
            // column 3 with span 2 moves back to column 2.
            if (cl.grid_column) q.column = std::min<std::size_t>(*cl.grid_column, columns - q.column_span);
            if (cl.grid_row) q.row = std::min<std::size_t>(*cl.grid_row, kMaxGridRows - q.row_span);
        }
        requests.push_back(q);
    }

    GridPlacements out;
    out.items.resize(ids.size());
    std::vector<bool> placed(ids.size(), false);
    Occupancy occ(columns);
    // Fixed children are not tested against each other, so two may share cells. All must be marked
    // before any search starts.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const Request& q = requests[i];
        if (!q.column || !q.row) continue;
        out.items[i] = {ids[i], *q.column, *q.row, q.column_span, q.row_span};
        occ.mark(*q.column, *q.row, q.column_span, q.row_span);
        placed[i] = true;
    }

    std::size_t cursor_row = 0;
    std::size_t cursor_col = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (placed[i]) continue;
        const Request& q = requests[i];
        const std::size_t cs = q.column_span;
        const std::size_t rs = q.row_span;
        const std::size_t last_row = kMaxGridRows - rs;
        std::size_t col = 0;
        std::size_t row = 0;
        if (q.column) {
            col = *q.column;
            // Stands when the column has no free run of rows: the child then overlaps in the last
            // possible row.
            row = last_row;
            for (std::size_t r = 0; r <= last_row; ++r) {
                if (occ.free(col, r, cs, rs)) {
                    row = r;
                    break;
                }
            }
        } else if (q.row) {
            row = *q.row;
            // The row is kept even when it is full; col then stays 0 and the child overlaps there.
            for (std::size_t c = 0; c + cs <= columns; ++c) {
                if (occ.free(c, row, cs, rs)) {
                    col = c;
                    break;
                }
            }
        } else {
            // Every step moves the cursor forward and the rows end at last_row, so this ends.
            for (;;) {
                if (cursor_row > last_row) {
                    col = 0;
                    row = last_row;
                    break;
                }
                if (cursor_col + cs <= columns && occ.free(cursor_col, cursor_row, cs, rs)) {
                    col = cursor_col;
                    row = cursor_row;
                    break;
                }
                // Also wraps a cursor left at the right edge by the previous child.
                if (cursor_col + 1 + cs > columns) {
                    cursor_col = 0;
                    ++cursor_row;
                } else {
                    ++cursor_col;
                }
            }
            // The cursor never goes back to fill gaps. In 3 columns, spans 2, 2, 1 land at row 0
            // column 0, row 1 column 0 and row 1 column 2; row 0 column 2 stays empty.
            cursor_row = row;
            cursor_col = col + cs;
        }
        out.items[i] = {ids[i], col, row, cs, rs};
        occ.mark(col, row, cs, rs);
    }

    out.rows = declared_rows;
    for (const GridPlacement& p : out.items)
        out.rows = std::max(out.rows, p.row + p.row_span);
    return out;
}

}  // namespace brendosta::layout
