#pragma once
// First stage of text layout: the characters, their distinct styles, a face per style and per
// character, bidirectional levels, grapheme clusters and the division of the text into runs.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/text.h"
#include "text/font_face.h"
#include "text/font_queries.h"

namespace brendosta::text {

struct StyleFaces {
    SharedFace primary;  // null only when the database holds no face at all
    std::vector<SharedFace> fallback;
};

// Face lists the caller chooses (the interface's own font set) in place of the database's choice by
// family and style: a style takes the list under its font style, else the first list.
struct GivenFaces {
    std::vector<std::pair<std::string, StyleFaces>> by_style;
    const StyleFaces* for_style(std::string_view font_style) const;
};

// Characters [start, end) of one style, face and level; a newline run is one U+000A or U+2028.
struct TextRun {
    unsigned start = 0;
    unsigned end = 0;
    unsigned style = 0;
    SharedFace face;
    std::uint8_t level = 0;
    bool newline = false;
    NormCoords coords;  // the face's normalised variation coordinates for the style; empty when static
};

struct Itemisation {
    std::u32string chars;
    std::vector<model::TextStyle> styles;  // distinct, in order of first use
    std::vector<StyleFaces> faces;         // one per style
    std::vector<SharedFace> default_fallback;
    std::vector<SharedFace> emoji;
    bool has_bidi = false;
    std::vector<std::uint8_t> levels;         // per character; all 0 without bidi
    std::vector<std::uint8_t> paragraph_rtl;  // per character
    std::vector<std::uint8_t> cluster_starts;
    std::vector<TextRun> runs;  // logical order
};

// `faces`, when given and not empty, chooses every style's face list.
Itemisation itemise_text(const model::TextData& text, FontStore& store = global_font_store(),
                         const GivenFaces* faces = nullptr);

// Adds the emoji faces to `emoji` and the end of `default_fallback` when the text has an emoji or a
// character none of its faces covers (itemise_text does this for the texts it itemises).
void add_emoji_faces(Itemisation& items, FontStore& store);

bool is_emoji_char(char32_t c);
bool is_line_separator(char32_t c);  // U+000A or U+2028
const SharedFace& select_face(const Itemisation& items, unsigned style, char32_t c);

double effective_font_size(const model::TextStyle& style);  // clamped to [0.5, 5000]; 12 if not finite
double letter_spacing_px(const model::TextStyle& style);

}  // namespace brendosta::text
