#pragma once
// Right-to-left interface text: the test for whether a text needs it, the visual runs of a one-line
// galley with their extents, and the mapping between logical cursor positions and x.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui-support/galley.h"
#include "ui-support/ui.h"
#include "ui-support/widget_memory.h"

namespace brendosta::ui {

// True when a character of the text is of a right-to-left script or a right-to-left mark, embedding,
// override or isolate; stops at the first.
bool text_has_rtl(std::string_view text);

struct VisualRun {
    unsigned logical_start = 0, logical_end = 0;  // characters of the logical text
    unsigned display_start = 0, display_end = 0;  // glyphs of the galley
    bool rtl = false;
    bool operator==(const VisualRun&) const = default;
};

struct RunExtent {
    double x0 = 0, x1 = 0;  // points from the galley's left edge
    bool operator==(const RunExtent&) const = default;
};

struct BidiLayout {
    std::vector<VisualRun> runs;  // left to right
    std::vector<RunExtent> run_extents;
    unsigned char_count = 0;
    ui_support::SharedGalley galley;
};

// The runs of the galley's first row, in visual order.
BidiLayout bidi_layout(const ui_support::SharedGalley& galley);

// The x of a cursor before logical character `index` (clamped to the text).
double cursor_x(const BidiLayout& layout, unsigned index);
// The cursor position for a pointer at x.
unsigned hit_index(const BidiLayout& layout, double x);

// Letters, digits and the combining marks that belong inside words (Latin, Hebrew points, Arabic
// vowel marks).
bool is_word_char(char32_t c);
// The word around a cursor position as [start, end) characters; the single character at it when it
// touches no word.
std::pair<unsigned, unsigned> word_around(std::u32string_view text, unsigned index);

// ---- One-row labels

inline constexpr std::size_t kBidiLabelCacheEntries = 4096;

struct LabelFont {
    float size = 11;
    ui_support::FontFamily family = ui_support::FontFamily::proportional;
};

// The text itself when `measure` finds it within `max_width`, else the longest prefix ending at a cluster
// start (never before a joining mark), trailing white space dropped, with "…"; "…" alone when not even one
// cluster fits. A width that is not a number never fits. `measure` lays a text out on one row.
std::string elide_to_width(std::string_view text, float max_width,
                           const std::function<ui_support::SharedGalley(std::string_view)>& measure);
// The interface's one cut of a label to a width: `elide_to_width` measured with the galley cache at a
// size, family and scale (`colour` only keys the cache, so a caller painting in it reuses the galleys).
std::string elide_text_to_width(ui_support::GalleyCache& galleys, std::string_view text, float size,
                                ui_support::FontFamily family, float ppp, float max_width,
                                ui_support::Colour colour = {255, 255, 255, 255});

// A one-row label laid out for painting, in visual order, within `max_width` points (below 1 counts as
// 1): the text itself when it fits, else the longest prefix ending at a cluster start, trailing white
// space dropped, with "…"; "…" alone when not even one cluster fits. A right-to-left text is never cut
// before a mark that joins its letter, and its cut is kept in the label cache of the memory (text, size,
// family, width; the colour is not part of it): panels show the same labels every frame.
ui_support::SharedGalley layout_ui_text_bidi(ui_support::WidgetMemory& memory,
                                             ui_support::GalleyCache& galleys, std::string_view text,
                                             LabelFont font, ui_support::Colour colour, float max_width,
                                             float ppp);
ui_support::SharedGalley layout_ui_text_bidi(ui_support::Ui& ui, std::string_view text, LabelFont font,
                                             ui_support::Colour colour, float max_width);
// How many right-to-left answers the memory's label cache holds.
// Test seam: tests check the cache stays bounded.
std::size_t bidi_label_cache_size(ui_support::WidgetMemory& memory);

}  // namespace brendosta::ui
