// The font family list over any names, query and arrow presses: the rows hold only matching families
// (headings only without a query), and a highlight always lands on a font row inside the list.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/unicode.h"
#include "fuzz/fuzz_check.h"
#include "ui/panels/font_picker/font_picker_model.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    if (!base::is_valid_utf8(all)) return 0;
    // Lines: the query, the current family, a line of arrow presses (d and u), then family names; a
    // family starting with "*" is also recent.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= all.size() && lines.size() < 2000) {
        const std::size_t nl = all.find('\n', start);
        lines.emplace_back(
            all.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    if (lines.size() < 3) return 0;
    std::vector<std::string> families, recent;
    for (std::size_t i = 3; i < lines.size(); ++i) {
        families.push_back(lines[i]);
        if (lines[i].starts_with("*")) recent.push_back(lines[i]);
    }
    const std::string query = ui::font_query(lines[0]);
    const auto rows = ui::font_rows(families, query, recent);
    for (const ui::FontRow& r : rows) {
        if (r.heading) FUZZ_CHECK(query.empty(), "headings only without a query");
        if (!r.heading && !query.empty()) FUZZ_CHECK(base::lowered_contains(r.text, query), "row matches");
    }
    std::optional<std::size_t> highlight;
    const std::optional<std::string> current = lines[1].empty() ? std::nullopt : std::optional(lines[1]);
    for (char c : lines[2].substr(0, 64)) {
        highlight = ui::move_font_highlight(rows, highlight, current, c == 'd' ? 1 : c == 'u' ? -1 : 3);
        if (highlight)
            FUZZ_CHECK(*highlight < rows.size() && !rows[*highlight].heading, "highlight on a font row");
    }
    if (const auto pick = ui::font_enter_pick(rows, highlight))
        FUZZ_CHECK(std::find(families.begin(), families.end(), *pick) != families.end(), "pick is a family");
    return 0;
}
