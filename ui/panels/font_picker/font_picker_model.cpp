/*
 * Holds the list logic behind a font family popup as free functions over rows, with the recent
 * list in widget memory as the state they keep. The typed text goes through font_query, font_rows
 * turns the result into one flat list of headings and families, and the highlight, scroll and
 * Enter functions then work on indexes into that list. An index has meaning only for the rows it
 * was computed from, so rows built from another query need a fresh one.
 */
#include "ui/panels/font_picker/font_picker_model.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/unicode.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

void remember_recent_font(ui_support::WidgetMemory& memory, std::string_view family) {
    std::vector<std::string> list = recent_fonts(memory);
    // The old entry goes before the new one is added, so picking a family again moves it up
    // instead of taking a second of the eight places.
    std::erase_if(list, [&](const std::string& f) { return base::ascii_iequal(f, family); });
    list.insert(list.begin(), std::string(family));
    if (list.size() > kMaxRecentFonts) list.resize(kMaxRecentFonts);
    memory.set(ui_support::key_id(kRecentFontsKey), std::move(list));
}

std::vector<std::string> recent_fonts(const ui_support::WidgetMemory& memory) {
    // Nothing stored yet reads as an empty list, so remember_recent_font needs no first-use case.
    return memory.get<std::vector<std::string>>(ui_support::key_id(kRecentFontsKey))
        .value_or(std::vector<std::string>{});
}

std::string font_query(std::string_view search) {
    return base::to_lower(base::trim_blanks(search));
}

std::vector<FontRow> font_rows(std::span<const std::string> families, std::string_view query,
                               std::span<const std::string> recent) {
    std::vector<FontRow> rows;
    if (query.empty()) {
        // A remembered family that is not among the installed ones is left out of the rows but not
        // out of widget memory, so it can show again once it is installed.
        std::vector<std::string> installed;
        for (const std::string& r : recent)
            if (std::any_of(families.begin(), families.end(),
                            [&](const std::string& f) { return base::ascii_iequal(f, r); }))
                installed.push_back(r);
        if (!installed.empty()) {
            // Two more than the families and recent entries, for the two headings.
            rows.reserve(families.size() + installed.size() + 2);
            rows.push_back({true, std::string(tr("Recent"))});
            for (std::string& r : installed)
                rows.push_back({false, std::move(r)});
            rows.push_back({true, std::string(tr("All fonts"))});
        }
        for (const std::string& f : families)
            rows.push_back({false, f});
        return rows;
    }
    for (const std::string& f : families)
        if (base::lowered_contains(f, query)) rows.push_back({false, f});
    return rows;
}

std::optional<std::size_t> move_font_highlight(std::span<const FontRow> rows,
                                               std::optional<std::size_t> highlight,
                                               const std::optional<std::string>& current, int d) {
    if (d == 0 || rows.empty()) return highlight;
    // An index past the end, perhaps from a longer list, counts as no highlight, which keeps the
    // reads below in range.
    std::optional<std::size_t> at = highlight && *highlight < rows.size() ? highlight : std::nullopt;
    // Searched from the end because a recent family is listed twice: its row under "All fonts" is
    // met first, so a step goes on through the full list.
    if (!at && current)
        for (std::size_t i = rows.size(); i-- > 0;)
            if (!rows[i].heading && base::ascii_iequal(rows[i].text, *current)) {
                at = i;
                break;
            }
    const bool down = d > 0;
    const int steps = d > 0 ? d : -d;
    // Each pass moves by one font row. With no start row the first pass enters at the top going
    // down, or at the bottom going up.
    for (int s = 0; s < steps; ++s) {
        std::optional<std::size_t> next;
        if (!at) {
            if (down) {
                for (std::size_t i = 0; i < rows.size(); ++i)
                    if (!rows[i].heading) {
                        next = i;
                        break;
                    }
            } else {
                for (std::size_t i = rows.size(); i-- > 0;)
                    if (!rows[i].heading) {
                        next = i;
                        break;
                    }
            }
        } else if (down) {
            for (std::size_t i = *at + 1; i < rows.size(); ++i)
                if (!rows[i].heading) {
                    next = i;
                    break;
                }
        } else {
            // Testing before decrementing visits the rows above the highlight down to 0 with an
            // unsigned index, and does nothing when the highlight is row 0.
            for (std::size_t i = *at; i-- > 0;)
                if (!rows[i].heading) {
                    next = i;
                    break;
                }
        }
        if (!next) break;  // no further font row: stay
        at = next;
    }
    return at;
}

float font_list_offset(std::size_t index, float row_height, float offset, float visible) {
    // Row 15 at 26 points spans 390 to 416, so a 380-point view at offset 0 scrolls to 36. The
    // outer min lets the row's top win when the view is lower than one row.
    const float y = static_cast<float>(index) * row_height;
    return std::min(y, std::max(offset, y + row_height - visible));
}

std::optional<std::string> font_enter_pick(std::span<const FontRow> rows,
                                           std::optional<std::size_t> highlight) {
    // A heading or an index out of range falls through to the first font row, so Enter right after
    // typing picks the top match.
    if (highlight && *highlight < rows.size() && !rows[*highlight].heading) return rows[*highlight].text;
    for (const FontRow& r : rows)
        if (!r.heading) return r.text;
    return std::nullopt;
}

}  // namespace brendosta::ui
