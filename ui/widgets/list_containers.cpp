/*
 * Works out which rows of a scrolled list need drawing, by arithmetic alone.
 */
#include "ui/widgets/list_containers.h"

#include <algorithm>
#include <cmath>
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

std::pair<std::size_t, std::size_t> rows_in_view(std::size_t count, float row_height, float scroll,
                                                 float height) {
    if (count == 0 || !(row_height > 0)) return {0, 0};
    const float top = std::max(scroll, 0.0f);
    // Rows cut by either edge count: of 100 rows of 32 points, scroll 40 and height 240 give [1,
    // 9).
    const auto first = std::min(count, static_cast<std::size_t>(std::floor(top / row_height)));
    const auto last =
        std::min(count, static_cast<std::size_t>(std::ceil((top + std::max(height, 0.0f)) / row_height)));
    return {first, std::max(first, last)};
}

}  // namespace brendosta::ui
